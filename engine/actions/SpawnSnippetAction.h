#pragma once

#include "engine/data/ValueReference.h"
#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
class SnippetAsset;

// Places a new copy of a snippet in the running scene at a world position, makes its root the current
// object, and moves the new objects in front of or behind a reference object or layer folder. Holds its
// sequence until the copy has joined the scene and been placed among the layers.
class SpawnSnippetAction : public ActionKind<SpawnSnippetAction, MakeTypeID("ATSS")>
{
public:
    static constexpr const char* kTemporaryFolder = "_internal_temp_snippet";

    static const SettingTable<SpawnSnippetAction>& Settings();

    void Init() override;
    void Run() override;
    void Update() override;
    bool Complete() override { return mDone; }

    Handle<StringObject> GetSummary() override;

    // Takes the instance folder out of the layer paths of the object and its descendants.
    void DeleteFolderRecursive(const Handle<GameObject>& object);

    // The path, and the snippet registered under it (not loaded); an addressable text is kept for Run.
    void SetSnippetPath(const char* path);
    const Handle<SnippetAsset>& GetSnippet() const { return mSnippet; }
    const Handle<StringObject>& GetSnippetPath() const { return mSnippetPath; }
    ValueReference& GetX() { return mX; }
    ValueReference& GetY() { return mY; }
    const Handle<GameObjectReference>& GetLayerReference() const { return mLayerReference; }
    void SetReferenceFolder(const char* path);
    void SetLayerPlacement(int32_t placement) { mLayerPlacement = placement; }
    void SetInLayerFolder(bool inFolder, const char* name);
    void SetSpawnDisabled(bool disabled) { mSpawnDisabled = disabled; }
    const Handle<StringObject>& GetInstanceFolder() const { return mInstanceFolder; }

private:
    Handle<SnippetAsset> mSnippet;
    Handle<StringObject> mSnippetPath;
    ValueReference mX;
    ValueReference mY;
    bool mDone = false;
    Handle<GameObject> mSpawnedRoot;
    bool mInLayerFolder = false;
    Handle<StringObject> mFolderName;
    Handle<StringObject> mInstanceFolder;
    Handle<GameObjectReference> mLayerReference;
    Handle<StringObject> mReferencePath;
    int32_t mReferenceKind = 0;
    int32_t mLayerPlacement = 0;
    bool mSpawnDisabled = false;
};
} // namespace Tvr
