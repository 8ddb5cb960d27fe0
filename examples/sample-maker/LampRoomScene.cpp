// The top of the tower: crates and a barrel tumble to the floor as the player arrives, the lamp lights
// (its glow and flame brought up by tweens, sparks rising from it, a bloom layer over it), "The End"
// fades in, and a button goes back to the title.
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ImageAsset.h"
#include "engine/components/AnimationComponent.h"
#include "engine/components/ParticleComponent.h"
#include "engine/components/PhysicsComponent.h"
#include "engine/components/PhysicsShapeComponent.h"
#include "engine/components/RenderEffectComponent.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/components/TextComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/sequence/ActionSequence.h"
#include "examples/sample-maker/SampleMaker.h"
#include "examples/sample-maker/SceneBuilders.h"

#include <string>

namespace Sample
{
namespace
{
using Tvr::Handle;
using Tvr::Vector2;

// The floor's top in stage units (the picture's stone floor starts there).
constexpr float kFloorTop = -240.0f;
// Where the props come to rest: the middle of the floor.
constexpr float kPropFloor = -290.0f;
// When the lamp catches, in seconds after the scene starts.
constexpr double kLightUp = 1.5;

void AddTexts(SampleContext& context)
{
    context.AddText("TheEnd", "The End", "おしまい");
    context.AddText("LampRoomLine", "The lamp burns again, and its light sweeps across the sea.",
                    "灯りはふたたびともり、その光は海を照らす。");
    context.AddText("BackToTitle", "Back to title", "タイトルへ戻る");
}

// A body with one shape of its own size: a rectangle, or a circle as wide as the size.
Handle<Tvr::PhysicsComponent> AddBody(const Handle<Tvr::GameObject>& object, int32_t behaviour, bool round,
                                      Vector2 size, double weight)
{
    SetBoxBounds(object, size);
    Handle<Tvr::PhysicsShapeComponent> shape = object->AddComponent<Tvr::PhysicsShapeComponent>();
    shape->SetSizeToBounds(false);
    shape->SetCollisionShape(round ? Tvr::PhysicsShapeComponent::Sphere : Tvr::PhysicsShapeComponent::Rectangle);
    shape->GetSizeXReference() = Tvr::ValueReference(size.x);
    shape->GetSizeYReference() = Tvr::ValueReference(size.y);
    shape->GetRadiusReference() = Tvr::ValueReference(size.x * 0.5);
    shape->GetWeightReference() = Tvr::ValueReference(weight);
    shape->GetFrictionReference() = Tvr::ValueReference(0.6);
    shape->GetBouncinessReference() = Tvr::ValueReference(0.2);
    Handle<Tvr::PhysicsComponent> body = object->AddComponent<Tvr::PhysicsComponent>();
    body->SetBehaviour(behaviour);
    return body;
}

// A tween of the object's opacity from clear to full, after a delay.
void AddFadeUp(const Handle<Tvr::GameObject>& object, double delay, double seconds)
{
    Handle<Tvr::AnimationComponent> fade = object->AddComponent<Tvr::AnimationComponent>();
    fade->SetTarget(Tvr::AnimationComponent::Target::Opacity);
    fade->SetEasingType(2);
    fade->GetStartValue() = Tvr::ValueReference(0.0);
    fade->GetEndValue() = Tvr::ValueReference(1.0);
    fade->GetDelayBeforeStart() = Tvr::ValueReference(delay);
    fade->GetDuration() = Tvr::ValueReference(seconds);
}
} // namespace

bool MakeLampRoomScene(SampleContext& context)
{
    AddTexts(context);
    Handle<Tvr::Scene> scene = context.NewScene();

    Handle<Tvr::GameObject> room =
        AddPicture(context, scene, "Lamp Room", "lamp-room.png", {0.0f, 0.0f}, {1280.0f, 720.0f}, 0);
    PictureOf(room)->SetBlending(static_cast<int>(Blend::Opaque));

    // The floor and the walls hold the props in the room.
    const struct
    {
        const char* name;
        Vector2 at;
        Vector2 size;
    } walls[] = {{"Floor", {0.0f, kPropFloor - 50.0f}, {1400.0f, 100.0f}},
                 {"Left Wall", {-690.0f, 0.0f}, {100.0f, 900.0f}},
                 {"Right Wall", {690.0f, 0.0f}, {100.0f, 900.0f}}};
    for (const auto& wall : walls)
    {
        AddBody(context.AddObject(scene, wall.name, wall.at.x, wall.at.y), Tvr::PhysicsComponent::StaticBackground,
                false, wall.size, 1.0);
    }

    // The lamp, dark at first; its flame and glow come up when it catches.
    AddPicture(context, scene, "Lamp", "lamp.png", {0.0f, kFloorTop + 150.0f}, {220.0f, 300.0f}, 3);
    Handle<Tvr::GameObject> glow =
        AddPicture(context, scene, "Lamp Glow", "lamp-glow.png", {0.0f, -20.0f}, {760.0f, 760.0f}, 4);
    PictureOf(glow)->SetBlending(static_cast<int>(Blend::Additive));
    PictureOf(glow)->SetOpacity(0.0f);
    AddFadeUp(glow, kLightUp, 2.5);
    Handle<Tvr::GameObject> flame =
        AddPicture(context, scene, "Lamp Flame", "lamp-flame.png", {0.0f, -20.0f}, {90.0f, 120.0f}, 5);
    PictureOf(flame)->SetBlending(static_cast<int>(Blend::Additive));
    PictureOf(flame)->SetOpacity(0.0f);
    AddFadeUp(flame, kLightUp, 0.6);

    // Sparks rising from the flame, off until the lamp catches.
    Handle<Tvr::GameObject> sparks = context.AddObject(scene, "Sparks", 0.0f, 0.0f);
    sparks->SetLayer(5);
    Handle<Tvr::ParticleComponent> particles = sparks->AddComponent<Tvr::ParticleComponent>();
    particles->SetImage(context.GetAssets()->CreateAsset<Tvr::ImageAsset>("spark.png"));
    particles->SetBlending(2);
    particles->SetMaxParticles(80);
    particles->GetActiveParticles() = Tvr::ValueReference(60.0);
    particles->GetSpawnRangeX() = Tvr::ValueReference(40.0);
    particles->GetSpawnRangeY() = Tvr::ValueReference(30.0);
    particles->GetVelocityX() = Tvr::ValueReference(0.0);
    particles->GetVelocityY() = Tvr::ValueReference(110.0);
    particles->GetVelocityRangeX() = Tvr::ValueReference(90.0);
    particles->GetVelocityRangeY() = Tvr::ValueReference(60.0);
    particles->GetForceY() = Tvr::ValueReference(-70.0);
    particles->GetScale() = Tvr::ValueReference(0.6);
    particles->GetScaleRange() = Tvr::ValueReference(0.3);
    particles->GetLifetime() = Tvr::ValueReference(1.6);
    particles->GetLifetimeRange() = Tvr::ValueReference(0.6);
    particles->SetGradient(
        {Tvr::Color(1.0f, 0.95f, 0.7f, 1.0f), Tvr::Color(1.0f, 0.7f, 0.2f, 0.9f), Tvr::Color(1.0f, 0.3f, 0.1f, 0.0f)});
    particles->SetPreWarm(false);
    sparks->SetEnabled(false);

    // Crates and a barrel, knocked loose by the climb: they fall and tumble onto the floor.
    const struct
    {
        const char* name;
        const char* file;
        Vector2 at;
        float turn;
        bool round;
    } props[] = {{"Crate 1", "crate.png", {-430.0f, -120.0f}, 8.0f, false},
                 {"Crate 2", "crate.png", {-395.0f, 10.0f}, -25.0f, false},
                 {"Barrel", "barrel.png", {-470.0f, 150.0f}, 0.0f, true},
                 {"Crate 3", "crate.png", {420.0f, -60.0f}, 35.0f, false},
                 {"Small Barrel", "barrel.png", {470.0f, 120.0f}, 0.0f, true}};
    for (const auto& prop : props)
    {
        const Vector2 size = prop.round ? Vector2(72.0f, 72.0f) : Vector2(80.0f, 80.0f);
        Handle<Tvr::GameObject> object = AddPicture(context, scene, prop.name, prop.file, prop.at, size, 6);
        object->SetLocalRotation(prop.turn);
        AddBody(object, Tvr::PhysicsComponent::Dynamic, prop.round, size, prop.round ? 1.5 : 1.0);
    }

    // The effect layer: a bloom over everything below it, so the lit lamp blazes.
    Handle<Tvr::GameObject> bloomLayer = context.AddObject(scene, "Bloom Layer", 0.0f, 0.0f);
    bloomLayer->SetLayer(8);
    Handle<Tvr::RenderEffectComponent> bloom = bloomLayer->AddComponent<Tvr::RenderEffectComponent>();
    bloom->SetEffect(static_cast<int32_t>(Tvr::RenderEffectComponent::Effect::Bloom));
    bloom->GetIntensity() = Tvr::ValueReference(0.8);
    bloom->GetThreshold() = Tvr::ValueReference(0.75);
    bloom->GetBlurAmount() = Tvr::ValueReference(6.0);

    // The ending's words, fading in once the lamp burns.
    TextStyle endStyle;
    endStyle.size = 84;
    endStyle.box = {900.0f, 140.0f};
    endStyle.color = Tvr::Color(1.0f, 0.86f, 0.55f, 1.0f);
    Handle<Tvr::GameObject> theEnd = AddLabel(context, scene, "The End", "TheEnd", {0.0f, 270.0f}, endStyle, 10);
    TextOf(theEnd)->SetOpacity(0.0f);
    AddFadeUp(theEnd, kLightUp + 1.5, 1.5);
    TextStyle lineStyle;
    lineStyle.size = 30;
    lineStyle.box = {1100.0f, 70.0f};
    lineStyle.color = Tvr::Color(0.92f, 0.92f, 1.0f, 1.0f);
    Handle<Tvr::GameObject> line =
        AddLabel(context, scene, "Closing Line", "LampRoomLine", {0.0f, 195.0f}, lineStyle, 10);
    TextOf(line)->SetOpacity(0.0f);
    AddFadeUp(line, kLightUp + 2.5, 1.5);

    const Button back = AddButton(context, scene, "Back To Title", "BackToTitle", {440.0f, -305.0f}, {320.0f, 60.0f},
                                  ChoiceButtonStyle(), 11);
    AddFadeOutAndChangeScene(back.actions, kTitleScene, 1.0);

    // Out of black; the lamp catches with a whoosh and starts throwing sparks.
    const Handle<Tvr::ActionSequence> start = AddStartActions(context, scene);
    AddFadeIn(start, 1.0);
    AddWait(start, kLightUp);
    AddPlaySound(start, "ignite.ogg", 0.8);
    AddEnable(start, sparks, true);

    OrderLayers(scene);
    return context.SaveScene(scene, kLampRoomScene);
}
} // namespace Sample
