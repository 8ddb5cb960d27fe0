#include "editor/windows/CredentialStore.h"

#include "engine/core/Log.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <filesystem>

namespace Tvr
{
bool MemoryCredentialStore::Load(std::string& token)
{
    if (!mHasToken)
    {
        return false;
    }
    token = mToken;
    return true;
}

void MemoryCredentialStore::Store(const std::string& token)
{
    mToken = token;
    mHasToken = true;
}

void MemoryCredentialStore::Remove()
{
    mToken.clear();
    mHasToken = false;
}

namespace
{
const SecretSchema& AccountSchema()
{
    static const SecretSchema schema = []
    {
        SecretSchema made{};
        made.name = "org.tavrel.Editor.Account";
        made.flags = SECRET_SCHEMA_NONE;
        made.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return made;
    }();
    return schema;
}

constexpr const char* kService = "publishing";

// libsecret's own error texts name the bus and the service, never the secret.
void LogError(const char* what, GError* error)
{
    TVR_LOG_MESSAGE("Credential store: %s failed: %s", what, error != nullptr ? error->message : "unknown error");
    if (error != nullptr)
    {
        g_error_free(error);
    }
}

// A session bus to ask: without one, GLib would try to launch a bus of its own, which outlives the editor.
bool HasSessionBus()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && address[0] != '\0')
    {
        return true;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    return runtime != nullptr && runtime[0] != '\0' &&
           std::filesystem::exists(std::filesystem::path(runtime) / "bus", ignored);
}

class SecretServiceStore : public CredentialStore
{
public:
    // Asks the service once; false when it does not answer.
    bool Probe()
    {
        GError* error = nullptr;
        gchar* found = secret_password_lookup_sync(&AccountSchema(), nullptr, &error, "service", kService, nullptr);
        if (error != nullptr)
        {
            LogError("lookup", error);
            return false;
        }
        mHasToken = found != nullptr;
        mToken = found != nullptr ? found : "";
        secret_password_free(found);
        return true;
    }

    bool Load(std::string& token) override
    {
        if (!mHasToken)
        {
            return false;
        }
        token = mToken;
        return true;
    }

    void Store(const std::string& token) override
    {
        if (mHasToken && token == mToken)
        {
            return;
        }
        GError* error = nullptr;
        secret_password_store_sync(&AccountSchema(), SECRET_COLLECTION_DEFAULT, "Tavrel publishing account",
                                   token.c_str(), nullptr, &error, "service", kService, nullptr);
        if (error != nullptr)
        {
            // The running editor keeps the token; the next start finds the account signed out.
            LogError("store", error);
        }
        mToken = token;
        mHasToken = true;
    }

    void Remove() override
    {
        if (!mHasToken)
        {
            return;
        }
        GError* error = nullptr;
        secret_password_clear_sync(&AccountSchema(), nullptr, &error, "service", kService, nullptr);
        if (error != nullptr)
        {
            LogError("removal", error);
        }
        mToken.clear();
        mHasToken = false;
    }

private:
    bool mHasToken = false;
    std::string mToken;
};
} // namespace

std::unique_ptr<CredentialStore> CreateSecretServiceStore()
{
    if (!HasSessionBus())
    {
        return nullptr;
    }
    auto store = std::make_unique<SecretServiceStore>();
    if (!store->Probe())
    {
        return nullptr;
    }
    return store;
}

CredentialStore& GetEditorCredentialStore()
{
    static std::unique_ptr<CredentialStore> store = []
    {
        std::unique_ptr<CredentialStore> made = CreateSecretServiceStore();
        if (made == nullptr)
        {
            TVR_LOG_MESSAGE("Credential store: no Secret Service answers; the account's token is kept in memory "
                            "until the editor closes");
            made = std::make_unique<MemoryCredentialStore>();
        }
        return made;
    }();
    return *store;
}
} // namespace Tvr
