#include "editor/interface/ExternalDeploymentManager.h"

#include "editor/interface/EditorInterface.h"
#include "editor/interface/StandaloneBuildLoader.h"
#include "editor/interface/TavrelWebLoader.h"
#include "engine/app/AppRoot.h"
#include "engine/app/PackageBuilder.h"
#include "engine/app/PackageStorage.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectTracker.h"
#include "engine/game/Project.h"

#include <filesystem>
#include <system_error>

namespace Tvr
{
namespace
{
Handle<Project> ProjectOf(const Object& object)
{
    Handle<AppRoot> root = AppRoot::GetInstance(object.GetPool());
    return root.Valid() ? root->GetProject() : Handle<Project>();
}
} // namespace

ExternalDeploymentManager::~ExternalDeploymentManager() = default;

void ExternalDeploymentManager::Init()
{
    mStandaloneLoader = Handle<StandaloneBuildLoader>(ObjectTracker::CreateObject<StandaloneBuildLoader>(GetPool()));
    mPublishingLoader = Handle<TavrelWebLoader>(ObjectTracker::CreateObject<TavrelWebLoader>(GetPool()));
}

int32_t ExternalDeploymentManager::GetTargetKind(uint64_t target) const
{
    Handle<Project> project = ProjectOf(*this);
    if (!project.Valid())
    {
        return kPlainExport;
    }
    switch (project->GetExportPackageType(target))
    {
    case Project::ExportPackageType::MacOS:
    case Project::ExportPackageType::Windows:
    case Project::ExportPackageType::Linux:
        return kStandaloneBuild;
    case Project::ExportPackageType::WebService:
        return kWebPublishing;
    default:
        return kPlainExport;
    }
}

void ExternalDeploymentManager::Deploy(const char* location, uint64_t target)
{
    const std::string place = location != nullptr ? location : "";
    // A second export while one runs would reopen scenes under the first and write into its package.
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    const bool building =
        root.Valid() && root->GetPackageBuilder().Valid() && root->GetPackageBuilder()->IsBuildInProgress();
    if (IsDeploying() || building)
    {
        TVR_LOG_ERROR("%s", "An export is already running; the new one was not started");
        return;
    }
    switch (GetTargetKind(target))
    {
    case kWebPublishing:
    {
        const std::string packagePath = place + "/tvr-external-deploy.tvk";
        Handle<Project> project = ProjectOf(*this);
        mPublishingLoader->Begin(project.Valid() ? project->GetExternalDeploymentAddress(target) : "",
                                 packagePath.c_str());
        if (IsWaitingForExport() && !ExportPackage(packagePath.c_str(), target))
        {
            ReportExportFailure();
        }
        break;
    }
    case kStandaloneBuild:
    {
        const std::string packagePath = place + "/data.tvk";
        mStandaloneLoader->Begin(packagePath.c_str(), target);
        if (!ExportPackage(packagePath.c_str(), target))
        {
            ReportExportFailure();
        }
        break;
    }
    default:
        ExportPackage(place.c_str(), target);
        break;
    }
}

bool ExternalDeploymentManager::ExportPackage(const char* packagePath, uint64_t target)
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    // The game starts on the target's own first scene when it has one: that scene is the one packed first.
    const std::string startScene = GetExportStartScene(target);
    if (startScene.empty())
    {
        return false;
    }
    Handle<PackageStorage> storage(ObjectTracker::CreateObject<PackageStorage>(GetPool()));
    if (!storage->SetOutputPackage(packagePath))
    {
        TVR_LOG_ERROR("The package %s could not be created", packagePath != nullptr ? packagePath : "");
        return false;
    }
    Handle<PackageBuilder> builder = root->GetPackageBuilder();
    if (!builder.Valid())
    {
        return false;
    }
    mPackagePath = packagePath;
    builder->BuildPackage(target, startScene.c_str(), Handle<StorageInterface>(storage.Get()), GetPool());
    return true;
}

void ExternalDeploymentManager::ReportExportFailure()
{
    if (mStandaloneLoader->IsExporting())
    {
        mStandaloneLoader->ExportFailed();
    }
    else
    {
        mPublishingLoader->ExportFailed();
    }
}

void ExternalDeploymentManager::Continue(const std::string& warning)
{
    if (!warning.empty())
    {
        TVR_LOG_ERROR("%s", warning.c_str());
    }
    if (mStandaloneLoader->IsExporting())
    {
        mStandaloneLoader->Continue(warning);
    }
    else
    {
        mPublishingLoader->Continue();
    }
}

void ExternalDeploymentManager::CancelExport()
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (root.Valid() && root->GetPackageBuilder().Valid() && root->GetPackageBuilder()->IsBuildInProgress())
    {
        root->GetPackageBuilder()->CancelPackageBuild();
    }
}

void ExternalDeploymentManager::ExportCancelled()
{
    std::error_code ignored;
    std::filesystem::remove(mPackagePath, ignored);
    if (mStandaloneLoader->IsExporting())
    {
        mStandaloneLoader->Cancelled();
    }
    else
    {
        mPublishingLoader->ExportFailed();
    }
    TVR_LOG_MESSAGE("The export into %s was cancelled", mPackagePath.c_str());
}

void ExternalDeploymentManager::ExportRefused(const std::string& why)
{
    std::error_code ignored;
    std::filesystem::remove(mPackagePath, ignored);
    TVR_LOG_ERROR("%s", why.c_str());
    if (mStandaloneLoader->IsExporting())
    {
        mStandaloneLoader->Refuse(why.c_str());
        return;
    }
    mPublishingLoader->ExportFailed();
    mRefusal = why;
}

void ExternalDeploymentManager::Update()
{
    mStandaloneLoader->UpdateStatus();
    mPublishingLoader->HandlePublishReply();
}

bool ExternalDeploymentManager::NeedsAttention() const
{
    return mStandaloneLoader->HasFailed() || mPublishingLoader->GetState() == TavrelWebLoader::kFailed ||
           !mPublishingLoader->GetOfflineNotice().empty() || !mRefusal.empty();
}

std::string ExternalDeploymentManager::GetStatusText() const
{
    if (!mRefusal.empty())
    {
        return mRefusal;
    }
    if (mStandaloneLoader->HasFailed())
    {
        return mStandaloneLoader->GetErrorText();
    }
    if (mPublishingLoader->GetState() == TavrelWebLoader::kFailed)
    {
        return mPublishingLoader->GetErrorText();
    }
    return mPublishingLoader->GetOfflineNotice();
}

void ExternalDeploymentManager::Reset()
{
    if (!mRefusal.empty())
    {
        mRefusal.clear();
    }
    else if (mStandaloneLoader->HasFailed())
    {
        mStandaloneLoader->ClearFailure();
    }
    else
    {
        mPublishingLoader->ClearFinished();
    }
}

void ExternalDeploymentManager::CheckAddress(const char* address)
{
    mPublishingLoader->CheckAddressAvailability(address);
}

bool ExternalDeploymentManager::IsAddressUnavailable() const
{
    return mPublishingLoader->IsAddressUnavailable();
}

std::string ExternalDeploymentManager::GetAddressStatusText() const
{
    return mPublishingLoader->GetAddressStatusText();
}

void ExternalDeploymentManager::FinishNotarization(bool success, const char* message)
{
    mStandaloneLoader->NotarizationFinished(success, message);
}

bool ExternalDeploymentManager::IsDeploying() const
{
    return mStandaloneLoader->IsBusy() || mPublishingLoader->IsBusy();
}

bool ExternalDeploymentManager::IsWaitingForExport() const
{
    return mStandaloneLoader->IsExporting() || mPublishingLoader->GetState() == TavrelWebLoader::kWaitingForExport;
}

float ExternalDeploymentManager::GetPublishProgress() const
{
    return mPublishingLoader->GetPublishProgress();
}

std::string ExternalDeploymentManager::GetStatusLine() const
{
    const std::string line = mStandaloneLoader->GetStatusLine();
    return line.empty() ? mPublishingLoader->GetStageText() : line;
}
} // namespace Tvr
