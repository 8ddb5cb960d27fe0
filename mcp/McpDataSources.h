#pragma once
// How the variable and list tools name a database: a source word (and, for a game object's own
// databases, the object's persistent identifier), and how they read their string arguments.

#include "mcp/McpJson.h"

#include <cstdint>
#include <string>
#include <vector>

// The variable sources of the tools' words; action_monitor is only ever reported.
enum VariableSource : int32_t
{
    kVariableSourceScene = 0,
    kVariableSourceProject = 1,
    kVariableSourceSystem = 2,
    kVariableSourceGameObject = 3,
    kVariableSourceActionMonitor = 4,
    kVariableSourceNetwork = 5,
};

// An uncategorized bad-input error (code -32602), which reaches the client as a USER_ERROR.
[[noreturn]] void FailInvalidParams(const std::string& message);

// "scene", "project", "system", "game_object" or "network" (exactly); throws the invalid-source text.
VariableSource ParseVariableSource(const std::string& word);
// The word of a source, "unknown" for any other value.
const char* VariableSourceName(int32_t source);

// The words of the variable sources a tool takes, and of the list sources.
std::vector<std::string> VariableSourceWords();
std::vector<std::string> ListSourceWords();

// "scene" 0, "project" 1, "game_object" 3 (exactly); throws the invalid-list-source text.
int32_t ParseListSource(const std::string& word);
// 0 for every kind but 3; for 3 the editor object that the persistent identifier names in the open scene,
// or the missing-identifier or not-found error.
uint64_t FindListOwnerObject(int32_t kind, const std::string& persistentIdentifier);
// A list as every list tool addresses it: source kind, list identifier, owning object.
struct ListAddress
{
    int32_t kind = 0;
    uint64_t list = 0;
    uint64_t owner = 0;
};
// Reads `source` and `persistentIdentifier`; then, in this order: "Missing 'listIdentifier' parameter" for
// an empty identifier text, the source word, the identifier's digits, the owning object.
ListAddress ResolveList(const McpJson& arguments, const std::string& listIdentifier);
// Where a list that a list field names lives: the context object's own lists (kind 3, owner the context),
// then the scene's (0), the project's (1), then another object's of the open scene. False when no database
// holds the identifier.
bool LocateList(uint64_t list, uint64_t contextObject, ListAddress& found);
// The word of a list field's source kind: "scene", "project", "game_object", "none" (kind 2, no list) or
// "unknown".
const char* ListSourceName(int32_t kind);
// The editor object of a persistent identifier given as text; throws "Game object not found: " + text.
uint64_t FindObjectForTool(const std::string& persistentIdentifier);

// The member's text when the arguments object has it (ReadTextMember), else the fallback.
std::string ReadStringArgument(const McpJson& arguments, const char* name, const std::string& fallback = "");

// Schema parts of batch arguments: {"type"}, and an array of objects with these properties and no others
// (any object for null properties).
McpJson TypeSchema(const char* type);
McpJson ObjectArraySchema(const McpJson& properties);

// The sequence an action-sequence identifier text names: "Missing '<name>' parameter" for an empty text,
// the USER_ERROR "'<name>' <text> is not an action sequence." for one that names no sequence.
uint64_t ParseActionSequenceId(const std::string& value, const char* argumentName);
// The kind's display name in the action catalogue; the description's own name for a kind outside it.
std::string ActionDisplayName(uint32_t typeIdentifier, const char* fallback);

// The entries of a call that writes one entry or an `entries` batch. With a non-null `entries` (a non-empty
// array, else "'entries' must be a non-empty array."), a top-level member named conflictKey fails with the
// conflict error, and each element is checked with the label "entries[<i>]"; otherwise the arguments
// themselves are the one entry, labelled "The entry". Every entry is checked before the list is returned.
struct BatchConflict
{
    const char* key;
    const char* message;
    const char* why;
    const char* fix;
};
std::vector<const McpJson*> CollectBatchEntries(const McpJson& arguments, const BatchConflict& conflict,
                                                void (*check)(const McpJson& entry, const std::string& label));
