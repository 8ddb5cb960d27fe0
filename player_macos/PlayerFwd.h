#pragma once
// The player program (tavrel-player): one exported game from its data package, in a window or headless.
//   ClientCommon_MacOS    the host client's platform side: events into input, log output, engine callbacks
//   PlayerClient_MacOS    start-up, the main loop and shutdown of the player
//   FileSystem_MacOS      the player's folders: program assets, the per-user data folder
//   InputSystem_MacOS     the player's key table (macOS virtual key codes to engine key codes)
// The platform side runs on SDL2 (platform/); the key codes it hands over are already macOS codes.

class ClientCommon_MacOS;
class PlayerClient_MacOS;
class FileSystem_MacOS;
class InputSystem_MacOS;
