#include "engine/actions/SpawnSnippetAction.h"

#include "engine/actions/ObjectActionSupport.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/StringObject.h"
#include "engine/core/TextUtilities.h"
#include "engine/data/AddressableStrings.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLayers.h"
#include "engine/scene/SnippetAsset.h"
#include "engine/sequence/ActionMonitor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("ATSS");
constexpr int32_t kSNIP = MakeTypeID("SNIP");
constexpr int32_t kPOSX = MakeTypeID("POSX");
constexpr int32_t kPOSY = MakeTypeID("POSY");
constexpr int32_t kLYTP = MakeTypeID("LYTP");
constexpr int32_t kLREF = MakeTypeID("LREF");
constexpr int32_t kNEWF = MakeTypeID("NEWF");
constexpr int32_t kTARF = MakeTypeID("TARF");
constexpr int32_t kDISB = MakeTypeID("DISB");
constexpr int32_t kLRTP = MakeTypeID("LRTP");
constexpr int32_t kLRPT = MakeTypeID("LRPT");
constexpr int32_t kSNPH = MakeTypeID("SNPH");

const char* const kPlacements[] = {"Spawn Snippet in front of Reference", "Spawn Snippet behind Reference"};

const FieldInfo kFields[] = {
    MakeField(kSNIP, "Snippet to spawn", FieldType::AssetReference),
    MakeField(kPOSX, "X position", FieldType::Float),
    MakeField(kPOSY, "Y position", FieldType::Float),
    MakeField(kLYTP, "Layer", FieldType::StringList, kPlacements, 2),
    MakeField(kLREF, "Layer reference object", FieldType::ObjectReference),
    MakeField(kNEWF, "Spawn in layer folder", FieldType::Boolean),
    MakeField(kTARF, "New layer folder name", FieldType::String, nullptr, 0, kNEWF, kShownWhenOn, 1),
    MakeField(kDISB, "Spawn disabled", FieldType::Boolean),
};
const StructDescription sDescription = {kType, "Spawn Snippet", "Spawns a snippet at the given location in the scene.",
                                        static_cast<int32_t>(std::size(kFields)), kFields};
const ActionDescription sInfo = {0, &sDescription, 5};

const FieldInfo* FieldOf(int32_t id)
{
    const int index = GetFieldIndex(sDescription, id);
    return index >= 0 ? &kFields[index] : nullptr;
}

// 0 to 9999 from the C library's generator, drawn as the folder numbers always were.
int DrawFolderNumber()
{
    int value = std::rand();
    while (value > RAND_MAX - 2)
    {
        value = std::rand();
    }
    int r = value % (RAND_MAX - 1);
    if (r == 0)
    {
        r = 1;
    }
    return static_cast<int>((static_cast<float>(r) / static_cast<float>(RAND_MAX - 1)) * 10000.0f);
}
} // namespace

SpawnSnippetAction::SpawnSnippetAction() : Action(kType, sInfo) {}

void SpawnSnippetAction::Init()
{
    const int pool = GetPool();
    mSnippetPath = StringObject::CreateFromCString("", pool);
    mFolderName = StringObject::CreateFromCString("", pool);
    mInstanceFolder = StringObject::CreateFromCString("", pool);
    mReferencePath = StringObject::CreateFromCString("", pool);
    mLayerReference = GameObjectReference::CreateMonitoredReference(0, pool);
    MakeFields(sDescription);
    if (FieldInstance* reference = FindField(FieldsForInfo(false), sDescription, kLREF))
    {
        reference->referenceMode = 1;
    }
}

void SpawnSnippetAction::SetSnippetPath(const char* path)
{
    const int pool = GetPool();
    SetText(mSnippetPath, path, pool);
    Handle<AssetDatabase> database = AssetDatabase::ForPool(pool);
    mSnippet = database.Valid() && HasText(mSnippetPath)
                   ? database->GetOrCreateAsset<SnippetAsset>(mSnippetPath->CString())
                   : Handle<SnippetAsset>();
}

void SpawnSnippetAction::SetReferenceFolder(const char* path)
{
    SetText(mReferencePath, path, GetPool());
    mLayerReference->SetValue(0);
    mReferenceKind = 1;
}

void SpawnSnippetAction::SetInLayerFolder(bool inFolder, const char* name)
{
    mInLayerFolder = inFolder;
    if (name != nullptr && name[0] != '\0')
    {
        SetText(mFolderName, name, GetPool());
    }
}

void SpawnSnippetAction::Run()
{
    const int pool = GetPool();
    mDone = false;
    mSpawnedRoot = Handle<GameObject>();
    Handle<AssetDatabase> database = AssetDatabase::ForPool(pool);
    if (IsAddressableString(mSnippetPath->CString()))
    {
        const Handle<Scene> scene = FindCurrentScene(pool);
        const Handle<GameObject> owner =
            scene.Valid() ? scene->FindObjectByIdentifier(GetOwnerObjectID()) : Handle<GameObject>();
        const std::string path = ResolveAddressableString(mSnippetPath->CString(), owner, pool, nullptr);
        // Only a registered snippet counts: another kind of asset at the path spawns nothing.
        mSnippet = database.Valid() ? database->GetAsset<SnippetAsset>(path.c_str()) : Handle<SnippetAsset>();
    }
    if (!mSnippet.Valid())
    {
        mDone = true;
        return;
    }
    if (mSnippet->Loaded())
    {
        Update();
        return;
    }
    if (database.Valid())
    {
        database->LoadAsset(Handle<Asset>(mSnippet.Get()), false);
    }
}

void SpawnSnippetAction::Update()
{
    if (!mSnippet.Valid() || mDone)
    {
        return;
    }
    if (!mSnippet->Loaded())
    {
        // A load that failed spawns nothing rather than holding the sequence for ever.
        if (AssetSettled(Handle<Asset>(mSnippet.Get())))
        {
            mDone = true;
        }
        return;
    }
    const int pool = GetPool();
    const Handle<Scene> scene = FindCurrentScene(pool);
    if (!mSpawnedRoot.Valid())
    {
        if (!scene.Valid())
        {
            mDone = true;
            return;
        }
        const char* base = kTemporaryFolder;
        if (mInLayerFolder)
        {
            base = HasText(mFolderName) ? mFolderName->CString() : mSnippet->GetPath();
        }
        mInstanceFolder->Format("%s %d", base, DrawFolderNumber());
        const Handle<GameObject> root = mSnippet->CreateInstance(scene, mInstanceFolder->CString());
        if (!root.Valid())
        {
            mDone = true;
            return;
        }
        const Vector2 position(static_cast<float>(mX.Get(pool)), static_cast<float>(mY.Get(pool)));
        root->SetLocalPosition(root->WorldToLocalSpace(position));
        Handle<ActionMonitor> monitor = FindActionMonitor(pool);
        if (monitor.Valid())
        {
            monitor->SetCurrentObject(root);
        }
        mSpawnedRoot = root;
        if (mSpawnDisabled)
        {
            root->SetEnabled(false);
        }
        return;
    }
    // The scene adds the copy at the end of the frame; the layers can be placed once it is there.
    if (!mSpawnedRoot->GetScene().Valid())
    {
        return;
    }
    uint64_t referenceID = 0;
    if (mLayerReference->GetValue() ==
        static_cast<uint64_t>(GameObjectReference::SpecialReferenceValues::ThisLayerFolder))
    {
        const char* owner = ResolveIndirectFolderPath(mLayerReference);
        SetText(mReferencePath, owner != nullptr ? owner : "", pool);
    }
    else
    {
        const Handle<GameObject> reference = ResolveGameObjectReference(mLayerReference);
        referenceID = reference.Valid() ? reference->GetUniqueID() : 0;
    }
    if (scene.Valid())
    {
        scene->MoveLayer(mInstanceFolder, 0, mReferencePath, referenceID, mLayerPlacement == 1);
    }
    if (!mInLayerFolder)
    {
        DeleteFolderRecursive(mSpawnedRoot);
    }
    mDone = true;
    mSpawnedRoot = Handle<GameObject>();
}

void SpawnSnippetAction::DeleteFolderRecursive(const Handle<GameObject>& object)
{
    if (!object.Valid() || !mInstanceFolder.Valid())
    {
        return;
    }
    char withSlash[256];
    std::snprintf(withSlash, sizeof(withSlash), "%s/", mInstanceFolder->CString());
    const size_t folderLength = std::strlen(mInstanceFolder->CString());
    VisitSubtree(object,
                 [&](const Handle<GameObject>& current)
                 {
                     const Handle<StringObject> path = current->GetLayerPath();
                     if (path.Valid())
                     {
                         if (std::strlen(path->CString()) > folderLength + 1)
                         {
                             path->Replace(withSlash, "");
                         }
                         else if (folderLength > 0)
                         {
                             path->Replace(mInstanceFolder->CString(), "");
                         }
                     }
                     return true;
                 });
}

FieldInstance* SpawnSnippetAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (fields == nullptr)
    {
        return nullptr;
    }
    FindField(fields, sDescription, kSNIP)->value.text = mSnippetPath->CString();
    mX.InitFieldInstance(FindField(fields, sDescription, kPOSX), FieldOf(kPOSX));
    mY.InitFieldInstance(FindField(fields, sDescription, kPOSY), FieldOf(kPOSY));
    FindField(fields, sDescription, kLYTP)->value.integer = mLayerPlacement;
    FieldInstance* reference = FindField(fields, sDescription, kLREF);
    reference->referenceMode = 1;
    reference->referenceIsText = mReferenceKind;
    if (mReferenceKind == 1)
    {
        reference->value.text = mReferencePath->CString();
    }
    else
    {
        ShowReference(reference, mLayerReference, GetPool());
    }
    FindField(fields, sDescription, kNEWF)->value.boolean = mInLayerFolder;
    FindField(fields, sDescription, kTARF)->value.text = mFolderName->CString();
    FindField(fields, sDescription, kDISB)->value.boolean = mSpawnDisabled;
    return FieldsForInfo(duplicate);
}

void SpawnSnippetAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    const int pool = GetPool();
    const char* path = FindField(fields, sDescription, kSNIP)->value.text;
    if (path == nullptr || path[0] == '\0')
    {
        mSnippetPath->Set("");
        mSnippet = Handle<SnippetAsset>();
    }
    else
    {
        SetSnippetPath(path);
    }
    mX.UpdateByFieldInstance(FindField(fields, sDescription, kPOSX), FieldOf(kPOSX), pool);
    mY.UpdateByFieldInstance(FindField(fields, sDescription, kPOSY), FieldOf(kPOSY), pool);
    mLayerPlacement = FindField(fields, sDescription, kLYTP)->value.integer;
    const FieldInstance* reference = FindField(fields, sDescription, kLREF);
    if (reference->modified)
    {
        if (reference->referenceIsText == 1 && reference->value.text != nullptr)
        {
            SetReferenceFolder(reference->value.text);
        }
        else if (reference->referenceIsText == 0)
        {
            SetGameObjectReferenceFromObjectID(mLayerReference, reference->value.objectID);
            mReferencePath->Set("");
            mReferenceKind = 0;
        }
    }
    mInLayerFolder = FindField(fields, sDescription, kNEWF)->value.boolean;
    const char* name = FindField(fields, sDescription, kTARF)->value.text;
    if (name != nullptr && name[0] != '\0')
    {
        mFolderName->Set(name);
    }
    mSpawnDisabled = FindField(fields, sDescription, kDISB)->value.boolean;
}

void SpawnSnippetAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddActionEntry(archive, kType, parent);
    if (entry < 0)
    {
        return;
    }
    AddChildValueReference(*archive.Get(), entry, kPOSX, mX);
    AddChildValueReference(*archive.Get(), entry, kPOSY, mY);
    AddChildObjectReference(*archive.Get(), entry, kLREF, mLayerReference);
    archive->AddValue(kLRTP, entry, mReferenceKind);
    archive->AddValue(kLYTP, entry, mLayerPlacement);
    archive->AddValue(kNEWF, entry, uint8_t(mInLayerFolder ? 1 : 0));
    archive->AddValue(kDISB, entry, uint8_t(mSpawnDisabled ? 1 : 0));
    if (HasText(mReferencePath))
    {
        WriteTextChild(archive, kLRPT, entry, mReferencePath);
    }
    if (mSnippetPath.Valid())
    {
        WriteTextChild(archive, kSNPH, entry, mSnippetPath);
    }
    else
    {
        archive->Add(kSNPH, entry, "none", 4, true);
    }
    CopyStringToArchive(archive, kTARF, mFolderName->CString(), entry);
}

void SpawnSnippetAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    const int pool = GetPool();
    ReadChildValueReference(*archive.Get(), entry, kPOSX, mX, pool);
    ReadChildValueReference(*archive.Get(), entry, kPOSY, mY, pool);
    ReadChildObjectReference(*archive.Get(), entry, kLREF, mLayerReference);
    mReferenceKind = ReadChildInt32(*archive.Get(), entry, kLRTP, 0);
    mLayerPlacement = ReadChildInt32(*archive.Get(), entry, kLYTP, 0);
    if (const char* path = ReadTextChild(archive, kLRPT, entry))
    {
        SetText(mReferencePath, SkipLayerFolderIconPrefix(path), pool);
    }
    std::string snippet;
    if (archive->ReadString(archive->FindChildIDByType(kSNPH, entry), snippet) && snippet != "none")
    {
        SetSnippetPath(snippet.c_str());
    }
    mInLayerFolder = (ReadChildBit(*archive.Get(), entry, kNEWF, false) != 0);
    mSpawnDisabled = (ReadChildBit(*archive.Get(), entry, kDISB, false) != 0);
    if (const char* name = ReadTextChild(archive, kTARF, entry))
    {
        SetText(mFolderName, name, pool);
    }
}

Handle<StringObject> SpawnSnippetAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Format("Spawn %s", mSnippetPath.Valid() ? mSnippetPath->CString() : "????");
    return summary;
}
} // namespace Tvr
