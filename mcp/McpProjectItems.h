#pragma once
// What the project settings tools and the tools for buttons, axes, achievements, export targets and scene
// files share: the argument type check, the parsers of choice names, item identifiers, scene paths and
// clock indexes, the fixed name tables, and the JSON record of each kind of project item.

#include "mcp/McpJson.h"

#include <cstdint>
#include <string>
#include <vector>

// A fixed, ordered list of names; a stored value is an index into it or a set of bits (bit i entry i).
struct NameTable
{
    const char* const* names;
    int32_t count;
};
extern const NameTable kOriginLocationNames;
extern const NameTable kResizeBehaviourNames;
extern const NameTable kAchievementTypeNames;
extern const NameTable kControllerButtonNames;
extern const NameTable kKeyboardKeyNames;
extern const NameTable kMouseButtonNames;
extern const NameTable kControllerAxisNames;

// The index of the first name equal to the text ignoring ASCII case, -1 for none.
int32_t FindTableName(const NameTable& table, const std::string& text);
// Every name in double quotes, separated by ", ".
std::string JoinQuotedNames(const std::vector<std::string>& names);
std::vector<std::string> TableNames(const NameTable& table);
// The export platforms as this editor names them; the publishing service's entry is its display name.
std::vector<std::string> ListExportPlatformNames();
std::string PublishingServiceDisplayName();
// The code-signing certificate names the host offers, in its order.
std::vector<std::string> ListSigningIdentities();

// Returns when the argument is absent or of the kind the word names ("a string", "an integer",
// "a number", "a boolean", "a list of names"); else the USER_ERROR "'name' must be <word>.".
void CheckSettingType(const McpJson& arguments, const char* name, const char* typeWord);
// The index of the present string argument among the names, ignoring ASCII case; else the USER_ERROR
// that lists them.
int32_t ParseChoiceName(const McpJson& arguments, const char* name, const std::vector<std::string>& names);
// The project item the string `identifier` names among count items whose identifiers idAt gives.
uint64_t ParseProjectItemId(const McpJson& arguments, const char* kindWord, int32_t count,
                            uint64_t (*idAt)(int32_t index));
// Returns when the project-local path names a .sne file of the project tree; else the USER_ERROR.
void ParseScenePathArgument(const std::string& path);
// The clock the integer `index` names, never the default clock 0.
int32_t ParseClockIndex(const McpJson& arguments);
// The names of the set bits, bit 0 first.
McpJson NameSetToJson(uint64_t set, const NameTable& table);
// Whether the argument is present (a JSON null counts as present).
bool HasArgument(const McpJson& arguments, const char* name);

McpJson MakeClockList();
McpJson MakeVirtualButtonRecord(uint64_t button);
McpJson MakeVirtualAxisRecord(uint64_t axis);
McpJson MakeAchievementRecord(uint64_t achievement);
McpJson MakeExportTargetRecord(uint64_t package);
McpJson MakeProjectSettingsRecord();
// [{"type": "text", "text": the compact record}].
McpJson RecordContent(const McpJson& record);
