// Builders the title and the shore share: pictures from the game folder's PNGs, text boxes that show a
// text key in the built-in font, buttons with three looks, references between objects and to variables,
// and the usual action steps (fades, scene changes, sounds, variables).
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Handle.h"
#include "engine/core/Vector2.h"
#include "engine/data/ValueReference.h"

#include <cstdint>

namespace Tvr
{
class ActionSequence;
class ButtonComponent;
class GameObject;
class GameObjectReference;
class ImageAsset;
class RenderImageComponent;
class Scene;
class TextComponent;
} // namespace Tvr

namespace Sample
{
class SampleContext;

// The font every text of the game is drawn with: it holds Latin, kana and kanji.
constexpr char kGameFont[] = "__Internal/KleeOne-SemiBold.ttf";

// A picture of the folder's PNG shown at a size in stage units, on a layer.
Tvr::Handle<Tvr::GameObject> AddPicture(SampleContext& context, const Tvr::Handle<Tvr::Scene>& scene, const char* name,
                                        const char* image, Tvr::Vector2 at, Tvr::Vector2 size, int layer,
                                        const Tvr::Handle<Tvr::GameObject>& parent = {});
// Makes the picture a nine-patch whose corners keep `border` pixels of the image.
void MakeNinePatch(const Tvr::Handle<Tvr::GameObject>& object, float border);

// A text box showing a text key, centred in its box, in the game's font.
Tvr::Handle<Tvr::GameObject> AddLabel(SampleContext& context, const Tvr::Handle<Tvr::Scene>& scene, const char* name,
                                      const char* textKey, Tvr::Vector2 at, Tvr::Vector2 box, int fontSize,
                                      const Tvr::Color& colour, int layer,
                                      const Tvr::Handle<Tvr::GameObject>& parent = {});

// A button whose looks are nine-patch plates (idle, under the pointer, pressed) with a label over them; its
// action sequence starts with the click sound.
struct Button
{
    Tvr::Handle<Tvr::GameObject> object;
    Tvr::Handle<Tvr::ActionSequence> actions;
};
Button AddButton(SampleContext& context, const Tvr::Handle<Tvr::Scene>& scene, const char* name, const char* textKey,
                 Tvr::Vector2 at, Tvr::Vector2 size, int fontSize, int layer);

// Points a reference at an object of the same scene.
void Refer(const Tvr::Handle<Tvr::GameObjectReference>& reference, const Tvr::Handle<Tvr::GameObject>& object);
// A number linked to a project variable, made with its start value when the project lacks it.
Tvr::ValueReference ProjectVariable(SampleContext& context, const char* name, double start = 0.0);
// A number linked to a variable of the scene, made with its start value.
Tvr::ValueReference SceneVariable(const Tvr::Handle<Tvr::Scene>& scene, const char* name, double start = 0.0);
// A number linked to one of the built-in global variables (mouseX, mouseY).
Tvr::ValueReference GlobalVariable(SampleContext& context, const char* name);

// The actions run when the scene starts, on an object of their own.
Tvr::Handle<Tvr::ActionSequence> AddStartActions(SampleContext& context, const Tvr::Handle<Tvr::Scene>& scene);

// Action steps.
void AddFade(const Tvr::Handle<Tvr::ActionSequence>& actions, int32_t fadeType, double seconds, bool wait);
void AddChangeScene(const Tvr::Handle<Tvr::ActionSequence>& actions, const char* scenePath);
void AddSetVariable(const Tvr::Handle<Tvr::ActionSequence>& actions, const Tvr::ValueReference& variable,
                    const char* expression);
void AddSetText(const Tvr::Handle<Tvr::ActionSequence>& actions, const Tvr::Handle<Tvr::GameObject>& textBox,
                const char* textKey);
// A tween of one property of the object from `from` to `to`; target is an AnimationComponent::Target.
void AddTween(const Tvr::Handle<Tvr::ActionSequence>& actions, const Tvr::Handle<Tvr::GameObject>& object,
              int32_t target, double from, double to, double seconds, bool wait);
} // namespace Sample
