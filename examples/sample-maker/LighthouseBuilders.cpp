/*
 * Builds scene content in layers of helpers: AddChild places a bare object, AddPicture and
 * AddLabel put a picture or a text on one, AddPanel turns a picture into a nine-patch, and
 * AddButton assembles panels and a label under one parent. Details that the parameters don't cover
 * are set afterwards on the components that PictureOf and TextOf find. A second group appends
 * actions to a sequence, where the order of the calls is the order in which the actions are
 * listed. SaveSceneFile comes last, because it replaces the layer numbers with final ones before
 * it writes the scene.
 */
#include "examples/sample-maker/LighthouseBuilders.h"

#include "engine/actions/ActionSequence.h"
#include "engine/actions/ChangeSceneAction.h"
#include "engine/actions/FadeScreenAction.h"
#include "engine/actions/PlaySoundAction.h"
#include "engine/actions/SetEnabledAction.h"
#include "engine/actions/WaitAction.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/FontAsset.h"
#include "engine/assets/ImageAsset.h"
#include "engine/components/ButtonComponent.h"
#include "engine/components/EventComponent.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/components/TextComponent.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/Project.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"
#include "examples/sample-maker/SampleMaker.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>

namespace Sample
{
using Tvr::Handle;

namespace
{
// The picture read from the game folder, so that the scene records its size in pixels as the editor
// does: nine-patch borders are fractions of it.
void LoadPicture(SampleContext& context, const Handle<Tvr::ImageAsset>& image, const char* file)
{
    // A file that cannot be opened gives an empty byte vector, so a missing picture and an
    // undecodable one end in the same message. Neither stops the build: the caller still sets the
    // image on its component.
    std::ifstream stream(context.GetFolder() / file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    if (bytes.empty() || !image->DecodeRawData(bytes.data(), static_cast<int>(bytes.size())))
    {
        std::fprintf(stderr, "tavrel-make-sample: cannot read the picture \"%s\"\n", file);
    }
}
} // namespace

// The position is relative to the parent when there is one: a child at (0, -2) sits two units
// below its parent's centre wherever the parent stands.
Handle<Tvr::GameObject> AddChild(SampleContext& context, const Handle<Tvr::Scene>& scene, const char* name,
                                 Tvr::Vector2 at, const Handle<Tvr::GameObject>& parent)
{
    Handle<Tvr::GameObject> object = context.AddObject(scene, name, at.x, at.y, parent);
    // Placing under a parent keeps the world place: the local one is set again once there.
    object->SetLocalPosition(at);
    return object;
}

// The picture is decoded before it is set on the component, so its pixel size is known by then.
// The drawn size is written after ImageSizeChanged, which leaves the size asked for as the last
// one set.
Handle<Tvr::GameObject> AddPicture(SampleContext& context, const Handle<Tvr::Scene>& scene, const char* name,
                                   Tvr::Vector2 at, const char* file, Tvr::Vector2 size, int layer,
                                   const Handle<Tvr::GameObject>& parent)
{
    Handle<Tvr::GameObject> object = AddChild(context, scene, name, at, parent);
    object->SetLayer(layer);
    Handle<Tvr::RenderImageComponent> picture = object->AddComponent<Tvr::RenderImageComponent>();
    // The scene names the picture; the player loads it from the package and draws it at the size given.
    Handle<Tvr::ImageAsset> image = context.GetAssets()->CreateAsset<Tvr::ImageAsset>(file);
    LoadPicture(context, image, file);
    picture->SetImage(image);
    picture->ImageSizeChanged();
    picture->SetSize(size);
    picture->GetCurrentCell() = Tvr::ValueReference(-1.0);
    picture->SetUVOffset(Tvr::Vector2(0.0f, 0.0f));
    picture->SetUVScale(Tvr::Vector2(1.0f, 1.0f));
    return object;
}

Handle<Tvr::RenderImageComponent> PictureOf(const Handle<Tvr::GameObject>& object)
{
    return object->GetComponent<Tvr::RenderImageComponent>();
}

// One border value serves the four edges. It is a fraction of the picture, not a length on the
// stage: 0.25 of a picture 64 pixels wide is 16 pixels.
Handle<Tvr::GameObject> AddPanel(SampleContext& context, const Handle<Tvr::Scene>& scene, const char* name,
                                 Tvr::Vector2 at, const char* file, Tvr::Vector2 size, float border, int layer,
                                 const Handle<Tvr::GameObject>& parent)
{
    Handle<Tvr::GameObject> object = AddPicture(context, scene, name, at, file, size, layer, parent);
    Handle<Tvr::RenderImageComponent> picture = PictureOf(object);
    picture->SetNinePatch(true);
    const Tvr::ValueReference edge(border);
    picture->SetNinePatchBorder(edge, edge, edge, edge);
    return object;
}

Handle<Tvr::GameObject> AddLabel(SampleContext& context, const Handle<Tvr::Scene>& scene, const char* name,
                                 Tvr::Vector2 at, const char* key, const TextStyle& style, int layer,
                                 const Handle<Tvr::GameObject>& parent)
{
    Handle<Tvr::GameObject> object = AddChild(context, scene, name, at, parent);
    object->SetLayer(layer);
    Handle<Tvr::TextComponent> text = object->AddComponent<Tvr::TextComponent>();
    text->SetFont(context.GetAssets()->CreateAsset<Tvr::FontAsset>(kGameFont));
    text->SetFontSize(style.size);
    text->SetTextBoxSize(style.box);
    text->SetJustification(style.justification);
    text->SetVerticalAlignment(style.verticalAlignment);
    text->SetDefaultColor(style.color);
    text->SetTypeOutText(false);
    // A null or empty key leaves the label without one, so a caller can fill in the text itself
    // through TextOf.
    if (key != nullptr && key[0] != '\0')
    {
        text->SetTextKey(key);
    }
    return object;
}

Handle<Tvr::TextComponent> TextOf(const Handle<Tvr::GameObject>& object)
{
    return object->GetComponent<Tvr::TextComponent>();
}

// The button object carries no picture of its own; its looks and its label are children that move
// with it. The caller appends what a click does to the returned sequence, and may pass a null
// label pointer when it has no use for the text object.
Handle<Tvr::ActionSequence> AddButton(SampleContext& context, const Handle<Tvr::Scene>& scene, const char* name,
                                      Tvr::Vector2 at, Tvr::Vector2 size, const char* key, const ButtonLooks& looks,
                                      int layer, const Handle<Tvr::GameObject>& parent, Handle<Tvr::GameObject>* label)
{
    Handle<Tvr::GameObject> object = AddChild(context, scene, name, at, parent);
    object->SetLayer(layer);
    Handle<Tvr::ButtonComponent> button = object->AddComponent<Tvr::ButtonComponent>();
    const std::pair<const char*, const char*> states[] = {
        {"Idle", looks.idle}, {"Hover", looks.hover}, {"Down", looks.hover}};
    // Paired with the states above by index, so both lists must keep the same order. The entries
    // point at the button's own references, which the loop fills in place.
    const Handle<Tvr::GameObjectReference>* references[] = {&button->GetIdleReference(), &button->GetHoverReference(),
                                                            &button->GetDownReference()};
    for (size_t i = 0; i < std::size(states); ++i)
    {
        // The down look shares the hover picture but sits two units lower. The label hangs from
        // the button, not from a look, so it stays put when the looks change.
        const std::string lookName = std::string(name) + " " + states[i].first;
        Handle<Tvr::GameObject> look = AddPanel(context, scene, lookName.c_str(), {0.0f, i == 2 ? -2.0f : 0.0f},
                                                states[i].second, size, looks.border, layer, object);
        // The hover and down looks show only while the pointer is over the button.
        look->SetEnabled(i == 0);
        (*references[i])->SetValue(look->GetPersistentIdentifier());
    }
    TextStyle style;
    // The font follows the button's height, rounded down: a height of 60 gives 25.2, hence 25.
    style.size = static_cast<int>(size.y * 0.42f);
    style.box = size;
    style.color = Tvr::Color(1.0f, 0.95f, 0.85f, 1.0f);
    const std::string labelName = std::string(name) + " Label";
    // One layer above the looks, so that the label is still sorted over them when OrderLayers
    // renumbers the scene.
    Handle<Tvr::GameObject> text =
        AddLabel(context, scene, labelName.c_str(), {0.0f, 0.0f}, key, style, layer + 1, object);
    if (label != nullptr)
    {
        *label = text;
    }
    return button->GetActions();
}

Handle<Tvr::EventComponent> AddEvent(const Handle<Tvr::GameObject>& object, int type)
{
    Handle<Tvr::EventComponent> event = object->AddComponent<Tvr::EventComponent>();
    event->SetEventType(static_cast<uint32_t>(type));
    return event;
}

// The reference holds the object's persistent identifier and its pool rather than the handle.
Handle<Tvr::GameObjectReference> ReferenceTo(const Handle<Tvr::GameObject>& object)
{
    return Tvr::GameObjectReference::CreateMonitoredReference(object->GetPersistentIdentifier(), object->GetPool());
}

void AddFadeIn(const Handle<Tvr::ActionSequence>& sequence, double seconds)
{
    Handle<Tvr::FadeScreenAction> fade = sequence->AddAction<Tvr::FadeScreenAction>();
    fade->SetFadeType(Tvr::FadeScreenAction::FadeIn);
    fade->SetTargetColor(Tvr::Color(0.0f, 0.0f, 0.0f, 1.0f));
    fade->GetDuration() = Tvr::ValueReference(seconds);
    // Not waiting lets the next actions run during the fade: a fade of 1 second followed by a wait
    // of 1.5 ends after about 1.5 seconds, not 2.5.
    fade->SetWait(false);
}

void AddFadeOutAndChangeScene(const Handle<Tvr::ActionSequence>& sequence, const char* scene, double seconds)
{
    Handle<Tvr::FadeScreenAction> fade = sequence->AddAction<Tvr::FadeScreenAction>();
    fade->SetFadeType(Tvr::FadeScreenAction::FadeOut);
    fade->SetTargetColor(Tvr::Color(0.0f, 0.0f, 0.0f, 1.0f));
    fade->GetDuration() = Tvr::ValueReference(seconds);
    // Here the sequence does wait, so the scene changes only after the screen has gone black.
    fade->SetWait(true);
    Handle<Tvr::ChangeSceneAction> change = sequence->AddAction<Tvr::ChangeSceneAction>();
    // Init goes before the path is set, so nothing it sets up can replace the path.
    change->Init();
    change->SetScenePath(scene);
}

void AddEnable(const Handle<Tvr::ActionSequence>& sequence, const Handle<Tvr::GameObject>& object, bool enabled)
{
    Handle<Tvr::SetEnabledAction> action = sequence->AddAction<Tvr::SetEnabledAction>();
    action->GetTarget()->SetValue(object->GetPersistentIdentifier());
    action->SetCommand(enabled ? Tvr::SetEnabledAction::Enable : Tvr::SetEnabledAction::Disable);
}

void AddWait(const Handle<Tvr::ActionSequence>& sequence, double seconds)
{
    sequence->AddAction<Tvr::WaitAction>()->GetSeconds() = Tvr::ValueReference(seconds);
}

// A variable that already exists keeps its value; the one given here counts only when the variable
// is created.
void EnsureProjectVariable(SampleContext& context, const char* name, double value)
{
    Handle<Tvr::VariableDatabase> variables = context.GetProject()->GetProjectVariables();
    if (!variables->Exists(name))
    {
        variables->Create(name, value);
    }
}

// Turns the layers into distinct consecutive numbers from 0. The stable sort keeps objects of
// equal layer in scene order: layers 0, 5, 5, 11 become 0, 1, 2, 3. The numbers passed to the
// builders therefore matter only relative to each other. The sort works on a copy of the list, so
// the scene's own order is untouched.
void OrderLayers(const Handle<Tvr::Scene>& scene)
{
    std::vector<Handle<Tvr::GameObject>> order = scene->GetObjects();
    std::stable_sort(order.begin(), order.end(),
                     [](const Handle<Tvr::GameObject>& a, const Handle<Tvr::GameObject>& b)
                     { return a->GetLayer() < b->GetLayer(); });
    for (size_t i = 0; i < order.size(); ++i)
    {
        order[i]->SetLayer(static_cast<int32_t>(i));
    }
}

// The scene passed in is changed too: its objects keep the new layer numbers after the save.
// Renumbering twice is harmless, as distinct layers sort into the same order again.
bool SaveSceneFile(SampleContext& context, const Handle<Tvr::Scene>& scene, const char* fileName)
{
    OrderLayers(scene);
    return context.SaveScene(scene, fileName);
}

bool SaveTextFile(SampleContext& context, const char* fileName, const std::string& text)
{
    return context.SaveFile(fileName, text);
}
} // namespace Sample
