// File > New Asset > Audio Set through the editor's frame: the menu asks through the editor's own save
// browser, typed into and confirmed with host events, and the answer becomes an empty audio set in the
// project, shown in the Project pane.
#include "editor/panes/ProjectPane.h"
#include "engine/app/AppRoot.h"
#include "engine/assets/AudioSetAsset.h"
#include "engine/core/ObjectTracker.h"
#include "tests/editor/ShellFixture.h"

#include <fstream>
#include <iterator>

using namespace ShellTest;
using Tvr::HostPlatform::HostEvent;
using Tvr::HostPlatform::HostEventType;

namespace
{
constexpr int kEnter = 0x0D;
constexpr int kEscape = 0x1B;

class NewAssetTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        Start();
        Frame(3);
    }
    // The menu item chosen; the browser shows from the next frame.
    ImGuiWindow* OpenBrowser()
    {
        RunMenuItem("File/New Asset/Audio Set");
        Frame(2);
        ImGuiWindow* window = ImGui::FindWindowByName("Save As");
        return window != nullptr && window->Active ? window : nullptr;
    }
    bool Choosing() const { return mClient->GetDialogs() != nullptr && mClient->GetDialogs()->IsChoosing(); }
    // Clicks into the browser's name field; with text, replaces what it holds.
    void Name(ImGuiWindow* window, const char* text = nullptr)
    {
        const float y = window->Pos.y + window->Size.y - ImGui::GetFrameHeightWithSpacing() * 2.0f -
                        ImGui::GetTextLineHeightWithSpacing() + 4.0f;
        Click(window->Pos.x + 40.0f, y);
        if (text == nullptr)
        {
            return;
        }
        Chord({kControl}, 'A');
        HostEvent typed;
        typed.type = HostEventType::TextInput;
        typed.text = text;
        Send(typed);
        Frame();
    }
    void Press(int key)
    {
        Key(key, true);
        Key(key, false);
        Frame();
    }
    std::string File(const char* name) const { return mProject + "/" + name; }
    static std::string ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static ProjectPane& Project() { return *static_cast<ProjectPane*>(Fixed(EditorShell::kProject)); }
};
} // namespace

TEST_F(NewAssetTest, TheNamedFileBecomesAnEmptyAudioSetShownInTheProject)
{
    ImGuiWindow* browser = OpenBrowser();
    ASSERT_NE(nullptr, browser);
    Name(browser, "Footsteps");
    Press(kEnter);
    EXPECT_FALSE(Choosing());

    // Written into the project folder with the extension added, and readable as an audio set.
    const std::string written = ReadAll(File("Footsteps.aset"));
    ASSERT_FALSE(written.empty());
    const Tvr::Handle<Tvr::AudioSetAsset> set(
        Tvr::ObjectTracker::CreateObject<Tvr::AudioSetAsset>(Tvr::GetEditorRoot(false)->GetPool()));
    uint8_t* bytes = new uint8_t[written.size()];
    std::copy(written.begin(), written.end(), bytes);
    set->DecodeRawData(bytes, static_cast<int>(written.size()));
    EXPECT_TRUE(set->Loaded());
    EXPECT_EQ(0, set->GetSoundCount());

    // The Project pane lists it after the refresh and has it selected.
    Frame(2);
    EXPECT_NE(nullptr, FindDirectoryItem(EditorShell::Get().projectTree, "Footsteps.aset"));
    EXPECT_EQ("Footsteps.aset", Project().selectedPath);

    // A name with another extension still makes an audio set.
    browser = OpenBrowser();
    ASSERT_NE(nullptr, browser);
    Name(browser, "Steps.v2");
    Press(kEnter);
    EXPECT_TRUE(std::filesystem::exists(File("Steps.v2.aset")));
}

TEST_F(NewAssetTest, CancelWritesNothingAndAnExistingNameIsAskedAbout)
{
    const auto audioSets = [this]
    {
        int count = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(mProject))
        {
            count += entry.path().extension() == ".aset" ? 1 : 0;
        }
        return count;
    };
    const int before = audioSets();

    // Escape: nothing is written.
    ASSERT_NE(nullptr, OpenBrowser());
    Press(kEscape);
    EXPECT_FALSE(Choosing());
    EXPECT_EQ(before, audioSets());

    // The default name, confirmed as it stands.
    ImGuiWindow* browser = OpenBrowser();
    ASSERT_NE(nullptr, browser);
    Name(browser);
    Press(kEnter);
    ASSERT_TRUE(std::filesystem::exists(File("Untitled Audio Set.aset")));

    // The same name again: the browser stays open and the file is left as it is; cancelling keeps it.
    Tvr::Test::WriteWholeFile(File("Untitled Audio Set.aset"), "kept");
    browser = OpenBrowser();
    ASSERT_NE(nullptr, browser);
    Name(browser);
    Press(kEnter);
    EXPECT_TRUE(Choosing()) << "an existing file is not replaced without asking";
    EXPECT_EQ("kept", ReadAll(File("Untitled Audio Set.aset")));
    Press(kEscape);
    EXPECT_EQ("kept", ReadAll(File("Untitled Audio Set.aset")));

    // Confirmed a second time it is replaced by an empty set.
    browser = OpenBrowser();
    ASSERT_NE(nullptr, browser);
    Name(browser);
    Press(kEnter);
    Name(browser);
    Press(kEnter);
    EXPECT_FALSE(Choosing());
    EXPECT_NE("kept", ReadAll(File("Untitled Audio Set.aset")));

    // A place outside the project is refused.
    browser = OpenBrowser();
    ASSERT_NE(nullptr, browser);
    Name(browser, "../Outside");
    Press(kEnter);
    EXPECT_TRUE(Choosing());
    Press(kEscape);
    EXPECT_FALSE(std::filesystem::exists(mRoot / "Outside.aset"));
}
