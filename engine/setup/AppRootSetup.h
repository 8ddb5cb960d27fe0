#pragma once
// The engine instances by role, created and set up on request. These belong to the top-level set-up:
// only it knows every manager an instance creates.

#include "engine/app/AppRoot.h"

namespace Tvr
{
// With create set, an instance the role does not have yet is created and set up: a player with a tar
// package storage and a plain-file storage, the editor with its project folder, a play-in-editor player
// sharing the editor's managers. An index outside 0 to 3 gives an empty handle.
Handle<AppRoot> GetPlayerRoot(bool create, int player);
Handle<AppRoot> GetEditorRoot(bool create);
Handle<AppRoot> GetEditorPlayerRoot(bool create, int player);

// Installs the instance hooks (kind registration and engine services at Init, GetAppRoot's instance on
// demand, the session's end at Shutdown). Runs by itself before main wherever this library is linked;
// calling it again changes nothing.
void InstallDefaultInstanceHooks();

// The editor layer's socket transport for play-in-editor player 0 in the "connect over the network" test
// mode; without one every player uses the loopback bus.
void SetSocketTransportFactory(Handle<Transport> (*factory)(int pool));
// The editor layer's stage tool for the editor instance, made right after its selection manager (the
// instance is registered and has its input manager by then); without one the editor instance has none.
void SetEditorFactory(Handle<Editor> (*factory)(int pool));
// The editor layer's own managers (its undo history, its usage statistics) for every editor instance made
// from now on, right after the instance's set-up: opening a project replaces the editor instance, and the
// new one needs them as much as the first.
void SetEditorRootInstaller(void (*install)(const Handle<AppRoot>& root));

// With the store layer, player instances made afterwards get the store platform and transport. The
// stand-in service starts only when told that it succeeds (there is no store client on this system).
void SetSteamLayer(bool enabled, bool serviceStartSucceeds);
} // namespace Tvr
