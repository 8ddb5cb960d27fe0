#pragma once

#include "engine/sequence/ActionKind.h"

#include <cstdint>
#include <string>

namespace Tvr
{
// Lets the player page through a text box: a click (or Space or Return) reveals the rest of the page
// being typed, the next turns the page, and the one after the last page ends the action. A
// click-to-continue object shows while a revealed page waits; optionally the action first sets the box's
// text by key, and makes the box the only receiver of mouse clicks while it runs.
class PaginateTextAction : public ActionKind<PaginateTextAction, MakeTypeID("ATPG")>
{
public:
    static const SettingTable<PaginateTextAction>& Settings();

    // Gives back the exclusive mouse receiver a run still holds.
    void Shutdown() override;
    void Run() override;
    void Update() override;
    bool Blocking() override { return mWait != 0; }
    bool Complete() override { return mComplete != 0; }

    const ActionDescription* Describe() override;
    Handle<StringObject> GetSummary() override;

    // Configures the action from code: each object's persistent identifier (0 for an empty handle) and the
    // two flags. The set-text flag and the key stay as they are.
    void ManualSetup(const Handle<GameObject>& textBox, const Handle<GameObject>& clickToContinue, bool wait,
                     bool blockClicks);

    const std::string& GetKey() const { return mKey; }
    void SetKey(const std::string& key) { mKey = key; }
    const Handle<GameObjectReference>& GetTextBox() const { return mTextBox; }
    const Handle<GameObjectReference>& GetClickToContinue() const { return mClickToContinue; }
    bool GetWait() const { return mWait != 0; }
    void SetWait(bool wait) { mWait = wait ? 1 : 0; }
    bool GetBlockClicks() const { return mBlockClicks != 0; }
    void SetBlockClicks(bool block) { mBlockClicks = block ? 1 : 0; }
    bool GetSetText() const { return mSetText != 0; }
    void SetSetText(bool set) { mSetText = set ? 1 : 0; }

private:
    void ReleaseReceiver();
    void ShowIndicator(bool visible);

    std::string mKey;
    Handle<GameObjectReference> mTextBox;
    uint8_t mWait = 1;
    uint8_t mComplete = 0;
    Handle<GameObjectReference> mClickToContinue;
    uint8_t mBlockClicks = 0;
    int32_t mStartFrame = 0;
    uint8_t mSetText = 0;
    // The receiver value the last run added and has not removed yet; held tells whether there is one.
    uint64_t mHeldReceiver = 0;
    bool mHeld = false;
};
} // namespace Tvr
