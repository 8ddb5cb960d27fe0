#pragma once
// The table of the 59 action kinds: type identifier, class, UI name, description, palette category,
// blocking mode and what Blocking answers. Each kind's settings table takes its facts from its row, so
// that the name, description, blocking mode and category are said only here; tests check the registered
// kinds against it.

#include "engine/sequence/KindSettings.h"

#include <cstdint>

namespace Tvr
{
enum class BlockingAnswer : uint8_t
{
    Never,
    Always,
    // The kind's 'WAIT' field.
    WaitField,
    // A rule of the kind's own, on top of its 'WAIT' field.
    OwnRule,
};

struct ActionKindRow
{
    const char* type;
    const char* className;
    const char* uiName;
    const char* description;
    int32_t category;
    int32_t blockingMode;
    BlockingAnswer blocking;
};

constexpr int kActionKindCount = 59;
constexpr int kActionCategoryCount = 9;

const ActionKindRow* GetActionKindRows();
// Null for a type that is no action kind.
const ActionKindRow* FindActionKindRow(uint32_t type);
// "NONE" ... "PLATFORM"; null outside 0 ... 8.
const char* GetActionCategoryName(int32_t category);
// The facts of an action kind's settings table: its type with the UI name, description, blocking mode and
// category of its row (a type without a row gets no name, so the kind shows no fields). Handed no record
// (an invalid archive or entry), such a kind keeps its settings as they are; in a record, a missing or short
// entry still reads as its row's default unless the row keeps the member (kSettingKeepWhenMissing). Wrap
// it in WithResetBeforeRead or WithPayloadEntry where the kind reads or writes otherwise.
SettingKindFacts ActionFacts(int32_t type);
} // namespace Tvr
