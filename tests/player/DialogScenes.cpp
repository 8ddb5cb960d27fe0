// A conversation with two choices as a game holds it: the script is a text file of the package, loaded
// while the scene starts; a start event jumps to its first label before the script is there. The text is
// paged by Space, and the two choice objects' trigger sequences pick a branch: a click picks the right
// road, three seconds without one the left. Each branch's block runs a library action that starts the
// clock of its marker, whose animation then moves it, which the report shows.
#include "engine/actions/DialogAction.h"
#include "engine/actions/SetClockAction.h"
#include "engine/actions/WaitAction.h"
#include "engine/actions/WaitForClickAction.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/FontAsset.h"
#include "engine/assets/TextAsset.h"
#include "engine/components/ActionLibraryComponent.h"
#include "engine/components/AnimationComponent.h"
#include "engine/components/DialogFlowComponent.h"
#include "engine/components/EventComponent.h"
#include "engine/components/TextComponent.h"
#include "engine/components/TimeScaleComponent.h"
#include "engine/core/StringObject.h"
#include "engine/data/TextDatabase.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/ActionSequence.h"
#include "tests/support/PlayerSceneCase.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
using namespace Tvr;
using Tvr::Test::PlayerReport;
using Tvr::Test::PlayerSceneContext;
using Tvr::Test::ReportChecks;

// The same string names the bytes put into the package files and the asset the text boxes ask for,
// so both uses have to stay on this one constant.
constexpr char kFontPath[] = "Fonts/DejaVuSans.ttf";
// Ties the script bytes in the package files to the text asset given to the dialog; a different
// spelling in either place would leave the dialog without its text.
constexpr char kScriptPath[] = "Dialogs/Crossroads.txt";
// Several names here are matched elsewhere in the file: "start" by the jump of the start event,
// GoLeft and GoRight by the sequences in the action library. The order of the two choice lines
// matters as well: left comes first and is choice 0, right is choice 1, and the choice objects and
// select actions in Build count the same way.
constexpr char kScript[] = ":: start\n"
                           "Hello, traveller.\n"
                           "Which way will you go?\n"
                           "[[Left road|left]]\n"
                           "[[Right road|right]]\n"
                           ":: left\n"
                           "[GoLeft]\n"
                           "You take the left road.\n"
                           ":: right\n"
                           "[GoRight]\n"
                           "You take the right road.\n";
// The markers are placed at x 0, so this is both the animation's end value and the x at which the
// marker of the taken branch is expected to finish.
constexpr float kMarkerTravel = 200.0f;
// Clicks in the middle of the window every half second: while text pages they reveal and end its pages
// (the box takes the clicks alone); once the choices show, the first click picks the right road, whose
// text the later ones page. The script loads while the scene runs, so no click counts on its arrival.
constexpr char kClicks[] = "100 mouse-down 0.5 0.5\n101 mouse-up 0.5 0.5\n"
                           "130 mouse-down 0.5 0.5\n131 mouse-up 0.5 0.5\n"
                           "160 mouse-down 0.5 0.5\n161 mouse-up 0.5 0.5\n"
                           "190 mouse-down 0.5 0.5\n191 mouse-up 0.5 0.5\n"
                           "220 mouse-down 0.5 0.5\n221 mouse-up 0.5 0.5\n"
                           "250 mouse-down 0.5 0.5\n251 mouse-up 0.5 0.5\n"
                           "280 mouse-down 0.5 0.5\n281 mouse-up 0.5 0.5\n"
                           "310 mouse-down 0.5 0.5\n311 mouse-up 0.5 0.5\n"
                           "340 mouse-down 0.5 0.5\n341 mouse-up 0.5 0.5\n"
                           "370 mouse-down 0.5 0.5\n371 mouse-up 0.5 0.5\n"
                           "400 mouse-down 0.5 0.5\n401 mouse-up 0.5 0.5\n"
                           "430 mouse-down 0.5 0.5\n431 mouse-up 0.5 0.5\n"
                           "460 mouse-down 0.5 0.5\n461 mouse-up 0.5 0.5\n"
                           "490 mouse-down 0.5 0.5\n491 mouse-up 0.5 0.5\n"
                           "520 mouse-down 0.5 0.5\n521 mouse-up 0.5 0.5\n"
                           "550 mouse-down 0.5 0.5\n551 mouse-up 0.5 0.5\n"
                           "580 mouse-down 0.5 0.5\n581 mouse-up 0.5 0.5\n"
                           "610 mouse-down 0.5 0.5\n611 mouse-up 0.5 0.5\n"
                           "640 mouse-down 0.5 0.5\n641 mouse-up 0.5 0.5\n"
                           "670 mouse-down 0.5 0.5\n671 mouse-up 0.5 0.5\n"
                           "700 mouse-down 0.5 0.5\n701 mouse-up 0.5 0.5\n"
                           "730 mouse-down 0.5 0.5\n731 mouse-up 0.5 0.5\n"
                           "760 mouse-down 0.5 0.5\n761 mouse-up 0.5 0.5\n"
                           "790 mouse-down 0.5 0.5\n791 mouse-up 0.5 0.5\n"
                           "820 mouse-down 0.5 0.5\n821 mouse-up 0.5 0.5\n"
                           "850 mouse-down 0.5 0.5\n851 mouse-up 0.5 0.5\n"
                           "880 mouse-down 0.5 0.5\n881 mouse-up 0.5 0.5\n"
                           "910 mouse-down 0.5 0.5\n911 mouse-up 0.5 0.5\n"
                           "940 mouse-down 0.5 0.5\n941 mouse-up 0.5 0.5\n"
                           "970 mouse-down 0.5 0.5\n971 mouse-up 0.5 0.5\n"
                           "1000 mouse-down 0.5 0.5\n1001 mouse-up 0.5 0.5\n"
                           "1030 mouse-down 0.5 0.5\n1031 mouse-up 0.5 0.5\n"
                           "1060 mouse-down 0.5 0.5\n1061 mouse-up 0.5 0.5\n"
                           "1090 mouse-down 0.5 0.5\n1091 mouse-up 0.5 0.5\n";

// Space every half second pages whatever text shows; with no click, three seconds after the choices
// show the left road is taken, and its text is paged the same way.
constexpr char kSpaces[] = "100 key-down 49\n101 key-up 49\n"
                           "130 key-down 49\n131 key-up 49\n"
                           "160 key-down 49\n161 key-up 49\n"
                           "190 key-down 49\n191 key-up 49\n"
                           "220 key-down 49\n221 key-up 49\n"
                           "250 key-down 49\n251 key-up 49\n"
                           "280 key-down 49\n281 key-up 49\n"
                           "310 key-down 49\n311 key-up 49\n"
                           "340 key-down 49\n341 key-up 49\n"
                           "370 key-down 49\n371 key-up 49\n"
                           "400 key-down 49\n401 key-up 49\n"
                           "430 key-down 49\n431 key-up 49\n"
                           "460 key-down 49\n461 key-up 49\n"
                           "490 key-down 49\n491 key-up 49\n"
                           "520 key-down 49\n521 key-up 49\n"
                           "550 key-down 49\n551 key-up 49\n"
                           "580 key-down 49\n581 key-up 49\n"
                           "610 key-down 49\n611 key-up 49\n"
                           "640 key-down 49\n641 key-up 49\n"
                           "670 key-down 49\n671 key-up 49\n"
                           "700 key-down 49\n701 key-up 49\n"
                           "730 key-down 49\n731 key-up 49\n"
                           "760 key-down 49\n761 key-up 49\n"
                           "790 key-down 49\n791 key-up 49\n"
                           "820 key-down 49\n821 key-up 49\n"
                           "850 key-down 49\n851 key-up 49\n"
                           "880 key-down 49\n881 key-up 49\n"
                           "910 key-down 49\n911 key-up 49\n"
                           "940 key-down 49\n941 key-up 49\n"
                           "970 key-down 49\n971 key-up 49\n"
                           "1000 key-down 49\n1001 key-up 49\n"
                           "1030 key-down 49\n1031 key-up 49\n"
                           "1060 key-down 49\n1061 key-up 49\n"
                           "1090 key-down 49\n1091 key-up 49\n";

// Returns the file's bytes unchanged. A path that cannot be opened gives an empty vector and no
// error, so a wrong font path would show up later, as a font file without content.
std::vector<uint8_t> ReadFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    // Stream buffer iterators copy each byte as it is, whereas formatted extraction would skip
    // those that look like white space; a default-constructed iterator marks the end of the
    // stream.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Refers to an object by its persistent identifier, made in the object's own pool, so the object
// has to exist before anything can be pointed at it.
Handle<GameObjectReference> ReferenceTo(const Handle<GameObject>& object)
{
    return GameObjectReference::CreateMonitoredReference(object->GetPersistentIdentifier(), object->GetPool());
}

// Names matter here: the check looks up the markers and the dialog in the report by the name given
// to them, so renaming an object in Build means renaming it in the checks too.
Handle<GameObject> AddObject(PlayerSceneContext& context, const char* name, float x, float y)
{
    Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(context.root->GetPool()));
    object->GetName()->Set(name);
    object->SetPosition(Vector2(x, y));
    context.scene->AddObject(object);
    return object;
}

// The x of 200 is half the 400 wide view, and the box is 380 wide, a little narrower than the
// view. Callers choose the height alone.
Handle<GameObject> AddTextBox(PlayerSceneContext& context, const char* name, float y)
{
    Handle<GameObject> object = AddObject(context, name, 200.0f, y);
    Handle<TextComponent> text = object->AddComponent<TextComponent>();
    text->SetFont(AssetDatabase::ForPool(context.root->GetPool())->CreateAsset<FontAsset>(kFontPath));
    text->SetFontSize(20);
    text->SetTextBoxSize({380.0f, 80.0f});
    return object;
}

// A marker that its clock holds still until the branch's action starts that clock.
uint64_t AddMarker(PlayerSceneContext& context, const char* name, float y)
{
    // AddClock answers with an index, which serves just to fetch the clock again. What the time
    // scale component and the clock actions take is the clock's identifier, so that is what the
    // caller gets back.
    const int clock = context.project->AddClock(name, 0.0f);
    const uint64_t identifier = context.project->GetClock(clock).identifier;
    Handle<GameObject> marker = AddObject(context, name, 0.0f, y);
    // Puts the marker on its own clock, apart from the other marker's. With one clock for both,
    // starting either branch would move both markers and the check could not tell the roads apart.
    marker->AddComponent<TimeScaleComponent>()->SetClockIdentifier(identifier);
    Handle<AnimationComponent> animation = marker->AddComponent<AnimationComponent>();
    animation->SetTarget(AnimationComponent::Target::XPosition);
    // Half a second of the marker's clock, not of the game: at time scale 0 it makes no progress,
    // and at 1 the marker goes from x 0 to 200 in half a second.
    animation->GetDuration() = ValueReference(0.5);
    animation->GetEndValue() = ValueReference(kMarkerTravel);
    return identifier;
}

// Adds a named sequence to the library with a single action that sets the given clock to normal
// speed. The name has to equal the bracketed one in the script's block, or the branch would find
// nothing to run.
void AddClockStart(const Handle<ActionLibraryComponent>& library, const char* name, uint64_t clock)
{
    library->AddAction(name);
    // The sequence is fetched by the name it was just added under, so AddAction has to come first.
    Handle<SetClockAction> start = library->GetAction(name)->AddAction<SetClockAction>();
    start->SetClock(clock);
    start->GetTimeScale() = ValueReference(1.0);
}

// Appends an action that controls the given dialog object and returns it, because each mode needs
// a further value from the caller: SelectChoice a choice number, JumpToLabel a label.
Handle<DialogAction> AddControl(const Handle<ActionSequence>& sequence, const Handle<GameObject>& dialog, int32_t mode)
{
    Handle<DialogAction> control = sequence->AddAction<DialogAction>();
    control->GetTarget()->SetValue(dialog->GetPersistentIdentifier());
    control->SetMode(mode);
    return control;
}

// The returned component owns the sequence that callers fill through GetActions, so the event type
// is settled here and the actions follow.
Handle<EventComponent> AddEvent(const Handle<GameObject>& object, EventComponent::EventType type)
{
    Handle<EventComponent> event = object->AddComponent<EventComponent>();
    event->SetEventType(static_cast<uint32_t>(type));
    return event;
}

// Builds the scene for both cases, which differ just in their input. With Space alone, the left
// trigger waits three seconds and selects choice 0; the script goes to its left label, GoLeft sets
// the left clock to 1, and the left marker travels from 0 to 200. A click selects choice 1 and
// takes the same path on the right.
void Build(PlayerSceneContext& context)
{
    const int pool = context.root->GetPool();
    context.project->SetViewportSize({400.0f, 300.0f});
    context.files.emplace_back(kFontPath, ReadFile(TVR_DEJAVU_SANS));
    // The array ends with the string's terminating zero, which sizeof counts; taking one off keeps
    // that byte out of the text file.
    context.files.emplace_back(kScriptPath, std::vector<uint8_t>(kScript, kScript + sizeof(kScript) - 1));

    Handle<GameObject> box = AddTextBox(context, "Box", 60.0f);
    Handle<GameObject> arrow = AddObject(context, "Arrow", 380.0f, 100.0f);
    Handle<GameObject> leftText = AddTextBox(context, "Left choice", 160.0f);
    Handle<GameObject> rightText = AddTextBox(context, "Right choice", 220.0f);
    // The markers differ in height and clock but share their starting x of 0, and the animation
    // changes x alone, so x is enough to tell whether a branch ran.
    const uint64_t leftClock = AddMarker(context, "Left marker", 260.0f);
    const uint64_t rightClock = AddMarker(context, "Right marker", 280.0f);

    // One library object holds both branch actions. The dialog gets a reference to it below, which
    // is how the bracketed names in the script lead to these sequences.
    Handle<GameObject> libraryObject = AddObject(context, "Library", 0.0f, 0.0f);
    Handle<ActionLibraryComponent> library = libraryObject->AddComponent<ActionLibraryComponent>();
    AddClockStart(library, "GoLeft", leftClock);
    AddClockStart(library, "GoRight", rightClock);

    Handle<GameObject> dialogObject = AddObject(context, "Dialog", 0.0f, 0.0f);
    Handle<DialogFlowComponent> dialog = dialogObject->AddComponent<DialogFlowComponent>();
    // The asset is created from its path alone; its content is the entry added to the package
    // files above.
    dialog->SetDialogText(AssetDatabase::ForPool(pool)->CreateAsset<TextAsset>(kScriptPath));
    dialog->GetTargetTextBox()->SetValue(box->GetPersistentIdentifier());
    dialog->GetClickToContinue()->SetValue(arrow->GetPersistentIdentifier());
    dialog->GetActionLibraries().push_back(ReferenceTo(libraryObject));

    // The left road is taken when three seconds pass without a click, the right one by a click.
    Handle<GameObject> left = AddObject(context, "Left button", 0.0f, 0.0f);
    Handle<ActionSequence> waiting = AddEvent(left, EventComponent::EventType::Trigger)->GetActions();
    // In the click case clicks are half a second apart, so one arrives well before this wait is
    // over. The wait has to precede the select action, which would otherwise pick the left road at
    // once.
    waiting->AddAction<WaitAction>()->GetSeconds() = ValueReference(3.0);
    // Choice 0 is the first choice line of the script, the left road.
    AddControl(waiting, dialogObject, DialogAction::SelectChoice)->GetChoice() = ValueReference(0.0);
    Handle<GameObject> right = AddObject(context, "Right button", 0.0f, 0.0f);
    Handle<ActionSequence> clicked = AddEvent(right, EventComponent::EventType::Trigger)->GetActions();
    clicked->AddAction<WaitForClickAction>()->SetBlockClicks(false);
    // Choice 1 is the second choice line. Without any click the sequence stays at the action
    // before this one, which leaves the decision to the left trigger.
    AddControl(clicked, dialogObject, DialogAction::SelectChoice)->GetChoice() = ValueReference(1.0);
    // Each pair holds the object that shows a choice's text, then the object whose trigger
    // sequence decides it. The pairs stand in the order of the script's choices, so swapping these
    // two lines would put the texts and triggers out of step with the choice numbers.
    dialog->GetChoiceObjects().push_back({ReferenceTo(leftText), ReferenceTo(left)});
    dialog->GetChoiceObjects().push_back({ReferenceTo(rightText), ReferenceTo(right)});

    // The markers' clocks stand still from the first frame, and the dialog is asked for in it, before its
    // script has loaded.
    Handle<ActionSequence> start = AddEvent(dialogObject, EventComponent::EventType::Start)->GetActions();
    // Both stops are added ahead of the jump, so the clocks are at 0 before the dialog can reach a
    // block that starts one of them.
    for (const uint64_t clock : {leftClock, rightClock})
    {
        Handle<SetClockAction> stop = start->AddAction<SetClockAction>();
        stop->SetClock(clock);
        stop->GetTimeScale() = ValueReference(0.0);
    }
    // The label is given without the colons that introduce it in the script.
    AddControl(start, dialogObject, DialogAction::JumpToLabel)->SetLabel("start");
}

// Checks both markers, since the taken one alone would also pass if both branches had run. An
// object that is not found gives null, and the expectations about it are skipped.
void CheckBranch(const PlayerReport& report, ReportChecks& checks, const char* taken, const char* other)
{
    if (const auto* marker = checks.Object(report, taken))
    {
        // The tolerance allows for rounding at the end of the animation: an x of 199.995 passes,
        // while 199.9, a marker still on its way, does not.
        checks.Expect(std::fabs(marker->x - kMarkerTravel) < 0.01f, std::string("the branch ran: ") + marker->line);
    }
    if (const auto* marker = checks.Object(report, other))
    {
        // This marker has to be where Build placed it, at x 0; any movement beyond the tolerance
        // means its clock was started.
        checks.Expect(std::fabs(marker->x) < 0.01f, std::string("the other branch did not run: ") + marker->line);
    }
    if (const auto* dialog = checks.Object(report, "Dialog"))
    {
        // Components are reported by four-letter kinds. The dialog's object should hold two: the
        // dialog flow and the start event that asks for the first label.
        checks.Expect(dialog->Has("DGFL") && dialog->Has("EVNT"), "dialog components: " + dialog->line);
    }
}

// The scene is the same as in the other case; the clicks decide the outcome, so the right marker
// is passed as the taken one.
const Tvr::Test::PlayerSceneRegistration kRightRoad{{.name = "dialog-right",
                                                     .build = Build,
                                                     .check = [](const PlayerReport& report, ReportChecks& checks)
                                                     { CheckBranch(report, checks, "Right marker", "Left marker"); },
                                                     .inputScript = kClicks}};
// Key presses page the text but do not satisfy the wait for a click, so the timed choice wins and
// the marker names are passed the other way round.
const Tvr::Test::PlayerSceneRegistration kLeftRoad{{.name = "dialog-left",
                                                    .build = Build,
                                                    .check = [](const PlayerReport& report, ReportChecks& checks)
                                                    { CheckBranch(report, checks, "Left marker", "Right marker"); },
                                                    .inputScript = kSpaces}};
} // namespace
