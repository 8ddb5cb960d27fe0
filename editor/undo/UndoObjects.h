#pragma once
// Records of where game objects are in the edited scene: objects created or deleted, their enabled and
// locked flags, their parent, their draw-order layer and their layer-folder path.

#include "editor/undo/UndoManager.h"
#include "engine/core/Vector2.h"

#include <set>
#include <string>
#include <vector>

namespace Tvr
{
class GameObject;
class Scene;

// The current scene of the pool's engine instance; empty with none.
Handle<Scene> GetCurrentSceneOfPool(int pool);
// The game object whose unique identifier (the editor's object identifier) is given, looked up under the
// object tracker's lock; empty when it names nothing or no game object.
Handle<GameObject> FindGameObjectByID(uint64_t identifier);

// An object's own transform values under its parent, put back exactly after it returns to that parent.
struct LocalPlacement
{
    Vector2 position;
    Vector2 scale;
    float rotation = 0.0f;

    static LocalPlacement Capture(const GameObject& object);
    void Apply(GameObject& object) const;
};

class UndoChangeGameObjectLayer;

class UndoCreateDeleteObject : public UndoManager::Checkpoint
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("UCDO"));
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }

    static constexpr int32_t kCreate = 0;
    static constexpr int32_t kDelete = 1;

    void Undo() override;
    void Redo() override;

    // Create mode: the top object of each created tree. Delete mode: the objects to delete.
    std::vector<Handle<GameObject>> objects;
    int32_t mode = kCreate;

    // For a creator that renumbers the scene's layers to make room (a duplicate above its original): the
    // layers of the objects already there, before and after, so that undo takes the room away again.
    void KeepLayersBefore();
    void KeepLayersAfter();

private:
    struct RemovalEntry
    {
        Handle<GameObject> object;
        Handle<GameObject> parent;
        int32_t childPosition = -1;
        LocalPlacement placement;
    };
    void RemoveObjects(const Handle<Scene>& scene);
    void RemoveObjectTree(const Handle<Scene>& scene, const Handle<GameObject>& object, int32_t position);
    void RestoreObjects(const Handle<Scene>& scene);

    std::vector<RemovalEntry> mRemovalEntries;
    std::set<uint64_t> mRemovedIdentifiers;
    Handle<UndoChangeGameObjectLayer> mLayers;
};

class UndoEnableDisableObject : public UndoManager::Checkpoint
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("UEDO"));
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    void Init() override;
    void Undo() override;
    void Redo() override;

    Handle<GameObject> object;
    uint8_t enabledBefore = 0;
    uint8_t enabledAfter = 0;
    uint8_t lockedBefore = 0;
    uint8_t lockedAfter = 0;
    // The object's other flags (such as the camera exemptions), applied like the two above.
    uint64_t flagsBefore = 0;
    uint64_t flagsAfter = 0;

private:
    void Apply(bool enabled, bool locked, uint64_t flags);
};

class UndoChangeGameObjectParent : public UndoManager::Checkpoint
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("UGOP"));
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    void Undo() override;
    void Redo() override;

    Handle<GameObject> object;
    Handle<GameObject> parentBefore;
    int32_t positionBefore = 0;
    Handle<GameObject> parentAfter;
    int32_t positionAfter = -1;
    // The object's own values under its former parent, and under its new one once the record was first
    // undone: returning to a parent gives back exactly the values it had there.
    bool hasPlacementBefore = false;
    LocalPlacement placementBefore;

private:
    bool mHasPlacementAfter = false;
    LocalPlacement mPlacementAfter;
};

// The scene's empty layer folders with their layers, as a record keeps them to put them back.
struct EmptyLayerFolder
{
    std::string path;
    int32_t layer = 0;
};
std::vector<EmptyLayerFolder> CaptureEmptyLayerFolders(const Scene& scene);
void RestoreEmptyLayerFolders(Scene& scene, const std::vector<EmptyLayerFolder>& folders);

class UndoChangeGameObjectLayer : public UndoManager::Checkpoint
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("UGOL"));
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    void SetBefore();
    void SetAfter();
    void Undo() override;
    void Redo() override;
    size_t GetEntryCount() const { return mEntries.size(); }

private:
    struct Entry
    {
        Handle<GameObject> object;
        int32_t layerBefore = 0;
        int32_t layerAfter = 0;
    };
    void Apply(bool after);

    std::vector<Entry> mEntries;
    // Renumbering the scene's layers numbers its empty folders too, and they are saved with their layers.
    std::vector<EmptyLayerFolder> mEmptyFoldersBefore;
    std::vector<EmptyLayerFolder> mEmptyFoldersAfter;
};

class UndoChangeGameObjectPath : public UndoManager::Checkpoint
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("UGPA"));
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    void SetBefore();
    void SetAfter();
    void Undo() override;
    void Redo() override;

private:
    struct PathEntry
    {
        Handle<GameObject> object;
        std::string layerPathBefore;
        std::string layerPathAfter;
        int32_t layerBefore = 0;
        int32_t layerAfter = 0;
    };
    void Apply(bool after);

    std::vector<PathEntry> mPathEntries;
    std::vector<EmptyLayerFolder> mEmptyFoldersBefore;
    std::vector<EmptyLayerFolder> mEmptyFoldersAfter;
};

/* Edits recorded in the editor instance, as the editor interface makes them; each applies the change and
   adds its record to the current instance's undo history when it has one. */

// Objects already built and added to the scene: one create record with the title.
void RecordObjectsCreated(const std::vector<Handle<GameObject>>& objects, const char* title);
// Deletes the objects (each once, with its descendants) through one "Delete Object" record.
void DeleteObjectsWithUndo(const std::vector<Handle<GameObject>>& objects);
// "Enable %s" / "Disable %s" when the value changes what takes effect.
void SetObjectEnabledWithUndo(const Handle<GameObject>& object, bool enabled);
void SetObjectFlagsWithUndo(const Handle<GameObject>& object, uint64_t flags);
// "Lock %s" / "Unlock %s" when the flag changes.
void SetObjectLockedWithUndo(const Handle<GameObject>& object, bool locked);
// Scene::ChangeParent; on success "Change Parent", "Parent Object" or "Remove from Parent". False when
// the scene refused the move (a loop, no scene).
bool SetObjectParentWithUndo(const Handle<GameObject>& object, const Handle<GameObject>& parent, int index);
// Scene::ChangeLayers, "Change Layer".
void ChangeLayersWithUndo(const std::vector<Handle<GameObject>>& objects, int layer);
// One object's layer-folder path, "Change Layer Path".
void SetObjectLayerPathWithUndo(const Handle<GameObject>& object, const char* path);
} // namespace Tvr
