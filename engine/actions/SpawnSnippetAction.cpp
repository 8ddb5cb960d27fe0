/*
 * Spawns a snippet into the current scene in stages and places its layers next to a reference
 * object or folder. Run settles which asset to use and asks for its load; Update waits for that,
 * creates the copy under a numbered folder and, on a later call, moves the folder's layers into
 * place. The snippet handle, the spawned root and the done flag carry the stage between calls. The
 * setters and field callbacks keep the path text and the asset handle in step, because Run relies
 * on the handle for plain paths.
 */
#include "engine/actions/SpawnSnippetAction.h"

#include "engine/actions/ActionKinds.h"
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
// Shared by the table row and Init, which looks the field up by it.
constexpr int32_t kLREF = MakeTypeID("LREF");

// In the order of the stored value: 1 means behind, which is what Update tests when it moves the
// layers.
const char* const kPlacements[] = {"Spawn Snippet in front of Reference", "Spawn Snippet behind Reference"};

// 0 to 9999 from the C library's generator, drawn as the folder numbers always were.
int DrawFolderNumber()
{
    int value = std::rand();
    // The two largest results are drawn again, so the remainder below leaves every accepted value
    // as it is; after that, 0 is folded onto 1.
    while (value > RAND_MAX - 2)
    {
        value = std::rand();
    }
    int r = value % (RAND_MAX - 1);
    if (r == 0)
    {
        r = 1;
    }
    // Scales the draw by its share of the range: one at the middle gives about 5000.
    return static_cast<int>((static_cast<float>(r) / static_cast<float>(RAND_MAX - 1)) * 10000.0f);
}
} // namespace

const SettingTable<SpawnSnippetAction>& SpawnSnippetAction::Settings()
{
    using Kind = SpawnSnippetAction;
    using Row = SettingRow<Kind>;
    static const Row rows[] = {
        // The path, or "none" (without its NUL) while the action has no path string; a record whose path
        // is "none" or missing keeps the snippet.
        CustomSetting<Kind>("SNPH")
            .ShownAs("SNIP", "Snippet to spawn", FieldType::AssetReference)
            .WrittenAt(8)
            .Writes(
                [](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t tag) -> int
                {
                    if (!kind.mSnippetPath.Valid())
                    {
                        return io.archive->Add(tag, parent, "none", 4, true);
                    }
                    WriteTextChild(io.archive, tag, parent, kind.mSnippetPath);
                    return parent;
                })
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int index)
                {
                    std::string snippet;
                    if (io.archive->ReadString(index, snippet) && snippet != "none")
                    {
                        // Goes through the setter so that the asset handle is looked up along with
                        // the path.
                        kind.SetSnippetPath(snippet.c_str());
                    }
                })
            .Shows([](const Kind& kind, const Row&, FieldInstance& field, int)
                   { field.value.text = kind.mSnippetPath->CString(); })
            .Applies(
                [](Kind& kind, const Row&, const FieldInstance& field, int)
                {
                    const char* path = field.value.text;
                    // Clearing the field must drop the handle as well: Run spawns whatever valid
                    // handle it finds, so the old snippet would still appear after its path was
                    // gone.
                    if (path == nullptr || path[0] == '\0')
                    {
                        kind.mSnippetPath->Set("");
                        kind.mSnippet = Handle<SnippetAsset>();
                    }
                    else
                    {
                        kind.SetSnippetPath(path);
                    }
                }),
        Setting<&Kind::mX>("POSX").Shown("X position", FieldType::Float),
        Setting<&Kind::mY>("POSY").Shown("Y position", FieldType::Float).WrittenAt(1),
        Setting<&Kind::mLayerPlacement>("LYTP").Choices("Layer", kPlacements).WrittenAt(4),
        // An object, or a layer folder by its path (the reference kind says which).
        Setting<&Kind::mLayerReference>(kLREF)
            .Shown("Layer reference object", FieldType::ObjectReference)
            .WrittenAt(2)
            .Shows(
                [](const Kind& kind, const Row&, FieldInstance& field, int pool)
                {
                    field.referenceMode = 1;
                    // Tells the reader of the field which value is filled in below: 1 for a folder
                    // path as text, otherwise an object's identifier.
                    field.referenceIsText = kind.mReferenceKind;
                    if (kind.mReferenceKind == 1)
                    {
                        field.value.text = kind.mReferencePath->CString();
                    }
                    else
                    {
                        field.value.objectID = GetObjectIDFromReference(kind.mLayerReference, pool);
                    }
                })
            .Applies(
                [](Kind& kind, const Row&, const FieldInstance& field, int)
                {
                    // Both branches below overwrite the reference and its path, so a field that
                    // was not edited must not reach them.
                    if (!field.modified)
                    {
                        return;
                    }
                    if (field.referenceIsText == 1 && field.value.text != nullptr)
                    {
                        kind.SetReferenceFolder(field.value.text);
                    }
                    else if (field.referenceIsText == 0)
                    {
                        ApplyShownObjectID(kind.mLayerReference, field.value.objectID);
                        // The mirror image of SetReferenceFolder: choosing an object clears the
                        // folder path, since a path left behind would still be passed to
                        // MoveLayer.
                        kind.mReferencePath->Set("");
                        kind.mReferenceKind = 0;
                    }
                }),
        Setting<&Kind::mReferenceKind>("LRTP").WrittenAt(3),
        // The folder's path, written only when there is one.
        CustomSetting<Kind>("LRPT")
            .WrittenAt(7)
            .Writes(
                [](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t tag) -> int
                {
                    if (HasText(kind.mReferencePath))
                    {
                        WriteTextChild(io.archive, tag, parent, kind.mReferencePath);
                    }
                    return parent;
                })
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int index)
                {
                    if (const char* path = io.archive->GetString(index))
                    {
                        SetText(kind.mReferencePath, SkipLayerFolderIconPrefix(path), io.pool);
                    }
                }),
        Setting<&Kind::mInLayerFolder>("NEWF")
            .Shown("Spawn in layer folder", FieldType::Boolean)
            .Flags(kSettingLowBit)
            .WrittenAt(5),
        // Written only when set; a record without it, or an empty edit, keeps the name.
        CustomSetting<Kind>("TARF")
            .Shown("New layer folder name", FieldType::String)
            .When("NEWF", kShownWhenOn)
            .WrittenAt(9)
            .Writes([](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t tag) -> int
                    { return CopyStringToArchive(io.archive, tag, kind.mFolderName->CString(), parent); })
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int index)
                {
                    if (const char* name = io.archive->GetString(index))
                    {
                        SetText(kind.mFolderName, name, io.pool);
                    }
                })
            .Shows([](const Kind& kind, const Row&, FieldInstance& field, int)
                   { field.value.text = kind.mFolderName->CString(); })
            .Applies(
                [](Kind& kind, const Row&, const FieldInstance& field, int)
                {
                    if (field.value.text != nullptr && field.value.text[0] != '\0')
                    {
                        kind.mFolderName->Set(field.value.text);
                    }
                }),
        Setting<&Kind::mSpawnDisabled>("DISB")
            .Shown("Spawn disabled", FieldType::Boolean)
            .Flags(kSettingLowBit)
            .WrittenAt(6),
    };
    static const SettingTable<Kind> table(

        ActionFacts(kType), rows);
    return table;
}

void SpawnSnippetAction::Init()
{
    const int pool = GetPool();
    // Run, Update and the field callbacks use these strings without testing the handles first, so
    // all four must exist from here on, even while they hold no text.
    mSnippetPath = StringObject::CreateFromCString("", pool);
    mFolderName = StringObject::CreateFromCString("", pool);
    mInstanceFolder = StringObject::CreateFromCString("", pool);
    mReferencePath = StringObject::CreateFromCString("", pool);
    ActionKind::Init();
    // The reference field offers layer folders as well as objects from the start.
    if (FieldInstance* reference = FindField(FieldsForInfo(false), *Settings().Description(), kLREF))
    {
        reference->referenceMode = 1;
    }
}

// Sets the path and the asset handle together. Without any text or without a database the handle
// is left empty, which Run treats as nothing to spawn. No load is asked for here; Run does that.
void SpawnSnippetAction::SetSnippetPath(const char* path)
{
    const int pool = GetPool();
    SetText(mSnippetPath, path, pool);
    Handle<AssetDatabase> database = AssetDatabase::ForPool(pool);
    mSnippet = database.Valid() && HasText(mSnippetPath)
                   ? database->GetOrCreateAsset<SnippetAsset>(mSnippetPath->CString())
                   : Handle<SnippetAsset>();
}

// Turns the reference from an object into a folder. The object value is zeroed so that Update does
// not resolve the former object beside the new path, and the kind becomes 1 so that the field
// shows the text.
void SpawnSnippetAction::SetReferenceFolder(const char* path)
{
    SetText(mReferencePath, path, GetPool());
    mLayerReference->SetValue(0);
    mReferenceKind = 1;
}

// A null or empty name leaves the former one in place. If there has never been one, Update names
// the folder after the snippet's path.
void SpawnSnippetAction::SetInLayerFolder(bool inFolder, const char* name)
{
    mInLayerFolder = inFolder;
    if (name != nullptr && name[0] != '\0')
    {
        SetText(mFolderName, name, GetPool());
    }
}

// Begins a new spawn and lets go of the root of a former one that was not placed yet. It may
// finish at once, when there is nothing to spawn; otherwise Update carries the work on.
void SpawnSnippetAction::Run()
{
    const int pool = GetPool();
    mDone = false;
    mSpawnedRoot = Handle<GameObject>();
    Handle<AssetDatabase> database = AssetDatabase::ForPool(pool);
    // An addressable path is resolved on every run with the action's owner object, so two runs may
    // spawn different snippets. The result replaces the handle that SetSnippetPath looked up; a
    // plain path keeps that handle.
    if (IsAddressableString(mSnippetPath->CString()))
    {
        const Handle<Scene> scene = FindCurrentScene(pool);
        const Handle<GameObject> owner =
            scene.Valid() ? scene->FindObjectByIdentifier(GetOwnerObjectID()) : Handle<GameObject>();
        const std::string path = ResolveAddressableString(mSnippetPath->CString(), owner, pool, nullptr);
        // Only a registered snippet counts: another kind of asset at the path spawns nothing.
        mSnippet = database.Valid() ? database->GetAsset<SnippetAsset>(path.c_str()) : Handle<SnippetAsset>();
    }
    // Nothing to spawn counts as finished, so Update has no more work to do.
    if (!mSnippet.Valid())
    {
        mDone = true;
        return;
    }
    // A snippet that is already loaded gets its copy within this call; placing the layers is still
    // left to a later Update.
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

// Takes the spawn one stage further per call: wait for the load, create the copy, wait until it is
// in the scene, place its layers. An empty root handle means the copy is still to be made, and the
// done flag stops all further work, whether the spawn succeeded or failed.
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
        // Without a scene there is nowhere to put a copy, so the spawn ends here instead of
        // waiting for one.
        if (!scene.Valid())
        {
            mDone = true;
            return;
        }
        const char* base = kTemporaryFolder;
        if (mInLayerFolder)
        {
            // The folder is meant to stay, so it gets the author's name or, without one, the
            // snippet's path. Otherwise the temporary name serves until the layers are placed and
            // is then stripped from them.
            base = HasText(mFolderName) ? mFolderName->CString() : mSnippet->GetPath();
        }
        // A folder name of "Enemies" and a draw of 42 give "Enemies 42". The number helps to keep
        // the layers of several copies apart, as MoveLayer is told what to move by this path
        // alone.
        mInstanceFolder->Format("%s %d", base, DrawFolderNumber());
        const Handle<GameObject> root = mSnippet->CreateInstance(scene, mInstanceFolder->CString());
        if (!root.Valid())
        {
            mDone = true;
            return;
        }
        const Vector2 position(static_cast<float>(mX.Get(pool)), static_cast<float>(mY.Get(pool)));
        // X and Y are world coordinates, while the root stores a local position, so they are
        // converted first.
        root->SetLocalPosition(root->WorldToLocalSpace(position));
        Handle<ActionMonitor> monitor = FindActionMonitor(pool);
        if (monitor.Valid())
        {
            monitor->SetCurrentObject(root);
        }
        // From now on Update skips creation and goes on to placement.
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
    // Stays 0 when no object is resolved; MoveLayer then has only the reference path to go by.
    uint64_t referenceID = 0;
    if (mLayerReference->GetValue() ==
        static_cast<uint64_t>(GameObjectReference::SpecialReferenceValues::ThisLayerFolder))
    {
        // This special value names no object. The folder is looked up at placement time and
        // written over the stored path, so each run uses the folder that applies at that moment;
        // if none is found, the path becomes empty.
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
        // Has to come after MoveLayer, which is given the very folder path that this step takes
        // off the layers.
        DeleteFolderRecursive(mSpawnedRoot);
    }
    mDone = true;
    // The action lets go of the copy once it is placed; later calls return at the done test above.
    mSpawnedRoot = Handle<GameObject>();
}

// Takes the spawn folder off the layer paths of the object and its subtree, changing each path
// string in place. With the folder "Temp 42", the path "Temp 42/Body" becomes "Body", and "Temp
// 42" itself becomes empty.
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
                         // Only a path longer than the folder and its slash can have a layer name
                         // left over: for "Temp 42" the limit is 8, and "Temp 42/Body" has 12
                         // characters. Shorter paths have the bare folder name removed, as they
                         // cannot hold anything after the slash.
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

Handle<StringObject> SpawnSnippetAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Format("Spawn %s", mSnippetPath.Valid() ? mSnippetPath->CString() : "????");
    return summary;
}
} // namespace Tvr
