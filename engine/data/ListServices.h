#pragma once
// What lists need from the layers above them. The scene model owns scenes, game objects and their
// references, the project owns its lists and the asset layer owns assets; all of them link against the
// data folder, so they hand their services in here when they start. A service left null answers
// "none": no scene, no object, no asset, no file. Game-object references and the current scene's
// objects are reached through VariableScopes, which the scene model installs for variables as well.

#include "engine/core/Handle.h"

#include <cstdint>
#include <string>

namespace Tvr
{
class Asset;
class Event;
class GameObject;
class GameObjectReference;
class ListDatabase;
class TextAsset;

struct ListServices
{
    /* Scene model and project */
    // The list database of the pool's current scene.
    Handle<ListDatabase> (*getCurrentSceneLists)(int pool) = nullptr;
    Handle<ListDatabase> (*getProjectLists)(int pool) = nullptr;
    // The lists the pool's network session shares.
    Handle<ListDatabase> (*getSessionLists)(int pool) = nullptr;
    Handle<ListDatabase> (*getObjectLists)(const Handle<GameObject>& object) = nullptr;
    uint64_t (*getObjectPersistentID)(const Handle<GameObject>& object) = nullptr;
    // The signed object identifier an edited field shows for the reference, and back.
    int64_t (*getObjectIDFromReference)(const Handle<GameObjectReference>& reference, int pool) = nullptr;
    void (*setReferenceFromObjectID)(const Handle<GameObjectReference>& reference, int64_t objectID) = nullptr;

    /* Assets */
    bool (*assetExists)(int pool, const char* path) = nullptr;
    // The asset of the path's file type, found or created; empty for an unknown type.
    Handle<Asset> (*getOrCreateAssetForPath)(const char* path, int pool) = nullptr;
    // The text asset at the path, loaded before the call returns.
    Handle<TextAsset> (*loadTextAsset)(const char* path, int pool) = nullptr;
    // The asset's path relative to the asset folder; null or "" when it has none.
    const char* (*getAssetPath)(const HandleBase& asset) = nullptr;
    // False when the asset's text is not loaded yet.
    bool (*getText)(const Handle<TextAsset>& asset, std::string& text) = nullptr;
    // The asset an asset-changed event carries, as a text asset; empty when it carries none.
    Handle<TextAsset> (*getChangedTextAsset)(const Handle<Event>& event) = nullptr;
};

// The process-wide services; set them on the main thread before any list uses them.
ListServices& GetListServices();
} // namespace Tvr
