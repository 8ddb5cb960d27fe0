#pragma once
// Where an exported data package goes: into a standalone game, to the publishing service, or simply into
// the file the author chose. The manager has the package builder write the package and hands the result
// to the loader of the target's kind; the editor shell steps it every frame and shows a failure once.
// Only the editor instance holds one. Main thread only.

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <string>

namespace Tvr
{
class StandaloneBuildLoader;
class TavrelWebLoader;

class ExternalDeploymentManager : public Object
{
public:
    enum TargetKind : int32_t
    {
        kPlainExport = 0,
        kWebPublishing = 1,
        kStandaloneBuild = 2,
    };

    ~ExternalDeploymentManager() override;
    void Init() override;

    int32_t GetTargetKind(uint64_t target) const;
    // A folder for standalone games and publishing, the package file itself for a plain export.
    void Deploy(const char* location, uint64_t target);
    bool ExportPackage(const char* packagePath, uint64_t target);
    void ReportExportFailure();
    // The package build has finished (the builder calls it on the main thread); `warning` names what the
    // package lacks though it was built.
    void Continue(const std::string& warning = std::string());
    // Asks the running package build to stop; the builder then calls ExportCancelled.
    void CancelExport();
    // The build stopped before it was complete: its file is deleted and the loaders go back to idle quietly.
    void ExportCancelled();
    // The build found the game incomplete (a scene it needs cannot be read): its file is deleted and the
    // export fails with the reason, which the shell shows once.
    void ExportRefused(const std::string& why);
    void Update();

    bool NeedsAttention() const;
    std::string GetStatusText() const;
    void Reset();

    void CheckAddress(const char* address);
    bool IsAddressUnavailable() const;
    std::string GetAddressStatusText() const;
    void FinishNotarization(bool success, const char* message);

    bool IsDeploying() const;
    bool IsWaitingForExport() const;
    float GetPublishProgress() const;
    std::string GetStatusLine() const;

    Handle<StandaloneBuildLoader> GetStandaloneLoader() const { return mStandaloneLoader; }
    Handle<TavrelWebLoader> GetPublishingLoader() const { return mPublishingLoader; }

private:
    Handle<StandaloneBuildLoader> mStandaloneLoader;
    Handle<TavrelWebLoader> mPublishingLoader;
    // The package file of the last export that was started.
    std::string mPackagePath;
    // Why the last plain or publishing export was refused, until the shell has shown it (a standalone
    // game's refusal is its loader's failure).
    std::string mRefusal;
};
} // namespace Tvr
