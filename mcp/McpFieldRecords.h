#pragma once
// The read side of reflected fields in tool results: the field records that every catalogue and every read
// of a component or an action returns (name, id, type and, for a read, the current value), the JSON form of
// one field value, and the notes the component and action catalogues add to the few kinds that are built
// or behave otherwise than their fields suggest. What is written here, the write side (McpFieldValues.h)
// accepts back.
//
// Values keep the kind they have in the engine, but for 64-bit identifiers (objects, sequences, lists,
// channels): a JSON number past 2^53 does not survive a client's double, so they are decimal strings here,
// and a record's "requires64BitString" says the write takes them back so. Editor thread only.

#include "mcp/McpJson.h"

#include <cstdint>
#include <string>

struct FieldInfo;
struct FieldInstance;
struct StructDescription;
enum class FieldType : int32_t;

// How the catalogue names an action's 'WAIT' field, which the editor shows as the row's wait switch.
constexpr char kWaitForCompletionName[] = "Wait for completion";

// One row of the catalogue's special cases: a kind that is not attached as a bare component, or one whose
// behaviour is commonly misread.
struct CatalogueSpecialCase
{
    uint32_t typeIdentifier;
    bool directlyInsertable;
    const char* insertVia;
    bool commonlyMisunderstood;
    const char* notes;
};

// Sets "description" and "fields" on the last object of target (appending one when target is empty). With
// values (the kind's field array of one component or action) every record carries its "value", variable
// names resolved from contextObject (an editor object identifier, 0 for none). Nothing without a
// description.
void DescribeFields(const StructDescription* description, const FieldInstance* values, uint64_t contextObject,
                    McpJson& target);
// The name a field goes by in the catalogue, its read-backs and the messages about it: its caption unless
// a sibling shares it, else a name of its own, else its four-character identifier.
std::string CatalogueFieldName(const FieldInfo& info);
// The "value" a read gives the field: FieldValueToJson, or the array of its entries for a list field.
McpJson FieldReadValue(const FieldInfo& info, const FieldInstance& instance, uint64_t contextObject);
// Null without an instance.
McpJson FieldValueToJson(const FieldInstance* instance, FieldType type, uint64_t contextObject);
// {"variable": name seen from the context (or from the instance's scoping object), "variableIdentifier"}.
McpJson PipedVariableToJson(const FieldInstance& instance, uint64_t contextObject);
// "(none)", "channel:<name>" or a special reference's own name; empty for an ordinary object identifier.
std::string ObjectReferenceToken(int64_t reference);

const CatalogueSpecialCase* FindCatalogueSpecialCase(uint32_t typeIdentifier);
// Adds "directlyInsertable", "insertVia", "commonlyMisunderstood" and "notes" as the kind's row says;
// nothing for a kind outside the table.
void CatalogueSpecialCaseNotes(McpJson& record, uint32_t typeIdentifier);
// "\"a\", \"b\"": each present name in double quotes, joined by a comma and a space.
std::string JoinQuotedNames(const char* const* names, int32_t count);
