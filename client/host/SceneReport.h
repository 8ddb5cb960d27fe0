#pragma once
// The running scene of the engine's current instance as plain text, for hosts that end a counted run with
// a report (tavrel-player, tavrel-headless) and for the tests that read such reports back.

#include <string>

// "scene: <path>" and "objects: <count>", then one line per object in the scene's own order:
//   object "<name>" position <x> <y> rotation <degrees> components <TYPE> <TYPE> ...
// and, below an object that shows text, one line per text box with the text it shows (looked up in the text
// databases):
//   text "<text>"
// Position and rotation are in world space, printed with %.4f (never "-0.0000"); a type is its four
// letters, or 0x%08X when they are not all letters, digits or '_'; "-" stands for no component and for no
// scene. Control bytes are escaped as \xHH (in a name also quotes and backslashes, as \" and \\), so every
// line reads back and no text from a game's files starts a line of its own.
std::string DescribeCurrentScene();

// The current scene's path, "" when there is none.
std::string CurrentScenePath();
// A variable of the project (project true) or of the current scene, by name or path; false when it is not
// there.
bool ReadVariable(bool project, const std::string& name, double& value);
