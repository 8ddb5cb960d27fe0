#pragma once
// The project's files as the file tools and the resource methods see them: one record per file of the
// editor's project tree (a "file:///" URI of the project-local path, the name, the MIME type).

#include "mcp/McpJson.h"

#include <string>

struct FolderDescription;

// Appends the record of every file below the folder (the project's), depth first in the tree's order; a
// file whose path is not UTF-8, and a link that leads out of the folder, are left out.
void ListProjectFiles(const FolderDescription& folder, McpJson& records);
// Whether a project-local path, its links followed, stays in the open project's folder (links within it
// are fine); a path not there yet is judged by the part that is. True when no project is open.
bool ResolvesInsideProject(const std::string& relativePath);
// By the extension exactly as written (no dot); "application/octet-stream" for every other one.
const char* MimeTypeForExtension(const std::string& extension);
// "file:///" and the project-local path, percent-encoded but for its "/" separators: a valid URI with an
// empty host, so that a file name never reads as a host and a space never ends the URI.
std::string ProjectFileUri(const std::string& relativePath);
// The project-local path a resource URI names, in every spelling the server has given: "file:///" and the
// percent-encoded path, "file://" and the path as it stands (the older listings), or the bare path. False
// for a broken escape and for a path that would leave the project (absolute, or ".." once decoded).
bool ProjectPathFromUri(const std::string& uri, std::string& path);
// Brings the open project's file up to the project's data in memory (variables, lists, settings), as the
// editor's File > Save does with the scene: written only when the file differs. True when it was written;
// throws a tool error, saying why, when the file cannot be made to agree. No project file, nothing done.
bool WriteProjectDataIfChanged();
