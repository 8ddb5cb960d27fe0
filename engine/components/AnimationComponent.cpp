#include "engine/components/AnimationComponent.h"

#include "engine/components/ComponentArchive.h"
#include "engine/core/Archive.h"
#include "engine/core/Fields.h"

#include <cmath>
#include <cstring>
#include <iterator>

namespace Tvr
{
namespace
{
constexpr int32_t kTypeHCOL = MakeTypeID("HCOL");
constexpr int32_t kTypeANMO = MakeTypeID("ANMO");
constexpr int32_t kTypeTVAR = MakeTypeID("TVAR");
constexpr int32_t kTypeANTG = MakeTypeID("ANTG");
constexpr int32_t kTypeANCV = MakeTypeID("ANCV");
constexpr int32_t kTypeANLP = MakeTypeID("ANLP");
constexpr int32_t kTypeANDR = MakeTypeID("ANDR");
constexpr int32_t kTypeANSV = MakeTypeID("ANSV");
constexpr int32_t kTypeANEV = MakeTypeID("ANEV");
constexpr int32_t kTypeANSC = MakeTypeID("ANSC");
constexpr int32_t kTypeANEC = MakeTypeID("ANEC");
constexpr int32_t kTypeANRW = MakeTypeID("ANRW");
constexpr int32_t kTypeANRD = MakeTypeID("ANRD");
constexpr int32_t kTypeANSD = MakeTypeID("ANSD");
constexpr int32_t kTypeANCO = MakeTypeID("ANCO");

const char* const kModes[] = {"Object", "Variable"};
const char* const kTargets[] = {"X Position",       "Y Position",     "Rotation",      "Scale X",
                                "Scale Y",          "Tint Color",     "Opacity",       "Local X Position",
                                "Local Y Position", "Local Rotation", "Local Scale X", "Local Scale Y"};
const char* const kTypes[] = {"Linear",  "Ease In",           "Ease Out",           "Ease In and Out",
                              "Clamped", "Ease In Overshoot", "East Out Overshoot", "Ease In and Out Overshoot"};
const char* const kLoops[] = {"Once", "Loop", "Ping Pong"};
const int32_t kWhenZero[] = {0};
const int32_t kWhenOne[] = {1};

const FieldInfo sFields[] = {
    {kTypeHCOL, nullptr, FieldType::Boolean, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kTypeANMO, "Mode", FieldType::StringList, kModes, 2, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kTypeTVAR, "Target variable", FieldType::Float, nullptr, 0, kTypeANMO, kWhenOne, 1, 0, 0.0f, 0.0f, 0.0f},
    {kTypeANTG, "Target", FieldType::StringList, kTargets, 12, kTypeANMO, kWhenZero, 1, 0, 0.0f, 0.0f, 0.0f},
    {kTypeANCV, "Type", FieldType::StringList, kTypes, 8, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kTypeANLP, "Loop Type", FieldType::StringList, kLoops, 3, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kTypeANDR, "Duration", FieldType::Float, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kTypeANSV, "Start Value", FieldType::Float, nullptr, 0, kTypeHCOL, kWhenZero, 1, 0, 0.0f, 0.0f, 0.0f},
    {kTypeANEV, "End Value", FieldType::Float, nullptr, 0, kTypeHCOL, kWhenZero, 1, 0, 0.0f, 0.0f, 0.0f},
    {kTypeANSC, "Start Color", FieldType::Color, nullptr, 0, kTypeHCOL, kWhenOne, 1, 0, 0.0f, 0.0f, 0.0f},
    {kTypeANEC, "End Color", FieldType::Color, nullptr, 0, kTypeHCOL, kWhenOne, 1, 0, 0.0f, 0.0f, 0.0f},
    {kTypeANRW, "Rewind When Disabled", FieldType::Boolean, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kTypeANRD, "Animate When Disabled", FieldType::Boolean, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kTypeANSD, "Delay Before Start", FieldType::Float, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kTypeANCO, "Cycle Offset", FieldType::Float, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 1.0f, 0.01f},
};
const StructDescription sDescription = {static_cast<int32_t>(AnimationComponent::kTypeIdentifier), "Animation",
                                        "Animates a property of the object over time.", 15, sFields};

// Angles go through degrees and back, as stored tweens were tuned against that rounding.
float QuarterTurnRadians(float p)
{
    const float angle = p * 3.14159265358979323846f * 0.5f;
    return (angle * 57.295776f) * 0.017453292f;
}

} // namespace

AnimationComponent::AnimationComponent() : mFields(sDescription) {}

void AnimationComponent::Init()
{
    mTarget = 0;
    mType = 0;
    mLoopType = 0;
    mDuration = ValueReference(0.0);
    mDelayBeforeStart = ValueReference(0.0);
    mStartValue = ValueReference(0.0);
    mEndValue = ValueReference(0.0);
    mStartColor = Color::WHITE;
    mEndColor = Color::WHITE;
    mTime = -1.0f;
    mRewindWhenDisabled = false;
    mPaused = false;
    mTargetVariable = ValueReference();
    mMode = 0;
    mAnimateWhenDisabled = false;
    mRemoveWhenFinished = false;
    mFields.Make();
}

void AnimationComponent::Shutdown()
{
    mFields.Free();
}

void AnimationComponent::Play()
{
    if (mTime < 0.0f)
    {
        mTime = 0.0f;
    }
    mPaused = false;
}

void AnimationComponent::Reset()
{
    mTime = -1.0f;
    mPaused = false;
}

void AnimationComponent::Rewind()
{
    if (mTime >= 0.0f)
    {
        mTime = 0.0f;
    }
}

void AnimationComponent::Advance(float seconds)
{
    if (!mPaused)
    {
        mTime += seconds;
    }
}

bool AnimationComponent::Complete() const
{
    if (mTime < 0.0f)
    {
        return true;
    }
    if (mLoopType != kLoopOnce)
    {
        return false;
    }
    // Counted from where the tween starts moving, after its delay: counted from the time alone, a delayed
    // tween would stop short of its end value. The cycle offset is not counted: a tween started ahead
    // holds its end value for that part of the pass.
    const int pool = GetPool();
    const float duration = static_cast<float>(mDuration.Get(pool));
    return mTime - static_cast<float>(mDelayBeforeStart.Get(pool)) > duration;
}

float AnimationComponent::GetPercentComplete() const
{
    const int pool = GetPool();
    const float duration = static_cast<float>(mDuration.Get(pool));
    const float cycleOffset = static_cast<float>(mCycleOffset.Get(pool));
    const float offset = cycleOffset > 0.0f ? cycleOffset * duration : 0.0f;
    if (duration <= 0.0f)
    {
        return 1.0f;
    }
    const float delay = static_cast<float>(mDelayBeforeStart.Get(pool));
    if (mTime <= delay)
    {
        return 0.0f;
    }
    const float elapsed = offset + (mTime - delay);
    const float p = elapsed / duration;
    if (elapsed < duration && std::fabs(elapsed - duration) >= 1e-5f)
    {
        return p;
    }
    switch (mLoopType)
    {
    case kLoopOnce:
        return 1.0f;
    case kLoopLoop:
        return std::fmod(elapsed, duration) / duration;
    case kLoopPingPong:
    {
        const int cycle = static_cast<int>(p);
        const float q = std::fmod(elapsed, duration) / duration;
        return cycle % 2 == 0 ? q : 1.0f - q;
    }
    default:
        return p;
    }
}

float AnimationComponent::EaseWeight(int32_t type, float p)
{
    constexpr float kBack = 1.70158f;
    constexpr float kBackPlusOne = 2.70158f;
    constexpr float kInOut = 2.5949095f;
    constexpr float kInOutPlusOne = 3.5949095f;
    constexpr float kTwiceInOutPlusOne = 7.1898189f;
    switch (type)
    {
    case 0:
        return p;
    case 1:
        return 1.0f - std::cos(QuarterTurnRadians(p));
    case 2:
        return std::sin(QuarterTurnRadians(p));
    case 3:
        return p * p * (3.0f - 2.0f * p);
    case 4:
        return p < 0.9f ? 0.0f : 1.0f;
    case 5:
        return kBackPlusOne * p * p * p - kBack * p * p;
    case 6:
    {
        const float q = p - 1.0f;
        return 1.0f + kBackPlusOne * q * q * q + kBack * q * q;
    }
    case 7:
        if (p < 0.5f)
        {
            return ((2.0f * p) * (2.0f * p) * (kTwiceInOutPlusOne * p - kInOut)) / 2.0f;
        }
        else
        {
            const float r = 2.0f * p - 2.0f;
            return (r * r * (kInOutPlusOne * r + kInOut) + 2.0f) / 2.0f;
        }
    default:
        return 0.0f;
    }
}

float AnimationComponent::Weight(float p) const
{
    return EaseWeight(mType, p);
}

float AnimationComponent::GetValue() const
{
    const int pool = GetPool();
    const float p = GetPercentComplete();
    const float start = static_cast<float>(mStartValue.Get(pool));
    const float end = static_cast<float>(mEndValue.Get(pool));
    if (mType == 4)
    {
        return p < 0.9f ? start : end;
    }
    if (mType < 0 || mType > 7)
    {
        return 0.0f;
    }
    const float w = Weight(p);
    return (1.0f - w) * start + w * end;
}

Color AnimationComponent::GetColor() const
{
    return Color::Lerp(mStartColor, mEndColor, Weight(GetPercentComplete()));
}

FieldInstance* AnimationComponent::GetInfo(bool duplicate)
{
    // Filled in the own array, then copied: a copy owns its texts, the own array borrows them.
    FieldInstance* fields = mFields.Data();
    if (fields == nullptr)
    {
        return nullptr;
    }
    auto field = [this, fields](int32_t id) { return mFields.Find(fields, id); };
    auto info = [](int32_t id) { return &sFields[GetFieldIndex(sDescription, id)]; };
    if (FieldInstance* colorSwitch = field(kTypeHCOL))
    {
        colorSwitch->value.boolean = GetMode() == Mode::Object && GetTarget() == Target::TintColor;
    }
    if (FieldInstance* mode = field(kTypeANMO))
    {
        mode->value.integer = mMode & 1;
    }
    if (FieldInstance* target = field(kTypeANTG))
    {
        target->value.integer = mTarget;
    }
    if (FieldInstance* type = field(kTypeANCV))
    {
        type->value.integer = mType;
    }
    if (FieldInstance* loop = field(kTypeANLP))
    {
        loop->value.integer = mLoopType;
    }
    if (FieldInstance* rewind = field(kTypeANRW))
    {
        rewind->value.boolean = mRewindWhenDisabled;
    }
    if (FieldInstance* animate = field(kTypeANRD))
    {
        animate->value.boolean = mAnimateWhenDisabled;
    }
    if (FieldInstance* start = field(kTypeANSC))
    {
        start->value.color = mStartColor;
    }
    if (FieldInstance* end = field(kTypeANEC))
    {
        end->value.color = mEndColor;
    }
    mDuration.InitFieldInstance(field(kTypeANDR), info(kTypeANDR));
    mStartValue.InitFieldInstance(field(kTypeANSV), info(kTypeANSV));
    mEndValue.InitFieldInstance(field(kTypeANEV), info(kTypeANEV));
    mDelayBeforeStart.InitFieldInstance(field(kTypeANSD), info(kTypeANSD));
    mCycleOffset.InitFieldInstance(field(kTypeANCO), info(kTypeANCO));
    if (FieldInstance* variable = field(kTypeTVAR))
    {
        mTargetVariable.InitFieldInstance(variable, info(kTypeTVAR));
        variable->valueMode = 2;
    }
    return mFields.Give(duplicate);
}

void AnimationComponent::UpdateInfo(const FieldInstance* fields)
{
    if (!CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    const int pool = GetPool();
    auto field = [this, fields](int32_t id) { return mFields.Find(fields, id); };
    auto info = [](int32_t id) { return &sFields[GetFieldIndex(sDescription, id)]; };
    if (const FieldInstance* target = field(kTypeANTG))
    {
        mTarget = target->value.integer;
    }
    if (const FieldInstance* type = field(kTypeANCV))
    {
        mType = type->value.integer;
    }
    if (const FieldInstance* loop = field(kTypeANLP))
    {
        mLoopType = loop->value.integer;
    }
    const int32_t references[] = {kTypeANDR, kTypeANSV, kTypeANEV, kTypeTVAR, kTypeANSD, kTypeANCO};
    ValueReference* members[] = {&mDuration,       &mStartValue,       &mEndValue,
                                 &mTargetVariable, &mDelayBeforeStart, &mCycleOffset};
    for (size_t i = 0; i < std::size(references); ++i)
    {
        if (const FieldInstance* reference = field(references[i]))
        {
            members[i]->UpdateByFieldInstance(reference, info(references[i]), pool);
        }
    }
    if (const FieldInstance* mode = field(kTypeANMO))
    {
        mMode = static_cast<uint8_t>(mode->value.integer);
    }
    if (const FieldInstance* rewind = field(kTypeANRW))
    {
        mRewindWhenDisabled = rewind->value.boolean;
    }
    if (const FieldInstance* animate = field(kTypeANRD))
    {
        mAnimateWhenDisabled = animate->value.boolean;
    }
    if (const FieldInstance* start = field(kTypeANSC))
    {
        mStartColor = start->value.color;
    }
    if (const FieldInstance* end = field(kTypeANEC))
    {
        mEndColor = end->value.color;
    }
}

const StructDescription* AnimationComponent::Describe()
{
    return &sDescription;
}

int AnimationComponent::Serialize(Handle<Archive> archive, int parent, bool) const
{
    const int entry = AddComponentEntry(archive, kTypeIdentifier, parent);
    if (entry < 0)
    {
        return entry;
    }
    archive->AddValue(kTypeANMO, entry, mMode);
    archive->AddValue(kTypeTVAR, entry, mTargetVariable.SerializeToInfo());
    archive->AddValue(kTypeANTG, entry, mTarget);
    archive->AddValue(kTypeANCV, entry, mType);
    archive->AddValue(kTypeANLP, entry, mLoopType);
    archive->AddFlag(kTypeANRW, entry, mRewindWhenDisabled);
    archive->AddValue(kTypeANDR, entry, mDuration.SerializeToInfo());
    archive->AddValue(kTypeANSD, entry, mDelayBeforeStart.SerializeToInfo());
    archive->AddValue(kTypeANSV, entry, mStartValue.SerializeToInfo());
    archive->AddValue(kTypeANEV, entry, mEndValue.SerializeToInfo());
    archive->AddValue(kTypeANSC, entry, mStartColor);
    archive->AddValue(kTypeANEC, entry, mEndColor);
    archive->AddFlag(kTypeANRD, entry, mAnimateWhenDisabled);
    archive->AddValue(kTypeANCO, entry, mCycleOffset.SerializeToInfo());
    return entry;
}

void AnimationComponent::Deserialize(Handle<Archive> archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    const Archive& a = *archive.Get();
    const int pool = GetPool();
    if (a.FindChildIDByType(kTypeANTG, entry) >= 0)
    {
        uint8_t mode = 0;
        mMode = ReadComponentChild(a, entry, kTypeANMO, mode) ? static_cast<uint8_t>(mode & 1) : 0;
        ReadComponentReference(a, entry, kTypeTVAR, mTargetVariable, pool, mTargetVariable.GetLiteral());
        mTarget = 0;
        mType = 0;
        mLoopType = 0;
        ReadComponentChild(a, entry, kTypeANTG, mTarget);
        ReadComponentChild(a, entry, kTypeANCV, mType);
        ReadComponentChild(a, entry, kTypeANLP, mLoopType);
        ReadComponentFlag(a, entry, kTypeANRW, mRewindWhenDisabled);
        ReadComponentReference(a, entry, kTypeANDR, mDuration, pool, mDuration.GetLiteral());
        ReadComponentReference(a, entry, kTypeANSD, mDelayBeforeStart, pool, mDelayBeforeStart.GetLiteral());
        ReadComponentReference(a, entry, kTypeANSV, mStartValue, pool, mStartValue.GetLiteral());
        ReadComponentReference(a, entry, kTypeANEV, mEndValue, pool, mEndValue.GetLiteral());
        if (!ReadComponentChild(a, entry, kTypeANSC, mStartColor))
        {
            mStartColor = Color::WHITE;
        }
        if (!ReadComponentChild(a, entry, kTypeANEC, mEndColor))
        {
            mEndColor = Color::WHITE;
        }
        ReadComponentFlag(a, entry, kTypeANRD, mAnimateWhenDisabled);
        ReadComponentReference(a, entry, kTypeANCO, mCycleOffset, pool, mCycleOffset.GetLiteral());
    }
    else
    {
        // The older form: the settings packed in the entry's own payload. Each part is read only when the
        // payload holds all of it.
        int8_t small = 0;
        if (a.ReadValue(entry, small, 0))
        {
            mTarget = small;
        }
        if (a.ReadValue(entry, small, 1))
        {
            mType = small;
        }
        if (a.ReadValue(entry, small, 2))
        {
            mLoopType = small;
        }
        ValueReference* references[] = {&mDuration, &mDelayBeforeStart, &mStartValue, &mEndValue};
        for (size_t i = 0; i < std::size(references); ++i)
        {
            ValueReference::Info info;
            if (a.ReadValue(entry, info, 8 + 16 * i))
            {
                references[i]->DeserializeFromInfo(info, pool);
            }
        }
        a.ReadValue(entry, mStartColor, 72);
        a.ReadValue(entry, mEndColor, 88);
        mAnimateWhenDisabled = false;
        mCycleOffset = ValueReference(0.0);
    }
    if (IsPlayerInstance(pool))
    {
        Play();
    }
}
} // namespace Tvr
