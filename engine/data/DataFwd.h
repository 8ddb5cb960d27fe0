#pragma once
// Variables, lists and texts: the data a game reads and writes while it runs.
//   VariableDatabase             named variables of one scope (scene, object, project, system)
//   VariableScopes               how variables reach the scopes owned by the layers above
//   ValueReference               a reference to a variable, a constant or an expression
//   ListDatabase                 named lists of one scope
//   ListReference                a reference to a list
//   ListServices                 what lists need from the layers above
//   TextDatabase                 one language's texts by key
//   TextDatabaseManager          the texts of every language, and the current one
//   TextKeyChangedEvent          announces a changed text key
//   TextMarkup                   the inline markup of displayed text
//   AddressableStrings           "text:", "list:" and variable references inside strings

namespace Tvr
{
class VariableDatabase;
struct VariableRecord;
class VariableScopes;
class ValueReference;
class ListDatabase;
class ListReference;
struct ListServices;
class TextDatabase;
class TextDatabaseManager;
class TextKeyChangedEvent;
class TextMarkup;
} // namespace Tvr
