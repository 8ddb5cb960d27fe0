// Inside the lighthouse: the keeper talks through a dialog flow, typed out with key clicks. The room turns
// from dusk to night (two snapshots) while he talks; one choice tells his story (a wave hits the tower:
// camera shake and a crash) and comes back to the choices, the other moves the story on: chapter 2,
// saved in slot 1 ("Game saved", or word that it could not be saved), then a fade to the lamp room.
#include "engine/actions/DialogAction.h"
#include "engine/actions/SaveGameAction.h"
#include "engine/actions/ScreenShakeAction.h"
#include "engine/actions/SelectSnapshotAction.h"
#include "engine/actions/SetupSaveGameUIAction.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/TextAsset.h"
#include "engine/components/ActionLibraryComponent.h"
#include "engine/components/AnimationComponent.h"
#include "engine/components/DialogFlowComponent.h"
#include "engine/components/EventComponent.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/components/TextComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Snapshot.h"
#include "engine/sequence/ActionSequence.h"
#include "examples/sample-maker/SampleMaker.h"
#include "examples/sample-maker/SceneBuilders.h"

#include <string>
#include <vector>

namespace Sample
{
namespace
{
using Tvr::Handle;
using Tvr::Vector2;

constexpr char kDialogFile[] = "Keeper.txt";

// The conversation. Every line is a text database key, so the dialog speaks the current language.
constexpr char kDialogScript[] = ":: start\n"
                                 "<ref KeeperGreeting>\n"
                                 "[Nightfall]\n"
                                 "<ref KeeperNightfall>\n"
                                 "[-> choices]\n"
                                 ":: choices\n"
                                 "<ref KeeperAsk>\n"
                                 "[[<ref ChoiceStory>|story]]\n"
                                 "[[<ref ChoiceLamp>|lamp]]\n"
                                 ":: story\n"
                                 "[Wave]\n"
                                 "<ref KeeperStory>\n"
                                 "[-> choices]\n"
                                 ":: lamp\n"
                                 "[chapter = 2]\n"
                                 "[LightLamp]\n"
                                 "<ref KeeperLamp>\n";

void AddTexts(SampleContext& context)
{
    context.AddText("KeeperName", "The Keeper", "灯台守");
    context.AddText("KeeperGreeting", "<b>Ah</b>, you found the key! Come in, come in. The sea is restless tonight.",
                    "<b>おお</b>、鍵を見つけてくれたか！さあ、入りなさい。今夜の海は荒れておる。");
    context.AddText("KeeperNightfall",
                    "Look, the sun is gone. Night falls fast out here, and the <color=#FFD27A>lamp</color> at "
                    "the top of the tower is still dark.",
                    "ほら、日が沈んだ。ここでは夜がすぐに来る。それなのに、塔のてっぺんの<color=#FFD27A>灯り</color>"
                    "はまだ消えたままだ。");
    context.AddText("KeeperAsk", "Will you help an old man tonight?", "今夜、この年寄りを手伝ってくれるかね？");
    context.AddText("ChoiceStory", "Tell me about the lighthouse.", "灯台の話を聞かせてください。");
    context.AddText("ChoiceLamp", "I'll light the lamp.", "灯りをともします。");
    context.AddText("KeeperStory",
                    "Forty years I have kept this light. One winter a wave as tall as the tower "
                    "<b>struck</b> the door...<p>and still the <color=#FFD27A>lamp</color> burned, and every "
                    "ship came home.",
                    "四十年、わしはこの灯りを守ってきた。ある冬、塔ほどもある波が扉を<b>打った</b>……<p>"
                    "それでも<color=#FFD27A>灯り</color>は消えず、船はみな港へ帰ってきたのだ。");
    context.AddText("KeeperLamp",
                    "<b>Bless you!</b> The oil is ready. Climb the ladder: the <color=#FFD27A>lamp room</color> "
                    "is at the top.",
                    "<b>ありがたい！</b>油は用意してある。はしごを上りなさい。<color=#FFD27A>灯室</color>"
                    "はてっぺんだ。");
    context.AddText("GameSaved", "Game saved", "セーブしました");
    context.AddText("GameNotSaved", "The game could not be saved", "セーブできませんでした");
}

Handle<Tvr::DialogAction> AddDialogStep(const Handle<Tvr::ActionSequence>& sequence,
                                        const Handle<Tvr::GameObject>& dialog, int32_t mode)
{
    Handle<Tvr::DialogAction> step = sequence->AddAction<Tvr::DialogAction>();
    Refer(step->GetTarget(), dialog);
    step->SetMode(mode);
    return step;
}

void AddSelectSnapshot(const Handle<Tvr::ActionSequence>& sequence, uint64_t snapshot, double seconds)
{
    Handle<Tvr::SelectSnapshotAction> select = sequence->AddAction<Tvr::SelectSnapshotAction>();
    select->SetSnapshotIdentifier(snapshot);
    select->SetMethod(Tvr::SelectSnapshotAction::kMethodFade);
    select->GetDuration() = Tvr::ValueReference(seconds);
    select->SetWait(false);
}

// Records the current arrangement of the objects as a named snapshot of the scene, covering only them.
uint64_t CaptureSnapshot(const Handle<Tvr::Scene>& scene, const char* name,
                         const std::vector<Handle<Tvr::GameObject>>& objects)
{
    const int index = scene->GetSnapshotCount();
    const uint64_t identifier = scene->CaptureSnapshot(index);
    scene->SetSnapshotName(index, name);
    Handle<Tvr::Snapshot> snapshot = scene->GetSnapshot(index);
    snapshot->RemoveAllObjects();
    for (const Handle<Tvr::GameObject>& object : objects)
    {
        snapshot->AddObject(object);
    }
    return identifier;
}
} // namespace

bool MakeLighthouseScene(SampleContext& context)
{
    ProjectVariable(context, "chapter");
    AddTexts(context);
    Handle<Tvr::Scene> scene = context.NewScene();

    // The room; the window shows dusk or night; at night the room darkens and the lantern glows.
    Handle<Tvr::GameObject> room =
        AddPicture(context, scene, "Room", "lighthouse-room.png", {0.0f, 0.0f}, {1280.0f, 720.0f}, 0);
    PictureOf(room)->SetBlending(static_cast<int>(Blend::Opaque));
    Handle<Tvr::GameObject> dusk =
        AddPicture(context, scene, "Window Dusk", "window-dusk.png", {190.0f, 120.0f}, {180.0f, 240.0f}, 1);
    Handle<Tvr::GameObject> night =
        AddPicture(context, scene, "Window Night", "window-night.png", {190.0f, 120.0f}, {180.0f, 240.0f}, 1);
    AddPicture(context, scene, "Window Frame", "window-frame.png", {190.0f, 120.0f}, {220.0f, 280.0f}, 2);
    AddPicture(context, scene, "Lantern", "lantern.png", {380.0f, -72.0f}, {40.0f, 64.0f}, 3);
    AddPicture(context, scene, "Keeper", "keeper.png", {-110.0f, -25.0f}, {200.0f, 360.0f}, 4);
    Handle<Tvr::GameObject> shade =
        AddPicture(context, scene, "Night Shade", "night-shade.png", {0.0f, 0.0f}, {1280.0f, 720.0f}, 5);
    Handle<Tvr::GameObject> glow =
        AddPicture(context, scene, "Lantern Glow", "warm-glow.png", {380.0f, -62.0f}, {420.0f, 420.0f}, 6);
    PictureOf(glow)->SetBlending(static_cast<int>(Blend::Additive));

    // Night first, then dusk: the scene is saved as it stands at dusk. The snapshots record layers, so
    // the layers are put in their final order first.
    OrderLayers(scene);
    const std::vector<Handle<Tvr::GameObject>> changing = {dusk, night, shade, glow};
    dusk->SetEnabled(false);
    const uint64_t nightSnapshot = CaptureSnapshot(scene, "Night", changing);
    dusk->SetEnabled(true);
    night->SetEnabled(false);
    shade->SetEnabled(false);
    glow->SetEnabled(false);
    const uint64_t duskSnapshot = CaptureSnapshot(scene, "Dusk", changing);

    // The dialog panel: the keeper's name, the typed text, the arrow asking for a click.
    AddPanel(context, scene, "Dialog Panel", "dialog-panel.png", {0.0f, -250.0f}, {1180.0f, 200.0f}, 16.0f, 10);
    AddPanel(context, scene, "Name Plate", "dialog-panel.png", {-450.0f, -140.0f}, {220.0f, 50.0f}, 16.0f, 11);
    TextStyle nameStyle;
    nameStyle.size = 26;
    nameStyle.box = {200.0f, 44.0f};
    nameStyle.color = Tvr::Color(1.0f, 0.82f, 0.48f, 1.0f);
    AddLabel(context, scene, "Name", "KeeperName", {-450.0f, -140.0f}, nameStyle, 12);
    TextStyle lineStyle;
    lineStyle.size = 32;
    lineStyle.box = {1100.0f, 150.0f};
    lineStyle.justification = 0;
    lineStyle.verticalAlignment = 0;
    Handle<Tvr::GameObject> textBox = AddLabel(context, scene, "Dialog Text", "", {0.0f, -258.0f}, lineStyle, 12);
    Handle<Tvr::TextComponent> text = TextOf(textBox);
    text->SetTypeOutText(true);
    text->GetKeystrokeDelay() = Tvr::ValueReference(0.03);
    text->SetKeySound("click.wav");
    text->GetKeySoundLevel() = Tvr::ValueReference(0.4);
    Handle<Tvr::GameObject> arrow = context.AddObject(scene, "Continue Arrow", 550.0f, -325.0f);
    Handle<Tvr::GameObject> arrowPicture =
        AddPicture(context, scene, "Continue Arrow Picture", "continue.png", {0.0f, 0.0f}, {24.0f, 16.0f}, 12, arrow);
    Handle<Tvr::AnimationComponent> bob = arrowPicture->AddComponent<Tvr::AnimationComponent>();
    bob->SetTarget(Tvr::AnimationComponent::Target::LocalYPosition);
    bob->SetLoopType(Tvr::AnimationComponent::kLoopPingPong);
    bob->SetEasingType(3);
    bob->GetStartValue() = Tvr::ValueReference(0.0);
    bob->GetEndValue() = Tvr::ValueReference(6.0);
    bob->GetDuration() = Tvr::ValueReference(0.5);

    // "Game saved" once the save is on disk, or word that it is not (no writable data folder, a full disk).
    Handle<Tvr::GameObject> notice = context.AddObject(scene, "Saved Notice", 490.0f, 310.0f);
    AddPanel(context, scene, "Saved Notice Panel", "dialog-panel.png", {0.0f, 0.0f}, {240.0f, 54.0f}, 16.0f, 13,
             notice);
    TextStyle noticeStyle;
    noticeStyle.size = 26;
    noticeStyle.box = {230.0f, 48.0f};
    AddLabel(context, scene, "Saved Notice Text", "GameSaved", {0.0f, 0.0f}, noticeStyle, 14, notice);
    notice->SetEnabled(false);
    Handle<Tvr::GameObject> failure = context.AddObject(scene, "Not Saved Notice", 410.0f, 310.0f);
    AddPanel(context, scene, "Not Saved Notice Panel", "dialog-panel.png", {0.0f, 0.0f}, {400.0f, 54.0f}, 16.0f, 13,
             failure);
    TextStyle failureStyle = noticeStyle;
    failureStyle.box = {390.0f, 48.0f};
    failureStyle.color = Tvr::Color(1.0f, 0.62f, 0.5f, 1.0f);
    AddLabel(context, scene, "Not Saved Notice Text", "GameNotSaved", {0.0f, 0.0f}, failureStyle, 14, failure);
    failure->SetEnabled(false);

    Handle<Tvr::GameObject> dialogObject = context.AddObject(scene, "Keeper Dialog", 0.0f, 0.0f);

    // The two choices: buttons shown when the dialog offers its choices, hidden once one is picked.
    Handle<Tvr::GameObject> choices = context.AddObject(scene, "Choices", 300.0f, -40.0f);
    const Button story =
        AddButton(context, scene, "Choice Story", "", {0.0f, 0.0f}, {600.0f, 56.0f}, ChoiceButtonStyle(), 15, choices);
    const Button lamp =
        AddButton(context, scene, "Choice Lamp", "", {0.0f, -70.0f}, {600.0f, 56.0f}, ChoiceButtonStyle(), 15, choices);
    for (const auto& [sequence, index] : {std::pair{story.actions, 0.0}, std::pair{lamp.actions, 1.0}})
    {
        AddEnable(sequence, choices, false);
        AddDialogStep(sequence, dialogObject, Tvr::DialogAction::SelectChoice)->GetChoice() =
            Tvr::ValueReference(index);
    }
    choices->SetEnabled(false);
    // Told when the choices are offered (its object must be enabled to run it).
    Handle<Tvr::GameObject> offer = context.AddObject(scene, "Choice Offer", 0.0f, 0.0f);
    AddEnable(AddEvent(offer, static_cast<int>(Tvr::EventComponent::EventType::Trigger))->GetActions(), choices, true);

    // What the dialog's blocks run.
    Handle<Tvr::GameObject> libraryObject = context.AddObject(scene, "Keeper Actions", 0.0f, 0.0f);
    Handle<Tvr::ActionLibraryComponent> library = libraryObject->AddComponent<Tvr::ActionLibraryComponent>();
    library->AddAction("Nightfall");
    AddSelectSnapshot(library->GetAction("Nightfall"), nightSnapshot, 2.0);
    library->AddAction("Wave");
    {
        Handle<Tvr::ActionSequence> wave = library->GetAction("Wave");
        AddWait(wave, 1.2);
        AddPlaySound(wave, "wave.ogg", 0.9);
        Handle<Tvr::ScreenShakeAction> shake = wave->AddAction<Tvr::ScreenShakeAction>();
        shake->GetDuration() = Tvr::ValueReference(1.2);
        shake->GetHorizontalAmplitude() = Tvr::ValueReference(14.0);
        shake->GetHorizontalFrequency() = Tvr::ValueReference(18.0);
        shake->GetVerticalAmplitude() = Tvr::ValueReference(8.0);
        shake->GetVerticalFrequency() = Tvr::ValueReference(23.0);
        shake->SetWait(false);
    }
    library->AddAction("LightLamp");
    {
        Handle<Tvr::ActionSequence> light = library->GetAction("LightLamp");
        AddSaveOperation(light, Tvr::SaveGameAction::SaveGame, 1);
        // The slot as the save left it: held with the new save once written, empty when it was not.
        Handle<Tvr::SetupSaveGameUIAction> outcome = light->AddAction<Tvr::SetupSaveGameUIAction>();
        outcome->GetSlot() = Tvr::ValueReference(1.0);
        Refer(outcome->GetFilledObject(), notice);
        Refer(outcome->GetEmptyObject(), failure);
        AddPlaySound(light, "chime.ogg", 0.7);
        AddWait(light, 4.0);
        AddFadeOutAndChangeScene(light, kLampRoomScene, 1.0);
    }

    Handle<Tvr::DialogFlowComponent> dialog = dialogObject->AddComponent<Tvr::DialogFlowComponent>();
    dialog->SetDialogText(context.GetAssets()->CreateAsset<Tvr::TextAsset>(kDialogFile));
    Refer(dialog->GetTargetTextBox(), textBox);
    Refer(dialog->GetClickToContinue(), arrow);
    dialog->GetActionLibraries().push_back(ReferenceTo(libraryObject));
    dialog->GetChoiceObjects().push_back({ReferenceTo(story.label), ReferenceTo(offer)});
    dialog->GetChoiceObjects().push_back({ReferenceTo(lamp.label), ReferenceTo(choices)});

    // The scene opens at dusk, out of black, and the keeper starts talking.
    Handle<Tvr::ActionSequence> start =
        AddEvent(dialogObject, static_cast<int>(Tvr::EventComponent::EventType::Start))->GetActions();
    AddSelectSnapshot(start, duskSnapshot, 0.0);
    AddFadeIn(start, 1.0);
    AddDialogStep(start, dialogObject, Tvr::DialogAction::JumpToLabel)->SetLabel("start");

    OrderLayers(scene);
    return context.SaveFile(kDialogFile, kDialogScript) && context.SaveScene(scene, kLighthouseScene);
}
} // namespace Sample
