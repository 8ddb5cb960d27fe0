#pragma once
// Where the editor keeps the publishing account's token: the system's secret store (the Secret Service,
// through libsecret) when one answers, else memory for the running editor only. The token is never written
// to a plain file and never logged. Main thread only.

#include <memory>
#include <string>

namespace Tvr
{
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;
    // The stored token; false (token untouched) when there is none.
    virtual bool Load(std::string& token) = 0;
    // Replaces any stored token.
    virtual void Store(const std::string& token) = 0;
    virtual void Remove() = 0;
};

// Keeps the token in this process only.
class MemoryCredentialStore : public CredentialStore
{
public:
    bool Load(std::string& token) override;
    void Store(const std::string& token) override;
    void Remove() override;

private:
    bool mHasToken = false;
    std::string mToken;
};

// The Secret Service's store, or null when no session bus or no Secret Service answers. Its calls block on
// the session bus, so it asks the service once and then answers from what it knows: the editor's reads and
// repeated writes of the same state cost nothing; only a real change (sign-in, sign-out) reaches the service.
std::unique_ptr<CredentialStore> CreateSecretServiceStore();

// The editor's store, made at the first call: the Secret Service's when it answers, else (noted once in
// the log) the memory store. The token then lasts only as long as the editor runs.
CredentialStore& GetEditorCredentialStore();
} // namespace Tvr
