#pragma once

#include "engine/data/ValueReference.h"
#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
// Saves the game's global variables into a numbered slot, restores them, loads a slot's time and kind
// for Setup Save Game UI, or empties a slot, through the instance's save-game manager, which works
// inside the call.
class SaveGameAction : public ActionKind<SaveGameAction, MakeTypeID("SAVE")>
{
public:
    enum Operation : int32_t
    {
        SaveGame = 0,
        RestoreGame = 1,
        LoadMetaData = 2,
        DeleteSlot = 3,
    };

    static const SettingTable<SaveGameAction>& Settings();

    void Run() override;
    void Update() override;
    bool Blocking() override { return mWait != 0; }
    bool Complete() override { return mDone != 0; }

    Handle<StringObject> GetSummary() override;

    ValueReference& GetSlot() { return mSlot; }
    int32_t GetOperation() const { return mOperation; }
    void SetOperation(int32_t operation) { mOperation = operation; }
    bool GetWait() const { return mWait != 0; }
    void SetWait(bool wait) { mWait = wait ? 1 : 0; }

private:
    ValueReference mSlot;
    uint8_t mWait = 1;
    uint8_t mDone = 1;
    int32_t mOperation = SaveGame;
};
} // namespace Tvr
