#include "engine/data/AddressableStrings.h"

#include "engine/app/AppRoot.h"
#include "engine/core/DebugManager.h"
#include "engine/core/StringObject.h"
#include "engine/core/TextUtilities.h"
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

Handle<StringObject> TrimmedToken(const std::vector<Handle<StringObject>>& tokens, size_t index, int pool)
{
    Handle<StringObject> token =
        StringObject::CreateFromCString(tokens[index].Valid() ? tokens[index]->CString() : "", pool);
    token->Trim();
    return token;
}

void ResolveTextReference(const char* text, int pool, Handle<StringObject>& result)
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
    Handle<StringObject> key = StringObject::CreateFromCString(text + kPrefixLength, pool);
    key->Trim();
    const char* found = database->GetText(key->CString());
    result->Set(found != nullptr ? found : "");
}

// False when the reference could not be resolved; the result then keeps the text.
bool ResolveListReference(const char* text, const Handle<GameObject>& object, int pool,
                          std::vector<ValueReference>* dependencies, Handle<StringObject>& result)
{
    std::vector<Handle<StringObject>> tokens;
    result->Tokenize(tokens, ":[]");
    if (tokens.size() != kListTokenCount)
    {
        ReportReferenceFailure(object, pool, text, "malformed; expected list: name[row][column].");
        return false;
    }

    const Handle<StringObject> name = TrimmedToken(tokens, kNameToken, pool);
    const ListReference reference = ListReference::FindListByName(name->CString(), object, pool);
    const Handle<ListDatabase> database =
        reference.mList != 0 ? reference.GetSourceDatabase(pool) : Handle<ListDatabase>();
    if (!database.Valid())
    {
        ReportReferenceFailure(object, pool, text, "no list named '%s' is visible here.", name->CString());
        return false;
    }
    const uint64_t list = reference.mList;

    const Handle<StringObject> rowText = TrimmedToken(tokens, kRowToken, pool);
    int32_t row = 0;
    const bool rowFound =
        AsNumber(rowText->CString(), row) || AsVariable(rowText->CString(), object, pool, row, dependencies);
    if (!rowFound)
    {
        ReportReferenceFailure(object, pool, text,
                               "row index '%s' is neither a number nor a variable that is visible here.",
                               rowText->CString());
    }

    // Examined even after a failed row, so that the author sees both problems at once.
    const Handle<StringObject> columnText = TrimmedToken(tokens, kColumnToken, pool);
    int32_t column = 0;
    bool columnFound = AsNumber(columnText->CString(), column);
    if (!columnFound)
    {
        const int index = database->GetColumnIndexByName(list, columnText->CString());
        if (index >= 0)
        {
            column = index + 1;
            columnFound = true;
        }
    }
    if (!columnFound)
    {
        columnFound = AsVariable(columnText->CString(), object, pool, column, dependencies);
    }
    if (!columnFound)
    {
        ReportReferenceFailure(object, pool, text,
                               "column index '%s' is not a number, a column name, or a variable that is visible here.",
                               columnText->CString());
    }
    if (!rowFound || !columnFound)
    {
        return false;
    }

    const int rows = database->GetListRowCount(list);
    if (row < 1 || row > rows)
    {
        ReportReferenceFailure(object, pool, text, "row %d is out of range; list '%s' has %d row(s), numbered from 1.",
                               row, name->CString(), rows);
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
    const Handle<StringObject> cellText = cell.GetAsString(pool, true);
    result->Set(cellText.Valid() ? cellText->CString() : "");
    if (cell.mKind == static_cast<uint32_t>(ListDatabase::ItemKind::Value) && !cell.mValue.IsLiteral() &&
        dependencies != nullptr)
    {
        dependencies->push_back(cell.mValue);
    }
    return true;
}
} // namespace

Handle<StringObject> ResolveAddressableString(const char* text, Handle<GameObject> object, int pool,
                                              std::vector<ValueReference>* dependencies)
{
    Handle<StringObject> result = StringObject::CreateFromCString(text != nullptr ? text : "", pool);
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
            result->Set(text);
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
