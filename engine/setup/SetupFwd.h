#pragma once
// The top composition root: the only folder that may include every other engine folder.
//   AppRoot set-up               SharedSetup, SetupForPlayer, SetupForEditor, SetupForPlayerInEditor and the
//                                instances made on demand (GetPlayerRoot, GetEditorRoot, GetEditorPlayerRoot),
//                                defined in AppRootSetup.cpp
//   HostInterface                the functions a host calls (HostInterface.h)
//   EngineServices               fills the hook tables the lower folders reach upward through
//   RegisterTypes                registers every kind: components and import settings (type map),
//                                processors (ProcessorRegistry), asset kinds (AssetKindRegistry)

namespace Tvr
{
struct ProjectInfo;
} // namespace Tvr
