#pragma once
// The folders below the engine instance reach scenes, objects, the project, assets and the debug log
// through hook tables (variable scopes, list services, debug-manager services, the expression error
// reporter). InstallEngineServices fills them with the real lookups through AppRoot::GetInstance(pool).

#include "engine/core/Handle.h"

namespace Tvr
{
class AppRoot;
class VariableDatabase;

// Runs at every engine instance's Init, on the main thread, and always installs the real tables, replacing
// whatever was there: a test installs its own after creating its instances (tests/support's scoped
// installers put the earlier tables back). The expression error reporter is installed once per process.
void InstallEngineServices();
// The editor layer's copy of the scene variables kept with its copied objects, which pasted value
// references follow by name; without a source there is none.
void SetCopiedSceneVariablesSource(Handle<VariableDatabase> (*source)(int pool));
} // namespace Tvr
