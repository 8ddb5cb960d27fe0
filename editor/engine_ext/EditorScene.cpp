/*
 * Acts on the current engine instance, which each call looks up afresh, and checks every handle on
 * the way, so that a missing instance or manager ends the call without effect or with an empty
 * result. A new scene is wrapped in an asset, then constructed, then selected, in that order.
 * Typed text is filtered byte by byte before the database is looked up.
 */
#include "editor/engine_ext/EditorScene.h"

#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/ObjectTracker.h"
#include "engine/data/TextDatabase.h"
#include "engine/data/TextDatabaseManager.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SceneManager.h"

#include <cstdio>

namespace Tvr
{
namespace
{
int sNewSceneCount = 0;
}

void CreateNewScene()
{
    LogEventEditorOnly("Scene_new");
    // Counted before the checks, so a call that gives up still uses up a number: after one such
    // call the first scene made is "New Scene 2".
    ++sNewSceneCount;
    Handle<AppRoot> root = FindCurrentAppRoot();
    if (!root.Valid() || !root->GetAssetDatabase().Valid() || !root->GetSceneManager().Valid())
    {
        return;
    }
    Handle<Scene> scene(ObjectTracker::CreateObject<Scene>(root->GetPool()));
    char name[256];
    std::snprintf(name, sizeof(name), "New Scene %d", sNewSceneCount);
    Handle<SceneAsset> asset = root->GetAssetDatabase()->GetOrCreateAsset<SceneAsset>(name);
    if (!asset.Valid())
    {
        return;
    }
    asset->SetScene(scene);
    root->GetSceneManager()->ConstructScene(asset);
    root->GetSceneManager()->SelectScene(asset);
}

void AddTypedCharactersToTextDatabase(const char* text)
{
    if (text == nullptr || text[0] == '\0')
    {
        return;
    }
    std::string kept;
    for (const char* c = text; *c != '\0'; ++c)
    {
        // Unsigned, because plain char may be signed: the UTF-8 lead byte 0xC3 would then read as
        // -61 and fail the test for 32 or above.
        const auto byte = static_cast<unsigned char>(*c);
        if (byte >= 32 && byte != 127)
        {
            kept += *c;
        }
    }
    if (kept.empty())
    {
        return;
    }
    Handle<AppRoot> root = FindCurrentAppRoot();
    Handle<TextDatabaseManager> databases =
        root.Valid() ? root->GetTextDatabaseManager() : Handle<TextDatabaseManager>();
    Handle<TextDatabase> database = databases.Valid() ? databases->GetCurrentTextDatabase() : Handle<TextDatabase>();
    if (database.Valid())
    {
        database->AddUniqueCharacters(kept.c_str());
    }
}

std::string GetCurrentScenePath()
{
    Handle<AppRoot> root = FindCurrentAppRoot();
    Handle<SceneManager> scenes = root.Valid() ? root->GetSceneManager() : Handle<SceneManager>();
    Handle<SceneAsset> asset = scenes.Valid() ? scenes->GetCurrentSceneAsset() : Handle<SceneAsset>();
    return asset.Valid() ? std::string(asset->GetPath()) : std::string();
}
} // namespace Tvr
