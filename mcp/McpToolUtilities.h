#pragma once
// What every editor tool shares beyond the hand-off: the `items` rule of batch arguments, paging of list
// results, the name filter and wildcards, the identifier convention (64-bit identifiers travel as decimal
// strings), saving and restoring the selection around a tool's own selecting.

#include "mcp/McpFwd.h"
#include "mcp/McpJson.h"

#include <cstdint>
#include <string>
#include <vector>

// Throws the USER_ERROR naming the argument unless value is an object with an `items` array (may be empty).
void RequireItemsArray(const McpJson& value, const std::string& argumentName);
// {"totalMatches", "offset", "items"[, "nextOffset"]} of the page that the arguments' numeric `offset` and
// `limit` select (a fraction cut toward zero, a negative offset read as 0, a limit below 1 as 1; any
// other kind of member ignored).
McpJson ApplyPaging(const McpJson& items, const McpJson& arguments, int32_t defaultLimit);
// True without a non-empty string `name` in the arguments; otherwise whether it occurs in name, ignoring
// ASCII case. A null name never matches an active filter.
bool MatchNameFilter(const McpJson& arguments, const char* name);
// Whole-text, case-sensitive: "*" any run of bytes (also none), "?" one byte.
bool MatchWildcard(const std::string& pattern, const std::string& text);
bool IsAllDigits(const std::string& text);

// The unsigned decimal string of an identifier, and back: the leading digits of a string (0, naming
// nothing, without them or for any other JSON kind).
McpJson IdentifierToJson(uint64_t identifier);
uint64_t IdentifierFromJson(const McpJson& value);

// The selected objects in selection order, and back (an empty list leaves nothing selected).
std::vector<uint64_t> SaveSelection();
void RestoreSelection(const std::vector<uint64_t>& objects);
// Whether the object has a component of the type at index (a negative index: at any position). The
// index counts all of the object's components.
bool HasComponentOfType(uint64_t object, uint32_t typeIdentifier, int32_t index);

// The member's text; empty when the arguments are no object or lack it. A member that is not a string
// throws the JSON library's type error.
std::string ReadTextMember(const McpJson& arguments, const char* key);
// A JSON number (or boolean) as a 32-bit integer: an integer keeps its low 32 bits, a fraction is cut toward
// zero (and held within the 32-bit range). Any other kind throws the JSON library's type error.
int32_t ReadInt32(const McpJson& value);
// Whether the value is a JSON number of any kind (integer, unsigned or floating point).
bool IsJsonNumber(const McpJson& value);
// The open scene's object named by a persistent identifier text (its leading digits), or 0 when there is
// none.
uint64_t FindSceneObject(const std::string& persistentIdentifier);
// The persistent identifier of an editor object as decimal text.
std::string PersistentIdText(uint64_t object);
// The editor identifiers of the open scene's objects, in the scene's record order.
std::vector<uint64_t> ListSceneObjectIds();
// The root of a set of objects: the first scene record in the set whose parent is not in it; 0 for none.
uint64_t FindSubtreeRoot(const std::vector<uint64_t>& objects);
// A project file name that stays inside the project: not absolute, without a ".." part, and not through a
// link that leads out of the open project's folder.
bool IsProjectLocalPath(const std::string& path);
// Whether an asset path names a file that is there (one of the engine's internal assets, or a file of the
// project); true without a project to look in.
bool ProjectAssetExists(const std::string& path);
// Whether a path names an Aseprite file (".aseprite" or ".ase", any case).
bool IsAsepritePath(const std::string& path);
// Why the project's Aseprite file at the path cannot be shown as an image, as its reader said (e.g. "The
// file is not an Aseprite file."); empty when it can. The file is loaded here, at once, into the very image
// asset that a placement or an Image field then takes, so that it is decoded once and its reason is known
// before anything is changed.
std::string AsepriteImageProblem(const std::string& path);

// The name the component catalogue gives the kind (a Text is "Text", though its fields' description says
// "Text Box"); null for a kind that is not a component.
const char* ComponentTypeDisplayName(uint32_t typeIdentifier);
// Ends a call with the uncategorized -32602 error (the client reads it behind "USER_ERROR: ").
[[noreturn]] void ThrowInvalidParams(const std::string& message);
// Ends a call whose identifier names no object of the scene with the message and what to do (kObjectNotFoundFix);
// during play with why (the running copy's objects have identifiers of their own) and what to do then.
extern const char kObjectNotFoundFix[];
[[noreturn]] void ThrowObjectNotFound(const std::string& message);
// The error with a sentence added to its first line (after item, e.g. "items[1]: ", when given), keeping its
// category in front and its Why and Fix lines after.
[[noreturn]] void RethrowWithNote(const mcp::mcp_exception& error, const std::string& item, const std::string& note);
// The object the arguments' `persistentIdentifier` names: "Missing 'persistentIdentifier' parameter"
// without one, "Game object not found: <identifier>" (ThrowObjectNotFound) when the open scene has no such object.
uint64_t RequireToolObject(const McpJson& arguments);
// The texts of a non-empty array of identifier strings; emptyMessage (uncategorized) for anything else, the
// USER_ERROR "'<name>' elements must be strings." with the fix for an element of another kind.
std::vector<std::string> ReadIdentifierTexts(const McpJson& list, const std::string& name,
                                             const std::string& emptyMessage, const std::string& fix);
