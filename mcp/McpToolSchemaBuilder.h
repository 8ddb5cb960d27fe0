#pragma once
// Builds a tool record one parameter at a time: each add puts the parameter's schema under "properties"
// in the order added, and the required ones into "required". A tool without parameters gets exactly
// {"type": "object"}.

#include "mcp/McpJson.h"
#include "mcp/McpTool.h"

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
    McpToolSchemaBuilder& addNumberParam(const std::string& name, const std::string& description, bool required);
    McpToolSchemaBuilder& addBooleanParam(const std::string& name, const std::string& description, bool required);
    McpToolSchemaBuilder& addArrayParam(const std::string& name, const std::string& description,
                                        const std::string& itemType, bool required);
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

// Logs (through the engine's message log) every place below the node where a schema object is expected and
// something else stands, because strict clients reject such a tool. Reports only; throws nothing.
void CheckToolInputSchema(const std::string& toolName, const std::string& path, const McpJson& node);
