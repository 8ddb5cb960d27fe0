#pragma once
// A reply of the editor's online services, read once its request completed: the status, the body and the
// body parsed as a JSON object (RapidJSON). Main thread only.

#include <rapidjson/document.h>

#include <cstdint>
#include <optional>
#include <string>

namespace Tvr
{
class NetworkManager;

class OnlineReply
{
public:
    // Copies the status and the body of the completed request.
    OnlineReply(const NetworkManager& network, int request);
    OnlineReply(int status, std::string body);

    int GetStatus() const { return mStatus; }
    const std::string& GetBody() const { return mBody; }
    // The body as a JSON object; false for an empty body, unreadable JSON or another kind of value.
    bool IsObject() const { return mIsObject; }
    // Members of the object; nothing when missing or of another type.
    std::optional<std::string> GetString(const char* name) const;
    std::optional<bool> GetBool(const char* name) const;
    std::optional<int64_t> GetInt(const char* name) const;
    // A whole number from 0 up that fits 64 bits.
    std::optional<uint64_t> GetUnsigned(const char* name) const;

private:
    void Parse();
    const rapidjson::Value* Member(const char* name) const;

    int mStatus = 0;
    std::string mBody;
    rapidjson::Document mDocument;
    bool mIsObject = false;
};
} // namespace Tvr
