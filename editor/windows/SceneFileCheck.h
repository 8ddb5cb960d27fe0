#pragma once
// Which files a scene file names that are not in the project: read from the file itself, through the
// references of its components and actions (engine/sequence/KindReferences.h), so that only that scene's
// files count, and only files: the font atlases and other assets the engine makes for itself are none.

#include <string>
#include <vector>

// The project paths the scene file (relative to the project folder) names and the folder lacks, sorted,
// each once; empty when the file cannot be read.
std::vector<std::string> MissingFilesOfScene(const std::string& projectFolder, const std::string& scenePath);
// The list as an alert shows it: one a line, each indented, the first 20 and a count of the rest.
std::string ListOfMissingFiles(const std::vector<std::string>& missing);
