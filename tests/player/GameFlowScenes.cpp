// A two-scene game whose start scene changes scene from a button, clicked by a scripted input run of
// tavrel-player: the button's looks are text boxes covering the middle of the stage, its action a Change
// Scene that waits for the new scene.

#include "engine/actions/AdjustWindowAction.h"
#include "engine/actions/ChangeSceneAction.h"
#include "engine/actions/OpenURLAction.h"
#include "engine/actions/QuitAction.h"
#include "engine/actions/SetMouseVisibilityAction.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/FontAsset.h"
#include "engine/components/ButtonComponent.h"
#include "engine/components/TextComponent.h"
#include "engine/core/StringObject.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/Project.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/ActionSequence.h"
#include "tests/support/PlayerSceneCase.h"

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace Tvr;
using Tvr::Test::PlayerSceneContext;

constexpr char kFontPath[] = "Fonts/DejaVuSans.ttf";

std::vector<uint8_t> ReadFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

Handle<GameObject> AddObject(const Handle<Scene>& scene, int pool, const char* name)
{
    Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(pool));
    object->GetName()->Set(name);
    scene->AddObject(object);
    return object;
}

// A button whose three looks are text boxes over the middle of the stage; its action sequence.
Handle<ActionSequence> AddButton(PlayerSceneContext& context)
{
    const int pool = context.root->GetPool();
    context.files.emplace_back(kFontPath, ReadFile(TVR_DEJAVU_SANS));
    Handle<GameObject> door = AddObject(context.scene, pool, "Door");
    Handle<ButtonComponent> button = door->AddComponent<ButtonComponent>();
    const std::pair<const char*, const Handle<GameObjectReference>*> looks[] = {{"Idle", &button->GetIdleReference()},
                                                                                {"Hover", &button->GetHoverReference()},
                                                                                {"Down", &button->GetDownReference()}};
    for (const auto& [name, reference] : looks)
    {
        Handle<GameObject> look = AddObject(context.scene, pool, name);
        look->SetParent(door, -1);
        Handle<TextComponent> label = look->AddComponent<TextComponent>();
        label->SetFont(AssetDatabase::ForPool(pool)->CreateAsset<FontAsset>(kFontPath));
        label->SetFontSize(24);
        label->SetTextBoxSize({400.0f, 300.0f});
        label->SetTypeOutText(false);
        (*reference)->SetValue(look->GetPersistentIdentifier());
    }
    return button->GetActions();
}

// Pressed over the middle of the window, released a few frames later.
constexpr char kClick[] = "10 mouse-move 0.5 0.5\n"
                          "12 mouse-down 0.5 0.5\n"
                          "15 mouse-up 0.5 0.5\n";

void BuildChangeScene(PlayerSceneContext& context)
{
    Handle<ChangeSceneAction> change = AddButton(context)->AddAction<ChangeSceneAction>();
    change->Init();
    change->SetScenePath("Second.sne");
    Handle<Scene> second = context.AddScene("Second.sne");
    AddObject(second, context.root->GetPool(), "Arrived");
}

// The host requests through the player's own callbacks: full screen, a hidden cursor, an address that is
// not a web page (refused before the host), then Quit, which ends the run long before its frames are out.
void BuildHostRequests(PlayerSceneContext& context)
{
    Handle<ActionSequence> actions = AddButton(context);
    actions->AddAction<AdjustWindowAction>()->SetWindowMode(0);
    actions->AddAction<SetMouseVisibilityAction>()->SetVisible(false);
    actions->AddAction<OpenURLAction>()->SetURL("javascript:alert(1)");
    actions->AddAction<QuitAction>();
    // Never reached: Quit holds its sequence.
    Handle<ChangeSceneAction> change = actions->AddAction<ChangeSceneAction>();
    change->Init();
    change->SetScenePath("Second.sne");
    AddObject(context.AddScene("Second.sne"), context.root->GetPool(), "Arrived");
}

void Check(const Tvr::Test::PlayerReport& report, Tvr::Test::ReportChecks& checks)
{
    checks.Object(report, "Arrived");
    checks.Expect(report.Find("Door") == nullptr, "the start scene's door is still there");
}

const Tvr::Test::PlayerSceneRegistration kChangeSceneButton{{.name = "change-scene-button",
                                                             .build = BuildChangeScene,
                                                             .endScene = "Second.sne",
                                                             .check = Check,
                                                             .inputScript = kClick}};
// A quick click: the press and the release reach the player within one frame, as xdotool's click, a tap
// on a touchpad or a fast finger make them. The button still sees a press and then a release.
constexpr char kQuickClick[] = "10 mouse-move 0.5 0.5\n"
                               "12 mouse-down 0.5 0.5\n"
                               "12 mouse-up 0.5 0.5\n";
const Tvr::Test::PlayerSceneRegistration kQuickClickButton{{.name = "quick-click-button",
                                                            .build = BuildChangeScene,
                                                            .endScene = "Second.sne",
                                                            .check = Check,
                                                            .inputScript = kQuickClick}};
// A scripted run through the same button: checks before the click, a wait for the second scene, checks
// and a screenshot there. The failing script asks for what is not there and for a scene that never comes.
void BuildScriptedRun(PlayerSceneContext& context)
{
    BuildChangeScene(context);
    context.scene->GetSceneVariables()->Create("stars", 2.0);
    context.project->GetProjectVariables()->Create("chapter", 1.0);
}
constexpr char kScriptedRun[] = "0 expect-scene Start.sne\n"
                                "0 expect-variable scene stars 2\n"
                                "1 screenshot start.png\n"
                                "10 mouse-move 0.5 0.5\n"
                                "12 mouse-down 0.5 0.5\n"
                                "15 mouse-up 0.5 0.5\n"
                                "16 wait-scene Second.sne\n"
                                "2 expect-scene Second.sne\n"
                                "2 expect-variable project chapter 1\n"
                                "3 screenshot second.png\n";
constexpr char kFailingScript[] = "0 expect-scene Second.sne\n"
                                  "0 expect-variable scene stars 3\n"
                                  "0 expect-variable project nothing 0\n"
                                  "1 wait-scene Never.sne\n"
                                  "0 screenshot never.png\n";
const Tvr::Test::PlayerSceneRegistration kScriptedRunCase{{.name = "scripted-run",
                                                           .build = BuildScriptedRun,
                                                           .endScene = "Second.sne",
                                                           .check = Check,
                                                           .inputScript = kScriptedRun}};
const Tvr::Test::PlayerSceneRegistration kFailingScriptCase{
    {.name = "scripted-run-fails", .build = BuildScriptedRun, .inputScript = kFailingScript}};
// The game quits at the click while the script still has steps: the failed check before it and the
// steps never played both end the run with exit code 6.
constexpr char kQuitBeforeTheEnd[] = "0 expect-variable scene stars 3\n"
                                     "10 mouse-move 0.5 0.5\n"
                                     "12 mouse-down 0.5 0.5\n"
                                     "15 mouse-up 0.5 0.5\n"
                                     "400 expect-scene Second.sne\n";
void BuildQuitBeforeTheEnd(PlayerSceneContext& context)
{
    BuildHostRequests(context);
    context.scene->GetSceneVariables()->Create("stars", 2.0);
}
const Tvr::Test::PlayerSceneRegistration kQuitBeforeTheEndCase{
    {.name = "scripted-run-quits", .build = BuildQuitBeforeTheEnd, .inputScript = kQuitBeforeTheEnd}};
const Tvr::Test::PlayerSceneRegistration kHostRequests{
    {.name = "host-requests", .build = BuildHostRequests, .endScene = "Start.sne", .inputScript = kClick}};
} // namespace
