#pragma once
// The export wiring the editor program installs at start (the package builder, the host's deployment start
// and player zip, the assemble-game step on the client), for the tests that export through the host.
#include "editor/interface/EditorInterface.h"
#include "editor/services/EditorPackageBuilder.h"
#include "editor/services/PlayerZip.h"
#include "editor/windows/EditorClient_Windows.h"

namespace ShellTest
{
inline EditorClient_Windows* sExportClient = nullptr;

inline void InstallExportWiring(EditorClient_Windows& client)
{
    Tvr::InstallExportServices();
    EditorClient_Windows::ExportOperations exports;
    exports.startDeployment = &Tvr::StartExternalDeployment;
    exports.updatePlayerZip = &UpdatePlayerZip;
    exports.describeUnstartable = &Tvr::DescribeUnstartableExport;
    EditorClient_Windows::SetExportOperations(exports);
    sExportClient = &client;
    Tvr::SetAssembleGameCallback([](const char* packagePath, uint64_t target, std::string& why)
                                 { return sExportClient->ExportPlayerForTarget(packagePath, target, why); });
}

inline void RemoveExportWiring()
{
    EditorClient_Windows::SetExportOperations({});
    Tvr::SetAssembleGameCallback(nullptr);
    sExportClient = nullptr;
}
} // namespace ShellTest
