#pragma once
// The game as a whole, per engine instance: its project, the device it shows on, input and camera,
// achievements and save games. Sits above data and network, below the scene.
//   Project                      the project file: settings, variables, lists, channels, export packages
//   Device                       the window and the stage inside it
//   CameraManager                the view onto the stage
//   InputManager                 keys, mouse, touches and exclusive receivers
//   AchievementManager           achievements, reported through the platform
//   SaveGameManager              save games in the plain-file storage
//   Platform                     the store platform's stand-in
//     SteamPlatform              the store build's platform
//   SteamTransport               the store build's peer-to-peer transport
//   SteamNetworkingStandIn       the store service's networking sockets (a stand-in)

#include <cstdint>

namespace Tvr
{
class Project;
class Device;
class CameraManager;
class InputManager;
class AchievementManager;
class SaveGameManager;
class Platform;
class SteamPlatform;
class SteamTransport;
class SteamNetworkingStandIn;

// Where the stage's origin lies; stored in project files as its number.
enum class OriginLocation : uint32_t
{
    BottomLeft = 0,
    Center = 1,
};
} // namespace Tvr
