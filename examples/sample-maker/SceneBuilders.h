// Builders every scene of the sample game is written with: pictures and nine-patch panels from the game
// folder's PNGs, text boxes in the built-in font reading the text database, buttons made of nine-patch
// looks, events, references between objects and to variables, and the usual action steps (fades, scene
// changes, sounds, variables, saves).
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Handle.h"
#include "engine/core/Vector2.h"
#include "engine/data/ValueReference.h"

#include <cstdint>

namespace Tvr
{
class ActionSequence;
class EventComponent;
class GameObject;
class GameObjectReference;
class RenderImageComponent;
class Scene;
class TextComponent;
} // namespace Tvr

namespace Sample
{
class SampleContext;

// The font every text of the game is drawn with: it holds Latin, kana and kanji.
constexpr char kGameFont[] = "__Internal/KleeOne-SemiBold.ttf";

enum class Blend : int
{
    Opaque = 0,
    Alpha = 1,
    Additive = 2,
};

// An object drawing a picture of the game folder at a size in stage units (centred on the object), on a
// layer, under the parent when one is given. The picture is read here, so that the scene records its
// pixel size as the editor does; a missing one is reported and fails the project.
Tvr::Handle<Tvr::GameObject> AddPicture(SampleContext& context, const Tvr::Handle<Tvr::Scene>& scene, const char* name,
                                        const char* file, Tvr::Vector2 at, Tvr::Vector2 size, int layer,
                                        const Tvr::Handle<Tvr::GameObject>& parent = {});
// A nine-patch picture: corners of `border` pixels kept, edges and middle stretched to the size.
Tvr::Handle<Tvr::GameObject> AddPanel(SampleContext& context, const Tvr::Handle<Tvr::Scene>& scene, const char* name,
                                      const char* file, Tvr::Vector2 at, Tvr::Vector2 size, float border, int layer,
                                      const Tvr::Handle<Tvr::GameObject>& parent = {});
Tvr::Handle<Tvr::RenderImageComponent> PictureOf(const Tvr::Handle<Tvr::GameObject>& object);
// Bounds that are a rectangle of that size around the object's place.
void SetBoxBounds(const Tvr::Handle<Tvr::GameObject>& object, Tvr::Vector2 size);

struct TextStyle
{
    int size = 30;
    Tvr::Vector2 box{600.0f, 60.0f};
    Tvr::Color color = Tvr::Color::WHITE;
    int justification = 1; // 0 left, 1 centre, 2 right
    int verticalAlignment = 1;
};
// A text box showing a key of the text database in the game's font (no key: the text is set later, by a
// dialog say).
Tvr::Handle<Tvr::GameObject> AddLabel(SampleContext& context, const Tvr::Handle<Tvr::Scene>& scene, const char* name,
                                      const char* key, Tvr::Vector2 at, const TextStyle& style, int layer,
                                      const Tvr::Handle<Tvr::GameObject>& parent = {});
Tvr::Handle<Tvr::TextComponent> TextOf(const Tvr::Handle<Tvr::GameObject>& object);

// How a button looks: nine-patch plates for idle, under the pointer and pressed, and a label over them.
struct ButtonStyle
{
    const char* idle;
    const char* hover;
    const char* down;
    float border = 16.0f;
    // Where the pressed plate sits under the button, in stage units (below zero: it sinks).
    float pressedY = 0.0f;
    // The label's font size; 0: from the button's height.
    int labelSize = 0;
    Tvr::Color labelColor = Tvr::Color::WHITE;
    // The sound the click plays before the button's own actions; none without one.
    const char* clickSound = nullptr;
    double clickVolume = 0.7;
    // Plates and label named after the button ("Start Idle", "Start Label") rather than after their
    // pictures ("button.png") and "Label".
    bool partsNamedAfterButton = false;
};
// The plates of the buttons inside the lighthouse (its choices, the way back to the title): the pressed
// plate sinks a little, and the parts are named after their button.
ButtonStyle ChoiceButtonStyle();
struct Button
{
    Tvr::Handle<Tvr::GameObject> object;
    Tvr::Handle<Tvr::GameObject> label;
    Tvr::Handle<Tvr::ActionSequence> actions;
};
// A push button at a place, under the parent when one is given; its plates on the layer, its label on the
// next one. Only the idle plate shows until the pointer comes.
Button AddButton(SampleContext& context, const Tvr::Handle<Tvr::Scene>& scene, const char* name, const char* key,
                 Tvr::Vector2 at, Tvr::Vector2 size, const ButtonStyle& style, int layer,
                 const Tvr::Handle<Tvr::GameObject>& parent = {});

// An event of the given EventComponent::EventType on the object.
Tvr::Handle<Tvr::EventComponent> AddEvent(const Tvr::Handle<Tvr::GameObject>& object, int type);
// The actions run when the scene starts, on an object of their own.
Tvr::Handle<Tvr::ActionSequence> AddStartActions(SampleContext& context, const Tvr::Handle<Tvr::Scene>& scene);

// Points a reference at an object of the same scene.
void Refer(const Tvr::Handle<Tvr::GameObjectReference>& reference, const Tvr::Handle<Tvr::GameObject>& object);
// A new reference that follows the object.
Tvr::Handle<Tvr::GameObjectReference> ReferenceTo(const Tvr::Handle<Tvr::GameObject>& object);
// A number linked to a project variable, made with its start value when the project lacks it.
Tvr::ValueReference ProjectVariable(SampleContext& context, const char* name, double start = 0.0);
// A number linked to a variable of the scene, made with its start value when the scene lacks it.
Tvr::ValueReference SceneVariable(const Tvr::Handle<Tvr::Scene>& scene, const char* name, double start = 0.0);
// A number linked to one of the built-in global variables (mouseX, mouseY).
Tvr::ValueReference GlobalVariable(SampleContext& context, const char* name);

// Layers as the editor keeps them: one per object, numbered in drawing order (the layers given so far,
// ties in the order of creation).
void OrderLayers(const Tvr::Handle<Tvr::Scene>& scene);

// Action steps.
// Plays a sound of the game folder without holding the sequence.
void AddPlaySound(const Tvr::Handle<Tvr::ActionSequence>& actions, const char* file, double volume);
// Fades from black without holding the sequence.
void AddFadeIn(const Tvr::Handle<Tvr::ActionSequence>& actions, double seconds);
// Fades to black, holding the sequence until it is black.
void AddFadeOut(const Tvr::Handle<Tvr::ActionSequence>& actions, double seconds);
void AddChangeScene(const Tvr::Handle<Tvr::ActionSequence>& actions, const char* scenePath);
void AddFadeOutAndChangeScene(const Tvr::Handle<Tvr::ActionSequence>& actions, const char* scenePath, double seconds);
void AddEnable(const Tvr::Handle<Tvr::ActionSequence>& actions, const Tvr::Handle<Tvr::GameObject>& object,
               bool enabled);
void AddWait(const Tvr::Handle<Tvr::ActionSequence>& actions, double seconds);
void AddSetVariable(const Tvr::Handle<Tvr::ActionSequence>& actions, const Tvr::ValueReference& variable,
                    const char* expression);
void AddSetText(const Tvr::Handle<Tvr::ActionSequence>& actions, const Tvr::Handle<Tvr::GameObject>& textBox,
                const char* textKey);
// A tween of one property of the object from `from` to `to`; target is an AnimationComponent::Target.
void AddTween(const Tvr::Handle<Tvr::ActionSequence>& actions, const Tvr::Handle<Tvr::GameObject>& object,
              int32_t target, double from, double to, double seconds, bool wait);
// A save game step on a slot (operation: a SaveGameAction operation), holding the sequence until done.
void AddSaveOperation(const Tvr::Handle<Tvr::ActionSequence>& actions, int32_t operation, int slot);
} // namespace Sample
