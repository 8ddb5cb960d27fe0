/*
 * Points a target object's image or flipbook component at another asset, named by a path that is
 * fixed or resolved when the action runs. The path's extension picks which handle, mImage or
 * mFlipbook, receives the asset; GetAsset then gives Run and Update the one to wait for. Run
 * applies a loaded asset at once, else asks for the load and sets mLoadPending, which Complete
 * reads and Update clears once the load has settled. Records come in through ReadPath and edits
 * through SetPath; neither touches the target object.
 */
#include "engine/actions/ReplaceImageAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/actions/ObjectActionSupport.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/FlipbookAsset.h"
#include "engine/assets/ImageAsset.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/StringObject.h"
#include "engine/core/TextUtilities.h"
#include "engine/data/AddressableStrings.h"
#include "engine/scene/ComponentInterfaces.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"

#include <cstring>
#include <string>
#include <strings.h>

namespace Tvr
{
namespace
{
// Named because two places need it: the preload row and the path reader, which looks the flag up
// by tag.
constexpr int32_t kPREL = MakeTypeID("PREL");

// The text after the last dot; the whole text without one.
const char* Extension(const char* path)
{
    // "art/hero.flip" gives "flip", while "hero" has no dot and gives "hero". The result points
    // into the caller's text, so it must not outlive it.
    const char* dot = std::strrchr(path, '.');
    return dot != nullptr ? dot + 1 : path;
}

// The image of the path's file type, registered and not loaded; empty for a type that makes no image.
Handle<ImageAsset> RegisteredImage(const char* path, int pool)
{
    // The database call returns the general asset type, so the cast decides: a path whose type
    // makes something other than an image ends as an empty handle, not as a wrongly typed one.
    const Handle<Asset> asset = GetOrCreateAssetByType(path, GetFileType(Extension(path)), pool);
    ImageAsset* image = asset.Valid() ? dynamic_cast<ImageAsset*>(asset.Get()) : nullptr;
    return image != nullptr ? Handle<ImageAsset>(image) : Handle<ImageAsset>();
}
} // namespace

const SettingTable<ReplaceImageAction>& ReplaceImageAction::Settings()
{
    using Self = ReplaceImageAction;
    using Row = SettingRow<Self>;
    static const Row rows[] = {
        Setting<&Self::mWait>("WAIT").Shown("", FieldType::Boolean).Flags(kSettingLowBit),
        Setting<&Self::mTarget>("OBJP").Shown("Target image", FieldType::ObjectReference).WrittenAt(2),
        // The path ("none" when there is no path string); a record's path is registered, or loaded when the
        // record asks to preload it. A record without a path keeps the asset it had but not its path.
        CustomSetting<Self>("IMGA")
            .Shown("Replacement image file", FieldType::AssetReference)
            .WrittenAt(3)
            .Writes(
                [](const Self& kind, const Row&, const SettingIO& io, int parent, int32_t tag) -> int
                {
                    if (!kind.mPath.Valid())
                    {
                        // Five bytes are the four letters and the closing zero. The reader below
                        // takes this word as "no path", so a file cannot be called just "none".
                        return io.archive->Add(tag, parent, "none", 5, true);
                    }
                    return SettingCodec<Handle<StringObject>>::Write(*io.archive, parent, tag, kind.mPath);
                })
            .Reads(
                [](Self& kind, const Row&, const SettingIO& io, int index)
                {
                    kind.mPath->Set("");
                    std::string path;
                    if (io.archive->ReadString(index, path) && path != "none")
                    {
                        // Read from the record itself: the preload row may come later in the table.
                        uint8_t preload = 0;
                        io.archive->ReadValue(io.archive->FindChildIDByType(kPREL, io.entry), preload);
                        // Only the low bit counts, as in the preload row itself: 1 and 3 load the
                        // asset at once, 0 and 2 only register it.
                        kind.ReadPath(path, (preload & 1) != 0);
                    }
                })
            .Shows([](const Self& kind, const Row&, FieldInstance& field, int)
                   { field.value.text = kind.mPath->CString(); })
            .Applies([](Self& kind, const Row&, const FieldInstance& field, int) { kind.SetPath(field.value.text); }),
        Setting<&Self::mPreload>(kPREL).Shown("Preload", FieldType::Boolean).Flags(kSettingLowBit).WrittenAt(1),
    };
    static const SettingTable<Self> table(ActionFacts(kType), rows);
    return table;
}

void ReplaceImageAction::Init()
{
    // The path's reader, its editor field, SetPath and Run call through mPath without a check, so
    // the string object has to exist before one of them is used.
    mPath = StringObject::CreateFromCString("", GetPool());
    ActionKind::Init();
}

int ReplaceImageAction::GetAssetType(const char* extension)
{
    return extension != nullptr && strcasecmp(extension, "flip") == 0 ? 1 : 0;
}

Handle<Asset> ReplaceImageAction::GetAsset() const
{
    if (mImage.Valid())
    {
        return Handle<Asset>(mImage.Get());
    }
    return mFlipbook.Valid() ? Handle<Asset>(mFlipbook.Get()) : Handle<Asset>();
}

// Takes a path from the editor. A null path is treated like an empty one. For other paths the
// asset is only registered, and loading it is left to Run; a handle is replaced only when the
// registration gave a valid asset.
void ReplaceImageAction::SetPath(const char* path)
{
    const int pool = GetPool();
    if (path == nullptr || path[0] == '\0')
    {
        mPath->Set("");
        return;
    }
    mPath->Set(path);
    Handle<AssetDatabase> database = AssetDatabase::ForPool(pool);
    if (GetAssetType(Extension(path)) == 1)
    {
        Handle<FlipbookAsset> flipbook =
            database.Valid() ? database->GetOrCreateAsset<FlipbookAsset>(path) : Handle<FlipbookAsset>();
        if (flipbook.Valid())
        {
            mFlipbook = flipbook;
        }
    }
    else if (Handle<ImageAsset> image = RegisteredImage(path, pool); image.Valid())
    {
        mImage = image;
    }
}

// Works in two stages: an addressable path is first turned into an asset handle, then whichever
// asset is held is applied or sent to load. A plain path skips the first stage, since SetPath or
// ReadPath has already filled its handle.
void ReplaceImageAction::Run()
{
    const int pool = GetPool();
    mLoadPending = 0;
    Handle<AssetDatabase> database = AssetDatabase::ForPool(pool);
    // Resolved again on each run, because what the string stands for may differ from one run to
    // the next. The owner object is passed along for the lookup and is empty when there is no
    // current scene.
    if (IsAddressableString(mPath->CString()))
    {
        const Handle<Scene> scene = FindCurrentScene(pool);
        const Handle<GameObject> owner =
            scene.Valid() ? scene->FindObjectByIdentifier(GetOwnerObjectID()) : Handle<GameObject>();
        const std::string path = ResolveAddressableString(mPath->CString(), owner, pool, nullptr);
        // Both handles are emptied first: what an earlier run resolved must not stay the asset in use
        // when this run's path names nothing the database holds.
        mImage = Handle<ImageAsset>();
        mFlipbook = Handle<FlipbookAsset>();
        if (database.Valid())
        {
            if (GetAssetType(Extension(path.c_str())) == 1)
            {
                mFlipbook = database->GetAsset<FlipbookAsset>(path.c_str());
            }
            else
            {
                mImage = database->GetAsset<ImageAsset>(path.c_str());
            }
        }
    }
    // No asset means nothing to apply. mLoadPending is still 0 here, so the action counts as
    // complete and does not hold the sequence.
    const Handle<Asset> asset = GetAsset();
    if (!asset.Valid())
    {
        return;
    }
    if (asset->Loaded())
    {
        ApplyReplacementImage();
        return;
    }
    if (database.Valid())
    {
        database->LoadAsset(asset, false);
    }
    // From here Complete returns false until Update sees the load settle. The asset is not applied
    // in this call, even if the load finishes inside it.
    mLoadPending = 1;
}

void ReplaceImageAction::Update()
{
    if (mLoadPending == 0)
    {
        return;
    }
    const Handle<Asset> asset = GetAsset();
    // Still loading: the flag stays set and the next Update looks again.
    if (!asset.Valid() || !AssetSettled(asset))
    {
        return;
    }
    mLoadPending = 0;
    // A load that failed leaves the object as it was but does not hold the sequence for ever.
    if (asset->Loaded())
    {
        ApplyReplacementImage();
    }
}

// Finds the target at the moment of applying, not when the load was started, so an object that
// went away in between is simply not changed.
void ReplaceImageAction::ApplyReplacementImage()
{
    const Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    if (!target.Valid())
    {
        return;
    }
    // The image is tried first, the same order as in GetAsset, so the asset that was checked for
    // being loaded is the one handed over. Change both together. An object without the matching
    // component interface is left as it is.
    if (mImage.Valid())
    {
        if (ImageTarget* image = FindComponentInterface<ImageTarget>(*target.Get()))
        {
            image->SetImage(mImage);
        }
    }
    else if (mFlipbook.Valid())
    {
        if (FlipbookTarget* flipbook = FindComponentInterface<FlipbookTarget>(*target.Get()))
        {
            flipbook->SetAsset(mFlipbook);
        }
    }
}

// Unlike SetPath, this stores the result even when it is empty, so a path that yields no asset
// replaces the handle its type uses. The extension chooses between flipbook and image in both the
// loading and the registering case.
void ReplaceImageAction::ReadPath(const std::string& path, bool preload)
{
    const int pool = GetPool();
    mPath->Set(path);
    Handle<AssetDatabase> database = AssetDatabase::ForPool(pool);
    const bool flipbook = GetAssetType(Extension(path.c_str())) == 1;
    if (preload)
    {
        if (flipbook)
        {
            mFlipbook =
                database.Valid() ? database->LoadAsset<FlipbookAsset>(path.c_str(), false) : Handle<FlipbookAsset>();
        }
        else
        {
            mImage = LoadImageAsset(path.c_str(), false, pool);
        }
    }
    else if (flipbook)
    {
        mFlipbook =
            database.Valid() ? database->GetOrCreateAsset<FlipbookAsset>(path.c_str()) : Handle<FlipbookAsset>();
    }
    else
    {
        mImage = RegisteredImage(path.c_str(), pool);
    }
}

Handle<StringObject> ReplaceImageAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    // The question marks appear only without a string object; an empty path shows as two quotes
    // with nothing between them.
    summary->Format("Replace %s's image with '%s'", GetGameObjectReferenceName(mTarget),
                    mPath.Valid() ? mPath->CString() : "????");
    return summary;
}
} // namespace Tvr
