#include "mcp/McpFieldValues.h"

#include "editor/interface/EditorInterface.h"
#include "engine/core/Fields.h"
#include "engine/scene/GameObjectRecord.h"
#include "engine/sequence/Action.h"
#include "engine/sequence/ActionSequence.h"
#include "mcp/McpDataSources.h"
#include "mcp/McpException.h"
#include "mcp/McpFieldRecords.h"
#include "mcp/McpFwd.h"
#include "mcp/McpToolSchemaBuilder.h"
#include "mcp/McpToolUtilities.h"
#include "mcp/ToolTaskQueue.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <type_traits>

namespace
{
// The source kind of a game object's own variables.
constexpr int32_t kObjectVariableSource = 3;
// The source kinds of a list reference that names no list, and of a game object's own list.
constexpr int32_t kNoListSource = 2;
constexpr int32_t kObjectListSource = 3;

// What the writes since the last TakeTextKeyNotes did to text boxes' keys.
std::vector<std::string>& TextKeyNotes()
{
    static std::vector<std::string> notes;
    return notes;
}

// The texts of the current edit (see DuplicateFieldText).
std::deque<std::string>& FieldTexts()
{
    static std::deque<std::string> texts;
    return texts;
}

/* Number texts. The tools name the field a text does not fit, so the parsing is our own: leading white
   space, an optional sign, then at least one digit; anything after the number is ignored. */

size_t SkipSpace(const std::string& text)
{
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
    {
        ++at;
    }
    return at;
}

// Whether only white space follows `at`: a number is the whole text, never its first digits.
bool OnlySpaceFrom(const std::string& text, size_t at)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
    {
        ++at;
    }
    return at == text.size();
}

// The number the text holds, whole (white space around it and a sign aside), finite, in decimal; false
// when it holds none, with outOfRange when it holds one too large for the kind. A whole kind takes a
// decimal point and digits after its number, which the fraction check then reads ("7.0" is 7, "12.5" is
// refused there).
template <class Number> bool ParseNumber(const std::string& text, Number& number, bool& outOfRange)
{
    size_t at = SkipSpace(text);
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || (text[at] == '-' && std::is_unsigned_v<Number>)))
    {
        negative = text[at] == '-';
        ++at;
    }
    Number value = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    outOfRange = error == std::errc::result_out_of_range;
    if (error != std::errc() || end == text.data() + at)
    {
        return false;
    }
    size_t rest = static_cast<size_t>(end - text.data());
    if constexpr (std::is_integral_v<Number>)
    {
        if (rest < text.size() && text[rest] == '.')
        {
            ++rest;
            while (rest < text.size() && std::isdigit(static_cast<unsigned char>(text[rest])))
            {
                ++rest;
            }
        }
    }
    else if (!std::isfinite(value))
    {
        return false;
    }
    if (!OnlySpaceFrom(text, rest))
    {
        return false;
    }
    // As the C conversion does: a minus sign before an unsigned number negates it in unsigned arithmetic.
    number = negative ? static_cast<Number>(0 - value) : value;
    return true;
}

// Whether the number the text starts with has a fractional part (12.5, -0.5), which an INTEGER field would
// cut toward zero.
bool HasFraction(const std::string& text)
{
    size_t at = SkipSpace(text);
    if (at < text.size() && text[at] == '+')
    {
        ++at;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    return error == std::errc() && std::isfinite(value) && value != std::trunc(value);
}

std::string FieldWords(const FieldInfo& info)
{
    return "'" + CatalogueFieldName(info) + "' (fieldID " + std::to_string(info.id) + ", " +
           Tvr::FieldTypeToString(info.type) + ")";
}

// The refusal of a text that a number field (INTEGER, FLOAT) or an identifier field cannot read.
[[noreturn]] void RefuseFieldText(const FieldInfo& info, const std::string& text, bool outOfRange)
{
    if (info.type == FieldType::Integer || info.type == FieldType::Float)
    {
        const bool integer = info.type == FieldType::Integer;
        ThrowToolError(kToolUserError,
                       "'" + text + "' is not a value for " + FieldWords(info) + ": " +
                           (outOfRange ? "it is out of range"
                                       : "it is not a number, nor the name of a variable this field can be linked to") +
                           ".",
                       std::string("This field takes ") +
                           (integer ? "a whole number from -2147483648 to 2147483647, in decimal digits"
                                    : "a finite number, in decimal (an exponent such as 1e3 allowed)") +
                           ", as the whole text (no hexadecimal, no trailing letters" +
                           (integer ? ", no exponent" : ", not NaN or inf") +
                           "), or the name of a variable where the field can be linked to one.",
                       std::string("Pass ") +
                           (integer ? "a number such as \"12\" or 12" : "a number such as \"0.5\" or 0.5") +
                           ", or a variable's name.");
    }
    const bool tokens = info.type == FieldType::ObjectReference || info.type == FieldType::ChannelList;
    ThrowToolError(kToolUserError, "'" + text + "' is not an identifier for " + FieldWords(info) + ".",
                   std::string("This field holds a 64-bit identifier, as decimal digits") +
                       (tokens ? " or one of its tokens (\"(none)\", \"channel:<name>\")." : "."),
                   "Pass the identifier as a decimal string, as a read of the field returns it.");
}

// A fraction given to an INTEGER field is refused, as a text is: stored, it would be cut to another value.
void RefuseFraction(const FieldInfo& info, const std::string& text)
{
    if (info.type == FieldType::Integer && HasFraction(text))
    {
        ThrowToolError(kToolUserError,
                       "'" + text + "' is not a value for " + FieldWords(info) +
                           ": it has a fraction, which this field would cut toward zero.",
                       "This field takes a whole number from -2147483648 to 2147483647.",
                       "Pass a whole number such as 12, or a variable's name.");
    }
}

// The text a read gives a choice field (STRINGLIST, DYNAMIC_STRINGLIST) that has no choice made.
constexpr char kNoChoiceText[] = "-1";

[[noreturn]] void RefuseChoice(const FieldInfo& info, const std::string& text)
{
    const std::string names = JoinQuotedNames(info.choices, info.choiceCount);
    ThrowToolError(kToolUserError, "'" + text + "' is not one of the choices for " + FieldWords(info) + ".",
                   "A choice field takes one of its valueNames, or that name's zero-based index (-1, no choice, "
                   "only where the field holds no choice now).",
                   names.empty() ? "This field has no choices right now: what it picks among does not exist yet (a "
                                   "snapshot field in a scene without snapshots). Leave it out, or make one first."
                                 : "Use one of: " + names + ".");
}

[[noreturn]] void RefuseNoSuchObject(const FieldInfo& info, const std::string& text)
{
    ThrowInvalidParams("Invalid object reference ID parameter, no such object: '" + text + "' for " +
                       FieldWords(info) +
                       ". Pass the persistent identifier of an object of the open scene, as get_game_object_list "
                       "gives it, or \"(none)\" for no object.");
}

// A scalar action-sequence field's sequence belongs to it: only the one it holds is taken back, unchanged.
[[noreturn]] void RefuseScalarSequence(const FieldInfo& info)
{
    ThrowToolError(kToolUserError,
                   "The scalar action-sequence field " + FieldWords(info) +
                       " cannot be pointed at another sequence through this call.",
                   "Only ARRAY action-sequence fields take other ids here; a scalar one owns its sequence and "
                   "takes back only the id it holds (a no-op).",
                   "Edit the sequence with add_actions / update_action_sequence, or pass the id a read gives (or "
                   "omit this field). \"0\" for an engine-created sequence is only meaningful as an array element.");
}

// The form of a single value the field's kind takes, as a read gives it.
std::string ValueForm(const FieldInfo& info)
{
    switch (info.type)
    {
    case FieldType::Integer:
        return "a whole number such as 12 (or \"12\"), or a variable's name where the field can be linked";
    case FieldType::Float:
        return "a number such as 0.5 (or \"0.5\"), or a variable's name where the field can be linked";
    case FieldType::Boolean:
        return "true or false";
    case FieldType::StringList:
    case FieldType::DynamicStringList:
        return "one of its valueNames as a string, or that name's zero-based index";
    case FieldType::Color:
    case FieldType::ColorHSV:
        return "a string of four numbers from 0 to 1, as \"(1, 0.5, 0.25, 1)\"";
    case FieldType::ObjectReference:
        return "an object's persistent identifier as a decimal string, or \"(none)\"";
    case FieldType::ChannelList:
        return "a channel as \"channel:<name>\", or \"(none)\"";
    case FieldType::ActionObject:
        return "an action-sequence id as a decimal string";
    case FieldType::ListReference:
        return "a list's identifier as a decimal string, or \"0\" for no list";
    case FieldType::AssetReference:
        return "a project-relative file path as a string, or \"(none)\"";
    default:
        return "a string";
    }
}

// A value of the other shape than the field: a list for a single value, or a single value for a list.
[[noreturn]] void RefuseValueShape(const FieldInfo& info, const std::string& where)
{
    const std::string at = where.empty() ? std::string() : where + ": ";
    if (info.arraySize > 0)
    {
        ThrowInvalidParams(at + "'value' must be an array for " + FieldWords(info) + ", a list of up to " +
                           std::to_string(info.arraySize) + " entries: pass [\"a\", \"b\"], each entry " +
                           ValueForm(info) + ", as a read of the field gives it ([] empties it).");
    }
    ThrowInvalidParams(at + "'value' is an array, but " + FieldWords(info) +
                       " holds one value: pass it as " + ValueForm(info) + ", as a read of the field gives it.");
}

[[noreturn]] void RefuseTooManyEntries(const FieldInfo& info, int32_t capacity, size_t given,
                                       const std::string& where)
{
    const std::string at = where.empty() ? std::string() : where + ": ";
    ThrowInvalidParams(at + "Too many array elements for " + FieldWords(info) + ": " + std::to_string(given) +
                       " given, at most " + std::to_string(capacity) + ". Pass at most " + std::to_string(capacity) +
                       " entries, or write the list in a form that keeps fewer.");
}

// The text as the field's number; refused as above when it holds none the kind can take.
template <class Number> Number FieldNumber(const FieldInfo& info, const std::string& text)
{
    Number number = 0;
    bool outOfRange = false;
    if (!ParseNumber(text, number, outOfRange))
    {
        RefuseFieldText(info, text, outOfRange);
    }
    RefuseFraction(info, text);
    return number;
}

bool EqualsNoCase(const char* a, const std::string& b)
{
    if (a == nullptr || std::strlen(a) != b.size())
    {
        return false;
    }
    for (size_t i = 0; i < b.size(); ++i)
    {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
        {
            return false;
        }
    }
    return true;
}

bool ParseColor(const std::string& text, float rgba[4])
{
    return std::sscanf(text.c_str(), "(%g, %g, %g, %g)", &rgba[0], &rgba[1], &rgba[2], &rgba[3]) == 4;
}

bool IsChannelReference(int64_t reference)
{
    return (reference >= -15 && reference <= -6) || (reference >= -1152 && reference <= -1025);
}

bool IsArrayInstance(const FieldInstance& instance)
{
    return instance.entryCapacity > 0 && instance.value.entries != nullptr;
}

// The kinds whose value is the text itself, where an empty text is a value (it empties the field), not an
// absent one.
bool IsTextKind(FieldType type)
{
    return type == FieldType::String || type == FieldType::MultilineString || type == FieldType::AutocompleteString;
}

int32_t DynamicChoiceCount(const FieldInstance& instance)
{
    return instance.dynamicChoices != nullptr && instance.dynamicChoicesSize > 0 ? instance.dynamicChoicesSize / 8 : 0;
}

/* Entries */

struct EntryValue
{
    int32_t fieldId = 0;
    bool arrayMode = false;
    std::vector<std::string> texts;
    // Whether a value came as a JSON number that cannot be a 64-bit identifier as sent: a fraction, or a
    // whole number past 2^53, which a client's double has already rounded.
    bool impreciseNumber = false;
};

// A JSON number as the text the write reads: a whole number exactly, a fraction in the shortest fixed
// form that reads back the same (fixed: an exponent would stop the integer reading at its first digit).
std::string NumberText(const McpJson& value, bool& imprecise)
{
    constexpr uint64_t kLargestExact = uint64_t{1} << 53;
    if (value.is_number_unsigned())
    {
        imprecise = imprecise || value.get<uint64_t>() > kLargestExact;
        return std::to_string(value.get<uint64_t>());
    }
    if (value.is_number_integer())
    {
        const int64_t number = value.get<int64_t>();
        imprecise =
            imprecise || number > static_cast<int64_t>(kLargestExact) || number < -static_cast<int64_t>(kLargestExact);
        return std::to_string(number);
    }
    imprecise = true;
    char buffer[400];
    const auto written = std::to_chars(buffer, buffer + sizeof(buffer), value.get<double>(), std::chars_format::fixed);
    return written.ec == std::errc() ? std::string(buffer, written.ptr) : std::string("nan");
}

// Steps shared by the check and the write: the entry's shape, its field identifier and its value texts.
// where: the entry's argument path ("actions.items[1].fields[0]"), which a refusal of its shape begins with.
EntryValue ReadEntry(const McpJson& entry, const std::string& where = std::string())
{
    const std::string at = where.empty() ? std::string() : where + ": ";
    if (!entry.is_object() || !entry.contains("fieldID"))
    {
        ThrowInvalidParams(at + "Missing 'fieldID' parameter for field initialization.");
    }
    const McpJson& id = entry["fieldID"];
    if (!id.is_number())
    {
        ThrowInvalidParams(at + "'fieldID' must be an integer, got " + JsonKindName(id) + ".");
    }
    if (!entry.contains("value"))
    {
        ThrowInvalidParams(at + "Missing 'value' parameter for field initialization. Give each entry {\"fieldID\": "
                                "id, \"value\": v}, v in the form a read of the field gives it (the catalogue, "
                                "get_component_list or get_action_list, says each field's type).");
    }
    EntryValue read;
    if (id.is_number_float())
    {
        const double number = id.get<double>();
        // Cut toward zero; a value no 32-bit integer holds names no field.
        read.fieldId = number > -2147483649.0 && number < 2147483648.0 ? static_cast<int32_t>(number) : 0;
    }
    else if (id.is_number_unsigned())
    {
        read.fieldId = static_cast<int32_t>(static_cast<uint32_t>(id.get<uint64_t>()));
    }
    else
    {
        read.fieldId = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(id.get<int64_t>())));
    }
    const McpJson& value = entry["value"];
    if (value.is_string())
    {
        read.texts.push_back(value.get<std::string>());
    }
    else if (value.is_number())
    {
        // A read gives numbers as numbers: written back as they are.
        read.texts.push_back(NumberText(value, read.impreciseNumber));
    }
    else if (value.is_boolean())
    {
        read.texts.push_back(value.get<bool>() ? "true" : "false");
    }
    else if (IsPipedVariableValue(value))
    {
        read.texts.push_back(value["variable"].get<std::string>());
    }
    else if (value.is_array())
    {
        read.arrayMode = true;
        for (const McpJson& element : value)
        {
            if (element.is_number())
            {
                read.texts.push_back(NumberText(element, read.impreciseNumber));
                continue;
            }
            if (!element.is_string())
            {
                ThrowInvalidParams(at + "Array elements must be strings or numbers, got " + JsonKindName(element) +
                                   ".");
            }
            read.texts.push_back(element.get<std::string>());
        }
    }
    else
    {
        ThrowToolError(kToolUserError, at + "'value' is not a form this field accepts.",
                       "A value is a string, a number, an array of them, a JSON boolean for a BOOLEAN field, or the "
                       "{\"variable\": ..., \"variableIdentifier\": ...} object that reads return for a piped "
                       "field.",
                       "Pass one of those forms, as a read of the field returns it.");
    }
    return read;
}

// An entry that names a field of the kind but gives it no value: refused naming the field and its form.
void RefuseMissingValue(const StructDescription* description, const McpJson& entry, const std::string& where)
{
    if (!entry.is_object() || entry.contains("value") || !entry.contains("fieldID") ||
        !entry["fieldID"].is_number_integer() || description == nullptr || description->fields == nullptr)
    {
        return;
    }
    const int32_t id = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(entry["fieldID"].get<int64_t>())));
    const int index = Tvr::GetFieldIndex(*description, id);
    if (index < 0)
    {
        return;
    }
    const FieldInfo& info = description->fields[index];
    ThrowInvalidParams(where + ": Missing 'value' parameter for field initialization of " + FieldWords(info) +
                       ". Give each entry {\"fieldID\": id, \"value\": v}, v " +
                       (info.arraySize > 0 ? "an array of entries, each " + ValueForm(info) : ValueForm(info)) +
                       ", as a read of the field gives it; leave the entry out to keep the field as it is.");
}

// A number field takes a number or, where it can be linked, a variable's name (whether this instance can be
// is known only when it is written, which refuses the name then).
template <class Number> void ValidateNumberText(const FieldInfo& info, const std::string& text, uint64_t contextObject)
{
    Number number = 0;
    bool outOfRange = false;
    if (ParseNumber(text, number, outOfRange))
    {
        RefuseFraction(info, text);
        return;
    }
    uint64_t variable = 0;
    int32_t scope = -1;
    Tvr::FindVariableByName(text.c_str(), contextObject, variable, scope);
    if (variable == 0)
    {
        RefuseFieldText(info, text, outOfRange);
    }
}

// The list a list field's text names, where it lives (source kind 2 for "0", no list); refused when no
// database holds it, which would leave the action without a list.
ListAddress FieldList(const FieldInfo& info, const std::string& text, uint64_t contextObject)
{
    ListAddress place;
    place.kind = kNoListSource;
    const uint64_t list = FieldNumber<uint64_t>(info, text);
    if (list != 0 && !LocateList(list, contextObject, place))
    {
        ThrowToolError(kToolUserError, "No list has the identifier " + text + " for " + FieldWords(info) + ".",
                       "A list field names one of the game object's own lists, the scene's or the project's; an "
                       "identifier that none of them holds leaves the action without a list, and it is skipped in "
                       "play.",
                       "Take the identifier from create_list's answer or from get_list_names, or pass \"0\" for no "
                       "list.");
    }
    return place;
}

// The identifier fields hold 64-bit numbers, which JSON numbers past 2^53 no longer carry exactly.
void ValidateIdentifierText(const FieldInfo& info, const std::string& text, bool impreciseNumber)
{
    if (impreciseNumber)
    {
        ThrowToolError(kToolUserError,
                       "The identifier for " + FieldWords(info) + " was passed as an inexact JSON number.",
                       "A fraction, or a whole number past 2^53, is rounded by the client's JSON before it is sent, "
                       "so it may name another object or sequence than the one read.",
                       "Pass the identifier as a decimal string, e.g. \"12345\".");
    }
    if (!IsAllDigits(text))
    {
        RefuseFieldText(info, text, false);
    }
    FieldNumber<uint64_t>(info, text);
}

void ValidateText(const FieldInfo& info, const std::string& text, bool impreciseNumber,
                  uint64_t contextObject)
{
    switch (info.type)
    {
    case FieldType::Integer:
        ValidateNumberText<int32_t>(info, text, contextObject);
        break;
    case FieldType::Float:
        ValidateNumberText<float>(info, text, contextObject);
        break;
    case FieldType::ListReference:
        ValidateIdentifierText(info, text, impreciseNumber);
        FieldList(info, text, contextObject);
        break;
    case FieldType::Color:
    case FieldType::ColorHSV:
    {
        float rgba[4];
        if (!ParseColor(text, rgba))
        {
            ThrowInvalidParams("Invalid color parameter format: '" + text + "' for " + FieldWords(info) +
                               ". Pass four numbers from 0 to 1 in parentheses, red, green, blue and alpha, as a "
                               "read gives them: \"(1, 0.5, 0.25, 1)\".");
        }
        break;
    }
    case FieldType::StringList:
        // -1 is how a read shows a field with no choice made; the write takes it back where it holds that.
        if (FindChoiceIndex(info, text) < 0 && text != kNoChoiceText)
        {
            RefuseChoice(info, text);
        }
        break;
    case FieldType::Boolean:
        if (!EqualsNoCase("true", text) && !EqualsNoCase("false", text))
        {
            ThrowInvalidParams("Invalid boolean parameter, must be 'true' or 'false': '" + text + "'.");
        }
        break;
    case FieldType::ObjectReference:
    {
        int64_t reference = 0;
        if (!ParseObjectReferenceToken(text, reference))
        {
            ValidateIdentifierText(info, text, impreciseNumber);
            // "0" is how a read shows a reference that names no object: taken back where it reads so.
            const uint64_t persistent = FieldNumber<uint64_t>(info, text);
            if (persistent != 0 && Tvr::FindObjectByPersistentId(persistent) == 0)
            {
                RefuseNoSuchObject(info, text);
            }
        }
        break;
    }
    case FieldType::ActionObject:
        // A scalar one takes back only the sequence it holds, which is known when it is written.
        if (!IsAllDigits(text))
        {
            ThrowToolError(kToolUserError, "Invalid action-sequence id '" + text + "'.",
                           "Array action-sequence elements are sub-sequence ids.",
                           "Pass an existing sub-sequence id as a string, or \"0\" for one the engine should create.");
        }
        ValidateIdentifierText(info, text, impreciseNumber);
        break;
    case FieldType::AssetReference:
        // An asset is a file of the project: a path outside it would make the editor read any file there is.
        if (!IsProjectLocalPath(text))
        {
            ThrowToolError(kToolUserError, "'" + text + "' is not a path inside the project.",
                           "Assets are project files: an absolute path, or one that climbs out with '..', names a "
                           "file outside the project.",
                           "Pass a project-relative path, as get_project_files lists them.");
        }
        // A missing file would load as the placeholder while the call said the field was set. "(none)" is
        // how a field shows that it names no file.
        if (text != "(none)" && !ProjectAssetExists(text))
        {
            ThrowToolError(kToolUserError, "'" + text + "' for " + FieldWords(info) + " does not exist in the project.",
                           "An asset field names a file of the project; one that is not there shows as a "
                           "placeholder.",
                           "Check the path with get_project_files (paths are case-sensitive). Nothing was changed "
                           "by this call.");
        }
        // An Aseprite file the reader refuses would leave the field showing the placeholder, or the picture
        // it had, while the call said it was set.
        if (text != "(none)" && IsAsepritePath(text))
        {
            const std::string problem = AsepriteImageProblem(text);
            if (!problem.empty())
            {
                ThrowToolError(kToolUserError,
                               "'" + text + "' for " + FieldWords(info) +
                                   " cannot be shown: its Aseprite file cannot be read. Nothing was changed by this "
                                   "call.",
                               problem,
                               "Restore the file from a copy or export it again from the program that made it (a "
                               "damaged file is not written over), or pass another image.");
            }
        }
        break;
    case FieldType::ChannelList:
    {
        int64_t reference = 0;
        if (!ParseObjectReferenceToken(text, reference))
        {
            if (!IsAllDigits(text))
            {
                ThrowToolError(kToolUserError, "Invalid channel value '" + text + "'.",
                               "Channel fields take a prefixed token, not a bare channel name.",
                               "Write it as \"channel:" + text + "\". The channel must already exist.");
            }
            ValidateIdentifierText(info, text, impreciseNumber);
        }
        break;
    }
    default:
        break;
    }
}

// A number field: a variable's name links it (where the field can be linked), anything else is the number.
template <class Parse>
void WriteNumber(FieldInstance& instance, const std::string& text, uint64_t contextObject, uint64_t contextPersistentId,
                 Parse parse)
{
    instance.variableScope = 0;
    uint64_t variable = 0;
    int32_t scope = -1;
    Tvr::FindVariableByName(text.c_str(), contextObject, variable, scope);
    if (variable != 0 && instance.valueMode != 1)
    {
        instance.variableId = variable;
        if (scope == kObjectVariableSource)
        {
            instance.variableScope = contextPersistentId;
        }
    }
    else
    {
        parse();
        // A number written to a linked field replaces the link: the engine would read the variable otherwise.
        instance.variableId = 0;
    }
    instance.modified = true;
}

// Leaves the component's own array as the component holds it (nothing half-written, no text of this edit)
// when an edit fails part-way.
void RefreshComponentFields(uint64_t objectId, int32_t index, const StructDescription& description)
{
    FieldInstance* fields = Tvr::GetObjectComponentFields(objectId, index);
    if (fields != nullptr)
    {
        Tvr::ClearModified(fields, description.fieldCount);
    }
}
} // namespace

McpJson MakeActionItemsSchema(bool withTypeId, bool withIndex)
{
    McpJson properties = McpJson::object();
    if (withTypeId)
    {
        properties["typeID"] = {{"type", "integer"}};
    }
    if (withIndex)
    {
        properties["index"] = {{"type", "integer"}};
    }
    McpJson entry = McpJson::object();
    entry["type"] = "object";
    entry["properties"] = McpJson::object();
    entry["properties"]["fieldID"] = {{"type", "integer"}};
    entry["properties"]["value"] = McpJson::object();
    // Closed, as the top level is: a misspelt key would be dropped while the call reported success.
    entry["additionalProperties"] = false;
    properties["fields"] = McpJson::object();
    properties["fields"]["type"] = "array";
    properties["fields"]["items"] = std::move(entry);
    McpJson item = McpJson::object();
    item["type"] = "object";
    item["properties"] = std::move(properties);
    item["additionalProperties"] = false;
    McpJson items = McpJson::object();
    items["type"] = "array";
    items["items"] = std::move(item);
    McpJson schema = McpJson::object();
    schema["items"] = std::move(items);
    return schema;
}

bool IsPipedVariableValue(const McpJson& value)
{
    if (!value.is_object())
    {
        return false;
    }
    const auto variable = value.find("variable");
    return variable != value.end() && variable->is_string() && !variable->get_ref<const std::string&>().empty();
}

void ValidateFieldEntries(const StructDescription* description, const McpJson& entries, uint64_t contextObject,
                          const std::string& path)
{
    if (!entries.is_array())
    {
        return;
    }
    for (size_t e = 0; e < entries.size(); ++e)
    {
        const McpJson& entry = entries[e];
        const std::string where = path + "[" + std::to_string(e) + "]";
        RefuseMissingValue(description, entry, where);
        const EntryValue read = ReadEntry(entry, where);
        if (read.fieldId <= 0)
        {
            continue;
        }
        bool found = false;
        for (int32_t k = 0; description != nullptr && description->fields != nullptr && k < description->fieldCount;
             ++k)
        {
            const FieldInfo& info = description->fields[k];
            if (info.id != read.fieldId)
            {
                continue;
            }
            found = true;
            if (read.arrayMode)
            {
                if (info.arraySize <= 0)
                {
                    RefuseValueShape(info, where);
                }
                if (read.texts.size() > static_cast<size_t>(info.arraySize))
                {
                    RefuseTooManyEntries(info, info.arraySize, read.texts.size(), where);
                }
            }
            else if (info.arraySize > 0)
            {
                // A single value would land on the array's own storage, where its elements are kept.
                RefuseValueShape(info, where);
            }
            for (const std::string& text : read.texts)
            {
                if (!text.empty())
                {
                    ValidateText(info, text, read.impreciseNumber, contextObject);
                }
            }
        }
        if (!found)
        {
            // A component by the name its catalogue gives it, as the other messages name it.
            const char* component =
                description != nullptr ? ComponentTypeDisplayName(static_cast<uint32_t>(description->typeIdentifier))
                                       : nullptr;
            const char* name = component != nullptr                                   ? component
                               : description != nullptr && description->name != nullptr ? description->name
                                                                                        : "(unnamed)";
            ThrowToolError(kToolUserError,
                           "'" + std::string(name) + "' has no field with fieldID " + std::to_string(read.fieldId) +
                               ".",
                           "Writes match fields by id. An id belonging to some other component or action matches "
                           "nothing here, so the write would be silently discarded while still reporting success.",
                           "Read the current fieldIDs from get_component_list or get_action_list for this type and "
                           "use one of those.");
        }
    }
}

namespace
{
// The writing half of ApplyFieldEntries, with no check of which fields are live.
void WriteEntries(const StructDescription* description, FieldInstance* instances, const McpJson& entries,
                  uint64_t contextObject)
{
    if (!entries.is_array() || description == nullptr || description->fields == nullptr || instances == nullptr)
    {
        return;
    }
    for (const McpJson& entry : entries)
    {
        const EntryValue read = ReadEntry(entry);
        const uint64_t contextPersistentId = Tvr::GetObjectPersistentId(contextObject);
        if (read.fieldId <= 0)
        {
            continue;
        }
        for (int32_t k = 0; k < description->fieldCount; ++k)
        {
            const FieldInfo& info = description->fields[k];
            FieldInstance& instance = instances[k];
            if (info.id != read.fieldId)
            {
                continue;
            }
            if (read.arrayMode)
            {
                if (info.arraySize <= 0)
                {
                    RefuseValueShape(info, std::string());
                }
                if (!IsArrayInstance(instance) || read.texts.size() > static_cast<size_t>(instance.entryCapacity))
                {
                    const int32_t capacity = IsArrayInstance(instance) ? instance.entryCapacity : 0;
                    RefuseTooManyEntries(info, capacity, read.texts.size(), std::string());
                }
                for (size_t i = 0; i < read.texts.size(); ++i)
                {
                    WriteFieldValue(instance.value.entries[i], info, read.texts[i], contextObject, contextPersistentId,
                                    true);
                }
                instance.entryCount = static_cast<int32_t>(read.texts.size());
                instance.modified = true;
            }
            else if (!read.texts.empty() && (!read.texts[0].empty() || IsTextKind(info.type)) &&
                     !IsArrayInstance(instance))
            {
                WriteFieldValue(instance, info, read.texts[0], contextObject, contextPersistentId, false);
            }
        }
    }
}


// A copy of a field array to write into without touching the original: its lists' entries are copies of
// their own; the texts stay borrowed (nothing is freed through it).
class ScratchFields
{
public:
    ScratchFields(const FieldInstance* source, int32_t count) : mFields(source, source + count)
    {
        mEntries.reserve(mFields.size());
        for (FieldInstance& field : mFields)
        {
            if (IsArrayInstance(field))
            {
                mEntries.emplace_back(field.value.entries, field.value.entries + field.entryCapacity);
                field.value.entries = mEntries.back().data();
            }
        }
    }
    FieldInstance* Data() { return mFields.data(); }

private:
    std::vector<FieldInstance> mFields;
    std::vector<std::vector<FieldInstance>> mEntries;
};

// How a controlling field's value reads in a message: a choice by its name.
std::string ControllingValueName(const FieldInfo& controller, int32_t value)
{
    if (controller.type == FieldType::StringList && controller.choices != nullptr && value >= 0 &&
        value < controller.choiceCount && controller.choices[value] != nullptr)
    {
        return "'" + std::string(controller.choices[value]) + "'";
    }
    if (controller.type == FieldType::Boolean)
    {
        return value != 0 ? "true" : "false";
    }
    if (controller.type == FieldType::AssetReference)
    {
        return value != 0 ? "a file" : "(none)";
    }
    return std::to_string(value);
}

// "'Top of the list'", "'A' or 'B'", "'A', 'B' or 'C'".
std::string ListedValueNames(const FieldInfo& info, const FieldInfo& controller)
{
    std::string names;
    for (int32_t i = 0; i < info.conditionValueCount; ++i)
    {
        names += (i == 0 ? "" : i + 1 == info.conditionValueCount ? " or " : ", ") +
                 ControllingValueName(controller, info.conditionValues[i]);
    }
    return names;
}

std::string ValueWords(const McpJson& value)
{
    return value.is_string() ? "'" + value.get<std::string>() + "'" : value.dump();
}

// The refusal of a value for a field that the settings of this call leave unused (fields: the array with
// the call's entries written): the condition chain from the field up to the link that does not hold.
[[noreturn]] void RefuseFieldNotLive(const StructDescription& description, const FieldInstance* fields, int32_t index,
                                     const McpJson& written, const McpJson& reads, const std::string& where)
{
    const FieldInfo& field = description.fields[index];
    std::string chain;
    std::string settings;
    std::string now;
    for (int32_t at = index, steps = 0; steps <= description.fieldCount; ++steps)
    {
        const FieldInfo& info = description.fields[at];
        const int controller = Tvr::GetFieldIndex(description, info.conditionField);
        if (controller < 0 || info.conditionValues == nullptr || info.conditionValueCount < 1)
        {
            break;
        }
        const FieldInfo& control = description.fields[controller];
        const std::string listed = ListedValueNames(info, control);
        chain += std::string(chain.empty() ? "'" + CatalogueFieldName(info) + "' is used only while '"
                                           : ", and '" + CatalogueFieldName(info) + "' only while '") +
                 CatalogueFieldName(control) + "' is " + listed;
        settings += (settings.empty() ? "" : " and ") + ("'" + CatalogueFieldName(control) + "' to " + listed);
        const int32_t value = Tvr::GetControllingValue(fields[controller], control.type);
        bool holds = false;
        for (int32_t i = 0; i < info.conditionValueCount && !holds; ++i)
        {
            holds = info.conditionValues[i] == value;
        }
        if (!holds)
        {
            now = "'" + CatalogueFieldName(control) + "' is " + ControllingValueName(control, value);
            break;
        }
        at = controller;
    }
    ThrowToolError(kToolUserError,
                   where + ": " + chain + "; " + now + ", so " + ValueWords(written) + " for " + FieldWords(field) +
                       " would change nothing.",
                   "A field with \"appliesWhen\" is live only while the field it names holds one of the listed "
                   "values; the kind ignores a write to it otherwise, so the call would say it updated a value that "
                   "stays as it was (it reads " +
                       ValueWords(reads) + ").",
                   "Set " + settings + " in the same call (in any order), or write " + ValueWords(reads) +
                       " (what it reads), or leave the field out.");
}
} // namespace

void CheckEntriesLive(const StructDescription* description, const FieldInstance* instances, const McpJson& entries,
                      uint64_t contextObject, const std::string& path)
{
    if (!entries.is_array() || description == nullptr || description->fields == nullptr || instances == nullptr ||
        description->fieldCount <= 0)
    {
        return;
    }
    // Judged with every entry of the call written, so that an entry setting the controlling field makes the
    // ones it governs live whatever their order.
    ScratchFields after(instances, description->fieldCount);
    WriteEntries(description, after.Data(), entries, contextObject);
    for (size_t e = 0; e < entries.size(); ++e)
    {
        const EntryValue read = ReadEntry(entries[e]);
        const int32_t index = read.fieldId > 0 ? Tvr::GetFieldIndex(*description, read.fieldId) : -1;
        if (index < 0 || Tvr::IsFieldShown(*description, after.Data(), index))
        {
            continue;
        }
        const FieldInfo& info = description->fields[index];
        const McpJson reads = FieldReadValue(info, instances[index], contextObject);
        if (FieldReadValue(info, after.Data()[index], contextObject) != reads)
        {
            RefuseFieldNotLive(*description, after.Data(), index, entries[e]["value"], reads,
                               path + "[" + std::to_string(e) + "]");
        }
    }
}

void ApplyFieldEntries(const StructDescription* description, FieldInstance* instances, const McpJson& entries,
                       uint64_t contextObject, const std::string& path)
{
    CheckEntriesLive(description, instances, entries, contextObject, path);
    WriteEntries(description, instances, entries, contextObject);
}

void WriteFieldValue(FieldInstance& instance, const FieldInfo& info, const std::string& text, uint64_t contextObject,
                     uint64_t contextPersistentId, bool asElement)
{
    switch (info.type)
    {
    case FieldType::Integer:
        WriteNumber(instance, text, contextObject, contextPersistentId,
                    [&] { instance.value.integer = FieldNumber<int32_t>(info, text); });
        return;
    case FieldType::Float:
        WriteNumber(instance, text, contextObject, contextPersistentId,
                    [&] { instance.value.number = FieldNumber<float>(info, text); });
        return;
    case FieldType::String:
    case FieldType::AssetReference:
    case FieldType::AutocompleteString:
    case FieldType::MultilineString:
        instance.value.text = DuplicateFieldText(text.c_str());
        break;
    case FieldType::Color:
    case FieldType::ColorHSV:
    {
        float rgba[4];
        if (!ParseColor(text, rgba))
        {
            return;
        }
        instance.value.color.r = rgba[0];
        instance.value.color.g = rgba[1];
        instance.value.color.b = rgba[2];
        instance.value.color.a = rgba[3];
        break;
    }
    case FieldType::StringList:
    {
        const int32_t index = FindChoiceIndex(info, text);
        // A field with no choices right now (a snapshot picker in a scene without snapshots) takes back
        // only the place it reads; another would be stored as a choice that is not there.
        const bool noChoices = info.choices == nullptr || info.choiceCount <= 0;
        if (noChoices && index == instance.value.integer)
        {
            return;
        }
        if (index < 0 || noChoices)
        {
            if (index < 0 && instance.value.integer == -1)
            {
                return;
            }
            RefuseChoice(info, text);
        }
        instance.value.integer = index;
        break;
    }
    case FieldType::Boolean:
        instance.value.boolean = EqualsNoCase("true", text);
        break;
    case FieldType::ObjectReference:
    {
        int64_t reference = 0;
        if (ParseObjectReferenceToken(text, reference))
        {
            instance.value.objectID = reference;
        }
        else
        {
            const uint64_t object = Tvr::FindObjectByPersistentId(FieldNumber<uint64_t>(info, text));
            if (object == 0)
            {
                // "0" is taken back only where the field reads so (a reference to no object of the scene).
                if (ObjectReferenceToken(instance.value.objectID).empty() &&
                    Tvr::GetObjectPersistentId(static_cast<uint64_t>(instance.value.objectID)) == 0)
                {
                    return;
                }
                RefuseNoSuchObject(info, text);
            }
            instance.value.objectID = static_cast<int64_t>(object);
        }
        break;
    }
    case FieldType::ActionObject:
    {
        const uint64_t sequence = FieldNumber<uint64_t>(info, text);
        if (!asElement)
        {
            if (sequence != instance.value.identifier)
            {
                RefuseScalarSequence(info);
            }
            return;
        }
        instance.value.identifier = sequence;
        break;
    }
    case FieldType::ListReference:
    {
        // The reference finds its database by the source kind and owner, not by the identifier.
        const ListAddress place = FieldList(info, text, contextObject);
        instance.value.identifier = place.list;
        instance.listSource = place.kind;
        instance.listOwner = place.kind == kObjectListSource ? static_cast<int64_t>(place.owner) : -1;
        break;
    }
    case FieldType::ChannelList:
    {
        int64_t reference = 0;
        instance.value.objectID = ParseObjectReferenceToken(text, reference)
                                      ? reference
                                      : static_cast<int64_t>(FieldNumber<uint64_t>(info, text));
        break;
    }
    case FieldType::DynamicStringList:
    {
        const int32_t count = DynamicChoiceCount(instance);
        int32_t index = -1;
        for (int32_t i = 0; i < count && index < 0; ++i)
        {
            if (EqualsNoCase(instance.dynamicChoices[i], text))
            {
                index = i;
            }
        }
        if (index < 0 && IsAllDigits(text))
        {
            index = std::atoi(text.c_str());
        }
        if (index < 0 && text == kNoChoiceText && instance.value.integer == -1)
        {
            return;
        }
        if (index < 0)
        {
            const std::string names = JoinQuotedNames(instance.dynamicChoices, count);
            ThrowToolError(kToolUserError, "'" + text + "' is not one of the choices for " + FieldWords(info) + ".",
                           "This field's choices are computed for the object it points at, so they vary per "
                           "instance.",
                           names.empty() ? "The target has no choices to pick from -- check that it references an "
                                           "object that actually has the relevant component, and that it is set "
                                           "before this field."
                                         : "Use one of: " + names + " (or its zero-based index).");
        }
        instance.value.integer = index;
        break;
    }
    case FieldType::Label:
        // What a label shows is worked out from other fields: its own text taken back changes nothing,
        // another cannot be stored.
        if (text != (instance.value.text != nullptr ? instance.value.text : ""))
        {
            ThrowToolError(kToolUserError,
                           "'" + text + "' is not a value for " + FieldWords(info) + ": the field is read-only.",
                           "A LABEL shows what the component works out from its other fields (it reads \"" +
                               std::string(instance.value.text != nullptr ? instance.value.text : "") +
                               "\" now); nothing can be written to it.",
                           "Leave it out, or change the fields it is worked out from.");
        }
        return;
    case FieldType::HorizontalRule:
    case FieldType::SameLine:
        return;
    }
    instance.modified = true;
}

int32_t FindChoiceIndex(const FieldInfo& info, const std::string& text)
{
    for (int32_t i = 0; info.choices != nullptr && i < info.choiceCount; ++i)
    {
        if (EqualsNoCase(info.choices[i], text))
        {
            return i;
        }
    }
    if (IsAllDigits(text))
    {
        const int32_t value = std::atoi(text.c_str());
        const bool noChoices = info.choices == nullptr || info.choiceCount <= 0;
        if (noChoices || (value >= 0 && value < info.choiceCount))
        {
            return value;
        }
    }
    return -1;
}

bool ParseObjectReferenceToken(const std::string& text, int64_t& reference)
{
    if (text == "(none)")
    {
        reference = -1;
        return true;
    }
    if (text.size() >= 8 && text.compare(0, 8, "channel:") == 0)
    {
        const std::string name = text.substr(8);
        const int64_t found = Tvr::FindSpecialReferenceByName(name.c_str());
        if (!IsChannelReference(found))
        {
            ThrowInvalidParams("Unknown channel: '" + name + "'.");
        }
        reference = found;
        return true;
    }
    if (text.empty() || text[0] != '(')
    {
        return false;
    }
    const int64_t found = Tvr::FindSpecialReferenceByName(text.c_str());
    if (found == -1)
    {
        ThrowInvalidParams("Unknown special reference: '" + text + "'.");
    }
    reference = found;
    return true;
}

namespace
{
// The position of the object's first component of the type (at componentIndex when it is 0 or more); -1 for
// none.
int32_t FindComponentPosition(uint64_t objectId, uint32_t typeId, int32_t componentIndex,
                              const StructDescription*& description)
{
    const int32_t count = Tvr::GetObjectInfo(objectId).componentCount;
    for (int32_t i = 0; i < count; ++i)
    {
        if (componentIndex >= 0 && componentIndex != i)
        {
            continue;
        }
        const StructDescription* candidate = Tvr::GetObjectComponentDescription(objectId, i);
        if (candidate != nullptr && static_cast<uint32_t>(candidate->typeIdentifier) == typeId)
        {
            description = candidate;
            return i;
        }
    }
    return -1;
}

// Whether an array field reads back with the entries given: as many, and each text kind's text as written
// (the other kinds are read by their own rules, e.g. "0" becomes a new sequence's id).
bool ArrayReadsBack(const FieldInfo& info, const FieldInstance& after, const std::vector<std::string>& texts)
{
    if (!IsArrayInstance(after) || after.entryCount != static_cast<int32_t>(texts.size()))
    {
        return false;
    }
    for (size_t i = 0; i < texts.size() && IsTextKind(info.type); ++i)
    {
        const char* stored = after.value.entries[i].value.text;
        if (texts[i] != (stored != nullptr ? stored : ""))
        {
            return false;
        }
    }
    return true;
}
} // namespace

namespace
{
// The array entries of one item that did not read back as given (lost) and the arrays they pair with
// (pairs), said in the refusal's words.
void CollectArraysNotStored(const StructDescription& description, const FieldInstance* after, const McpJson& entries,
                            std::string& lost, std::string& pairs)
{
    for (const McpJson& entry : entries)
    {
        const EntryValue read = ReadEntry(entry);
        for (int32_t k = 0; read.arrayMode && k < description.fieldCount; ++k)
        {
            const FieldInfo& info = description.fields[k];
            if (info.id != read.fieldId || info.arraySize <= 0 || ArrayReadsBack(info, after[k], read.texts))
            {
                continue;
            }
            const int32_t kept = IsArrayInstance(after[k]) ? after[k].entryCount : 0;
            lost += std::string(lost.empty() ? "" : "; ") + FieldWords(info) + " of '" +
                    (description.name != nullptr ? description.name : "") + "' kept " + std::to_string(kept) +
                    " of the " + std::to_string(read.texts.size()) + " entries given";
            for (int32_t other = 0; other < description.fieldCount; ++other)
            {
                if (other != k && description.fields[other].arraySize > 0)
                {
                    pairs += std::string(pairs.empty() ? "" : ", ") + FieldWords(description.fields[other]);
                }
            }
        }
    }
}

std::string ArraysPairWhy(const std::string& holder, const std::string& pairs)
{
    return "A" + holder + " keeps a list's entries only as its other lists allow" +
           (pairs.empty() ? std::string(".")
                          : ": its entries pair one to one with those of " + pairs +
                                ", and an entry without its partner is dropped.");
}

std::string ArraysPairFix(const std::string& reader, const std::string& pairs)
{
    return pairs.empty() ? "Read the field back with " + reader + " and write the entries it can hold."
                         : "Write the lists together in one call, as many entries each (an action-sequence list "
                           "takes \"0\" for a new sequence), e.g. Commands [\"open\", \"close\"] with Actions "
                           "[\"0\", \"0\"].";
}
} // namespace

void CheckComponentArraysStored(uint64_t objectId, const McpJson& items)
{
    std::string lost;
    std::string pairs;
    for (const McpJson& item : items)
    {
        if (!item.is_object() || !item.contains("typeID") || !item.contains("fields") || !item["fields"].is_array())
        {
            continue;
        }
        const StructDescription* description = nullptr;
        const int32_t index =
            FindComponentPosition(objectId, static_cast<uint32_t>(ReadInt32(item["typeID"])),
                                  item.contains("index") ? ReadInt32(item["index"]) : -1, description);
        const FieldInstance* after = index >= 0 ? Tvr::GetObjectComponentFields(objectId, index) : nullptr;
        if (after == nullptr || description->fields == nullptr)
        {
            continue;
        }
        CollectArraysNotStored(*description, after, item["fields"], lost, pairs);
    }
    if (lost.empty())
    {
        return;
    }
    ThrowToolError(kToolUserError, "Not stored as given: " + lost + ". Everything else in this call was applied.",
                   ArraysPairWhy(" component", pairs), ArraysPairFix("get_game_object_components_list", pairs));
}

void CheckComponentEntriesLive(uint64_t objectId, uint32_t typeId, const McpJson& entries, int32_t componentIndex,
                               const std::string& path)
{
    const StructDescription* description = nullptr;
    const int32_t index = FindComponentPosition(objectId, typeId, componentIndex, description);
    if (index >= 0)
    {
        CheckEntriesLive(description, Tvr::GetObjectComponentFields(objectId, index), entries, objectId, path);
    }
}

bool ApplyComponentFieldEntries(uint64_t objectId, uint32_t typeId, const McpJson& entries, int32_t componentIndex,
                                std::vector<std::string>& unstored, const std::string& path)
{
    FieldTexts().clear();
    const StructDescription* description = nullptr;
    const int32_t index = FindComponentPosition(objectId, typeId, componentIndex, description);
    if (index < 0)
    {
        return false;
    }
    FieldInstance* instances = Tvr::GetObjectComponentFields(objectId, index);
    try
    {
        ApplyFieldEntries(description, instances, entries, objectId, path);
    }
    catch (...)
    {
        RefreshComponentFields(objectId, index, *description);
        throw;
    }
    // A new box's first text goes under a key of its own, which the answer names.
    std::string database;
    const std::string sharedKey = Tvr::GetTextBoxKeyMissingFromDatabase(objectId, index, database);
    const std::string ownKey = sharedKey.empty() ? std::string() : Tvr::ProposeOwnTextKey(objectId);
    Tvr::SetObjectComponentFields(objectId, index, instances);
    const std::string key = Tvr::GetTextBoxKey(objectId, index);
    if (!ownKey.empty() && key == ownKey)
    {
        const char* name = Tvr::GetObjectInfo(objectId).name;
        TextKeyNotes().push_back("The text box of '" + std::string(name != nullptr ? name : "") +
                                 "' now has a key of its own, '" + key + "', in the text database '" + database +
                                 "': a new text box shows the key '" + sharedKey +
                                 "' that every new box shares, and the first text written into it goes under a key "
                                 "of the box's own.");
    }
    CollectUnstoredTexts(description, Tvr::GetObjectComponentFields(objectId, index), entries, unstored);
    return true;
}

bool ApplyActionFieldEntries(uint64_t sequenceId, int32_t actionIndex, uint64_t contextObject, const McpJson& entries,
                             std::vector<std::string>& unstored, const std::string& path)
{
    FieldTexts().clear();
    if (!Tvr::IsActionSequence(sequenceId))
    {
        return false;
    }
    Tvr::ActionList* list = Tvr::GetActionSequenceInfo(sequenceId);
    if (list == nullptr || list->descriptions == nullptr || list->fields == nullptr || actionIndex < 0 ||
        actionIndex >= list->count || list->descriptions[actionIndex] == nullptr ||
        list->descriptions[actionIndex]->description == nullptr)
    {
        return false;
    }
    const StructDescription* description = list->descriptions[actionIndex]->description;
    try
    {
        ApplyFieldEntries(description, list->fields[actionIndex], entries, contextObject, path);
    }
    catch (...)
    {
        // Rebuilt from the actions: nothing of the failed write stays in the list.
        Tvr::GetActionSequenceInfo(sequenceId);
        throw;
    }
    Tvr::SetActionSequenceInfo(list, sequenceId);
    Tvr::ActionList* after = Tvr::GetActionSequenceInfo(sequenceId);
    if (after != nullptr && after->fields != nullptr && actionIndex < after->count)
    {
        // An array the kind keeps only beside its partner (objects with their sequences) drops what was
        // written alone: refused, and the caller's undo group takes the whole call back.
        std::string lost;
        std::string pairs;
        CollectArraysNotStored(*description, after->fields[actionIndex], entries, lost, pairs);
        if (!lost.empty())
        {
            ThrowToolError(kToolUserError,
                           (path.empty() ? std::string() : path + ": ") + "Not stored as given: " + lost +
                               ". Nothing was changed by this call.",
                           ArraysPairWhy("n action", pairs), ArraysPairFix("get_action_sequence", pairs));
        }
        CollectUnstoredTexts(description, after->fields[actionIndex], entries, unstored);
    }
    return true;
}

void CollectUnstoredTexts(const StructDescription* description, const FieldInstance* instancesAfter,
                          const McpJson& entries, std::vector<std::string>& unstored)
{
    if (!entries.is_array() || description == nullptr || description->fields == nullptr || instancesAfter == nullptr)
    {
        return;
    }
    for (const McpJson& entry : entries)
    {
        if (!entry.is_object() || !entry.contains("fieldID") || !entry["fieldID"].is_number() ||
            !entry.contains("value") || !entry["value"].is_string())
        {
            continue;
        }
        const McpJson& id = entry["fieldID"];
        const int32_t fieldId = id.is_number_float() ? static_cast<int32_t>(id.get<double>())
                                                     : static_cast<int32_t>(static_cast<uint32_t>(id.get<int64_t>()));
        const std::string& text = entry["value"].get_ref<const std::string&>();
        for (int32_t k = 0; k < description->fieldCount; ++k)
        {
            const FieldInfo& info = description->fields[k];
            if (info.id != fieldId || info.type != FieldType::MultilineString || IsArrayInstance(instancesAfter[k]))
            {
                continue;
            }
            const char* stored = instancesAfter[k].value.text != nullptr ? instancesAfter[k].value.text : "";
            if (text != stored)
            {
                unstored.push_back(std::string(description->name != nullptr ? description->name : "") + " '" +
                                   CatalogueFieldName(info) + "'");
            }
        }
    }
}

void CheckTextStored(const std::vector<std::string>& unstored)
{
    if (unstored.empty())
    {
        return;
    }
    std::string labels;
    for (const std::string& label : unstored)
    {
        labels += (labels.empty() ? "" : ", ") + label;
    }
    ThrowToolError(kToolUserError, "Text was not stored: " + labels + ".",
                   "Text Box and Set Text text lives in the Text Database under the field's key. A Text value with "
                   "no key, or written in the same call that changes the key, is discarded and the box shows "
                   "nothing at runtime. Everything else in this call was applied.",
                   "Create or update the entry with set_text_database_value, then point 'Text Name' (Text Box) or "
                   "'Text key' (Set Text) at that key.");
}

std::string TakeTextKeyNotes()
{
    std::string joined;
    for (const std::string& note : TextKeyNotes())
    {
        joined += " " + note;
    }
    TextKeyNotes().clear();
    return joined;
}

const char* DuplicateFieldText(const char* text)
{
    if (text == nullptr)
    {
        return nullptr;
    }
    FieldTexts().emplace_back(text);
    return FieldTexts().back().c_str();
}
