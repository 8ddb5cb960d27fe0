#pragma once
// The project's files as the file tools and the resource methods see them: one record per file of the
// editor's project tree ("file://" and the project-local path, the name, the MIME type).

#include "mcp/McpJson.h"

#include <string>

struct FolderDescription;

// Appends the record of every file below the folder, depth first in the tree's order; a file whose path is
// not UTF-8 is left out.
void ListProjectFiles(const FolderDescription& folder, McpJson& records);
// By the extension exactly as written (no dot); "application/octet-stream" for every other one.
const char* MimeTypeForExtension(const std::string& extension);
