// Builders for the lighthouse's scenes: pictures and nine-patches from the game folder's PNGs, text boxes
// in the built-in font reading the text database, buttons made of nine-patch looks, events, and the
// common endings (fade out, then change scene).
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Handle.h"
#include "engine/core/Vector2.h"

#include <string>
#include <vector>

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

// The built-in font: it draws both the Latin and the Japanese texts.
constexpr char kGameFont[] = "__Internal/KleeOne-SemiBold.ttf";

enum class Blend : int
{
    Opaque = 0,
    Alpha = 1,
    Additive = 2,
};

// An object at a local place, under the parent when one is given.
Tvr::Handle<Tvr::GameObject> AddChild(SampleContext& context, const Tvr::Handle<Tvr::Scene>& scene, const char* name,
                                      Tvr::Vector2 at, const Tvr::Handle<Tvr::GameObject>& parent = {});
// An object drawing a picture of the game folder at a size in stage units (centred on the object).
Tvr::Handle<Tvr::GameObject> AddPicture(SampleContext& context, const Tvr::Handle<Tvr::Scene>& scene, const char* name,
                                        Tvr::Vector2 at, const char* file, Tvr::Vector2 size, int layer,
                                        const Tvr::Handle<Tvr::GameObject>& parent = {});
Tvr::Handle<Tvr::RenderImageComponent> PictureOf(const Tvr::Handle<Tvr::GameObject>& object);
// A nine-patch picture: corners of border pixels kept, edges and middle stretched to the size.
Tvr::Handle<Tvr::GameObject> AddPanel(SampleContext& context, const Tvr::Handle<Tvr::Scene>& scene, const char* name,
                                      Tvr::Vector2 at, const char* file, Tvr::Vector2 size, float border, int layer,
                                      const Tvr::Handle<Tvr::GameObject>& parent = {});

struct TextStyle
{
    int size = 30;
    Tvr::Vector2 box{600.0f, 60.0f};
    Tvr::Color color = Tvr::Color::WHITE;
    int justification = 1; // 0 left, 1 centre, 2 right
    int verticalAlignment = 1;
};
// A text box showing a key of the text database (empty: text set later, e.g. by a dialog).
Tvr::Handle<Tvr::GameObject> AddLabel(SampleContext& context, const Tvr::Handle<Tvr::Scene>& scene, const char* name,
                                      Tvr::Vector2 at, const char* key, const TextStyle& style, int layer,
                                      const Tvr::Handle<Tvr::GameObject>& parent = {});
Tvr::Handle<Tvr::TextComponent> TextOf(const Tvr::Handle<Tvr::GameObject>& object);

// A push button whose idle, hover and down looks are nine-patches of the given pictures, with a label on
// top; answers the sequence it runs when clicked.
struct ButtonLooks
{
    const char* idle;
    const char* hover;
    float border;
};
Tvr::Handle<Tvr::ActionSequence> AddButton(SampleContext& context, const Tvr::Handle<Tvr::Scene>& scene,
                                           const char* name, Tvr::Vector2 at, Tvr::Vector2 size, const char* key,
                                           const ButtonLooks& looks, int layer,
                                           const Tvr::Handle<Tvr::GameObject>& parent = {},
                                           Tvr::Handle<Tvr::GameObject>* label = nullptr);

Tvr::Handle<Tvr::EventComponent> AddEvent(const Tvr::Handle<Tvr::GameObject>& object, int type);
Tvr::Handle<Tvr::GameObjectReference> ReferenceTo(const Tvr::Handle<Tvr::GameObject>& object);

// Sequence steps used by both scenes.
void AddFadeIn(const Tvr::Handle<Tvr::ActionSequence>& sequence, double seconds);
void AddFadeOutAndChangeScene(const Tvr::Handle<Tvr::ActionSequence>& sequence, const char* scene, double seconds);
void AddEnable(const Tvr::Handle<Tvr::ActionSequence>& sequence, const Tvr::Handle<Tvr::GameObject>& object,
               bool enabled);
void AddWait(const Tvr::Handle<Tvr::ActionSequence>& sequence, double seconds);

// The project variable, made with its starting value unless the project already has it.
void EnsureProjectVariable(SampleContext& context, const char* name, double value);
// Layers as the editor keeps them: one per object, numbered in drawing order (the layers given so far,
// ties in the order of creation).
void OrderLayers(const Tvr::Handle<Tvr::Scene>& scene);
// The scene written as the editor writes it, with its snapshots, its layers ordered.
bool SaveSceneFile(SampleContext& context, const Tvr::Handle<Tvr::Scene>& scene, const char* fileName);
// A plain text file of the game (a dialog script), written through the engine's storage.
bool SaveTextFile(SampleContext& context, const char* fileName, const std::string& text);
} // namespace Sample
