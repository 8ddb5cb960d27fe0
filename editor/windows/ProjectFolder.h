#pragma once
// Which project file a project folder holds: the one rule for every way of opening a folder (the command
// line, the Open Project command, the MCP tool).

#include <string>
#include <vector>

// The project files (.tvp) the folder holds, whatever their names, sorted: one opens, several are a
// question, none is said before anything is written.
std::vector<std::string> ProjectFilesInFolder(const std::string& folder);
