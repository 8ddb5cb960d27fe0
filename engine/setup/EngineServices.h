#pragma once
// The folders below the engine instance reach scenes, objects, the project, assets and the debug log
// through hook tables (variable scopes, list services, debug-manager services, the expression error
// reporter). InstallEngineServices fills them with the real lookups through AppRoot::GetInstance(pool).

#include "engine/core/Handle.h"

namespace Tvr
{
class AppRoot;

// Runs at every engine instance's Init, on the main thread. A table that already holds an entry (a test's
// own installation, or an earlier call) is left exactly as it is; an empty one gets the real accessors.
// The expression error reporter is installed once per process.
void InstallEngineServices();
} // namespace Tvr
