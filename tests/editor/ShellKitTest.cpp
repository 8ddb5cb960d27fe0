// The shell's folder tree, text functions and theme.
#include "editor/shell/EditorTheme.h"
#include "editor/shell/FolderTree.h"
#include "editor/shell/TextFunctions.h"
#include "editor/windows/ImGui_BgFX.h"
#include "editor/windows/ProjectTree.h"

#include <gtest/gtest.h>
#include <imgui/imgui.h>

#include <string>
#include <vector>

namespace
{
// [SECTION] Folder tree

std::string Items(const FolderTree& tree, const char* path = "")
{
    std::vector<int32_t> items;
    std::vector<std::string> paths;
    tree.CollectItems(items, paths, path);
    std::string out;
    for (size_t i = 0; i < items.size(); ++i)
    {
        out += std::to_string(items[i]) + "@" + paths[i] + " ";
    }
    return out;
}

TEST(FolderTreeTest, AddingAndInserting)
{
    FolderTree tree;
    EXPECT_FALSE(tree.changed);
    ASSERT_NE(tree.AddItem("a/b", 3), nullptr);
    EXPECT_TRUE(tree.changed);
    EXPECT_NE(tree.FindFolder("a"), nullptr);
    EXPECT_EQ(tree.GetChildCount("a/b"), 1);
    EXPECT_EQ(tree.AddItem("a/b", 3), nullptr);
    tree.AddItem("a/b", 4);
    EXPECT_EQ(Items(tree), "3@a/b 4@a/b ");

    // Index 0 first; the count, -1 and beyond the count last.
    const struct
    {
        int32_t index;
        const char* expected;
    } cases[] = {{0, "9@f 1@f 2@f "}, {2, "1@f 2@f 9@f "}, {-1, "1@f 2@f 9@f "}, {7, "1@f 2@f 9@f "}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        FolderTree folder;
        folder.AddItem("f", 1);
        folder.AddItem("f", 2);
        folder.InsertItem("f", 9, c.index);
        EXPECT_EQ(Items(folder), c.expected);
    }
}

TEST(FolderTreeTest, RemovingPrunesEmptyFolders)
{
    FolderTree tree;
    tree.AddItem("a/b", 1);
    tree.changed = false;
    tree.RemoveItem(1, "a/b");
    EXPECT_TRUE(tree.changed);
    EXPECT_EQ(tree.FindFolder("a/b"), nullptr);
    EXPECT_EQ(tree.FindFolder("a"), nullptr);
    EXPECT_EQ(tree.nodes.size(), 1u);
    EXPECT_EQ(tree.FindFolder(""), tree.root);

    // A folder that still holds something stays.
    tree.AddItem("a/b", 1);
    tree.AddItem("a", 2);
    tree.RemoveItem(1, "a/b");
    EXPECT_EQ(Items(tree), "2@a ");
    // Missing folder or item: nothing.
    tree.changed = false;
    tree.RemoveItem(5, "a");
    tree.RemoveItem(2, "nowhere");
    EXPECT_FALSE(tree.changed);
}

TEST(FolderTreeTest, MovingItems)
{
    FolderTree tree;
    tree.AddItem("f", 1);
    tree.AddItem("f", 2);
    tree.AddItem("f", 3);
    // Position 0 to index 2 within one folder lands at position 1 and reports the adjustment.
    EXPECT_TRUE(tree.MoveItem(1, "f", "f", 2));
    EXPECT_EQ(Items(tree), "2@f 1@f 3@f ");
    EXPECT_FALSE(tree.MoveItem(1, "f", "f", 0));
    EXPECT_EQ(Items(tree), "1@f 2@f 3@f ");
    // To another folder; the emptied source disappears.
    FolderTree other;
    other.AddItem("x", 5);
    EXPECT_FALSE(other.MoveItem(5, "x", "y/z", -1));
    EXPECT_EQ(Items(other), "5@y/z ");
    EXPECT_EQ(other.FindFolder("x"), nullptr);
    EXPECT_FALSE(other.MoveItem(6, "y/z", "x", 0));
    EXPECT_FALSE(other.MoveItem(5, "nowhere", "x", 0));
    // The destination already holds the value: the item leaves and is not added again.
    FolderTree twice;
    twice.AddItem("a", 1);
    twice.AddItem("a", 2);
    twice.AddItem("b", 1);
    twice.changed = false;
    twice.MoveItem(1, "a", "b", -1);
    EXPECT_EQ(Items(twice), "2@a 1@b ");
    EXPECT_FALSE(twice.changed);
}

TEST(FolderTreeTest, MovingFolders)
{
    const struct
    {
        const char* name;
        const char* from;
        const char* to;
        const char* expected;
    } cases[] = {
        {"into itself", "a", "a", "1@a/b 2@ab "},
        {"below itself", "a", "a/b", "1@a/b 2@ab "},
        {"into a sibling whose name begins the same", "a", "ab", "2@ab 1@ab/a/b "},
        {"to the root", "a/b", "", "2@ab 1@b "},
        {"a missing folder", "q", "", "1@a/b 2@ab "},
        {"the root", "", "ab", "1@a/b 2@ab "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FolderTree tree;
        tree.AddItem("a/b", 1);
        tree.AddItem("ab", 2);
        tree.MoveFolder(c.from, c.to, -1);
        EXPECT_EQ(Items(tree), c.expected);
    }
    // x/y to the root with index -1: y last under the root, x gone.
    FolderTree tree;
    tree.AddItem("x/y", 1);
    tree.AddItem("", 2);
    tree.MoveFolder("x/y", "", -1);
    EXPECT_EQ(tree.FindFolder("x"), nullptr);
    EXPECT_TRUE(tree.IsChildFolder("", 1));
    EXPECT_STREQ(tree.GetChildLabel("", 1), "y");
}

TEST(FolderTreeTest, RenamingFolders)
{
    FolderTree tree;
    tree.AddItem("", 0);
    tree.AddItem("a", 1);
    tree.AddItem("z", 2);
    tree.RenameFolder("a", "b");
    EXPECT_STREQ(tree.GetChildLabel("", 1), "b"); // where a stood
    EXPECT_EQ(Items(tree), "0@ 1@b 2@z ");

    // Onto an existing folder: the moved children follow its own, nothing merges.
    FolderTree merge;
    merge.AddItem("a/s", 1);
    merge.AddItem("a", 7);
    merge.AddItem("b/s", 2);
    merge.AddItem("b", 7);
    merge.RenameFolder("a", "b");
    EXPECT_EQ(merge.GetChildCount("b"), 4);
    EXPECT_EQ(merge.FindFolder("a"), nullptr);
    // Two sibling folders named s now: finding takes the later, ensuring the earlier.
    EXPECT_EQ(merge.FindFolder("b/s"), merge.FindFolder("b")->children[2]);
    EXPECT_EQ(merge.EnsureFolder("b/s"), merge.FindFolder("b")->children[0]);
    // Renaming into itself is refused.
    merge.changed = false;
    merge.RenameFolder("b", "b/c");
    EXPECT_FALSE(merge.changed);
    EXPECT_EQ(merge.FindFolder("b/c"), nullptr);
}

TEST(FolderTreeTest, PathsCollectingAndDump)
{
    FolderTree tree;
    tree.AddItem("a/b", 4);
    tree.EnsureFolder("a/b/c");
    tree.AddItem("a/b/c", 5);
    std::string path;
    tree.GetChildPath("a/b", 0, path);
    EXPECT_EQ(path, "a/b/");
    tree.GetChildPath("a/b", 1, path);
    EXPECT_EQ(path, "a/b/c");
    tree.GetChildPath("a/b", 9, path);
    EXPECT_EQ(path, "");
    tree.GetParentPath("a/b", path);
    EXPECT_EQ(path, "a");
    tree.GetParentPath("", path);
    EXPECT_EQ(path, "");
    EXPECT_EQ(tree.GetChildItem("a/b", 0), 4);
    EXPECT_EQ(tree.GetChildItem("a/b", 1), -1);
    EXPECT_EQ(tree.GetChildLabel("a/b", 5), nullptr);
    EXPECT_EQ(tree.GetChildCount("missing"), 0);
    // Odd paths: "a/" is a, "/a" and "a//b" have an empty component that matches nothing here.
    EXPECT_EQ(tree.FindFolder("a/"), tree.FindFolder("a"));
    EXPECT_EQ(tree.FindFolder("/a"), nullptr);
    EXPECT_EQ(tree.FindFolder("a//b"), nullptr);

    FolderTree order;
    order.AddItem("", 1);
    order.AddItem("f", 5);
    order.AddItem("", 2);
    EXPECT_EQ(Items(order), "1@ 5@f 2@ ");
    std::vector<int32_t> items;
    std::vector<std::string> paths;
    order.CollectItemsWithFolder(items, paths, "f");
    EXPECT_EQ(items, (std::vector<int32_t>{-1, 5}));
    EXPECT_EQ(paths, (std::vector<std::string>{"f", "f"}));

    FolderTree dump;
    dump.AddItem("f", 7);
    EXPECT_EQ(dump.DebugDump(), "\n f\n  (data: 7)\n");

    FolderTree empty;
    empty.Swap(dump);
    EXPECT_EQ(dump.DebugDump(), "\n");
    EXPECT_TRUE(empty.changed);
    EXPECT_EQ(Items(empty), "7@f ");
}

// [SECTION] Text functions

TEST(TextFunctionsTest, FilterAndFolderPaths)
{
    const struct
    {
        const char* text;
        const char* filter;
        bool matches;
    } filters[] = {{"Player", "LAY", true}, {"Player", "", true},   {"Player", "players", false},
                   {"", "", true},          {"abc", "abcd", false}, {"Enemy Ship", "y s", true}};
    for (const auto& c : filters)
    {
        EXPECT_EQ(MatchesFilter(c.text, c.filter), c.matches) << c.text << " / " << c.filter;
    }
    const struct
    {
        const char* path;
        bool valid;
    } paths[] = {{"a", true},   {"a/b", true},   {"", false},  {"/a", false},
                 {"a/", false}, {"a//b", false}, {"/", false}, {nullptr, false}};
    for (const auto& c : paths)
    {
        EXPECT_EQ(IsValidFolderPath(c.path), c.valid) << (c.path != nullptr ? c.path : "(null)");
    }
}

TEST(TextFunctionsTest, FileIcons)
{
    const struct
    {
        const char* extension;
        bool thumbnail;
        uint32_t icon;
    } cases[] = {
        {"csv", false, Icons::kFileCsv},   {"pdf", false, Icons::kFilePdf},  {"wav", true, Icons::kFile},
        {"wav", false, Icons::kFileAudio}, {"txt", false, Icons::kFileText}, {"doc", false, Icons::kFileWord},
        {"xls", false, Icons::kFileExcel}, {"sne", false, Icons::kFileCode}, {"tvp", false, Icons::kFilePowerpoint},
        {"zzz", false, Icons::kFile},      {"CSV", false, Icons::kFileText},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.extension);
        FileDescription file;
        file.extension = c.extension;
        if (c.thumbnail)
        {
            file.texture = 3;
        }
        EXPECT_EQ(GetTypeIcon(file), Icons::Icon(c.icon));
    }
    // The icon font here has no file-csv glyph: the text file stands in.
    EXPECT_EQ(Icons::Icon(Icons::kFileCsv), Icons::Icon(Icons::kFileText));
}

// Every icon the shell draws is in the loaded icon font, merged into every text slot.
TEST(TextFunctionsTest, EveryIconHasAGlyph)
{
    ImGui_BgFX::create(1.0f);
    ImGui_BgFX::AddMergedFonts();
    int32_t count = 0;
    const uint32_t* icons = Icons::All(count);
    for (int slot = 0; slot < 5; ++slot)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            EXPECT_NE(ImGui_BgFX::GetFont(slot)->FindGlyphNoFallback(ImWchar(Icons::Available(icons[i]))), nullptr)
                << "slot " << slot << " U+" << std::hex << icons[i];
        }
    }
    ImGui_BgFX::destroy();
}

TEST(TextFunctionsTest, EllipsizeMiddle)
{
    ImGui_BgFX::create(1.0f);
    ImGui_BgFX::AddMergedFonts();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(400, 300);
    ImGui::NewFrame();
    ImGui::SetNextWindowSize(ImVec2(160, 100));
    ImGui::Begin("Narrow", nullptr, ImGuiWindowFlags_NoSavedSettings);
    std::string fits = "Short";
    EXPECT_FALSE(EllipsizeMiddle(fits));
    EXPECT_EQ(fits, "Short");
    std::string longText = "Character_Controller_Main";
    EXPECT_TRUE(EllipsizeMiddle(longText));
    EXPECT_EQ(longText.rfind("Char", 0), 0u) << longText;
    EXPECT_NE(longText.find("..."), std::string::npos) << longText;
    EXPECT_EQ(longText.substr(longText.size() - 4), "Main") << longText;
    EXPECT_LT(longText.size(), std::string("Character_Controller_Main").size());
    // Cuts keep whole UTF-8 characters, and a tiny window does not cut outside the text.
    std::string wide = "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3"
                       "\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9";
    EllipsizeMiddle(wide);
    for (size_t i = 0; i + 1 < wide.size(); ++i)
    {
        if (uint8_t(wide[i]) == 0xC3)
        {
            EXPECT_EQ(uint8_t(wide[i + 1]) & 0xC0, 0x80) << wide;
        }
    }
    ImGui::End();
    ImGui::SetNextWindowSize(ImVec2(30, 60));
    ImGui::Begin("Tiny", nullptr, ImGuiWindowFlags_NoSavedSettings);
    std::string one = "W";
    EllipsizeMiddle(one);
    std::string none;
    EllipsizeMiddle(none);
    EXPECT_LE(none.size(), 3u);
    ImGui::End();
    ImGui::EndFrame();
    ImGui_BgFX::destroy();
}

// [SECTION] Theme

bool Same(const ThemeColor& a, const ThemeColor& b)
{
    return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f && std::abs(a.b - b.b) < 1e-4f &&
           std::abs(a.a - b.a) < 1e-4f;
}

TEST(EditorThemeTest, SwitchingThemes)
{
    ImGui::CreateContext();
    ApplyEditorStyle(false);
    EXPECT_FALSE(EditorTheme::IsDark());
    EXPECT_TRUE(Same(EditorTheme::GetColor(32), {0.5f, 0, 0, 1}));
    EXPECT_FLOAT_EQ(ImGui::GetStyle().Colors[ImGuiCol_WindowBg].x, 1.0f);
    EXPECT_EQ(EditorTheme::GetToggleConfig().flags, 0x19);

    ApplyEditorStyle(true);
    EXPECT_TRUE(EditorTheme::IsDark());
    const ImVec4 window = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
    EXPECT_FLOAT_EQ(window.x, 0.12f);
    EXPECT_FLOAT_EQ(window.y, 0.12f);
    EXPECT_FLOAT_EQ(window.z, 0.12f);
    EXPECT_TRUE(Same(EditorTheme::GetColor(32), {1, 0, 0, 1}));
    EXPECT_TRUE(Same(EditorTheme::GetColor(38), {0.75f, 0.75f, 0, 1}));
    EXPECT_EQ(EditorTheme::GetToggleConfig().flags, 0x01);
    // Copies from the style, the ones ImGui lacks included.
    EXPECT_TRUE(Same(EditorTheme::GetColor(16), EditorTheme::GetStyleColor(StyleColor::TextLink)));
    EXPECT_TRUE(Same(EditorTheme::GetColor(16), {0.25f, 0.61f, 1, 1}));
    EXPECT_TRUE(Same(EditorTheme::GetColor(1), {1, 1, 1, 0.05f}));
    EXPECT_TRUE(Same(EditorTheme::GetToggleConfig().off.palette[2], {0.22f, 0.22f, 0.24f, 1}));
    EXPECT_FLOAT_EQ(ImGui::GetStyle().Colors[ImGuiCol_TabActive].x, 0.12f);

    float size = 0;
    int32_t alpha = 0;
    EditorTheme::GetShadowSettings(size, alpha);
    EXPECT_FLOAT_EQ(size, 50.0f);
    EXPECT_EQ(alpha, 128);
    EXPECT_FLOAT_EQ(ImGui::GetStyle().FramePadding.x, 8.0f);
    EXPECT_FLOAT_EQ(ImGui::GetStyle().ScrollbarSize, 12.0f);
    ApplyEditorStyle(false);
    ImGui::DestroyContext();
}

TEST(EditorThemeTest, CategoriesShadesAndRanges)
{
    ImGui::CreateContext();
    ApplyEditorStyle(false);
    EXPECT_TRUE(Same(EditorTheme::GetActionCategoryColor(0), EditorTheme::GetColor(44)));
    EXPECT_TRUE(Same(EditorTheme::GetActionCategoryColor(9), EditorTheme::GetColor(44)));
    EXPECT_TRUE(Same(EditorTheme::GetActionCategoryColor(-3), EditorTheme::GetColor(44)));
    EXPECT_TRUE(Same(EditorTheme::GetActionCategoryColor(1), EditorTheme::GetColor(45)));
    EXPECT_TRUE(Same(EditorTheme::GetActionCategoryColor(8), EditorTheme::GetColor(52)));

    ThemeColor first;
    ThemeColor second;
    EditorTheme::SplitShades({1, 0, 0, 0.3f}, first, second);
    EXPECT_TRUE(Same(first, {0.5f, 0, 0, 1}));
    EXPECT_TRUE(Same(second, {1, 0.5f, 0.5f, 1}));
    ApplyEditorStyle(true);
    EditorTheme::SplitShades({1, 0, 0, 0.3f}, first, second);
    EXPECT_TRUE(Same(first, {1, 0.5f, 0.5f, 1}));
    EXPECT_TRUE(Same(second, {0.5f, 0, 0, 1}));

    // Out of range: transparent, and nothing written.
    EXPECT_TRUE(Same(EditorTheme::GetColor(63), {}));
    EXPECT_TRUE(Same(EditorTheme::GetColor(-1), {}));
    EditorTheme::SetColor(63, {1, 1, 1, 1});
    EditorTheme::SetColor(5, {0.1f, 0.2f, 0.3f, 0.4f});
    EXPECT_TRUE(Same(EditorTheme::GetColor(5), {0.1f, 0.2f, 0.3f, 0.4f}));
    ApplyEditorStyle(false);
    ImGui::DestroyContext();
}
} // namespace
