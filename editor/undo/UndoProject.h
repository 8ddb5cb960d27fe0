#pragma once
// Edits outside the scene's object tree: the project settings, assets pointed at new files, the scene's
// colour channel assignments, the project's custom colour channels and the scene's snapshots.

#include "editor/undo/UndoManager.h"
#include "engine/core/Color.h"
#include "engine/core/Vector2.h"

#include <memory>
#include <string>
#include <vector>

namespace Tvr
{
class Asset;
class GameObject;
class Scene;
class Snapshot;

// The project settings as one record; texts are null when unset.
struct ProjectInfo
{
    const char* title = nullptr;
    const char* company = nullptr;
    const char* copyright = nullptr;
    const char* firstScenePath = nullptr;
    int32_t originLocation = 0;
    int32_t resizeBehaviour = 0;
    uint8_t reserved = 0;
    uint32_t rulerUnits = 0;
    uint32_t gridUnits = 0;
    bool antiAliasing = false;
    bool usageStatistics = false;
};

// The current instance's project settings (texts point into the project's strings); zeros without one.
ProjectInfo GetProjectInfo();
// 1 titles differ, 2 companies, 3 copyrights, 4 any other setting, 0 nothing.
int CompareProjectInfo(const ProjectInfo& current, const ProjectInfo& next);
const char* ProjectInfoChangeTitle(int kind);

class UndoChangeProjectInfo : public UndoManager::Checkpoint
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("UPRJ"));
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    bool CanMerge(int32_t field) const override { return field != 4; }
    bool ChangesProjectFile() const override { return true; }

    void SetBefore(const ProjectInfo& info);
    void SetAfter(const ProjectInfo& info);
    void Undo() override;
    void Redo() override;

private:
    struct Stored
    {
        Handle<StringObject> title;
        Handle<StringObject> company;
        Handle<StringObject> copyright;
        Handle<StringObject> firstScenePath;
        int32_t originLocation = 0;
        int32_t resizeBehaviour = 0;
        int32_t rulerUnits = 0;
        int32_t gridUnits = 0;
        uint8_t antiAliasing = 0;
        uint8_t usageStatistics = 0;
    };
    // What an origin change moves in the open scene (root objects, the camera's pan, the snapshots), as it
    // stood: undo and redo put these values back to the bit, where moving the content back by the opposite
    // sums would leave it a rounding away from where it was.
    struct PlacedContent
    {
        bool kept = false;
        std::vector<std::pair<Handle<GameObject>, Vector2>> roots;
        bool hasCamera = false;
        Vector2 pan;
        // Each snapshot of the scene with a copy of its records.
        std::vector<std::pair<Handle<Snapshot>, Handle<Snapshot>>> snapshots;
    };

public:
    // Keeps the open scene's content as it stands now, before or after the change.
    void KeepContentBefore() { mContentBefore = KeepContent(); }
    void KeepContentAfter() { mContentAfter = KeepContent(); }

private:
    Stored Store(const ProjectInfo& info) const;
    void Apply(const Stored& stored, const PlacedContent& content) const;
    PlacedContent KeepContent() const;
    void PutBack(const PlacedContent& content) const;

    Stored mBefore;
    Stored mAfter;
    PlacedContent mContentBefore;
    PlacedContent mContentAfter;
};

// What the project settings hold besides the general information: clocks, virtual buttons and axes,
// achievements with their progress variables, export targets, the stage size and the MCP server settings.
struct ProjectSettingsState;

// A run of such edits as one step: the whole of that state before and after, so that undo and redo put back
// exactly what the project file held, identifiers and order included.
class UndoChangeProjectSettings : public UndoManager::Checkpoint
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("UPSE"));
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    // Field 0 is a step of its own; any other keys a stream of edits of one field (typing a name).
    bool CanMerge(int32_t field) const override { return field != 0; }
    bool ChangesProjectFile() const override { return true; }
    ~UndoChangeProjectSettings() override;

    void SetBefore();
    void SetAfter();
    // Whether the state after differs from the state before.
    bool Changed() const;
    void Undo() override;
    void Redo() override;

private:
    std::unique_ptr<ProjectSettingsState> mBefore;
    std::unique_ptr<ProjectSettingsState> mAfter;
};

// Brackets edits of that state in the current instance as one undo step under the title: the outermost pair
// records the step, and only when something changed; pairs inside it record nothing of their own. With a
// merge field other than 0, a step of the same object and field just before it takes the change instead.
void BeginProjectSettingsEdit(const char* title, uint64_t mergeObject = 0, int32_t mergeField = 0);
void EndProjectSettingsEdit();

// The pair around a scope.
class ProjectSettingsEdit
{
public:
    explicit ProjectSettingsEdit(const char* title, uint64_t mergeObject = 0, int32_t mergeField = 0)
    {
        BeginProjectSettingsEdit(title, mergeObject, mergeField);
    }
    ~ProjectSettingsEdit() { EndProjectSettingsEdit(); }
    ProjectSettingsEdit(const ProjectSettingsEdit&) = delete;
    ProjectSettingsEdit& operator=(const ProjectSettingsEdit&) = delete;

    // The merge fields of the edits typed a character at a time.
    enum Field : int32_t
    {
        kClockName = 1,
        kClockTimeScale,
        kAxisDefinition,
        kButtonDefinition,
        kAchievementName,
        kMcpPort,
        kStageSize,
        kPackageName,
        kPackageSigningIdentity,
        kPackageNotarizationProfile,
        kPackageDeploymentAddress,
        kPackageSteamAppId,
        kPackageStartScene,
    };
};

class UndoChangeAssetPath : public UndoManager::Checkpoint
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("UASP"));
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    void AddChange(const Handle<Asset>& asset, const char* oldPath, const char* newPath);
    void Undo() override;
    void Redo() override;
    size_t GetChangeCount() const { return mAssets.size(); }
    // The index-th change's paths; empty texts outside the range.
    const char* GetOldPath(size_t index) const;
    const char* GetNewPath(size_t index) const;

private:
    void Apply(const std::vector<Handle<StringObject>>& paths) const;

    std::vector<Handle<Asset>> mAssets;
    std::vector<Handle<StringObject>> mOldPaths;
    std::vector<Handle<StringObject>> mNewPaths;
};

class UndoChangeChannelAssignment : public UndoManager::Checkpoint
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("UCHA"));
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    void SetBefore(int32_t channel, const Handle<GameObject>& object);
    void SetAfter(int32_t channel, const Handle<GameObject>& object);
    void Undo() override;
    void Redo() override;

private:
    void Apply(uint64_t value) const;

    int32_t mChannel = 0;
    Handle<GameObject> mObjectBefore;
    Handle<GameObject> mObjectAfter;
    // What the channel held, by persistent identifier: an object out of the scene for now (deleted, its
    // deletion not yet undone) still counts, so undoing puts back the reference itself.
    uint64_t mValueBefore = 0;
    uint64_t mValueAfter = 0;
};

class UndoChangeCustomChannel : public UndoManager::Checkpoint
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("UCCH"));
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }

    static constexpr int32_t kAdded = 0;
    static constexpr int32_t kDeleted = 1;
    static constexpr int32_t kNameChanged = 2;
    static constexpr int32_t kColorChanged = 3;

    void SetBeforeAdd();
    void SetAfterAdd(int32_t slot);
    void SetBeforeDelete(int32_t slot);
    void SetBeforeChange(int32_t slot, int32_t changeKind);
    void SetAfterChange(int32_t slot, int32_t changeKind);
    void Undo() override;
    void Redo() override;

private:
    struct Definition
    {
        bool used = false;
        std::string name;
        bool hasName = false;
        Color color;
    };
    Definition Capture(int32_t slot) const;
    void Apply(int32_t slot, const Definition& definition) const;
    void RestoreOrder(const std::vector<int>& order, int32_t cursor) const;

    int32_t mChangeKind = kAdded;
    int32_t mSlot = 0;
    Definition mBefore;
    std::vector<int> mOrderBefore;
    int32_t mCursorBefore = 0;
    Definition mAfter;
    std::vector<int> mOrderAfter;
    int32_t mCursorAfter = 0;
};

class UndoChangeSnapshot : public UndoManager::Checkpoint
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("USNP"));
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }

    static constexpr int32_t kRecorded = 0;
    static constexpr int32_t kDeleted = 1;
    static constexpr int32_t kUpdated = 2;
    static constexpr int32_t kRenamed = 3;

    void Setup(const Handle<Snapshot>& snapshot, int32_t changeKind);
    void SetNewName(const char* text);
    void SetUpdatedContents(const Handle<Snapshot>& snapshot);
    void Undo() override;
    void Redo() override;
    int32_t GetIndex() const { return mIndex; }

private:
    int32_t mChangeKind = kRecorded;
    Handle<Snapshot> mSnapshot;
    Handle<Snapshot> mContentsBefore;
    Handle<Snapshot> mContentsAfter;
    int32_t mIndex = -1;
    Handle<StringObject> mNameBefore;
    Handle<StringObject> mNameAfter;
};

/* Edits recorded in the editor instance */

void SetProjectInfoWithUndo(const ProjectInfo& info);
// "Set Channel Assignment" (or "Remove Channel Assignment" for an empty object).
void SetChannelAssignmentWithUndo(int32_t channel, const Handle<GameObject>& object);
// The slot the project gave, -1 when all are used.
int32_t AddCustomChannelWithUndo();
void DeleteCustomChannelWithUndo(int32_t slot);
void SetCustomChannelColorWithUndo(int32_t slot, const Color& color);
void SetCustomChannelNameWithUndo(int32_t slot, const char* name);
// The snapshot recorded at the index of the current scene; empty without a scene.
Handle<Snapshot> RecordSnapshotWithUndo(int32_t index);
void DeleteSnapshotWithUndo(int32_t index);
void UpdateSnapshotWithUndo(int32_t index);
void RenameSnapshotWithUndo(int32_t index, const char* name);
} // namespace Tvr
