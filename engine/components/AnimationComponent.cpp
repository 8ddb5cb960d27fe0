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
constexpr int32_t kTypeANTG = MakeTypeID("ANTG");
// A record of the current form has the target.
constexpr auto kCurrentForm = &RecordHolds<kTypeANTG>;

const int32_t kWhenZero[] = {0};
const int32_t kWhenOne[] = {1};

using Row = SettingRow<AnimationComponent>;

// Angles go through degrees and back, as stored tweens were tuned against that rounding.
float QuarterTurnRadians(float p)
{
    const float angle = p * 3.14159265358979323846f * 0.5f;
    return (angle * 57.295776f) * 0.017453292f;
}

} // namespace

const SettingTable<AnimationComponent>& AnimationComponent::Settings()
{
    using Kind = AnimationComponent;
    static const Row rows[] = {
        // Whether the colour fields show instead of the values: derived, never stored.
        CustomSetting<Kind>(0)
            .ShownAs("HCOL", nullptr, FieldType::Boolean)
            .Shows([](const Kind& kind, const Row&, FieldInstance& field, int)
                   { field.value.boolean = kind.GetMode() == Mode::Object && kind.GetTarget() == Target::TintColor; }),
        SettingOfForm<kCurrentForm, &Kind::mMode>("ANMO")
            .Choices("Mode", Kind::kModeChoices)
            .Flags(kSettingLowBit)
            .WrittenAt(0)
            .Shows([](const Kind& kind, const Row&, FieldInstance& field, int)
                   { field.value.integer = kind.mMode & 1; }),
        LiteralKeptSetting<&Kind::mTargetVariable>("TVAR")
            .Shown("Target variable", FieldType::Float)
            .When("ANMO", kWhenOne)
            .WrittenAt(1)
            .Reads(ReadInCurrentForm<kTypeANTG, &LiteralKeptSetting<&Kind::mTargetVariable>>)
            .Shows(
                [](const Kind& kind, const Row& self, FieldInstance& field, int)
                {
                    kind.mTargetVariable.InitFieldInstance(&field, &self.field);
                    field.valueMode = 2;
                }),
        SettingOfForm<kCurrentForm, &Kind::mTarget>(kTypeANTG)
            .Choices("Target", Kind::kTargetChoices)
            .When("ANMO", kWhenZero)
            .WrittenAt(2),
        SettingOfForm<kCurrentForm, &Kind::mType>("ANCV").Choices("Type", Kind::kCurveChoices).WrittenAt(3),
        SettingOfForm<kCurrentForm, &Kind::mLoopType>("ANLP").Choices("Loop Type", Kind::kLoopChoices).WrittenAt(4),
        LiteralKeptSetting<&Kind::mDuration>("ANDR")
            .Shown("Duration", FieldType::Float)
            .WrittenAt(6)
            .Reads(ReadInCurrentForm<kTypeANTG, &LiteralKeptSetting<&Kind::mDuration>>),
        LiteralKeptSetting<&Kind::mStartValue>("ANSV")
            .Shown("Start Value", FieldType::Float)
            .When("HCOL", kWhenZero)
            .WrittenAt(8)
            .Reads(ReadInCurrentForm<kTypeANTG, &LiteralKeptSetting<&Kind::mStartValue>>),
        LiteralKeptSetting<&Kind::mEndValue>("ANEV")
            .Shown("End Value", FieldType::Float)
            .When("HCOL", kWhenZero)
            .WrittenAt(9)
            .Reads(ReadInCurrentForm<kTypeANTG, &LiteralKeptSetting<&Kind::mEndValue>>),
        ColorSetting<&Kind::mStartColor>("ANSC", Color::WHITE)
            .Shown("Start Color", FieldType::Color)
            .When("HCOL", kWhenOne)
            .WrittenAt(10)
            .Reads(ReadInCurrentForm<kTypeANTG, &Setting<&Kind::mStartColor>>),
        ColorSetting<&Kind::mEndColor>("ANEC", Color::WHITE)
            .Shown("End Color", FieldType::Color)
            .When("HCOL", kWhenOne)
            .WrittenAt(11)
            .Reads(ReadInCurrentForm<kTypeANTG, &Setting<&Kind::mEndColor>>),
        LowBitFlagSetting<&Kind::mRewindWhenDisabled>("ANRW")
            .Shown("Rewind When Disabled", FieldType::Boolean)
            .Flags(kSettingKeepWhenMissing)
            .WrittenAt(5)
            .Reads(ReadInCurrentForm<kTypeANTG, &LowBitFlagSetting<&Kind::mRewindWhenDisabled>>),
        LowBitFlagSetting<&Kind::mAnimateWhenDisabled>("ANRD")
            .Shown("Animate When Disabled", FieldType::Boolean)
            .Flags(kSettingKeepWhenMissing)
            .WrittenAt(12)
            .Reads(ReadInCurrentForm<kTypeANTG, &LowBitFlagSetting<&Kind::mAnimateWhenDisabled>>),
        LiteralKeptSetting<&Kind::mDelayBeforeStart>("ANSD")
            .Shown("Delay Before Start", FieldType::Float)
            .WrittenAt(7)
            .Reads(ReadInCurrentForm<kTypeANTG, &LiteralKeptSetting<&Kind::mDelayBeforeStart>>),
        LiteralKeptSetting<&Kind::mCycleOffset>("ANCO")
            .Shown("Cycle Offset", FieldType::Float)
            .Range(0.0f, 1.0f, 0.01f)
            .WrittenAt(13)
            .Reads(ReadInCurrentForm<kTypeANTG, &LiteralKeptSetting<&Kind::mCycleOffset>>),
        // The older form: the settings packed in the entry's own payload. Each part is read only when the
        // payload holds all of it.
        CustomSetting<Kind>(static_cast<int32_t>(kTypeIdentifier))
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int)
                {
                    const Archive& a = *io.archive;
                    const int entry = io.entry;
                    if (a.FindChildIDByType(kTypeANTG, entry) < 0)
                    {
                        int8_t small = 0;
                        if (a.ReadValue(entry, small, 0))
                        {
                            kind.mTarget = small;
                        }
                        if (a.ReadValue(entry, small, 1))
                        {
                            kind.mType = small;
                        }
                        if (a.ReadValue(entry, small, 2))
                        {
                            kind.mLoopType = small;
                        }
                        ValueReference* references[] = {&kind.mDuration, &kind.mDelayBeforeStart, &kind.mStartValue,
                                                        &kind.mEndValue};
                        for (size_t i = 0; i < std::size(references); ++i)
                        {
                            ValueReference::Info info;
                            if (a.ReadValue(entry, info, 8 + 16 * i))
                            {
                                references[i]->DeserializeFromInfo(info, io.pool);
                            }
                        }
                        a.ReadValue(entry, kind.mStartColor, 72);
                        a.ReadValue(entry, kind.mEndColor, 88);
                        kind.mAnimateWhenDisabled = false;
                        kind.mCycleOffset = ValueReference(0.0);
                    }
                    // Not a setting: a player's instance starts the animation as soon as it is read.
                    if (IsPlayerInstance(io.pool))
                    {
                        kind.Play();
                    }
                }),
    };
    static const SettingTable<AnimationComponent> table(ComponentFacts(static_cast<int32_t>(kTypeIdentifier),
                                                                       "Animation",
                                                                       "Animates a property of the object over time."),
                                                        rows);
    return table;
}

void AnimationComponent::Init()
{
    ComponentKind::Init();
    mTime = -1.0f;
    mPaused = false;
    mTargetVariable = ValueReference();
    mRemoveWhenFinished = false;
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
} // namespace Tvr
