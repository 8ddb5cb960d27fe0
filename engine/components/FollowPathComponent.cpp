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
constexpr int32_t kTypeFPLP = MakeTypeID("FPLP");
constexpr int32_t kTypeFPSP = MakeTypeID("FPSP");
constexpr int32_t kTypeFPSU = MakeTypeID("FPSU");
constexpr int32_t kTypeFPRW = MakeTypeID("FPRW");
const char* const kLoops[] = {"Once", "Loop", "Ping Pong"};
const char* const kUnits[] = {"Paths Per Second", "World Units Per Second"};

const FieldInfo sFields[] = {
    {kTypeFPTG, "Target Path", FieldType::ObjectReference, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kTypeFPLP, "Loop Type", FieldType::StringList, kLoops, 3, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kTypeFPSP, "Speed", FieldType::Float, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kTypeFPSU, "Speed Units", FieldType::StringList, kUnits, 2, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kTypeFPRW, "Rewind When Disabled", FieldType::Boolean, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
};
const StructDescription sDescription = {static_cast<int32_t>(FollowPathComponent::kTypeIdentifier), "Follow Path",
                                        "Moves the object along another object's path.", 5, sFields};

bool IsEvenCycle(float cycles)
{
    return std::fmod(cycles, 2.0f) == 0.0f;
}
} // namespace

FollowPathComponent::FollowPathComponent() : mFields(sDescription) {}

void FollowPathComponent::Init()
{
    mLoopType = kLoopOnce;
    mSpeed = ValueReference(1.0);
    mSpeedUnits = kPathsPerSecond;
    mProgress = -1.0f;
    mRewindWhenDisabled = false;
    mPaused = false;
    mTargetPath = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mFields.Make();
    if (FieldInstance* target = mFields.Find(mFields.Data(), kTypeFPTG))
    {
        target->referenceMode = 2;
    }
}

void FollowPathComponent::Shutdown()
{
    mFields.Free();
}

void FollowPathComponent::Play()
{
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
    return mLoopType == kLoopOnce && mProgress > 1.0f;
}

void FollowPathComponent::Advance(float seconds)
{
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
        mProgress = static_cast<float>(static_cast<double>(mProgress) + static_cast<double>(seconds) * speed);
    }
}

void FollowPathComponent::AdvanceByDistance(float distance)
{
    const float cycles = std::floor(mProgress);
    const Handle<PathComponent> path = GetPathComponent();
    if (!path.Valid())
    {
        mProgress = cycles + 1.0f;
        return;
    }
    const int count = path->GetPointCount() < 3 ? 2 : path->GetPointCount();
    const int segments = count - 1;
    float f = mProgress - cycles;
    const bool forward = IsEvenCycle(cycles) || mLoopType != kLoopPingPong;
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
        a = b;
        distance -= length;
        ta = tb;
        f = tb;
        if (i >= count - 1)
        {
            break;
        }
    }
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
    const Vector2 origin = p0;
    const float wanted = distance * distance;
    Vector2 low = p0;
    Vector2 high = p1;
    do
    {
        const float middle = (t0 + t1) / 2.0f;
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

FieldInstance* FollowPathComponent::GetInfo(bool duplicate)
{
    // Filled in the own array, then copied: a copy owns its texts, the own array borrows them.
    FieldInstance* fields = mFields.Data();
    if (fields == nullptr)
    {
        return nullptr;
    }
    if (FieldInstance* target = mFields.Find(fields, kTypeFPTG))
    {
        target->value.objectID = GetObjectIDFromReference(mTargetPath, GetPool());
    }
    if (FieldInstance* loop = mFields.Find(fields, kTypeFPLP))
    {
        loop->value.integer = mLoopType;
    }
    mSpeed.InitFieldInstance(mFields.Find(fields, kTypeFPSP), &sFields[2]);
    if (FieldInstance* units = mFields.Find(fields, kTypeFPSU))
    {
        units->value.integer = mSpeedUnits;
    }
    if (FieldInstance* rewind = mFields.Find(fields, kTypeFPRW))
    {
        rewind->value.boolean = mRewindWhenDisabled;
    }
    return mFields.Give(duplicate);
}

void FollowPathComponent::UpdateInfo(const FieldInstance* fields)
{
    if (!CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    if (const FieldInstance* loop = mFields.Find(fields, kTypeFPLP))
    {
        mLoopType = loop->value.integer;
    }
    if (const FieldInstance* speed = mFields.Find(fields, kTypeFPSP))
    {
        mSpeed.UpdateByFieldInstance(speed, &sFields[2], GetPool());
    }
    if (const FieldInstance* units = mFields.Find(fields, kTypeFPSU))
    {
        mSpeedUnits = units->value.integer;
    }
    if (const FieldInstance* rewind = mFields.Find(fields, kTypeFPRW))
    {
        mRewindWhenDisabled = rewind->value.boolean;
    }
    if (const FieldInstance* target = mFields.Find(fields, kTypeFPTG))
    {
        SetGameObjectReferenceFromObjectID(mTargetPath, target->value.objectID);
    }
}

const StructDescription* FollowPathComponent::Describe()
{
    return &sDescription;
}

int FollowPathComponent::Serialize(Handle<Archive> archive, int parent, bool) const
{
    const int entry = AddComponentEntry(archive, kTypeIdentifier, parent);
    if (entry >= 0)
    {
        archive->AddValue(kTypeFPLP, entry, mLoopType);
        archive->AddFlag(kTypeFPRW, entry, mRewindWhenDisabled);
        archive->AddValue(kTypeFPSP, entry, mSpeed.SerializeToInfo());
        archive->AddValue(kTypeFPSU, entry, mSpeedUnits);
        const uint64_t target = mTargetPath.Valid() ? mTargetPath->GetValue() : 0;
        archive->AddValue(kTypeFPTG, entry, target);
    }
    return entry;
}

void FollowPathComponent::Deserialize(Handle<Archive> archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    const Archive& a = *archive.Get();
    mLoopType = 0;
    ReadComponentChild(a, entry, kTypeFPLP, mLoopType);
    mRewindWhenDisabled = ReadComponentBit(a, entry, kTypeFPRW);
    ReadComponentReference(a, entry, kTypeFPSP, mSpeed, GetPool(), mSpeed.GetLiteral());
    mSpeedUnits = 0;
    ReadComponentChild(a, entry, kTypeFPSU, mSpeedUnits);
    uint64_t target = 0;
    ReadComponentChild(a, entry, kTypeFPTG, target);
    if (!mTargetPath.Valid())
    {
        mTargetPath = GameObjectReference::CreateMonitoredReference(target, GetPool());
    }
    mTargetPath->SetValue(target);
    if (IsPlayerInstance(GetPool()))
    {
        Play();
    }
}
} // namespace Tvr
