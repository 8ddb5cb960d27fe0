#include "engine/actions/ReplaceImageAction.h"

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
constexpr int32_t kType = MakeTypeID("ATRI");
constexpr int32_t kWAIT = MakeTypeID("WAIT");
constexpr int32_t kOBJP = MakeTypeID("OBJP");
constexpr int32_t kIMGA = MakeTypeID("IMGA");
constexpr int32_t kPREL = MakeTypeID("PREL");

const FieldInfo kFields[] = {
    MakeField(kWAIT, "", FieldType::Boolean),
    MakeField(kOBJP, "Target image", FieldType::ObjectReference),
    MakeField(kIMGA, "Replacement image file", FieldType::AssetReference),
    MakeField(kPREL, "Preload", FieldType::Boolean),
};
const StructDescription sDescription = {kType, "Replace Image", "Replaces an image with another image file.",
                                        static_cast<int32_t>(std::size(kFields)), kFields};
const ActionDescription sInfo = {2, &sDescription, 3};

// The text after the last dot; the whole text without one.
const char* Extension(const char* path)
{
    const char* dot = std::strrchr(path, '.');
    return dot != nullptr ? dot + 1 : path;
}

// The image of the path's file type, registered and not loaded; empty for a type that makes no image.
Handle<ImageAsset> RegisteredImage(const char* path, int pool)
{
    const Handle<Asset> asset = GetOrCreateAssetByType(path, GetFileType(Extension(path)), pool);
    ImageAsset* image = asset.Valid() ? dynamic_cast<ImageAsset*>(asset.Get()) : nullptr;
    return image != nullptr ? Handle<ImageAsset>(image) : Handle<ImageAsset>();
}
} // namespace

ReplaceImageAction::ReplaceImageAction() : Action(kType, sInfo) {}

void ReplaceImageAction::Init()
{
    mTarget = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mPath = StringObject::CreateFromCString("", GetPool());
    MakeFields(sDescription);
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

void ReplaceImageAction::Run()
{
    const int pool = GetPool();
    mLoadPending = 0;
    Handle<AssetDatabase> database = AssetDatabase::ForPool(pool);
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
    mLoadPending = 1;
}

void ReplaceImageAction::Update()
{
    if (mLoadPending == 0)
    {
        return;
    }
    const Handle<Asset> asset = GetAsset();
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

void ReplaceImageAction::ApplyReplacementImage()
{
    const Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    if (!target.Valid())
    {
        return;
    }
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

FieldInstance* ReplaceImageAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (fields == nullptr)
    {
        return nullptr;
    }
    FindField(fields, sDescription, kWAIT)->value.boolean = mWait != 0;
    ShowReference(FindField(fields, sDescription, kOBJP), mTarget, GetPool());
    FindField(fields, sDescription, kIMGA)->value.text = mPath->CString();
    FindField(fields, sDescription, kPREL)->value.boolean = mPreload != 0;
    return FieldsForInfo(duplicate);
}

void ReplaceImageAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    mWait = FindField(fields, sDescription, kWAIT)->value.boolean ? 1 : 0;
    mPreload = FindField(fields, sDescription, kPREL)->value.boolean ? 1 : 0;
    TakeReference(FindField(fields, sDescription, kOBJP), mTarget);
    SetPath(FindField(fields, sDescription, kIMGA)->value.text);
}

void ReplaceImageAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddWaitingActionEntry(archive, kType, parent, mWait);
    if (entry < 0)
    {
        return;
    }
    archive->AddValue(kPREL, entry, mPreload);
    AddChildObjectReference(*archive.Get(), entry, kOBJP, mTarget);
    if (mPath.Valid())
    {
        WriteTextChild(archive, kIMGA, entry, mPath);
    }
    else
    {
        archive->Add(kIMGA, entry, "none", 5, true);
    }
}

void ReplaceImageAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    const int pool = GetPool();
    mWait = (ReadChildBit(*archive.Get(), entry, kWAIT, false) != 0) ? 1 : 0;
    mPreload = (ReadChildBit(*archive.Get(), entry, kPREL, false) != 0) ? 1 : 0;
    ReadChildObjectReference(*archive.Get(), entry, kOBJP, mTarget);
    mPath->Set("");
    std::string path;
    if (!archive->ReadString(archive->FindChildIDByType(kIMGA, entry), path) || path == "none")
    {
        return;
    }
    mPath->Set(path);
    Handle<AssetDatabase> database = AssetDatabase::ForPool(pool);
    const bool flipbook = GetAssetType(Extension(path.c_str())) == 1;
    if (mPreload != 0)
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
    summary->Format("Replace %s's image with '%s'", GetGameObjectReferenceName(mTarget),
                    mPath.Valid() ? mPath->CString() : "????");
    return summary;
}
} // namespace Tvr
