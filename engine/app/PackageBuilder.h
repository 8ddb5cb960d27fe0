#pragma once

#include "engine/app/AppFwd.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"

#include <cstdint>

namespace Tvr
{
class StorageInterface;

// The editor's export object, as the engine sees it: whether a package is being built and how that
// package limits images. The editor instance holds one; players never do. Images read it when they are
// encoded for a package (ImageAsset::GetRawData).
class PackageBuilder : public Object
{
public:
    // Starts writing the package of the export target into the storage (the editor's builder does the work
    // over later frames); the engine's own object builds nothing.
    virtual void BuildPackage(uint64_t /*target*/, const char* /*startScenePath*/,
                              const Handle<StorageInterface>& /*storage*/, int /*pool*/)
    {
    }
    // Stops a running build; the deployment is told that the export was cancelled.
    virtual void CancelPackageBuild() {}

    bool IsBuildInProgress() const { return mBuildInProgress; }
    void SetBuildInProgress(bool inProgress) { mBuildInProgress = inProgress; }
    // Copied from the export package being built.
    const ExportQualitySettings& GetExportQualitySettings() const { return mQualitySettings; }
    void SetExportQualitySettings(const ExportQualitySettings& settings) { mQualitySettings = settings; }

private:
    bool mBuildInProgress = false;
    ExportQualitySettings mQualitySettings;
};
} // namespace Tvr
