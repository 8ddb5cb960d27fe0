/*
 * Assembles scenes from small building blocks: placed objects that carry a picture, text, button
 * or event component, and steps appended to an action sequence. Object builders create the object
 * through the context, attach and fill one component, and return a handle for further changes;
 * panels extend pictures, and buttons combine panels with a label. Step builders append in call
 * order, so the order of calls is the order of the steps in the sequence. References hold
 * persistent identifiers, and variables are looked up by name when the link is made. Layer
 * numbering is a closing pass over a scene whose objects are all in place.
 */
#include "examples/sample-maker/SceneBuilders.h"

#include "engine/actions/AnimateAction.h"
#include "engine/actions/ChangeSceneAction.h"
#include "engine/actions/FadeScreenAction.h"
#include "engine/actions/PlaySoundAction.h"
#include "engine/actions/SaveGameAction.h"
#include "engine/actions/SetEnabledAction.h"
#include "engine/actions/SetTextAction.h"
#include "engine/actions/SetVariableAction.h"
#include "engine/actions/WaitAction.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/FontAsset.h"
#include "engine/components/ButtonComponent.h"
#include "engine/components/EventComponent.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/components/TextComponent.h"
#include "engine/core/Region.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/Project.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"
#include "engine/sequence/ActionSequence.h"
#include "examples/sample-maker/SampleMaker.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Sample
{
using namespace Tvr;

namespace
{
// Looks the name up before creating it, so repeated calls with one name share a single variable.
// The start value counts only for the call that creates it: asking for "x" with 0 and later with 5
// links both to the same variable, and the 5 is dropped.
ValueReference LinkedTo(const Handle<VariableDatabase>& variables, const char* name, double start)
{
    const uint64_t identifier =
        variables->Exists(name) ? variables->GetIdentifier(name) : variables->Create(name, start);
    ValueReference reference;
    // The link is made by identifier; the empty handle means that no object reference goes with
    // it.
    reference.LinkToVariable(identifier, Handle<GameObjectReference>());
    return reference;
}

// Shared by the fade-in and fade-out steps, which differ only in type and in whether the sequence
// waits. The colour is opaque black for both, so a fade-out in one scene matches the fade-in of
// the next.
void AddFade(const Handle<ActionSequence>& actions, int32_t fadeType, double seconds, bool wait)
{
    Handle<FadeScreenAction> fade = actions->AddAction<FadeScreenAction>();
    fade->SetFadeType(fadeType);
    fade->SetTargetColor(Color(0.0f, 0.0f, 0.0f, 1.0f));
    fade->GetDuration() = ValueReference(seconds);
    fade->SetWait(wait);
}
} // namespace

Handle<GameObject> AddPicture(SampleContext& context, const Handle<Scene>& scene, const char* name, const char* file,
                              Vector2 at, Vector2 size, int layer, const Handle<GameObject>& parent)
{
    Handle<GameObject> object = context.AddObject(scene, name, at.x, at.y, parent);
    object->SetLayer(layer);
    Handle<RenderImageComponent> picture = object->AddComponent<RenderImageComponent>();
    // The scene names the picture; the player loads it from the package and draws it at the size given.
    picture->SetImage(context.LoadImage(file));
    picture->SetSize(size);
    return object;
}

Handle<GameObject> AddPanel(SampleContext& context, const Handle<Scene>& scene, const char* name, const char* file,
                            Vector2 at, Vector2 size, float border, int layer, const Handle<GameObject>& parent)
{
    // Starts as an ordinary picture and is then changed in place, so whatever AddPicture does for
    // images and layers holds for panels too.
    Handle<GameObject> object = AddPicture(context, scene, name, file, at, size, layer, parent);
    Handle<RenderImageComponent> picture = PictureOf(object);
    const ValueReference edge(static_cast<double>(border));
    picture->SetNinePatchBorder(edge, edge, edge, edge);
    picture->SetNinePatch(true);
    // Comes last, once the border and the flag are both set, so that it works from the final
    // values.
    picture->NinePatchUpdated();
    return object;
}

// Meant for objects that carry a picture component, such as those from AddPicture and AddPanel. A
// button's own object has none; its pictures sit on the plates below it.
Handle<RenderImageComponent> PictureOf(const Handle<GameObject>& object)
{
    return object->GetComponent<RenderImageComponent>();
}

void SetBoxBounds(const Handle<GameObject>& object, Vector2 size)
{
    // Half extents, because the bounds are centred on the object. A size of 100 by 40 gives w = 50
    // and h = 20, so the corners are (-50, -20), (-50, 20), (50, 20) and (50, -20). They run
    // around the outline; swapping two neighbours would make the edges cross.
    const float w = size.x * 0.5f;
    const float h = size.y * 0.5f;
    object->SetBounds(Region{{-w, -h}, {-w, h}, {w, h}, {w, -h}});
}

Handle<GameObject> AddLabel(SampleContext& context, const Handle<Scene>& scene, const char* name, const char* key,
                            Vector2 at, const TextStyle& style, int layer, const Handle<GameObject>& parent)
{
    Handle<GameObject> object = context.AddObject(scene, name, at.x, at.y, parent);
    object->SetLayer(layer);
    Handle<TextComponent> text = object->AddComponent<TextComponent>();
    text->SetFont(context.GetAssets()->CreateAsset<FontAsset>(kGameFont));
    text->SetFontSize(style.size);
    text->SetTextBoxSize(style.box);
    text->SetJustification(style.justification);
    text->SetVerticalAlignment(style.verticalAlignment);
    text->SetDefaultColor(style.color);
    // The whole text appears at once instead of being typed out.
    text->SetTypeOutText(false);
    // The null test must stand first, since the second test reads the first character. A null or
    // empty key leaves the text key unset.
    if (key != nullptr && key[0] != '\0')
    {
        text->SetTextKey(key);
    }
    return object;
}

Handle<TextComponent> TextOf(const Handle<GameObject>& object)
{
    return object->GetComponent<TextComponent>();
}

ButtonStyle ChoiceButtonStyle()
{
    // Only the three pictures are given here; the other fields keep their defaults, including no
    // click sound and a label size taken from the height. Hover and down share one picture, so the
    // pressed state differs only by its shift of -2.
    ButtonStyle style{"choice.png", "choice-hover.png", "choice-hover.png"};
    style.pressedY = -2.0f;
    style.labelColor = Color(1.0f, 0.95f, 0.85f, 1.0f);
    style.partsNamedAfterButton = true;
    return style;
}

Button AddButton(SampleContext& context, const Handle<Scene>& scene, const char* name, const char* key, Vector2 at,
                 Vector2 size, const ButtonStyle& style, int layer, const Handle<GameObject>& parent)
{
    Button made;
    made.object = context.AddObject(scene, name, at.x, at.y, parent);
    made.object->SetLayer(layer);
    Handle<ButtonComponent> button = made.object->AddComponent<ButtonComponent>();
    // Each row points at the reference handle inside the button component, not at a copy. The loop
    // uses that address twice: to fill the reference, and to recognise the idle row, the one plate
    // that stays enabled.
    const struct
    {
        const char* state;
        const char* file;
        const Handle<GameObjectReference>* reference;
        float y;
    } looks[] = {{"Idle", style.idle, &button->GetIdleReference(), 0.0f},
                 {"Hover", style.hover, &button->GetHoverReference(), 0.0f},
                 {"Down", style.down, &button->GetDownReference(), style.pressedY}};
    for (const auto& look : looks)
    {
        // A button named "Start" gets "Start Idle", "Start Hover" and "Start Down"; without the
        // flag, each plate is named after its picture file, and buttons of the same style repeat
        // those names.
        const std::string lookName = style.partsNamedAfterButton ? std::string(name) + " " + look.state : look.file;
        Handle<GameObject> plate = AddPanel(context, scene, lookName.c_str(), look.file, {0.0f, look.y}, size,
                                            style.border, layer, made.object);
        // The hover and down looks show only while the pointer is over the button.
        plate->SetEnabled(look.reference == &button->GetIdleReference());
        Refer(*look.reference, plate);
    }
    TextStyle text;
    // A size of zero or less means it is derived: a button 60 high gives 25.2, cut down to 25.
    text.size = style.labelSize > 0 ? style.labelSize : static_cast<int>(size.y * 0.42f);
    text.box = size;
    text.color = style.labelColor;
    const std::string labelName = style.partsNamedAfterButton ? std::string(name) + " Label" : "Label";
    // One layer above the plates, so that the label is drawn over whichever plate is showing. Its
    // box is the full button size, and the default text style centres it there.
    made.label = AddLabel(context, scene, labelName.c_str(), key, {0.0f, 0.0f}, text, layer + 1, made.object);
    made.actions = button->GetActions();
    // Added before the caller receives the sequence, so the sound precedes the button's own steps.
    // It does not wait, so it does not delay them.
    if (style.clickSound != nullptr)
    {
        AddPlaySound(made.actions, style.clickSound, style.clickVolume);
    }
    return made;
}

// The header only forward-declares EventComponent, so its nested EventType cannot be named in the
// signature; the value travels as an int and is cast here.
Handle<EventComponent> AddEvent(const Handle<GameObject>& object, int type)
{
    Handle<EventComponent> event = object->AddComponent<EventComponent>();
    event->SetEventType(static_cast<uint32_t>(type));
    return event;
}

// Every call adds another "Director" object with its own sequence, so keep the returned handle to
// append more start steps to the same one.
Handle<ActionSequence> AddStartActions(SampleContext& context, const Handle<Scene>& scene)
{
    return AddEvent(context.AddObject(scene, "Director", 0.0f, 0.0f),
                    static_cast<int>(EventComponent::EventType::Start))
        ->GetActions();
}

// Stores the object's persistent identifier, not the handle, so the object has to exist before
// anything can refer to it.
void Refer(const Handle<GameObjectReference>& reference, const Handle<GameObject>& object)
{
    reference->SetValue(object->GetPersistentIdentifier());
}

Handle<GameObjectReference> ReferenceTo(const Handle<GameObject>& object)
{
    return GameObjectReference::CreateMonitoredReference(object->GetPersistentIdentifier(), object->GetPool());
}

ValueReference ProjectVariable(SampleContext& context, const char* name, double start)
{
    return LinkedTo(context.GetProject()->GetProjectVariables(), name, start);
}

ValueReference SceneVariable(const Handle<Scene>& scene, const char* name, double start)
{
    return LinkedTo(scene->GetSceneVariables(), name, start);
}

// Unlike the project and scene versions, this never creates anything: the name has to be one the
// global database already holds.
ValueReference GlobalVariable(SampleContext& context, const char* name)
{
    ValueReference reference;
    reference.LinkToVariable(context.GetProject()->GetGlobalVariables()->GetIdentifier(name),
                             Handle<GameObjectReference>());
    return reference;
}

// Call this after the last object is added, because it replaces the layers given earlier with
// consecutive numbers. Objects A, B and C on layers 5, 0 and 5 become B = 0, A = 1, C = 2. A
// second run changes nothing.
void OrderLayers(const Handle<Scene>& scene)
{
    // Sorting works on a copy, which leaves the scene's own list in its order.
    std::vector<Handle<GameObject>> order = scene->GetObjects();
    // Stability matters: the three plates of a button share a layer, and an unstable sort could
    // shuffle such ties.
    std::stable_sort(order.begin(), order.end(),
                     [](const Handle<GameObject>& a, const Handle<GameObject>& b)
                     { return a->GetLayer() < b->GetLayer(); });
    for (size_t i = 0; i < order.size(); ++i)
    {
        order[i]->SetLayer(static_cast<int32_t>(i));
    }
}

void AddPlaySound(const Handle<ActionSequence>& actions, const char* file, double volume)
{
    Handle<PlaySoundAction> play = actions->AddAction<PlaySoundAction>();
    play->SetSoundPath(file);
    play->GetVolume() = ValueReference(volume);
    play->SetWait(false);
}

void AddFadeIn(const Handle<ActionSequence>& actions, double seconds)
{
    AddFade(actions, FadeScreenAction::FadeIn, seconds, false);
}

void AddFadeOut(const Handle<ActionSequence>& actions, double seconds)
{
    AddFade(actions, FadeScreenAction::FadeOut, seconds, true);
}

void AddChangeScene(const Handle<ActionSequence>& actions, const char* scenePath)
{
    actions->AddAction<ChangeSceneAction>()->SetScenePath(scenePath);
}

// The fade must come first and must wait; otherwise the scene would change while the picture is
// still visible.
void AddFadeOutAndChangeScene(const Handle<ActionSequence>& actions, const char* scenePath, double seconds)
{
    AddFadeOut(actions, seconds);
    AddChangeScene(actions, scenePath);
}

// Only records the step: the object's present state stays as it is until the sequence runs.
void AddEnable(const Handle<ActionSequence>& actions, const Handle<GameObject>& object, bool enabled)
{
    Handle<SetEnabledAction> action = actions->AddAction<SetEnabledAction>();
    Refer(action->GetTarget(), object);
    action->SetCommand(enabled ? SetEnabledAction::Enable : SetEnabledAction::Disable);
}

void AddWait(const Handle<ActionSequence>& actions, double seconds)
{
    actions->AddAction<WaitAction>()->GetSeconds() = ValueReference(seconds);
}

// The expression is stored as text and is not evaluated here. The variable is normally a link from
// ProjectVariable or SceneVariable.
void AddSetVariable(const Handle<ActionSequence>& actions, const ValueReference& variable, const char* expression)
{
    Handle<SetVariableAction> set = actions->AddAction<SetVariableAction>();
    set->GetTarget() = variable;
    set->SetExpression(expression);
}

void AddSetText(const Handle<ActionSequence>& actions, const Handle<GameObject>& textBox, const char* textKey)
{
    Handle<SetTextAction> set = actions->AddAction<SetTextAction>();
    Refer(set->GetTarget(), textBox);
    set->SetKey(textKey);
}

// The start value is given explicitly, so the tween begins at `from` rather than at the property's
// current value.
void AddTween(const Handle<ActionSequence>& actions, const Handle<GameObject>& object, int32_t target, double from,
              double to, double seconds, bool wait)
{
    Handle<AnimateAction> tween = actions->AddAction<AnimateAction>();
    Refer(tween->GetTargetObject(), object);
    tween->SetTarget(static_cast<uint32_t>(target));
    // Ease in and out.
    tween->SetCurve(3);
    tween->GetStartValue() = ValueReference(from);
    tween->GetEndValue() = ValueReference(to);
    tween->GetDuration() = ValueReference(seconds);
    tween->SetWait(wait);
}

void AddSaveOperation(const Handle<ActionSequence>& actions, int32_t operation, int slot)
{
    Handle<SaveGameAction> save = actions->AddAction<SaveGameAction>();
    save->SetOperation(operation);
    save->GetSlot() = ValueReference(slot);
    // Steps appended after this one hold until the save operation is done.
    save->SetWait(true);
}
} // namespace Sample
