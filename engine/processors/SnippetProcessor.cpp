/*
 * Finds the distinct snippet assets used by the registered components and has them rebuild their
 * instances in a scene. Process refreshes the assets with a refresh pending, in the current scene;
 * RefreshAllSnippets takes the scene from its caller and refreshes regardless of that flag. Both
 * first gather the assets through GetUniqueSnippets, so componentPairs is not being walked while a
 * refresh changes it.
 */
#include "engine/processors/SnippetProcessor.h"

#include "engine/app/AppRoot.h"
#include "engine/components/SnippetComponent.h"
#include "engine/processors/ProcessorsInternal.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SnippetAsset.h"

namespace Tvr
{
void SnippetProcessor::GetUniqueSnippets(SnippetSet& snippets) const
{
    for (const ComponentPair& pair : componentPairs)
    {
        // Anything registered under the snippet identifier that is not a snippet component names no asset.
        const SnippetComponent* component = ComponentAs<SnippetComponent>(pair.first);
        if (component == nullptr)
        {
            continue;
        }
        Handle<SnippetAsset> asset = component->GetSnippetAsset();
        if (asset.Valid())
        {
            // The set keeps one entry per asset: three components on one asset lead to one
            // refresh.
            snippets.insert(asset);
        }
    }
}

void SnippetProcessor::Process()
{
    // Collected first: a rebuild adds and removes components of this very kind.
    SnippetSet snippets;
    GetUniqueSnippets(snippets);
    // With no snippets in use, the root and scene look-ups are skipped.
    if (snippets.empty())
    {
        return;
    }
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    const Handle<SceneManager> sceneManager = root.Valid() ? root->GetSceneManager() : Handle<SceneManager>();
    const Handle<Scene> scene = sceneManager.Valid() ? sceneManager->GetCurrentScene() : Handle<Scene>();
    for (const Handle<SnippetAsset>& asset : snippets)
    {
        if (asset.Valid() && asset->GetRefreshPending())
        {
            asset->RefreshSceneInstances(scene);
        }
    }
}

void SnippetProcessor::RefreshAllSnippets(const Handle<Scene>& scene)
{
    SnippetSet snippets;
    GetUniqueSnippets(snippets);
    for (const Handle<SnippetAsset>& asset : snippets)
    {
        if (asset.Valid())
        {
            asset->RefreshSceneInstances(scene);
        }
    }
}
} // namespace Tvr
