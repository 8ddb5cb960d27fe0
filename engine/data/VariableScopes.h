#pragma once
// How the variable code reaches the scopes whose owners live above this folder: the current scene and
// its game objects, the project, the action monitor, game-object references and the editor's copy of a
// scene's variables. Each owner installs its accessors once at start-up (main thread, before any value
// reference is resolved); an accessor left null is a scope that does not exist, and is skipped.

#include "engine/core/Handle.h"

#include <cstdint>

namespace Tvr
{
class VariableDatabase;
class GameObject;
class GameObjectReference;
class StringObject;

class VariableScopes
{
public:
    struct Access
    {
        /* Scopes of the pool's engine instance; empty handles when the instance or the scope is missing */
        Handle<VariableDatabase> (*sceneVariables)(int pool) = nullptr; // the current scene's own
        Handle<VariableDatabase> (*projectVariables)(int pool) = nullptr;
        Handle<VariableDatabase> (*systemVariables)(int pool) = nullptr;
        Handle<VariableDatabase> (*actionParameters)(int pool) = nullptr;
        // The variables the pool's network session shares.
        Handle<VariableDatabase> (*networkVariables)(int pool) = nullptr;

        /* Game objects of the current scene */
        // The current scene's object with that persistent identifier; empty for 0, an absent object or
        // no current scene.
        Handle<GameObject> (*findSceneObject)(int pool, uint64_t persistentIdentifier) = nullptr;
        Handle<VariableDatabase> (*objectVariables)(const Handle<GameObject>& object) = nullptr;
        Handle<GameObject> (*objectParent)(const Handle<GameObject>& object) = nullptr;
        // The object's name, as authoring errors show it.
        Handle<StringObject> (*objectName)(const Handle<GameObject>& object) = nullptr;

        /* Game-object references */
        // The reference value (a persistent identifier, a special value or 0); 0 for an invalid handle.
        uint64_t (*referenceValue)(const Handle<GameObjectReference>& reference) = nullptr;
        void (*setReferenceValue)(const Handle<GameObjectReference>& reference, uint64_t value) = nullptr;
        // A new reference registered with the current reference monitor, so that it follows remapping.
        Handle<GameObjectReference> (*createMonitoredReference)(uint64_t value, int pool) = nullptr;

        /* The editor's copy and paste of objects between scenes */
        // The copy of the source scene's variables kept while objects are copied; empty when none.
        Handle<VariableDatabase> (*copiedSceneVariables)(int pool) = nullptr;
        bool (*isReadingScene)(int pool) = nullptr;
    };

    // Replaces every accessor at once; a default-constructed Access removes them all.
    static void Install(const Access& access);
    static const Access& Get();

    /* The accessors, answering empty, 0 or false where none is installed */
    static Handle<VariableDatabase> SceneVariables(int pool);
    static Handle<VariableDatabase> ProjectVariables(int pool);
    static Handle<VariableDatabase> SystemVariables(int pool);
    static Handle<VariableDatabase> ActionParameters(int pool);
    static Handle<VariableDatabase> NetworkVariables(int pool);
    static Handle<GameObject> FindSceneObject(int pool, uint64_t persistentIdentifier);
    static Handle<VariableDatabase> ObjectVariables(const Handle<GameObject>& object);
    static Handle<GameObject> ObjectParent(const Handle<GameObject>& object);
    static Handle<StringObject> ObjectName(const Handle<GameObject>& object);
    static uint64_t ReferenceValue(const Handle<GameObjectReference>& reference);
    static void SetReferenceValue(const Handle<GameObjectReference>& reference, uint64_t value);
    static Handle<GameObjectReference> CreateMonitoredReference(uint64_t value, int pool);
    static Handle<VariableDatabase> CopiedSceneVariables(int pool);
    static bool IsReadingScene(int pool);
};
} // namespace Tvr
