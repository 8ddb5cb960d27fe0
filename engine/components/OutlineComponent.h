#pragma once

#include "engine/components/ComponentKind.h"
#include "engine/core/Color.h"
#include "engine/data/ValueReference.h"

namespace Tvr
{
// Asks the renderer to draw the object with an outline and/or a drop shadow, optionally including its
// children. Width, angle, offset and softness may be linked to variables.
class OutlineComponent : public ComponentKind<OutlineComponent, MakeTypeID("OUTL")>
{
public:
    // Reading a record, every missing setting gives its default.
    static const SettingTable<OutlineComponent>& Settings();

    void SetOutline(bool on, const Color& color, float width);
    // Softness keeps its value, a variable link included.
    void SetDropShadow(bool on, const Color& color, float angle, float offset);

    bool GetOutline() const { return mOutline; }
    ValueReference& GetWidth() { return mWidth; }
    const Color& GetOutlineColor() const { return mOutlineColor; }
    bool GetDropShadow() const { return mDropShadow; }
    const Color& GetShadowColor() const { return mShadowColor; }
    ValueReference& GetAngle() { return mAngle; }
    ValueReference& GetOffset() { return mOffset; }
    ValueReference& GetSoftness() { return mSoftness; }
    bool GetIncludeChildren() const { return mIncludeChildren; }
    void SetIncludeChildren(bool include) { mIncludeChildren = include; }

private:
    bool mOutline = true;
    ValueReference mWidth;
    Color mOutlineColor = Color::WHITE;
    bool mDropShadow = false;
    Color mShadowColor = Color::WHITE;
    ValueReference mAngle;
    ValueReference mOffset;
    ValueReference mSoftness;
    bool mIncludeChildren = false;
};
} // namespace Tvr
