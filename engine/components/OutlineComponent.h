#pragma once

#include "engine/components/ComponentFields.h"
#include "engine/components/GameComponentKind.h"
#include "engine/core/Color.h"
#include "engine/data/ValueReference.h"

namespace Tvr
{
// Asks the renderer to draw the object with an outline and/or a drop shadow, optionally including its
// children. Width, angle, offset and softness may be linked to variables.
class OutlineComponent : public GameComponentKind<OutlineComponent, MakeTypeID("OUTL")>
{
public:
    OutlineComponent();
    ~OutlineComponent() override;
    void Init() override;
    void Shutdown() override;

    FieldInstance* GetInfo(bool duplicate) override;
    void UpdateInfo(const FieldInstance* fields) override;
    const StructDescription* Describe() override;

    int Serialize(Handle<Archive> archive, int parent, bool forPlay) const override;
    // Every missing setting gives its default.
    void Deserialize(Handle<Archive> archive, int entry) override;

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
    void SetDefaults();

    bool mOutline = true;
    ValueReference mWidth;
    Color mOutlineColor = Color::WHITE;
    bool mDropShadow = false;
    Color mShadowColor = Color::WHITE;
    ValueReference mAngle;
    ValueReference mOffset;
    ValueReference mSoftness;
    bool mIncludeChildren = false;
    ComponentFields mFields;
};
} // namespace Tvr
