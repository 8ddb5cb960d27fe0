#pragma once
// Scenes that a test runs in the real tavrel-player: a case builds its start scene in C++, the scene tool
// (tests/player/PlayerSceneTool.cpp) writes it and its project through the engine's own writers into a data
// package, ctest runs `tavrel-player --headless --frames N --report` on the package and the case checks
// the report. A case registers itself from its own source file:
//
//   const Tvr::Test::PlayerSceneRegistration kBoxes{{.name = "boxes", .build = ..., .check = ...}};
//
// and CMake adds the test: tvr_add_player_scenes(<tool> SOURCES Cases.cpp) once per folder, then
// tvr_add_player_scene_test(boxes TOOL <tool> FRAMES 240 [RUNS 2] [EXPECT regex ...]) per case.

#include "engine/app/AppRoot.h"
#include "engine/core/Handle.h"
#include "engine/core/ObjectTracker.h"
#include "engine/game/Project.h"
#include "engine/scene/Scene.h"
#include "tests/support/PlayerReport.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Tvr::Test
{
// What a case builds into: the player instance, its project (saved as "project.tvp" after the build, with
// the start scene "Start.sne"; the case may change any setting) and the start scene, which is the
// instance's current scene while it is built, as spline points and object references need.
struct PlayerSceneContext
{
    Handle<AppRoot> root;
    Handle<Project> project;
    Handle<Scene> scene;
    // More scenes for the package, saved like the start scene under their paths; filled after the start
    // scene, while it is still the current one.
    std::vector<std::pair<std::string, Handle<Scene>>> scenes;
    // Other package members (images, sounds, texts) by name.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;

    Handle<Scene> AddScene(const std::string& path);
};

// The failures a check found; none means the run passed.
struct ReportChecks
{
    std::vector<std::string> failures;

    void Expect(bool holds, const std::string& failure)
    {
        if (!holds)
        {
            failures.push_back(failure);
        }
    }
    // The object, or null after a failure naming it.
    const ReportedObject* Object(const PlayerReport& report, const std::string& name)
    {
        const ReportedObject* object = report.Find(name);
        Expect(object != nullptr, "no object \"" + name + "\" in the report");
        return object;
    }
};

struct PlayerSceneCase
{
    std::string name;
    std::function<void(PlayerSceneContext&)> build;
    // Scenes are saved as an export saves them for play; false saves them as the editor does.
    bool forPlay = true;
    // The scene the run must end in; empty leaves it unchecked.
    std::string endScene = "Start.sne";
    // Optional: checks the report of the (first) run.
    std::function<void(const PlayerReport&, ReportChecks&)> check;
    // Optional: input played into the player's window (tavrel-player --script), one event a line:
    // "<frame> mouse-down|mouse-up|mouse-move <x> <y>" (fractions of the window from its top-left corner) or
    // "<frame> key-down|key-up <macOS key code>". The tool writes it beside the package as "input.txt".
    std::string inputScript;
};

inline Handle<Scene> PlayerSceneContext::AddScene(const std::string& path)
{
    Handle<Scene> added(ObjectTracker::CreateObject<Scene>(root->GetPool()));
    scenes.emplace_back(path, added);
    return added;
}

inline std::vector<PlayerSceneCase>& PlayerSceneCases()
{
    static std::vector<PlayerSceneCase> cases;
    return cases;
}

struct PlayerSceneRegistration
{
    explicit PlayerSceneRegistration(PlayerSceneCase sceneCase) { PlayerSceneCases().push_back(std::move(sceneCase)); }
};
} // namespace Tvr::Test
