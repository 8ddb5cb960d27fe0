/*
 * Dispatches on an action's four-character type, both to fill a live action with recognisable
 * values and to write an archive entry by hand. The first function turns the general handle into
 * the concrete action and reports whether it knew the type, so a caller can try the sample
 * function of another group on false. The second builds the entry directly, without an action, so
 * a reader can be tested against a layout that no Serialize call has produced. Neither function
 * keeps state; what they change is the action or the archive passed in.
 */
#pragma once
// Values other than the defaults for the motion and screen kinds, for the archive round trips of every
// kind.

#include "engine/actions/AnimateAction.h"
#include "engine/actions/CreateNavigationPathAction.h"
#include "engine/actions/FadeScreenAction.h"
#include "engine/actions/FollowPathAction.h"
#include "engine/actions/ScreenShakeAction.h"
#include "engine/actions/SelectSnapshotAction.h"
#include "engine/actions/SetAnimationFrameAction.h"
#include "engine/actions/WaitForAnimation.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/scene/GameObjectReference.h"

namespace Tvr::Test
{
// False for a kind of another group.
inline bool SetMotionSample(const Handle<Action>& action, int32_t type)
{
    // The cast result is used without a validity test here and in the branches below, so type has
    // to be the kind of the action passed with it.
    if (type == MakeTypeID("ANAC"))
    {
        auto animate = HandleCast<Action, AnimateAction>(action);
        animate->SetWait(true);
        animate->SetTarget(5);
        animate->SetCurve(7);
        animate->SetLoopType(2);
        // The getter gives access to the action's own field, so the assignment changes the action
        // itself.
        animate->GetDuration() = ValueReference(2.5);
        animate->GetEndAfterTime() = ValueReference(4.0);
        // The two colours differ in every channel, so a round trip that exchanged them could not
        // compare equal.
        animate->SetColors(Color(1.0f, 0.5f, 0.0f, 1.0f), Color(0.0f, 0.0f, 1.0f, 0.5f));
        animate->GetTargetObject()->SetValue(0x1234);
        return true;
    }
    if (type == MakeTypeID("SLSP"))
    {
        auto select = HandleCast<Action, SelectSnapshotAction>(action);
        select->SetSnapshotIdentifier(0xABCDEF01);
        select->SetCurve(3);
        select->SetMethod(1);
        select->SetWait(false);
        select->GetDuration() = ValueReference(1.5);
        return true;
    }
    if (type == MakeTypeID("STAF"))
    {
        auto control = HandleCast<Action, SetAnimationFrameAction>(action);
        control->SetCommand(SetAnimationFrameAction::SetTime);
        control->SetClip(2);
        control->GetTime() = ValueReference(0.75);
        control->GetFrame() = ValueReference(3.0);
        control->GetTarget()->SetValue(0x42);
        return true;
    }
    if (type == MakeTypeID("ATWA"))
    {
        auto wait = HandleCast<Action, WaitForAnimation>(action);
        wait->GetTarget()->SetValue(0x77);
        wait->SetIncludeChildren(true);
        return true;
    }
    if (type == MakeTypeID("FPAC"))
    {
        auto follow = HandleCast<Action, FollowPathAction>(action);
        follow->SetWait(true);
        follow->SetLoopType(2);
        follow->SetSpeedUnits(1);
        follow->GetSpeed() = ValueReference(40.0);
        // Target and path get neighbouring but different identifiers, which makes an exchange of
        // the two references visible.
        follow->GetTarget()->SetValue(0x10);
        follow->GetPath()->SetValue(0x11);
        return true;
    }
    if (type == MakeTypeID("NAVA"))
    {
        auto navigate = HandleCast<Action, CreateNavigationPathAction>(action);
        // Three distinct identifiers again, one for each reference, so none can stand in for
        // another after reading.
        navigate->GetCharacter()->SetValue(0x20);
        navigate->GetSpace()->SetValue(0x21);
        navigate->GetPath()->SetValue(0x22);
        navigate->GetTargetX() = ValueReference(120.0);
        navigate->GetTargetY() = ValueReference(-40.0);
        navigate->GetRadius() = ValueReference(6.0);
        navigate->SetStayAwayFromWalls(true);
        return true;
    }
    if (type == MakeTypeID("FDSC"))
    {
        auto fade = HandleCast<Action, FadeScreenAction>(action);
        fade->SetFadeType(FadeScreenAction::FadeToColor);
        fade->SetTargetColor(Color(0.25f, 0.5f, 0.75f, 1.0f));
        fade->GetDuration() = ValueReference(2.0);
        fade->GetHoldTime() = ValueReference(1.0);
        fade->SetWait(false);
        return true;
    }
    if (type == MakeTypeID("CSSA"))
    {
        auto shake = HandleCast<Action, ScreenShakeAction>(action);
        shake->SetWait(true);
        shake->GetDuration() = ValueReference(3.0);
        shake->GetHorizontalAmplitude() = ValueReference(10.0);
        shake->GetHorizontalFrequency() = ValueReference(6.5);
        shake->GetVerticalDelay() = ValueReference(0.5);
        return true;
    }
    return false;
}

// An entry of a kind of this group that holds only its wait flag, in the layout the kind tells by a tag
// or reads as a record; -1 for the kinds a plain 'WAIT' child serves.
inline int AddMotionWaitEntry(Archive& archive, int32_t type, bool wait)
{
    if (type == MakeTypeID("SLSP"))
    {
        // The record is zero throughout except for byte 33, which carries the wait flag; the other
        // settings of the kind therefore read as zero.
        uint8_t record[40] = {};
        record[33] = wait ? 1 : 0;
        return archive.Add(type, -1, record, sizeof(record), true);
    }
    // Zero means that the kind has no layout tag here, which leads to the -1 below. ANAC gets an
    // ANMO child and FDSC an FDTP child.
    const int32_t layoutTag = type == MakeTypeID("ANAC")   ? MakeTypeID("ANMO")
                              : type == MakeTypeID("FDSC") ? MakeTypeID("FDTP")
                                                           : 0;
    if (layoutTag == 0)
    {
        return -1;
    }
    // The parent goes in first because its index is what the two children are attached to, and it
    // is also what the caller gets back.
    const int entry = archive.AddValue(type, -1, uint8_t(0));
    archive.AddValue(layoutTag, entry, int32_t(0));
    archive.AddFlag(MakeTypeID("WAIT"), entry, wait);
    return entry;
}
} // namespace Tvr::Test
