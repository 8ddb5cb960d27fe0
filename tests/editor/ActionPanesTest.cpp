// The action palette and the action editor windows in the editor's own frame on the sample game, driven by
// simulated input: actions dragged from the palette into a sequence, reordered, edited and deleted, every
// step undone exactly; every action kind added from the palette and shown open in an editor window; the
// case tables; one editor window per sequence.
#include "editor/panes/ActionEditorPane.h"
#include "editor/panes/ActionPalettePane.h"
#include "editor/shell/FieldTable.h"
#include "editor/shell/FloatingPlacement.h"
#include "engine/components/ActionLibraryComponent.h"
#include "engine/core/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/sequence/Action.h"
#include "engine/sequence/ActionSequence.h"
#include "tests/editor/PaneFixture.h"

#include <cstring>
#include <string>
#include <vector>

using namespace ShellTest;

namespace
{
class ActionPanesTest : public PaneFixture
{
protected:
    void SetUp() override
    {
        PaneFixture::SetUp();
        StartEditor();
        mObject = Tvr::CreateEmptyObject();
        ASSERT_NE(0u, mObject);
        Tvr::Handle<Tvr::GameObject> object = Tvr::FindGameObjectByUniqueID(mObject);
        Tvr::Handle<Tvr::ActionLibraryComponent> library = object->AddComponent<Tvr::ActionLibraryComponent>();
        library->AddAction("Main");
        mSequence = library->GetAction("Main")->GetUniqueID();
        EditorShell::Get().OpenAndFocus(EditorShell::kActionPalette);
        Frame(3);
        // The palette floated at the left, tall, and the editor window beside it.
        DockHost::Get().UndockWindow("Action Palette");
        Frame();
        ImGui::SetWindowPos("Action Palette", ImVec2(10, 30));
        ImGui::SetWindowSize("Action Palette", ImVec2(350, 680));
        Frame(2);
    }
    ActionPalettePane& Palette() { return *static_cast<ActionPalettePane*>(Fixed(EditorShell::kActionPalette)); }
    ActionEditorPane* Editor(uint64_t sequence) { return ActionEditorPane::FindActionEditorWindow(sequence); }
    // Opens the sequence's window as the field table's "Edit..." does, at (400, 40).
    ActionEditorPane& OpenEditor(uint64_t sequence, const char* subtitle = nullptr)
    {
        FieldTable::OpenActionEditor(sequence, mObject, subtitle);
        Frame(2);
        ActionEditorPane* pane = Editor(sequence);
        EXPECT_NE(nullptr, pane);
        ImGui::SetWindowPos(pane->title, ImVec2(400, 30));
        ImGui::SetWindowSize(pane->title, ImVec2(600, 680));
        Frame(2);
        return *pane;
    }
    static const ActionPaneBase::DrawnItem* Find(const std::vector<ActionPaneBase::DrawnItem>& items, const char* name,
                                                 uint64_t sequence, int32_t index)
    {
        for (const ActionPaneBase::DrawnItem& item : items)
        {
            if (item.name == name && item.sequence == sequence && item.index == index)
            {
                return &item;
            }
        }
        return nullptr;
    }
    static ImVec2 Middle(const ActionPaneBase::DrawnItem& item)
    {
        return ImVec2((item.rect[0] + item.rect[2]) * 0.5f, (item.rect[1] + item.rect[3]) * 0.5f);
    }
    // Where a row's header is: a little right of its arrow.
    static ImVec2 Header(const ActionPaneBase::DrawnItem& row)
    {
        return ImVec2(row.rect[0] + 60.0f, row.rect[1] + 10.0f);
    }
    // The palette's entry of that display name.
    int32_t PaletteIndex(const char* name)
    {
        for (const ActionPalettePane::Entry& entry : Palette().Entries())
        {
            if (std::strcmp(entry.name, name) == 0)
            {
                return entry.index;
            }
        }
        return -1;
    }
    // Brings the palette row into view (its category first, then scrolling down) and answers it.
    const ActionPaneBase::DrawnItem* ShowPaletteRow(int32_t index)
    {
        const uint64_t catalogue = Tvr::GetActionCatalogueSequenceId();
        for (int attempt = 0; attempt < 40; ++attempt)
        {
            const ActionPaneBase::DrawnItem* row = Find(Palette().drawnRows, "row", catalogue, index);
            ImGuiWindow* child = Child("Action Palette", "ActionPalette_Child");
            if (row != nullptr && child != nullptr && row->rect[1] >= child->InnerRect.Min.y &&
                row->rect[1] + 20.0f <= child->InnerRect.Max.y)
            {
                return row;
            }
            if (child == nullptr)
            {
                return nullptr;
            }
            const float step = row == nullptr ? 200.0f : row->rect[1] - child->InnerRect.Min.y - 40.0f;
            ImGui::SetScrollY(child, std::clamp(child->Scroll.y + step, 0.0f, child->ScrollMax.y));
            Frame(2);
        }
        return nullptr;
    }
    // Drags the palette row of the kind onto the point.
    void DragFromPalette(const char* name, ImVec2 to)
    {
        const int32_t index = PaletteIndex(name);
        ASSERT_GE(index, 0) << name;
        const ActionPaneBase::DrawnItem* row = ShowPaletteRow(index);
        ASSERT_NE(nullptr, row) << name;
        Drag(Header(*row), to);
        Frame();
    }
    ImVec2 EndZone(const ActionEditorPane& pane) const
    {
        ImGuiWindow* window = ImGui::FindWindowByName(pane.title);
        return ImVec2(window->Pos.x + window->Size.x * 0.5f, window->Pos.y + window->Size.y - 140.0f);
    }
    std::vector<std::string> Names(uint64_t sequence) const
    {
        std::vector<std::string> names;
        Tvr::ActionList* list = Tvr::GetActionSequenceInfo(sequence);
        for (int32_t i = 0; list != nullptr && i < list->count; ++i)
        {
            names.push_back(list->descriptions[i]->description->name);
        }
        return names;
    }

    static int32_t UndoSteps()
    {
        Tvr::Handle<Tvr::UndoManager> manager = Tvr::GetCurrentUndoManager();
        return manager.Valid() ? manager->GetCheckpointCount() : -1;
    }

    uint64_t mObject = 0;
    uint64_t mSequence = 0;
};

TEST_F(ActionPanesTest, PaletteListsEveryKindByCategoryThenByteOrderAllClosed)
{
    const std::vector<ActionPalettePane::Entry>& entries = Palette().Entries();
    ASSERT_EQ(59u, entries.size());
    // Notes (category 0) first, without a header of its own.
    EXPECT_STREQ("Notes", entries[0].name);
    EXPECT_EQ(0, entries[0].category);
    for (size_t i = 1; i < entries.size(); ++i)
    {
        SCOPED_TRACE(entries[i].name);
        EXPECT_TRUE(
            entries[i - 1].category < entries[i].category ||
            (entries[i - 1].category == entries[i].category && std::strcmp(entries[i - 1].name, entries[i].name) < 0));
    }
    // Byte order: "Wait" before "Wait for Animation".
    EXPECT_LT(PaletteIndex("Wait"), 1000);
    auto position = [&](const char* name)
    {
        for (size_t i = 0; i < entries.size(); ++i)
        {
            if (std::strcmp(entries[i].name, name) == 0)
            {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    EXPECT_LT(position("Wait"), position("Wait for Animation"));
    // Every row drawn is closed: one header line.
    ASSERT_FALSE(Palette().drawnRows.empty());
    for (const ActionPaneBase::DrawnItem& row : Palette().drawnRows)
    {
        EXPECT_LT(row.rect[3] - row.rect[1], 2.5f * ImGui::GetFrameHeight()) << row.index;
    }
    EXPECT_TRUE(PaneMatchesGoldenUnhovered("Action Palette", "action_palette"));
}

TEST_F(ActionPanesTest, CategoryButtonScrollsItsHeaderToTheTop)
{
    const ActionPaneBase::DrawnItem* logic = Find(Palette().drawnItems, "LOGIC", 0, 7);
    ASSERT_NE(nullptr, logic);
    ClickAt(Middle(*logic));
    Frame(2);
    ImGuiWindow* child = Child("Action Palette", "ActionPalette_Child");
    ASSERT_NE(nullptr, child);
    EXPECT_GT(child->Scroll.y, 0.0f);
    // The first LOGIC row ("Case Statement") sits right under the LOGIC header at the top of the list.
    const ActionPaneBase::DrawnItem* first =
        Find(Palette().drawnRows, "row", Tvr::GetActionCatalogueSequenceId(), PaletteIndex("Case Statement"));
    ASSERT_NE(nullptr, first);
    EXPECT_GT(first->rect[1], child->InnerRect.Min.y);
    EXPECT_LT(first->rect[1], child->InnerRect.Min.y + 3.0f * ImGui::GetFrameHeight());
    EXPECT_TRUE(PaneMatchesGoldenUnhovered("Action Palette", "action_palette_logic"));
}

// The field table's "Edit..." opens one window per sequence; a second press focuses it.
TEST_F(ActionPanesTest, EditButtonOpensOneWindowPerSequenceAndFocusesIt)
{
    ActionEditorPane& pane = OpenEditor(mSequence);
    // The shown title, then the key the dock space and the layout file keep the window by.
    const std::string name = Tvr::GetObjectName(mObject);
    EXPECT_EQ("Action Editor -  " + name + "###Action Editor/" + name + "/", pane.title);
    ClickAt(ImVec2(100, 300));
    Frame();
    ASSERT_NE(pane.title, FocusedWindow());
    FieldTable::OpenActionEditor(mSequence, mObject, nullptr);
    Frame(2);
    std::vector<Pane*> windows;
    EditorShell::Get().FindPanesById(PaneId("ACTN"), windows);
    EXPECT_EQ(1u, windows.size());
    EXPECT_EQ(pane.title, FocusedWindow());
}

// Two kinds dragged in from the palette, the second moved above the first, a field edited through its
// wait switch and one deleted; each step is one undo step and undoing them all gives the empty sequence.
TEST_F(ActionPanesTest, DragFromPaletteReorderEditDeleteAndUndoEveryStep)
{
    ActionEditorPane& pane = OpenEditor(mSequence);
    const int32_t steps = UndoSteps();
    std::vector<std::vector<std::string>> history = {Names(mSequence)};

    DragFromPalette("Wait", EndZone(pane));
    ASSERT_EQ((std::vector<std::string>{"Wait"}), Names(mSequence));
    history.push_back(Names(mSequence));
    // The palette keeps its row: a copy went in.
    EXPECT_EQ(59, Tvr::GetActionCatalogueInfo()->count);
    DragFromPalette("Play Sound / Music", EndZone(pane));
    ASSERT_EQ((std::vector<std::string>{"Wait", "Play Sound / Music"}), Names(mSequence));
    history.push_back(Names(mSequence));

    // The sound row dropped on the first row goes above it.
    const ActionPaneBase::DrawnItem* first = Find(pane.drawnRows, "row", mSequence, 0);
    const ActionPaneBase::DrawnItem* second = Find(pane.drawnRows, "row", mSequence, 1);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    Drag(Header(*second), Header(*first));
    Frame();
    ASSERT_EQ((std::vector<std::string>{"Play Sound / Music", "Wait"}), Names(mSequence));
    history.push_back(Names(mSequence));

    // Play Sound waits as its switch says: the clock icon flips the switch.
    const ActionPaneBase::DrawnItem* icon = Find(pane.drawnItems, "wait", mSequence, 0);
    const bool waitedBefore = icon != nullptr;
    if (icon == nullptr)
    {
        icon = Find(pane.drawnItems, "no wait", mSequence, 0);
    }
    ASSERT_NE(nullptr, icon);
    ClickAt(Middle(*icon));
    Frame();
    EXPECT_NE(nullptr, Find(pane.drawnItems, waitedBefore ? "no wait" : "wait", mSequence, 0));
    EXPECT_EQ(steps + 4, UndoSteps());

    // A click on the sound row's header closes it: its summary stands in for its fields.
    const float openHeight =
        Find(pane.drawnRows, "row", mSequence, 0)->rect[3] - Find(pane.drawnRows, "row", mSequence, 0)->rect[1];
    ClickAt(Header(*Find(pane.drawnRows, "row", mSequence, 0)));
    Frame();
    const ActionPaneBase::DrawnItem* closed = Find(pane.drawnRows, "row", mSequence, 0);
    ASSERT_NE(nullptr, closed);
    EXPECT_LT(closed->rect[3] - closed->rect[1], openHeight * 0.5f);
    EXPECT_EQ(nullptr, Find(pane.drawnItems, "wait", mSequence, 0));
    EXPECT_EQ(nullptr, Find(pane.drawnItems, "no wait", mSequence, 0));

    // The Wait row's delete button.
    const ActionPaneBase::DrawnItem* close = Find(pane.drawnItems, "close", mSequence, 1);
    ASSERT_NE(nullptr, close);
    ClickAt(Middle(*close));
    Frame();
    ASSERT_EQ((std::vector<std::string>{"Play Sound / Music"}), Names(mSequence));
    EXPECT_EQ(steps + 5, UndoSteps());
    EXPECT_TRUE(PaneMatchesGoldenUnhovered(pane.title, "action_editor"));

    // Undo: the switch back, then the deleted row, the order, the second drop, the first.
    Tvr::PerformUndo();
    Frame();
    EXPECT_EQ(history[3], Names(mSequence));
    ClickAt(Header(*Find(pane.drawnRows, "row", mSequence, 0)));
    Tvr::PerformUndo();
    Frame();
    EXPECT_NE(nullptr, Find(pane.drawnItems, waitedBefore ? "wait" : "no wait", mSequence, 0));
    for (int k = 2; k >= 0; --k)
    {
        Tvr::PerformUndo();
        Frame();
        EXPECT_EQ(history[static_cast<size_t>(k)], Names(mSequence)) << k;
    }
}

// Every kind of the palette dragged into one sequence (each dropped on the first row, so the sequence ends
// in reverse palette order), then every row shown open in the editor window with its fields, and every
// kind whose waiting is configurable switched through its wait icon.
TEST_F(ActionPanesTest, EveryKindIsAddedFromThePaletteAndEditedInTheEditor)
{
    ActionEditorPane& pane = OpenEditor(mSequence);
    const std::vector<ActionPalettePane::Entry> entries = Palette().Entries();
    ASSERT_EQ(59u, entries.size());
    for (size_t k = 0; k < entries.size(); ++k)
    {
        SCOPED_TRACE(entries[k].name);
        ImGuiWindow* list = Child(pane.title, "ActionList_Child");
        ASSERT_NE(nullptr, list);
        ImGui::SetScrollY(list, 0.0f);
        Frame();
        const ActionPaneBase::DrawnItem* top = Find(pane.drawnRows, "row", mSequence, 0);
        DragFromPalette(entries[k].name, top != nullptr ? Header(*top) : EndZone(pane));
        ASSERT_EQ(static_cast<int32_t>(k + 1), Tvr::GetActionSequenceInfo(mSequence)->count);
        ASSERT_STREQ(entries[k].name, Names(mSequence)[0].c_str());
    }
    // Walk the rows from the top: each open with its fields below its header.
    int32_t configurable = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(entries.size()); ++i)
    {
        const std::string name = Names(mSequence)[static_cast<size_t>(i)];
        SCOPED_TRACE(name);
        ImGuiWindow* list = Child(pane.title, "ActionList_Child");
        const ActionPaneBase::DrawnItem* row = nullptr;
        for (int attempt = 0; attempt < 30; ++attempt)
        {
            row = Find(pane.drawnRows, "row", mSequence, i);
            if (row != nullptr && row->rect[1] >= list->InnerRect.Min.y &&
                (row->rect[3] <= list->InnerRect.Max.y || row->rect[1] <= list->InnerRect.Min.y + 5.0f))
            {
                break;
            }
            const float step = row != nullptr ? row->rect[1] - list->InnerRect.Min.y : 300.0f;
            ImGui::SetScrollY(list, std::clamp(list->Scroll.y + step, 0.0f, list->ScrollMax.y));
            Frame(2);
        }
        ASSERT_NE(nullptr, row);
        EXPECT_NE(nullptr, Find(pane.drawnItems, "arrow", mSequence, i));
        Tvr::ActionList* actions = Tvr::GetActionSequenceInfo(mSequence);
        const Tvr::ActionDescription* info = actions->descriptions[i];
        int32_t shown = 0;
        for (int32_t f = 0; f < info->description->fieldCount; ++f)
        {
            shown += FieldTable::IsRowShown(*info->description, actions->fields[i], f) ? 1 : 0;
        }
        if (shown > 0)
        {
            EXPECT_GT(row->rect[3] - row->rect[1], 2.0f * ImGui::GetFrameHeight());
        }
        // The wait icon: a clock or an arrow, switchable only where the kind lets its field decide.
        const ActionPaneBase::DrawnItem* icon = Find(pane.drawnItems, "wait", mSequence, i);
        const bool waits = icon != nullptr;
        if (icon == nullptr)
        {
            icon = Find(pane.drawnItems, "no wait", mSequence, i);
        }
        ASSERT_NE(nullptr, icon);
        EXPECT_EQ(info->blockingMode == 0, waits && info->blockingMode != 2);
        // The switch is the kind's 'WAIT' field, normally its first (a kind kept only for old files has none).
        int32_t waitField = -1;
        for (int32_t f = 0; f < info->description->fieldCount && waitField < 0; ++f)
        {
            const FieldInfo& field = info->description->fields[f];
            if (field.type == FieldType::Boolean && (field.id == Tvr::MakeTypeID("WAIT") || f == 0))
            {
                waitField = f;
            }
        }
        if (info->blockingMode == 2 && waitField >= 0 && icon->rect[3] <= list->InnerRect.Max.y)
        {
            ++configurable;
            ClickAt(Middle(*icon));
            Frame();
            // The switch flipped (the row may have grown with fields that show only while waiting).
            Tvr::ActionList* after = Tvr::GetActionSequenceInfo(mSequence);
            EXPECT_EQ(!waits, after->fields[i][waitField].value.boolean);
        }
    }
    EXPECT_GT(configurable, 10);
    EXPECT_EQ(59, Tvr::GetActionSequenceInfo(mSequence)->count);
}

// The case statement's cases: "+" adds one to both arrays, a case's X removes it and moves the later ones
// up, "-" is refused with no case left; "Edit..." opens the case's sequence once.
TEST_F(ActionPanesTest, CaseStatementTableAddsRemovesAndOpensCases)
{
    Tvr::AddActionToSequence(Tvr::MakeTypeID("ATSW"), mSequence);
    ActionEditorPane& pane = OpenEditor(mSequence);
    auto cases = [&]
    {
        FieldInstance* fields = Tvr::GetActionSequenceInfo(mSequence)->fields[0];
        EXPECT_EQ(fields[1].entryCount, fields[2].entryCount);
        return fields[2].entryCount;
    };
    ASSERT_EQ(0, cases());
    const ActionPaneBase::DrawnItem* plus = Find(pane.drawnItems, "+", mSequence, 0);
    ASSERT_NE(nullptr, plus);
    ClickAt(Middle(*plus));
    Frame();
    ClickAt(Middle(*Find(pane.drawnItems, "+", mSequence, 0)));
    Frame();
    ASSERT_EQ(2, cases());
    // Case 1's sequence moves up to case 0 when case 0 goes.
    const uint64_t second = Tvr::GetActionSequenceInfo(mSequence)->fields[0][2].value.entries[1].value.identifier;
    ASSERT_NE(nullptr, Find(pane.drawnItems, "remove 0", mSequence, 0));
    ClickAt(Middle(*Find(pane.drawnItems, "remove 0", mSequence, 0)));
    Frame();
    ASSERT_EQ(1, cases());
    const uint64_t sequence = Tvr::GetActionSequenceInfo(mSequence)->fields[0][2].value.entries[0].value.identifier;
    EXPECT_EQ(second, sequence);
    ASSERT_NE(0u, sequence);

    ClickAt(Middle(*Find(pane.drawnItems, "edit 0", mSequence, 0)));
    Frame(2);
    ActionEditorPane* opened = Editor(sequence);
    ASSERT_NE(nullptr, opened);
    EXPECT_NE(std::string(opened->title).find(" - Case Statement##"), std::string::npos);
    // Cascaded from the first window.
    EXPECT_EQ(pane.FirstPlacementX() + 50.0f, opened->FirstPlacementX());
    EXPECT_EQ(pane.FirstPlacementY() + 75.0f, opened->FirstPlacementY());
    ClickAt(Middle(*Find(pane.drawnItems, "edit 0", mSequence, 0)));
    Frame(2);
    std::vector<Pane*> windows;
    EditorShell::Get().FindPanesById(PaneId("ACTN"), windows);
    EXPECT_EQ(2u, windows.size());
    EXPECT_EQ(opened->title, FocusedWindow());

    ImGui::SetWindowFocus(pane.title);
    Frame();
    ClickAt(Middle(*Find(pane.drawnItems, "-", mSequence, 0)));
    Frame();
    ASSERT_EQ(0, cases());
    ClickAt(Middle(*Find(pane.drawnItems, "-", mSequence, 0)));
    Frame();
    EXPECT_EQ(0, cases());
}

// A Repeat with one action in its sub-sequence, opened in place: the Repeat may not be dropped into its own
// sub-sequence; the sub-sequence's action dragged to the top level moves there.
TEST_F(ActionPanesTest, SubSequenceOpensInPlaceAndRefusesItsOwnParent)
{
    Tvr::AddActionToSequence(Tvr::MakeTypeID("ATRP"), mSequence);
    Tvr::ActionList* list = Tvr::GetActionSequenceInfo(mSequence);
    uint64_t sub = 0;
    for (int32_t f = 0; f < list->descriptions[0]->description->fieldCount; ++f)
    {
        if (list->descriptions[0]->description->fields[f].type == FieldType::ActionObject)
        {
            sub = list->fields[0][f].value.identifier;
        }
    }
    ASSERT_NE(0u, sub);
    Tvr::AddActionToSequence(Tvr::MakeTypeID("ATWT"), sub);
    ActionEditorPane& pane = OpenEditor(mSequence);
    EXPECT_EQ(nullptr, Find(pane.drawnRows, "row", sub, 0));
    const ActionPaneBase::DrawnItem* arrow = nullptr;
    for (const ActionPaneBase::DrawnItem& item : pane.drawnItems)
    {
        if (item.name.rfind("sub ", 0) == 0 && item.sequence == mSequence && item.index == 0)
        {
            arrow = &item;
        }
    }
    ASSERT_NE(nullptr, arrow);
    ClickAt(Middle(*arrow));
    Frame();
    const ActionPaneBase::DrawnItem* inner = Find(pane.drawnRows, "row", sub, 0);
    ASSERT_NE(nullptr, inner);
    EXPECT_TRUE(PaneMatchesGoldenUnhovered(pane.title, "action_editor_sub_actions"));

    Drag(Header(*Find(pane.drawnRows, "row", mSequence, 0)), Header(*inner));
    Frame();
    EXPECT_EQ((std::vector<std::string>{"Repeat"}), Names(mSequence));
    EXPECT_EQ((std::vector<std::string>{"Wait"}), Names(sub));

    Drag(Header(*Find(pane.drawnRows, "row", sub, 0)), EndZone(pane));
    Frame();
    EXPECT_EQ((std::vector<std::string>{"Repeat", "Wait"}), Names(mSequence));
    EXPECT_TRUE(Names(sub).empty());
}

// An Alt-click on one row's arrow closes every row of the window on the next frame; a plain click only its own.
TEST_F(ActionPanesTest, AltClickOnAnArrowOpensOrClosesEveryRow)
{
    for (int i = 0; i < 3; ++i)
    {
        Tvr::AddActionToSequence(Tvr::MakeTypeID("ATWT"), mSequence);
    }
    ActionEditorPane& pane = OpenEditor(mSequence);
    const auto open = [&](int32_t index)
    {
        return Find(pane.drawnItems, "no wait", mSequence, index) != nullptr ||
               Find(pane.drawnItems, "wait", mSequence, index) != nullptr;
    };
    ASSERT_TRUE(open(0) && open(1) && open(2));
    ClickAt(Middle(*Find(pane.drawnItems, "arrow", mSequence, 1)));
    Frame();
    EXPECT_TRUE(open(0));
    EXPECT_FALSE(open(1));
    EXPECT_TRUE(open(2));
    Key(kAlt, true);
    ClickAt(Middle(*Find(pane.drawnItems, "arrow", mSequence, 0)));
    Key(kAlt, false);
    Frame();
    EXPECT_FALSE(open(0) || open(1) || open(2));
}

// The row menu: Copy on a row, Paste in the end zone's menu appends (where Copy and Duplicate are refused),
// Duplicate on a row puts the copy after it, Disable greys the row out and Enable brings it back.
TEST_F(ActionPanesTest, RowMenusCopyPasteDuplicateAndDisable)
{
    Tvr::AddActionToSequence(Tvr::MakeTypeID("ATWT"), mSequence);
    Tvr::AddActionToSequence(Tvr::MakeTypeID("QUIT"), mSequence);
    ActionEditorPane& pane = OpenEditor(mSequence);
    const auto menu = [&](ImVec2 at, const char* item, int32_t index)
    {
        Click(at.x, at.y, 1);
        Frame();
        const ActionPaneBase::DrawnItem* entry = Find(pane.drawnItems, item, mSequence, index);
        EXPECT_NE(nullptr, entry) << item;
        if (entry != nullptr)
        {
            ClickAt(Middle(*entry));
            Frame();
        }
    };
    const auto rowAt = [&](int32_t index) { return Header(*Find(pane.drawnRows, "row", mSequence, index)); };
    menu(rowAt(0), "Copy Action", 0);
    EXPECT_TRUE(Tvr::HasCopiedAction());
    menu(EndZone(pane), "Copy Action", 2);
    EXPECT_EQ((std::vector<std::string>{"Wait", "Quit"}), Names(mSequence));
    Key(0x1B, true);
    Key(0x1B, false);
    menu(EndZone(pane), "Paste Action", 2);
    EXPECT_EQ((std::vector<std::string>{"Wait", "Quit", "Wait"}), Names(mSequence));
    menu(rowAt(1), "Duplicate Action", 1);
    EXPECT_EQ((std::vector<std::string>{"Wait", "Quit", "Quit", "Wait"}), Names(mSequence));
    menu(rowAt(0), "Disable Action", 0);
    EXPECT_EQ(0, Tvr::GetActionSequenceInfo(mSequence)->states[0].enabled);
    EXPECT_EQ(1, Tvr::GetActionSequenceInfo(mSequence)->states[1].enabled);
    menu(rowAt(0), "Enable Action", 0);
    EXPECT_EQ(1, Tvr::GetActionSequenceInfo(mSequence)->states[0].enabled);
}

// Closed and opened again, a window is where it was left; one left over the menu bar comes back below it.
TEST_F(ActionPanesTest, AReopenedWindowIsWhereItWasLastButNeverOverTheMenuBar)
{
    ActionEditorPane& pane = OpenEditor(mSequence);
    const std::string title = pane.title;
    ImGui::SetWindowPos(title.c_str(), ImVec2(420, 260));
    Frame(2);
    pane.open = false;
    Frame(3);
    ASSERT_EQ(nullptr, Editor(mSequence));
    FieldTable::OpenActionEditor(mSequence, mObject, nullptr);
    Frame(2);
    ASSERT_NE(nullptr, Editor(mSequence));
    EXPECT_EQ(420.0f, ImGui::FindWindowByName(title.c_str())->Pos.x);
    EXPECT_EQ(260.0f, ImGui::FindWindowByName(title.c_str())->Pos.y);

    ImGui::SetWindowPos(title.c_str(), ImVec2(420, 0));
    Frame(2);
    EXPECT_EQ(420.0f, ImGui::FindWindowByName(title.c_str())->Pos.x);
    EXPECT_GE(ImGui::FindWindowByName(title.c_str())->Pos.y, ImGui::GetMainViewport()->WorkPos.y);
}

// New windows open over the stage's part of the dock space, not over the menu bar or the panes at its left:
// each a step right and down from the one before, back at the corner when one would not fit.
TEST_F(ActionPanesTest, NewWindowsCascadeInTheDockSpaceAndWrapAtItsEdge)
{
    Tvr::Handle<Tvr::ActionLibraryComponent> library =
        Tvr::FindGameObjectByUniqueID(mObject)->GetComponent<Tvr::ActionLibraryComponent>();
    std::vector<uint64_t> sequences = {mSequence};
    for (const char* name : {"Second", "Third", "Fourth"})
    {
        library->AddAction(name);
        sequences.push_back(library->GetAction(name)->GetUniqueID());
    }
    std::vector<ActionEditorPane*> panes;
    for (const uint64_t sequence : sequences)
    {
        FieldTable::OpenActionEditor(sequence, mObject, nullptr);
        Frame(2);
        panes.push_back(Editor(sequence));
        ASSERT_NE(nullptr, panes.back());
    }
    // From the dock space's central leaf, below the menu bar: each a step down and right of the one before,
    // or back at the leaf's top (its left too) when it would not fit in the window.
    const ImRect area = FloatingPlacement::Area();
    EXPECT_GE(area.Min.y, ImGui::GetMainViewport()->WorkPos.y);
    ImVec2 previous = area.Min;
    for (size_t i = 0; i < panes.size(); ++i)
    {
        SCOPED_TRACE(i);
        const ImVec2 at(panes[i]->FirstPlacementX(), panes[i]->FirstPlacementY());
        EXPECT_EQ(at.x, ImGui::FindWindowByName(panes[i]->title)->Pos.x);
        EXPECT_EQ(at.y, ImGui::FindWindowByName(panes[i]->title)->Pos.y);
        EXPECT_GE(at.x, area.Min.x);
        EXPECT_GE(at.y, area.Min.y);
        const bool stepped = at.x == previous.x + FloatingPlacement::kStepX &&
                             (at.y == previous.y + FloatingPlacement::kStepY || at.y == area.Min.y);
        const bool wrapped = at.x == area.Min.x && at.y == area.Min.y;
        EXPECT_TRUE(stepped || wrapped) << at.x << ", " << at.y << " after " << previous.x << ", " << previous.y;
        previous = at;
    }
    EXPECT_NE(panes[0]->FirstPlacementX(), panes[1]->FirstPlacementX());
}
// An action editor docks as a pane does: its title bar dragged onto the left square over the Inspector's stack
// splits the stack. Closed, it keeps its place in the layout under its key, and opened again it is back there;
// floated out of the stack, the stack it made is given back.
TEST_F(ActionPanesTest, AnActionEditorDocksBesideAStackAndComesBackThere)
{
    DockHost& host = DockHost::Get();
    ActionEditorPane& pane = OpenEditor(mSequence);
    const std::string key = DockHost::KeyOf(pane.title);
    const uint32_t inspector = host.GetWindowNode("Inspector");
    const ImRect stack = host.FindNode(inspector)->rect;
    const uint32_t parent = host.FindNode(inspector)->parent;
    ImVec2 left(0, 0);
    for (const DockHost::DropTarget& target : host.GetDropTargets(pane.title, stack.GetCenter()))
    {
        if (target.dir == ImGuiDir_Left && !target.outer)
        {
            left = target.marker.GetCenter();
        }
    }
    ASSERT_GT(left.x, 0.0f) << "no left square over the Inspector's stack";
    Drag(ImGui::FindWindowByName(pane.title)->TitleBarRect().GetCenter(), left);
    Frame(2);
    const uint32_t leaf = host.GetWindowNode(pane.title);
    ASSERT_NE(0u, leaf);
    EXPECT_TRUE(pane.docked);
    EXPECT_EQ(inspector, host.FindNode(leaf)->parent) << "the Inspector's stack became the split";
    EXPECT_EQ(host.FindNode(inspector)->children[0], leaf);
    EXPECT_TRUE(WindowActive(pane.title));
    // Its tab shows the title, not the key.
    ImVec2 tab;
    EXPECT_TRUE(TabCenter(pane.title, tab));
    EXPECT_EQ(stack.Min.x, ImGui::FindWindowByName(pane.title)->Pos.x);
    EXPECT_NE(std::string::npos, host.Serialize().find("Tab=" + std::to_string(leaf) + " " + key + "\n"));

    // Closed from its tab's menu: the window goes, its place stays.
    host.closeWindow(key);
    Frame(3);
    ASSERT_EQ(nullptr, Editor(mSequence));
    EXPECT_EQ(leaf, host.GetWindowNode(key));
    FieldTable::OpenActionEditor(mSequence, mObject, nullptr);
    Frame(3);
    ASSERT_NE(nullptr, Editor(mSequence));
    EXPECT_EQ(leaf, host.GetWindowNode(Editor(mSequence)->title));
    EXPECT_TRUE(WindowActive(Editor(mSequence)->title));

    // Floated: the Inspector's stack is whole again, as it was.
    host.UndockWindow(key);
    Frame(2);
    EXPECT_FALSE(host.IsDocked(key));
    EXPECT_EQ(nullptr, host.FindNode(leaf));
    const DockHost::Node* whole = host.FindNode(host.GetWindowNode("Inspector"));
    ASSERT_NE(nullptr, whole);
    EXPECT_EQ(parent, whole->parent);
    EXPECT_EQ(stack.Min.x, whole->rect.Min.x);
    EXPECT_EQ(stack.GetWidth(), whole->rect.GetWidth());
    EXPECT_EQ(stack.GetHeight(), whole->rect.GetHeight());
}

// Two editors whose titles read the same (two objects of one name) are two windows with two keys.
TEST_F(ActionPanesTest, TwoEditorsOfTheSameTitleAreTwoWindows)
{
    const uint64_t twin = Tvr::CreateEmptyObject();
    Tvr::Handle<Tvr::GameObject> object = Tvr::FindGameObjectByUniqueID(twin);
    object->GetName()->Set(Tvr::GetObjectName(mObject));
    Tvr::Handle<Tvr::ActionLibraryComponent> library = object->AddComponent<Tvr::ActionLibraryComponent>();
    library->AddAction("Main");
    const uint64_t other = library->GetAction("Main")->GetUniqueID();
    ActionEditorPane& first = OpenEditor(mSequence);
    FieldTable::OpenActionEditor(other, twin, nullptr);
    Frame(2);
    ASSERT_NE(nullptr, Editor(other));
    EXPECT_NE(DockHost::KeyOf(first.title), DockHost::KeyOf(Editor(other)->title));
    EXPECT_NE(ImGui::FindWindowByName(first.title), ImGui::FindWindowByName(Editor(other)->title));

    // A name with "#" and a line break makes a key of one "###" on one line, as the layout file keeps it.
    Editor(other)->open = false;
    Frame(3);
    object->GetName()->Set("Odd###Name\nTwo");
    FieldTable::OpenActionEditor(other, twin, nullptr);
    Frame(2);
    ASSERT_NE(nullptr, Editor(other));
    const std::string key = DockHost::KeyOf(Editor(other)->title);
    EXPECT_EQ("###Action Editor/Odd___Name Two/", key);
}
} // namespace
