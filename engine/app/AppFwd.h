#pragma once
// The engine instance and the managers it keeps for the host and the game as a whole.
//   AppRoot                      one engine instance: its pool and its managers (AppRoot.h)
//   StorageInterface             where an instance reads and writes files
//     GenericStorage             plain files
//       PackageStorage           a tar package, with plain files beside it
//     NetworkStorage             files fetched over HTTP
//   Tar, TarIndex                the package format and its index
//   Project                      the project file: settings, variables, lists, channels, export packages
//   Device                       the window and the stage inside it
//   CameraManager                the view onto the stage
//   InputManager                 keys, mouse, touches and exclusive receivers
//   ScreenEffects                screen fades
//   FocusManager                 the object that holds the focus
//   AchievementManager           achievements, reported through the platform
//   SaveGameManager              save games in the plain-file storage
//   Platform                     the store platform's stand-in
//     SteamPlatform              the store build's platform
//   HostCallbacks                what the engine asks of its host

#include <cstdint>

namespace Tvr
{
class AppRoot;
class StorageInterface;
class GenericStorage;
class PackageStorage;
class NetworkStorage;
class TarIndex;
class Project;
class Device;
class CameraManager;
class InputManager;
class ScreenEffects;
class FocusManager;
class AchievementManager;
class SaveGameManager;
class Platform;
class SteamPlatform;
struct HostCallbacks;

// Where the stage's origin lies; stored in project files as its number.
enum class OriginLocation : uint32_t
{
    BottomLeft = 0,
    Center = 1,
};
} // namespace Tvr
