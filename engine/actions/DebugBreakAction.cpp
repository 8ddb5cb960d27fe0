#include "engine/actions/DebugBreakAction.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/DebugManager.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/sequence/ActionValues.h"

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("DBBK");

const StructDescription sDescription = {kType, "Debug Break", "Editor-Only: Pauses play execution here.", 0, nullptr};
const ActionDescription sInfo = {0, &sDescription, 5};
} // namespace

DebugBreakAction::DebugBreakAction() : Action(kType, sInfo) {}

void DebugBreakAction::Init()
{
    mBreakFrame = 0;
    MakeFields(sDescription);
}

void DebugBreakAction::Run()
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<DebugManager> debug = root.Valid() ? root->GetDebugManager() : Handle<DebugManager>();
    if (!debug.Valid())
    {
        return;
    }
    mBreakFrame = static_cast<int32_t>(GetCurrentFrameNumber(GetPool()));
    debug->Break();
}

void DebugBreakAction::Update()
{
    if (mBreakFrame >= 1 && mBreakFrame < static_cast<int32_t>(GetCurrentFrameNumber(GetPool())))
    {
        mBreakFrame = 0;
    }
}

FieldInstance* DebugBreakAction::GetInfo(bool duplicate)
{
    return FieldsForInfo(duplicate);
}

void DebugBreakAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    AddActionEntry(archive, kType, parent);
}

Handle<StringObject> DebugBreakAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Set("Break");
    return summary;
}
} // namespace Tvr
