/*
 * Keeps a follower's place as one number, mProgress, and turns it into a position only when
 * GetValue is called; nothing here moves the object itself. Play and Reset switch between running
 * and the -1 that means stopped. Advance adds to the number, directly for speeds in paths or
 * through AdvanceByDistance for speeds in world units. The path is looked up again through
 * mTargetPath on each use, so its disappearance is dealt with at that moment, and the whole part
 * of the number decides the direction in ping-pong.
 */
#include "engine/components/FollowPathComponent.h"

#include "engine/components/ComponentArchive.h"
#include "engine/components/PathComponent.h"
#include "engine/core/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <cmath>

namespace Tvr
{
namespace
{
constexpr int32_t kTypeFPTG = MakeTypeID("FPTG");
const char* const kLoops[] = {"Once", "Loop", "Ping Pong"};
const char* const kUnits[] = {"Paths Per Second", "World Units Per Second"};

// Expects a whole number of cycles: 2.0 gives true and 3.0 false, but a value with a fraction,
// such as 2.5, also gives false.
bool IsEvenCycle(float cycles)
{
    return std::fmod(cycles, 2.0f) == 0.0f;
}
} // namespace

const SettingTable<FollowPathComponent>& FollowPathComponent::Settings()
{
    using Kind = FollowPathComponent;
    using Row = SettingRow<Kind>;
    static const Row rows[] = {
        Setting<&Kind::mTargetPath>(kTypeFPTG)
            .Shown("Target Path", FieldType::ObjectReference)
            .WrittenAt(4)
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int index)
                {
                    uint64_t target = 0;
                    io.archive->ReadValue(index, target);
                    // An existing reference object is kept and only given the new value, so
                    // whoever shares it through SetPathReference sees the new target too.
                    if (!kind.mTargetPath.Valid())
                    {
                        kind.mTargetPath = GameObjectReference::CreateMonitoredReference(target, io.pool);
                    }
                    kind.mTargetPath->SetValue(target);
                }),
        Setting<&Kind::mLoopType>("FPLP", kLoopOnce).Choices("Loop Type", kLoops),
        // A missing speed keeps its literal but lets go of any variable.
        LiteralKeptSetting<&Kind::mSpeed>("FPSP", 1.0).Shown("Speed", FieldType::Float).WrittenAt(2),
        Setting<&Kind::mSpeedUnits>("FPSU", kPathsPerSecond).Choices("Speed Units", kUnits).WrittenAt(3),
        LowBitFlagSetting<&Kind::mRewindWhenDisabled>("FPRW")
            .Shown("Rewind When Disabled", FieldType::Boolean)
            .WrittenAt(1),
        // Not a setting: a player's instance starts following as soon as it is read.
        CustomSetting<Kind>(static_cast<int32_t>(kTypeIdentifier))
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int)
                {
                    if (IsPlayerInstance(io.pool))
                    {
                        kind.Play();
                    }
                }),
    };
    static const SettingTable<FollowPathComponent> table(
        ComponentFacts(static_cast<int32_t>(kTypeIdentifier), "Follow Path",
                       "Moves the object along another object's path."),
        rows);
    return table;
}

void FollowPathComponent::Init()
{
    ComponentKind::Init();
    mProgress = -1.0f;
    mPaused = false;
    if (FieldInstance* target = FindField(FieldArray(), *Settings().Description(), kTypeFPTG))
    {
        // The scene's objects only: no roles, no channels.
        target->referenceMode = 2;
    }
}

void FollowPathComponent::Play()
{
    // Only a stopped follower starts from 0. One paused at 0.4 goes on from 0.4, and one past the
    // end stays there until Rewind or Reset.
    if (mProgress < 0.0f)
    {
        mProgress = 0.0f;
    }
    mPaused = false;
}

void FollowPathComponent::Rewind()
{
    if (mProgress >= 0.0f)
    {
        // Drops the finished cycles along with the fraction, so ping-pong runs forward again. The
        // pause is left as it is.
        mProgress = 0.0f;
    }
}

void FollowPathComponent::Reset()
{
    mProgress = -1.0f;
    mPaused = false;
}

bool FollowPathComponent::Complete() const
{
    if (mProgress < 0.0f)
    {
        return true;
    }
    // Exactly 1.0 does not count as past the end: a walk by distance stops on 1.0, and a later
    // step has to carry it further.
    return mLoopType == kLoopOnce && mProgress > 1.0f;
}

void FollowPathComponent::Advance(float seconds)
{
    // Only the pause is tested. The -1 of a stopped follower would be advanced like any other
    // progress, so Playing has to be checked before the call.
    if (mPaused)
    {
        return;
    }
    const double speed = mSpeed.Get(GetPool());
    if (mSpeedUnits == kWorldUnitsPerSecond)
    {
        AdvanceByDistance(static_cast<float>(speed * seconds));
    }
    else
    {
        // Nothing wraps here: from 0.9, half a second at 1 path per second gives 1.4, which
        // GetValue reads as 0.4 of the second cycle.
        mProgress = static_cast<float>(static_cast<double>(mProgress) + static_cast<double>(seconds) * speed);
    }
}

void FollowPathComponent::AdvanceByDistance(float distance)
{
    const float cycles = std::floor(mProgress);
    const Handle<PathComponent> path = GetPathComponent();
    if (!path.Valid())
    {
        // Without a path there is nothing to measure, so the current cycle counts as done: 0.3
        // becomes 1.0.
        mProgress = cycles + 1.0f;
        return;
    }
    // At least two points are assumed, which keeps segments at 1 or more for the divisions below.
    const int count = path->GetPointCount() < 3 ? 2 : path->GetPointCount();
    const int segments = count - 1;
    float f = mProgress - cycles;
    const bool forward = IsEvenCycle(cycles) || mLoopType != kLoopPingPong;
    // The segment that holds f: with 5 points, 0.6 * 4 = 2.4 gives segment 2, whose far end is
    // 3/4. The limit guards against the product rounding up to the segment count.
    int i = std::min(static_cast<int>(f * static_cast<float>(segments)), count - 2);
    Vector2 a = GetPathPosition(path, f, forward);
    float ta = f;
    while (distance > 0.0f)
    {
        ++i;
        const float tb = static_cast<float>(i) / static_cast<float>(segments);
        const Vector2 b = GetPathPosition(path, tb, forward);
        const float length = a.Distance(b);
        if (distance < length)
        {
            f = SearchPathDistance(path, forward, ta, a, tb, b, distance);
            break;
        }
        // The chord is used up and the rest carries on: with chords of 3 and 4, a distance of 5
        // leaves 2 for the second.
        a = b;
        distance -= length;
        ta = tb;
        f = tb;
        if (i >= count - 1)
        {
            break;
        }
    }
    // A walk to the end leaves f at 1, so the sum is the next whole number and the next call
    // begins a new cycle, turned round in ping-pong.
    mProgress = cycles + f;
}

Handle<PathComponent> FollowPathComponent::GetPathComponent() const
{
    const Handle<SceneManager> manager = SceneManager::GetForPool(GetPool());
    const Handle<Scene> scene = manager.Valid() ? manager->GetCurrentScene() : Handle<Scene>();
    const Handle<GameObject> object = scene.Valid() ? scene->FindObjectByReference(mTargetPath) : Handle<GameObject>();
    return object.Valid() ? object->GetComponent<PathComponent>() : Handle<PathComponent>();
}

bool FollowPathComponent::IsForward(int64_t cycle) const
{
    return cycle % 2 == 0 || mLoopType != kLoopPingPong;
}

Vector2 FollowPathComponent::GetPathPosition(const Handle<PathComponent>& path, float t, bool forward) const
{
    if (!path.Valid())
    {
        return Vector2::ZERO;
    }
    return path->GetPositionOnPath(forward ? t : 1.0f - t);
}

float FollowPathComponent::SearchPathDistance(const Handle<PathComponent>& path, bool forward, float t0, Vector2 p0,
                                              float t1, Vector2 p1, float distance) const
{
    // Distances are measured from the first point throughout, while low moves along with t0.
    const Vector2 origin = p0;
    const float wanted = distance * distance;
    Vector2 low = p0;
    Vector2 high = p1;
    do
    {
        const float middle = (t0 + t1) / 2.0f;
        // Ends the search when no float is left between the bounds, or when one is NaN; otherwise
        // it could go on for ever.
        if (!(middle > t0 && middle < t1))
        {
            break;
        }
        const Vector2 q = GetPathPosition(path, middle, forward);
        if (q.DistanceSquared(origin) <= wanted)
        {
            t0 = middle;
            low = q;
        }
        else
        {
            t1 = middle;
            high = q;
        }
    } while (high.DistanceSquared(low) > 0.0001f);
    return t0;
}

Vector2 FollowPathComponent::GetValue() const
{
    const float p = mProgress;
    float t = p;
    // The tolerance lets a "Once" follower at 0.999995 show the exact end instead of a point just
    // before it.
    if (p >= 1.0f || std::fabs(p - 1.0f) < 1e-5f)
    {
        const float whole = std::trunc(p);
        switch (mLoopType)
        {
        case kLoopOnce:
            t = 1.0f;
            break;
        case kLoopLoop:
            t = p - whole;
            break;
        case kLoopPingPong:
            t = std::fabs(p - whole);
            // An odd cycle runs back: 1.25 has whole part 1 and fraction 0.25, so the place on the
            // curve is 0.75, matching the mirroring in GetPathPosition.
            if (!IsEvenCycle(whole))
            {
                t = 1.0f - t;
            }
            break;
        default:
            break;
        }
    }
    // A negative speed or a loop type from outside 0 to 2 may leave the parameter off the curve.
    t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
    const Handle<PathComponent> path = GetPathComponent();
    return path.Valid() ? path->GetPositionOnPath(t) : Vector2::ZERO;
}
} // namespace Tvr
