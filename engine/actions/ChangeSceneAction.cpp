#include "engine/actions/ChangeSceneAction.h"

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
constexpr int32_t kType = MakeTypeID("ATCS");
constexpr int32_t kTypeWAIT = MakeTypeID("WAIT");
constexpr int32_t kTypeCHTS = MakeTypeID("CHTS");

const FieldInfo kFields[] = {
    MakeField(kTypeWAIT, "", FieldType::Boolean),
    MakeField(kTypeCHTS, "New Scene", FieldType::AssetReference),
};
const StructDescription sDescription = {kType, "Change Scene", "Loads a new scene.", 2, kFields};
const ActionDescription sInfo = {0, &sDescription, 5};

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

ChangeSceneAction::ChangeSceneAction() : Action(kType, sInfo) {}

void ChangeSceneAction::Init()
{
    mScenePath = Handle<StringObject>();
    mSceneAsset = Handle<SceneAsset>();
    mWait = 1;
    mComplete = 0;
    MakeFields(sDescription);
}

void ChangeSceneAction::Shutdown()
{
    mSceneAsset = Handle<SceneAsset>();
    Action::Shutdown();
}

const char* ChangeSceneAction::GetScenePath() const
{
    return mScenePath.Valid() ? mScenePath->CString() : nullptr;
}

void ChangeSceneAction::SetScenePath(const char* path)
{
    if (!mScenePath.Valid())
    {
        mScenePath = StringObject::CreateFromCString("", GetPool());
    }
    mScenePath->Set(path != nullptr ? path : "");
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
    mSceneAsset = assets->GetAsset<SceneAsset>(path);
    if (!mSceneAsset.Valid())
    {
        mSceneAsset = assets->CreateAsset<SceneAsset>(path);
    }
}

void ChangeSceneAction::Run()
{
    mComplete = 0;
    if (!mScenePath.Valid())
    {
        return;
    }
    const int pool = GetPool();
    std::string path = mScenePath->GetStdString();
    if (IsAddressableString(path.c_str()))
    {
        Handle<GameObject> owner = SceneManager::FindCurrentSceneObject(pool, GetOwnerObjectID());
        path = ResolveAddressableString(path.c_str(), owner, pool, nullptr);
    }
    Handle<SceneManager> scenes = ScenesOf(pool);
    if (!scenes.Valid())
    {
        return;
    }
    mSceneAsset = scenes->PreloadScene(path.c_str(), false);
    if (GiveUpOnFailedLoad())
    {
        return;
    }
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
        mComplete = 1;
        // Carried out when the frame is over, construction first.
        scenes->ConstructScene(mSceneAsset);
        scenes->SelectScene(mSceneAsset);
    }
}

bool ChangeSceneAction::GiveUpOnFailedLoad()
{
    if (mSceneAsset.Valid() && !mSceneAsset->IsLoadFailed())
    {
        return false;
    }
    LogAuthoringError(GetPool(), "** Change Scene: the scene \"%s\" cannot be loaded.",
                      mScenePath.Valid() ? mScenePath->CString() : "");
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
        scenes->ConstructScene(mSceneAsset);
        return;
    }
    // The new scene's own images and sounds, queued while it was built, come in before it shows.
    Handle<AssetDatabase> assets = AssetsOf(GetPool());
    if (assets.Valid() && assets->LoadingInProgress())
    {
        return;
    }
    scenes->SelectScene(mSceneAsset);
    mComplete = 1;
}

FieldInstance* ChangeSceneAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (FieldInstance* wait = FindField(fields, sDescription, kTypeWAIT))
    {
        wait->value.boolean = mWait != 0;
    }
    if (FieldInstance* path = FindField(fields, sDescription, kTypeCHTS))
    {
        path->value.text = mScenePath.Valid() ? mScenePath->CString() : "(none)";
    }
    return FieldsForInfo(duplicate);
}

void ChangeSceneAction::UpdateInfo(const FieldInstance* fields)
{
    if (!CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    if (const FieldInstance* wait = FindField(fields, sDescription, kTypeWAIT))
    {
        mWait = wait->value.boolean ? 1 : 0;
    }
    if (!mScenePath.Valid())
    {
        mScenePath = StringObject::CreateFromCString("", GetPool());
    }
    const FieldInstance* path = FindField(fields, sDescription, kTypeCHTS);
    if (path != nullptr && path->value.text != nullptr)
    {
        Handle<AssetDatabase> assets = AssetsOf(GetPool());
        mScenePath->Set(assets.Valid() ? assets->ConvertToRelativePath(path->value.text) : path->value.text);
    }
    GetOrCreateSceneAssetReference();
}

void ChangeSceneAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    // An empty path is stored as one zero byte, which readers take as "keep the path".
    const int entry = mScenePath.Valid() ? CopyStringToArchive(archive, kType, mScenePath, parent)
                                         : AddActionEntry(archive, kType, parent);
    if (entry >= 0)
    {
        archive->AddValue(kTypeWAIT, entry, mWait);
    }
}

void ChangeSceneAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0 || archive->GetLength(entry) == 0)
    {
        return;
    }
    std::string path;
    if (archive->ReadString(entry, path) && !path.empty())
    {
        if (!mScenePath.Valid())
        {
            mScenePath = StringObject::CreateFromCString("", GetPool());
        }
        mScenePath->Set(path);
        GetOrCreateSceneAssetReference();
    }
    uint8_t wait = 1;
    archive->ReadValue(archive->FindChildIDByType(kTypeWAIT, entry), wait);
    mWait = wait & 1;
}

Handle<StringObject> ChangeSceneAction::GetSummary()
{
    const char* path = GetScenePath();
    Handle<StringObject>& summary = SummaryText();
    summary->Format("Change scene to %s", path != nullptr && path[0] != '\0' ? path : "????");
    return summary;
}
} // namespace Tvr
