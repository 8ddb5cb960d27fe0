#include "engine/components/RenderImageComponent.h"
// Sections: settings, receiver, lifecycle, archive form, image and size, nine slice, mapping.

#include "engine/app/AppRoot.h"
#include "engine/assets/ImageAsset.h"
#include "engine/components/ComponentArchive.h"
#include "engine/components/HitRegionComponent.h"
#include "engine/components/LiveObjects.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/ObjectTracker.h"
#include "engine/sequence/Action.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

namespace Tvr
{
namespace
{
/* [SECTION] Settings */

constexpr int32_t kFieldCustom = MakeTypeID("RDCM");
constexpr int32_t kFieldCell = MakeTypeID("CIDX");

const char* const kBlendings[] = {"Opaque", "Alpha", "Additive", "Inverse", "Multiply", "Screen", "Overlay"};
const char* const kFilterings[] = {"Smooth", "Pixelated"};
const int32_t kOn[] = {1};

/* Archive tags */
constexpr int kTagTint = MakeTypeID("COLR");
constexpr int kTagNineSlice = MakeTypeID("NPCH");
constexpr int kTagLeft = MakeTypeID("NPBL");
constexpr int kTagRight = MakeTypeID("NPBR");
constexpr int kTagTop = MakeTypeID("NPBT");
constexpr int kTagBottom = MakeTypeID("NPBB");
constexpr int kTagOffsetX = MakeTypeID("UVOX");
constexpr int kTagOffsetY = MakeTypeID("UVOY");
constexpr int kTagScaleX = MakeTypeID("UVSX");
constexpr int kTagScaleY = MakeTypeID("UVSY");
constexpr int kTagCellX = MakeTypeID("CELX");
constexpr int kTagCellY = MakeTypeID("CELY");
constexpr int kTagCell = MakeTypeID("CIDX");
constexpr int kTagSize = MakeTypeID("SIZE");
constexpr int kTagAuthoredSize = MakeTypeID("AISZ");
constexpr int kTagSizeFollowsImage = MakeTypeID("SZMI");
constexpr int kTagBlending = MakeTypeID("BLND");
constexpr int kTagFiltering = MakeTypeID("FILT");
constexpr int kTagOpacity = MakeTypeID("OPCY");
constexpr int kTagKeepBounds = MakeTypeID("TSZB");
constexpr int kTagImagePath = MakeTypeID("RIPI");
constexpr int kTagImageData = MakeTypeID("RIDA");

constexpr uint64_t kShortLegacyRecord = 112;
constexpr uint64_t kLongLegacyRecord = 160;

// Two sizes are the same when their squared lengths differ by less than 1e-5.
bool SameSize(const Vector2& a, const Vector2& b)
{
    return std::fabs(a.LengthSquared() - b.LengthSquared()) < 1e-5f;
}

// A cell index as an integer; a value no integer holds is no cell.
int32_t TruncateCell(double value)
{
    if (!(value > -2147483648.0 && value < 2147483648.0))
    {
        return -1;
    }
    return static_cast<int32_t>(value);
}

bool Positive(const Vector2& size)
{
    return size.x > 0.0f && size.y > 0.0f;
}

bool InEditor(int pool)
{
    const Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() && root->GetMode() == AppRoot::Mode::Editor;
}
} // namespace

// A scene of many pictures holds one of these for each: on a 64-bit system 160 bytes in a player (168 with the
// allocator's header), the editor build's eight more for its own parts.
#ifdef TVR_EDITOR_BUILD
static_assert(sizeof(void*) != 8 || sizeof(RenderImageComponent) <= 168, "an image component outgrew its layout");
#else
static_assert(sizeof(void*) != 8 || sizeof(RenderImageComponent) <= 160, "an image component outgrew its layout");
#endif

/* [SECTION] Receiver */

RenderImageComponent::ImageChangedEventReceiver::~ImageChangedEventReceiver() = default;

uint64_t RenderImageComponent::ImageChangedEventReceiver::GetEventIdentifier() const
{
    return image.Valid() ? image->GetUniqueID() : 0;
}

void RenderImageComponent::ImageChangedEventReceiver::ReceiveEvent(Handle<Event>)
{
    // Found under the tracker's lock, called outside it: the component may create objects while it updates.
    const Handle<RenderImageComponent> target = FindLiveObject<RenderImageComponent>(component);
    if (target.Valid())
    {
        target->ImageSizeChanged();
    }
}

/* [SECTION] Lifecycle */

template <ValueReference RenderImageComponent::TextureValues::*Value>
SettingRow<RenderImageComponent> RenderImageComponent::TextureSetting(SettingTag tag)
{
    using Kind = RenderImageComponent;
    using Row = SettingRow<Kind>;
    Row row = CustomSetting<Kind>(tag);
    // A new component holds the neutral set, kept apart until a value leaves it.
    row.reset = [](Kind& kind, const Row&) { kind.mValues.reset(); };
    row.write = [](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t entryTag)
    { return SettingCodec<ValueReference>::Write(*io.archive, parent, entryTag, kind.ReadValues().*Value); };
    row.read = [](Kind& kind, const Row&, const SettingIO& io, int index)
    {
        if (io.archive->FindChildIDByType(kTagTint, io.entry) < 0)
        {
            return;
        }
        ValueReference& value = kind.EditValues().*Value;
        if (!SettingCodec<ValueReference>::Read(*io.archive, index, value, io.pool))
        {
            value = ValueReference(0.0);
        }
    };
    row.show = [](const Kind& kind, const Row& self, FieldInstance& field, int)
    { (kind.ReadValues().*Value).InitFieldInstance(&field, &self.field); };
    row.apply = [](Kind& kind, const Row& self, const FieldInstance& field, int pool)
    { (kind.EditValues().*Value).UpdateByFieldInstance(&field, &self.field, pool); };
    return row;
}

const SettingTable<RenderImageComponent>& RenderImageComponent::Settings()
{
    using Kind = RenderImageComponent;
    using Row = SettingRow<Kind>;
    using Values = TextureValues;
    static constexpr auto kImagePath = [](const Kind& kind) -> const char*
    { return kind.mImage.Valid() && !kind.mEmbedded ? kind.mImage->GetPath() : ""; };
    static constexpr auto kLoadImage = [](Kind& kind, const char* path, const SettingIO& io)
    {
        kind.SetImage(LoadImageAsset(path, false, io.pool));
        kind.mEmbedded = false;
    };
    static constexpr auto kEditImage = [](Kind& kind, const char* path, int pool)
    {
        const Handle<ImageAsset> image =
            path != nullptr && path[0] != '\0' ? LoadImageAsset(path, true, pool) : Handle<ImageAsset>();
        if (image.Valid())
        {
            kind.SetImage(image);
        }
    };
    // Plain settings are read only from a record of the current form; the older one has its own row.
    static const Row rows[] = {
        // The image by its path ("none" when embedded or without one), written after the settings; the field
        // shows the path of whatever image the component has.
        AssetPathSetting<kImagePath, kLoadImage, kEditImage>(kTagImagePath)
            .ShownAs("RDIP", "Image", FieldType::AssetReference)
            .WrittenAt(20)
            .Shows([](const Kind& kind, const Row&, FieldInstance& field, int)
                   { field.value.text = kind.mImage.Valid() ? kind.mImage->GetPath() : ""; })
            // Put back without a path: the component had no image from a file then, so one from a file
            // goes (an embedded image, which shows no path either, stays).
            .Restores(
                [](Kind& kind, const Row&, const FieldInstance& field, int pool)
                {
                    if (field.value.text != nullptr && field.value.text[0] != '\0')
                    {
                        kEditImage(kind, field.value.text, pool);
                    }
                    else if (kind.mImage.Valid() && kind.mImage->GetPath() != nullptr &&
                             kind.mImage->GetPath()[0] != '\0')
                    {
                        kind.SetImage(Handle<ImageAsset>());
                    }
                }),
        CustomSetting<Kind>(0)
            .ShownAs("RDLB", "Dimensions", FieldType::Label)
            .Shows(
                [](const Kind& kind, const Row&, FieldInstance& field, int)
                {
                    const Handle<StringObject>& label = kind.GetDimensionsLabel();
                    field.value.text = label.Valid() ? label->CString() : "";
                }),
        ColorSetting<&Kind::mTint>(kTagTint, Color::WHITE)
            .ShownAs("RDCL", "Tint", FieldType::Color)
            .Flags(kSettingKeepWhenMissing)
            .WrittenAt(0),
        Setting<&Kind::mOpacity>(kTagOpacity, 1.0)
            .ShownAs("RDOP", "Opacity", FieldType::Float)
            .Range(0.0f, 1.0f, 0.01f)
            .WrittenAt(18)
            .Reads(ReadInCurrentForm<kTagTint, &Setting<&Kind::mOpacity>>),
        Setting<&Kind::mBlending>(kTagBlending, 1.0)
            .ShownAs("RDBO", "Blending", FieldType::StringList)
            .ChoicesOf(kBlendings, 7)
            .WrittenAt(16)
            .Reads(ReadInCurrentForm<kTagTint, &Setting<&Kind::mBlending>>),
        Setting<&Kind::mFiltering>(kTagFiltering)
            .ShownAs("RDFL", "Filtering", FieldType::StringList)
            .ChoicesOf(kFilterings, 2)
            .WrittenAt(17)
            .Reads(ReadInCurrentForm<kTagTint, &Setting<&Kind::mFiltering>>),
        // An edit stamps the change for the image processor.
        LowBitFlagSetting<&Kind::mNineSlice>(kTagNineSlice)
            .ShownAs("RDNP", "Nine Slice", FieldType::Boolean)
            .WrittenAt(1)
            .Reads(ReadInCurrentForm<kTagTint, &LowBitFlagSetting<&Kind::mNineSlice>>)
            .Applies([](Kind& kind, const Row&, const FieldInstance& field, int)
                     { kind.SetNinePatch(field.value.boolean); }),
        TextureSetting<&Values::leftSlice>(kTagLeft)
            .ShownAs("RDLS", "Left Slice", FieldType::Float)
            .When("RDNP", kOn)
            .WrittenAt(2),
        TextureSetting<&Values::rightSlice>(kTagRight)
            .ShownAs("RDRS", "Right Slice", FieldType::Float)
            .When("RDNP", kOn)
            .WrittenAt(3),
        TextureSetting<&Values::topSlice>(kTagTop)
            .ShownAs("RDTS", "Top Slice", FieldType::Float)
            .When("RDNP", kOn)
            .WrittenAt(4),
        TextureSetting<&Values::bottomSlice>(kTagBottom)
            .ShownAs("RDBS", "Bottom Slice", FieldType::Float)
            .When("RDNP", kOn)
            .WrittenAt(5),
        // Derived from the mapping values once a record is read, never stored; an edit is taken with the
        // current cell, below.
        CustomSetting<Kind>(0)
            .ShownAs(kFieldCustom, "Custom Mapping", FieldType::Boolean)
            .Resets([](Kind& kind, const Row&) { kind.mCustomMapping = false; })
            .Shows([](const Kind& kind, const Row&, FieldInstance& field, int)
                   { field.value.boolean = kind.mCustomMapping; }),
        TextureSetting<&Values::offsetX>(kTagOffsetX)
            .ShownAs("RDOX", "Offset X", FieldType::Float)
            .When(kFieldCustom, kOn)
            .WrittenAt(6),
        TextureSetting<&Values::offsetY>(kTagOffsetY)
            .ShownAs("RDOY", "Offset Y", FieldType::Float)
            .When(kFieldCustom, kOn)
            .WrittenAt(7),
        TextureSetting<&Values::scaleX>(kTagScaleX)
            .ShownAs("RDSX", "Scale X", FieldType::Float)
            .When(kFieldCustom, kOn)
            .WrittenAt(8),
        TextureSetting<&Values::scaleY>(kTagScaleY)
            .ShownAs("RDSY", "Scale Y", FieldType::Float)
            .When(kFieldCustom, kOn)
            .WrittenAt(9),
        Decoration<Kind>("HZRL", "-", FieldType::HorizontalRule).When(kFieldCustom, kOn),
        TextureSetting<&Values::cellSizeX>(kTagCellX)
            .ShownAs("CELX", "Cell Size X", FieldType::Float)
            .When(kFieldCustom, kOn)
            .WrittenAt(10),
        TextureSetting<&Values::cellSizeY>(kTagCellY)
            .ShownAs("CELY", "Cell Size Y", FieldType::Float)
            .When(kFieldCustom, kOn)
            .WrittenAt(11),
        // The last field: an edit ends here with the custom-mapping flag, the borders and the cell mapping.
        TextureSetting<&Values::currentCell>(kTagCell)
            .ShownAs(kFieldCell, "Current Cell", FieldType::Float)
            .When(kFieldCustom, kOn)
            .WrittenAt(12)
            .Applies(
                [](Kind& kind, const Row& self, const FieldInstance& field, int pool)
                {
                    const StructDescription& description = *Settings().Description();
                    const FieldInstance& custom =
                        *(&field - (GetFieldIndex(description, kFieldCell) - GetFieldIndex(description, kFieldCustom)));
                    const bool wasCustom = kind.mCustomMapping;
                    kind.mCustomMapping = custom.value.boolean;
                    TextureValues& values = kind.EditValues();
                    const int32_t previousCell = TruncateCell(values.currentCell.Get(pool));
                    values.currentCell.UpdateByFieldInstance(&field, &self.field, pool);
                    if (wasCustom && !kind.mCustomMapping)
                    {
                        values.currentCell = ValueReference(-1.0);
                    }
                    kind.NinePatchUpdated();
                    kind.UpdateCellMapping();
                    // Leaving cell mapping puts the whole image back at its own size.
                    if (values.currentCell.Get(pool) < 0.0 && previousCell >= 0)
                    {
                        values.offsetX.Set(0.0, pool);
                        values.offsetY.Set(0.0, pool);
                        values.scaleX.Set(1.0, pool);
                        values.scaleY.Set(1.0, pool);
                        const Vector2 size = kind.GetAuthoredImageSize();
                        if (Positive(size))
                        {
                            kind.SetSize(size);
                        }
                    }
                    kind.DropNeutralValues();
                }),
        // An image kept in the document itself, as PNG bytes; read after the path, which it overrides.
        CustomSetting<Kind>(kTagImageData)
            .WrittenAt(21)
            .Resets([](Kind& kind, const Row&) { kind.mEmbedded = false; })
            .Writes(
                [](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t tag)
                {
                    if (!kind.mEmbedded || !kind.mImage.Valid())
                    {
                        return -1;
                    }
                    uint8_t* png = nullptr;
                    size_t size = 0;
                    kind.mImage->CompressPNG(&png, size);
                    const int added = png != nullptr && size > 0 ? io.archive->Add(tag, parent, png, size, true) : -1;
                    delete[] png;
                    return added;
                })
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int index)
                {
                    if (index < 0 || io.archive->GetLength(index) == 0)
                    {
                        return;
                    }
                    Handle<ImageAsset> embedded(ObjectTracker::CreateObject<ImageAsset>(io.pool));
                    embedded->DecodeRawData(static_cast<const uint8_t*>(io.archive->Get(index)),
                                            static_cast<int>(io.archive->GetLength(index)));
                    kind.SetImage(embedded);
                    kind.mEmbedded = true;
                }),
        // The older form: one record as the entry's own payload, read once the image is set.
        CustomSetting<Kind>(static_cast<int32_t>(kTypeIdentifier))
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int)
                {
                    if (io.archive->FindChildIDByType(kTagTint, io.entry) >= 0)
                    {
                        return;
                    }
                    kind.SetSize(kind.LegacyDeserialize(io.archive, io.entry));
                    kind.mOpacity = 1.0f;
                    kind.EditValues().currentCell = ValueReference(-1.0);
                }),
        // The display size; in the editor an image the size followed when it was written gives its own pixel
        // size instead (the file may have changed since).
        CustomSetting<Kind>(kTagSize)
            .WrittenAt(13)
            .Resets([](Kind& kind, const Row&) { kind.mSize = Vector2::ZERO; })
            .Writes([](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t tag)
                    { return io.archive->AddValue(tag, parent, kind.mSize); })
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int index)
                {
                    if (io.archive->FindChildIDByType(kTagTint, io.entry) < 0)
                    {
                        return;
                    }
                    Vector2 size;
                    io.archive->ReadValue(index, size);
                    if (!InEditor(io.pool))
                    {
                        kind.mSize = size;
                        return;
                    }
                    // Whether the size followed the image is what the record says, not what setting the image
                    // just derived: an image already loaded would otherwise take its pixel size over the
                    // stored one, and the next save would lose every sized or sliced image's size.
                    const int stored = io.archive->FindChildIDByType(kTagSizeFollowsImage, io.entry);
                    uint8_t follows = 0;
                    kind.mSizeFollowsImage = stored >= 0 ? io.archive->ReadValue(stored, follows) && (follows & 1) != 0
                                                         : size == Vector2::ZERO;
                    const Vector2 pixels = kind.PixelSize();
                    if (kind.mSizeFollowsImage && kind.mImage.Valid() && (pixels.x != 0.0f || pixels.y != 0.0f))
                    {
                        kind.mSize = pixels;
                    }
                    else
                    {
                        kind.mSize = size;
                    }
                }),
        // The authored size; the editor keeps the one its image just gave.
        CustomSetting<Kind>(kTagAuthoredSize)
            .WrittenAt(14)
            .Resets([](Kind& kind, const Row&) { kind.mAuthoredSize = Vector2::ZERO; })
            .Writes([](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t tag)
                    { return io.archive->AddValue(tag, parent, kind.mAuthoredSize); })
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int index)
                {
                    if (io.archive->FindChildIDByType(kTagTint, io.entry) < 0)
                    {
                        return;
                    }
                    Vector2 authored;
                    io.archive->ReadValue(index, authored);
                    if (!InEditor(io.pool) || kind.mAuthoredSize == Vector2::ZERO)
                    {
                        kind.mAuthoredSize = authored;
                    }
                }),
        // Written for other readers; this one derives it from the image set.
        CustomSetting<Kind>(kTagSizeFollowsImage)
            .WrittenAt(15)
            .Resets([](Kind& kind, const Row&) { kind.mSizeFollowsImage = false; })
            .Writes([](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t tag)
                    { return io.archive->AddFlag(tag, parent, kind.mSizeFollowsImage); }),
        // Always written set: the stored bounds stay for the first frame instead of being rebuilt from the
        // display size.
        CustomSetting<Kind>(kTagKeepBounds)
            .WrittenAt(19)
            .Writes([](const Kind&, const Row&, const SettingIO& io, int parent, int32_t tag)
                    { return io.archive->AddFlag(tag, parent, true); })
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int index)
                {
                    uint8_t keep = 0;
                    if (io.archive->FindChildIDByType(kTagTint, io.entry) >= 0 && io.archive->ReadValue(index, keep) &&
                        (keep & 1) != 0)
                    {
                        kind.mSizeFrame = kind.CurrentFrame();
                        kind.mMeshFrame = kind.mSizeFrame;
                    }
                }),
        // Not a setting: once read, the borders and the custom-mapping flag follow the values.
        CustomSetting<Kind>(static_cast<int32_t>(kTypeIdentifier))
            .Reads(
                [](Kind& kind, const Row&, const SettingIO&, int)
                {
                    kind.NinePatchUpdated();
                    kind.DeriveCustomMapping();
                    kind.DropNeutralValues();
                }),
    };
    static const SettingTable<Kind> table(ComponentFacts(MakeTypeID("RDIM"), "Image",
                                                         "Shows one image on the object, with its size, tint, opacity, "
                                                         "blending, nine-slice insets and sprite-sheet cell."),
                                          rows);
    return table;
}

void RenderImageComponent::Init()
{
    ComponentKind::Init();
    mMeshFrame = -1;
    mNineSliceFrame = -1;
    mDrawOffset = Vector2::ZERO;
#ifdef TVR_EDITOR_BUILD
    if (InEditor(GetPool()))
    {
        mEditorParts = std::make_unique<EditorParts>();
        mEditorParts->receiver =
            Handle<ImageChangedEventReceiver>(ObjectTracker::CreateObject<ImageChangedEventReceiver>(GetPool()));
        mEditorParts->dimensionsLabel = StringObject::CreateFromCString("", GetPool());
    }
#endif
}

void RenderImageComponent::Shutdown()
{
    ComponentKind::Shutdown();
    DiscardComponentMesh(GetPool(), GetUniqueID());
    const Handle<ImageChangedEventReceiver>& receiver = GetReceiver();
    if (receiver.Valid())
    {
        const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
        if (root.Valid() && root->GetEventManager().Valid())
        {
            root->GetEventManager()->Unsubscribe(Handle<EventManager::EventReceiver>(receiver.Get()));
        }
        receiver->image.Clear();
    }
}

RenderImageComponent::EditorParts* RenderImageComponent::Parts() const
{
#ifdef TVR_EDITOR_BUILD
    return mEditorParts.get();
#else
    return nullptr;
#endif
}

const Handle<StringObject>& RenderImageComponent::GetDimensionsLabel() const
{
    static const Handle<StringObject> kNone;
    return Parts() != nullptr ? Parts()->dimensionsLabel : kNone;
}

const Handle<RenderImageComponent::ImageChangedEventReceiver>& RenderImageComponent::GetReceiver() const
{
    static const Handle<ImageChangedEventReceiver> kNone;
    return Parts() != nullptr ? Parts()->receiver : kNone;
}

/* [SECTION] Archive form */

Vector2 RenderImageComponent::LegacyDeserialize(Handle<Archive> archive, int entry)
{
    Vector2 size;
    if (!archive.Valid() || entry < 0)
    {
        return size;
    }
    const uint64_t length = archive->GetLength(entry);
    const bool shortRecord = length == kShortLegacyRecord;
    // A payload shorter than its layout is damaged and read not at all, rather than in part.
    if (!shortRecord && length < kLongLegacyRecord)
    {
        return size;
    }
    const Archive& stored = *archive.Get();
    const int pool = GetPool();
    stored.ReadValue(entry, mTint, 0);
    uint8_t nineSlice = 0;
    stored.ReadValue(entry, nineSlice, 16);
    SetNinePatch((nineSlice & 1) != 0);
    TextureValues& values = EditValues();
    ValueReference* slices[] = {&values.leftSlice, &values.rightSlice, &values.topSlice, &values.bottomSlice};
    ValueReference* mapping[] = {&values.offsetX, &values.offsetY, &values.scaleX, &values.scaleY};
    for (int i = 0; i < 4; ++i)
    {
        ValueReference::Info info;
        if (stored.ReadValue(entry, info, 24 + 16 * static_cast<uint64_t>(i)))
        {
            slices[i]->DeserializeFromInfo(info, pool);
        }
    }
    for (int i = 0; i < 4; ++i)
    {
        if (shortRecord)
        {
            float value = 0.0f;
            stored.ReadValue(entry, value, 88 + 4 * static_cast<uint64_t>(i));
            mapping[i]->Set(value, pool);
        }
        else
        {
            ValueReference::Info info;
            if (stored.ReadValue(entry, info, 88 + 16 * static_cast<uint64_t>(i)))
            {
                mapping[i]->DeserializeFromInfo(info, pool);
            }
        }
    }
    stored.ReadValue(entry, size, shortRecord ? 104 : 152);
    return size;
}

/* [SECTION] Image and size */

Vector2 RenderImageComponent::PixelSize() const
{
    if (!mImage.Valid() || mImage->GetLevels().empty())
    {
        return Vector2::ZERO;
    }
    return Vector2(static_cast<float>(mImage->GetWidth()), static_cast<float>(mImage->GetHeight()));
}

int32_t RenderImageComponent::CurrentFrame() const
{
    return static_cast<int32_t>(GetCurrentFrameNumber(GetPool()));
}

void RenderImageComponent::FormatLabel()
{
    if (GetDimensionsLabel().Valid() && mImage.Valid())
    {
        // The picture as its file draws it: an Aseprite file's canvas, not the atlas of its frames.
        int32_t width = 0;
        int32_t height = 0;
        if (!mImage->GetLevels().empty())
        {
            mImage->GetPictureSize(width, height);
        }
        Parts()->dimensionsLabel->Format("%d x %d", static_cast<int>(width), static_cast<int>(height));
    }
}

void RenderImageComponent::SetImage(const Handle<ImageAsset>& image)
{
    if (mImage.Equal(image))
    {
        return;
    }
    mImage = image;
    mAuthoredSize = Vector2::ZERO;
    if (GetReceiver().Valid())
    {
        ImageChangedEventReceiver& imageReceiver = *Parts()->receiver;
        imageReceiver.component = GetUniqueID();
        if (!imageReceiver.image.Equal(image))
        {
            const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
            const Handle<EventManager> events = root.Valid() ? root->GetEventManager() : Handle<EventManager>();
            const Handle<EventManager::EventReceiver> receiver(&imageReceiver);
            if (events.Valid())
            {
                events->Unsubscribe(receiver);
            }
            imageReceiver.image = image;
            if (events.Valid() && image.Valid())
            {
                events->Subscribe(receiver);
            }
        }
    }
    if (!mImage.Valid())
    {
        return;
    }
    const Vector2 pixels = PixelSize();
    if (!mImage->IsLoadFailed())
    {
        mAuthoredSize = pixels;
    }
    SetSize(pixels);
    FormatLabel();
    if (mSize == Vector2::ZERO)
    {
        mSizeFollowsImage = true;
    }
}

void RenderImageComponent::SetSize(const Vector2& size)
{
    if (SameSize(size, mSize))
    {
        return;
    }
    mSize = size;
    mSizeFrame = CurrentFrame();
    mSizeFollowsImage = mImage.Valid() && PixelSize() == size;
}

Vector2 RenderImageComponent::GetAuthoredImageSize() const
{
    if ((mAuthoredSize.x <= 0.0f || mAuthoredSize.y <= 0.0f) && mImage.Valid())
    {
        return PixelSize();
    }
    return mAuthoredSize;
}

void RenderImageComponent::ImageSizeChanged()
{
    const bool loaded = mImage.Valid() && !mImage->IsLoadFailed();
    if (loaded)
    {
        mAuthoredSize = PixelSize();
        // The label tells the image's size whatever size the object shows it at: a sized or sliced
        // picture of a scene just opened would otherwise keep the size of its image before it loaded.
        FormatLabel();
    }
    if (mSizeFollowsImage && loaded)
    {
        SetSize(PixelSize());
        mNineSliceFrame = CurrentFrame();
    }
    NinePatchUpdated();
}

Vector2 RenderImageComponent::ReferenceSize() const
{
    Vector2 size = GetAuthoredImageSize();
    if (!Positive(size))
    {
        size = mSize;
    }
    return size;
}

/* [SECTION] Nine slice */

void RenderImageComponent::NinePatchUpdated()
{
    const Vector2 reference = ReferenceSize();
    // Without a positive size there is nothing to divide by: the borders keep their values.
    if (!Positive(reference))
    {
        return;
    }
    const int pool = GetPool();
    const TextureValues& values = ReadValues();
    const float left = static_cast<float>(values.leftSlice.Get(pool));
    const float right = static_cast<float>(values.rightSlice.Get(pool));
    const float top = static_cast<float>(values.topSlice.Get(pool));
    const float bottom = static_cast<float>(values.bottomSlice.Get(pool));
    const float borders[4] = {left / reference.x, 1.0f - bottom / reference.y, 1.0f - right / reference.x,
                              top / reference.y};
    const Vector2 first(borders[0] - mBorders[0], borders[1] - mBorders[1]);
    const Vector2 second(borders[2] - mBorders[2], borders[3] - mBorders[3]);
    if (first.LengthSquared() > 0.0001f || second.LengthSquared() > 0.0001f)
    {
        std::memcpy(mBorders, borders, sizeof(mBorders));
        mNineSliceFrame = CurrentFrame();
    }
}

void RenderImageComponent::SetNinePatch(bool nineSlice)
{
    if (nineSlice != mNineSlice)
    {
        mNineSlice = nineSlice;
        mNineSliceFrame = CurrentFrame();
    }
}

void RenderImageComponent::SetNinePatchBorder(const ValueReference& left, const ValueReference& right,
                                              const ValueReference& top, const ValueReference& bottom)
{
    TextureValues& values = EditValues();
    values.leftSlice = left;
    values.rightSlice = right;
    values.topSlice = top;
    values.bottomSlice = bottom;
    mNineSliceFrame = CurrentFrame();
}

/* [SECTION] Mapping */

void RenderImageComponent::SetUVOffset(const Vector2& offset)
{
    TextureValues& values = EditValues();
    values.currentCell = ValueReference(-1.0);
    values.offsetX.Set(offset.x, GetPool());
    values.offsetY.Set(offset.y, GetPool());
}

void RenderImageComponent::SetUVScale(const Vector2& scale)
{
    TextureValues& values = EditValues();
    values.currentCell = ValueReference(-1.0);
    values.scaleX.Set(scale.x, GetPool());
    values.scaleY.Set(scale.y, GetPool());
}

void RenderImageComponent::UpdateCellMapping()
{
    if (mValues == nullptr)
    {
        // Neutral values map no cells.
        return;
    }
    TextureValues& values = *mValues;
    const int pool = GetPool();
    const float cellWidth = static_cast<float>(values.cellSizeX.Get(pool));
    const float cellHeight = static_cast<float>(values.cellSizeY.Get(pool));
    const int32_t index = TruncateCell(values.currentCell.Get(pool));
    if (!(cellWidth > 0.0f && cellHeight > 0.0f) || index < 0)
    {
        return;
    }
    const Vector2 reference = ReferenceSize();
    if (!Positive(reference))
    {
        return;
    }
    const float across = reference.x / cellWidth;
    const int32_t columns = across < 2147483647.0f ? static_cast<int32_t>(across) : 2147483647;
    // Not even one cell across: every index stays on the first row.
    const int32_t row = columns > 0 ? index / columns : 0;
    const int32_t column = index - row * columns;
    values.offsetX.Set(cellWidth * static_cast<float>(column) / reference.x, pool);
    values.offsetY.Set(cellHeight * static_cast<float>(row) / reference.y, pool);
    values.scaleX.Set(cellWidth / reference.x, pool);
    values.scaleY.Set(cellHeight / reference.y, pool);
    SetSize(Vector2(cellWidth, cellHeight));
}

void RenderImageComponent::DeriveCustomMapping()
{
    const TextureValues& values = ReadValues();
    const ValueReference* linkable[] = {&values.offsetX, &values.offsetY, &values.scaleX, &values.scaleY,
                                        &values.currentCell};
    for (const ValueReference* reference : linkable)
    {
        if (!reference->IsLiteral())
        {
            mCustomMapping = true;
            return;
        }
    }
    // Scales are compared with their neutral 1, so that a plain image read back keeps its mapping off.
    if (values.offsetX.GetLiteral() != 0.0 || values.offsetY.GetLiteral() != 0.0 || values.scaleX.GetLiteral() != 1.0 ||
        values.scaleY.GetLiteral() != 1.0 || values.currentCell.GetLiteral() >= 0.0)
    {
        mCustomMapping = true;
    }
}

/* [SECTION] Slice and mapping values */

const RenderImageComponent::TextureValues& RenderImageComponent::ReadValues() const
{
    static const TextureValues kNeutral;
    return mValues != nullptr ? *mValues : kNeutral;
}

RenderImageComponent::TextureValues& RenderImageComponent::EditValues()
{
    if (mValues == nullptr)
    {
        mValues = std::make_unique<TextureValues>();
    }
    return *mValues;
}

void RenderImageComponent::DropNeutralValues()
{
    if (mValues == nullptr)
    {
        return;
    }
    // A value is neutral as an unlinked literal equal to the one a new component starts with.
    static const TextureValues kNeutral;
    const auto neutral = [](const ValueReference& value, const ValueReference& start)
    {
        return value.IsLiteral() && !value.GetObjectReference().Valid() &&
               std::bit_cast<uint64_t>(value.GetLiteral()) == std::bit_cast<uint64_t>(start.GetLiteral());
    };
    const TextureValues& v = *mValues;
    if (neutral(v.leftSlice, kNeutral.leftSlice) && neutral(v.rightSlice, kNeutral.rightSlice) &&
        neutral(v.topSlice, kNeutral.topSlice) && neutral(v.bottomSlice, kNeutral.bottomSlice) &&
        neutral(v.offsetX, kNeutral.offsetX) && neutral(v.offsetY, kNeutral.offsetY) &&
        neutral(v.scaleX, kNeutral.scaleX) && neutral(v.scaleY, kNeutral.scaleY) &&
        neutral(v.cellSizeX, kNeutral.cellSizeX) && neutral(v.cellSizeY, kNeutral.cellSizeY) &&
        neutral(v.currentCell, kNeutral.currentCell))
    {
        mValues.reset();
    }
}
} // namespace Tvr
