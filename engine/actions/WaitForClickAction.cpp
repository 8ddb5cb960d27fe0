#include "engine/actions/WaitForClickAction.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/game/InputManager.h"
#include "engine/sequence/ActionValues.h"

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("ATWC");

const FieldInfo kFields[] = {
    MakeField(MakeTypeID("WCBC"), "Block Clicks", FieldType::Boolean),
};
const StructDescription sDescription = {kType, "Wait for Click",
                                        "Waits until the user clicks the mouse before continuing.", 1, kFields};
const ActionDescription sInfo = {0, &sDescription, 4};

Handle<InputManager> InputOf(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetInputManager() : Handle<InputManager>();
}
} // namespace

WaitForClickAction::WaitForClickAction() : Action(kType, sInfo) {}

void WaitForClickAction::Init()
{
    mBlockClicks = 1;
    MakeFields(sDescription);
}

void WaitForClickAction::Shutdown()
{
    ReleaseReceiver();
    Action::Shutdown();
}

void WaitForClickAction::ReleaseReceiver()
{
    if (mHeldReceiver == 0)
    {
        return;
    }
    Handle<InputManager> input = InputOf(GetPool());
    if (input.Valid())
    {
        input->RemoveExclusiveMouseReceiver(mHeldReceiver);
    }
    mHeldReceiver = 0;
}

void WaitForClickAction::Run()
{
    // A restarted wait gives back what its earlier run still held, so each run holds the owner once.
    ReleaseReceiver();
    const uint64_t owner = GetOwnerObjectID();
    if (mBlockClicks != 0 && owner != 0)
    {
        Handle<InputManager> input = InputOf(GetPool());
        if (input.Valid())
        {
            input->AddExclusiveMouseReceiver(owner);
            mHeldReceiver = owner;
        }
    }
    mStartFrame = static_cast<int32_t>(GetCurrentFrameNumber(GetPool()));
}

bool WaitForClickAction::Complete()
{
    const uint64_t owner = GetOwnerObjectID();
    Handle<InputManager> input = InputOf(GetPool());
    if (!input.Valid() || !input->GetMouseButtonUp(owner))
    {
        return false;
    }
    if (mStartFrame >= static_cast<int32_t>(GetCurrentFrameNumber(GetPool())))
    {
        return false;
    }
    if (mBlockClicks != 0 && owner != 0)
    {
        if (mHeldReceiver == owner)
        {
            ReleaseReceiver();
        }
        else
        {
            input->RemoveExclusiveMouseReceiver(owner);
        }
    }
    return true;
}

FieldInstance* WaitForClickAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (FieldInstance* block = FindField(fields, sDescription, MakeTypeID("WCBC")))
    {
        block->value.boolean = mBlockClicks != 0;
    }
    return FieldsForInfo(duplicate);
}

void WaitForClickAction::UpdateInfo(const FieldInstance* fields)
{
    if (!CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    if (const FieldInstance* block = FindField(fields, sDescription, MakeTypeID("WCBC")))
    {
        mBlockClicks = block->value.boolean ? 1 : 0;
    }
}

void WaitForClickAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    AddActionEntry(archive, kType, parent, mBlockClicks);
}

void WaitForClickAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    uint8_t block = 0;
    if (archive.Valid() && archive->ReadValue(entry, block))
    {
        mBlockClicks = block;
    }
}

Handle<StringObject> WaitForClickAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Set(mBlockClicks != 0 ? "Wait for click (block clicks)" : "Wait for click");
    return summary;
}
} // namespace Tvr
