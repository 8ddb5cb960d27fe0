// The account's token in a real Secret Service: a private session bus with gnome-keyring's daemon, started
// by run-with-keyring.sh (the test is skipped elsewhere). A signed-in account written through the editor's
// preferences puts its token into the keyring, where secret-tool finds it, and nowhere in the clear: not in
// "tavrel.prefs", not in the keyring's own files. A second store reads it back; sign-out removes it.
#include "editor/interface/EditorInterface.h"
#include "editor/shell/PreferencesFile.h"
#include "editor/windows/CredentialStore.h"
#include "tests/editor/EditorInstanceFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace Tvr::Test
{
namespace
{
std::string OutputOf(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
        {
            out += buffer;
        }
        pclose(pipe);
    }
    return out;
}

// Whether any file under the folder holds the text.
bool AnyFileHolds(const std::filesystem::path& folder, const std::string& text)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
    {
        if (!entry.is_regular_file(error))
        {
            continue;
        }
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (bytes.find(text) != std::string::npos)
        {
            return true;
        }
    }
    return false;
}
} // namespace

class SecretServiceTest : public EditorInstanceTest
{
protected:
    void SetUp() override
    {
        const char* keyring = std::getenv("TVR_TEST_KEYRING");
        if (keyring == nullptr || keyring[0] == '\0')
        {
            GTEST_SKIP() << "runs under run-with-keyring.sh";
        }
        mKeyring = keyring;
        EditorInstanceTest::SetUp();
    }
    std::filesystem::path mKeyring;
};

TEST_F(SecretServiceTest, TheTokenLivesInTheKeyringOnly)
{
    const std::string token = "tok-9d3e71aa52";
    std::unique_ptr<CredentialStore> store = CreateSecretServiceStore();
    ASSERT_NE(nullptr, store) << "no Secret Service answers on the private bus";
    SetAccountCredentials(true, token.c_str(), "author@example.com");
    MakeTestFolder("tvr-keyring");
    const std::string path = (mFolder / "tavrel.prefs").string();
    WritePreferencesFile(path, PreferenceValues(), store.get());

    EXPECT_EQ(token, OutputOf("secret-tool lookup service publishing"));
    EXPECT_FALSE(AnyFileHolds(mFolder, token));
    EXPECT_FALSE(AnyFileHolds(mKeyring, token));

    // The next start: a new store asks the service, and the preferences restore the account from it.
    SetAccountCredentials(false, nullptr, nullptr);
    std::unique_ptr<CredentialStore> next = CreateSecretServiceStore();
    ASSERT_NE(nullptr, next);
    ASSERT_TRUE(ReadPreferencesFile(path, PreferenceValues(), next.get()));
    bool signedIn = false;
    const char* read = nullptr;
    const char* email = nullptr;
    GetAccountCredentials(signedIn, read, email);
    EXPECT_TRUE(signedIn);
    EXPECT_STREQ(token.c_str(), read);

    SignOut();
    WritePreferencesFile(path, PreferenceValues(), next.get());
    EXPECT_EQ("", OutputOf("secret-tool lookup service publishing"));
}
} // namespace Tvr::Test
