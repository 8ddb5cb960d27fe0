/*
 * Puts together the objects, variable links and action steps of a scene, with most of the look
 * fixed in the code rather than passed in a style. Pictures and labels are the basic objects; a
 * button is an object with three pictures turned into nine-patches and a label on top, wired to
 * its component through references. The step functions append to a sequence handed in by the
 * caller, usually one from a button or from the start event, and the steps keep the order of the
 * calls.
 */
#include "examples/sample-maker/ShoreBuilders.h"

#include "engine/actions/ActionSequence.h"
#include "engine/actions/AnimateAction.h"
#include "engine/actions/ChangeSceneAction.h"
#include "engine/actions/FadeScreenAction.h"
#include "engine/actions/PlaySoundAction.h"
#include "engine/actions/SetTextAction.h"
#include "engine/actions/SetVariableAction.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/FontAsset.h"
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

#include <utility>

namespace Sample
{
using namespace Tvr;

Handle<GameObject> AddPicture(SampleContext& context, const Handle<Scene>& scene, const char* name, const char* image,
                              Vector2 at, Vector2 size, int layer, const Handle<GameObject>& parent)
{
    Handle<GameObject> object = context.AddObject(scene, name, at.x, at.y, parent);
    object->SetLayer(layer);
    Handle<RenderImageComponent> picture = object->AddComponent<RenderImageComponent>();
    picture->SetImage(context.LoadImage(image));
    // Set after the image, so the requested size is the last one written, whatever the pixel size
    // of the file.
    picture->SetSize(size);
    return object;
}

// Converts an existing picture in place, so the object must already carry a picture component, as
// AddPicture gives it.
void MakeNinePatch(const Handle<GameObject>& object, float border)
{
    Handle<RenderImageComponent> picture = object->GetComponent<RenderImageComponent>();
    // One value serves all four edges, so the corners are square: a border of 16 keeps 16 by 16
    // pixels in each.
    const ValueReference edge(static_cast<double>(border));
    picture->SetNinePatchBorder(edge, edge, edge, edge);
    picture->SetNinePatch(true);
    // Has to follow the border and the flag, so that both are known when it runs.
    picture->NinePatchUpdated();
}

// Centring is fixed in both directions, so `at` is the middle of the text as well as of its box.
// The key is passed on as it came, with no branch for a label without one.
Handle<GameObject> AddLabel(SampleContext& context, const Handle<Scene>& scene, const char* name, const char* textKey,
                            Vector2 at, Vector2 box, int fontSize, const Color& colour, int layer,
                            const Handle<GameObject>& parent)
{
    Handle<GameObject> object = context.AddObject(scene, name, at.x, at.y, parent);
    object->SetLayer(layer);
    Handle<TextComponent> text = object->AddComponent<TextComponent>();
    text->SetFont(context.GetAssets()->CreateAsset<FontAsset>(kGameFont));
    text->SetFontSize(fontSize);
    text->SetTextBoxSize(box);
    text->SetJustification(1);
    text->SetVerticalAlignment(1);
    text->SetDefaultColor(colour);
    text->SetTypeOutText(false);
    text->SetTextKey(textKey);
    return object;
}

// The button object itself draws nothing; its plates and label are children. The label's handle is
// not returned, so a caller that has to change the text later must find it another way.
Button AddButton(SampleContext& context, const Handle<Scene>& scene, const char* name, const char* textKey, Vector2 at,
                 Vector2 size, int fontSize, int layer)
{
    Button made;
    made.object = context.AddObject(scene, name, at.x, at.y);
    made.object->SetLayer(layer);
    Handle<ButtonComponent> button = made.object->AddComponent<ButtonComponent>();
    // Pairs each picture with the address of the component's own reference handle. Comparing that
    // address in the loop picks out the idle plate without a separate flag.
    const std::pair<const char*, const Handle<GameObjectReference>*> looks[] = {
        {"button.png", &button->GetIdleReference()},
        {"button-hover.png", &button->GetHoverReference()},
        {"button-down.png", &button->GetDownReference()}};
    for (const auto& [image, reference] : looks)
    {
        // The file name doubles as the object name, so all buttons have plates with the same
        // names. The empty position puts each plate at the button's centre.
        Handle<GameObject> look = AddPicture(context, scene, image, image, {}, size, layer, made.object);
        MakeNinePatch(look, 16.0f);
        Refer(*reference, look);
        // Only the idle look shows until the pointer comes.
        look->SetEnabled(reference == &button->GetIdleReference());
    }
    // Drawn one layer up: a button on layer 10 has plates on 10 and its label on 11. Leave that
    // next layer free when another button may overlap this one, or its plates share a layer with
    // this label.
    AddLabel(context, scene, "Label", textKey, {}, size, fontSize, Color(0.98f, 0.93f, 0.8f, 1.0f), layer + 1,
             made.object);
    made.actions = button->GetActions();
    // First in the sequence, so steps the caller appends to `actions` come after the click.
    AddPlaySound(made.actions, "click.wav", 0.7);
    return made;
}

// Only the persistent identifier is written, so the reference can be filled as soon as the object
// exists, as AddButton does for each plate.
void Refer(const Handle<GameObjectReference>& reference, const Handle<GameObject>& object)
{
    reference->SetValue(object->GetPersistentIdentifier());
}

// An existing variable keeps its value and `start` is ignored; only a missing one is created with
// it. Calls from several scenes therefore link to the same project variable.
ValueReference ProjectVariable(SampleContext& context, const char* name, double start)
{
    Handle<VariableDatabase> variables = context.GetProject()->GetProjectVariables();
    const uint64_t identifier =
        variables->Exists(name) ? variables->GetIdentifier(name) : variables->Create(name, start);
    ValueReference reference;
    reference.LinkToVariable(identifier, Handle<GameObjectReference>());
    return reference;
}

// Same lookup as for project variables, but in the scene's own database, so one name used in two
// scenes gives two separate variables.
ValueReference SceneVariable(const Handle<Scene>& scene, const char* name, double start)
{
    Handle<VariableDatabase> variables = scene->GetSceneVariables();
    const uint64_t identifier =
        variables->Exists(name) ? variables->GetIdentifier(name) : variables->Create(name, start);
    ValueReference reference;
    reference.LinkToVariable(identifier, Handle<GameObjectReference>());
    return reference;
}

// Lookup only, with no start value and no creation: the name must already be a global one.
ValueReference GlobalVariable(SampleContext& context, const char* name)
{
    ValueReference reference;
    reference.LinkToVariable(context.GetProject()->GetGlobalVariables()->GetIdentifier(name),
                             Handle<GameObjectReference>());
    return reference;
}

// Makes a new object on each call, so a scene's start steps belong on one returned sequence if
// their order matters.
Handle<ActionSequence> AddStartActions(SampleContext& context, const Handle<Scene>& scene)
{
    Handle<EventComponent> start = context.AddObject(scene, "Director", 0.0f, 0.0f)->AddComponent<EventComponent>();
    start->SetEventType(static_cast<uint32_t>(EventComponent::EventType::Start));
    return start->GetActions();
}

// Always uses opaque black. Pass `wait` as true when the next step needs the finished fade, as
// before a scene change; with false the following steps run during it.
void AddFade(const Handle<ActionSequence>& actions, int32_t fadeType, double seconds, bool wait)
{
    Handle<FadeScreenAction> fade = actions->AddAction<FadeScreenAction>();
    fade->SetFadeType(fadeType);
    fade->SetTargetColor(Color(0.0f, 0.0f, 0.0f, 1.0f));
    fade->GetDuration() = ValueReference(seconds);
    fade->SetWait(wait);
}

// Adds no fade of its own; a caller that wants one appends it first.
void AddChangeScene(const Handle<ActionSequence>& actions, const char* scenePath)
{
    Handle<ChangeSceneAction> change = actions->AddAction<ChangeSceneAction>();
    change->SetScenePath(scenePath);
}

// Stores the link and the expression text; the variable itself is untouched until the step runs.
void AddSetVariable(const Handle<ActionSequence>& actions, const ValueReference& variable, const char* expression)
{
    Handle<SetVariableAction> set = actions->AddAction<SetVariableAction>();
    set->GetTarget() = variable;
    set->SetExpression(expression);
}

// The box is referred to by identifier and the text by key, so the step holds no text itself.
void AddSetText(const Handle<ActionSequence>& actions, const Handle<GameObject>& textBox, const char* textKey)
{
    Handle<SetTextAction> set = actions->AddAction<SetTextAction>();
    Refer(set->GetTarget(), textBox);
    set->SetKey(textKey);
}

// `from` and `to` are fixed numbers wrapped as values, so the tween does not depend on where the
// property stands when it starts. With `wait` false, several tweens appended in a row can run
// together.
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
} // namespace Sample
