#pragma once
// The editor's own calls into its current engine instance: a new, empty scene; the characters typed into
// the editor joining the current text database; whether a path is the open scene's file; the editor's
// built-in font.

#include <string>

namespace Tvr
{
// Sends "Scene_new", then makes an empty scene named "New Scene <n>" (n counts the calls of this run)
// the current instance's current scene. Waits for the end of the frame when a scene update is running.
void CreateNewScene();
// Every byte of 32 or above except 127 is kept (multi-byte UTF-8 characters stay whole) and added to the
// current instance's current text database's unique characters. Null, empty or control-only text adds
// nothing.
void AddTypedCharactersToTextDatabase(const char* text);
// The path of the current instance's current scene asset; empty with none.
std::string GetCurrentScenePath();
// The editor's built-in font (the asset database's prefix of built-in files, then the name): the rulers'
// labels and a text box placed without a font file are written in it.
inline constexpr char kDefaultFontPath[] = "__Internal/KleeOne-SemiBold.ttf";
} // namespace Tvr
