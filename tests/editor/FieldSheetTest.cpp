// Every component and action kind drawn with the field table: goldens of the whole sheet in both themes,
// and one edit of every field type the kinds use, made through simulated input and written back as one
// undo step.
#include "editor/shell/FieldSheet.h"
#include "editor/interface/EditorInterface.h"
#include "editor/undo/UndoManager.h"
#include "engine/sequence/Action.h"
#include "engine/sequence/ActionSequence.h"
#include "tests/editor/FieldFixture.h"
#include "tests/editor/FieldSheetRender.h"

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
using namespace Tvr::Test;

class FieldSheetTest : public FieldFormTest
{
protected:
    // One component of every registered kind on one object, and one action of every kind.
    void BuildForms()
    {
        mObject = AddObject("Sheet")->GetUniqueID();
        Tvr::ComponentCatalogue catalogue;
        Tvr::GetComponentTypeList(catalogue);
        for (int32_t i = 0; i < catalogue.count; ++i)
        {
            Tvr::AddComponentToObject(mObject, catalogue.typeIdentifiers[i]);
        }
        // Kinds without a description (none to edit) leave gaps in the indexes.
        for (int32_t index = 0; index < 2 * catalogue.count + 8; ++index)
        {
            const StructDescription* description = Tvr::GetObjectComponentDescription(mObject, index);
            if (description == nullptr || Tvr::GetObjectComponentFields(mObject, index) == nullptr)
            {
                continue;
            }
            mForms.push_back({description, Tvr::GetObjectComponentFields(mObject, index), mObject});
            mComponentIndex.push_back(index);
        }
        mComponentForms = mForms.size();
        Tvr::ActionList* actions = Tvr::GetActionCatalogueInfo();
        ASSERT_NE(actions, nullptr);
        for (int32_t i = 0; i < actions->count; ++i)
        {
            if (actions->descriptions[i] != nullptr && actions->descriptions[i]->description != nullptr)
            {
                mForms.push_back({actions->descriptions[i]->description, actions->fields[i], mObject});
            }
        }
    }

    uint64_t mObject = 0;
    std::vector<FieldForm> mForms;
    std::vector<int32_t> mComponentIndex;
    size_t mComponentForms = 0;
};

// The sheet of every kind, in both themes.
TEST_F(FieldSheetTest, EveryKindGoldens)
{
    BuildForms();
    ASSERT_GE(mComponentForms, 20u);
    ASSERT_GE(mForms.size(), mComponentForms + 50u);
    // The sheet's height, measured once without a GPU.
    const int width = 1800;
    ImGui::GetIO().DisplaySize = ImVec2(static_cast<float>(width), 20000.0f);
    auto draw = [&] { DrawFieldSheet(mForms, 6); };
    for (int frame = 0; frame < 3; ++frame)
    {
        ImGui::NewFrame();
        draw();
        ImGui::Render();
    }
    const ImGuiWindow* sheet = ImGui::FindWindowByName("Field Sheet");
    ASSERT_NE(sheet, nullptr);
    const int height = static_cast<int>(sheet->ContentSize.y + 2.0f * ImGui::GetStyle().WindowPadding.y);
    for (const bool dark : {false, true})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        EXPECT_TRUE(SheetMatchesGolden(width, height, dark, 3, draw, dark ? "field_sheet_dark" : "field_sheet_light"));
    }
}

// Where a field type is first shown: the form and the row.
struct Place
{
    size_t form = 0;
    int32_t row = -1;
};

class FieldTypeEditTest : public FieldSheetTest
{
protected:
    void SetUp() override
    {
        FieldSheetTest::SetUp();
        mWindowWidth = 400.0f;
        Tvr::CreateList("Inventory", 0, Tvr::kNoObjectIdentifier);
        BuildForms();
        // The text box's text is kept under its key: without one an edit of it is refused and makes no step.
        Tvr::SetTextDatabaseText("Default", "Sheet", "Text");
        for (size_t f = 0; f < mComponentForms; ++f)
        {
            const StructDescription* d = mForms[f].description;
            const int key =
                d->typeIdentifier == Tvr::MakeTypeID("TEXT") ? Tvr::GetFieldIndex(*d, Tvr::MakeTypeID("TKEY")) : -1;
            if (key >= 0)
            {
                FieldInstance* fields = Tvr::GetObjectComponentFields(mObject, mComponentIndex[f]);
                fields[key].value.integer = 0;
                fields[key].modified = true;
                Tvr::SetObjectComponentFields(mObject, mComponentIndex[f], fields);
            }
        }
        for (size_t f = 0; f < mForms.size(); ++f)
        {
            const StructDescription* d = mForms[f].description;
            for (int32_t i = 0; i < d->fieldCount; ++i)
            {
                const int type = static_cast<int>(d->fields[i].type);
                // Single values only (arrays have tests of their own), and object fields that offer choices.
                const bool single =
                    mForms[f].fields[i].entryCapacity == 0 &&
                    !(d->fields[i].type == FieldType::ObjectReference && mForms[f].fields[i].referenceMode == 2);
                if (mPlaces.count(type) == 0 && single && FieldTable::IsRowShown(*d, mForms[f].fields, i))
                {
                    mPlaces[type] = Place{f, i};
                }
            }
        }
    }

    // Draws the one row, fetching the form's fields afresh, and writes a change back in the same frame.
    std::function<void()> Row(const Place& place)
    {
        return [this, place]
        {
            const bool component = place.form < mComponentForms;
            FieldInstance* fields = nullptr;
            Tvr::ActionList* actions = nullptr;
            int32_t action = 0;
            if (component)
            {
                fields = Tvr::GetObjectComponentFields(mObject, mComponentIndex[place.form]);
            }
            else
            {
                actions = Tvr::GetActionCatalogueInfo();
                action = static_cast<int32_t>(place.form - mComponentForms);
                fields = actions->fields[action];
            }
            FieldRowContext context;
            context.objectId = mObject;
            context.fieldIndex = place.row;
            mState = FieldTable::DrawField(context, mForms[place.form].description, fields);
            mStrongest = StrongerChange(mStrongest, mState);
            mItem = LastItem();
            if (mState != FieldChange::None)
            {
                if (component)
                {
                    Tvr::SetObjectComponentFields(mObject, mComponentIndex[place.form], fields);
                }
                else
                {
                    Tvr::SetActionSequenceInfo(actions, Tvr::GetActionCatalogueSequenceId());
                }
            }
        };
    }
    void ClickPopupRow(const std::function<void()>& draw, int row)
    {
        ImGuiWindow* popup = ImGui::FindWindowByName("##TvrCombo_00");
        ASSERT_NE(popup, nullptr);
        const float rowHeight = ImGui::GetFontSize() + ImGui::GetStyle().ItemSpacing.y;
        Click(draw, ImVec2(popup->Pos.x + 30.0f, popup->Pos.y + ImGui::GetStyle().WindowPadding.y +
                                                     rowHeight * (static_cast<float>(row) + 0.5f) - popup->Scroll.y));
    }

    std::map<int, Place> mPlaces;
    FieldChange mState = FieldChange::None;
    FieldChange mStrongest = FieldChange::None;
    ImRect mItem;
};

// Text-key and clip choices come from a text database and an animation the catalogue's forms lack: those
// editors are tested on fields of their own.
TEST_F(FieldTypeEditTest, EveryEditableTypeEditsThroughInputAsOneUndoStep)
{
    const ImVec2 away(880, 680);
    using Edit = std::function<void(const std::function<void()>&)>;
    const Edit typeInto = [&](const std::function<void()>& draw)
    {
        Click(draw, ImVec2(mItem.Min.x + 10.0f, mItem.GetCenter().y));
        Frame(draw);
        Type("z", draw);
        Click(draw, away);
    };
    // Number fields: left of the variable picker's arrow, when there is one.
    const Edit drag = [&](const std::function<void()>& draw)
    {
        Mouse(ImVec2(mItem.Max.x - 45.0f, mItem.GetCenter().y));
        ImGui::GetIO().MouseDown[0] = true;
        Frame(draw);
        for (int i = 0; i < 4; ++i)
        {
            Mouse(ImGui::GetIO().MousePos + ImVec2(10.0f, 0.0f));
            Frame(draw);
        }
        ImGui::GetIO().MouseDown[0] = false;
        Frame(draw);
    };
    const Edit chooseNext = [&](const std::function<void()>& draw)
    {
        Click(draw, mItem.GetCenter());
        Press(kKeyDown, draw);
        Press(kKeyEnter, draw);
    };
    const auto pickRowAt = [&](int row)
    {
        return [&, row](const std::function<void()>& draw)
        {
            Click(draw, mItem.GetCenter());
            Frame(draw);
            ClickPopupRow(draw, row);
        };
    };
    const Edit pickRow = pickRowAt(1);
    // The first channel is the one the action starts with: choosing it again changes nothing and is no step.
    const Edit pickOtherChannel = pickRowAt(2);
    const struct
    {
        FieldType type;
        Edit edit;
    } cases[] = {
        {FieldType::Integer, drag},
        {FieldType::Float, drag},
        {FieldType::String, typeInto},
        // A colour dragged from another swatch onto this one.
        {FieldType::Color,
         [&](const std::function<void()>& draw)
         {
             const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
             Drop(IMGUI_PAYLOAD_TYPE_COLOR_4F, red, sizeof(red), draw, mItem.GetCenter());
         }},
        {FieldType::StringList, chooseNext},
        {FieldType::Boolean, [&](const std::function<void()>& draw) { Click(draw, mItem.GetCenter()); }},
        {FieldType::ObjectReference, pickRow},
        {FieldType::AssetReference, typeInto},
        {FieldType::MultilineString, typeInto},
        {FieldType::ListReference,
         [&](const std::function<void()>& draw)
         {
             Click(draw, mItem.GetCenter());
             Frame(draw);
             ClickPopupRow(draw, 0);
         }},
        {FieldType::ChannelList, pickOtherChannel},
    };
    for (const auto& c : cases)
    {
        const int type = static_cast<int>(c.type);
        SCOPED_TRACE(Tvr::FieldTypeToString(c.type));
        ASSERT_EQ(mPlaces.count(type), 1u);
        const Place place = mPlaces[type];
        SCOPED_TRACE(mForms[place.form].description->name);
        ResetAll();
        Tvr::StopUndoMerging();
        const auto draw = Row(place);
        Frame(draw);
        Frame(draw);
        const int32_t before = Steps();
        mStrongest = FieldChange::None;
        c.edit(draw);
        EXPECT_NE(mStrongest, FieldChange::None)
            << mItem.Min.x << "," << mItem.Min.y << " " << mItem.Max.x << "," << mItem.Max.y;
        EXPECT_EQ(Steps(), before + 1) << UndoTitle();
        EXPECT_EQ(UndoTitle().rfind("Change", 0), 0u) << UndoTitle();
        Press(kKeyEscape, draw);
        Click(draw, away);
    }
}

// Continuous typing is one undo step; leaving the field and typing there again starts another.
TEST_F(FieldTypeEditTest, TypingMergesUntilTheFieldIsLeft)
{
    // A path field of a component: a text input whose edits are tracked like any other.
    const Place place = mPlaces[static_cast<int>(FieldType::AssetReference)];
    ASSERT_GE(place.row, 0);
    const auto draw = Row(place);
    Frame(draw);
    const ImVec2 field(mItem.Min.x + 10.0f, mItem.GetCenter().y);
    Tvr::StopUndoMerging();
    const int32_t before = Steps();
    Click(draw, field);
    Frame(draw);
    Type("a", draw);
    Type("b", draw);
    Type("c", draw);
    EXPECT_EQ(Steps(), before + 1);
    Click(draw, ImVec2(880, 680));
    EXPECT_EQ(Steps(), before + 1);
    Click(draw, field);
    Frame(draw);
    Type("d", draw);
    EXPECT_EQ(Steps(), before + 2);
    Click(draw, ImVec2(880, 680));
}
} // namespace
