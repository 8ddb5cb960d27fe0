#pragma once

#include "engine/app/AppFwd.h"
#include "engine/core/Object.h"

namespace Tvr
{
// The editor's export object, as the engine sees it: whether a package is being built and how that
// package limits images. The editor instance holds one; players never do. Images read it when they are
// encoded for a package (ImageAsset::GetRawData).
class PackageBuilder : public Object
{
public:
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
