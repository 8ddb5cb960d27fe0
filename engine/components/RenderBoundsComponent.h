#pragma once

#include "engine/components/ComponentKind.h"
#include "engine/core/Color.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Vector2.h"
#include "engine/scene/ComponentInterfaces.h"

#include <cstdint>

namespace Tvr
{
// Makes the editor draw its object's bounds outline and lets the editor's bounds tools edit the bounds.
// Only the edit mode is stored; the drawing settings are the editor's to set each session, and the
// component is left out of archives made for play, so an exported game never carries it.
class RenderBoundsComponent : public ComponentKind<RenderBoundsComponent, MakeTypeID("RBND")>, public BoundsOutline
{
public:
    // Both bases name the identifier; they agree.
    static constexpr uint32_t kTypeIdentifier = BoundsOutline::kTypeIdentifier;
    // The default outline width, in screen pixels (the editor divides it by the view's zoom).
    static constexpr float sWidth = 1.0f;
    // The edit mode the image processor gives to bounds of exactly four points: edited corner by corner.
    static constexpr int32_t kFourCornerBoundsMode = 4;

    // Editor documents: one entry whose single payload byte is the edit mode. For play: nothing, -1.
    // Reading, the edit mode becomes the entry's first payload byte, read as a signed byte; an entry
    // without a payload keeps the current mode.
    static const SettingTable<RenderBoundsComponent>& Settings();
    void Init() override;
    void Shutdown() override;

    float GetWidth() const { return mWidth; }
    void SetWidth(float width) override { mWidth = width; }
    int32_t GetMeshFrame() const { return mMeshFrame; }
    void SetMeshFrame(int32_t frame) { mMeshFrame = frame; }
    const Color& GetColor() const { return mColor; }
    void SetColor(const Color& color) override { mColor = color; }
    int32_t GetBoundsMode() const { return mBoundsMode; }
    void SetBoundsMode(int32_t mode) { mBoundsMode = mode; }
    bool GetOnlyWhenSelected() const { return mOnlyWhenSelected; }
    void SetOnlyWhenSelected(bool onlyWhenSelected) override { mOnlyWhenSelected = onlyWhenSelected; }
    // Two pairs of factors the editor's bounds tools apply to the drawn size and scale; (1, 1) for a new
    // component and never stored.
    Vector2 GetSizeFactors() const { return mSizeFactors; }
    void SetSizeFactors(Vector2 factors) { mSizeFactors = factors; }
    Vector2 GetScaleFactors() const { return mScaleFactors; }
    void SetScaleFactors(Vector2 factors) { mScaleFactors = factors; }

private:
    float mWidth = sWidth;
    // The time manager's frame number of the last outline mesh build; -1 = never built.
    int32_t mMeshFrame = -1;
    Color mColor = Color::WHITE;
    // 0 shows no bound handles; 2, 3 and 4 pick editing behaviours of the bounds tools.
    int32_t mBoundsMode = 0;
    bool mOnlyWhenSelected = true;
    Vector2 mSizeFactors = Vector2::ONE;
    Vector2 mScaleFactors = Vector2::ONE;
};
} // namespace Tvr
