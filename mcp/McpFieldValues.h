#pragma once
// The write side of reflected fields in tool calls: the edit items and field entries that add_components,
// update_components, add_actions and update_action_sequence take ({"typeID", "index", "fields": [{"fieldID",
// "value"}]}), their schema, the check of a list of entries against a kind before anything changes, and
// the writing of the entries into one component or one action through the editor interface (which records
// the undo step). Every value a read returns (McpFieldRecords.h) is accepted back as it is, numbers as JSON
// numbers or as their decimal text; only an identifier that a JSON number cannot carry exactly (a fraction,
// or past 2^53) is refused, since the client has rounded it.
//
// Errors are thrown as tool errors (mcp::mcp_exception) that name the field and what it takes; the check
// refuses every text the write could not read. Editor thread only.

#include "mcp/McpJson.h"

#include <cstdint>
#include <string>
#include <vector>

struct FieldInfo;
struct FieldInstance;
struct StructDescription;

// {"items": {"type": "array", "items": {"type": "object", "properties": {["typeID"], ["index"], "fields"}}}}:
// the properties of an edit-items object parameter.
McpJson MakeActionItemsSchema(bool withTypeId, bool withIndex);

// Throws on the first entry that is malformed (named by its argument path, path + "[k]"), names no field of
// the kind or holds a value the field cannot take (variable names looked up from contextObject). Changes
// nothing.
void ValidateFieldEntries(const StructDescription* description, const McpJson& entries, uint64_t contextObject,
                          const std::string& path = "fields");
// Throws when an entry gives a field that is not live (its "appliesWhen" does not hold, judged with every
// entry written, so either order of a controlling field and the field it governs works) another value than
// it reads: the kind would ignore it while the call said it was set. Entries are named from path ("fields"
// gives "fields[k]"). Changes nothing.
void CheckEntriesLive(const StructDescription* description, const FieldInstance* instances, const McpJson& entries,
                      uint64_t contextObject, const std::string& path = "fields");
// Writes the entries into instances (the kind's field array, one instance per field), after CheckEntriesLive;
// names of variables are looked up from contextObject. Records no undo and does not apply the array to its
// object.
void ApplyFieldEntries(const StructDescription* description, FieldInstance* instances, const McpJson& entries,
                       uint64_t contextObject, const std::string& path = "fields");
// One text into one instance by the field's type; asElement for an element of an array field.
void WriteFieldValue(FieldInstance& instance, const FieldInfo& info, const std::string& text, uint64_t contextObject,
                     uint64_t contextPersistentId, bool asElement);
// The index of the choice named so (ASCII case ignored) or written as its index in plain digits; -1.
int32_t FindChoiceIndex(const FieldInfo& info, const std::string& text);
// "(none)", "channel:<name>" or "(<special reference>)": true with the value; false for any other text;
// throws for a token that names nothing.
bool ParseObjectReferenceToken(const std::string& text, int64_t& reference);
// {"variable": "<non-empty name>", ...}: the form a read gives a number linked to a variable.
bool IsPipedVariableValue(const McpJson& value);

// Writes the entries into the object's first component of the type (at componentIndex when it is 0 or
// more) with one undo step; false when there is no such component. Labels of texts that were not stored
// are added to unstored.
bool ApplyComponentFieldEntries(uint64_t objectId, uint32_t typeId, const McpJson& entries, int32_t componentIndex,
                                std::vector<std::string>& unstored, const std::string& path = "fields");
// The same for the action at actionIndex of the sequence; false when there is none.
bool ApplyActionFieldEntries(uint64_t sequenceId, int32_t actionIndex, uint64_t contextObject, const McpJson& entries,
                             std::vector<std::string>& unstored, const std::string& path = "fields");
// CheckEntriesLive against the object's component of the type (as ApplyComponentFieldEntries finds it);
// nothing when there is none.
void CheckComponentEntriesLive(uint64_t objectId, uint32_t typeId, const McpJson& entries, int32_t componentIndex,
                               const std::string& path);
// Adds "<kind> '<field>'" for each multi-line text entry that reads back otherwise than written (a text box
// keeps its text in the text database under its key).
void CollectUnstoredTexts(const StructDescription* description, const FieldInstance* instancesAfter,
                          const McpJson& entries, std::vector<std::string>& unstored);
// " " + a sentence for each text box that the component writes since the last call gave a key of its own
// (a new box's first text goes under a key made from its name); empty when none did.
std::string TakeTextKeyNotes();
// Throws the USER_ERROR that lists the labels unless the list is empty.
void CheckTextStored(const std::vector<std::string>& unstored);
// After the items' fields were written to the object's components: throws a USER_ERROR naming every array
// field whose entries do not read back as given (a component may keep fewer, e.g. an Action Library keeps one
// command name per action), with the component's other arrays its entries pair with.
void CheckComponentArraysStored(uint64_t objectId, const McpJson& items);

// A copy of the text that outlives the field array it is written into until the array has been applied:
// the copies of one edit are kept until the next edit begins. Null for null.
const char* DuplicateFieldText(const char* text);
