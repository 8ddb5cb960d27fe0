#include "engine/components/RenderImageComponent.h"
// Sections: field table, receiver, lifecycle, fields, archive form, image and size, nine slice, mapping.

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
/* [SECTION] Field table */

constexpr int32_t kFieldImage = MakeTypeID("RDIP");
constexpr int32_t kFieldLabel = MakeTypeID("RDLB");
constexpr int32_t kFieldTint = MakeTypeID("RDCL");
constexpr int32_t kFieldOpacity = MakeTypeID("RDOP");
constexpr int32_t kFieldBlending = MakeTypeID("RDBO");
constexpr int32_t kFieldFiltering = MakeTypeID("RDFL");
constexpr int32_t kFieldNineSlice = MakeTypeID("RDNP");
constexpr int32_t kFieldLeft = MakeTypeID("RDLS");
constexpr int32_t kFieldRight = MakeTypeID("RDRS");
constexpr int32_t kFieldTop = MakeTypeID("RDTS");
constexpr int32_t kFieldBottom = MakeTypeID("RDBS");
constexpr int32_t kFieldCustom = MakeTypeID("RDCM");
constexpr int32_t kFieldOffsetX = MakeTypeID("RDOX");
constexpr int32_t kFieldOffsetY = MakeTypeID("RDOY");
constexpr int32_t kFieldScaleX = MakeTypeID("RDSX");
constexpr int32_t kFieldScaleY = MakeTypeID("RDSY");
constexpr int32_t kFieldCellX = MakeTypeID("CELX");
constexpr int32_t kFieldCellY = MakeTypeID("CELY");
constexpr int32_t kFieldCell = MakeTypeID("CIDX");

const char* const kBlendings[] = {"Opaque", "Alpha", "Additive", "Inverse", "Multiply", "Screen", "Overlay"};
const char* const kFilterings[] = {"Smooth", "Pixelated"};
const int32_t kOn[] = {1};

constexpr FieldInfo Always(int32_t id, const char* label, FieldType type)
{
    return {id, label, type, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f};
}

constexpr FieldInfo When(int32_t controller, int32_t id, const char* label, FieldType type)
{
    return {id, label, type, nullptr, 0, controller, kOn, 1, 0, 0.0f, 0.0f, 0.0f};
}

const FieldInfo kFields[] = {
    Always(kFieldImage, "Image", FieldType::AssetReference),
    Always(kFieldLabel, "Dimensions", FieldType::Label),
    Always(kFieldTint, "Tint", FieldType::Color),
    {kFieldOpacity, "Opacity", FieldType::Float, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 1.0f, 0.01f},
    {kFieldBlending, "Blending", FieldType::StringList, kBlendings, 7, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kFieldFiltering, "Filtering", FieldType::StringList, kFilterings, 2, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    Always(kFieldNineSlice, "Nine Slice", FieldType::Boolean),
    When(kFieldNineSlice, kFieldLeft, "Left Slice", FieldType::Float),
    When(kFieldNineSlice, kFieldRight, "Right Slice", FieldType::Float),
    When(kFieldNineSlice, kFieldTop, "Top Slice", FieldType::Float),
    When(kFieldNineSlice, kFieldBottom, "Bottom Slice", FieldType::Float),
    Always(kFieldCustom, "Custom Mapping", FieldType::Boolean),
    When(kFieldCustom, kFieldOffsetX, "Offset X", FieldType::Float),
    When(kFieldCustom, kFieldOffsetY, "Offset Y", FieldType::Float),
    When(kFieldCustom, kFieldScaleX, "Scale X", FieldType::Float),
    When(kFieldCustom, kFieldScaleY, "Scale Y", FieldType::Float),
    When(kFieldCustom, MakeTypeID("HZRL"), "-", FieldType::HorizontalRule),
    When(kFieldCustom, kFieldCellX, "Cell Size X", FieldType::Float),
    When(kFieldCustom, kFieldCellY, "Cell Size Y", FieldType::Float),
    When(kFieldCustom, kFieldCell, "Current Cell", FieldType::Float),
};
const StructDescription sDescription = {MakeTypeID("RDIM"), "Image", nullptr, 20, kFields};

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

RenderImageComponent::RenderImageComponent() : mFields(sDescription) {}

RenderImageComponent::~RenderImageComponent() = default;

void RenderImageComponent::Init()
{
    mTint = Color::WHITE;
    mBlending = 1;
    mFiltering = 0;
    mNineSlice = false;
    mOpacity = 1.0f;
    mMeshFrame = -1;
    mNineSliceFrame = -1;
    mValues.reset();
    mSize = Vector2::ZERO;
    mAuthoredSize = Vector2::ZERO;
    mDrawOffset = Vector2::ZERO;
    mSizeFollowsImage = false;
    mEmbedded = false;
    mCustomMapping = false;
    mFields.Make();
    if (InEditor(GetPool()))
    {
        mReceiver =
            Handle<ImageChangedEventReceiver>(ObjectTracker::CreateObject<ImageChangedEventReceiver>(GetPool()));
        mDimensionsLabel = StringObject::CreateFromCString("", GetPool());
    }
}

void RenderImageComponent::Shutdown()
{
    mFields.Free();
    DiscardComponentMesh(GetPool(), GetUniqueID());
    if (mReceiver.Valid())
    {
        const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
        if (root.Valid() && root->GetEventManager().Valid())
        {
            root->GetEventManager()->Unsubscribe(Handle<EventManager::EventReceiver>(mReceiver.Get()));
        }
        mReceiver->image.Clear();
    }
}

/* [SECTION] Fields */

FieldInstance* RenderImageComponent::GetInfo(bool duplicate)
{
    FieldInstance* fields = mFields.Data();
    if (fields == nullptr)
    {
        return nullptr;
    }
    mFields.Find(fields, kFieldImage)->value.text = mImage.Valid() ? mImage->GetPath() : "";
    mFields.Find(fields, kFieldLabel)->value.text = mDimensionsLabel.Valid() ? mDimensionsLabel->CString() : "";
    mFields.Find(fields, kFieldTint)->value.color = mTint;
    mFields.Find(fields, kFieldOpacity)->value.number = mOpacity;
    mFields.Find(fields, kFieldBlending)->value.integer = mBlending;
    mFields.Find(fields, kFieldFiltering)->value.integer = mFiltering;
    mFields.Find(fields, kFieldNineSlice)->value.boolean = mNineSlice;
    mFields.Find(fields, kFieldCustom)->value.boolean = mCustomMapping;
    const TextureValues& values = ReadValues();
    const std::pair<int32_t, const ValueReference*> references[] = {
        {kFieldLeft, &values.leftSlice},     {kFieldRight, &values.rightSlice}, {kFieldTop, &values.topSlice},
        {kFieldBottom, &values.bottomSlice}, {kFieldOffsetX, &values.offsetX},  {kFieldOffsetY, &values.offsetY},
        {kFieldScaleX, &values.scaleX},      {kFieldScaleY, &values.scaleY},    {kFieldCellX, &values.cellSizeX},
        {kFieldCellY, &values.cellSizeY},    {kFieldCell, &values.currentCell}};
    for (const auto& [id, reference] : references)
    {
        reference->InitFieldInstance(mFields.Find(fields, id), mFields.Info(id));
    }
    return mFields.Give(duplicate);
}

void RenderImageComponent::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !mFields.Accepts(fields))
    {
        return;
    }
    const int pool = GetPool();
    const char* path = mFields.Find(fields, kFieldImage)->value.text;
    if (path != nullptr && path[0] != '\0')
    {
        const Handle<ImageAsset> image = LoadImageAsset(path, true, pool);
        if (image.Valid())
        {
            SetImage(image);
        }
    }
    mTint = mFields.Find(fields, kFieldTint)->value.color;
    mOpacity = mFields.Find(fields, kFieldOpacity)->value.number;
    mBlending = mFields.Find(fields, kFieldBlending)->value.integer;
    mFiltering = mFields.Find(fields, kFieldFiltering)->value.integer;
    SetNinePatch(mFields.Find(fields, kFieldNineSlice)->value.boolean);
    const auto update = [&](int32_t id, ValueReference& reference)
    { reference.UpdateByFieldInstance(mFields.Find(fields, id), mFields.Info(id), pool); };
    TextureValues& values = EditValues();
    update(kFieldLeft, values.leftSlice);
    update(kFieldRight, values.rightSlice);
    update(kFieldTop, values.topSlice);
    update(kFieldBottom, values.bottomSlice);
    const bool wasCustom = mCustomMapping;
    mCustomMapping = mFields.Find(fields, kFieldCustom)->value.boolean;
    update(kFieldOffsetX, values.offsetX);
    update(kFieldOffsetY, values.offsetY);
    update(kFieldScaleX, values.scaleX);
    update(kFieldScaleY, values.scaleY);
    const int32_t previousCell = TruncateCell(values.currentCell.Get(pool));
    update(kFieldCellX, values.cellSizeX);
    update(kFieldCellY, values.cellSizeY);
    update(kFieldCell, values.currentCell);
    if (wasCustom && !mCustomMapping)
    {
        values.currentCell = ValueReference(-1.0);
    }
    NinePatchUpdated();
    UpdateCellMapping();
    // Leaving cell mapping puts the whole image back at its own size.
    if (values.currentCell.Get(pool) < 0.0 && previousCell >= 0)
    {
        values.offsetX.Set(0.0, pool);
        values.offsetY.Set(0.0, pool);
        values.scaleX.Set(1.0, pool);
        values.scaleY.Set(1.0, pool);
        const Vector2 size = GetAuthoredImageSize();
        if (Positive(size))
        {
            SetSize(size);
        }
    }
    DropNeutralValues();
}

const StructDescription* RenderImageComponent::Describe()
{
    return &sDescription;
}

/* [SECTION] Archive form */

int RenderImageComponent::Serialize(Handle<Archive> archive, int parent, bool) const
{
    const int entry = AddComponentEntry(archive, kTypeIdentifier, parent);
    if (entry < 0)
    {
        return -1;
    }
    archive->AddValue(kTagTint, entry, mTint);
    archive->AddFlag(kTagNineSlice, entry, mNineSlice);
    const TextureValues& values = ReadValues();
    const std::pair<int, const ValueReference*> references[] = {
        {kTagLeft, &values.leftSlice},     {kTagRight, &values.rightSlice}, {kTagTop, &values.topSlice},
        {kTagBottom, &values.bottomSlice}, {kTagOffsetX, &values.offsetX},  {kTagOffsetY, &values.offsetY},
        {kTagScaleX, &values.scaleX},      {kTagScaleY, &values.scaleY},    {kTagCellX, &values.cellSizeX},
        {kTagCellY, &values.cellSizeY},    {kTagCell, &values.currentCell}};
    for (const auto& [tag, reference] : references)
    {
        archive->AddValue(tag, entry, reference->SerializeToInfo());
    }
    archive->AddValue(kTagSize, entry, mSize);
    archive->AddValue(kTagAuthoredSize, entry, mAuthoredSize);
    archive->AddFlag(kTagSizeFollowsImage, entry, mSizeFollowsImage);
    archive->AddValue(kTagBlending, entry, mBlending);
    archive->AddValue(kTagFiltering, entry, mFiltering);
    archive->AddValue(kTagOpacity, entry, mOpacity);
    archive->AddFlag(kTagKeepBounds, entry, true);
    const bool byPath = mImage.Valid() && !mEmbedded && mImage->GetPath()[0] != '\0';
    AddComponentText(*archive.Get(), kTagImagePath, entry, byPath ? mImage->GetPath() : "none");
    if (mEmbedded && mImage.Valid())
    {
        uint8_t* png = nullptr;
        size_t size = 0;
        mImage->CompressPNG(&png, size);
        if (png != nullptr && size > 0)
        {
            archive->Add(kTagImageData, entry, png, size, true);
        }
        delete[] png;
    }
    return entry;
}

void RenderImageComponent::Deserialize(Handle<Archive> archive, int entry)
{
    if (!archive.Valid() || entry < 0 || entry >= archive->GetEntryCount())
    {
        return;
    }
    const Archive& stored = *archive.Get();
    const int pool = GetPool();
    const bool legacy = FindComponentChild(stored, entry, kTagTint) < 0;
    Vector2 legacySize;
    Vector2 size;
    Vector2 authored;
    bool keepBounds = false;
    if (legacy)
    {
        legacySize = LegacyDeserialize(archive, entry);
    }
    else
    {
        ReadComponentChild(stored, entry, kTagTint, mTint);
        mNineSlice = false;
        ReadComponentFlag(stored, entry, kTagNineSlice, mNineSlice);
        TextureValues& values = EditValues();
        const std::pair<int, ValueReference*> references[] = {
            {kTagLeft, &values.leftSlice},     {kTagRight, &values.rightSlice}, {kTagTop, &values.topSlice},
            {kTagBottom, &values.bottomSlice}, {kTagOffsetX, &values.offsetX},  {kTagOffsetY, &values.offsetY},
            {kTagScaleX, &values.scaleX},      {kTagScaleY, &values.scaleY},    {kTagCellX, &values.cellSizeX},
            {kTagCellY, &values.cellSizeY},    {kTagCell, &values.currentCell}};
        for (const auto& [tag, reference] : references)
        {
            ReadComponentReference(stored, entry, tag, *reference, pool);
        }
        mBlending = 1;
        ReadComponentChild(stored, entry, kTagBlending, mBlending);
        mFiltering = 0;
        ReadComponentChild(stored, entry, kTagFiltering, mFiltering);
        mOpacity = 1.0f;
        ReadComponentChild(stored, entry, kTagOpacity, mOpacity);
        ReadComponentChild(stored, entry, kTagSize, size);
        ReadComponentChild(stored, entry, kTagAuthoredSize, authored);
        ReadComponentFlag(stored, entry, kTagKeepBounds, keepBounds);
    }

    std::string path;
    if (ReadComponentText(stored, entry, kTagImagePath, path) && path != "none")
    {
        SetImage(LoadImageAsset(path.c_str(), false, pool));
        mEmbedded = false;
    }
    const int data = FindComponentChild(stored, entry, kTagImageData);
    if (data >= 0 && archive->GetLength(data) > 0)
    {
        Handle<ImageAsset> embedded(ObjectTracker::CreateObject<ImageAsset>(pool));
        embedded->DecodeRawData(static_cast<const uint8_t*>(archive->Get(data)),
                                static_cast<int>(archive->GetLength(data)));
        SetImage(embedded);
        mEmbedded = true;
    }

    if (legacy)
    {
        SetSize(legacySize);
        mOpacity = 1.0f;
        EditValues().currentCell = ValueReference(-1.0);
    }
    else
    {
        const bool editor = InEditor(pool);
        const Vector2 pixels = PixelSize();
        if (mSizeFollowsImage && mImage.Valid() && editor && (pixels.x != 0.0f || pixels.y != 0.0f))
        {
            mSize = pixels;
        }
        else
        {
            mSize = size;
        }
        if (!editor || mAuthoredSize == Vector2::ZERO)
        {
            mAuthoredSize = authored;
        }
        // The stored bounds stay for the first frame instead of being rebuilt from the display size.
        if (keepBounds)
        {
            mSizeFrame = CurrentFrame();
            mMeshFrame = mSizeFrame;
        }
    }
    NinePatchUpdated();
    DeriveCustomMapping();
    DropNeutralValues();
}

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
    if (mDimensionsLabel.Valid() && mImage.Valid())
    {
        const Vector2 pixels = PixelSize();
        mDimensionsLabel->Format("%d x %d", static_cast<int>(pixels.x), static_cast<int>(pixels.y));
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
    if (mReceiver.Valid())
    {
        mReceiver->component = GetUniqueID();
        if (!mReceiver->image.Equal(image))
        {
            const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
            const Handle<EventManager> events = root.Valid() ? root->GetEventManager() : Handle<EventManager>();
            const Handle<EventManager::EventReceiver> receiver(mReceiver.Get());
            if (events.Valid())
            {
                events->Unsubscribe(receiver);
            }
            mReceiver->image = image;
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
    }
    if (mSizeFollowsImage && loaded)
    {
        SetSize(PixelSize());
        FormatLabel();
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
