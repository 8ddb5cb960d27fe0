/*
 * Publishes an exported package to the web service as a chain of requests, with at most one
 * publishing request held at a time in mRequest. Begin records the run, Continue starts it once
 * the package exists, and HandlePublishReply, called repeatedly, passes each finished reply to
 * HandleReply, which picks the next step from mState: ask for the stored offset, upload chunks,
 * create a version, publish it. Failures end the run with a reason that GetErrorText words. The
 * address availability check shares Send but keeps its own request and status, so it can run
 * beside a publish.
 */
#include "editor/interface/TavrelWebLoader.h"

#include "editor/engine_ext/Editor.h"
#include "editor/interface/AccountManager.h"
#include "editor/interface/OnlineReply.h"
#include "editor/interface/OnlineServiceSettings.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Log.h"
#include "engine/game/Project.h"
#include "engine/network/NetworkManager.h"
#include "engine/setup/HostInterface.h"

#include <sys/stat.h>

#include <cinttypes>
#include <cstdio>

namespace Tvr
{
namespace
{
// Stored in mError, where 0 means no failure. GetErrorText turns each value into the text shown,
// so a new reason needs a case there too; without one the text is empty.
enum FailureReason : int32_t
{
    kNotSignedIn = 1,
    kNoAddress = 2,
    kPackageUnreadable = 3,
    kAddressTakenByOther = 4,
    kPackageRejected = 5,
    kUnexpectedReply = 6,
    kUnreachable = 7,
    kUnderReview = 8,
};

Handle<NetworkManager> NetworkOf(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetNetworkManager() : Handle<NetworkManager>();
}

// One path segment: the address and the version come from the project and the service, and a '/', '?' or
// '#' in them would send the request somewhere else.
std::string PathSegment(const std::string& text)
{
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (const char c : text)
    {
        // Bytes above 127 are negative where char is signed, and shifting one would index outside
        // kHex.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.' || byte == '~';
        if (plain)
        {
            out += c;
        }
        else
        {
            // Each byte is escaped by itself: '/' is 0x2F and becomes "%2F", a space becomes
            // "%20", and a UTF-8 "é" becomes "%C3%A9".
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}
} // namespace

const char* TavrelWebLoader::GetServiceName()
{
    return Project::GetExportPackageTypeName(Project::ExportPackageType::WebService);
}

// The stamp is the package's identity during a run: Continue takes one, and later steps compare a
// fresh one with it to notice a rewritten file without reading its contents. An empty path, a
// failed stat or anything but a regular file returns the stamp unfilled.
TavrelWebLoader::FileStamp TavrelWebLoader::StampOf(const std::string& path)
{
    FileStamp stamp;
    struct stat info
    {
    };
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    {
        return stamp;
    }
    stamp.exists = true;
    stamp.size = static_cast<uint64_t>(info.st_size);
    stamp.modifiedSeconds = static_cast<int64_t>(info.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = static_cast<int64_t>(info.st_mtim.tv_nsec);
    return stamp;
}

void TavrelWebLoader::Init()
{
    mState = kIdle;
    mError = 0;
    mRequest = -1;
    mAddress.clear();
    mPackagePath.clear();
    mVersion.clear();
    mPageAddress.clear();
    mPackageSize = 0;
    mConfirmedOffset = 0;
    mChunkStart = 0;
    mChunkLength = 0;
    mOnline = true;
    mServiceState.clear();
    mAddressCheckRequest = -1;
    mAddressStatus = kAddressUnchecked;
    mCheckedAddress.clear();
}

void TavrelWebLoader::Shutdown()
{
    // Both requests are given back to the network manager, and the identifiers are then reset so
    // that neither is released twice.
    ReleaseRequest(mRequest);
    ReleaseRequest(mAddressCheckRequest);
    mRequest = -1;
    mAddressCheckRequest = -1;
}

void TavrelWebLoader::ReleaseRequest(int request)
{
    // -1 marks "no request" throughout this class, so callers may release without checking first.
    if (request < 0)
    {
        return;
    }
    if (Handle<NetworkManager> network = NetworkOf(GetPool()); network.Valid())
    {
        network->ClearRequest(request);
    }
}

void TavrelWebLoader::Begin(const char* address, const char* packagePath)
{
    // A run still under way lets go of its request: its reply would be read as this run's.
    ReleaseRequest(mRequest);
    mError = 0;
    mRequest = -1;
    mConfirmedOffset = 0;
    mPackageSize = 0;
    mOnline = true;
    mServiceState.clear();
    mStalledConflicts = 0;
    mAddress = address != nullptr ? address : "";
    mPackagePath = packagePath != nullptr ? packagePath : "";
    mPageAddress = OnlineServiceSettings::GetWebServiceAddress() + "/p/" + PathSegment(mAddress) + "/";
    mVersion.clear();
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<AccountManager> account = root.Valid() ? root->GetAccountManager() : Handle<AccountManager>();
    // Sign-in is checked before the address, so someone signed out with no address set is told to
    // sign in first.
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
    // Only a run that Begin accepted goes on; after a refused Begin the state is kFailed and a
    // finished export starts no upload.
    if (mState != kWaitingForExport)
    {
        return;
    }
    // Taken once here and then left alone: every chunk must come from the file as it is at this
    // moment.
    mPackageStamp = StampOf(mPackagePath);
    if (!mPackageStamp.exists || mPackageStamp.size == 0)
    {
        Fail(kPackageUnreadable);
        return;
    }
    mPackageSize = mPackageStamp.size;
    if (Handle<Editor> editor = Editor::GetForEditorRoot(); editor.Valid())
    {
        editor->BeginProgress("Publishing");
    }
    // Asking first lets an upload that broke off earlier resume: if the service already holds 40
    // of 100 bytes, sending starts at byte 40.
    QueryUploadOffset();
}

void TavrelWebLoader::ExportFailed()
{
    // Relies on the order of the state values, with kWaitingForExport first and kGoingLive last
    // among the running ones.
    if (mState >= kWaitingForExport && mState <= kGoingLive)
    {
        EndProgress();
    }
    ReleaseRequest(mRequest);
    mState = kIdle;
    mError = 0;
    mRequest = -1;
}

// Appends names and values alternately, two entries to a header, so anything added later must keep
// the pairs. Returns false and adds nothing when no one is signed in.
bool TavrelWebLoader::AddPublishHeaders(std::vector<Handle<StringObject>>& headers) const
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<AccountManager> account = root.Valid() ? root->GetAccountManager() : Handle<AccountManager>();
    if (!account.Valid() || !account->IsSignedIn())
    {
        return false;
    }
    const int pool = GetPool();
    headers.push_back(StringObject::CreateFromCString("Authorization", pool));
    headers.push_back(StringObject::CreateFromCString(("Bearer " + account->GetToken()).c_str(), pool));
    headers.push_back(StringObject::CreateFromCString("Content-Type", pool));
    headers.push_back(StringObject::CreateFromCString("application/json", pool));
    return true;
}

// Returns the request identifier, or -1 when nothing was sent: no network, no sign-in, or a base
// address that may not carry the token. Callers pass the path with its leading '/' and with its
// variable parts already escaped.
int TavrelWebLoader::Send(const std::string& path, const char* body)
{
    std::vector<Handle<StringObject>> headers;
    Handle<NetworkManager> network = NetworkOf(GetPool());
    const std::string& base = OnlineServiceSettings::GetWebServiceAddress();
    if (!network.Valid() || !AddPublishHeaders(headers))
    {
        return -1;
    }
    // Tested on each send, because the service address can be replaced between two steps. An empty
    // address fails here too.
    if (!OnlineServiceSettings::MayCarryToken(base))
    {
        TVR_LOG_MESSAGE("Publishing: the service address \"%s\" is neither https nor this machine; nothing was sent",
                        base.c_str());
        return -1;
    }
    const Handle<StringObject> text =
        body != nullptr ? StringObject::CreateFromCString(body, GetPool()) : Handle<StringObject>();
    return network->MakeAsyncRequest((base + path).c_str(), headers, text);
}

// Called at the start of each step because the sign-in can end during a long upload. Send would
// only answer -1 then, which Sent reports as kUnreachable; testing here gives kNotSignedIn
// instead. The headers it builds are thrown away.
bool TavrelWebLoader::CanSend()
{
    std::vector<Handle<StringObject>> headers;
    if (AddPublishHeaders(headers))
    {
        return true;
    }
    // Reads the old state, so it has to come before mState is overwritten.
    if (mState != kIdle && mState != kWaitingForExport)
    {
        EndProgress();
    }
    mState = kFailed;
    mError = kNotSignedIn;
    mRequest = -1;
    return false;
}

void TavrelWebLoader::Sent(int request)
{
    if (request < 0)
    {
        // Nothing left the editor: no network, or an address a token may not travel to.
        Fail(kUnreachable);
        return;
    }
    mRequest = request;
}

void TavrelWebLoader::QueryUploadOffset()
{
    if (!CanSend())
    {
        return;
    }
    // Set before sending: if Sent has to fail the run, Fail sees a state past kWaitingForExport
    // and closes the progress display.
    mState = kContacting;
    // The largest 64-bit number has 20 digits, so 32 characters hold it with its terminator.
    char query[32];
    std::snprintf(query, sizeof(query), "%" PRIu64, mPackageSize);
    Sent(Send("/upload/" + PathSegment(mAddress) + "/offset?total=" + query, nullptr));
}

void TavrelWebLoader::UploadPackageChunk()
{
    if (!CanSend())
    {
        return;
    }
    // The package changed or went away since the export: its bytes would not add up to one package.
    if (!(StampOf(mPackagePath) == mPackageStamp))
    {
        Fail(kPackageUnreadable);
        return;
    }
    mChunkStart = mConfirmedOffset;
    // The last chunk is whatever is left. With 10 bytes and a limit of 4 the chunks are 4, 4 and
    // 2. Callers come here only while mConfirmedOffset is below mPackageSize, so the subtraction
    // cannot wrap.
    mChunkLength = std::min(mPackageSize - mConfirmedOffset, mChunkLimit);
    mState = kUploading;
    std::vector<Handle<StringObject>> headers;
    Handle<NetworkManager> network = NetworkOf(GetPool());
    const std::string& base = OnlineServiceSettings::GetWebServiceAddress();
    if (!network.Valid() || !AddPublishHeaders(headers) || !OnlineServiceSettings::MayCarryToken(base))
    {
        Fail(kUnreachable);
        return;
    }
    char range[96];
    // The end of a Content-Range is inclusive, hence the minus one: 4 bytes from offset 4 of 10
    // give "bytes 4-7/10". A chunk of no bytes could not be written this way.
    std::snprintf(range, sizeof(range), "bytes %" PRIu64 "-%" PRIu64 "/%" PRIu64, mChunkStart,
                  mChunkStart + mChunkLength - 1, mPackageSize);
    headers.push_back(StringObject::CreateFromCString("Content-Range", GetPool()));
    headers.push_back(StringObject::CreateFromCString(range, GetPool()));
    Sent(network->UploadFileRange((base + "/upload/" + PathSegment(mAddress)).c_str(), headers, mPackagePath.c_str(),
                                  mChunkStart, mChunkLength));
}

void TavrelWebLoader::CreatePackageVersion()
{
    if (!CanSend())
    {
        return;
    }
    // Reached once the service has confirmed the whole package; its reply carries the version that
    // PublishPackageVersion needs.
    mState = kUnpacking;
    Sent(Send("/packages/" + PathSegment(mAddress) + "/versions", "{}"));
}

void TavrelWebLoader::PublishPackageVersion()
{
    if (!CanSend())
    {
        return;
    }
    mState = kGoingLive;
    Sent(Send("/publish/" + PathSegment(mAddress) + "/" + PathSegment(mVersion), "{}"));
}

float TavrelWebLoader::GetPublishProgress() const
{
    switch (mState)
    {
    case kUploading:
    {
        // Guards the division below.
        if (mPackageSize == 0)
        {
            return 0.0f;
        }
        double sent = static_cast<double>(mConfirmedOffset);
        if (mRequest >= 0)
        {
            Handle<NetworkManager> network = NetworkOf(GetPool());
            if (network.Valid())
            {
                // Counts the bytes of the chunk under way as well. With a package of 100, a chunk
                // of 20 from 40 and half of it sent, that is 40 + 20 * 0.5 = 50, shown as 0.5.
                // Between requests only the confirmed bytes count.
                sent = static_cast<double>(mChunkStart) +
                       static_cast<double>(mChunkLength) * static_cast<double>(network->GetUploadProgress(mRequest));
            }
        }
        return static_cast<float>(std::min(1.0, sent / static_cast<double>(mPackageSize)));
    }
    // All bytes have arrived by now, so the bar stays full while the service works.
    case kUnpacking:
    case kGoingLive:
        return 1.0f;
    default:
        return 0.0f;
    }
}

void TavrelWebLoader::SetPublishStage()
{
    if (Handle<Editor> editor = Editor::GetForEditorRoot(); editor.Valid())
    {
        editor->SetProgress(GetStageText().c_str(), GetPublishProgress());
    }
}

void TavrelWebLoader::HandlePublishReply()
{
    // Comes before the state test so that address checks are answered while no publish is running.
    HandleAvailabilityReply();
    if (mState < kContacting || mState > kGoingLive)
    {
        return;
    }
    SetPublishStage();
    Handle<NetworkManager> network = NetworkOf(GetPool());
    if (mRequest < 0 || !network.Valid() || !network->IsRequestComplete(mRequest))
    {
        return;
    }
    const int request = mRequest;
    // Cleared before the reply is handled, because HandleReply may send the next request and store
    // its identifier here; clearing afterwards would lose it.
    mRequest = -1;
    // The status and body are copied out before ClearRequest gives the request up.
    const OnlineReply reply(*network, request);
    network->ClearRequest(request);
    HandleReply(reply.GetStatus(), reply.GetBody());
}

// Tests what applies to any step first (changed package, no connection, sign-in, refused access)
// and only then the step that mState names. Each path either fails the run, sends the next request
// or finishes, so one reply moves the run by one step.
void TavrelWebLoader::HandleReply(int status, const std::string& body)
{
    // A package that changed or went away under a chunk: whatever the service made of the bytes, they no
    // longer belong to the exported package.
    if (mState == kUploading && !(StampOf(mPackagePath) == mPackageStamp))
    {
        Fail(kPackageUnreadable);
        return;
    }
    // Status 0 stands for no answer at all, so the body is not looked at.
    if (status == 0)
    {
        Fail(kUnreachable);
        return;
    }
    if (status == 401)
    {
        Fail(kNotSignedIn);
        return;
    }
    if (status == 403)
    {
        // A 403 has two meanings, told apart only by this phrase in the body; without it the
        // address is taken to belong to another account.
        Fail(body.find("under review") != std::string::npos ? kUnderReview : kAddressTakenByOther);
        return;
    }
    const OnlineReply reply(status, body);
    switch (mState)
    {
    case kContacting:
    {
        const auto offset = reply.GetUnsigned("offset");
        if (!offset)
        {
            Fail(kUnexpectedReply);
            return;
        }
        // More than the package holds: the service keeps another package's bytes, so start again.
        mConfirmedOffset = *offset > mPackageSize ? 0 : *offset;
        // A service that already holds all 100 of 100 bytes skips the upload. This also keeps
        // UploadPackageChunk from being asked for an empty range.
        if (mConfirmedOffset == mPackageSize)
        {
            CreatePackageVersion();
        }
        else
        {
            UploadPackageChunk();
        }
        return;
    }
    case kUploading:
    {
        if (status == 409)
        {
            // The service holds another amount than this chunk started from: ask it where to go on. A
            // service that keeps answering so from one place would otherwise hold the run for ever.
            mStalledConflicts = mConflictOffset == mChunkStart ? mStalledConflicts + 1 : 1;
            // Conflicts at 40, 40 and 40 count 1, 2, 3, and one at 60 starts again at 1, so a run
            // that moves on is not stopped. Begin resets the count to 0, so the first conflict of
            // a run counts 1 whatever offset an earlier run left here.
            mConflictOffset = mChunkStart;
            if (mStalledConflicts > kStalledConflictLimit)
            {
                Fail(kUnexpectedReply);
                return;
            }
            QueryUploadOffset();
            return;
        }
        // Any other status leaves this empty, so it fails the same way as a 200 without a usable
        // offset.
        const auto offset = status == 200 ? reply.GetUnsigned("offset") : std::nullopt;
        if (!offset)
        {
            Fail(kUnexpectedReply);
            return;
        }
        // The service's figure is used rather than mChunkStart + mChunkLength, so if it kept only
        // part of a chunk, the next one starts where it stopped.
        mConfirmedOffset = *offset;
        if (mConfirmedOffset < mPackageSize)
        {
            UploadPackageChunk();
        }
        else
        {
            CreatePackageVersion();
        }
        return;
    }
    case kUnpacking:
    {
        if (status == 422)
        {
            Fail(kPackageRejected);
            return;
        }
        const auto version = status == 200 || status == 201 ? reply.GetString("version") : std::nullopt;
        if (!version)
        {
            Fail(kUnexpectedReply);
            return;
        }
        // Stored as received; PublishPackageVersion escapes it when it builds the path.
        mVersion = *version;
        PublishPackageVersion();
        return;
    }
    case kGoingLive:
    {
        if (status != 200)
        {
            Fail(kUnexpectedReply);
            return;
        }
        // Optional: without it mOnline keeps the true that Begin set, and the game counts as
        // reachable.
        if (const auto serving = reply.GetBool("serving"))
        {
            mOnline = *serving;
        }
        if (const auto state = reply.GetString("state"))
        {
            mServiceState = *state;
        }
        FinishPublished();
        return;
    }
    default:
        return;
    }
}

void TavrelWebLoader::FinishPublished()
{
    EndProgress();
    mState = kPublished;
    mRequest = -1;
    // An offline game's page is not opened; GetOfflineNotice explains the situation instead.
    if (mOnline)
    {
        ::OpenURL(mPageAddress.c_str());
    }
}

void TavrelWebLoader::CheckAddressAvailability(const char* address)
{
    const std::string text = address != nullptr ? address : "";
    if (text.empty())
    {
        mAddressStatus = kAddressUnchecked;
        mCheckedAddress.clear();
        return;
    }
    std::vector<Handle<StringObject>> headers;
    // Signed out, the check cannot be made, which is shown as unchecked rather than as an
    // unreachable service.
    if (!AddPublishHeaders(headers))
    {
        mAddressStatus = kAddressUnchecked;
        return;
    }
    // The reply of an older check would answer for another address.
    ReleaseRequest(mAddressCheckRequest);
    mAddressCheckRequest = -1;
    mCheckedAddress = text;
    const int request = Send("/packages/" + PathSegment(text) + "/available", nullptr);
    // Send answers -1 when nothing went out. Storing that value is fine, since
    // HandleAvailabilityReply ignores negative identifiers.
    mAddressStatus = request >= 0 ? kAddressChecking : kAddressUnreachable;
    mAddressCheckRequest = request;
}

void TavrelWebLoader::HandleAvailabilityReply()
{
    Handle<NetworkManager> network = NetworkOf(GetPool());
    if (mAddressCheckRequest < 0 || !network.Valid() || !network->IsRequestComplete(mAddressCheckRequest))
    {
        return;
    }
    const int request = mAddressCheckRequest;
    mAddressCheckRequest = -1;
    const OnlineReply reply(*network, request);
    network->ClearRequest(request);
    // No connection, unreadable JSON and a missing "available" all end up empty and are shown as
    // unreachable.
    const auto available = reply.GetStatus() != 0 ? reply.GetBool("available") : std::nullopt;
    if (!available)
    {
        mAddressStatus = kAddressUnreachable;
    }
    else if (*available)
    {
        mAddressStatus = kAddressAvailable;
    }
    else
    {
        // A missing reason compares unequal to the text, so it counts as taken.
        mAddressStatus = reply.GetString("reason") == "name reserved" ? kAddressReserved : kAddressTaken;
    }
}

void TavrelWebLoader::ClearFinished()
{
    // A run still under way is left untouched; only an ended one goes back to idle.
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
        return std::string("Could not reach ") + GetServiceName() + " to check that address.";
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
    case kAddressTakenByOther:
        return "That address belongs to someone else. Choose another in Project Settings.";
    case kPackageRejected:
        return std::string(GetServiceName()) + " could not read the package.";
    case kUnexpectedReply:
        return std::string(GetServiceName()) + " could not finish publishing. Try again.";
    case kUnreachable:
        return std::string("Could not reach ") + GetServiceName() + ". Check your internet connection.";
    case kUnderReview:
        return std::string("This game is under review at ") + GetServiceName() + " and cannot be updated.";
    default:
        return "";
    }
}

std::string TavrelWebLoader::GetOfflineNotice() const
{
    // Needs both: the publish has finished and the service said it is not serving the game. After
    // ClearFinished the notice is gone as well.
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

void TavrelWebLoader::EndProgress()
{
    if (Handle<Editor> editor = Editor::GetForEditorRoot(); editor.Valid())
    {
        editor->EndProgress();
    }
}

void TavrelWebLoader::Fail(int32_t reason)
{
    // Must look at the old state before kFailed replaces it, since that state decides whether the
    // progress display is ended.
    if (mState != kIdle && mState != kWaitingForExport)
    {
        EndProgress();
    }
    mState = kFailed;
    mError = reason;
    // Only forgets the identifier; HandlePublishReply has already cleared the request whose reply
    // led here.
    mRequest = -1;
}
} // namespace Tvr
