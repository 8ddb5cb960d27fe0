#pragma once
// What lists need from the layers above them. The scene model owns scenes, game objects and their
// references and the project owns its lists; both link against the data folder, so they hand their
// services in here when they start. A service left null answers "none": no scene, no object. Assets are
// below the data folder: lists reach them directly. Game-object references and the current scene's
// objects are reached through VariableScopes, which the scene model installs for variables as well.

#include "engine/core/Handle.h"

#include <cstdint>

namespace Tvr
{
class GameObject;
class GameObjectReference;
class ListDatabase;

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
};

// The process-wide services; set them on the main thread before any list uses them.
ListServices& GetListServices();
} // namespace Tvr
