// The Inspector's own component editors, driven by simulated ImGui input through the Inspector pane drawn
// in a form window on the real editor interface: the path's point buttons, the particle emitter's linked
// spawn range and its gradient row, the action library's rows, the shared sprite animation clip and the
// text box's alignment buttons.
#include "editor/panes/InspectorEditors.h"
#include "editor/panes/AnimationEditorPane.h"
#include "editor/panes/InspectorPane.h"
#include "editor/shell/EditorShell.h"
#include "engine/scene/GameObject.h"
#include "tests/editor/FieldFixture.h"
#include "tests/editor/FieldSheetRender.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
using namespace Tvr::Test;

// Drives the Inspector with a simulated mouse and checks the component fields that result.
// ObjectWith adds and selects an object and records it in mObject and mComponent, which Fields,
// Field and SectionId then read. Items are reached by ImGui id: SectionId rebuilds the hash,
// FindItem sweeps the mouse until ImGui reports that id as hovered, and ClickAt presses there.
// Searches draw with the current mWidth and mScroll, so a test sets the width first, and a found
// position holds only while both stay as they were.
class InspectorEditorsTest : public FieldFormTest
{
protected:
    void SetUp() override
    {
        FieldFormTest::SetUp();
        mPane.visible = true;
        // The chosen clip is static and outlives a test, so without this reset one test's choice
        // would carry over into the next.
        InspectorEditors::sChosenClip = -1;
    }

    // A new object holding one component of the kind, selected so that the Inspector shows it.
    uint64_t ObjectWith(const char (&kind)[5])
    {
        const uint64_t object = AddObject(kind)->GetUniqueID();
        EXPECT_TRUE(Tvr::AddComponentToObject(object, Tvr::MakeTypeID(kind)));
        Tvr::SetSelection(object);
        mComponent = -1;
        // The index is looked up by type, because the object may hold other components too. If two
        // were of the same kind, the last would be taken.
        for (int32_t i = 0; i < Tvr::GetObjectInfo(object).componentCount; ++i)
        {
            const StructDescription* description = Tvr::GetObjectComponentDescription(object, i);
            if (description != nullptr && description->typeIdentifier == Tvr::MakeTypeID(kind))
            {
                mComponent = i;
            }
        }
        EXPECT_GE(mComponent, 0);
        mObject = object;
        // SectionId and FindItem dereference the "Form" window, so a frame is drawn before a test
        // can ask for an id.
        Draw();
        return object;
    }
    FieldInstance* Fields() const { return Tvr::GetObjectComponentFields(mObject, mComponent); }
    int32_t Field(const char (&tag)[5]) const
    {
        // Gives the field's index in the description, which is also its index in Fields(), or -1
        // for a tag the component lacks.
        const StructDescription* description = Tvr::GetObjectComponentDescription(mObject, mComponent);
        for (int32_t i = 0; i < description->fieldCount; ++i)
        {
            if (description->fields[i].id == Tvr::MakeTypeID(tag))
            {
                return i;
            }
        }
        return -1;
    }

    std::function<void()> Drawer()
    {
        // The lambda keeps this and reads mScroll while the frame runs, so a page change takes
        // effect without making a new drawer.
        return [this]
        {
            ImGui::SetScrollY(mScroll);
            mPane.DrawContents(nullptr);
        };
    }
    void Draw(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            Frame(Drawer(), mWidth);
        }
    }
    // The id of an item of the component's section, under any further scopes.
    ImGuiID SectionId(std::initializer_list<const char*> scopes) const
    {
        // Repeats the hashing of ImGui's id stack, each step seeded with the one before: window,
        // "object_view", component index, fields pointer, then the given scopes. A scope added or
        // dropped in the Inspector's drawing changes every id below it, and the searches then find
        // nothing.
        ImGuiWindow* window = ImGui::FindWindowByName("Form");
        ImGuiID id = ImHashStr("object_view", 0, window->ID);
        const int32_t component = mComponent;
        id = ImHashData(&component, sizeof(component), id);
        const FieldInstance* fields = Fields();
        // The address itself is hashed, not the fields behind it, as PushID does for a pointer.
        // The id therefore matches only while the Inspector draws from this same address.
        id = ImHashData(&fields, sizeof(fields), id);
        for (const char* scope : scopes)
        {
            id = ImHashStr(scope, 0, id);
        }
        return id;
    }
    // The counterpart of PushID(int), which hashes the number's bytes: Scoped(row, 1) is the scope
    // of stop 1 in the gradient row.
    static ImGuiID Scoped(ImGuiID seed, int32_t value) { return ImHashData(&value, sizeof(value), seed); }
    // Where the item lies: the mouse swept over the window, scrolled down a page at a time, until the item
    // is hovered (the window stays scrolled there); false when it never is. Disabled items are found too.
    bool FindItem(ImGuiID id, ImVec2& at, bool* disabled = nullptr)
    {
        // From the page the last search ended on (a repeated search finds its item at once), then from the top.
        const float first = mScroll;
        // Starting at 1000, the pages tried are 1000, 1500 and 2000, then 0 and 500 in the second
        // loop. A sweep covers about 580 pixels, so pages 500 apart overlap and an item on a
        // page's edge is not missed.
        for (mScroll = first; mScroll < 2400.0f; mScroll += 500.0f)
        {
            if (Sweep(id, at, disabled))
            {
                return true;
            }
            // Tested after the sweep, so that the bottom page is searched as well: with a
            // ScrollMax of 700 the pages are 0, 500 and 1000, the last clamped to 700.
            if (ImGui::FindWindowByName("Form")->ScrollMax.y <= mScroll)
            {
                break;
            }
        }
        for (mScroll = 0.0f; mScroll < first; mScroll += 500.0f)
        {
            if (Sweep(id, at, disabled))
            {
                return true;
            }
        }
        // A failed search leaves the next one to start from the top.
        mScroll = 0.0f;
        return false;
    }
    // One page: a grid finer than the smallest item (the 22-pixel gradient stops).
    bool Sweep(ImGuiID id, ImVec2& at, bool* disabled)
    {
        // SetScrollY only stores a target that ImGui applies when the window next begins, so the
        // first frame requests the page and the second shows it.
        Draw(2);
        {
            for (float y = 24.0f; y < 610.0f; y += 10.0f)
            {
                for (float x = 24.0f; x < 20.0f + mWidth; x += 10.0f)
                {
                    // The position has to be set before the frame, since HoveredId is worked out
                    // while the items are drawn.
                    Mouse(ImVec2(x, y));
                    Draw();
                    if (ImGui::GetCurrentContext()->HoveredId == id)
                    {
                        at = ImVec2(x, y);
                        if (disabled != nullptr)
                        {
                            *disabled = ImGui::GetCurrentContext()->HoveredIdDisabled;
                        }
                        return true;
                    }
                }
            }
        }
        return false;
    }
    // Found and enabled.
    bool FindEnabled(ImGuiID id, ImVec2& at)
    {
        // False means either not found or found disabled. A test that must tell the two apart
        // calls FindItem, as the spawn range test does.
        bool disabled = false;
        return FindItem(id, at, &disabled) && !disabled;
    }
    void ClickFound(ImGuiID id)
    {
        ImVec2 at;
        // A failed ASSERT leaves only this helper; the calling test records the failure and
        // carries on.
        ASSERT_TRUE(FindEnabled(id, at));
        ClickAt(at);
        Draw();
    }
    void ClickAt(ImVec2 at) { Click(Drawer(), at, mWidth); }

    InspectorPane mPane;
    uint64_t mObject = 0;
    int32_t mComponent = -1;
    float mWidth = 320.0f;
    float mScroll = 0.0f;
};

TEST_F(InspectorEditorsTest, PathPointButtonsKeepAtLeastTwoPoints)
{
    ObjectWith("PTHC");
    for (int i = 0; i < 3; ++i)
    {
        Tvr::AddPathPoint(mObject, mComponent);
    }
    Draw(2);
    ASSERT_EQ(3, Fields()[0].entryCount);
    ImVec2 at;
    // The close button is the item "##icon" inside a scope named after its row, counted from 0, so
    // X_1 belongs to the middle of the three points.
    ClickFound(ImHashStr("##icon", 0, SectionId({"spline_table", "X_1"})));
    EXPECT_EQ(2, Fields()[0].entryCount);
    // With two points every close button and "-" are disabled.
    EXPECT_FALSE(FindEnabled(ImHashStr("##icon", 0, SectionId({"spline_table", "X_0"})), at));
    EXPECT_FALSE(FindEnabled(SectionId({"-"}), at));
    ClickFound(SectionId({"+"}));
    EXPECT_EQ(3, Fields()[0].entryCount);
}

TEST_F(InspectorEditorsTest, LinkingTheEmitterDisablesTheSpawnRange)
{
    // Made before ObjectWith, so that the selection, mObject and mComponent end up on the emitter
    // and not on the target.
    const uint64_t target = AddObject("Target")->GetUniqueID();
    ObjectWith("PART");
    const int32_t rangeX = Field("PPSX");
    const int32_t link = Field("PDRV");
    ASSERT_GE(rangeX, 0);
    ASSERT_GE(link, 0);
    char label[32];
    // The slider's label carries the field's index: for index 7 it is "##_7_slider".
    std::snprintf(label, sizeof(label), "##_%d_slider", rangeX);
    ImVec2 at;
    EXPECT_TRUE(FindEnabled(SectionId({label}), at));
    FieldInstance* fields = Fields();
    fields[link].value.objectID = static_cast<int64_t>(target);
    fields[link].modified = true;
    Tvr::SetObjectComponentFields(mObject, mComponent, fields);
    Draw(2);
    bool disabled = false;
    // FindItem and not FindEnabled: the slider must still be drawn, only disabled.
    EXPECT_TRUE(FindItem(SectionId({label}), at, &disabled));
    EXPECT_TRUE(disabled);
    fields = Fields();
    // -1 stands for no linked object, and the slider must then respond again.
    fields[link].value.objectID = -1;
    fields[link].modified = true;
    Tvr::SetObjectComponentFields(mObject, mComponent, fields);
    Draw(2);
    EXPECT_TRUE(FindEnabled(SectionId({label}), at));
}

TEST_F(InspectorEditorsTest, GradientAddsUpToEightColoursAndDropsAStopDraggedAway)
{
    // Wide enough for ten stops and the button.
    mWidth = 480.0f;
    ObjectWith("PART");
    const int32_t gradient = Field("PGCL");
    ASSERT_GE(gradient, 0);
    // Computed once and used for the whole test, which relies on the fields staying at the same
    // address while colours are added and removed.
    const ImGuiID row = SectionId({"gradient_row"});
    const int32_t start = Fields()[gradient].entryCount;
    // The number of clicks follows from the count a new emitter starts with: from 2 colours it
    // takes six to reach 8.
    for (int32_t i = start; i < 8; ++i)
    {
        ClickFound(ImHashStr("+", 0, row));
    }
    EXPECT_EQ(8, Fields()[gradient].entryCount);
    FieldInstance& last = Fields()[gradient].value.entries[7];
    EXPECT_EQ(0.0f, last.value.color.r);
    EXPECT_EQ(1.0f, last.value.color.a);
    ImVec2 at;
    EXPECT_FALSE(FindEnabled(ImHashStr("+", 0, row), at));

    // The first inner stop dragged far below the row and let go is removed.
    Fields()[gradient].value.entries[0].value.color = Tvr::Color{1.0f, 0.0f, 0.0f, 1.0f};
    Tvr::SetObjectComponentFields(mObject, mComponent, Fields());
    Draw();
    ImVec2 stop;
    // Stop 1 shows entries[0], so the stops are numbered one ahead of the list. That entry was
    // painted red above to make its removal recognisable.
    ASSERT_TRUE(FindEnabled(ImHashStr("##stop", 0, Scoped(row, 1)), stop));
    Mouse(stop);
    ImGui::GetIO().MouseDown[0] = true;
    // The press gets a frame of its own over the stop, so that ImGui makes it the active item. If
    // the mouse moved first, the press would land 200 pixels below it.
    Draw();
    Mouse(ImVec2(stop.x, stop.y + 200.0f));
    Draw(3);
    ImGui::GetIO().MouseDown[0] = false;
    Draw(2);
    EXPECT_EQ(7, Fields()[gradient].entryCount);
    // The count alone would also fit if another stop had gone; the first entry no longer being red
    // shows that it was the dragged one.
    EXPECT_NE(1.0f, Fields()[gradient].value.entries[0].value.color.r);
}

TEST_F(InspectorEditorsTest, ActionLibraryRowsAddAndRemoveInBothLists)
{
    mWidth = 480.0f;
    ObjectWith("ACTL");
    for (int i = 0; i < 3; ++i)
    {
        ClickFound(SectionId({"+"}));
    }
    // Field 0 holds the names and field 1 the sequences. Entry i of one belongs to entry i of the
    // other, so the counts must stay equal.
    ASSERT_EQ(3, Fields()[0].entryCount);
    ASSERT_EQ(3, Fields()[1].entryCount);
    FieldInstance* fields = Fields();
    const char* names[] = {"first", "second", "third"};
    for (int i = 0; i < 3; ++i)
    {
        fields[0].value.entries[i].value.text = names[i];
        fields[0].value.entries[i].modified = true;
    }
    fields[0].modified = true;
    Tvr::SetObjectComponentFields(mObject, mComponent, fields);
    Draw();
    const uint64_t thirdSequence = Fields()[1].value.entries[2].value.identifier;

    // Removing the middle row tests both sides: "first" stays at 0, while "third" and its sequence
    // both move from 2 to 1. Dropping the wrong entry from either list would break the pairing.
    ClickFound(ImHashStr("##icon", 0, SectionId({"actions_table", "X_1"})));
    ASSERT_EQ(2, Fields()[0].entryCount);
    ASSERT_EQ(2, Fields()[1].entryCount);
    EXPECT_STREQ("first", Fields()[0].value.entries[0].value.text);
    EXPECT_STREQ("third", Fields()[0].value.entries[1].value.text);
    EXPECT_EQ(thirdSequence, Fields()[1].value.entries[1].value.identifier);
}

TEST_F(InspectorEditorsTest, ChosenClipIsSharedAndLoweredToTheLastClip)
{
    const uint64_t first = ObjectWith("FRAN");
    // Saved because the second ObjectWith overwrites mObject and mComponent.
    const int32_t firstComponent = mComponent;
    for (const char* name : {"a", "b", "c", "d"})
    {
        Tvr::CreateFrameAnimationSequence(first, name);
    }
    Draw();
    InspectorEditors::sChosenClip = 3;
    const uint64_t second = ObjectWith("FRAN");
    for (const char* name : {"x", "y"})
    {
        Tvr::CreateFrameAnimationSequence(second, name);
    }
    Draw();
    // Index 3 was the last of four clips; the second object has only two, so it is lowered to 2 -
    // 1 = 1.
    EXPECT_EQ(1, InspectorEditors::sChosenClip);
    Tvr::SetSelection(first);
    mObject = first;
    mComponent = firstComponent;
    Draw(2);
    // Index 3 would be valid again here, but the choice is one shared value and not kept per
    // object, so it stays 1.
    EXPECT_EQ(1, InspectorEditors::sChosenClip);
}

TEST_F(InspectorEditorsTest, AlignmentButtonsSetTheValueAndWrapInANarrowInspector)
{
    mWidth = 480.0f;
    ObjectWith("TEXT");
    const int32_t vertical = Field("TALG");
    ASSERT_GE(vertical, 0);
    ImVec2 left;
    ImVec2 top;
    ASSERT_TRUE(FindEnabled(ImHashStr("##tab", 0, SectionId({"##align_left"})), left));
    // Despite its name, top holds the place of the bottom alignment button. This search begins on
    // the page where the previous one ended, which keeps the two heights comparable.
    ASSERT_TRUE(FindEnabled(ImHashStr("##tab", 0, SectionId({"##valign_bottom"})), top));
    // Found positions lie on a 10-pixel grid, so 12 allows a difference of one grid row.
    EXPECT_NEAR(left.y, top.y, 12.0f);
    ClickAt(top);
    Draw();
    EXPECT_EQ(2, Fields()[vertical].value.integer);

    mWidth = 200.0f;
    Draw(2);
    ASSERT_TRUE(FindEnabled(ImHashStr("##tab", 0, SectionId({"##align_left"})), left));
    ASSERT_TRUE(FindEnabled(ImHashStr("##tab", 0, SectionId({"##valign_bottom"})), top));
    // More than one grid row lower, so the vertical buttons have wrapped onto a later line.
    EXPECT_GT(top.y, left.y + 12.0f);
}
// Every kind with an editor of its own, side by side with some content, in both themes.
TEST_F(InspectorEditorsTest, EveryOwnEditorGoldens)
{
    // The order matters: the code below fills forms by position, 0 for the library, 2 for the
    // clips, 3 for the emitter and 4 for the path.
    const char kinds[][5] = {"ACTL", "DGFL", "FRAN", "PART", "PTHC", "TEXT"};
    struct Form
    {
        uint64_t object;
        int32_t component;
    };
    std::vector<Form> forms;
    for (const auto& kind : kinds)
    {
        ObjectWith(kind);
        forms.push_back({mObject, mComponent});
    }
    // Rows, points, clips and colours, so that each editor shows its lists.
    FieldInstance* library = Tvr::GetObjectComponentFields(forms[0].object, forms[0].component);
    library[0].entryCount = 2;
    library[1].entryCount = 2;
    library[0].value.entries[0].value.text = "Open";
    library[0].value.entries[1].value.text = "Close";
    library[0].modified = library[1].modified = true;
    Tvr::SetObjectComponentFields(forms[0].object, forms[0].component, library);
    Tvr::CreateFrameAnimationSequence(forms[2].object, "Walk");
    Tvr::CreateFrameAnimationSequence(forms[2].object, "Idle");
    for (int i = 0; i < 3; ++i)
    {
        Tvr::AddPathPoint(forms[4].object, forms[4].component);
    }
    // The loop left these on the last kind, and Fields and Field work on whatever they name.
    mObject = forms[3].object;
    mComponent = forms[3].component;
    FieldInstance* particles = Fields();
    const int32_t gradient = Field("PGCL");
    particles[gradient].entryCount = 2;
    particles[gradient].value.entries[0].value.color = Tvr::Color{1.0f, 0.5f, 0.0f, 1.0f};
    particles[gradient].value.entries[1].value.color = Tvr::Color{0.2f, 0.4f, 1.0f, 1.0f};
    particles[gradient].modified = true;
    Tvr::SetObjectComponentFields(mObject, mComponent, particles);

    constexpr float kColumn = 300.0f;
    // 6 columns of 300 plus 40 for gaps and padding make 1840. The 6 is the number of kinds and
    // has to change with it.
    const int width = static_cast<int>(kColumn * 6.0f + 40.0f);
    // Captured by reference in draw: the measuring frames use this generous height, the golden
    // frames the measured one.
    int height = 3000;
    float tallest = 0.0f;
    auto draw = [&]
    {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(static_cast<float>(width), static_cast<float>(height)));
        ImGui::Begin("Editor Sheet", nullptr,
                     ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoResize);
        for (size_t i = 0; i < forms.size(); ++i)
        {
            if (i > 0)
            {
                ImGui::SameLine();
            }
            // The ids start at 1, since ImGui does not accept 0 as a child's id.
            ImGui::BeginChild(static_cast<ImGuiID>(i + 1), ImVec2(kColumn, 0.0f));
            const StructDescription* description =
                Tvr::GetObjectComponentDescription(forms[i].object, forms[i].component);
            FieldInstance* fields = Tvr::GetObjectComponentFields(forms[i].object, forms[i].component);
            FieldRowContext context;
            context.objectId = forms[i].object;
            InspectorEditors::Find(description->typeIdentifier)(context, description, fields, forms[i].component);
            // Read before EndChild, while the cursor still belongs to this column and marks the
            // end of its content.
            tallest = std::max(tallest, ImGui::GetCursorPosY());
            ImGui::EndChild();
        }
        ImGui::End();
    };
    // The sheet's height, measured once without a GPU.
    ImGui::GetIO().DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    for (int frame = 0; frame < 3; ++frame)
    {
        ImGui::NewFrame();
        draw();
        ImGui::Render();
    }
    // The tallest column, the padding above and below it and 8 spare pixels: 600 with a padding of
    // 8 gives 624.
    height = static_cast<int>(tallest + 2.0f * ImGui::GetStyle().WindowPadding.y + 8.0f);
    for (const bool dark : {false, true})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        EXPECT_TRUE(SheetMatchesGolden(width, height, dark, 3, draw,
                                       dark ? "inspector_editors_dark" : "inspector_editors_light"));
    }
}
} // namespace

// "Edit Clips..." opens the sprite animation editor of the object; a second press shows the same one.
TEST_F(InspectorEditorsTest, EditClipsOpensOneAnimationEditorPerObject)
{
    const uint64_t object = ObjectWith("FRAN");
    char label[40];
    std::snprintf(label, sizeof(label), "Edit Clips...##%d", mComponent);
    // Counts by object, because the pane id is shared by the animation editors of all objects.
    const auto editors = [object]
    {
        std::vector<Pane*> panes;
        EditorShell::Get().FindPanesById(PaneId("ANED"), panes);
        return std::count_if(panes.begin(), panes.end(),
                             [object](Pane* pane)
                             { return static_cast<AnimationEditorPane*>(pane)->objectId == object; });
    };
    // Drawn after the section, in the component's own scope.
    const ImGuiID button =
        ImHashStr(label, 0, Scoped(ImHashStr("object_view", 0, ImGui::FindWindowByName("Form")->ID), mComponent));
    ClickFound(button);
    EXPECT_EQ(1, editors());
    AnimationEditorPane* editor = AnimationEditorPane::Find(object);
    ASSERT_NE(nullptr, editor);
    // Only the flag is cleared and the pane stays listed, so the second press must reopen this one
    // and not add another.
    editor->windowOpen = false;
    ClickFound(button);
    EXPECT_EQ(1, editors());
    EXPECT_TRUE(editor->windowOpen);
    std::vector<Pane*>& windows = EditorShell::Get().editorWindows;
    // The shell's list holds plain pointers and outlasts the test, so the pane is taken out before
    // it is deleted; otherwise the list would keep a dangling pointer.
    windows.erase(std::remove(windows.begin(), windows.end(), editor), windows.end());
    delete editor;
}
