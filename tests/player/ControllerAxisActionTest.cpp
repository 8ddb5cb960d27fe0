// A virtual axis read by a script from a real controller: an SDL virtual joystick moves, the player's event
// handling and input system carry the stick to the current engine instance through the host interface, and
// a Controller Axis action run by the scene's frame copies the project's virtual axis into a variable.

#include "engine/actions/ControllerAxisAction.h"
#include "client/host/InputSystem_Base.h"
#include "engine/app/AppRoot.h"
#include "engine/core/StringObject.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/InputManager.h"
#include "engine/game/Project.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"
#include "engine/sequence/ActionMonitor.h"
#include "engine/sequence/ActionSequence.h"
#include "engine/setup/AppRootSetup.h"
#include "platform/HostEvents.h"
#include "player_macos/ClientCommon_MacOS.h"
#include "player_macos/InputSystem_MacOS.h"
#include "tests/support/Instances.h"
#include "tests/support/SceneBuilder.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace
{
using namespace Tvr;

TEST(ControllerAxisActionTest, VirtualJoystickStickReachesAVariable)
{
    ASSERT_TRUE(HostPlatform::StartHostEvents()) << SDL_GetError();
    Handle<AppRoot> root = GetPlayerRoot(true, 0);
    ASSERT_TRUE(root.Valid());
    const int pool = root->GetPool();
    Handle<Scene> scene = Tvr::Test::MakeCurrentScene(root);
    InputSystem_MacOS input;
    ClientCommon_MacOS client;
    gInputSystem = &input;
    client.SetWindowGeometry(0, 1.0f, 100);

    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();

    // A player frame: the host's events and pads, then the engine's frame.
    auto frame = [&]()
    {
        input.BeginFrame();
        HostPlatform::HostEvent event;
        while (HostPlatform::PollHostEvent(event))
        {
            client.HandleEvent(event, false);
        }
        client.ReadJoystickState();
        input.Update();
        scene->RunFrame();
        root->GetInputManager()->EndFrame();
    };

    InputManager::VirtualAxis steer;
    steer.mName = StringObject::CreateFromCString("Steer", pool);
    steer.mAxes = uint64_t(1) << static_cast<int>(ControllerAxis::LeftStickX);
    const uint64_t axis = root->GetInputManager()->RegisterVirtualAxis(steer);
    Handle<VariableDatabase> globals = root->GetProject()->GetProjectVariables();
    const uint64_t x = globals->Create("x", 7.0);

    Handle<GameObject> owner(ObjectTracker::CreateObject<GameObject>(pool));
    scene->AddObject(owner);
    Handle<ActionSequence> sequence(ObjectTracker::CreateObject<ActionSequence>(pool));
    Handle<ControllerAxisAction> read = sequence->AddAction<ControllerAxisAction>();
    read->SetAxis(axis);
    read->GetTarget().LinkToVariable(x, Handle<GameObjectReference>());

    frame(); // the device-added event opens the pad in the player's slots
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    frame();
    root->GetActionMonitor()->RunAction(sequence, "Start", owner, DebugTag::Start);
    frame();
    EXPECT_LT(globals->Get(x), -0.5);
    EXPECT_NE(globals->Get(x), 7.0);

    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
    frame();
    root->GetActionMonitor()->RunAction(sequence, "Start", owner, DebugTag::Start);
    frame();
    EXPECT_NEAR(globals->Get(x), 0.0, 0.01);

    SDL_JoystickClose(pad);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
    {
        SDL_JoystickDetachVirtual(i);
    }
    gInputSystem = nullptr;
    HostPlatform::StopHostEvents();
    sequence.Clear();
    read.Clear();
    owner.Clear();
    scene.Clear();
    Tvr::Test::ReleaseInstance(root);
}
} // namespace
