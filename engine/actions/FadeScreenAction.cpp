#include "engine/actions/FadeScreenAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/app/AppRoot.h"
#include "engine/app/ScreenEffects.h"
#include "engine/assets/ImageAsset.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/sequence/ActionValues.h"

#include <cstring>
#include <string>

namespace Tvr
{
const char* const sFadeTypeNames[4] = {"Fade Out", "Fade In", "Fade to Color", "Fade Out, Fade In"};

namespace
{
constexpr int32_t kFDTP = MakeTypeID("FDTP");

const int32_t kIfColored[] = {0, 2, 3};
const int32_t kIfOutIn[] = {3};
const int32_t kIfMask[] = {1};

// Entries of the older form (no fade type child) hold a fixed record: the wait flag at 0, the duration
// at 8, the colour at 24 (its alpha telling a fade out from a fade in), reverse at 40 and animate tint at
// 41, each read only when it lies wholly inside the data. What the record does not hold stays as it is.
template <auto Member, int64_t Offset, auto... Missing>
constexpr SettingRow<FadeScreenAction> WithOlderRecord(SettingTag tag, double defaultValue = 0.0)
{
    return OlderRecordSetting<Member, kFDTP, 1, Offset, Missing...>(tag, defaultValue);
}

constexpr auto CurrentForm = &RecordHolds<kFDTP>;

Handle<ScreenEffects> EffectsOf(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetScreenEffects() : Handle<ScreenEffects>();
}
} // namespace

const SettingTable<FadeScreenAction>& FadeScreenAction::Settings()
{
    using Self = FadeScreenAction;
    using Row = SettingRow<Self>;
    static constexpr auto kMaskPath = [](const Self& kind) -> const char*
    { return kind.mMask.Valid() ? kind.mMask->GetPath() : ""; };
    static constexpr auto kLoadMask = [](Self& kind, const char* path, const SettingIO& io)
    {
        if (path[0] == '\0')
        {
            return;
        }
        const Handle<ImageAsset> mask = LoadImageAsset(path, false, io.pool);
        if (mask.Valid())
        {
            kind.mMask = mask;
        }
        if (!CurrentForm(io))
        {
            kind.mUseMask = kind.mMask.Valid() ? 1 : 0;
        }
    };
    static constexpr auto kEditMask = [](Self& kind, const char* path, int pool)
    {
        const Handle<ImageAsset> mask =
            path != nullptr && path[0] != '\0' ? LoadImageAsset(path, true, pool) : Handle<ImageAsset>();
        if (mask.Valid())
        {
            kind.mMask = mask;
        }
    };
    static const Row rows[] = {
        WithOlderRecord<&Self::mWait, 0>("WAIT", 1).Shown("", FieldType::Boolean).Flags(kSettingLowBit).WrittenAt(7),
        Setting<&Self::mFadeType>(kFDTP, FadeOutFadeIn)
            .Choices("Fade type", sFadeTypeNames)
            .Reads(
                [](Self& kind, const Row& self, const SettingIO& io, int index)
                {
                    // The older record tells the type by its colour's alpha.
                    if (CurrentForm(io))
                    {
                        Setting<&Self::mFadeType>(self.tag).read(kind, self, io, index);
                        return;
                    }
                    Color color;
                    if (io.archive->ReadValue(io.entry, color, 24))
                    {
                        kind.mFadeType = color.a != 0.0f ? FadeOut : FadeIn;
                    }
                }),
        WithOlderRecord<&Self::mDuration, 8>("FDWS").Shown("Fade duration", FieldType::Float).WrittenAt(1),
        // A current record without a colour reads as opaque black.
        ColorSetting<&Self::mTargetColor>("FDTC", Color::WHITE)
            .Shown("Target color", FieldType::Color)
            .When(kFDTP, kIfColored)
            .WrittenAt(2)
            .Reads(
                [](Self& kind, const Row& self, const SettingIO& io, int index)
                {
                    if (!CurrentForm(io))
                    {
                        WithOlderRecord<&Self::mTargetColor, 24>(self.tag).read(kind, self, io, index);
                    }
                    else if (!SettingCodec<Color>::Read(*io.archive, index, kind.mTargetColor))
                    {
                        kind.mTargetColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
                    }
                }),
        WithOlderRecord<&Self::mHoldTime, kOlderRecordKeeps>("FDHT")
            .Shown("Fade out hold time", FieldType::Float)
            .When(kFDTP, kIfOutIn)
            .WrittenAt(3),
        // An older record sets the flag from the mask it names (see the mask's row).
        WithOlderRecord<&Self::mUseMask, kOlderRecordKeeps>("FDM0")
            .Shown("Use fade mask", FieldType::Boolean)
            .Flags(kSettingLowBit)
            .WrittenAt(4),
        // The mask's path ("none" without a mask). A path that names no image that loads, or a record
        // without one, keeps the mask as it is.
        AssetPathSetting<kMaskPath, kLoadMask, kEditMask>("FDAI")
            .ShownAs("FDM1", "Fade mask texture", FieldType::AssetReference)
            .When("FDM0", kIfMask)
            .WrittenAt(8)
            .Resets([](Self& kind, const Row&) { kind.mMask = nullptr; }),
        WithOlderRecord<&Self::mReverse, 40>("FDRV")
            .Shown("Reverse", FieldType::Boolean)
            .When("FDM0", kIfMask)
            .Flags(kSettingLowBit)
            .WrittenAt(5),
        // A current record without the flag reads as clear.
        WithOlderRecord<&Self::mAnimateTint, 41, 0>("FDAT", 1)
            .Shown("Animate Tint", FieldType::Boolean)
            .When("FDM0", kIfMask)
            .Flags(kSettingLowBit)
            .WrittenAt(6),
    };
    static const SettingTable<Self> table(ActionFacts(kType), rows);
    return table;
}

float FadeScreenAction::ClockNow() const
{
    return static_cast<float>(ClockElapsed(GetPool(), GetClockID()));
}

void FadeScreenAction::Run()
{
    const int pool = GetPool();
    mStartTime = ClockNow();
    Handle<ScreenEffects> effects = EffectsOf(pool);
    Color color = mTargetColor;
    if (mFadeType == FadeIn && effects.Valid())
    {
        color = effects->GetCurrentFadeColor(GameSecondsSinceStart(pool));
        color.a = 0.0f;
    }
    mSecondFadeStarted = 0;
    if (effects.Valid())
    {
        effects->StartScreenFade(color, static_cast<float>(mDuration.Get(pool)), mMask, mReverse != 0,
                                 mAnimateTint != 0 && mMask.Valid());
    }
    // A fade out and in that is over as soon as it starts (no positive total time) is never updated, so
    // the fade back starts here rather than leaving the screen covered.
    if (mFadeType == FadeOutFadeIn && Complete())
    {
        StartSecondFade();
    }
}

void FadeScreenAction::StartSecondFade()
{
    Handle<ScreenEffects> effects = EffectsOf(GetPool());
    if (effects.Valid())
    {
        effects->StartScreenFade(Color(mTargetColor.r, mTargetColor.g, mTargetColor.b, 0.0f),
                                 static_cast<float>(mDuration.Get(GetPool())), mMask, mReverse == 0,
                                 mAnimateTint != 0 && mMask.Valid());
    }
    mSecondFadeStarted = 1;
}

void FadeScreenAction::Update()
{
    if (mFadeType != FadeOutFadeIn || mSecondFadeStarted != 0)
    {
        return;
    }
    const int pool = GetPool();
    const float now = ClockNow();
    const float firstOver =
        mStartTime + static_cast<float>(mDuration.Get(pool)) + static_cast<float>(mHoldTime.Get(pool));
    Handle<ScreenEffects> effects = EffectsOf(pool);
    // The screen fade runs on game time, whatever clock the sequence runs on: ask it at game time.
    if (firstOver < now && effects.Valid() && effects->GetPercentComplete(GameSecondsSinceStart(pool)) >= 1.0f)
    {
        StartSecondFade();
    }
}

bool FadeScreenAction::Complete()
{
    const int pool = GetPool();
    const float now = ClockNow();
    const float duration = static_cast<float>(mDuration.Get(pool));
    if (mFadeType == FadeOutFadeIn)
    {
        return mStartTime + 2.0f * duration + static_cast<float>(mHoldTime.Get(pool)) <= now;
    }
    return mStartTime + duration <= now;
}

Handle<StringObject> FadeScreenAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    const char* name = mFadeType >= 0 && mFadeType < 4 ? sFadeTypeNames[mFadeType] : "????";
    summary->Format("%s in %g seconds", name, mDuration.Get(GetPool()));
    return summary;
}
} // namespace Tvr
