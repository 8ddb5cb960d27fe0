#pragma once
// The host side shared by every program: the client that drives one program, its file objects, its file
// system and its input system. The player (player_macos/) and the editor derive from these bases.
//   Client              the program's host client and its start-up descriptions
//   File                a file behind one interface
//   File_Disk           a file on disk, through a buffered stream
//   File_Memory         a file in a byte buffer
//   FileSystem_Base     the program's folders, path functions and disk files by name
//   InputSystem_Base    the platform's raw input turned into the engine's input calls once per frame

#include <cstdint>

struct ClientDescription;
struct ClientInputDescription;
class Client;
class File;
class File_Disk;
class File_Memory;
class FileSystem_Base;
class InputSystem_Base;
class RenderSystem_Base;

enum FileMode_t : uint32_t
{
    FILE_MODE_READ = 0,
    FILE_MODE_WRITE = 1,      // create or truncate
    FILE_MODE_READ_WRITE = 2, // an existing file
    FILE_MODE_APPEND = 3,
};

enum FileOrigin_t : uint32_t
{
    FILE_ORIGIN_CURRENT = 0,
    FILE_ORIGIN_END = 1,
    FILE_ORIGIN_BEGIN = 2,
};

// Each program has one of each, set before its client starts; null in a program that has none.
extern Client* gClient;
extern FileSystem_Base* gFileSystem;
extern InputSystem_Base* gInputSystem;
// The render back end (client/backend); set by the host that owns one.
extern RenderSystem_Base* gRenderSystem;
