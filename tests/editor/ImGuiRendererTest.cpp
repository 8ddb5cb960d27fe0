// The editor interface's renderer: a fixed ImGui frame drawn headless against a golden image, the draws
// it must leave out, the scale rule and the fonts' fallbacks.
#include "editor/windows/ImGui_BgFX.h"
#include "tests/support/HeadlessGpu.h"

#include <imgui/imgui.h>
#include <imgui/imgui_internal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace
{
using Tvr::Test::HeadlessGpu;
using Tvr::Test::Image;
using Tvr::Test::Near;
using Tvr::Test::Rgba;

const std::string kDataDir = std::string(TVR_SOURCE_DIR) + "/tests/editor/data";

// The renderer on a headless GPU of width x height, with the default fonts (and the Japanese fallback
// when asked: it makes the atlas much larger).
class InterfaceRenderer
{
public:
    InterfaceRenderer(int width, int height, bool japanese) : mGpu(width, height)
    {
        ImGui_BgFX::SetFontFiles(ImGui_BgFX::DefaultFontFiles());
        ImGui_BgFX::create(1.0f);
        if (japanese)
        {
            for (const std::string& path : ImGui_BgFX::DefaultFallbackFontPaths())
            {
                if (ImGui_BgFX::AddFallbackFont(path.c_str(), ImGui_BgFX::GetFallbackFontScale()))
                {
                    break;
                }
            }
        }
        ImGui_BgFX::AddMergedFonts();
        ImGui_BgFX::WaitForFonts();
    }
    ~InterfaceRenderer() { ImGui_BgFX::destroy(); }

    bool Started() const { return mGpu.Started(); }
    Image Window() const { return mGpu.Window(); }

private:
    HeadlessGpu mGpu;
};

// A mip-mapped 16 x 16 texture whose levels 0 to 4 are red, green, blue, yellow and magenta.
Tvr::Gpu::TextureHandle MakeMipTexture()
{
    const uint32_t colours[5] = {0xff0000ffu, 0xff00ff00u, 0xffff0000u, 0xff00ffffu, 0xffff00ffu};
    const Tvr::Gpu::TextureHandle texture =
        Tvr::Gpu::createTexture2D(16, 16, true, Tvr::Gpu::TextureFormat::RGBA8, Tvr::Gpu::kSamplerClamp);
    for (int level = 0; level < 5; ++level)
    {
        const int size = 16 >> level;
        std::vector<uint32_t> pixels(size_t(size * size), colours[level]);
        Tvr::Gpu::updateTexture2D(texture, uint8_t(level), 0, 0, size, size, pixels.data(),
                                  uint32_t(pixels.size() * 4));
    }
    return texture;
}

void DrawFixedFrame(Tvr::Gpu::TextureHandle image)
{
    const ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoScrollbar;
    ImGui::SetNextWindowPos(ImVec2(6, 6));
    ImGui::SetNextWindowSize(ImVec2(220, 180));
    ImGui::Begin("Widgets", nullptr, flags);
    // Text with the check mark and file icons of the icon font, and Japanese from the fallback font.
    ImGui::TextUnformatted("Tavrel \xef\x80\x8c \xef\x85\x9b \xef\x87\x89");
    ImGui::TextUnformatted("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe3\x83\x86\xe3\x82\xad\xe3\x82\xb9"
                           "\xe3\x83\x88");
    ImGui_BgFX::PushFont(ImGui_BgFX::kFontSmallBold);
    ImGui::TextUnformatted("Small bold");
    ImGui::PopFont();
    // Level 3 of the image, opaque.
    ImGui::Image(ImGui_BgFX::MakeTextureId(image.idx, false, 3), ImVec2(32, 32));
    ImGui::SameLine();
    ImGui::Image(ImGui_BgFX::MakeTextureId(image.idx, false, 1), ImVec2(32, 32));
    // Wider than the window: clipped at its right edge.
    ImGui::Button("A button far too wide for this window", ImVec2(300, 0));
    static bool checked = true;
    ImGui::Checkbox("Checked", &checked);
    ImGui::End();
    // A window that reaches past the frame buffer's right and bottom edges.
    ImGui::SetNextWindowPos(ImVec2(240, 120));
    ImGui::SetNextWindowSize(ImVec2(200, 200));
    ImGui::Begin("Beyond", nullptr, flags);
    ImGui::TextUnformatted("Cut off");
    ImGui::End();
}

TEST(ImGuiRendererTest, FixedFrameMatchesGolden)
{
    InterfaceRenderer renderer(320, 200, true);
    ASSERT_TRUE(renderer.Started());
    const Tvr::Gpu::TextureHandle image = MakeMipTexture();
    for (int frame = 0; frame < 2; ++frame) // the first frame only measures the windows
    {
        ImGui_BgFX::BeginFrame(320, 200, 0);
        DrawFixedFrame(image);
        ImGui_BgFX::EndFrame();
        Tvr::Gpu::frame();
    }
    const Image window = renderer.Window();
    EXPECT_TRUE(Tvr::Test::MatchesGolden(window, kDataDir, "imgui_frame"));
    // The images show mip levels 3 (yellow) and 1 (green), opaque.
    bool sawYellow = false;
    bool sawGreen = false;
    for (int y = 0; y < window.height; ++y)
    {
        for (int x = 0; x < window.width; ++x)
        {
            sawYellow = sawYellow || window.At(x, y) == Rgba{255, 255, 0, 255};
            sawGreen = sawGreen || window.At(x, y) == Rgba{0, 255, 0, 255};
        }
    }
    EXPECT_TRUE(sawYellow);
    EXPECT_TRUE(sawGreen);
    Tvr::Gpu::destroy(image);
}

// One filled rectangle in its own draw list, handed to the renderer with a given clip rectangle, texture
// and display size; the number of draws the GPU layer then made.
struct DrawCase
{
    const char* name;
    ImVec4 clip;
    ImVec2 display;
    bool deadTexture;
    bool tinyBudget;
    uint32_t draws;
};

TEST(ImGuiRendererTest, LeavesOutWhatCannotShow)
{
    InterfaceRenderer renderer(64, 64, false);
    ASSERT_TRUE(renderer.Started());
    const DrawCase cases[] = {
        {"inside", {8, 8, 40, 40}, {64, 64}, false, false, 1},
        {"partly outside", {-20, -20, 40, 200}, {64, 64}, false, false, 1},
        {"right of the frame buffer", {64, 0, 90, 64}, {64, 64}, false, false, 0},
        {"below the frame buffer", {0, 70, 64, 90}, {64, 64}, false, false, 0},
        {"left of the frame buffer", {-30, 0, -1, 64}, {64, 64}, false, false, 0},
        {"empty clip rectangle", {10, 10, 10, 40}, {64, 64}, false, false, 0},
        {"0 x 0 display", {0, 0, 64, 64}, {0, 0}, false, false, 0},
        {"texture destroyed", {0, 0, 64, 64}, {64, 64}, true, false, 0},
        {"no transient room", {0, 0, 64, 64}, {64, 64}, false, true, 0},
    };
    for (const DrawCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Tvr::Gpu::TextureHandle texture{ImGui_BgFX::GetFontTexture()};
        if (c.deadTexture)
        {
            const uint32_t white = 0xffffffffu;
            texture = Tvr::Gpu::createTexture2D(1, 1, false, Tvr::Gpu::TextureFormat::RGBA8, 0, &white, 4);
            Tvr::Gpu::destroy(texture);
        }
        ImGui_BgFX::BeginFrame(64, 64, 0);
        ImDrawList list(ImGui::GetDrawListSharedData());
        list._ResetForNewFrame();
        list.PushClipRect(ImVec2(c.clip.x, c.clip.y), ImVec2(c.clip.z, c.clip.w));
        list.PushTextureID(ImGui_BgFX::MakeTextureId(texture.idx));
        list.AddRectFilled(ImVec2(0, 0), ImVec2(64, 64), IM_COL32_WHITE);
        list.PopTextureID();
        list.PopClipRect();
        ImDrawList* lists[] = {&list};
        ImDrawData data;
        data.Valid = true;
        data.CmdLists = lists;
        data.CmdListsCount = 1;
        data.TotalVtxCount = list.VtxBuffer.Size;
        data.TotalIdxCount = list.IdxBuffer.Size;
        data.DisplayPos = ImVec2(0, 0);
        data.DisplaySize = c.display;
        data.FramebufferScale = ImVec2(1, 1);
        if (c.tinyBudget)
        {
            Tvr::Gpu::setTransientBudget(64, 64);
        }
        ImGui_BgFX::render(&data);
        ImGui::EndFrame();
        Tvr::Gpu::frame();
        EXPECT_EQ(Tvr::Gpu::getStats().drawCalls, c.draws);
        Tvr::Gpu::setTransientBudget(6 << 20, 2 << 20);
    }
}

TEST(ImGuiRendererTest, ScaleChangesOnlyBeyondOneThousandth)
{
    EXPECT_FALSE(ImGui_BgFX::SetScale(2.0f)); // no context
    ImGui_BgFX::create(1.0f);
    EXPECT_FALSE(ImGui_BgFX::SetScale(1.0f));
    EXPECT_FALSE(ImGui_BgFX::SetScale(1.0009f));
    EXPECT_TRUE(ImGui_BgFX::SetScale(1.25f));
    EXPECT_FLOAT_EQ(ImGui::GetIO().DisplayFramebufferScale.y, 1.25f);
    EXPECT_FALSE(ImGui_BgFX::SetScale(1.2505f));
    // The display size follows: 200 pixels at 1.25 are 160 points.
    ImGui_BgFX::AddMergedFonts();
    ImGui_BgFX::BeginFrame(200, 100, 0);
    EXPECT_FLOAT_EQ(ImGui::GetIO().DisplaySize.x, 160.0f);
    EXPECT_GT(ImGui::GetIO().DeltaTime, 0.0f);
    ImGui::EndFrame();
    ImGui_BgFX::destroy();
}

bool HasIcons(ImFont* font)
{
    return font != nullptr && font->FindGlyphNoFallback(0xF00C) != nullptr &&
           font->FindGlyphNoFallback(0xF15B) != nullptr;
}

TEST(ImGuiRendererTest, MissingAndRejectedFontsFallBack)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tavrel-imgui-fonts";
    std::filesystem::create_directories(folder);
    const std::string garbage = (folder / "garbage.ttf").string();
    {
        std::ofstream out(garbage, std::ios::binary);
        out << "this is not a font at all, only text pretending to be one";
    }
    ImGui_BgFX::FontFiles files = ImGui_BgFX::DefaultFontFiles();
    files.regular = (folder / "missing.ttf").string();
    files.bold = garbage;
    ImGui_BgFX::SetFontFiles(files);

    testing::internal::CaptureStderr();
    ImGui_BgFX::create(1.0f);
    EXPECT_FALSE(ImGui_BgFX::AddFallbackFont((folder / "missing.ttc").string().c_str(), 0.78f));
    EXPECT_FALSE(ImGui_BgFX::AddFallbackFont(garbage.c_str(), 0.78f));
    ImGui_BgFX::AddMergedFonts();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("ImGui_BgFX: FreeType rejected fallback font '" + garbage + "' (FT_Error 0x"), std::string::npos)
        << log;
    EXPECT_NE(log.find("-- skipping"), std::string::npos);

    // Every text slot has a font (the built-in one where its file failed) carrying the icons.
    for (int slot = 0; slot < 5; ++slot)
    {
        SCOPED_TRACE(slot);
        EXPECT_TRUE(HasIcons(ImGui_BgFX::GetFont(slot)));
    }
    EXPECT_NE(ImGui_BgFX::GetFont(ImGui_BgFX::kFontIconsRegular), nullptr);
    EXPECT_EQ(ImGui_BgFX::GetFont(6), nullptr);
    EXPECT_EQ(ImGui_BgFX::GetFont(-1), nullptr);
    ImGui_BgFX::destroy();

    // A second start reports the same missing file no more.
    testing::internal::CaptureStderr();
    ImGui_BgFX::create(1.0f);
    ImGui_BgFX::AddMergedFonts();
    const std::string again = testing::internal::GetCapturedStderr();
    EXPECT_EQ(again.find("missing.ttf"), std::string::npos) << again;
    ImGui_BgFX::destroy();
    ImGui_BgFX::SetFontFiles(ImGui_BgFX::DefaultFontFiles());
    std::filesystem::remove_all(folder);
}

// The replacement character a damaged file's alert shows is drawn by every text slot, not the missing mark.
TEST(ImGuiRendererTest, TextSlotsHoldTheReplacementCharacter)
{
    ImGui_BgFX::create(1.0f);
    ImGui_BgFX::AddMergedFonts();
    for (int slot = 0; slot < 5; ++slot)
    {
        const ImFontGlyph* glyph = ImGui_BgFX::GetFont(slot)->FindGlyphNoFallback(0xFFFD);
        ASSERT_NE(glyph, nullptr) << slot;
        EXPECT_TRUE(glyph->Visible) << slot;
    }
    ImGui_BgFX::destroy();
}

bool HasJapanese(ImFont* font)
{
    return font != nullptr && font->FindGlyphNoFallback(0x65E5) != nullptr &&
           font->FindGlyphNoFallback(0x30C6) != nullptr;
}

// The fallback font's glyphs come with a second atlas built in the background: frames run meanwhile with
// the first one, and the frame start after the build puts the second in place, icons and all.
TEST(ImGuiRendererTest, FallbackGlyphsArriveWithTheBackgroundAtlas)
{
    const std::vector<std::string> fallbacks = ImGui_BgFX::DefaultFallbackFontPaths();
    if (fallbacks.empty())
    {
        GTEST_SKIP() << "no East Asian font on this machine";
    }
    HeadlessGpu gpu(64, 64);
    ASSERT_TRUE(gpu.Started());
    ImGui_BgFX::create(1.0f);
    ASSERT_TRUE(ImGui_BgFX::AddFallbackFont(fallbacks[0].c_str(), ImGui_BgFX::GetFallbackFontScale()));
    ImGui_BgFX::AddMergedFonts();
    const uint16_t first = ImGui_BgFX::GetFontTexture();
    EXPECT_FALSE(HasJapanese(ImGui_BgFX::GetFont(ImGui_BgFX::kFontRegular)));
    EXPECT_TRUE(HasIcons(ImGui_BgFX::GetFont(ImGui_BgFX::kFontRegular)));
    // Meanwhile a character waiting for the second atlas keeps its place but draws no missing-glyph mark.
    for (int slot = 0; slot < 5; ++slot)
    {
        const ImFontGlyph* waiting = ImGui_BgFX::GetFont(slot)->FindGlyph(0x65E5);
        ASSERT_NE(waiting, nullptr);
        EXPECT_FALSE(waiting->Visible) << slot;
    }
    int frames = 0;
    while (!HasJapanese(ImGui_BgFX::GetFont(ImGui_BgFX::kFontRegular)) && frames < 6000)
    {
        ImGui_BgFX::BeginFrame(64, 64, 0);
        ImGui::TextUnformatted("\xe6\x97\xa5");
        ImGui_BgFX::EndFrame();
        Tvr::Gpu::frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++frames;
    }
    for (int slot = 0; slot < 5; ++slot)
    {
        SCOPED_TRACE(slot);
        EXPECT_TRUE(HasJapanese(ImGui_BgFX::GetFont(slot)));
        EXPECT_TRUE(HasIcons(ImGui_BgFX::GetFont(slot)));
    }
    EXPECT_NE(ImGui_BgFX::GetFont(ImGui_BgFX::kFontIconsRegular), nullptr);
    EXPECT_NE(ImGui_BgFX::GetFontTexture(), first);
    EXPECT_TRUE(Tvr::Gpu::isTextureAlive(Tvr::Gpu::TextureHandle{ImGui_BgFX::GetFontTexture()}));
    // The atlas keeps no pixels of its own once they are on the GPU.
    unsigned char* pixels = nullptr;
    EXPECT_EQ(ImGui::GetIO().Fonts->TexPixelsAlpha8, pixels);
    ImGui_BgFX::destroy();

    // Destroyed while the build still runs: waited for and thrown away.
    ImGui_BgFX::create(1.0f);
    ASSERT_TRUE(ImGui_BgFX::AddFallbackFont(fallbacks[0].c_str(), ImGui_BgFX::GetFallbackFontScale()));
    ImGui_BgFX::AddMergedFonts();
    ImGui_BgFX::destroy();
}

TEST(ImGuiRendererTest, FallbackFontsAreLimitedToFour)
{
    // Any font the system accepts will do.
    const std::string font = ImGui_BgFX::DefaultFontFiles().regular;
    ImGui_BgFX::create(1.0f);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(ImGui_BgFX::AddFallbackFont(font.c_str(), 0.78f));
    }
    EXPECT_FALSE(ImGui_BgFX::AddFallbackFont(font.c_str(), 0.78f));
    ImGui_BgFX::destroy();
}
} // namespace

// The layout file is read before the first frame: the windows it places come up there, and an empty file (an
// editor closed before its first frame leaves one) is an empty layout rather than a read past its end.
TEST(ImGuiRendererTest, TheLayoutFileIsReadAndAnEmptyOneIsAnEmptyLayout)
{
    const std::string folder = (std::filesystem::temp_directory_path() / "tvr-layout-file-XXXXXX").string();
    std::string made = folder;
    ASSERT_NE(nullptr, mkdtemp(made.data()));
    const std::string layout = made + "/layout.ini";
    for (const std::string& text : {std::string(), std::string("[Window][Probe]\nPos=123,45\nSize=100,80\n")})
    {
        std::ofstream(layout, std::ios::binary) << text;
        ImGui_BgFX::create(1.0f);
        ImGui_BgFX::AddMergedFonts();
        ImGui_BgFX::SetSettingsFile(layout.c_str());
        ImGui_BgFX::BeginFrame(320, 200, 0);
        EXPECT_TRUE(ImGui::GetCurrentContext()->SettingsLoaded);
        ImGui::Begin("Probe");
        const ImVec2 position = ImGui::GetWindowPos();
        ImGui::End();
        ImGui::EndFrame();
        EXPECT_EQ(!text.empty(), position.x == 123.0f && position.y == 45.0f) << text;
        ImGui::GetIO().IniFilename = nullptr;
        ImGui_BgFX::destroy();
    }
    std::filesystem::remove_all(made);
}
