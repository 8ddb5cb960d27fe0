#include "engine/data/AddressableStrings.h"

#include "engine/app/AppRoot.h"
#include "engine/core/DebugManager.h"
#include "engine/core/StringObject.h"
#include "engine/core/TextUtilities.h"
#include "engine/core/Utf8.h"
#include "engine/data/ListDatabase.h"
#include "engine/data/ListReference.h"
#include "engine/data/TextDatabase.h"
#include "engine/data/TextDatabaseManager.h"
#include "engine/data/VariableDatabase.h"
#include "engine/data/VariableScopes.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace Tvr
{
namespace
{
constexpr const char* kTextPrefix = "text:";
constexpr const char* kListPrefix = "list:";
constexpr size_t kPrefixLength = 5;
// "list" ":" name "[" row "]" "[" column "]"
constexpr size_t kListTokenCount = 9;
constexpr size_t kNameToken = 2;
constexpr size_t kRowToken = 4;
constexpr size_t kColumnToken = 7;
constexpr int kMaxMessageBytes = 512;

// Truncates toward zero. NaN and values beyond the integer range are pinned to 0 or the range's ends
// first, where the range checks turn them away, instead of converting out of range.
int32_t ToIndex(double value)
{
    if (std::isnan(value))
    {
        return 0;
    }
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

bool AsNumber(const char* text, int32_t& index)
{
    float value = 0.0f;
    if (!AttemptFloatConversion(text, value))
    {
        return false;
    }
    index = ToIndex(static_cast<double>(value));
    return true;
}

// A variable of that name visible from the object: its value as an index, and its reference appended.
bool AsVariable(const char* text, const Handle<GameObject>& object, int pool, int32_t& index,
                std::vector<ValueReference>* dependencies)
{
    Handle<VariableDatabase> database;
    const ValueReference variable = ValueReference::FindVariable(text, object, pool, database);
    if (variable.IsLiteral())
    {
        return false;
    }
    index = ToIndex(variable.Get(pool));
    if (dependencies != nullptr)
    {
        dependencies->push_back(variable);
    }
    return true;
}

// Splits at ':', '[' and ']', each separator a piece of its own, as StringObject::Tokenize does; the
// pieces view the text.
void Tokenize(std::string_view text, std::vector<std::string_view>& out)
{
    size_t pieceStart = 0;
    size_t position = 0;
    while (position < text.size())
    {
        const size_t codePointStart = position;
        const uint32_t codePoint = Utf8Decode(text.data(), text.size(), position);
        if (codePoint == ':' || codePoint == '[' || codePoint == ']')
        {
            if (codePointStart > pieceStart)
            {
                out.push_back(text.substr(pieceStart, codePointStart - pieceStart));
            }
            out.push_back(text.substr(codePointStart, position - codePointStart));
            pieceStart = position;
        }
    }
    if (pieceStart < text.size())
    {
        out.push_back(text.substr(pieceStart));
    }
}

// The piece without leading and trailing white space, as StringObject::Trim leaves it, up to its first
// NUL as a C string would read it.
std::string Trimmed(std::string_view piece)
{
    constexpr const char* kWhitespace = " \t\n\v\f\r";
    const size_t last = piece.find_last_not_of(kWhitespace);
    piece = piece.substr(0, last == std::string_view::npos ? 0 : last + 1);
    const size_t first = piece.find_first_not_of(kWhitespace);
    piece.remove_prefix(first == std::string_view::npos ? piece.size() : first);
    return std::string(piece.substr(0, piece.find('\0')));
}

// The cell as text, numbers written with "%f"; nothing is created in the pool.
std::string CellText(const ListDatabase::ListItem& cell, int pool)
{
    switch (static_cast<ListDatabase::ItemKind>(cell.mKind))
    {
    case ListDatabase::ItemKind::String:
    case ListDatabase::ItemKind::Asset:
        return cell.mText.Valid() ? std::string(cell.mText->CString()) : std::string();
    case ListDatabase::ItemKind::Value:
    {
        char buffer[63];
        std::snprintf(buffer, sizeof(buffer), "%f", cell.mValue.Get(pool));
        return buffer;
    }
    default:
        return std::string();
    }
}

void ResolveTextReference(const char* text, int pool, std::string& result)
{
    const Handle<AppRoot> root = AppRoot::GetInstance(pool);
    const Handle<TextDatabaseManager> texts =
        root.Valid() ? root->GetTextDatabaseManager() : Handle<TextDatabaseManager>();
    const Handle<TextDatabase> database = texts.Valid() ? texts->GetCurrentTextDatabase() : Handle<TextDatabase>();
    if (!database.Valid())
    {
        // Without a text database nothing can be looked up: the reference stays as written, which shows
        // the author what is missing.
        return;
    }
    const std::string key = Trimmed(text + kPrefixLength);
    const char* found = database->GetText(key.c_str());
    result = found != nullptr ? found : "";
}

// False when the reference could not be resolved; the result then keeps the text.
bool ResolveListReference(const char* text, const Handle<GameObject>& object, int pool,
                          std::vector<ValueReference>* dependencies, std::string& result)
{
    std::vector<std::string_view> tokens;
    Tokenize(result, tokens);
    if (tokens.size() != kListTokenCount)
    {
        ReportReferenceFailure(object, pool, text, "malformed; expected list: name[row][column].");
        return false;
    }

    const std::string name = Trimmed(tokens[kNameToken]);
    uint64_t list = 0;
    const Handle<ListDatabase> database = ListReference::FindListDatabaseByName(name.c_str(), object, pool, list);
    if (list == 0 || !database.Valid())
    {
        ReportReferenceFailure(object, pool, text, "no list named '%s' is visible here.", name.c_str());
        return false;
    }

    const std::string rowText = Trimmed(tokens[kRowToken]);
    int32_t row = 0;
    const bool rowFound =
        AsNumber(rowText.c_str(), row) || AsVariable(rowText.c_str(), object, pool, row, dependencies);
    if (!rowFound)
    {
        ReportReferenceFailure(object, pool, text,
                               "row index '%s' is neither a number nor a variable that is visible here.",
                               rowText.c_str());
    }

    // Examined even after a failed row, so that the author sees both problems at once.
    const std::string columnText = Trimmed(tokens[kColumnToken]);
    int32_t column = 0;
    bool columnFound = AsNumber(columnText.c_str(), column);
    if (!columnFound)
    {
        const int index = database->GetColumnIndexByName(list, columnText.c_str());
        if (index >= 0)
        {
            column = index + 1;
            columnFound = true;
        }
    }
    if (!columnFound)
    {
        columnFound = AsVariable(columnText.c_str(), object, pool, column, dependencies);
    }
    if (!columnFound)
    {
        ReportReferenceFailure(object, pool, text,
                               "column index '%s' is not a number, a column name, or a variable that is visible here.",
                               columnText.c_str());
    }
    if (!rowFound || !columnFound)
    {
        return false;
    }

    const int rows = database->GetListRowCount(list);
    if (row < 1 || row > rows)
    {
        ReportReferenceFailure(object, pool, text, "row %d is out of range; list '%s' has %d row(s), numbered from 1.",
                               row, name.c_str(), rows);
        return false;
    }
    // Rows may differ in length.
    const int columns = database->GetRowColumnCount(list, row - 1);
    if (column < 1 || column > columns)
    {
        ReportReferenceFailure(object, pool, text,
                               "column %d is out of range; row %d has %d column(s), numbered from 1.", column, row,
                               columns);
        return false;
    }

    const ListDatabase::ListItem& cell = database->Get(list, row - 1, column - 1);
    // A copy: the caller owns the result and must not reach the cell's own text through it.
    result = CellText(cell, pool);
    if (cell.mKind == static_cast<uint32_t>(ListDatabase::ItemKind::Value) && !cell.mValue.IsLiteral() &&
        dependencies != nullptr)
    {
        dependencies->push_back(cell.mValue);
    }
    return true;
}
} // namespace

std::string ResolveAddressableString(const char* text, Handle<GameObject> object, int pool,
                                     std::vector<ValueReference>* dependencies)
{
    std::string result = text != nullptr ? text : "";
    if (text == nullptr)
    {
        return result;
    }
    if (std::strncmp(text, kTextPrefix, kPrefixLength) == 0)
    {
        ResolveTextReference(text, pool, result);
        return result;
    }
    if (std::strncmp(text, kListPrefix, kPrefixLength) == 0)
    {
        if (!ResolveListReference(text, object, pool, dependencies, result))
        {
            // Marks the result as one to try again, whatever the row and column steps appended.
            if (dependencies != nullptr)
            {
                dependencies->push_back(ValueReference());
            }
            result = text;
        }
    }
    return result;
}

void ReportReferenceFailure(Handle<GameObject> object, int pool, const char* referenceText, const char* format, ...)
{
    if (!object.Valid() || format == nullptr || !FindDebugManager(pool).Valid())
    {
        return;
    }
    char message[kMaxMessageBytes] = {};
    va_list arguments;
    va_start(arguments, format);
    StringObject::vsnPrintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    const Handle<StringObject> name = VariableScopes::ObjectName(object);
    LogAuthoringError(pool, "** Reference \"%s\" in object '%s': %s", referenceText != nullptr ? referenceText : "",
                      name.Valid() ? name->CString() : "", message);
}
} // namespace Tvr
