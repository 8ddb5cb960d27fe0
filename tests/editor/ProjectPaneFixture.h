#pragma once
// The editor on a copy of the sample game with the Project pane in front, for tests that drive the pane
// by simulated input: its rows by path, the alert it raises, and the project's files.
#include "editor/panes/ProjectPane.h"
#include "editor/shell/Alert.h"
#include "tests/editor/PaneFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ShellTest
{
// The virtual keys the pane's tests press.
enum PaneKey : int
{
    kDown = 0x28,
    kUp = 0x26,
    kEnter = 0x0D,
    kF2 = 0x71,
    kDelete = 0x2E,
};

inline std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class ProjectPaneFixture : public PaneFixture
{
protected:
    void TearDown() override
    {
        PaneFixture::TearDown();
        unsetenv("XDG_DATA_HOME");
    }
    // The editor started with the Project pane in front; files put into the trash go to a folder of the
    // test's own.
    void StartProjectPane()
    {
        setenv("XDG_DATA_HOME", (mRoot / "data").c_str(), 1);
        StartWithPane(EditorShell::kProject);
        ImGui::GetIO().MouseDoubleClickTime = 0.0f;
    }
    ProjectPane& Project() { return *static_cast<ProjectPane*>(Fixed(EditorShell::kProject)); }
    const ProjectPane::Row* FindRow(const std::string& path)
    {
        for (const ProjectPane::Row& row : Project().GetRows())
        {
            if (row.relativePath == path)
            {
                return &row;
            }
        }
        return nullptr;
    }
    ImVec2 Row(const std::string& path)
    {
        const ProjectPane::Row* row = FindRow(path);
        EXPECT_NE(nullptr, row) << path;
        // Right of the arrow, so that a press selects rather than opens a folder.
        return row != nullptr ? ImVec2(row->rect[0] + 60.0f, (row->rect[1] + row->rect[3]) * 0.5f) : ImVec2(-1, -1);
    }
    std::vector<std::string> RowPaths()
    {
        std::vector<std::string> paths;
        for (const ProjectPane::Row& row : Project().GetRows())
        {
            paths.push_back(row.relativePath);
        }
        return paths;
    }
    // Waits for the rescan that follows a file operation.
    void Settle() { Frame(3); }
    std::string AlertMessage()
    {
        ModalDialog* alert = EditorShell::Get().GetAlert();
        return alert != nullptr && alert->open ? alert->message : std::string();
    }
    void DismissAlert()
    {
        EditorShell::Get().GetAlert()->open = false;
        Frame(2);
    }
    std::filesystem::path P(const char* relative) const { return std::filesystem::path(mProject) / relative; }
    // The row brought into view and renamed in place: F2, the name typed, Enter.
    void RenameRow(const std::string& row, const char* name)
    {
        Project().SelectFile(row.c_str());
        Frame(2);
        ClickAt(Row(row));
        Key(kF2, true);
        Key(kF2, false);
        Frame();
        TypeText(name);
        Key(kEnter, true);
        Key(kEnter, false);
        Settle();
    }
    // The row dragged onto a folder's row: picked up where it is, the rows scrolled by the mouse wheel until
    // the folder's row is in view, and let go there.
    void DragRow(const std::string& row, const std::string& folder)
    {
        Project().SelectFile(row.c_str());
        Frame(2);
        ClickAt(Row(row));
        const ImVec2 from = Row(row);
        MouseButton(from.x, from.y, true);
        for (int i = 1; i <= 3; ++i)
        {
            MouseMove(from.x + 8.0f * static_cast<float>(i), from.y + 4.0f * static_cast<float>(i));
        }
        ImGuiWindow* region = Child("Project", "project_child_region");
        ASSERT_NE(nullptr, region);
        for (int i = 0; i < 400; ++i)
        {
            const ProjectPane::Row* target = FindRow(folder);
            const float top = region->InnerRect.Min.y;
            const float bottom = region->InnerRect.Max.y;
            if (target != nullptr && target->rect[1] >= top && target->rect[3] <= bottom)
            {
                break;
            }
            Tvr::HostPlatform::HostEvent wheel;
            wheel.type = Tvr::HostPlatform::HostEventType::MouseWheel;
            wheel.wheelY = target == nullptr || target->rect[1] < top ? 1.0f : -1.0f;
            Send(wheel);
            Frame();
        }
        const ImVec2 to = Row(folder);
        for (int i = 1; i <= 4; ++i)
        {
            const float t = static_cast<float>(i) / 4.0f;
            MouseMove(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
        }
        MouseButton(to.x, to.y, false);
        Settle();
    }
};
} // namespace ShellTest
