/*
 * Loads another scene and asks the scene manager to switch to it, spread over as many updates as
 * the load needs. Run resolves the path and starts the load; Update then carries the change
 * forward from the state of the scene asset, one stage at a time. The completion flag is shared by
 * both: Run clears it, and a requested change or a failed load sets it, after which Update does
 * nothing. Outside a run, the asset handle is refreshed whenever the path is set or edited.
 */
#include "engine/actions/ChangeSceneAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/actions/ObjectActionSupport.h"
#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/DebugManager.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/core/TextUtilities.h"
#include "engine/data/AddressableStrings.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SceneManager.h"
#include "engine/sequence/ActionValues.h"

#include <string>

namespace Tvr
{
namespace
{

// Gives an empty handle when there is no app root, so callers need only one validity check.
Handle<SceneManager> ScenesOf(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetSceneManager() : Handle<SceneManager>();
}

Handle<AssetDatabase> AssetsOf(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetAssetDatabase() : Handle<AssetDatabase>();
}
} // namespace

const SettingTable<ChangeSceneAction>& ChangeSceneAction::Settings()
{
    using Kind = ChangeSceneAction;
    using Row = SettingRow<Kind>;
    // An entry without data is no record of this kind: neither setting is read from it.
    static const Row rows[] = {
        Setting<&Kind::mWait>("WAIT", 1)
            .Shown("", FieldType::Boolean)
            .Flags(kSettingLowBit)
            .Reads(
                [](Kind& kind, const Row& self, const SettingIO& io, int index)
                {
                    if (io.archive->GetLength(io.entry) > 0)
                    {
                        // Builds the plain setting for the same member and tag and lets its reader
                        // do the work; this row adds only the length condition.
                        Setting<&Kind::mWait>(self.tag).read(kind, self, io, index);
                    }
                }),
        // The path is the entry's own data; an empty one reads as "keep the path".
        CustomSetting<Kind>(kSettingPayload)
            .ShownAs("CHTS", "New Scene", FieldType::AssetReference)
            .Resets(
                [](Kind& kind, const Row&)
                {
                    // Path and asset are dropped together, so the handle cannot go on naming the
                    // scene of the previous path.
                    kind.mScenePath = Handle<StringObject>();
                    kind.mSceneAsset = Handle<SceneAsset>();
                })
            .Writes(
                [](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t tag) -> int
                {
                    // Without a path a single zero byte is stored, which keeps the entry longer
                    // than zero so that the wait setting is still read back.
                    return kind.mScenePath.Valid() ? CopyStringToArchive(io.archive, tag, kind.mScenePath, parent)
                                                   : io.archive->AddValue(tag, parent, uint8_t{0});
                })
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int index)
                {
                    std::string path;
                    if (io.archive->GetLength(index) > 0 && io.archive->ReadString(index, path) && !path.empty())
                    {
                        kind.SetScenePath(path.c_str());
                    }
                })
            .Shows([](const Kind& kind, const Row&, FieldInstance& field, int)
                   { field.value.text = kind.mScenePath.Valid() ? kind.mScenePath->CString() : "(none)"; })
            .Applies(
                [](Kind& kind, const Row&, const FieldInstance& field, int pool)
                {
                    // The string is created before the text is looked at, so after an edit without
                    // text the path is empty rather than null, and the refresh below clears the
                    // asset.
                    if (!kind.mScenePath.Valid())
                    {
                        kind.mScenePath = StringObject::CreateFromCString("", pool);
                    }
                    if (field.value.text != nullptr)
                    {
                        Handle<AssetDatabase> assets = AssetsOf(pool);
                        kind.mScenePath->Set(assets.Valid() ? assets->ConvertToRelativePath(field.value.text)
                                                            : field.value.text);
                    }
                    kind.GetOrCreateSceneAssetReference();
                }),
    };
    static const SettingTable<Kind> table(WithPayloadEntry(ActionFacts(kType)), rows);
    return table;
}

void ChangeSceneAction::Shutdown()
{
    // Only the asset handle is released here; the path string is left in place.
    mSceneAsset = Handle<SceneAsset>();
    Action::Shutdown();
}

const char* ChangeSceneAction::GetScenePath() const
{
    return mScenePath.Valid() ? mScenePath->CString() : nullptr;
}

void ChangeSceneAction::SetScenePath(const char* path)
{
    SetText(mScenePath, path, GetPool());
    GetOrCreateSceneAssetReference();
}

void ChangeSceneAction::GetOrCreateSceneAssetReference()
{
    const char* path = GetScenePath();
    Handle<AssetDatabase> assets = AssetsOf(GetPool());
    if (path == nullptr || path[0] == '\0' || IsAddressableString(path) || !assets.Valid())
    {
        mSceneAsset = Handle<SceneAsset>();
        return;
    }
    // A registered asset is looked up first, and a new one is created only when the database
    // returns none for this path.
    mSceneAsset = assets->GetAsset<SceneAsset>(path);
    if (!mSceneAsset.Valid())
    {
        mSceneAsset = assets->CreateAsset<SceneAsset>(path);
    }
}

void ChangeSceneAction::Run()
{
    // Cleared on every run, so an action that completed earlier can go through the whole change
    // again.
    mComplete = 0;
    if (!mScenePath.Valid())
    {
        return;
    }
    const int pool = GetPool();
    std::string path = mScenePath->GetStdString();
    if (IsAddressableString(path.c_str()))
    {
        // The address is resolved on each run with the owner object as context, so the same stored
        // text can lead to a different scene next time. The stored path itself is not changed.
        Handle<GameObject> owner = SceneManager::FindCurrentSceneObject(pool, GetOwnerObjectID());
        path = ResolveAddressableString(path.c_str(), owner, pool, nullptr);
    }
    Handle<SceneManager> scenes = ScenesOf(pool);
    if (!scenes.Valid())
    {
        return;
    }
    // Replaces the handle made when the path was set, which matters for an addressable path
    // because that one had no asset until now.
    mSceneAsset = scenes->PreloadScene(path.c_str(), false);
    if (GiveUpOnFailedLoad())
    {
        return;
    }
    // The handle is known to be valid here, since the check above returns true for an empty one.
    // With wait set, even a scene that is already loaded goes through Update.
    if (mWait == 0 && mSceneAsset->Loaded())
    {
        RequestChange();
    }
}

void ChangeSceneAction::RequestChange()
{
    Handle<SceneManager> scenes = ScenesOf(GetPool());
    if (scenes.Valid())
    {
        // Completion is set only when there is a scene manager to take the requests.
        mComplete = 1;
        // Carried out when the frame is over, construction first.
        scenes->ConstructScene(mSceneAsset);
        scenes->SelectScene(mSceneAsset);
    }
}

bool ChangeSceneAction::GiveUpOnFailedLoad()
{
    // An empty handle counts as a failure just like a failed load, so callers may use the asset
    // after a false result.
    if (mSceneAsset.Valid() && !mSceneAsset->IsLoadFailed())
    {
        return false;
    }
    LogAuthoringError(GetPool(), "** Change Scene: the scene \"%s\" cannot be loaded.",
                      mScenePath.Valid() ? mScenePath->CString() : "");
    // Marked complete although no scene was changed: a waiting sequence can move on, and Update
    // returns early from then on, so the message is not repeated. The message shows the stored
    // path, not the resolved one.
    mComplete = 1;
    return true;
}

void ChangeSceneAction::Update()
{
    if (mComplete != 0 || !mSceneAsset.Valid())
    {
        return;
    }
    if (!mSceneAsset->Loaded())
    {
        // A load that is merely still running makes this return false, and the next update looks
        // again.
        GiveUpOnFailedLoad();
        return;
    }
    if (mWait == 0)
    {
        // Without wait the change is asked for as soon as the file is in, never reported before.
        RequestChange();
        return;
    }
    Handle<SceneManager> scenes = ScenesOf(GetPool());
    if (!scenes.Valid())
    {
        return;
    }
    if (!mSceneAsset->Constructed())
    {
        // Selection is not requested in the same update; construction is tested again on the next
        // call before moving on.
        scenes->ConstructScene(mSceneAsset);
        return;
    }
    // The new scene's own images and sounds, queued while it was built, come in before it shows.
    Handle<AssetDatabase> assets = AssetsOf(GetPool());
    // This asks about the whole asset database, so any load in progress, not just one for this
    // scene, delays the selection.
    if (assets.Valid() && assets->LoadingInProgress())
    {
        return;
    }
    scenes->SelectScene(mSceneAsset);
    mComplete = 1;
}

Handle<StringObject> ChangeSceneAction::GetSummary()
{
    const char* path = GetScenePath();
    Handle<StringObject>& summary = SummaryText();
    // An unset and an empty path both show as question marks; an addressable path appears as
    // written, without being resolved.
    summary->Format("Change scene to %s", path != nullptr && path[0] != '\0' ? path : "????");
    return summary;
}
} // namespace Tvr
