/*
 * Turns a finished network request, or a status and body already in hand, into values looked up by
 * member name. Both constructors fill mBody first and then run Parse, which settles once whether
 * the body is a JSON object. The getters go through Member and check the type, so a failed
 * request, broken JSON, a missing member and a wrong type come back as the same empty optional.
 */
#include "editor/interface/OnlineReply.h"

#include "engine/network/NetworkManager.h"

namespace Tvr
{
OnlineReply::OnlineReply(const NetworkManager& network, int request)
{
    mStatus = network.GetRequestStatusCode(request);
    const uint8_t* data = network.GetRequestData(request);
    const size_t size = network.GetRequestDataSize(request);
    if (data != nullptr && size > 0)
    {
        mBody.assign(reinterpret_cast<const char*>(data), size);
    }
    Parse();
}

OnlineReply::OnlineReply(int status, std::string body) : mStatus(status), mBody(std::move(body))
{
    Parse();
}

void OnlineReply::Parse()
{
    if (mBody.empty())
    {
        return;
    }
    mDocument.Parse(mBody.data(), mBody.size());
    mIsObject = !mDocument.HasParseError() && mDocument.IsObject();
}

const rapidjson::Value* OnlineReply::Member(const char* name) const
{
    // FindMember may only be called on an object; RapidJSON asserts on an array or a number.
    if (!mIsObject)
    {
        return nullptr;
    }
    const auto found = mDocument.FindMember(name);
    return found != mDocument.MemberEnd() ? &found->value : nullptr;
}

std::optional<std::string> OnlineReply::GetString(const char* name) const
{
    const rapidjson::Value* value = Member(name);
    if (value == nullptr || !value->IsString())
    {
        return std::nullopt;
    }
    // The explicit length keeps a string with an embedded NUL whole.
    return std::string(value->GetString(), value->GetStringLength());
}

std::optional<bool> OnlineReply::GetBool(const char* name) const
{
    const rapidjson::Value* value = Member(name);
    if (value == nullptr || !value->IsBool())
    {
        return std::nullopt;
    }
    return value->GetBool();
}

std::optional<int64_t> OnlineReply::GetInt(const char* name) const
{
    const rapidjson::Value* value = Member(name);
    // -5 passes here but not in GetUnsigned, 18446744073709551615 does the reverse, and 5.0 fails
    // both.
    if (value == nullptr || !value->IsInt64())
    {
        return std::nullopt;
    }
    return value->GetInt64();
}

std::optional<uint64_t> OnlineReply::GetUnsigned(const char* name) const
{
    const rapidjson::Value* value = Member(name);
    if (value == nullptr || !value->IsUint64())
    {
        return std::nullopt;
    }
    return value->GetUint64();
}
} // namespace Tvr
