// The title: the night sea, the game's name, and a menu on a panel: Start, Continue (from save slot 1, or
// "No saved game" when the slot is empty) and the language switch between English and Japanese.
#include "engine/actions/CheckVariableAction.h"
#include "engine/actions/SaveGameAction.h"
#include "engine/actions/SetTextDatabaseAction.h"
#include "engine/actions/SetupSaveGameUIAction.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SoundAsset.h"
#include "engine/components/SoundComponent.h"
#include "engine/data/TextDatabase.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/sequence/ActionSequence.h"
#include "engine/sound/SoundManager.h"
#include "examples/sample-maker/SampleMaker.h"
#include "examples/sample-maker/SceneBuilders.h"

namespace Sample
{
namespace
{
using namespace Tvr;

constexpr int kSaveSlot = 1;
// CheckVariableAction's methods by index.
constexpr uint32_t kEqual = 0;
constexpr uint32_t kAtLeast = 4;

void AddSetDatabase(const Handle<ActionSequence>& actions, const char* name)
{
    actions->AddAction<SetTextDatabaseAction>()->SetDatabaseName(name);
}

// Shows the texts in the language the project variable `language` names (0 English, 1 Japanese), so that
// a new visit to the title keeps the player's choice.
void AddLanguageFollow(SampleContext& context, const Handle<ActionSequence>& actions)
{
    Handle<CheckVariableAction> check = actions->AddAction<CheckVariableAction>();
    check->GetVariable() = ProjectVariable(context, "language");
    check->SetMethod(kEqual);
    check->GetValue() = ValueReference(1.0);
    AddSetDatabase(check->GetMatchSequence(), kSecondLanguage);
    AddSetDatabase(check->GetNoMatchSequence(), TextDatabase::kDefaultName);
}
} // namespace

bool MakeTitleScene(SampleContext& context)
{
    context.AddText("Title Tagline", "A short tale of the sea at night", "夜の海の小さな物語");
    context.AddText("Title Start", "Start", "はじめから");
    context.AddText("Title Continue", "Continue", "つづきから");
    context.AddText("Title No Save", "No saved game", "セーブデータなし");
    // The switch names the language it switches to.
    context.AddText("Title Language", "日本語", "English");

    const Handle<Scene> scene = context.NewScene();
    AddPicture(context, scene, "Night Sea", "title-night.png", {0.0f, 0.0f}, {1280.0f, 720.0f}, 0);
    AddLabel(context, scene, "Title", "Game Title", {0.0f, 235.0f},
             TextStyle{84, {1100.0f, 130.0f}, Color(1.0f, 0.86f, 0.55f, 1.0f)}, 3);
    AddLabel(context, scene, "Tagline", "Title Tagline", {0.0f, 160.0f},
             TextStyle{30, {900.0f, 50.0f}, Color(0.75f, 0.85f, 1.0f, 1.0f)}, 3);
    AddPanel(context, scene, "Menu Panel", "panel.png", {0.0f, -95.0f}, {440.0f, 300.0f}, 24.0f, 1);

    const Vector2 buttonSize(340.0f, 68.0f);
    ButtonStyle looks{"button.png", "button-hover.png", "button-down.png"};
    looks.labelSize = 34;
    looks.labelColor = Color(0.98f, 0.93f, 0.8f, 1.0f);
    looks.clickSound = "click.wav";
    Button start = AddButton(context, scene, "Start Button", "Title Start", {0.0f, -10.0f}, buttonSize, looks, 2);
    Button resume =
        AddButton(context, scene, "Continue Button", "Title Continue", {0.0f, -95.0f}, buttonSize, looks, 2);
    // In the Continue button's place while slot 1 is empty: a dimmed plate that does nothing.
    Handle<GameObject> noSave =
        AddPanel(context, scene, "No Save", "button-off.png", {0.0f, -95.0f}, buttonSize, 16.0f, 2);
    AddLabel(context, scene, "Label", "Title No Save", {}, TextStyle{30, buttonSize, Color(0.6f, 0.62f, 0.68f, 1.0f)},
             3, noSave);
    Button language =
        AddButton(context, scene, "Language Button", "Title Language", {0.0f, -180.0f}, buttonSize, looks, 2);

    Handle<SoundComponent> music = context.AddObject(scene, "Music", 0.0f, 0.0f)->AddComponent<SoundComponent>();
    music->SetSound(context.GetAssets()->CreateAsset<SoundAsset>("music.ogg"));
    music->SetPlayAs(SoundManager::Music);
    music->SetVolume(ValueReference(0.6));

    // On arrival: count the visit, read slot 1's details to show Continue or "No saved game", show the
    // chosen language, and fade in from black.
    const Handle<ActionSequence> arrive = AddStartActions(context, scene);
    AddSetVariable(arrive, ProjectVariable(context, "visits"), "visits + 1");
    ProjectVariable(context, "chapter");
    AddSaveOperation(arrive, SaveGameAction::LoadMetaData, kSaveSlot);
    Handle<SetupSaveGameUIAction> slot = arrive->AddAction<SetupSaveGameUIAction>();
    slot->GetSlot() = ValueReference(kSaveSlot);
    Refer(slot->GetFilledObject(), resume.object);
    Refer(slot->GetEmptyObject(), noSave);
    AddLanguageFollow(context, arrive);
    AddFadeIn(arrive, 0.6);

    // Start: a new game from the shore.
    AddSetVariable(start.actions, ProjectVariable(context, "chapter"), "0");
    AddFadeOutAndChangeScene(start.actions, kShoreScene, 0.8);

    // Continue: restore slot 1, then go on where it was saved: the lamp room from chapter 2, else the shore.
    // The language is the player's choice on this title, not the one the save was made in: it is kept in a
    // variable of the title scene (restoring sets the project's variables only) and put back.
    const ValueReference chosenLanguage = SceneVariable(scene, "chosenLanguage");
    AddSetVariable(resume.actions, chosenLanguage, "language");
    AddSaveOperation(resume.actions, SaveGameAction::RestoreGame, kSaveSlot);
    AddSetVariable(resume.actions, ProjectVariable(context, "language"), "chosenLanguage");
    AddLanguageFollow(context, resume.actions);
    AddFadeOut(resume.actions, 0.8);
    Handle<CheckVariableAction> where = resume.actions->AddAction<CheckVariableAction>();
    where->GetVariable() = ProjectVariable(context, "chapter");
    where->SetMethod(kAtLeast);
    where->GetValue() = ValueReference(2.0);
    AddChangeScene(where->GetMatchSequence(), kLampRoomScene);
    AddChangeScene(where->GetNoMatchSequence(), kShoreScene);

    // The language switch: every text box follows the database at once.
    Handle<CheckVariableAction> toggle = language.actions->AddAction<CheckVariableAction>();
    toggle->GetVariable() = ProjectVariable(context, "language");
    toggle->SetMethod(kEqual);
    toggle->GetValue() = ValueReference(0.0);
    AddSetDatabase(toggle->GetMatchSequence(), kSecondLanguage);
    AddSetVariable(toggle->GetMatchSequence(), ProjectVariable(context, "language"), "1");
    AddSetDatabase(toggle->GetNoMatchSequence(), TextDatabase::kDefaultName);
    AddSetVariable(toggle->GetNoMatchSequence(), ProjectVariable(context, "language"), "0");

    return context.SaveScene(scene, kTitleScene);
}
} // namespace Sample
