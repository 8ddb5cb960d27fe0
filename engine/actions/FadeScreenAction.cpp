#include "engine/actions/FadeScreenAction.h"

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
constexpr int32_t kType = MakeTypeID("FDSC");
constexpr int32_t kWAIT = MakeTypeID("WAIT");
constexpr int32_t kFDTP = MakeTypeID("FDTP");
constexpr int32_t kFDWS = MakeTypeID("FDWS");
constexpr int32_t kFDTC = MakeTypeID("FDTC");
constexpr int32_t kFDHT = MakeTypeID("FDHT");
constexpr int32_t kFDM0 = MakeTypeID("FDM0");
constexpr int32_t kFDM1 = MakeTypeID("FDM1");
constexpr int32_t kFDRV = MakeTypeID("FDRV");
constexpr int32_t kFDAT = MakeTypeID("FDAT");
constexpr int32_t kFDAI = MakeTypeID("FDAI");

const int32_t kIfColored[] = {0, 2, 3};
const int32_t kIfOutIn[] = {3};
const int32_t kIfMask[] = {1};
const FieldInfo kFields[] = {
    MakeField(kWAIT, "", FieldType::Boolean),
    MakeField(kFDTP, "Fade type", FieldType::StringList, sFadeTypeNames, 4),
    MakeField(kFDWS, "Fade duration", FieldType::Float),
    MakeField(kFDTC, "Target color", FieldType::Color, nullptr, 0, kFDTP, kIfColored, 3),
    MakeField(kFDHT, "Fade out hold time", FieldType::Float, nullptr, 0, kFDTP, kIfOutIn, 1),
    MakeField(kFDM0, "Use fade mask", FieldType::Boolean),
    MakeField(kFDM1, "Fade mask texture", FieldType::AssetReference, nullptr, 0, kFDM0, kIfMask, 1),
    MakeField(kFDRV, "Reverse", FieldType::Boolean, nullptr, 0, kFDM0, kIfMask, 1),
    MakeField(kFDAT, "Animate Tint", FieldType::Boolean, nullptr, 0, kFDM0, kIfMask, 1),
};
const StructDescription sDescription = {kType, "Fade Screen", "Fades the screen out, in, or to a color.", 9, kFields};
const ActionDescription sInfo = {2, &sDescription, 3};

Handle<ScreenEffects> EffectsOf(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetScreenEffects() : Handle<ScreenEffects>();
}
} // namespace

FadeScreenAction::FadeScreenAction() : Action(kType, sInfo) {}

void FadeScreenAction::Init()
{
    mStartTime = -1.0f;
    mDuration = ValueReference(0.0);
    mTargetColor = Color::WHITE;
    mWait = 1;
    mMask = nullptr;
    mReverse = 0;
    mAnimateTint = 1;
    mFadeType = FadeOutFadeIn;
    mHoldTime = ValueReference(0.0);
    mUseMask = 0;
    mSecondFadeStarted = 0;
    MakeFields(sDescription);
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

FieldInstance* FadeScreenAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (fields == nullptr)
    {
        return nullptr;
    }
    FindField(fields, sDescription, kWAIT)->value.boolean = mWait != 0;
    FindField(fields, sDescription, kFDTP)->value.integer = mFadeType;
    mDuration.InitFieldInstance(FindField(fields, sDescription, kFDWS), &kFields[2]);
    FindField(fields, sDescription, kFDTC)->value.color = mTargetColor;
    mHoldTime.InitFieldInstance(FindField(fields, sDescription, kFDHT), &kFields[4]);
    FindField(fields, sDescription, kFDM0)->value.boolean = mUseMask != 0;
    FindField(fields, sDescription, kFDM1)->value.text = mMask.Valid() ? mMask->GetPath() : "";
    FindField(fields, sDescription, kFDRV)->value.boolean = mReverse != 0;
    FindField(fields, sDescription, kFDAT)->value.boolean = mAnimateTint != 0;
    return FieldsForInfo(duplicate);
}

void FadeScreenAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    const int pool = GetPool();
    mWait = FindField(fields, sDescription, kWAIT)->value.boolean ? 1 : 0;
    mFadeType = FindField(fields, sDescription, kFDTP)->value.integer;
    mDuration.UpdateByFieldInstance(FindField(fields, sDescription, kFDWS), &kFields[2], pool);
    mTargetColor = FindField(fields, sDescription, kFDTC)->value.color;
    mHoldTime.UpdateByFieldInstance(FindField(fields, sDescription, kFDHT), &kFields[4], pool);
    mUseMask = FindField(fields, sDescription, kFDM0)->value.boolean ? 1 : 0;
    mReverse = FindField(fields, sDescription, kFDRV)->value.boolean ? 1 : 0;
    mAnimateTint = FindField(fields, sDescription, kFDAT)->value.boolean ? 1 : 0;
    const char* path = FindField(fields, sDescription, kFDM1)->value.text;
    if (path != nullptr && path[0] != '\0')
    {
        Handle<ImageAsset> mask = LoadImageAsset(path, true, pool);
        if (mask.Valid())
        {
            mMask = mask;
        }
    }
}

void FadeScreenAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddActionEntry(archive, kType, parent);
    if (entry < 0)
    {
        return;
    }
    Archive& a = *archive.Get();
    a.AddValue(kFDTP, entry, mFadeType);
    AddChildValueReference(a, entry, kFDWS, mDuration);
    a.AddValue(kFDTC, entry, mTargetColor);
    AddChildValueReference(a, entry, kFDHT, mHoldTime);
    a.AddValue(kFDM0, entry, mUseMask);
    a.AddValue(kFDRV, entry, mReverse);
    a.AddValue(kFDAT, entry, mAnimateTint);
    a.AddValue(kWAIT, entry, mWait);
    const char* path = mMask.Valid() ? mMask->GetPath() : "none";
    a.Add(kFDAI, entry, path, std::strlen(path) + 1, true);
}

void FadeScreenAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    const Archive& a = *archive.Get();
    const int pool = GetPool();
    const bool current = a.FindChildIDByType(kFDTP, entry) >= 0;
    if (current)
    {
        mFadeType = ReadChildInt32(a, entry, kFDTP, FadeOutFadeIn);
        ReadChildValueReference(a, entry, kFDWS, mDuration, pool);
        mTargetColor = ReadChildColor(a, entry, kFDTC);
        ReadChildValueReference(a, entry, kFDHT, mHoldTime, pool);
        mUseMask = ReadChildBit(a, entry, kFDM0, 0);
        mReverse = ReadChildBit(a, entry, kFDRV, 0);
        mAnimateTint = ReadChildBit(a, entry, kFDAT, 0);
        mWait = ReadChildBit(a, entry, kWAIT, 1);
    }
    else if (a.GetLength(entry) > 0)
    {
        // The older fixed record; a field is read only when it lies wholly inside the data.
        a.ReadValue(entry, mWait, 0);
        ValueReference::Info duration;
        if (a.ReadValue(entry, duration, 8))
        {
            mDuration.DeserializeFromInfo(duration, pool);
        }
        if (a.ReadValue(entry, mTargetColor, 24))
        {
            mFadeType = mTargetColor.a != 0.0f ? FadeOut : FadeIn;
        }
        a.ReadValue(entry, mReverse, 40);
        a.ReadValue(entry, mAnimateTint, 41);
    }
    std::string path;
    if (a.ReadString(a.FindChildIDByType(kFDAI, entry), path) && !path.empty() && path != "none")
    {
        Handle<ImageAsset> mask = LoadImageAsset(path.c_str(), false, pool);
        if (mask.Valid())
        {
            mMask = mask;
        }
        if (!current)
        {
            mUseMask = mMask.Valid() ? 1 : 0;
        }
    }
}

Handle<StringObject> FadeScreenAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    const char* name = mFadeType >= 0 && mFadeType < 4 ? sFadeTypeNames[mFadeType] : "????";
    summary->Format("%s in %g seconds", name, mDuration.Get(GetPool()));
    return summary;
}
} // namespace Tvr
