/*
 * Fires a named trigger on one object of the current scene and, by scope, on its parents and
 * children. FireNamedTrigger finds the scene through the AppRoot of its own pool and picks the
 * objects; FireOnObject then looks the name up in each object's action libraries and hands the
 * idle sequences to the ActionMonitor. Nothing is queued or reported back: when the root, scene,
 * target or monitor is missing, the trigger is dropped silently.
 */
#include "engine/setup/SceneActionRPCManager.h"

#include "engine/app/AppRoot.h"
#include "engine/components/ActionLibraryComponent.h"
#include "engine/core/DebugManager.h"
#include "engine/core/ObjectIdentifier.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/sequence/ActionMonitor.h"
#include "engine/sequence/ActionSequence.h"

#include <algorithm>
#include <vector>

namespace Tvr
{
// The target fires first, then the parents, then the children, so sequences are handed to the
// monitor in that order. A scope that names neither parents nor children reaches the target alone.
void SceneActionRPCManager::FireNamedTrigger(uint64_t objectIdentifier, const char* name, const double* values,
                                             int count, TriggerScope scope)
{
    if (name == nullptr || *name == '\0')
    {
        return;
    }
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<SceneManager> scenes = root.Valid() ? root->GetSceneManager() : Handle<SceneManager>();
    Handle<Scene> scene = scenes.Valid() ? scenes->GetCurrentScene() : Handle<Scene>();
    if (!scene.Valid())
    {
        return;
    }
    const Handle<GameObject> target = scene->FindObjectByIdentifier(objectIdentifier);
    if (!target.Valid())
    {
        return;
    }
    FireOnObject(target, name, values, count);
    if (scope == TriggerScope::Parents || scope == TriggerScope::ParentsAndChildren)
    {
        std::vector<Handle<GameObject>> parents;
        CollectParents(target, parents);
        for (const Handle<GameObject>& parent : parents)
        {
            FireOnObject(parent, name, values, count);
        }
    }
    if (scope == TriggerScope::Children || scope == TriggerScope::ParentsAndChildren)
    {
        std::vector<Handle<GameObject>> children;
        // Index 0 is skipped because the target would otherwise be fired twice; an empty list
        // simply runs no iterations.
        CollectChildrenRecursive(target, children);
        // The first entry is the target itself, which has fired already.
        for (size_t i = 1; i < children.size(); ++i)
        {
            FireOnObject(children[i], name, values, count);
        }
    }
}

// Checks the name and object again because it is public and can be called without
// FireNamedTrigger.
void SceneActionRPCManager::FireOnObject(const Handle<GameObject>& object, const char* name, const double* values,
                                         int count)
{
    if (name == nullptr || *name == '\0' || !object.Valid())
    {
        return;
    }
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<ActionMonitor> monitor = root.Valid() ? root->GetActionMonitor() : Handle<ActionMonitor>();
    if (!monitor.Valid())
    {
        return;
    }
    std::vector<Handle<ActionLibraryComponent>> libraries;
    object->GetComponents(libraries);
    for (const Handle<ActionLibraryComponent>& library : libraries)
    {
        const Handle<ActionSequence> sequence = library.Valid() ? library->GetAction(name) : Handle<ActionSequence>();
        // An index of 0 or more counts as running, so a repeated trigger neither restarts nor
        // stacks a sequence that is under way.
        if (!sequence.Valid() || sequence->GetCurrentIndex() >= 0)
        {
            continue;
        }
        ActionMonitor::ActionContext context;
        context.ownerObject = object->GetPersistentIdentifier();
        context.clock = 0;
        context.debugTag = DebugTag::Trigger;
        // Made inside the loop, so two libraries holding the same name start two runs with
        // separate identifiers.
        context.contextIdentifier = CreatePersistentIdentifier();
        // Clamped to the context's fixed parameter array, so surplus values are dropped. A null
        // values pointer with a count of 3 writes three zeros, and a count of zero or less writes
        // none.
        const int n = std::min(count, static_cast<int>(context.parameters.size()));
        for (int i = 0; i < n; ++i)
        {
            context.parameters[i] = values != nullptr ? values[i] : 0.0;
        }
        monitor->RunActionWithCustomContext(sequence, name, context);
    }
}
} // namespace Tvr
