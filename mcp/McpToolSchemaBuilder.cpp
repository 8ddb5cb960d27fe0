#include "mcp/McpToolSchemaBuilder.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>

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

McpToolSchemaBuilder& McpToolSchemaBuilder::addEnumParam(const std::string& name, const std::string& description,
                                                         const std::vector<std::string>& values, bool required)
{
    return addSchemaParam(name, description, EnumSchema(values), required);
}

McpJson EnumSchema(const std::vector<std::string>& values)
{
    McpJson schema = McpJson::object();
    schema["type"] = "string";
    schema["enum"] = McpJson::array();
    for (const std::string& value : values)
    {
        if (!value.empty())
        {
            schema["enum"].push_back(value);
        }
    }
    return schema;
}

McpToolSchemaBuilder& McpToolSchemaBuilder::addNumberParam(const std::string& name, const std::string& description,
                                                           bool required)
{
    return addParam(name, description, "number", required);
}

McpToolSchemaBuilder& McpToolSchemaBuilder::addIntegerParam(const std::string& name, const std::string& description,
                                                            int64_t minimum, int64_t maximum, bool required)
{
    McpJson schema = McpJson::object();
    schema["type"] = "integer";
    schema["description"] = description;
    schema["minimum"] = minimum;
    schema["maximum"] = maximum;
    return addParameter(name, std::move(schema), required);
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

McpToolSchemaBuilder& McpToolSchemaBuilder::addEnumArrayParam(const std::string& name, const std::string& description,
                                                              const std::vector<std::string>& values, bool required)
{
    McpJson schema = McpJson::object();
    schema["type"] = "array";
    schema["items"] = EnumSchema(values);
    return addSchemaParam(name, description, schema, required);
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
    tool.inputSchema = mParameters;
    if (mParameters.is_null())
    {
        tool.inputSchema = McpJson::object();
        tool.inputSchema["properties"] = McpJson::object();
    }
    tool.inputSchema["type"] = "object";
    if (!mRequired.empty())
    {
        tool.inputSchema["required"] = mRequired;
    }
    // CheckToolArguments refuses an argument not listed here: the schema says so to clients that check first.
    tool.inputSchema["additionalProperties"] = false;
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

namespace
{
bool IsWholeNumber(const McpJson& value)
{
    if (value.is_number_integer())
    {
        return true;
    }
    if (!value.is_number_float())
    {
        return false;
    }
    const double number = value.get<double>();
    return std::isfinite(number) && number == std::floor(number);
}

bool HasType(const McpJson& value, const std::string& type)
{
    if (type == "string")
    {
        return value.is_string();
    }
    if (type == "boolean")
    {
        return value.is_boolean();
    }
    if (type == "object")
    {
        return value.is_object();
    }
    if (type == "array")
    {
        return value.is_array();
    }
    if (type == "null")
    {
        return value.is_null();
    }
    if (type == "integer")
    {
        return IsWholeNumber(value);
    }
    if (type == "number")
    {
        return value.is_number();
    }
    return true;
}

// Whether a value of the schema may be a number: no declared type, or "number" or "integer" among the
// declared types or alternatives.
bool DeclaresNumber(const McpJson& schema)
{
    const auto numeric = [](const McpJson& type)
    { return type.is_string() && (type == "number" || type == "integer"); };
    const auto type = schema.find("type");
    const auto alternatives = schema.find("anyOf");
    if (type == schema.end() && (alternatives == schema.end() || !alternatives->is_array()))
    {
        return true;
    }
    if (type != schema.end() && (numeric(*type) || (type->is_array() && std::any_of(type->begin(), type->end(), numeric))))
    {
        return true;
    }
    if (alternatives != schema.end() && alternatives->is_array())
    {
        for (const McpJson& alternative : *alternatives)
        {
            if (!alternative.is_object() || !alternative.contains("type") || numeric(alternative["type"]))
            {
                return true;
            }
        }
    }
    return false;
}

std::string Article(const std::string& type)
{
    if (type == "integer")
    {
        return "a whole number";
    }
    if (type == "null")
    {
        return "null";
    }
    return (type == "object" || type == "array" || type == "integer" ? "an " : "a ") + type;
}

class ArgumentChecker
{
public:
    // strict: nested values and objects and arrays have their declared types too.
    explicit ArgumentChecker(const std::string& toolName, bool strict = false) : mTool(toolName), mStrict(strict) {}

    void check(const McpJson& schema, const McpJson& value, const std::string& path)
    {
        if (!schema.is_object())
        {
            return;
        }
        // Inside arrays and objects the handlers name the element and the form they want (batch errors
        // read "objects[1] must be an object."): there only the numbers are checked here, which no handler
        // could tell from a number that wrapped or became infinite.
        const bool nested = !mStrict && path.find_first_of(".[") != std::string::npos;
        const auto type = schema.find("type");
        // Null reads as not given; an object or array of the wrong shape gets its handler's refusal, which
        // says the shape it wants.
        const bool shaped = type != schema.end() && (*type == "object" || *type == "array");
        if (shaped && !mStrict && !value.is_array() && !value.is_object())
        {
            // Nor is such a value's number checked: "must be a finite number" would name the wrong problem.
            return;
        }
        if (type != schema.end() && !nested && (!shaped || mStrict) && !value.is_null() && !path.empty())
        {
            checkType(*type, value, path);
        }
        const auto alternatives = schema.find("anyOf");
        if (alternatives != schema.end() && alternatives->is_array() && !nested && !value.is_null() && !path.empty())
        {
            // Strict clients refuse a list of types: alternatives of one type each stand for it.
            McpJson types = McpJson::array();
            for (const McpJson& alternative : *alternatives)
            {
                if (alternative.is_object() && alternative.contains("type"))
                {
                    types.push_back(alternative["type"]);
                }
            }
            checkType(types, value, path);
        }
        if (nested && value.is_number() && type != schema.end() && *type == "integer" && !IsWholeNumber(value))
        {
            return;
        }
        // A number where a text is declared is the handler's to take or refuse (identifiers are often sent as
        // numbers): the single-precision range says nothing about it.
        if (value.is_number() && DeclaresNumber(schema))
        {
            checkNumber(schema, value, path);
            // A whole number without declared bounds is read as a 32-bit one: a larger one would wrap.
            if (type != schema.end() && *type == "integer" && !schema.contains("minimum") &&
                !schema.contains("maximum") &&
                (value.get<double>() < -2147483648.0 || value.get<double>() > 2147483647.0))
            {
                refuse(path, "a whole number from -2147483648 to 2147483647", value);
            }
        }
        // An enum is left to the handler, which refuses any other value with the reason and the choices.
        const auto items = schema.find("items");
        if (value.is_array() && items != schema.end())
        {
            for (size_t i = 0; i < value.size(); ++i)
            {
                check(*items, value[i], path + "[" + std::to_string(i) + "]");
            }
        }
        if (value.is_object())
        {
            checkMembers(schema, value, path);
        }
    }

    void checkMembers(const McpJson& schema, const McpJson& value, const std::string& path)
    {
        const auto properties = schema.find("properties");
        if (properties == schema.end() || !properties->is_object())
        {
            return;
        }
        // A closed item (an array's object with "additionalProperties": false) refuses a key it does not declare,
        // as the top level does: a typo'd key would be ignored while the call looked like it succeeded.
        const auto open = schema.find("additionalProperties");
        const bool closed = open != schema.end() && open->is_boolean() && !open->get<bool>();
        for (const auto& member : value.items())
        {
            const auto declared = properties->find(member.key());
            if (declared != properties->end())
            {
                check(*declared, member.value(), join(path, member.key()));
            }
            else if (closed)
            {
                std::string names;
                for (const auto& property : properties->items())
                {
                    names += (names.empty() ? "" : ", ") + property.key();
                }
                throw std::invalid_argument("USER_ERROR: '" + mTool + "' argument '" + path + "' has no key '" +
                                            member.key() +
                                            "'.\nWhy: an undeclared key is ignored, so the call would look like it "
                                            "succeeded while doing something other than what you asked.\nFix: use "
                                            "one of: " +
                                            names + ".");
            }
        }
    }

private:
    static std::string join(const std::string& path, const std::string& name)
    {
        return path.empty() ? name : path + "." + name;
    }

    void checkType(const McpJson& type, const McpJson& value, const std::string& path)
    {
        if (type.is_string())
        {
            if (!HasType(value, type.get<std::string>()))
            {
                refuse(path, Article(type.get<std::string>()), value);
            }
            return;
        }
        if (!type.is_array())
        {
            return;
        }
        std::string listed;
        for (const McpJson& one : type)
        {
            if (one.is_string() && HasType(value, one.get<std::string>()))
            {
                return;
            }
            listed += (listed.empty() ? "" : " or ") + (one.is_string() ? Article(one.get<std::string>()) : "");
        }
        refuse(path, listed, value);
    }

    void checkNumber(const McpJson& schema, const McpJson& value, const std::string& path)
    {
        const double number = value.get<double>();
        // The engine keeps numbers in single precision: a larger one would be stored as infinity.
        if (!std::isfinite(number) || std::fabs(number) > FLT_MAX)
        {
            refuse(path, "a finite number of at most 3.4e38 in size", value);
        }
        const auto minimum = schema.find("minimum");
        const auto maximum = schema.find("maximum");
        const bool belowMinimum = minimum != schema.end() && minimum->is_number() && number < minimum->get<double>();
        const bool aboveMaximum = maximum != schema.end() && maximum->is_number() && number > maximum->get<double>();
        // Integers are compared exactly too: a double cannot tell 2^63 from 2^63 - 1.
        const bool exactBelow = minimum != schema.end() && minimum->is_number_integer() && value.is_number_integer() &&
                                (value.is_number_unsigned() ? false : value.get<int64_t>() < minimum->get<int64_t>());
        const bool exactAbove = maximum != schema.end() && maximum->is_number_integer() && value.is_number_integer() &&
                                (value.is_number_unsigned() ? value.get<uint64_t>() > maximum->get<uint64_t>()
                                                            : value.get<int64_t>() > maximum->get<int64_t>());
        if (belowMinimum || aboveMaximum || exactBelow || exactAbove)
        {
            std::string range;
            if (minimum != schema.end() && maximum != schema.end())
            {
                range = "a number from " + minimum->dump() + " to " + maximum->dump();
            }
            else if (minimum != schema.end())
            {
                range = "a number of at least " + minimum->dump();
            }
            else
            {
                range = "a number of at most " + maximum->dump();
            }
            refuse(path, range, value);
        }
    }

    [[noreturn]] void refuse(const std::string& path, const std::string& expected, const McpJson& value = nullptr)
    {
        std::string given;
        if (value.is_number() || value.is_boolean())
        {
            given = ", got " + value.dump();
        }
        else if (!value.is_null() || path.empty())
        {
            given = ", got " + std::string(JsonKindName(value));
        }
        fail("'" + mTool + "' argument '" + path + "' must be " + expected + given + ".",
             "pass " + expected + " for '" + path + "' (see the tool's input schema in tools/list).");
    }

    [[noreturn]] void fail(const std::string& message, const std::string& fix)
    {
        throw std::invalid_argument("USER_ERROR: " + message + "\nFix: " + fix);
    }

    const std::string& mTool;
    const bool mStrict;
};
} // namespace

void CheckToolArguments(const McpTool& tool, const McpJson& arguments)
{
    const McpJson& schema = tool.inputSchema;
    if (!arguments.is_object())
    {
        // No arguments at all reads as none given.
        if (arguments.is_null() || (arguments.is_array() && arguments.empty()))
        {
            return;
        }
        throw std::invalid_argument("USER_ERROR: The arguments of '" + tool.name + "' must be an object, got " +
                                    JsonKindName(arguments) + ".\nFix: pass the arguments as a JSON object of names.");
    }
    if (schema.is_object() && schema.contains("properties") && schema["properties"].is_object())
    {
        const McpJson& properties = schema["properties"];
        for (const auto& argument : arguments.items())
        {
            if (properties.contains(argument.key()))
            {
                continue;
            }
            std::string declared;
            for (const auto& property : properties.items())
            {
                declared += (declared.empty() ? "" : ", ") + property.key();
            }
            throw std::invalid_argument(
                "USER_ERROR: '" + tool.name + "' has no parameter '" + argument.key() +
                "'.\nWhy: an undeclared argument is ignored, so the call would look like it succeeded while doing "
                "something other than what you asked.\nFix: " +
                (declared.empty() ? std::string("call it without arguments") : "use one of: " + declared) + ".");
        }
    }
    ArgumentChecker(tool.name).check(schema, arguments, "");
}

std::string DescribeArgumentTypeMismatch(const McpTool& tool, const McpJson& arguments)
{
    try
    {
        ArgumentChecker(tool.name, true).check(tool.inputSchema, arguments, "");
    }
    catch (const std::invalid_argument& refusal)
    {
        return refusal.what();
    }
    return std::string();
}

const char* JsonKindName(const McpJson& value)
{
    switch (value.type())
    {
    case McpJson::value_t::null:
        return "null";
    case McpJson::value_t::boolean:
        return "a boolean";
    case McpJson::value_t::string:
        return "a string";
    case McpJson::value_t::array:
        return "an array";
    case McpJson::value_t::object:
        return "an object";
    case McpJson::value_t::number_float:
        return "a fractional number";
    default:
        return "a whole number";
    }
}
