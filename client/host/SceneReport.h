#pragma once
// The running scene of the engine's current instance as plain text, for hosts that end a counted run with
// a report (tavrel-player, tavrel-headless) and for the tests that read such reports back.

#include <string>

// "scene: <path>" and "objects: <count>", then one line per object in the scene's own order:
//   object "<name>" position <x> <y> rotation <degrees> components <TYPE> <TYPE> ...
// Position and rotation are in world space, printed with %.4f (never "-0.0000"); a type is its four
// letters, or 0x%08X when they are not all letters, digits or '_'; "-" stands for no component and for no
// scene. Quotes, backslashes and control bytes in a name are escaped (\" \\ \xHH) so every line reads back.
std::string DescribeCurrentScene();
