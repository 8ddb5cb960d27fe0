// The shore at dusk: the hero walks where the player clicks on the sand, waves roll in, a gull circles,
// and a brass key lies on the sand. Dragged onto the lighthouse door it unlocks it; a click on the open
// door walks the hero in and the game goes on inside the lighthouse.
#include "engine/actions/CheckObjectIntersectionAction.h"
#include "engine/actions/CheckVariableAction.h"
#include "engine/actions/CreateNavigationPathAction.h"
#include "engine/actions/FollowPathAction.h"
#include "engine/actions/SetAnimationFrameAction.h"
#include "engine/actions/SetObjectTransformAction.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/FlipbookAsset.h"
#include "engine/assets/FlipbookAssetImportSettings.h"
#include "engine/assets/RunLength.h"
#include "engine/assets/SoundAsset.h"
#include "engine/components/AnimationComponent.h"
#include "engine/components/ClickableComponent.h"
#include "engine/components/DraggableComponent.h"
#include "engine/components/FlipbookComponent.h"
#include "engine/components/FollowPathComponent.h"
#include "engine/components/FrameAnimationComponent.h"
#include "engine/components/NavigationSpaceComponent.h"
#include "engine/components/OutlineComponent.h"
#include "engine/components/PathComponent.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/components/SoundComponent.h"
#include "engine/core/ObjectTracker.h"
#include "engine/game/Project.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"
#include "engine/sequence/ActionSequence.h"
#include "engine/sound/SoundManager.h"
#include "examples/sample-maker/SampleMaker.h"
#include "examples/sample-maker/SceneBuilders.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace Sample
{
namespace
{
using namespace Tvr;

// Where things stand (the stage is 1280 x 720 around (0, 0), y up).
constexpr Vector2 kHeroStart(-450.0f, -230.0f);
constexpr Vector2 kKeyPlace(-120.0f, -300.0f);
constexpr Vector2 kDoorPlace(470.0f, -95.0f);
constexpr Vector2 kDoorSize(40.0f, 72.0f);
// Where the hero stands to go in: at the foot of the door, inside the walkable sand.
constexpr Vector2 kDoorStep(470.0f, -170.0f);
constexpr double kWalkSpeed = 240.0;

// The waves' flipbook: eight frames of a foam line rolling along the shore, drawn here.
constexpr int kWaveWidth = 640;
constexpr int kWaveHeight = 24;
constexpr int kWaveFrames = 8;
constexpr char kWavesFile[] = "waves.flip";

std::vector<uint8_t> WaveFrame(int frame)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kWaveWidth) * kWaveHeight * 4);
    const double phase = 2.0 * std::numbers::pi * frame / kWaveFrames;
    for (int x = 0; x < kWaveWidth; ++x)
    {
        // Two swells of different lengths, whole cycles across the strip so that it tiles in time.
        const double u = 2.0 * std::numbers::pi * x / kWaveWidth;
        const double crest = 11.0 + 4.0 * std::sin(8.0 * u - phase) + 2.5 * std::sin(13.0 * u + 2.0 * phase);
        for (int y = 0; y < kWaveHeight; ++y)
        {
            uint8_t* p = pixels.data() + (static_cast<size_t>(y) * kWaveWidth + x) * 4;
            const double below = y - crest;
            if (below < -1.0)
            {
                // The shallow water above the foam, clearer toward the sea.
                p[0] = 70;
                p[1] = 120;
                p[2] = 150;
                p[3] = static_cast<uint8_t>(std::lround(150.0 * (y + 1) / (crest + 1.0)));
            }
            else if (below < 3.0)
            {
                p[0] = 250;
                p[1] = 248;
                p[2] = 240;
                p[3] = 235;
            }
            else
            {
                // Wet sand under the foam, fading out.
                p[0] = 150;
                p[1] = 120;
                p[2] = 84;
                p[3] = static_cast<uint8_t>(std::max(0.0, 120.0 - 30.0 * (below - 3.0)));
            }
        }
    }
    return pixels;
}

bool SaveWaves(SampleContext& context)
{
    std::vector<FlipbookAsset::RLEFrame> frames;
    std::vector<uint8_t> previous;
    uint64_t coded = 0;
    for (int frame = 0; frame < kWaveFrames; ++frame)
    {
        const std::vector<uint8_t> pixels = WaveFrame(frame);
        unsigned char* stream = nullptr;
        unsigned long length = 0;
        EncodeRLE(pixels.data(), kWaveWidth, kWaveHeight, 0.0f, &stream, length,
                  previous.empty() ? nullptr : previous.data());
        frames.push_back({stream, length});
        coded += length;
        previous = pixels;
    }
    Handle<FlipbookAsset> flipbook = context.GetAssets()->CreateAsset<FlipbookAsset>(kWavesFile);
    std::vector<Handle<StringObject>> inputs;
    flipbook->ManualSetup(frames, inputs, 0.0f, false, coded, 1.0f, kWaveWidth, kWaveHeight, 4);
    uint8_t* bytes = nullptr;
    size_t size = 0;
    flipbook->GetRawData(&bytes, size, true);
    const bool saved = bytes != nullptr && context.SaveFile(kWavesFile, bytes, size);
    delete[] bytes;

    Handle<FlipbookAssetImportSettings> settings(
        ObjectTracker::CreateObject<FlipbookAssetImportSettings>(context.GetPool()));
    settings->SetFramesPerSecond(6.0f);
    settings->SetLoop(true);
    context.GetProject()->SetImportSettingsForFile(kWavesFile, Handle<AssetImportSettings>(settings.Get()));
    return saved;
}

// A path through world places. Its points are objects under the path's object; the component's own
// SetPoints makes them in the running scene, which a scene being written is not.
void AddPathPoints(SampleContext& context, const Handle<Scene>& scene, const Handle<GameObject>& pathObject,
                   const std::vector<Vector2>& places)
{
    Handle<PathComponent> path = pathObject->AddComponent<PathComponent>();
    std::vector<uint64_t> points;
    const Vector2 origin = pathObject->GetPosition();
    for (const Vector2& place : places)
    {
        points.push_back(context.AddObject(scene, "Spline Point", place.x - origin.x, place.y - origin.y, pathObject)
                             ->GetPersistentIdentifier());
    }
    path->UpdatePoints(points);
}

// An object whose bounds are a rectangle of that size around its place, and nothing drawn.
Handle<GameObject> AddArea(SampleContext& context, const Handle<Scene>& scene, const char* name, Vector2 at,
                           Vector2 size)
{
    Handle<GameObject> area = context.AddObject(scene, name, at.x, at.y);
    SetBoxBounds(area, size);
    return area;
}

// The hero: a sprite sheet of four 48 x 96 frames, standing still (clip 0) or walking (clip 1).
constexpr int32_t kIdleClip = 0;
constexpr int32_t kWalkClip = 1;

Handle<GameObject> AddHero(SampleContext& context, const Handle<Scene>& scene)
{
    Handle<GameObject> hero = AddPicture(context, scene, "Hero", "hero-walk.png", kHeroStart, {48.0f, 96.0f}, 8);
    Handle<FrameAnimationComponent> sprite = hero->AddComponent<FrameAnimationComponent>();
    for (int i = 0; i < 4; ++i)
    {
        const float left = 48.0f * static_cast<float>(i);
        sprite->AddRect({0.0f, 0.0f, left, 0.0f, left + 48.0f, 96.0f});
    }
    const int idle = sprite->CreateSequence("Idle");
    sprite->AddFrame(idle, 0, 1.0f);
    sprite->SetMode(idle, ClipPlayMode_Loop);
    const int walk = sprite->CreateSequence("Walk");
    for (const int rect : {1, 2, 3, 2})
    {
        sprite->AddFrame(walk, rect, 0.14f);
    }
    sprite->SetMode(walk, ClipPlayMode_Loop);
    sprite->SetAuthoredImageSize({192.0f, 96.0f});
    sprite->SetPlayOnStart(idle);
    return hero;
}

void AddPlayClip(const Handle<ActionSequence>& actions, const Handle<GameObject>& hero, int32_t clip)
{
    Handle<SetAnimationFrameAction> play = actions->AddAction<SetAnimationFrameAction>();
    Refer(play->GetTarget(), hero);
    play->SetCommand(SetAnimationFrameAction::Play);
    play->SetClip(clip);
}

// Plans the hero's way through the sand to a place and walks it, in step, waiting until he is there.
void AddWalk(const Handle<ActionSequence>& actions, const Handle<GameObject>& hero, const Handle<GameObject>& sand,
             const Handle<GameObject>& route, const ValueReference& x, const ValueReference& y)
{
    Handle<CreateNavigationPathAction> plan = actions->AddAction<CreateNavigationPathAction>();
    Refer(plan->GetCharacter(), hero);
    Refer(plan->GetSpace(), sand);
    Refer(plan->GetPath(), route);
    plan->GetTargetX() = x;
    plan->GetTargetY() = y;
    plan->GetRadius() = ValueReference(4.0);
    AddPlayClip(actions, hero, kWalkClip);
    Handle<FollowPathAction> follow = actions->AddAction<FollowPathAction>();
    Refer(follow->GetTarget(), hero);
    Refer(follow->GetPath(), route);
    follow->GetSpeed() = ValueReference(kWalkSpeed);
    follow->SetSpeedUnits(FollowPathComponent::kWorldUnitsPerSecond);
    follow->SetWait(true);
    AddPlayClip(actions, hero, kIdleClip);
}
} // namespace

bool MakeShoreScene(SampleContext& context)
{
    context.AddText("Shore Hint", "The door is locked. Bring the brass key to it.",
                    "扉には鍵がかかっている。真鍮の鍵を扉まで運ぼう。");
    context.AddText("Shore Hint Open", "The door is open. Click it to go inside.",
                    "扉が開いた。クリックして中に入ろう。");

    const Handle<Scene> scene = context.NewScene();
    const ValueReference doorOpen = SceneVariable(scene, "doorOpen");
    bool made = SaveWaves(context);

    // The sky and the sea down to the shore, the sand below it, the lighthouse on its rock.
    AddPicture(context, scene, "Dusk Sky", "shore-sky.png", {0.0f, 70.0f}, {1280.0f, 580.0f}, 0);
    AddPicture(context, scene, "Sand", "sand.png", {0.0f, -240.0f}, {1280.0f, 240.0f}, 1);
    AddPicture(context, scene, "Lighthouse", "lighthouse.png", {470.0f, 66.0f}, {160.0f, 432.0f}, 2);
    // The waves: the flipbook's frames shown through a picture, twice their pixel size.
    Handle<GameObject> waves = context.AddObject(scene, "Waves", 0.0f, -120.0f);
    waves->SetLayer(3);
    waves->SetLocalScale({2.0f, 2.0f});
    waves->AddComponent<RenderImageComponent>();
    waves->AddComponent<FlipbookComponent>()->SetAsset(context.GetAssets()->CreateAsset<FlipbookAsset>(kWavesFile));

    // The door over its dark doorway; the doorway takes the clicks, so that it still does once the door
    // has swung aside.
    Handle<GameObject> doorway = AddPicture(context, scene, "Doorway", "doorway.png", kDoorPlace, kDoorSize, 4);
    Handle<GameObject> door = AddPicture(context, scene, "Door", "door.png", kDoorPlace, kDoorSize, 5);

    // A gull circling over the sea on a closed path.
    Handle<GameObject> flight = context.AddObject(scene, "Gull Flight", -300.0f, 200.0f);
    AddPathPoints(
        context, scene, flight,
        {{-300.0f, 200.0f}, {0.0f, 260.0f}, {300.0f, 190.0f}, {120.0f, 120.0f}, {-200.0f, 140.0f}, {-300.0f, 200.0f}});
    Handle<GameObject> gull = AddPicture(context, scene, "Gull", "gull.png", {-300.0f, 200.0f}, {40.0f, 16.0f}, 6);
    Handle<FollowPathComponent> glide = gull->AddComponent<FollowPathComponent>();
    glide->SetPathReference(ReferenceTo(flight));
    glide->GetSpeed() = ValueReference(110.0);
    glide->SetSpeedUnits(FollowPathComponent::kWorldUnitsPerSecond);
    glide->SetLoopType(FollowPathComponent::kLoopLoop);

    // The hero, the sand he may walk on and the route he walks.
    Handle<GameObject> hero = AddHero(context, scene);
    Handle<GameObject> walkable = AddArea(context, scene, "Walkable Sand", {0.0f, -255.0f}, {1200.0f, 190.0f});
    Handle<GameObject> space = context.AddObject(scene, "Navigation", 0.0f, -255.0f);
    space->AddComponent<NavigationSpaceComponent>()->AddRegion(walkable);
    Handle<GameObject> route = context.AddObject(scene, "Hero Route", kHeroStart.x, kHeroStart.y);
    route->AddComponent<PathComponent>();

    // A click on the beach walks the hero there.
    Handle<GameObject> beach = AddArea(context, scene, "Beach", {0.0f, -245.0f}, {1280.0f, 230.0f});
    beach->SetLayer(1);
    AddWalk(beach->AddComponent<ClickableComponent>()->GetActions(), hero, space, route,
            GlobalVariable(context, "mouseX"), GlobalVariable(context, "mouseY"));

    // The hint over the sea, on a panel.
    AddPanel(context, scene, "Hint Panel", "panel.png", {0.0f, 300.0f}, {960.0f, 70.0f}, 24.0f, 9);
    Handle<GameObject> hint = AddLabel(context, scene, "Hint", "Shore Hint", {0.0f, 300.0f},
                                       TextStyle{30, {920.0f, 60.0f}, Color(1.0f, 0.95f, 0.85f, 1.0f)}, 10);

    // The brass key, outlined so that it stands out on the sand, dragged by the player.
    Handle<GameObject> key = AddPicture(context, scene, "Brass Key", "key.png", kKeyPlace, {48.0f, 24.0f}, 9);
    Handle<OutlineComponent> outline = key->AddComponent<OutlineComponent>();
    outline->SetOutline(true, Color(1.0f, 0.95f, 0.6f, 1.0f), 3.0f);
    outline->SetDropShadow(true, Color(0.2f, 0.12f, 0.05f, 0.5f), 135.0f, 4.0f);
    outline->GetSoftness() = ValueReference(2.0);
    Handle<DraggableComponent> drag = key->AddComponent<DraggableComponent>();
    Handle<CheckObjectIntersectionAction> onDoor =
        drag->GetDragEndActions()->AddAction<CheckObjectIntersectionAction>();
    Refer(onDoor->GetFirstObject(), key);
    Refer(onDoor->GetSecondObject(), doorway);
    // On the door: the lock clicks, the key is gone, the door swings open toward its hinge.
    const Handle<ActionSequence>& unlock = onDoor->GetHitSequence();
    AddPlaySound(unlock, "unlock.wav", 0.9);
    AddEnable(unlock, key, false);
    AddSetVariable(unlock, doorOpen, "1");
    AddSetText(unlock, hint, "Shore Hint Open");
    const float hinge = kDoorPlace.x - kDoorSize.x * 0.5f;
    AddTween(unlock, door, static_cast<int32_t>(AnimationComponent::Target::ScaleX), 1.0, 0.12, 0.9, false);
    AddTween(unlock, door, static_cast<int32_t>(AnimationComponent::Target::XPosition), kDoorPlace.x,
             hinge + kDoorSize.x * 0.06f, 0.9, true);
    // Anywhere else: the key goes back where it lay.
    Handle<SetObjectTransformAction> back = onDoor->GetMissSequence()->AddAction<SetObjectTransformAction>();
    Refer(back->GetTarget(), key);
    back->SetSwitches(true, false, false);
    back->GetPositionX() = ValueReference(kKeyPlace.x);
    back->GetPositionY() = ValueReference(kKeyPlace.y);

    // A click on the open door: the hero walks to it, the screen fades and the game goes inside.
    Handle<CheckVariableAction> open =
        doorway->AddComponent<ClickableComponent>()->GetActions()->AddAction<CheckVariableAction>();
    open->GetVariable() = doorOpen;
    open->GetValue() = ValueReference(1.0);
    AddWalk(open->GetMatchSequence(), hero, space, route, ValueReference(kDoorStep.x), ValueReference(kDoorStep.y));
    AddFadeOutAndChangeScene(open->GetMatchSequence(), kLighthouseScene, 1.0);

    // The surf, and a fade in from the title's fade out.
    Handle<SoundComponent> surf = context.AddObject(scene, "Surf", 0.0f, 0.0f)->AddComponent<SoundComponent>();
    surf->SetSound(context.GetAssets()->CreateAsset<SoundAsset>("surf.ogg"));
    surf->SetPlayAs(SoundManager::Music);
    surf->SetVolume(ValueReference(0.5));
    AddFadeIn(AddStartActions(context, scene), 0.8);

    return context.SaveScene(scene, kShoreScene) && made;
}
} // namespace Sample
