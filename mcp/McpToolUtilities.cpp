/*
 * Reads the JSON arguments of editor tools, shapes their JSON answers and wraps the editor calls
 * that several tools need. Identifiers arrive as decimal text: RequireToolObject reads the member,
 * FindSceneObject turns it into an object of the open scene, and a failed lookup ends in
 * ThrowObjectNotFound. Readers fall into two groups: filters and paging ignore a member of the
 * wrong kind, while ReadTextMember and ReadInt32 let the JSON library's type error escape.
 * Refusals leave as exceptions, so callers need no error checks. SaveSelection and
 * RestoreSelection belong together around a tool's own selecting.
 */
#include "mcp/McpToolUtilities.h"

#include "editor/interface/EditorInterface.h"
#include "editor/shell/EditorShell.h"
#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ImageAsset.h"
#include "engine/core/Fields.h"
#include "engine/scene/GameObjectRecord.h"
#include "engine/setup/AppRootSetup.h"
#include "mcp/McpException.h"
#include "mcp/McpFwd.h"
#include "mcp/McpProjectFiles.h"
#include "mcp/ToolTaskQueue.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <strings.h>
#include <unordered_set>

namespace
{
// A JSON number as the 32-bit integer a paging argument means; false for any other kind.
bool ReadPagingNumber(const McpJson& arguments, const char* key, int32_t& value)
{
    // A false return leaves value untouched, which lets the caller preset its default and ignore a
    // missing or non-numeric member.
    if (!arguments.is_object())
    {
        return false;
    }
    const auto member = arguments.find(key);
    if (member == arguments.end() || !member->is_number())
    {
        return false;
    }
    if (member->is_number_float())
    {
        const double number = member->get<double>();
        const double low = std::numeric_limits<int32_t>::min();
        const double high = std::numeric_limits<int32_t>::max();
        // Casting a double outside the 32-bit range is undefined in C++, so the number is clamped
        // before the cast; NaN, the one number unequal to itself, becomes 0. So 2.9 gives 2 and
        // 1e12 gives 2147483647.
        value = number != number ? 0 : static_cast<int32_t>(number < low ? low : number > high ? high : number);
    }
    else if (member->is_number_unsigned())
    {
        value = static_cast<int32_t>(member->get<uint64_t>());
    }
    else
    {
        value = static_cast<int32_t>(member->get<int64_t>());
    }
    return true;
}

char LowerAscii(char c)
{
    // Changes A to Z only and does not depend on the locale, so the bytes of multi-byte characters
    // pass through unchanged.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

void RequireItemsArray(const McpJson& value, const std::string& argumentName)
{
    if (value.is_object())
    {
        const auto items = value.find("items");
        // An empty array passes, and other members beside `items` are not looked at.
        if (items != value.end() && items->is_array())
        {
            return;
        }
    }
    ThrowToolError(kToolUserError, "'" + argumentName + "' must be an object containing an 'items' array.",
                   "Any other shape matches nothing here, so the write would be discarded while the call still "
                   "reported success.",
                   "Pass " + argumentName +
                       ": {\"items\": [ ... ]} -- not a bare array, and not an object keyed by index.");
}

McpJson ApplyPaging(const McpJson& items, const McpJson& arguments, int32_t defaultLimit)
{
    // Anything but an array counts as an empty list, and the loop below then never indexes it.
    const size_t total = items.is_array() ? items.size() : 0;
    int32_t offset = 0;
    // The negative offset has to go before the cast to size_t below, where -1 would turn into a
    // huge index.
    if (ReadPagingNumber(arguments, "offset", offset) && offset < 0)
    {
        offset = 0;
    }
    int32_t limit = defaultLimit;
    if (ReadPagingNumber(arguments, "limit", limit) && limit < 1)
    {
        // With at least one entry per page, a client that follows nextOffset moves forward on each
        // call and reaches the end.
        limit = 1;
    }
    McpJson page = McpJson::array();
    for (size_t i = static_cast<size_t>(offset); i < total && page.size() < static_cast<size_t>(limit); ++i)
    {
        page.push_back(items[i]);
    }
    // The index after the last entry returned. Of 5 items, offset 2 and limit 2 give items 2 and
    // 3, so end is 4 and nextOffset is 4. An offset of 9 gives an empty page and no nextOffset,
    // since 9 is not below 5.
    const size_t end = static_cast<size_t>(offset) + page.size();
    McpJson result = McpJson::object();
    result["totalMatches"] = static_cast<int64_t>(total);
    result["offset"] = offset;
    result["items"] = std::move(page);
    if (end < total)
    {
        result["nextOffset"] = static_cast<int64_t>(end);
    }
    return result;
}

bool MatchNameFilter(const McpJson& arguments, const char* name)
{
    if (!arguments.is_object())
    {
        return true;
    }
    const auto filter = arguments.find("name");
    // A filter that is missing, empty or not a string lets every name through, the null name
    // included, because this test comes before the null check.
    if (filter == arguments.end() || !filter->is_string() || filter->get_ref<const std::string&>().empty())
    {
        return true;
    }
    if (name == nullptr)
    {
        return false;
    }
    std::string needle = filter->get<std::string>();
    std::string haystack = name;
    // Both sides are lowered in copies, so "heal" finds "MaxHealth"; letters outside ASCII have to
    // match byte for byte.
    for (char& c : needle)
    {
        c = LowerAscii(c);
    }
    for (char& c : haystack)
    {
        c = LowerAscii(c);
    }
    return haystack.find(needle) != std::string::npos;
}

// Walks both texts once and returns to the latest star on a mismatch. For "a*bc" and "abbc": 'a'
// matches, the star is noted with resume 1, 'b' matches, then 'c' fails against the second 'b'.
// The star now takes one byte more (resume 2), and "bc" matches the rest.
bool MatchWildcard(const std::string& pattern, const std::string& text)
{
    // One backtracking point is enough: a later star only ever needs the text after the earlier one.
    size_t p = 0;
    size_t t = 0;
    size_t star = std::string::npos;
    size_t resume = 0;
    while (t < text.size())
    {
        // A '*' in the pattern is kept out of the literal comparison, so it acts as a wildcard
        // even where the text has a '*' at that place.
        if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && pattern[p] == text[t])))
        {
            ++p;
            ++t;
        }
        else if (p < pattern.size() && pattern[p] == '*')
        {
            // The star first stands for no bytes at all; resume marks where the text after it
            // starts.
            star = p++;
            resume = t;
        }
        else if (star != std::string::npos)
        {
            p = star + 1;
            // Lets the star swallow one more byte and tries the rest of the pattern again from
            // there. Since resume only grows, the loop ends.
            t = ++resume;
        }
        else
        {
            return false;
        }
    }
    // The text is used up, so only stars, which may stand for nothing, can remain in a matching
    // pattern. "ab**" matches "ab", while "ab?" does not.
    while (p < pattern.size() && pattern[p] == '*')
    {
        ++p;
    }
    return p == pattern.size();
}

bool IsAllDigits(const std::string& text)
{
    if (text.empty())
    {
        return false;
    }
    for (const char c : text)
    {
        if (c < '0' || c > '9')
        {
            return false;
        }
    }
    return true;
}

McpJson IdentifierToJson(uint64_t identifier)
{
    // Sent as text because a JSON reader that holds numbers as doubles loses digits above 2^53.
    return std::to_string(identifier);
}

uint64_t IdentifierFromJson(const McpJson& value)
{
    if (!value.is_string())
    {
        return 0;
    }
    uint64_t identifier = 0;
    // Stops at the first byte that is not a digit: "12ab" gives 12, while "Health" and " 12" give
    // 0. A caller that needs digits alone has to test with IsAllDigits.
    for (const char c : value.get_ref<const std::string&>())
    {
        if (c < '0' || c > '9')
        {
            break;
        }
        identifier = identifier * 10 + static_cast<uint64_t>(c - '0');
    }
    return identifier;
}

std::vector<uint64_t> SaveSelection()
{
    std::vector<uint64_t> objects;
    const int32_t count = Tvr::GetSelectionCount();
    objects.reserve(count > 0 ? static_cast<size_t>(count) : 0);
    for (int32_t i = 0; i < count; ++i)
    {
        objects.push_back(Tvr::GetSelectedObject(i));
    }
    return objects;
}

void RestoreSelection(const std::vector<uint64_t>& objects)
{
    // Cleared first, so that an empty list also has its effect. The first object then sets the
    // selection and the others are added one after another, which rebuilds the saved order.
    Tvr::ClearSelection();
    for (size_t i = 0; i < objects.size(); ++i)
    {
        if (i == 0)
        {
            Tvr::SetSelection(objects[i]);
        }
        else
        {
            Tvr::AddToSelection(objects[i]);
        }
    }
}

bool HasComponentOfType(uint64_t object, uint32_t typeIdentifier, int32_t index)
{
    const int32_t count = Tvr::GetObjectInfo(object).componentCount;
    for (int32_t position = 0; position < count; ++position)
    {
        // With index 2, only position 2 is examined; an index at or beyond the component count
        // matches no position and gives false.
        if (index >= 0 && index != position)
        {
            continue;
        }
        const StructDescription* description = Tvr::GetObjectComponentDescription(object, position);
        // A position without a description is passed over, not treated as the end of the
        // components.
        if (description != nullptr && static_cast<uint32_t>(description->typeIdentifier) == typeIdentifier)
        {
            return true;
        }
    }
    return false;
}

std::string ReadTextMember(const McpJson& arguments, const char* key)
{
    if (!arguments.is_object())
    {
        return std::string();
    }
    const auto member = arguments.find(key);
    // Only an absent member reads as empty text. One that is present as null is not a string, so
    // it raises the type error.
    return member == arguments.end() ? std::string() : member->get<std::string>();
}

bool IsJsonNumber(const McpJson& value)
{
    return value.is_number();
}

int32_t ReadInt32(const McpJson& value)
{
    if (value.is_number_float())
    {
        const double number = value.get<double>();
        const double low = std::numeric_limits<int32_t>::min();
        const double high = std::numeric_limits<int32_t>::max();
        // Clamped ahead of the cast for the same reason as in ReadPagingNumber: an out-of-range
        // conversion from double is undefined.
        return number != number ? 0 : static_cast<int32_t>(number < low ? low : number > high ? high : number);
    }
    // Tested ahead of is_number_integer, which is true for unsigned values as well. Keeping the
    // low 32 bits turns 4294967295 into -1.
    if (value.is_number_unsigned())
    {
        return static_cast<int32_t>(static_cast<uint32_t>(value.get<uint64_t>()));
    }
    if (value.is_number_integer())
    {
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value.get<int64_t>())));
    }
    if (value.is_boolean())
    {
        return value.get<bool>() ? 1 : 0;
    }
    // The library's own type error names the kind it found.
    return value.get<int32_t>();
}

uint64_t FindSceneObject(const std::string& persistentIdentifier)
{
    const uint64_t object = Tvr::FindObjectByPersistentId(IdentifierFromJson(McpJson(persistentIdentifier)));
    // The lookup alone does not decide: an object whose info carries no name counts as not found.
    // The test for 0 comes first, so that info is never asked for identifier 0.
    return object != 0 && Tvr::GetObjectInfo(object).name != nullptr ? object : 0;
}

std::string PersistentIdText(uint64_t object)
{
    return std::to_string(Tvr::GetObjectPersistentId(object));
}

std::vector<uint64_t> ListSceneObjectIds()
{
    GameObjectRecord* records = nullptr;
    int count = 0;
    Tvr::GetSceneObjectRecords(records, count);
    std::vector<uint64_t> objects;
    // Null records end the loop at once, so the result is an empty list whatever the count says.
    for (int i = 0; records != nullptr && i < count; ++i)
    {
        objects.push_back(records[i].engineIdentifier);
    }
    return objects;
}

uint64_t FindSubtreeRoot(const std::vector<uint64_t>& objects)
{
    if (objects.empty())
    {
        return 0;
    }
    // A set keeps each membership test cheap, as up to two are made for every scene record.
    const std::unordered_set<uint64_t> set(objects.begin(), objects.end());
    GameObjectRecord* records = nullptr;
    int count = 0;
    Tvr::GetSceneObjectRecords(records, count);
    for (int i = 0; records != nullptr && i < count; ++i)
    {
        // With B and C in the set, C a child of B and B a child of A outside it, B is returned. If
        // the set holds several separate trees, the one whose root comes first in record order
        // wins.
        if (set.count(records[i].engineIdentifier) != 0 && set.count(records[i].parentIdentifier) == 0)
        {
            return records[i].engineIdentifier;
        }
    }
    return 0;
}

bool ProjectAssetExists(const std::string& path)
{
    Tvr::Handle<Tvr::AppRoot> root = Tvr::GetEditorRoot(false);
    Tvr::Handle<Tvr::AssetDatabase> database =
        root.Valid() ? root->GetAssetDatabase() : Tvr::Handle<Tvr::AssetDatabase>();
    // The order matters: the database handle is tested before it is used. Without an asset
    // directory nothing can be looked up, and internal assets are no files of the project, so both
    // count as present.
    if (!database.Valid() || database->GetAssetDirectory()[0] == '\0' ||
        Tvr::AssetDatabase::IsInternalPath(path.c_str()))
    {
        return true;
    }
    std::error_code error;
    // The overload with an error code reports a failing file system as false instead of throwing.
    // A folder is no regular file and gives false too.
    return std::filesystem::is_regular_file(database->ConvertToAbsolutePath(path.c_str()), error);
}

bool IsAsepritePath(const std::string& path)
{
    const size_t point = path.rfind('.');
    // Compares what follows the last point, so "hero.ase.png" is no Aseprite file.
    return point != std::string::npos &&
           (strcasecmp(path.c_str() + point + 1, "aseprite") == 0 || strcasecmp(path.c_str() + point + 1, "ase") == 0);
}

std::string AsepriteImageProblem(const std::string& path)
{
    Tvr::Handle<Tvr::AppRoot> root = Tvr::GetEditorRoot(false);
    if (!root.Valid() || !root->GetAssetDatabase().Valid())
    {
        // Without a root or an asset database nothing can be examined, and the empty text lets the
        // caller go on.
        return std::string();
    }
    if (!ProjectAssetExists(path))
    {
        return "The file does not exist in the project.";
    }
    // Loaded before the reader's reason is asked for, since that reason comes from reading the
    // file.
    const Tvr::Handle<Tvr::ImageAsset> image = Tvr::LoadImageAsset(path.c_str(), true, root->GetPool());
    const std::string problem = Tvr::AsepriteFileProblem(path.c_str());
    // Covers a load that failed without leaving a reason; otherwise the empty text would report
    // the image as usable.
    if (problem.empty() && (!image.Valid() || image->IsLoadFailed() || !image->Loaded()))
    {
        return "The file could not be read.";
    }
    return problem;
}

bool IsProjectLocalPath(const std::string& path)
{
    // Turns away a leading slash or backslash and a drive prefix such as "C:". An empty path
    // enters this branch too, but returns true.
    if (path.empty() || path[0] == '/' || path[0] == '\\' || (path.size() >= 2 && path[1] == ':'))
    {
        return path.empty();
    }
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos)
        {
            end = path.size();
        }
        // Compares whole parts, so "art/../x" is refused at its second part while "a..b/x" passes.
        // Both kinds of slash separate parts on every platform.
        if (path.compare(start, end - start, "..") == 0)
        {
            return false;
        }
        start = end + 1;
    }
    // A link in the project may lead out of it.
    return ResolvesInsideProject(path);
}

const char* ComponentTypeDisplayName(uint32_t typeIdentifier)
{
    Tvr::ComponentCatalogue catalogue;
    Tvr::GetComponentTypeList(catalogue);
    for (int32_t i = 0; i < catalogue.count; ++i)
    {
        if (catalogue.typeIdentifiers[i] == typeIdentifier)
        {
            return catalogue.names[i];
        }
    }
    return nullptr;
}

void ThrowInvalidParams(const std::string& message)
{
    throw mcp::mcp_exception(McpErrorCode::kInvalidParams, message);
}

void RethrowWithNote(const mcp::mcp_exception& error, const std::string& item, const std::string& note)
{
    std::string text = CategorizeToolErrorMessage(error.code(), error.what());
    const size_t colon = text.find(": ");
    const size_t lineEnd = text.find('\n');
    const std::string category = text.substr(0, colon);
    std::string first = text.substr(colon + 2, lineEnd == std::string::npos ? std::string::npos : lineEnd - colon - 2);
    // Closes the first sentence so that the note can follow it. "USER_ERROR: Name is empty\nFix:
    // ..." with item "items[1]: " and note "Nothing changed." becomes "USER_ERROR: items[1]: Name
    // is empty. Nothing changed.\nFix: ...".
    if (!first.empty() && first.back() != '.' && first.back() != '!' && first.back() != ')')
    {
        first += '.';
    }
    // Starts at the line break itself, so the later lines join again without a new separator.
    const std::string rest = lineEnd == std::string::npos ? std::string() : text.substr(lineEnd);
    throw mcp::mcp_exception(error.code(), category + ": " + item + first + (note.empty() ? "" : " " + note) + rest);
}

const char kObjectNotFoundFix[] = "Read the open scene's objects and their persistent identifiers with "
                                  "get_game_object_list, and pass one as the decimal string it gives.";

void ThrowObjectNotFound(const std::string& message)
{
    if (EditorShell::Get().playing)
    {
        ThrowToolError(kToolUserError, message,
                       "During play the tools read the running copy of the game, not the edited scene: an object "
                       "the running game has removed, or one of another scene than the one it runs now, is not "
                       "there under any identifier.",
                       "While playing, read the running objects and their identifiers with get_game_object_list; "
                       "call play_stop to reach the edited scene's objects again.");
    }
    ThrowToolError(kToolUserError, message, "",
                   std::string(kObjectNotFoundFix));
}

uint64_t RequireToolObject(const McpJson& arguments)
{
    const std::string text = ReadTextMember(arguments, "persistentIdentifier");
    if (text.empty())
    {
        ThrowInvalidParams("Missing 'persistentIdentifier' parameter");
    }
    const uint64_t object = FindSceneObject(text);
    if (object == 0)
    {
        ThrowObjectNotFound("Game object not found: " + text);
    }
    return object;
}

std::vector<std::string> ReadIdentifierTexts(const McpJson& list, const std::string& name,
                                             const std::string& emptyMessage, const std::string& fix)
{
    // An empty array is refused like a wrong kind, so a caller can rely on at least one text in
    // the result.
    if (!list.is_array() || list.empty())
    {
        ThrowInvalidParams(emptyMessage);
    }
    std::vector<std::string> texts;
    for (const McpJson& element : list)
    {
        // One wrong element fails the whole call before a list is returned. Whether a text holds
        // digits or names an object is not tested here.
        if (!element.is_string())
        {
            ThrowToolError(kToolUserError, "'" + name + "' elements must be strings.",
                           "Object identifiers are 64-bit; a JSON number loses precision above 2^53.", fix);
        }
        texts.push_back(element.get<std::string>());
    }
    return texts;
}
