#pragma once

#include "engine/data/ValueReference.h"
#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
// Steers a dialog flow from a script: selects a choice of the current block, jumps to a label, or
// starts or pauses the dialog. Acts in Run and completes at once.
class DialogAction : public ActionKind<DialogAction, MakeTypeID("DIAL")>
{
public:
    enum Mode : int32_t
    {
        SelectChoice = 0,
        JumpToLabel = 1,
        StartDialog = 2,
        PauseDialog = 3,
    };

    static const SettingTable<DialogAction>& Settings();

    void Run() override;

    Handle<StringObject> GetSummary() override;

    int32_t GetMode() const { return mMode; }
    void SetMode(int32_t mode) { mMode = mode; }
    ValueReference& GetChoice() { return mChoice; }
    // Null clears the label (a jump then goes to the first block).
    void SetLabel(const char* label);
    const Handle<StringObject>& GetLabel() const { return mLabel; }
    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }

private:
    // The choice as Run selects it: the value truncated toward zero, -1 when it is no whole number.
    int32_t ChoiceIndex() const;

    int32_t mMode = SelectChoice;
    ValueReference mChoice;
    Handle<StringObject> mLabel;
    Handle<GameObjectReference> mTarget;
};
} // namespace Tvr
