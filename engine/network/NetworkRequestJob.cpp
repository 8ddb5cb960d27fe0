#include "engine/network/NetworkRequestJob.h"

#include <algorithm>
#include <cstring>

namespace Tvr
{
NetworkRequestJob::~NetworkRequestJob()
{
    // Normally Shutdown has run; a job that never joined a pool still frees its records.
    for (Request* request : mRequests)
    {
        delete request;
    }
    mRequests.clear();
}

void NetworkRequestJob::Init()
{
    Job::Init();
    ScopedObjectMutex lock(mLock);
    mRequestsAdded = 0;
    mTransfersRunning = 0;
    mRequestsCompleted = 0;
    mTransferLimit = kDefaultTransferLimit;
}

void NetworkRequestJob::Shutdown()
{
    std::vector<Request*> requests;
    {
        ScopedObjectMutex lock(mLock);
        requests.swap(mRequests);
        mWaiting.clear();
    }
    // Outside the lock: releasing the records' string handles may delete objects.
    for (Request* request : requests)
    {
        delete request;
    }
}

void NetworkRequestJob::ProcessSingleItem()
{
    ScopedObjectMutex lock(mLock);
    if (mTransfersRunning >= mTransferLimit || mWaiting.empty())
    {
        return;
    }
    const int identifier = mWaiting.front();
    mWaiting.pop_front();
    Request* request = FindRequestLocked(identifier);
    if (request != nullptr)
    {
        StartLocked(request);
    }
}

bool NetworkRequestJob::Done() const
{
    ScopedObjectMutex lock(mLock);
    if (IsAborted() || mRequestsCompleted >= static_cast<int32_t>(mRequests.size()))
    {
        mScheduled = false;
        return true;
    }
    return false;
}

float NetworkRequestJob::PrecentComplete() const
{
    ScopedObjectMutex lock(mLock);
    if (mRequests.empty())
    {
        return 1.0f;
    }
    return static_cast<float>(mRequestsCompleted) / static_cast<float>(mRequests.size());
}

void NetworkRequestJob::MarkRequestComplete(int identifier)
{
    ScopedObjectMutex lock(mLock);
    --mTransfersRunning;
    ++mRequestsCompleted;
    Request* request = FindRequestLocked(identifier);
    if (request == nullptr)
    {
        return;
    }
    if (request->responseRefused)
    {
        request->status = 0;
        request->response.clear();
        request->responseHeaders.clear();
    }
    request->complete.store(true, std::memory_order_release);
    CleanUpCompletedRequest(request);
    if (request->callback != nullptr)
    {
        const uint8_t* bytes = request->response.empty() ? nullptr : request->response.data();
        request->callback(identifier, bytes, request->response.size(), request->user);
    }
}

int NetworkRequestJob::AddRequest(const Handle<StringObject>& url, const HeaderItems& headers,
                                  const Handle<StringObject>& body, CompletionCallback callback, void* user,
                                  bool synchronous, const Handle<StringObject>& cookies)
{
    Request* request = new Request();
    request->url = url;
    request->callback = callback;
    request->user = user;
    request->synchronous = synchronous;
    request->headers = headers;
    request->body = body;
    request->cookies = cookies;
    request->kind = body.Valid() ? RequestKind::TextBody : RequestKind::NoBody;
    ScopedObjectMutex lock(mLock);
    return AddRecordLocked(request);
}

int NetworkRequestJob::AddRequest(const Handle<StringObject>& url, CompletionCallback callback, void* user)
{
    return AddRequest(url, HeaderItems(), Handle<StringObject>(), callback, user, false, Handle<StringObject>());
}

int NetworkRequestJob::AddUploadRequest(const Handle<StringObject>& url, const HeaderItems& headers,
                                        const Handle<StringObject>& filePath, uint64_t offset, uint64_t length,
                                        CompletionCallback callback, void* user)
{
    Request* request = new Request();
    request->url = url;
    request->callback = callback;
    request->user = user;
    request->headers = headers;
    request->kind = RequestKind::FileRangeUpload;
    request->uploadPath = filePath;
    request->uploadOffset = offset;
    request->uploadLength = length;
    ScopedObjectMutex lock(mLock);
    return AddRecordLocked(request);
}

void NetworkRequestJob::SetResponseLimit(size_t bytes)
{
    ScopedObjectMutex lock(mLock);
    mResponseLimit = bytes;
}

int NetworkRequestJob::AddRecordLocked(Request* request)
{
    const int identifier = static_cast<int>(mRequests.size());
    request->identifier = identifier;
    request->responseLimit = mResponseLimit;
    mRequests.push_back(request);
    ++mRequestsAdded;
    if (request->synchronous || mTransfersRunning < mTransferLimit)
    {
        StartLocked(request);
    }
    else
    {
        mWaiting.push_back(identifier);
    }
    return identifier;
}

void NetworkRequestJob::StartLocked(Request* request)
{
    request->started = true;
    ++mTransfersRunning;
    MakeRequest(request);
}

NetworkRequestJob::Request* NetworkRequestJob::FindRequestLocked(int identifier) const
{
    if (identifier < 0 || static_cast<size_t>(identifier) >= mRequests.size())
    {
        return nullptr;
    }
    return mRequests[static_cast<size_t>(identifier)];
}

int NetworkRequestJob::GetStatusCode(int identifier) const
{
    ScopedObjectMutex lock(mLock);
    const Request* request = FindRequestLocked(identifier);
    if (request == nullptr || !request->complete.load(std::memory_order_acquire))
    {
        return 0;
    }
    return request->status;
}

void NetworkRequestJob::SetRequestStatus(int identifier, int status)
{
    ScopedObjectMutex lock(mLock);
    Request* request = FindRequestLocked(identifier);
    if (request != nullptr)
    {
        request->status = status;
    }
}

bool NetworkRequestJob::IsRequestComplete(int identifier) const
{
    ScopedObjectMutex lock(mLock);
    const Request* request = FindRequestLocked(identifier);
    return request == nullptr || request->complete.load(std::memory_order_acquire);
}

void NetworkRequestJob::GetResponse(int identifier, const uint8_t*& bytes, size_t& count) const
{
    ScopedObjectMutex lock(mLock);
    const Request* request = FindRequestLocked(identifier);
    if (request == nullptr)
    {
        return;
    }
    // The transfer may still be appending: a running request shows nothing yet.
    if (!request->complete.load(std::memory_order_acquire) || request->response.empty())
    {
        bytes = nullptr;
        count = 0;
        return;
    }
    bytes = request->response.data();
    count = request->response.size();
}

float NetworkRequestJob::GetUploadProgress(int identifier) const
{
    ScopedObjectMutex lock(mLock);
    const Request* request = FindRequestLocked(identifier);
    if (request == nullptr)
    {
        return 0.0f;
    }
    if (request->uploadLength == 0)
    {
        return request->complete.load(std::memory_order_acquire) ? 1.0f : 0.0f;
    }
    const uint64_t uploaded = request->uploaded.load(std::memory_order_acquire);
    const float progress =
        static_cast<float>(static_cast<double>(uploaded) / static_cast<double>(request->uploadLength));
    return std::min(progress, 1.0f);
}

Handle<StringObject> NetworkRequestJob::GetHeaderValue(int identifier, const char* name) const
{
    if (name == nullptr)
    {
        return Handle<StringObject>();
    }
    std::string value;
    {
        ScopedObjectMutex lock(mLock);
        const Request* request = FindRequestLocked(identifier);
        if (request == nullptr || !request->complete.load(std::memory_order_acquire))
        {
            return Handle<StringObject>();
        }
        bool found = false;
        for (size_t i = 0; i + 1 < request->responseHeaders.size(); i += 2)
        {
            if (request->responseHeaders[i] == name)
            {
                value = request->responseHeaders[i + 1];
                found = true;
                break;
            }
        }
        if (!found)
        {
            return Handle<StringObject>();
        }
    }
    return StringObject::CreateFromStdString(value, GetPool());
}

Handle<StringObject> NetworkRequestJob::GetCookies(int identifier) const
{
    std::string cookies;
    bool any = false;
    {
        ScopedObjectMutex lock(mLock);
        const Request* request = FindRequestLocked(identifier);
        if (request == nullptr || !request->complete.load(std::memory_order_acquire))
        {
            return Handle<StringObject>();
        }
        for (size_t i = 0; i + 1 < request->responseHeaders.size(); i += 2)
        {
            if (request->responseHeaders[i] != "Set-Cookie")
            {
                continue;
            }
            const std::string& value = request->responseHeaders[i + 1];
            const size_t semicolon = value.find(';');
            if (semicolon == std::string::npos)
            {
                continue;
            }
            const size_t spaces = value.find_first_not_of(' ');
            // The pair with its ';' and the character after it, shifted by the leading spaces.
            cookies += value.substr(spaces, semicolon + 1);
            any = true;
        }
    }
    if (!any)
    {
        return Handle<StringObject>();
    }
    return StringObject::CreateFromStdString(cookies, GetPool());
}

void NetworkRequestJob::ClearRequest(int identifier)
{
    Request* request = nullptr;
    {
        ScopedObjectMutex lock(mLock);
        request = FindRequestLocked(identifier);
        if (request == nullptr)
        {
            return;
        }
        if (!request->complete.load(std::memory_order_acquire))
        {
            // It will never complete now: count it as done so that the job can finish.
            bool counted = true;
            if (request->started)
            {
                counted = CancelTransfer(request);
                if (counted)
                {
                    --mTransfersRunning;
                }
            }
            else
            {
                mWaiting.erase(std::remove(mWaiting.begin(), mWaiting.end(), identifier), mWaiting.end());
            }
            if (counted)
            {
                ++mRequestsCompleted;
            }
        }
        mRequests[static_cast<size_t>(identifier)] = nullptr;
    }
    delete request;
}

void NetworkRequestJob::ForgetUser(void* user)
{
    ScopedObjectMutex lock(mLock);
    for (Request* request : mRequests)
    {
        if (request != nullptr && request->user == user)
        {
            request->callback = nullptr;
            request->user = nullptr;
        }
    }
}

bool NetworkRequestJob::ClaimScheduling()
{
    ScopedObjectMutex lock(mLock);
    if (mScheduled)
    {
        return false;
    }
    mScheduled = true;
    return true;
}

int32_t NetworkRequestJob::GetRequestsAdded() const
{
    ScopedObjectMutex lock(mLock);
    return mRequestsAdded;
}

int32_t NetworkRequestJob::GetTransfersRunning() const
{
    ScopedObjectMutex lock(mLock);
    return mTransfersRunning;
}

int32_t NetworkRequestJob::GetRequestsCompleted() const
{
    ScopedObjectMutex lock(mLock);
    return mRequestsCompleted;
}

void NetworkRequestJob::HexChar(uint8_t byte, char& high, char& low)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    high = kDigits[byte >> 4];
    low = kDigits[byte & 0x0F];
}

namespace
{
bool IsAsciiAlphanumeric(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string PercentEncode(const char* text, const char* unreserved, bool spaceAsPlus)
{
    std::string result;
    if (text == nullptr)
    {
        return result;
    }
    for (const char* p = text; *p != '\0'; ++p)
    {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (IsAsciiAlphanumeric(c) || std::strchr(unreserved, c) != nullptr)
        {
            result += static_cast<char>(c);
        }
        else if (c == ' ' && spaceAsPlus)
        {
            result += '+';
        }
        else
        {
            char high = 0;
            char low = 0;
            NetworkRequestJob::HexChar(c, high, low);
            result += '%';
            result += high;
            result += low;
        }
    }
    return result;
}
} // namespace

Handle<StringObject> NetworkRequestJob::EncodeURIComponent(const char* text, int pool)
{
    return StringObject::CreateFromStdString(PercentEncode(text, "!'()*-._~", true), pool);
}

Handle<StringObject> NetworkRequestJob::EncodeURI(const char* text, int pool)
{
    return StringObject::CreateFromStdString(PercentEncode(text, "!#$&'()*+,-./:;=?@_~", false), pool);
}

size_t NetworkRequestJob::AppendResponseBytes(Request* request, const char* bytes, size_t count)
{
    if (request == nullptr)
    {
        return 0;
    }
    if (request->responseLimit > 0 &&
        count > request->responseLimit - std::min(request->responseLimit, request->response.size()))
    {
        // Returning less than was offered ends the transfer; what came so far is let go at once.
        request->responseRefused = true;
        std::vector<uint8_t>().swap(request->response);
        return 0;
    }
    request->response.insert(request->response.end(), bytes, bytes + count);
    return count;
}

void NetworkRequestJob::AppendResponseHeaderLine(Request* request, const char* line, size_t length)
{
    if (request == nullptr || line == nullptr)
    {
        return;
    }
    const char* colon = static_cast<const char*>(std::memchr(line, ':', length));
    if (colon == nullptr)
    {
        return;
    }
    const size_t nameLength = static_cast<size_t>(colon - line);
    const size_t rest = length - nameLength - 1;
    // Drop the line's CR LF; the space after the colon stays part of the value.
    const size_t valueLength = rest >= 2 ? rest - 2 : 0;
    request->responseHeaders.emplace_back(line, nameLength);
    request->responseHeaders.emplace_back(colon + 1, valueLength);
}

size_t NetworkRequestJob::ReadUploadBytes(Request* request, char* buffer, size_t capacity)
{
    if (request == nullptr || !request->uploadFile)
    {
        return 0;
    }
    const uint64_t uploaded = request->uploaded.load(std::memory_order_relaxed);
    const uint64_t remaining = uploaded < request->uploadLength ? request->uploadLength - uploaded : 0;
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(capacity, remaining));
    if (wanted == 0)
    {
        return 0;
    }
    const size_t read = std::fread(buffer, 1, wanted, request->uploadFile.Get());
    request->uploaded.fetch_add(read, std::memory_order_release);
    return read;
}
} // namespace Tvr
