#include "engine/actions/BlockClicksAction.h"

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
constexpr int32_t kType = MakeTypeID("ATBC");
constexpr int32_t kTypeWCBC = MakeTypeID("WCBC");

const char* const kChoices[] = {"Block Clicks", "Allow Clicks"};
const FieldInfo kFields[] = {
    MakeField(kTypeWCBC, "Block Setting", FieldType::StringList, kChoices, 2),
};
const StructDescription sDescription = {kType, "Block Clicks", "Block or unblock mouse clicks.", 1, kFields};
const ActionDescription sInfo = {1, &sDescription, 4};
} // namespace

BlockClicksAction::BlockClicksAction() : Action(kType, sInfo) {}

void BlockClicksAction::Init()
{
    mBlock = 1;
    MakeFields(sDescription);
}

void BlockClicksAction::Run()
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<InputManager> input = root.Valid() ? root->GetInputManager() : Handle<InputManager>();
    if (!input.Valid())
    {
        return;
    }
    if (mBlock == 0)
    {
        input->RemoveExclusiveMouseReceiver(kBlockedClicksSentinel);
    }
    else if (input->CanObjectReceiveMouseEvents(kBlockedClicksSentinel))
    {
        // An object that already holds the clicks (a blocking Wait for Click) keeps them alone.
        input->AddExclusiveMouseReceiver(kBlockedClicksSentinel);
    }
}

FieldInstance* BlockClicksAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (FieldInstance* block = FindField(fields, sDescription, kTypeWCBC))
    {
        block->value.integer = mBlock != 0 ? 0 : 1;
    }
    return FieldsForInfo(duplicate);
}

void BlockClicksAction::UpdateInfo(const FieldInstance* fields)
{
    if (!CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    if (const FieldInstance* block = FindField(fields, sDescription, kTypeWCBC))
    {
        mBlock = block->value.integer == 0 ? 1 : 0;
    }
}

void BlockClicksAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    AddActionEntry(archive, kType, parent, mBlock);
}

void BlockClicksAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    uint8_t block = 0;
    if (archive.Valid() && archive->ReadValue(entry, block))
    {
        mBlock = block;
    }
}

Handle<StringObject> BlockClicksAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Set(mBlock != 0 ? "Start Blocking Clicks" : "Allow Clicks");
    return summary;
}
} // namespace Tvr
