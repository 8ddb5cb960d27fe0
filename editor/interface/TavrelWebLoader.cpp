#include "editor/interface/TavrelWebLoader.h"

#include "editor/interface/AccountManager.h"
#include "engine/app/AppRoot.h"
#include "engine/game/Project.h"

#include <cstdio>

namespace Tvr
{
namespace
{
enum FailureReason : int32_t
{
    kNotSignedIn = 1,
    kNoAddress = 2,
    kPackageUnreadable = 3,
    kUnreachable = 7,
};
} // namespace

const char* TavrelWebLoader::GetServiceName()
{
    return Project::GetExportPackageTypeName(Project::ExportPackageType::WebService);
}

void TavrelWebLoader::Init()
{
    mState = kIdle;
    mError = 0;
    mAddress.clear();
    mPackagePath.clear();
    mOnline = true;
    mAddressStatus = kAddressUnchecked;
}

void TavrelWebLoader::Begin(const char* address, const char* packagePath)
{
    mError = 0;
    mOnline = true;
    mAddress = address != nullptr ? address : "";
    mPackagePath = packagePath != nullptr ? packagePath : "";
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<AccountManager> account = root.Valid() ? root->GetAccountManager() : Handle<AccountManager>();
    if (!account.Valid() || !account->IsSignedIn())
    {
        Fail(kNotSignedIn);
    }
    else if (!mAddress.empty())
    {
        mState = kWaitingForExport;
    }
    else
    {
        Fail(kNoAddress);
    }
}

void TavrelWebLoader::Continue()
{
    if (mState != kWaitingForExport)
    {
        return;
    }
    long size = 0;
    if (FILE* file = std::fopen(mPackagePath.c_str(), "rb"))
    {
        if (std::fseek(file, 0, SEEK_END) == 0)
        {
            size = std::ftell(file);
        }
        std::fclose(file);
    }
    if (size <= 0)
    {
        Fail(kPackageUnreadable);
        return;
    }
    // No publishing client is built into this editor: the service cannot be reached.
    Fail(kUnreachable);
}

void TavrelWebLoader::ExportFailed()
{
    mState = kIdle;
    mError = 0;
}

void TavrelWebLoader::CheckAddressAvailability(const char* /*address*/)
{
    mAddressStatus = kAddressUnreachable;
}

void TavrelWebLoader::ClearFinished()
{
    if (mState == kPublished || mState == kFailed)
    {
        mState = kIdle;
        mError = 0;
    }
}

std::string TavrelWebLoader::GetAddressStatusText() const
{
    switch (mAddressStatus)
    {
    case kAddressChecking:
        return "Checking...";
    case kAddressAvailable:
        return "That address is available.";
    case kAddressTaken:
        return "That address is already taken. Choose another.";
    case kAddressReserved:
        return "That address is reserved. Choose another.";
    case kAddressUnreachable:
        return std::string("Could not reach ") + GetServiceName() + ". Check your internet connection.";
    default:
        return "";
    }
}

std::string TavrelWebLoader::GetErrorText() const
{
    switch (mError)
    {
    case kNotSignedIn:
        return "Sign in to Tavrel before publishing.";
    case kNoAddress:
        return "Set an address for this game in Project Settings before publishing.";
    case kPackageUnreadable:
        return "The exported package could not be read.";
    case kUnreachable:
        return std::string("Could not reach ") + GetServiceName() + ". Check your internet connection.";
    default:
        return "";
    }
}

std::string TavrelWebLoader::GetOfflineNotice() const
{
    if (mState != kPublished || mOnline)
    {
        return "";
    }
    return std::string("Uploaded, but this game is offline so nobody can reach it yet. Change its status on ") +
           GetServiceName() + " to put it back.";
}

std::string TavrelWebLoader::GetStageText() const
{
    switch (mState)
    {
    case kContacting:
        return std::string("Contacting ") + GetServiceName() + "...";
    case kUploading:
        return "Uploading...";
    case kUnpacking:
        return "Unpacking on the server...";
    case kGoingLive:
        return "Going live...";
    default:
        return "";
    }
}

void TavrelWebLoader::Fail(int32_t reason)
{
    mError = reason;
    mState = kFailed;
}
} // namespace Tvr
