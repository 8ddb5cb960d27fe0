#pragma once
// The editor on the sample game with one pane brought to the front of its dock tabs, and the row-level
// input the pane tests need: clicks with modifiers, drags from row to row and waiting out the click delay.
#include "editor/panes/LayersPane.h"
#include "editor/panes/ObjectsPane.h"
#include "editor/shell/RenamableSelectable.h"
#include "tests/editor/ShellFixture.h"
#include "tests/support/WaitFor.h"

#include <string>
#include <vector>

namespace ShellTest
{
class PaneShellFixture : public ShellFixture
{
protected:
    void StartWithPane(const char* title)
    {
        EditorWidgets::ResetRenameState();
        // Tall enough that the shore's objects all fit in the pane.
        Start(true, 1280, 1400);
        Frame(3);
        ASSERT_TRUE(mClient->OpenSceneCommand((mProject + "/Shore.sne").c_str(), true));
        Frame(3);
        // Without the stage pane the editor's stage tool hears every click of the window; the zoom tool
        // keeps those clicks from changing the selection under the pane.
        Tvr::SetZoomTool();
        if (!WindowActive(title))
        {
            ImVec2 tab;
            ASSERT_TRUE(TabCenter(title, tab)) << title;
            Click(tab.x, tab.y);
            Frame(2);
        }
    }
    void TearDown() override
    {
        EditorWidgets::ResetRenameState();
        ShellFixture::TearDown();
    }
    ObjectsPane& Objects() { return *static_cast<ObjectsPane*>(Fixed(EditorShell::kObjects)); }
    LayersPane& Layers() { return *static_cast<LayersPane*>(Fixed(EditorShell::kLayers)); }

    // The centre of a row drawn in the last frame, (-1, -1) when it was not drawn.
    template <class Rows> static ImVec2 Center(const Rows& rows, uint64_t id)
    {
        for (const auto& row : rows)
        {
            if (row.objectId == id)
            {
                return ImVec2((row.rect[0] + row.rect[2]) * 0.5f, (row.rect[1] + row.rect[3]) * 0.5f);
            }
        }
        return ImVec2(-1, -1);
    }
    template <class Rows> static ImVec2 TopEdge(const Rows& rows, uint64_t id)
    {
        const ImVec2 c = Center(rows, id);
        for (const auto& row : rows)
        {
            if (row.objectId == id)
            {
                return ImVec2(c.x, row.rect[1] + 1.0f);
            }
        }
        return c;
    }
    void ClickWith(ImVec2 at, const std::vector<int>& modifiers)
    {
        for (const int key : modifiers)
        {
            Key(key, true);
        }
        Click(at.x, at.y);
        for (const int key : modifiers)
        {
            Key(key, false);
        }
        Frame();
    }
    // Frames until ImGui's clock moved on by the seconds (however many frames that takes).
    void Wait(double seconds)
    {
        const double until = ImGui::GetTime() + seconds;
        EXPECT_TRUE(Tvr::Test::WaitFor([&] { return ImGui::GetTime() >= until; }, [&] { Frame(); }))
            << "the interface's clock did not move on by " << seconds << " s";
        Frame();
    }
    void Type(const char* text)
    {
        Tvr::HostPlatform::HostEvent event;
        event.type = Tvr::HostPlatform::HostEventType::TextInput;
        event.text = text;
        Send(event);
        Frame();
    }
    // Types into the pane's quick filter, the first line of the pane.
    void Filter(const Pane& pane, const char* text)
    {
        Click(pane.rect[0] + pane.rect[2] * 0.6f, pane.rect[1] + 12.0f);
        Type(text);
        Frame(2);
    }
    static std::vector<uint64_t> Selection()
    {
        std::vector<uint64_t> selected;
        for (int32_t k = 0; k < Tvr::GetSelectionCount(); ++k)
        {
            selected.push_back(Tvr::GetSelectedObject(k));
        }
        return selected;
    }
    // The scene as the panes read it: one line per object and group (name, identifier, parent, layer, layer
    // path, enabled, locked), in record order.
    static std::vector<std::string> SceneLines()
    {
        GameObjectRecord* records = nullptr;
        int count = 0;
        Tvr::GetSceneObjectAndFolderRecords(records, count);
        std::vector<std::string> lines;
        for (int i = 0; i < count; ++i)
        {
            const GameObjectRecord& r = records[i];
            lines.push_back(std::string(r.name != nullptr ? r.name : "") + " #" + std::to_string(r.engineIdentifier) +
                            " parent " + std::to_string(r.parentIdentifier) + " layer " + std::to_string(r.layer) +
                            " path " + (r.layerFolderPath != nullptr ? r.layerFolderPath : "") + " enabled " +
                            std::to_string(r.enabled) + " locked " + std::to_string(r.locked));
        }
        return lines;
    }
    static int32_t UndoSteps()
    {
        Tvr::Handle<Tvr::UndoManager> manager = Tvr::GetCurrentUndoManager();
        return manager.Valid() ? manager->GetCheckpointCount() : -1;
    }
    static uint64_t ParentOf(uint64_t object)
    {
        GameObjectRecord* records = nullptr;
        int count = 0;
        Tvr::GetSceneObjectRecords(records, count);
        for (int i = 0; i < count; ++i)
        {
            if (records[i].engineIdentifier == object)
            {
                return records[i].parentIdentifier;
            }
        }
        return ~uint64_t{0};
    }
    static uint64_t FindByName(const char* name)
    {
        GameObjectRecord* records = nullptr;
        int count = 0;
        Tvr::GetSceneObjectRecords(records, count);
        for (int i = 0; i < count; ++i)
        {
            if (records[i].name != nullptr && std::string(records[i].name) == name)
            {
                return records[i].engineIdentifier;
            }
        }
        return 0;
    }
};
} // namespace ShellTest
