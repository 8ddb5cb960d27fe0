#pragma once
// The engine instance and what it needs before any manager above it exists. Everything above the core
// may include this folder; it includes nothing but the core.
//   AppRoot                      one engine instance: its pool and its managers (AppRoot.h), the player
//                                pools, the current-pool stack
//   StorageInterface             where an instance reads and writes files
//     GenericStorage             plain files
//       PackageStorage           a tar package, with plain files beside it
//   Tar, TarIndex                the package format and its index
//   ScreenEffects                screen fades
//   HostCallbacks                what the engine asks of its host
//   LoopbackBus                  the in-process bus of play-in-editor players' transports
//   NetworkSimulator             the bus's seeded delay and loss
//   PackageBuilder               the editor's export in progress, as images see it

#include <cstdint>

// How an export package limits its images.
struct ExportQualitySettings
{
    bool clampImages = false;
    // The largest image side in pixels when clamping; 0 is not set.
    uint32_t maxImageDimension = 0;
};

namespace Tvr
{
class AppRoot;
class StorageInterface;
class GenericStorage;
class PackageStorage;
class TarIndex;
class ScreenEffects;
struct HostCallbacks;
class LoopbackBus;
class NetworkSimulator;
class PackageBuilder;
} // namespace Tvr
