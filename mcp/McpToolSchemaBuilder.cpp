#include "mcp/McpToolSchemaBuilder.h"

#include "engine/core/Log.h"

McpToolSchemaBuilder::McpToolSchemaBuilder(std::string name) : mName(std::move(name)) {}

McpToolSchemaBuilder& McpToolSchemaBuilder::setDescription(const std::string& description)
{
    mDescription = description;
    return *this;
}

McpToolSchemaBuilder& McpToolSchemaBuilder::addParameter(const std::string& name, McpJson schema, bool required)
{
    if (mParameters.is_null())
    {
        mParameters = McpJson::object();
        mParameters["properties"] = McpJson::object();
    }
    mParameters["properties"][name] = std::move(schema);
    if (required)
    {
        mRequired.push_back(name);
    }
    return *this;
}

McpToolSchemaBuilder& McpToolSchemaBuilder::addParam(const std::string& name, const std::string& description,
                                                     const std::string& type, bool required)
{
    McpJson schema = McpJson::object();
    schema["type"] = type;
    schema["description"] = description;
    return addParameter(name, std::move(schema), required);
}

McpToolSchemaBuilder& McpToolSchemaBuilder::addStringParam(const std::string& name, const std::string& description,
                                                           bool required)
{
    return addParam(name, description, "string", required);
}

McpToolSchemaBuilder& McpToolSchemaBuilder::addNumberParam(const std::string& name, const std::string& description,
                                                           bool required)
{
    return addParam(name, description, "number", required);
}

McpToolSchemaBuilder& McpToolSchemaBuilder::addBooleanParam(const std::string& name, const std::string& description,
                                                            bool required)
{
    return addParam(name, description, "boolean", required);
}

McpToolSchemaBuilder& McpToolSchemaBuilder::addArrayParam(const std::string& name, const std::string& description,
                                                          const std::string& itemType, bool required)
{
    McpJson schema = McpJson::object();
    schema["type"] = "array";
    schema["description"] = description;
    McpJson items = McpJson::object();
    items["type"] = itemType;
    schema["items"] = std::move(items);
    return addParameter(name, std::move(schema), required);
}

McpToolSchemaBuilder& McpToolSchemaBuilder::addObjectParam(const std::string& name, const std::string& description,
                                                           const McpJson& properties, bool required)
{
    McpJson schema = McpJson::object();
    schema["type"] = "object";
    schema["description"] = description;
    schema["properties"] = properties;
    return addParameter(name, std::move(schema), required);
}

McpToolSchemaBuilder& McpToolSchemaBuilder::addSchemaParam(const std::string& name, const std::string& description,
                                                           const McpJson& schema, bool required)
{
    McpJson copy = schema;
    copy["description"] = description;
    return addParameter(name, std::move(copy), required);
}

McpTool McpToolSchemaBuilder::build() const
{
    McpTool tool;
    tool.name = mName;
    tool.description = mDescription;
    tool.inputSchema = mParameters.is_null() ? McpJson::object() : mParameters;
    tool.inputSchema["type"] = "object";
    if (!mRequired.empty())
    {
        tool.inputSchema["required"] = mRequired;
    }
    return tool;
}

void CheckToolInputSchema(const std::string& toolName, const std::string& path, const McpJson& node)
{
    if (!node.is_object())
    {
        TVR_LOG_MESSAGE("MCP: tool '%s' has an invalid input schema at %s: expected a schema object, got %s. Strict "
                        "clients will reject this tool.",
                        toolName.c_str(), path.c_str(), node.type_name());
        return;
    }
    const auto properties = node.find("properties");
    if (properties != node.end())
    {
        if (properties->is_object())
        {
            for (const auto& member : properties->items())
            {
                CheckToolInputSchema(toolName, path + "/properties/" + member.key(), member.value());
            }
        }
        else
        {
            TVR_LOG_MESSAGE("MCP: tool '%s' has a non-object 'properties' at %s.", toolName.c_str(), path.c_str());
        }
    }
    const auto items = node.find("items");
    if (items != node.end())
    {
        CheckToolInputSchema(toolName, path + "/items", *items);
    }
}
