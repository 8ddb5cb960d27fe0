#include "mcp/McpFieldRecords.h"

#include "editor/interface/EditorInterface.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "mcp/McpDataSources.h"
#include "mcp/McpToolUtilities.h"

#include <cstdio>

namespace
{
constexpr CatalogueSpecialCase kSpecialCases[] = {
    {0x42555454u /* BUTT */, false,
     "the editor Add menu -> 'Button Object', which builds a configured button game object (not a bare component "
     "you attach)",
     false, nullptr},
    {0x48545247u /* HTRG */, false,
     "the editor Add menu -> 'Region', which builds a region game object (not a bare component you attach)", false,
     nullptr},
    {0x41545452u /* ATTR */, true, nullptr, true,
     "Blocks until triggers already RUNNING on the target finish -- NOT until a trigger is fired. To react to an "
     "incoming trigger, use an Event component set to Trigger."},
    {0x4652414Eu /* FRAN */, true, nullptr, true,
     "Exposes no fields: its sequences, frames and events are a nested tree, and its Play On Start / Rewind When "
     "Disabled settings are not fields either. update_components cannot change any of it. Read it with "
     "get_frame_animation and write it with set_frame_animation."},
};

// Fields the editor's inspector shows without a caption (the action row's wait switch, a notes box of its
// own) or computes: a client tells them apart by these names.
struct UncaptionedField
{
    int32_t identifier;
    const char* name;
};
constexpr UncaptionedField kUncaptionedFields[] = {
    {Tvr::MakeTypeID("WAIT"), kWaitForCompletionName},
    {Tvr::MakeTypeID("HCOL"), "Animates a color (computed from the target; not written)"},
    {Tvr::MakeTypeID("COLN"), "Column by name"},
    {Tvr::MakeTypeID("APLX"), "Apply X"},
    {Tvr::MakeTypeID("APLY"), "Apply Y"},
    {Tvr::MakeTypeID("NOTE"), "Notes text"},
};

// Fields whose caption a sibling field shares (the inspector never shows both at once, the catalogue
// does): a client tells them apart by these names. Manipulate List's row of the "Row index" placement
// against the row that the row operations read.
constexpr UncaptionedField kSharedCaptionFields[] = {
    {Tvr::MakeTypeID("MLIX"), "Row index"},
};

} // namespace

std::string CatalogueFieldName(const FieldInfo& info)
{
    for (const UncaptionedField& field : kSharedCaptionFields)
    {
        if (field.identifier == info.id)
        {
            return field.name;
        }
    }
    if (info.label != nullptr && info.label[0] != '\0')
    {
        return info.label;
    }
    for (const UncaptionedField& field : kUncaptionedFields)
    {
        if (field.identifier == info.id)
        {
            return field.name;
        }
    }
    std::string letters;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const char letter = static_cast<char>((static_cast<uint32_t>(info.id) >> shift) & 0xFFu);
        letters += letter >= ' ' && letter <= '~' ? letter : '?';
    }
    return letters;
}

namespace
{
bool IsChannelReference(int64_t reference)
{
    return (reference >= -15 && reference <= -6) || (reference >= -1152 && reference <= -1025);
}

std::string ColorText(const FieldInstance& instance)
{
    char text[64];
    std::snprintf(text, sizeof(text), "(%g, %g, %g, %g)", static_cast<double>(instance.value.color.r),
                  static_cast<double>(instance.value.color.g), static_cast<double>(instance.value.color.b),
                  static_cast<double>(instance.value.color.a));
    return text;
}

McpJson TextValue(const char* text)
{
    return text != nullptr ? McpJson(text) : McpJson("");
}

int32_t DynamicChoiceCount(const FieldInstance& instance)
{
    return instance.dynamicChoices != nullptr && instance.dynamicChoicesSize > 0 ? instance.dynamicChoicesSize / 8 : 0;
}

bool IsEmptyElement(const McpJson& value)
{
    return value.is_null() || ((value.is_array() || value.is_object()) && value.empty());
}

McpJson FieldRecord(const FieldInfo& info, const FieldInstance* instance, uint64_t contextObject)
{
    McpJson record = McpJson::object();
    record["name"] = CatalogueFieldName(info);
    record["id"] = info.id;
    record["type"] = Tvr::FieldTypeToString(info.type);
    if (instance != nullptr)
    {
        record["value"] = FieldReadValue(info, *instance, contextObject);
    }
    if (info.choices != nullptr && info.choiceCount > 0)
    {
        McpJson names = McpJson::array();
        for (int32_t i = 0; i < info.choiceCount; ++i)
        {
            names.push_back(TextValue(info.choices[i]));
        }
        record["valueNames"] = std::move(names);
    }
    if (info.type == FieldType::DynamicStringList)
    {
        const int32_t count = instance != nullptr ? DynamicChoiceCount(*instance) : 0;
        if (count > 0)
        {
            McpJson names = McpJson::array();
            for (int32_t i = 0; i < count; ++i)
            {
                names.push_back(TextValue(instance->dynamicChoices[i]));
            }
            record["valueNames"] = std::move(names);
        }
        record["dynamicValues"] = true;
    }
    if (info.arraySize > 0)
    {
        record["maxArraySize"] = info.arraySize;
    }
    if (info.minimum != 0.0f || info.maximum != 0.0f)
    {
        McpJson range = McpJson::object();
        range["min"] = static_cast<double>(info.minimum);
        range["max"] = static_cast<double>(info.maximum);
        record["range"] = std::move(range);
    }
    if (info.type == FieldType::ObjectReference || info.type == FieldType::ActionObject ||
        info.type == FieldType::ListReference || info.type == FieldType::ChannelList)
    {
        record["requires64BitString"] = true;
    }
    if (info.type == FieldType::ListReference && instance != nullptr && info.arraySize <= 0)
    {
        // The identifier alone does not say which database the engine looks in.
        record["listSource"] = ListSourceName(instance->listSource);
        if (instance->listSource == 3 && instance->listOwner != 0 && instance->listOwner != -1)
        {
            record["listOwner"] =
                IdentifierToJson(Tvr::GetObjectPersistentId(static_cast<uint64_t>(instance->listOwner)));
        }
    }
    if (info.conditionField != 0 && info.conditionValues != nullptr && info.conditionValueCount > 0)
    {
        McpJson applies = McpJson::object();
        applies["fieldID"] = info.conditionField;
        McpJson values = McpJson::array();
        for (int32_t i = 0; i < info.conditionValueCount; ++i)
        {
            values.push_back(info.conditionValues[i]);
        }
        applies["hasValue"] = std::move(values);
        record["appliesWhen"] = std::move(applies);
    }
    return record;
}
} // namespace

void DescribeFields(const StructDescription* description, const FieldInstance* values, uint64_t contextObject,
                    McpJson& target)
{
    if (description == nullptr)
    {
        return;
    }
    if (!target.is_array())
    {
        target = McpJson::array();
    }
    if (target.empty())
    {
        target.push_back(McpJson::object());
    }
    McpJson& last = target.back();
    last["description"] = description->description != nullptr ? description->description : "";
    McpJson fields = McpJson::array();
    for (int32_t k = 0; description->fields != nullptr && k < description->fieldCount; ++k)
    {
        const FieldInfo& info = description->fields[k];
        // Layout marks (a rule, two fields on one line) hold no value.
        if (info.label == nullptr || info.type == FieldType::HorizontalRule || info.type == FieldType::SameLine)
        {
            continue;
        }
        fields.push_back(FieldRecord(info, values != nullptr ? &values[k] : nullptr, contextObject));
    }
    last["fields"] = std::move(fields);
}

McpJson FieldReadValue(const FieldInfo& info, const FieldInstance& instance, uint64_t contextObject)
{
    if (instance.entryCapacity <= 0 || instance.value.entries == nullptr)
    {
        return FieldValueToJson(&instance, info.type, contextObject);
    }
    // An empty list reads as [], so what a read gives can be written back as it is.
    McpJson elements = McpJson::array();
    for (int32_t i = 0; i < instance.entryCount && i < instance.entryCapacity; ++i)
    {
        McpJson element = FieldValueToJson(&instance.value.entries[i], info.type, contextObject);
        if (!IsEmptyElement(element))
        {
            elements.push_back(std::move(element));
        }
    }
    return elements;
}

McpJson FieldValueToJson(const FieldInstance* instance, FieldType type, uint64_t contextObject)
{
    if (instance == nullptr)
    {
        return nullptr;
    }
    switch (type)
    {
    case FieldType::Integer:
        if (instance->variableId != 0)
        {
            return PipedVariableToJson(*instance, contextObject);
        }
        return instance->value.integer;
    case FieldType::Float:
        if (instance->variableId != 0)
        {
            return PipedVariableToJson(*instance, contextObject);
        }
        return static_cast<double>(instance->value.number);
    case FieldType::StringList:
        return instance->value.integer;
    case FieldType::DynamicStringList:
    {
        const int32_t index = instance->value.integer;
        if (index >= 0 && index < DynamicChoiceCount(*instance) && instance->dynamicChoices[index] != nullptr)
        {
            return instance->dynamicChoices[index];
        }
        return index;
    }
    case FieldType::Label:
    case FieldType::String:
    case FieldType::AssetReference:
    case FieldType::AutocompleteString:
    case FieldType::MultilineString:
        return TextValue(instance->value.text);
    case FieldType::Color:
    case FieldType::ColorHSV:
        return ColorText(*instance);
    case FieldType::Boolean:
        return instance->value.boolean;
    case FieldType::ObjectReference:
    {
        const std::string token = ObjectReferenceToken(instance->value.objectID);
        if (!token.empty())
        {
            return token;
        }
        return IdentifierToJson(Tvr::GetObjectPersistentId(static_cast<uint64_t>(instance->value.objectID)));
    }
    case FieldType::ActionObject:
    case FieldType::ListReference:
        return IdentifierToJson(instance->value.identifier);
    case FieldType::ChannelList:
    {
        const std::string token = ObjectReferenceToken(instance->value.objectID);
        if (!token.empty())
        {
            return token;
        }
        return IdentifierToJson(static_cast<uint64_t>(instance->value.objectID));
    }
    case FieldType::HorizontalRule:
    case FieldType::SameLine:
        return nullptr;
    }
    return nullptr;
}

McpJson PipedVariableToJson(const FieldInstance& instance, uint64_t contextObject)
{
    uint64_t context = contextObject;
    if (instance.variableScope != 0)
    {
        const uint64_t scope = Tvr::FindObjectByPersistentId(instance.variableScope);
        if (scope != 0)
        {
            context = scope;
        }
    }
    const char* name = Tvr::GetVariableName(instance.variableId, context);
    McpJson piped = McpJson::object();
    piped["variable"] = name != nullptr ? name : "";
    piped["variableIdentifier"] = std::to_string(instance.variableId);
    return piped;
}

std::string ObjectReferenceToken(int64_t reference)
{
    if (reference == -1)
    {
        return "(none)";
    }
    const char* name = Tvr::GetIndirectReferenceName(static_cast<uint64_t>(reference));
    if (name == nullptr || name[0] == 0)
    {
        return std::string();
    }
    if (IsChannelReference(reference))
    {
        return std::string("channel:") + name;
    }
    return name;
}

const CatalogueSpecialCase* FindCatalogueSpecialCase(uint32_t typeIdentifier)
{
    for (const CatalogueSpecialCase& row : kSpecialCases)
    {
        if (row.typeIdentifier == typeIdentifier)
        {
            return &row;
        }
    }
    return nullptr;
}

void CatalogueSpecialCaseNotes(McpJson& record, uint32_t typeIdentifier)
{
    const CatalogueSpecialCase* row = FindCatalogueSpecialCase(typeIdentifier);
    if (row == nullptr)
    {
        return;
    }
    if (!row->directlyInsertable)
    {
        record["directlyInsertable"] = false;
        if (row->insertVia != nullptr)
        {
            record["insertVia"] = row->insertVia;
        }
    }
    if (row->commonlyMisunderstood)
    {
        record["commonlyMisunderstood"] = true;
    }
    if (row->notes != nullptr)
    {
        record["notes"] = row->notes;
    }
}

std::string JoinQuotedNames(const char* const* names, int32_t count)
{
    std::string text;
    for (int32_t i = 0; names != nullptr && i < count; ++i)
    {
        if (names[i] == nullptr)
        {
            continue;
        }
        if (!text.empty())
        {
            text += ", ";
        }
        text += '"';
        text += names[i];
        text += '"';
    }
    return text;
}
