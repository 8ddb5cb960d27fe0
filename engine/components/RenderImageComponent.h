#pragma once

#include "engine/components/ComponentKind.h"
#include "engine/components/ComponentRoles.h"
#include "engine/core/Color.h"
#include "engine/core/EventManager.h"
#include "engine/core/Handle.h"
#include "engine/core/StringObject.h"
#include "engine/core/Vector2.h"
#include "engine/data/ValueReference.h"

#include <cstdint>
#include <memory>

namespace Tvr
{
class ImageAsset;

// Shows one image on its object: its size, tint, opacity, blending and filtering, an optional nine-slice
// layout, and a texture mapping (offset and scale, or a sprite-sheet cell by index) whose numbers may be
// linked to variables. It draws nothing itself: the image processor builds and draws the mesh, and the
// three frame stamps below tell it what to rebuild. In the editor the component also follows changes of
// its image file and shows the image's pixel size as a label.
class RenderImageComponent : public ComponentKind<RenderImageComponent, MakeTypeID("RDIM")>,
                             public TintTarget,
                             public ImageTarget
{
public:
    static constexpr uint32_t kTypeIdentifier = ImageTarget::kTypeIdentifier;
    // Follows the asset-changed events of one image for its component (editor instances only).
    class ImageChangedEventReceiver : public EventManager::EventReceiver
    {
    public:
        ~ImageChangedEventReceiver() override;
        void Init() override {}
        void Shutdown() override {}
        // The image's unique identifier; 0 without an image.
        uint64_t GetEventIdentifier() const override;
        // Tells the component, when it still exists, that its image was reloaded.
        void ReceiveEvent(Handle<Event> event) override;

        Handle<ImageAsset> image;
        uint64_t component = 0;
    };

    // An entry without 'COLR' is the older single-record form.
    static const SettingTable<RenderImageComponent>& Settings();
    void Init() override;
    void Shutdown() override;

    // Reads the older form from the entry's own payload; the display size it holds ((0, 0) when the
    // payload is missing or shorter than its layout).
    Vector2 LegacyDeserialize(Handle<Archive> archive, int entry);

    /* Image and size */
    // Nothing when the image is the one shown already.
    void SetImage(const Handle<ImageAsset>& image) override;
    // Ignored when the new size matches the current one (squared lengths within 1e-5, so a swapped
    // non-square size counts as no change).
    void SetSize(const Vector2& size);
    // The authored size; the image's pixel size when a part of it is not positive.
    Vector2 GetAuthoredImageSize() const;
    // The image was reloaded.
    void ImageSizeChanged();

    /* Nine slice */
    void NinePatchUpdated();
    void SetNinePatch(bool nineSlice);
    // Copies the four references and stamps the change; the borders are not recomputed.
    void SetNinePatchBorder(const ValueReference& left, const ValueReference& right, const ValueReference& top,
                            const ValueReference& bottom);

    /* Texture mapping */
    // Both switch cell mapping off first (current cell a plain -1).
    void SetUVOffset(const Vector2& offset);
    void SetUVScale(const Vector2& scale);
    // Derives offset, scale and display size from the cell settings; the image processor calls it every
    // frame before drawing.
    void UpdateCellMapping();

    const Handle<ImageAsset>& GetImage() const { return mImage; }
    const Color& GetTint() const { return mTint; }
    void SetTint(const Color& tint) { mTint = tint; }
    int32_t GetBlending() const { return mBlending; }
    void SetBlending(int32_t blending) { mBlending = blending; }
    int32_t GetFiltering() const { return mFiltering; }
    void SetFiltering(int32_t filtering) { mFiltering = filtering; }
    bool GetNinePatch() const { return mNineSlice; }
    float GetOpacity() const override { return mOpacity; }
    void SetOpacity(float opacity) override { mOpacity = opacity; }
    // The slice and mapping values below are kept apart from the component while they hold their neutral
    // literals (most images use neither): asking for one of them makes the set.
    ValueReference& GetLeftSlice() { return EditValues().leftSlice; }
    ValueReference& GetRightSlice() { return EditValues().rightSlice; }
    ValueReference& GetTopSlice() { return EditValues().topSlice; }
    ValueReference& GetBottomSlice() { return EditValues().bottomSlice; }
    // Left, 1 - bottom, 1 - right, top, in texture space.
    const float* GetNinePatchBorders() const { return mBorders; }
    int32_t GetMeshFrame() const { return mMeshFrame; }
    void SetMeshFrame(int32_t frame) { mMeshFrame = frame; }
    int32_t GetNinePatchFrame() const { return mNineSliceFrame; }
    int32_t GetSizeFrame() const { return mSizeFrame; }
    ValueReference& GetOffsetX() { return EditValues().offsetX; }
    ValueReference& GetOffsetY() { return EditValues().offsetY; }
    ValueReference& GetScaleX() { return EditValues().scaleX; }
    ValueReference& GetScaleY() { return EditValues().scaleY; }
    ValueReference& GetCellSizeX() { return EditValues().cellSizeX; }
    ValueReference& GetCellSizeY() { return EditValues().cellSizeY; }
    ValueReference& GetCurrentCell() { return EditValues().currentCell; }
    // Whether the slice and mapping values are held: without them they are all neutral (slices and offsets
    // 0, scales 1, no cells, current cell -1), which a reader may take without asking for them.
    bool HasTextureValues() const { return mValues != nullptr; }
    const Vector2& GetSize() const { return mSize; }
    const Vector2& GetDrawOffset() const { return mDrawOffset; }
    void SetDrawOffset(const Vector2& offset) { mDrawOffset = offset; }
    const Vector2& GetAuthoredSize() const { return mAuthoredSize; }
    bool GetSizeFollowsImage() const { return mSizeFollowsImage; }
    bool GetEmbedded() const { return mEmbedded; }
    bool GetCustomMapping() const { return mCustomMapping; }
    // Editor instances only; empty in a player.
    const Handle<StringObject>& GetDimensionsLabel() const;
    const Handle<ImageChangedEventReceiver>& GetReceiver() const;
    // The level-0 pixel size of the image; zero while none is set or it is still loading.
    Vector2 PixelSize() const;

    /* Tint, for animations of the object's colour */
    Color GetTintColor() const override { return mTint; }
    void SetTintColor(const Color& color) override { mTint = color; }

private:
    // The nine-slice and texture-mapping values, as authored.
    struct TextureValues
    {
        ValueReference leftSlice;
        ValueReference rightSlice;
        ValueReference topSlice;
        ValueReference bottomSlice;
        ValueReference offsetX;
        ValueReference offsetY;
        ValueReference scaleX{1.0};
        ValueReference scaleY{1.0};
        ValueReference cellSizeX;
        ValueReference cellSizeY;
        ValueReference currentCell{-1.0};
    };
    // The row of one slice or mapping value: read only from a record of the current form, where a missing
    // or short entry is the literal 0, linked to no variable.
    template <ValueReference TextureValues::*Value>
    static SettingRow<RenderImageComponent> TextureSetting(SettingTag tag);
    // The values held, or the neutral set.
    const TextureValues& ReadValues() const;
    TextureValues& EditValues();
    // Lets the values go when all of them are neutral again (after reading a file or the editor's fields).
    void DropNeutralValues();

    // The authored size, else the image's pixel size, else the display size.
    Vector2 ReferenceSize() const;
    int32_t CurrentFrame() const;
    void FormatLabel();
    // The rule applied after reading: on when any mapping value is linked or differs from neutral.
    void DeriveCustomMapping();

    Handle<ImageAsset> mImage;
    Color mTint = Color::WHITE;
    int32_t mBlending = 1;
    int32_t mFiltering = 0;
    bool mNineSlice = false;
    float mOpacity = 1.0f;
    float mBorders[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t mMeshFrame = -1;
    int32_t mNineSliceFrame = -1;
    int32_t mSizeFrame = 0;
    Vector2 mSize;
    Vector2 mDrawOffset;
    Vector2 mAuthoredSize;
    bool mSizeFollowsImage = false;
    bool mEmbedded = false;
    bool mCustomMapping = false;
    std::unique_ptr<TextureValues> mValues;
    // The editor's own parts: the receiver that follows changes of the image asset, and the inspector's size
    // label. Only the editor build has them (its player instances carry the empty pointer): a player's
    // components, thousands in a large scene, are 160 bytes without the pointer, 168 with the allocator's
    // header instead of 176.
    struct EditorParts
    {
        Handle<ImageChangedEventReceiver> receiver;
        Handle<StringObject> dimensionsLabel;
    };
    // Null without them, always in the player build.
    EditorParts* Parts() const;
#ifdef TVR_EDITOR_BUILD
    std::unique_ptr<EditorParts> mEditorParts;
#endif
};
} // namespace Tvr
