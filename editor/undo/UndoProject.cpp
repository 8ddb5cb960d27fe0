#include "editor/undo/UndoProject.h"

#include "editor/undo/UndoObjects.h"
#include "engine/app/AppRoot.h"
#include "engine/assets/Asset.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/game/Project.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Snapshot.h"
#include "engine/scene/SnippetAsset.h"

#include <cstring>

namespace Tvr
{
namespace
{
Handle<Project> ProjectOfPool(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetProject() : Handle<Project>();
}

bool SameText(const char* a, const char* b)
{
    return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0;
}

const char* Text(const Handle<StringObject>& text)
{
    return text.Valid() ? text->CString() : "";
}
} // namespace

/* Project settings */

ProjectInfo GetProjectInfo()
{
    ProjectInfo info;
    Handle<AppRoot> root = FindCurrentAppRoot();
    Handle<Project> project = root.Valid() ? root->GetProject() : Handle<Project>();
    if (!project.Valid())
    {
        return info;
    }
    info.title = project->GetTitle();
    info.company = project->GetCompany();
    info.copyright = project->GetCopyright();
    info.firstScenePath = project->GetStartScenePath();
    info.originLocation = static_cast<int32_t>(project->GetOriginLocation());
    info.resizeBehaviour = static_cast<int32_t>(project->GetResizeBehavior());
    info.rulerUnits = static_cast<uint32_t>(project->GetRulerUnits());
    info.gridUnits = static_cast<uint32_t>(project->GetGridUnits());
    info.antiAliasing = project->GetAntiAliasing();
    info.usageStatistics = project->GetUsageStatisticsEnabled();
    return info;
}

int CompareProjectInfo(const ProjectInfo& current, const ProjectInfo& next)
{
    if (!SameText(current.title, next.title))
    {
        return 1;
    }
    if (!SameText(current.company, next.company))
    {
        return 2;
    }
    if (!SameText(current.copyright, next.copyright))
    {
        return 3;
    }
    const bool same = SameText(current.firstScenePath, next.firstScenePath) &&
                      current.originLocation == next.originLocation &&
                      current.resizeBehaviour == next.resizeBehaviour && current.rulerUnits == next.rulerUnits &&
                      current.gridUnits == next.gridUnits && current.antiAliasing == next.antiAliasing &&
                      current.usageStatistics == next.usageStatistics;
    return same ? 0 : 4;
}

const char* ProjectInfoChangeTitle(int kind)
{
    switch (kind)
    {
    case 1:
        return "Change Title";
    case 2:
        return "Change Company";
    case 3:
        return "Change Copyright";
    default:
        return "Change Project Settings";
    }
}

UndoChangeProjectInfo::Stored UndoChangeProjectInfo::Store(const ProjectInfo& info) const
{
    auto copy = [this](const char* text)
    { return text != nullptr ? StringObject::CreateFromCString(text, GetPool()) : Handle<StringObject>(); };
    Stored stored;
    stored.title = copy(info.title);
    stored.company = copy(info.company);
    stored.copyright = copy(info.copyright);
    stored.firstScenePath = copy(info.firstScenePath);
    stored.originLocation = info.originLocation;
    stored.resizeBehaviour = info.resizeBehaviour;
    stored.rulerUnits = static_cast<int32_t>(info.rulerUnits);
    stored.gridUnits = static_cast<int32_t>(info.gridUnits);
    stored.antiAliasing = info.antiAliasing ? 1 : 0;
    stored.usageStatistics = info.usageStatistics ? 1 : 0;
    return stored;
}

void UndoChangeProjectInfo::SetBefore(const ProjectInfo& info)
{
    mBefore = Store(info);
}

void UndoChangeProjectInfo::SetAfter(const ProjectInfo& info)
{
    mAfter = Store(info);
}

void UndoChangeProjectInfo::Apply(const Stored& stored) const
{
    Handle<Project> project = ProjectOfPool(GetPool());
    if (!project.Valid())
    {
        return;
    }
    project->SetTitle(Text(stored.title));
    project->SetCompany(Text(stored.company));
    project->SetCopyright(Text(stored.copyright));
    project->SetStartScenePath(Text(stored.firstScenePath));
    project->SetOriginLocation(static_cast<Project::OriginLocation>(stored.originLocation));
    project->SetResizeBehavior(static_cast<uint32_t>(stored.resizeBehaviour));
    project->SetRulerUnits(stored.rulerUnits);
    project->SetGridUnits(stored.gridUnits);
    project->SetAntiAliasing(stored.antiAliasing != 0);
    project->SetUsageStatisticsEnabled(stored.usageStatistics != 0);
}

void UndoChangeProjectInfo::Undo()
{
    Apply(mBefore);
}

void UndoChangeProjectInfo::Redo()
{
    Apply(mAfter);
}

void SetProjectInfoWithUndo(const ProjectInfo& info)
{
    Handle<AppRoot> root = FindCurrentAppRoot();
    if (!root.Valid() || !root->GetProject().Valid())
    {
        return;
    }
    const ProjectInfo current = GetProjectInfo();
    const int kind = CompareProjectInfo(current, info);
    Handle<UndoManager> manager = GetRecordingUndoManager();
    if (kind != 0 && manager.Valid())
    {
        Handle<UndoChangeProjectInfo> merged = manager->FindMergeable<UndoChangeProjectInfo>(0, kind);
        if (merged.Valid())
        {
            merged->SetAfter(info);
        }
        else
        {
            Handle<UndoChangeProjectInfo> record =
                CreateCheckpoint<UndoChangeProjectInfo>(ProjectInfoChangeTitle(kind), GetCurrentInstancePool());
            record->SetBefore(current);
            record->SetAfter(info);
            manager->AddMergeableCheckpoint(record, 0, kind);
        }
    }
    Handle<Project> project = root->GetProject();
    project->SetTitle(info.title);
    project->SetCompany(info.company);
    project->SetCopyright(info.copyright);
    project->SetStartScenePath(info.firstScenePath);
    project->SetOriginLocation(static_cast<Project::OriginLocation>(info.originLocation));
    project->SetResizeBehavior(static_cast<uint32_t>(info.resizeBehaviour));
    project->SetRulerUnits(static_cast<int32_t>(info.rulerUnits));
    project->SetGridUnits(static_cast<int32_t>(info.gridUnits));
    project->SetAntiAliasing(info.antiAliasing);
    project->SetUsageStatisticsEnabled(info.usageStatistics);
}

/* Asset paths */

void UndoChangeAssetPath::AddChange(const Handle<Asset>& asset, const char* oldPath, const char* newPath)
{
    mAssets.push_back(asset);
    mOldPaths.push_back(StringObject::CreateFromCString(oldPath != nullptr ? oldPath : "", GetPool()));
    mNewPaths.push_back(StringObject::CreateFromCString(newPath != nullptr ? newPath : "", GetPool()));
}

const char* UndoChangeAssetPath::GetOldPath(size_t index) const
{
    return index < mOldPaths.size() ? Text(mOldPaths[index]) : "";
}

const char* UndoChangeAssetPath::GetNewPath(size_t index) const
{
    return index < mNewPaths.size() ? Text(mNewPaths[index]) : "";
}

void UndoChangeAssetPath::Apply(const std::vector<Handle<StringObject>>& paths) const
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<AssetDatabase> database = root.Valid() ? root->GetAssetDatabase() : Handle<AssetDatabase>();
    if (!database.Valid())
    {
        return;
    }
    for (size_t i = 0; i < mAssets.size(); ++i)
    {
        if (mAssets[i].Valid())
        {
            database->RenameAsset(mAssets[i], Text(paths[i]));
        }
    }
    // Each asset is read again where it now is, except the open scene, which keeps every edit in memory,
    // and a snippet that holds its data: reading it again would rebuild its instances in the scene.
    Handle<SceneManager> scenes = root->GetSceneManager();
    const Asset* open = scenes.Valid() ? scenes->GetCurrentSceneAsset().Get() : nullptr;
    for (size_t i = 0; i < mAssets.size(); ++i)
    {
        const Handle<Asset>& asset = mAssets[i];
        const bool heldSnippet =
            asset.Valid() && asset->Loaded() && dynamic_cast<SnippetAsset*>(asset.Get()) != nullptr;
        if (asset.Valid() && asset.Get() != open && !heldSnippet)
        {
            database->RefreshAsset(Text(paths[i]));
        }
    }
}

void UndoChangeAssetPath::Undo()
{
    Apply(mOldPaths);
}

void UndoChangeAssetPath::Redo()
{
    Apply(mNewPaths);
}

/* Colour channel assignments */

namespace
{
uint64_t ChannelValue(int pool, int32_t channel)
{
    Handle<Scene> scene = GetCurrentSceneOfPool(pool);
    return scene.Valid()
               ? scene->GetColorChannelValue(static_cast<GameObjectReference::SpecialReferenceValues>(channel))
               : 0;
}
} // namespace

void UndoChangeChannelAssignment::SetBefore(int32_t channel, const Handle<GameObject>& object)
{
    mChannel = channel;
    mObjectBefore = object;
    mValueBefore = ChannelValue(GetPool(), channel);
}

void UndoChangeChannelAssignment::SetAfter(int32_t channel, const Handle<GameObject>& object)
{
    mChannel = channel;
    mObjectAfter = object;
    mValueAfter = ChannelValue(GetPool(), channel);
}

void UndoChangeChannelAssignment::Apply(uint64_t value) const
{
    Handle<Scene> scene = GetCurrentSceneOfPool(GetPool());
    if (scene.Valid())
    {
        scene->SetColorChannelValue(static_cast<GameObjectReference::SpecialReferenceValues>(mChannel), value);
    }
}

void UndoChangeChannelAssignment::Undo()
{
    Apply(mValueBefore);
}

void UndoChangeChannelAssignment::Redo()
{
    Apply(mValueAfter);
}

void SetChannelAssignmentWithUndo(int32_t channel, const Handle<GameObject>& object)
{
    Handle<Scene> scene = GetCurrentSceneOfPool(GetCurrentInstancePool());
    if (!scene.Valid())
    {
        return;
    }
    const auto value = static_cast<GameObjectReference::SpecialReferenceValues>(channel);
    Handle<UndoChangeChannelAssignment> record = CreateCheckpoint<UndoChangeChannelAssignment>(
        object.Valid() ? "Set Channel Assignment" : "Remove Channel Assignment", GetCurrentInstancePool());
    record->SetBefore(channel, scene->GetColorChannel(value));
    scene->SetColorChannel(value, object);
    record->SetAfter(channel, object);
    AddToRecordingHistory(record);
}

/* Custom colour channels */

UndoChangeCustomChannel::Definition UndoChangeCustomChannel::Capture(int32_t slot) const
{
    Definition definition;
    Handle<Project> project = ProjectOfPool(GetPool());
    if (!project.Valid() || slot < 0 || slot >= Project::kChannelCount)
    {
        return definition;
    }
    const Project::ChannelDefinition channel = project->GetChannel(slot);
    definition.used = channel.active;
    definition.hasName = channel.name.Valid();
    definition.name = channel.name.Valid() ? channel.name->GetStdString() : "";
    definition.color = channel.color;
    return definition;
}

void UndoChangeCustomChannel::Apply(int32_t slot, const Definition& definition) const
{
    Handle<Project> project = ProjectOfPool(GetPool());
    if (!project.Valid() || slot < 0 || slot >= Project::kChannelCount)
    {
        return;
    }
    // The project gets a string of its own: its later renames change that string in place, never the
    // record's text.
    Project::ChannelDefinition channel;
    channel.active = definition.used;
    channel.name = definition.hasName ? StringObject::CreateFromStdString(definition.name, project->GetPool())
                                      : Handle<StringObject>();
    channel.color = definition.color;
    project->SetChannel(slot, channel);
}

void UndoChangeCustomChannel::RestoreOrder(const std::vector<int>& order, int32_t cursor) const
{
    Handle<Project> project = ProjectOfPool(GetPool());
    if (project.Valid())
    {
        project->SetChannelOrder(order);
        project->SetNextChannelCursor(static_cast<uint32_t>(cursor));
    }
}

void UndoChangeCustomChannel::SetBeforeAdd()
{
    Handle<Project> project = ProjectOfPool(GetPool());
    if (!project.Valid())
    {
        return;
    }
    mChangeKind = kAdded;
    mOrderBefore = project->GetChannelOrder();
    mCursorBefore = static_cast<int32_t>(project->GetNextChannelCursor());
}

void UndoChangeCustomChannel::SetAfterAdd(int32_t slot)
{
    Handle<Project> project = ProjectOfPool(GetPool());
    if (!project.Valid())
    {
        return;
    }
    mChangeKind = kAdded;
    mSlot = slot;
    mOrderAfter = project->GetChannelOrder();
    mCursorAfter = static_cast<int32_t>(project->GetNextChannelCursor());
}

void UndoChangeCustomChannel::SetBeforeDelete(int32_t slot)
{
    Handle<Project> project = ProjectOfPool(GetPool());
    if (!project.Valid())
    {
        return;
    }
    mChangeKind = kDeleted;
    mSlot = slot;
    mBefore = Capture(slot);
    mOrderBefore = project->GetChannelOrder();
    mCursorBefore = static_cast<int32_t>(project->GetNextChannelCursor());
}

void UndoChangeCustomChannel::SetBeforeChange(int32_t slot, int32_t changeKind)
{
    mChangeKind = changeKind;
    mSlot = slot;
    mBefore = Capture(slot);
}

void UndoChangeCustomChannel::SetAfterChange(int32_t slot, int32_t changeKind)
{
    mChangeKind = changeKind;
    mSlot = slot;
    mAfter = Capture(slot);
}

void UndoChangeCustomChannel::Redo()
{
    Handle<Project> project = ProjectOfPool(GetPool());
    if (!project.Valid() || mSlot < 0 || mSlot >= Project::kChannelCount)
    {
        return;
    }
    switch (mChangeKind)
    {
    case kAdded:
        project->AddChannelToIndex(mSlot);
        RestoreOrder(mOrderAfter, mCursorAfter);
        break;
    case kDeleted:
        project->DeleteChannel(mSlot);
        break;
    case kNameChanged:
    case kColorChanged:
        Apply(mSlot, mAfter);
        break;
    default:
        break;
    }
}

void UndoChangeCustomChannel::Undo()
{
    Handle<Project> project = ProjectOfPool(GetPool());
    if (!project.Valid() || mSlot < 0 || mSlot >= Project::kChannelCount)
    {
        return;
    }
    switch (mChangeKind)
    {
    case kAdded:
        project->DeleteChannel(mSlot);
        RestoreOrder(mOrderBefore, mCursorBefore);
        break;
    case kDeleted:
        Apply(mSlot, mBefore);
        RestoreOrder(mOrderBefore, mCursorBefore);
        break;
    case kNameChanged:
    case kColorChanged:
        Apply(mSlot, mBefore);
        break;
    default:
        break;
    }
}

int32_t AddCustomChannelWithUndo()
{
    Handle<Project> project = ProjectOfPool(GetCurrentInstancePool());
    if (!project.Valid())
    {
        return -1;
    }
    Handle<UndoChangeCustomChannel> record =
        CreateCheckpoint<UndoChangeCustomChannel>("Add Custom Channel", GetCurrentInstancePool());
    record->SetBeforeAdd();
    const int slot = project->AddChannel();
    if (slot < 0)
    {
        return slot;
    }
    record->SetAfterAdd(slot);
    AddToRecordingHistory(record);
    return slot;
}

void DeleteCustomChannelWithUndo(int32_t slot)
{
    Handle<Project> project = ProjectOfPool(GetCurrentInstancePool());
    if (!project.Valid() || slot < 0 || slot >= Project::kChannelCount)
    {
        return;
    }
    Handle<UndoChangeCustomChannel> record =
        CreateCheckpoint<UndoChangeCustomChannel>("Delete Custom Channel", GetCurrentInstancePool());
    record->SetBeforeDelete(slot);
    project->DeleteChannel(slot);
    AddToRecordingHistory(record);
}

void SetCustomChannelColorWithUndo(int32_t slot, const Color& color)
{
    Handle<Project> project = ProjectOfPool(GetCurrentInstancePool());
    if (!project.Valid() || slot < 0 || slot >= Project::kChannelCount)
    {
        return;
    }
    Handle<UndoChangeCustomChannel> record =
        CreateCheckpoint<UndoChangeCustomChannel>("Set Custom Channel Color", GetCurrentInstancePool());
    record->SetBeforeChange(slot, UndoChangeCustomChannel::kColorChanged);
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    project->SetChannelColor(slot, rgba);
    record->SetAfterChange(slot, UndoChangeCustomChannel::kColorChanged);
    AddToRecordingHistory(record);
}

void SetCustomChannelNameWithUndo(int32_t slot, const char* name)
{
    Handle<Project> project = ProjectOfPool(GetCurrentInstancePool());
    if (!project.Valid() || slot < 0 || slot >= Project::kChannelCount || name == nullptr)
    {
        return;
    }
    Handle<UndoManager> manager = GetRecordingUndoManager();
    Handle<UndoChangeCustomChannel> merged =
        manager.Valid() ? manager->FindMergeable<UndoChangeCustomChannel>(static_cast<uint64_t>(slot),
                                                                          UndoChangeCustomChannel::kNameChanged)
                        : Handle<UndoChangeCustomChannel>();
    if (merged.Valid())
    {
        project->SetChannelName(slot, name);
        merged->SetAfterChange(slot, UndoChangeCustomChannel::kNameChanged);
        return;
    }
    Handle<UndoChangeCustomChannel> record =
        CreateCheckpoint<UndoChangeCustomChannel>("Set Custom Channel Name", GetCurrentInstancePool());
    record->SetBeforeChange(slot, UndoChangeCustomChannel::kNameChanged);
    project->SetChannelName(slot, name);
    record->SetAfterChange(slot, UndoChangeCustomChannel::kNameChanged);
    if (manager.Valid())
    {
        manager->AddMergeableCheckpoint(record, static_cast<uint64_t>(slot), UndoChangeCustomChannel::kNameChanged);
    }
}

/* Snapshots */

void UndoChangeSnapshot::Setup(const Handle<Snapshot>& snapshot, int32_t changeKind)
{
    mSnapshot = snapshot;
    mChangeKind = changeKind;
    if (!snapshot.Valid())
    {
        return;
    }
    if (changeKind == kRecorded || changeKind == kDeleted)
    {
        Handle<Scene> scene = GetCurrentSceneOfPool(GetPool());
        mIndex = scene.Valid() ? scene->FindSnapshotIndex(snapshot->GetIdentifier()) : -1;
    }
    else if (changeKind == kUpdated)
    {
        mContentsBefore = Handle<Snapshot>(ObjectTracker::CreateObject<Snapshot>(GetPool()));
        mContentsBefore->CopyFrom(snapshot);
    }
    else if (changeKind == kRenamed)
    {
        mNameBefore = StringObject::CreateFromCString(Text(snapshot->GetName()), GetPool());
    }
}

void UndoChangeSnapshot::SetNewName(const char* text)
{
    mNameAfter = StringObject::CreateFromCString(text != nullptr ? text : "", GetPool());
}

void UndoChangeSnapshot::SetUpdatedContents(const Handle<Snapshot>& snapshot)
{
    mContentsAfter = Handle<Snapshot>(ObjectTracker::CreateObject<Snapshot>(GetPool()));
    mContentsAfter->CopyFrom(snapshot);
}

void UndoChangeSnapshot::Redo()
{
    Handle<Scene> scene = GetCurrentSceneOfPool(GetPool());
    switch (mChangeKind)
    {
    case kRecorded:
        if (scene.Valid() && mIndex >= 0)
        {
            scene->InsertSnapshot(mSnapshot, mIndex);
        }
        break;
    case kDeleted:
        if (scene.Valid() && mIndex >= 0 && mIndex < scene->GetSnapshotCount())
        {
            scene->DeleteSnapshot(mIndex);
        }
        break;
    case kUpdated:
        if (mSnapshot.Valid())
        {
            mSnapshot->CopyFrom(mContentsAfter);
        }
        break;
    case kRenamed:
        if (mSnapshot.Valid() && mNameAfter.Valid())
        {
            mSnapshot->SetName(mNameAfter->CString());
        }
        break;
    default:
        break;
    }
}

void UndoChangeSnapshot::Undo()
{
    Handle<Scene> scene = GetCurrentSceneOfPool(GetPool());
    switch (mChangeKind)
    {
    case kRecorded:
        if (scene.Valid() && mIndex >= 0 && mIndex < scene->GetSnapshotCount())
        {
            scene->DeleteSnapshot(mIndex);
        }
        break;
    case kDeleted:
        if (scene.Valid() && mIndex >= 0)
        {
            scene->InsertSnapshot(mSnapshot, mIndex);
        }
        break;
    case kUpdated:
        if (mSnapshot.Valid())
        {
            mSnapshot->CopyFrom(mContentsBefore);
        }
        break;
    case kRenamed:
        if (mSnapshot.Valid() && mNameBefore.Valid())
        {
            mSnapshot->SetName(mNameBefore->CString());
        }
        break;
    default:
        break;
    }
}

Handle<Snapshot> RecordSnapshotWithUndo(int32_t index)
{
    Handle<Scene> scene = GetCurrentSceneOfPool(GetCurrentInstancePool());
    if (!scene.Valid())
    {
        return Handle<Snapshot>();
    }
    const uint64_t identifier = scene->CaptureSnapshot(index);
    Handle<Snapshot> snapshot = scene->GetSnapshot(scene->FindSnapshotIndex(identifier));
    Handle<UndoChangeSnapshot> record =
        CreateCheckpoint<UndoChangeSnapshot>("Record Snapshot", GetCurrentInstancePool());
    record->Setup(snapshot, UndoChangeSnapshot::kRecorded);
    AddToRecordingHistory(record);
    return snapshot;
}

void DeleteSnapshotWithUndo(int32_t index)
{
    Handle<Scene> scene = GetCurrentSceneOfPool(GetCurrentInstancePool());
    Handle<Snapshot> snapshot = scene.Valid() ? scene->GetSnapshot(index) : Handle<Snapshot>();
    if (!snapshot.Valid())
    {
        return;
    }
    Handle<UndoChangeSnapshot> record =
        CreateCheckpoint<UndoChangeSnapshot>("Delete Snapshot", GetCurrentInstancePool());
    record->Setup(snapshot, UndoChangeSnapshot::kDeleted);
    AddToRecordingHistory(record);
    scene->DeleteSnapshot(index);
}

void UpdateSnapshotWithUndo(int32_t index)
{
    Handle<Scene> scene = GetCurrentSceneOfPool(GetCurrentInstancePool());
    Handle<Snapshot> snapshot = scene.Valid() ? scene->GetSnapshot(index) : Handle<Snapshot>();
    if (!snapshot.Valid())
    {
        return;
    }
    Handle<UndoChangeSnapshot> record =
        CreateCheckpoint<UndoChangeSnapshot>("Update Snapshot", GetCurrentInstancePool());
    record->Setup(snapshot, UndoChangeSnapshot::kUpdated);
    snapshot->Update(*scene);
    record->SetUpdatedContents(snapshot);
    AddToRecordingHistory(record);
}

void RenameSnapshotWithUndo(int32_t index, const char* name)
{
    Handle<Scene> scene = GetCurrentSceneOfPool(GetCurrentInstancePool());
    Handle<Snapshot> snapshot = scene.Valid() ? scene->GetSnapshot(index) : Handle<Snapshot>();
    if (!snapshot.Valid() || name == nullptr)
    {
        return;
    }
    Handle<UndoChangeSnapshot> record =
        CreateCheckpoint<UndoChangeSnapshot>("Rename Snapshot", GetCurrentInstancePool());
    record->Setup(snapshot, UndoChangeSnapshot::kRenamed);
    record->SetNewName(name);
    AddToRecordingHistory(record);
    snapshot->SetName(name);
}
} // namespace Tvr
