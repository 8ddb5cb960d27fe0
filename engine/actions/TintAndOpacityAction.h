#pragma once

#include "engine/data/ValueReference.h"
#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
// Colours or fades every image, text box and path of an object, or saves the colour and opacity of the
// first of them (images before text boxes before paths) into the same fields. Completes at once.
class TintAndOpacityAction : public ActionKind<TintAndOpacityAction, MakeTypeID("ATNT")>
{
public:
    static const SettingTable<TintAndOpacityAction>& Settings();

    void Run() override;

    Handle<StringObject> GetSummary() override;

    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }
    void SetSwitches(bool tint, bool opacity)
    {
        mTint = tint;
        mOpacity = opacity;
    }
    ValueReference& GetRed() { return mRed; }
    ValueReference& GetGreen() { return mGreen; }
    ValueReference& GetBlue() { return mBlue; }
    ValueReference& GetAlpha() { return mAlpha; }
    ValueReference& GetOpacityValue() { return mOpacityValue; }
    int32_t GetMode() const { return mMode; }
    // 0 sets, 1 saves.
    void SetMode(int32_t mode) { mMode = mode; }

private:
    Handle<GameObjectReference> mTarget;
    bool mTint = false;
    ValueReference mRed;
    ValueReference mGreen;
    ValueReference mBlue;
    ValueReference mAlpha;
    bool mOpacity = false;
    ValueReference mOpacityValue;
    int32_t mMode = 0;
};
} // namespace Tvr
