// Input injection into the game running in the embedded player. The engine's input is event-driven, so the
// tool queues events and the editor's pump hands them to the player's input manager once per frame; a tap
// is a press now and a release three frames later. The input goes to the instance the editor interface
// works on (player 0 while it runs). Editor thread only: the queues need no lock.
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
#include <vector>

namespace
{
constexpr int32_t kKeyCount = 60;
// Frames a tap's release waits: the key is down for three player frames.
constexpr int32_t kTapReleaseFrames = 4;

struct InputEvent
{
    bool isMouse = false;
    bool isDown = false;
    uint64_t keys = 0;
    int32_t button = 0;
    float x = 0.0f;
    float y = 0.0f;
};

struct DelayedRelease
{
    int32_t framesLeft = 0;
    InputEvent event;
};

std::vector<InputEvent>& PendingInput()
{
    static std::vector<InputEvent> events;
    return events;
}

std::vector<DelayedRelease>& DelayedReleases()
{
    static std::vector<DelayedRelease> releases;
    return releases;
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
    PendingInput().push_back(event);
    if (action == "tap")
    {
        InputEvent release = event;
        release.isDown = false;
        DelayedReleases().push_back({kTapReleaseFrames, release});
    }
    return TextContent("OK");
}
} // namespace

void ApplyQueuedInput()
{
    if (!EditorShell::Get().playing)
    {
        PendingInput().clear();
        DelayedReleases().clear();
        return;
    }
    Tvr::Handle<Tvr::AppRoot> root = Tvr::FindCurrentAppRoot();
    Tvr::Handle<Tvr::InputManager> input = root.Valid() ? root->GetInputManager() : Tvr::Handle<Tvr::InputManager>();
    if (!input.Valid())
    {
        return;
    }
    for (const InputEvent& event : PendingInput())
    {
        ApplyInputEvent(*input, event);
    }
    PendingInput().clear();
    std::vector<DelayedRelease> kept;
    for (DelayedRelease& release : DelayedReleases())
    {
        if (--release.framesLeft > 0)
        {
            kept.push_back(release);
        }
        else
        {
            ApplyInputEvent(*input, release.event);
        }
    }
    DelayedReleases() = std::move(kept);
}

void RegisterInputTools(McpProtocolServer& server)
{
    server.registerTool(
        McpToolSchemaBuilder("submit_input")
            .setDescription("Inject input into the running game (play mode only). Tvr is event-driven, so use 'tap' "
                            "for a click or single keypress (down, then up a few frames later), or 'press'/'release' "
                            "to hold and release (e.g. hold an arrow to keep moving). 'type' is 'key' (needs 'key' "
                            "name), 'mouse' (needs 'x'/'y' stage coords, optional 'button'), or 'virtual_button' "
                            "(needs 'name').")
            .addStringParam("type", "key, mouse, or virtual_button", true)
            .addStringParam("action", "press, release, or tap", true)
            .addStringParam("key", "Key name for type=key (e.g. \"Space\", \"Left Arrow\")", false)
            .addStringParam("name", "Virtual button name for type=virtual_button", false)
            .addStringParam("button", "Mouse button for type=mouse: left or right", false)
            .addNumberParam("x", "Stage-space X for type=mouse", false)
            .addNumberParam("y", "Stage-space Y for type=mouse", false)
            .build(),
        QueuedToolHandler(&SubmitInputTool));
}
