#pragma once
// Builds a tool record one parameter at a time: each add puts the parameter's schema under "properties"
// in the order added, and the required ones into "required", with "additionalProperties": false (the call
// check refuses an argument not declared). A tool without parameters gets {"type": "object", "properties":
// {}}, so that any argument given to it is refused.

#include "mcp/McpJson.h"
#include "mcp/McpTool.h"

#include <cstdint>
#include <string>
#include <vector>

class McpToolSchemaBuilder
{
public:
    explicit McpToolSchemaBuilder(std::string name);

    McpToolSchemaBuilder& setDescription(const std::string& description);
    McpToolSchemaBuilder& addParam(const std::string& name, const std::string& description, const std::string& type,
                                   bool required);
    McpToolSchemaBuilder& addStringParam(const std::string& name, const std::string& description, bool required);
    // A text from a fixed list (EnumSchema).
    McpToolSchemaBuilder& addEnumParam(const std::string& name, const std::string& description,
                                       const std::vector<std::string>& values, bool required);
    McpToolSchemaBuilder& addNumberParam(const std::string& name, const std::string& description, bool required);
    // A whole number from minimum to maximum.
    McpToolSchemaBuilder& addIntegerParam(const std::string& name, const std::string& description, int64_t minimum,
                                          int64_t maximum, bool required);
    McpToolSchemaBuilder& addBooleanParam(const std::string& name, const std::string& description, bool required);
    McpToolSchemaBuilder& addArrayParam(const std::string& name, const std::string& description,
                                        const std::string& itemType, bool required);
    // An array of texts from a fixed list (EnumSchema).
    McpToolSchemaBuilder& addEnumArrayParam(const std::string& name, const std::string& description,
                                            const std::vector<std::string>& values, bool required);
    McpToolSchemaBuilder& addObjectParam(const std::string& name, const std::string& description,
                                         const McpJson& properties, bool required);
    // A copy of the schema with its "description" set (in place when it has one, else last).
    McpToolSchemaBuilder& addSchemaParam(const std::string& name, const std::string& description, const McpJson& schema,
                                         bool required);
    McpTool build() const;

private:
    McpToolSchemaBuilder& addParameter(const std::string& name, McpJson schema, bool required);

    std::string mName;
    std::string mDescription;
    McpJson mParameters;
    std::vector<std::string> mRequired;
};

// {"type": "string", "enum": values}: what a client may offer or check. The call-time check leaves the
// choice to the handler, which takes it as its own rules say (some ignore case) and refuses any other with
// the reason.
McpJson EnumSchema(const std::vector<std::string>& values);

// Logs (through the engine's message log) every place below the node where a schema object is expected and
// something else stands, because strict clients reject such a tool. Reports only; throws nothing.
void CheckToolInputSchema(const std::string& toolName, const std::string& path, const McpJson& node);

// Checks a call's arguments against the tool's input schema before its handler runs: the arguments are an
// object, every name is declared, and each value but null has its declared scalar type ("integer" a whole number,
// "number" finite and within the single-precision range the engine stores), lies within a declared minimum and maximum
// (an integer without them: the 32-bit range); a declared enum is the handler's to check. Objects and arrays, whose
// shapes the handlers check and name by element, are looked into for their numbers only. Required arguments are left
// to the handlers too, which know each tool's single and batch forms. Throws std::invalid_argument with a
// USER_ERROR text that names the argument (as "objects[2].x") and says what was expected.
void CheckToolArguments(const McpTool& tool, const McpJson& arguments);
// After a handler met a value of a form it did not expect (the JSON library's type error, whose own text names
// only its internals): the USER_ERROR text of the first value anywhere in the arguments, nested ones too, whose
// type or shape is not the declared one, naming it by its path ("items[2].actions.items[0].typeID"); empty when
// every value has its declared type.
std::string DescribeArgumentTypeMismatch(const McpTool& tool, const McpJson& arguments);
// "a string", "a whole number", "an object", ...: the kind of a JSON value, as refusals name it.
const char* JsonKindName(const McpJson& value);
