#pragma once

#include "engine/data/ValueReference.h"
#include "engine/sequence/ActionKind.h"

#include <cstdint>
#include <string>

namespace Tvr
{
class GameObject;
class GameObjectReference;

// Shows one save slot in the game's own interface: enables one object when the slot holds a save and
// another when it is empty, and writes the save's local date and time into a text box. Only slots the
// save-game manager holds (saved or loaded since the instance started) count as filled.
class SetupSaveGameUIAction : public ActionKind<SetupSaveGameUIAction, MakeTypeID("SVUI")>
{
public:
    // Shows literal text in the object's text box, restarting its typing; false when the object has
    // none. Text boxes live above the actions, so the set-up installs this.
    using ShowTextFunction = bool (*)(const Handle<GameObject>& object, const char* text);
    static void SetShowTextFunction(ShowTextFunction function);

    static const SettingTable<SetupSaveGameUIAction>& Settings();

    void Run() override;

    Handle<StringObject> GetSummary() override;

    ValueReference& GetSlot() { return mSlot; }
    const Handle<GameObjectReference>& GetFilledObject() const { return mFilledObject; }
    const Handle<GameObjectReference>& GetEmptyObject() const { return mEmptyObject; }
    const Handle<GameObjectReference>& GetTimeStampText() const { return mTimeStampText; }

private:
    ValueReference mSlot;
    Handle<GameObjectReference> mFilledObject;
    Handle<GameObjectReference> mEmptyObject;
    Handle<GameObjectReference> mTimeStampText;
};

// "%d/%d/%d %d:%d:%d": month, day, year, hour, minute, second of the time in the local time zone, without
// leading zeros; "" for 0.
std::string FormatSaveTime(uint64_t secondsSinceEpoch);
} // namespace Tvr
