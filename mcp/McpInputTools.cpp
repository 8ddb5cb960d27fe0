// Input injection into the game running in the embedded player. The engine's input is event-driven, so the
// tool queues events and the editor's pump hands them to the player's input manager. The game reads its
// input once a frame (a press is "down this frame" against the frame before), so the queue hands over at
// most one event a frame: taps sent back to back stay that many taps, a tap's press and release stay in
// different frames, and the next event waits for the frame after the release. A tap is a press now and a
// release three frames later. A paused game's frames are its steps: each step takes what one frame would. The input
// goes to the instance the editor interface works on (player 0 while it runs). Editor thread only: the queue needs no
// lock.
#include "editor/interface/EditorInterface.h"
#include "editor/shell/EditorShell.h"
#include "engine/actions/CheckKeyAction.h"
#include "engine/app/AppRoot.h"
#include "engine/core/StringObject.h"
#include "engine/game/InputManager.h"
#include "mcp/McpEditorTools.h"
#include "mcp/McpToolSchemaBuilder.h"
#include "mcp/McpToolUtilities.h"
#include "mcp/ToolTaskQueue.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kKeyCount = 60;
// Frames from a tap's press to its release: the key is down for three player frames.
constexpr int32_t kTapReleaseFrames = 3;
// Events waiting at once. One goes a frame, so this is about a minute of taps at 60 frames a second; a
// client that sends more is told to wait rather than have the game fall ever further behind.
constexpr size_t kMaxQueuedEvents = 1024;

struct InputEvent
{
    bool isMouse = false;
    bool isDown = false;
    uint64_t keys = 0;
    int32_t button = 0;
    float x = 0.0f;
    float y = 0.0f;
};

struct QueuedEvent
{
    // Frames that must have begun since the event before was delivered.
    int32_t framesAfterPrevious = 1;
    InputEvent event;
};

struct InputQueue
{
    std::deque<QueuedEvent> events;
    // Frames begun since the last delivery; the first event of an idle queue goes at once.
    int32_t framesSinceDelivery = kTapReleaseFrames;
    // While paused: the editor's count of steps taken when the queue last handed over for a step.
    uint64_t servedAtStep = ~uint64_t{0};
};

InputQueue& QueuedInput()
{
    static InputQueue queue;
    return queue;
}

void ApplyInputEvent(Tvr::InputManager& input, const InputEvent& event)
{
    if (event.isMouse)
    {
        input.SetMousePosition(Tvr::Vector2(event.x, event.y));
        if (event.isDown)
        {
            input.MouseDownEvent(event.x, event.y, event.button);
        }
        else
        {
            input.MouseUpEvent(event.x, event.y, false, event.button);
        }
    }
    else if (event.isDown)
    {
        input.KeyDownEvent(event.keys);
    }
    else
    {
        input.KeyUpEvent(event.keys);
    }
}

std::vector<std::string> KeyNames()
{
    return std::vector<std::string>(Tvr::CheckKeyAction::kKeyNames, Tvr::CheckKeyAction::kKeyNames + kKeyCount);
}

uint64_t VirtualButtonKeys(const std::string& name)
{
    Tvr::Handle<Tvr::AppRoot> root = Tvr::FindCurrentAppRoot();
    Tvr::Handle<Tvr::InputManager> input = root.Valid() ? root->GetInputManager() : Tvr::Handle<Tvr::InputManager>();
    if (!input.Valid())
    {
        return 0;
    }
    for (int i = 0; i < input->GetVirtualButtonCount(); ++i)
    {
        const Tvr::InputManager::VirtualButton button =
            input->GetRegisteredVirtualButton(input->GetVirtualButtonIDByIndex(i));
        if (button.mName.Valid() && name == button.mName->CString())
        {
            return button.mKeys;
        }
    }
    return 0;
}

McpJson SubmitInputTool(const McpJson& arguments, const std::string&)
{
    if (!EditorShell::Get().playing)
    {
        ThrowToolError(kToolStateError, "submit_input requires play mode.",
                       "Input is delivered to the running game; there is no game to receive it in editor mode.",
                       "Start play mode (play_start) first.");
    }
    const std::string type = ReadTextMember(arguments, "type");
    const std::string action = ReadTextMember(arguments, "action");
    if (action != "press" && action != "release" && action != "tap")
    {
        ThrowToolError(kToolUserError, "Invalid 'action'.", "action must be press, release, or tap.",
                       "Use one of: press, release, tap.");
    }
    InputEvent event;
    event.isDown = action != "release";
    if (type == "key")
    {
        const std::string key = ReadTextMember(arguments, "key");
        int32_t code = -1;
        for (int32_t i = 0; i < kKeyCount && code < 0; ++i)
        {
            if (key == Tvr::CheckKeyAction::kKeyNames[i])
            {
                code = i;
            }
        }
        if (code < 0)
        {
            ThrowToolError(kToolUserError, "Unknown key '" + key + "'.", "",
                           "Use a key name from Check For Key's values, e.g. \"Space\" or \"Left Arrow\".");
        }
        event.keys = uint64_t{1} << code;
    }
    else if (type == "virtual_button")
    {
        const std::string name = ReadTextMember(arguments, "name");
        event.keys = VirtualButtonKeys(name);
        if (event.keys == 0)
        {
            ThrowToolError(kToolUserError, "Virtual button '" + name + "' not found or not key-mapped.",
                           "Only key-mapped virtual buttons can be injected; controller/mouse-only mappings cannot.",
                           "Check the name, or inject the mapped key directly.");
        }
    }
    else if (type == "mouse")
    {
        event.isMouse = true;
        event.button = ReadTextMember(arguments, "button") == "right" ? 1 : 0;
        if (!arguments.contains("x") || !arguments.contains("y"))
        {
            ThrowToolError(kToolUserError, "Mouse input requires 'x' and 'y'.", "", "Pass stage-space x and y.");
        }
        event.x = arguments["x"].get<float>();
        event.y = arguments["y"].get<float>();
    }
    else
    {
        ThrowToolError(kToolUserError, "Invalid 'type'.", "type must be key, mouse, or virtual_button.",
                       "Use one of: key, mouse, virtual_button.");
    }
    InputQueue& queue = QueuedInput();
    const size_t count = action == "tap" ? 2 : 1;
    if (queue.events.size() + count > kMaxQueuedEvents)
    {
        ThrowToolError(kToolStateError, "Too much input is waiting: this input was not queued.",
                       std::to_string(queue.events.size()) +
                           " events wait to reach the game, which takes one event a frame.",
                       "Wait a few seconds for the game to take the queued input, then send this again.");
    }
    queue.events.push_back({1, event});
    if (action == "tap")
    {
        InputEvent release = event;
        release.isDown = false;
        queue.events.push_back({kTapReleaseFrames, release});
    }
    return TextContent("OK");
}
} // namespace

void ApplyQueuedInput()
{
    InputQueue& queue = QueuedInput();
    if (!EditorShell::Get().playing)
    {
        queue.events.clear();
        queue.framesSinceDelivery = kTapReleaseFrames;
        return;
    }
    // A paused game runs a frame only for a step: the queue hands over as for any frame, once for each step.
    uint64_t stepsTaken = 0;
    if (Tvr::IsPlayerPaused())
    {
        if (!Tvr::IsPlayerStepPending(stepsTaken) || queue.servedAtStep == stepsTaken)
        {
            return;
        }
        queue.servedAtStep = stepsTaken;
    }
    Tvr::Handle<Tvr::AppRoot> root = Tvr::FindCurrentAppRoot();
    Tvr::Handle<Tvr::InputManager> input = root.Valid() ? root->GetInputManager() : Tvr::Handle<Tvr::InputManager>();
    if (!input.Valid())
    {
        return;
    }
    if (queue.framesSinceDelivery < kTapReleaseFrames)
    {
        ++queue.framesSinceDelivery;
    }
    if (!queue.events.empty() && queue.framesSinceDelivery >= queue.events.front().framesAfterPrevious)
    {
        ApplyInputEvent(*input, queue.events.front().event);
        queue.events.pop_front();
        queue.framesSinceDelivery = 0;
    }
}

void RegisterInputTools(McpProtocolServer& server)
{
    server.registerTool(
        McpToolSchemaBuilder("submit_input")
            .setDescription("Inject input into the running game (play mode only). Tvr is event-driven, so use 'tap' "
                            "for a click or single keypress (down, then up a few frames later), or 'press'/'release' "
                            "to hold and release (e.g. hold an arrow to keep moving). 'type' is 'key' (needs 'key' "
                            "name), 'mouse' (needs 'x'/'y' stage coords, optional 'button'), or 'virtual_button' "
                            "(needs 'name'). Calls queue in the order sent and the game takes one event a frame, so "
                            "taps sent back to back stay separate taps. While paused, each play_step is a frame: "
                            "a tap's press arrives with the next step and its release three steps later.")
            .addEnumParam("type", "key, mouse, or virtual_button", {"key", "mouse", "virtual_button"}, true)
            .addEnumParam("action", "press, release, or tap", {"press", "release", "tap"}, true)
            .addEnumParam("key", "Key name for type=key (e.g. \"Space\", \"Left Arrow\")", KeyNames(), false)
            .addStringParam("name", "Virtual button name for type=virtual_button", false)
            .addEnumParam("button", "Mouse button for type=mouse: left or right", {"left", "right"}, false)
            .addNumberParam("x", "Stage-space X for type=mouse", false)
            .addNumberParam("y", "Stage-space Y for type=mouse", false)
            .build(),
        QueuedToolHandler(&SubmitInputTool));
}
