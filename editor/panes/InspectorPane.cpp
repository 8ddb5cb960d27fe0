// The Inspector. Sections:
//   [SECTION] Choosing the view
//   [SECTION] Object view
//   [SECTION] File view
#include "editor/panes/InspectorPane.h"

#include "editor/interface/EditorInterface.h"
#include "editor/panes/InspectorEditors.h"
#include "editor/services/FlipbookLoaderJob.h"
#include "editor/shell/Alert.h"
#include "editor/shell/DockHost.h"
#include "editor/shell/EditorShell.h"
#include "editor/shell/EditorTheme.h"
#include "editor/shell/EditorWidgets.h"
#include "editor/shell/FieldNumbers.h"
#include "editor/shell/FieldTable.h"
#include "editor/shell/PaneWidgets.h"
#include "editor/shell/TextFunctions.h"
#include "editor/windows/ImGui_BgFX.h"
#include "editor/windows/ProjectTree.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/FieldID.h"
#include "engine/core/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int32_t InspectorPane::sObjectChosenFrame = 0;
int32_t InspectorPane::sFileChosenFrame = 0;

namespace
{
constexpr uint64_t kIgnoreCameraPan = 2;
constexpr uint64_t kIgnoreCameraZoom = 4;
constexpr int32_t kMaskTool = 4;
constexpr const char* kFlagsGlyph = "\xef\x83\x97"; // U+F0D7
constexpr const char* kTilemapsSkipped =
    "This file has tilemap layers. Tavrel does not draw them: merge them into image layers in the Aseprite "
    "editor to see them here.";
// References from 1 to 65535 name no variable: they never reach the object.
constexpr uint64_t kLowestVariableReference = 65535;

enum TransformSlot : int32_t
{
    kPositionX = 0,
    kPositionY = 1,
    kRotation = 2,
    kScaleX = 3,
    kScaleY = 4,
};

FieldRowContext RowContext(uint64_t owner)
{
    FieldRowContext context;
    context.objectId = owner;
    context.fieldIndex = 0;
    context.kind = 2;
    return context;
}

// The label, then the controls from 30 % of the row on.
float RowLabel(const char* label)
{
    const float indent = ImGui::GetContentRegionAvail().x * 0.3f;
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(label);
    ImGui::SameLine(indent);
    return indent;
}

// The widest number box of the transform.
constexpr float kTransformBoxWidth = 90.0f;

// What a variable picker's arrow adds beside its box: a square the frame's height, after the spacing, 10 points
// into the box.
float PickerArrowWidth()
{
    return ImGui::GetStyle().ItemSpacing.x + ImGui::GetFrameHeight() - 10.0f;
}

// The width of a row's boxes from the cursor (the indent) on: 90 points, or narrower when the pane is, so that the
// boxes, their pickers' arrows and what follows them on the row (after the spacing) fit.
float RowBoxWidth(int boxes, float after = 0.0f)
{
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float room = ImGui::GetContentRegionAvail().x - static_cast<float>(boxes - 1) * spacing -
                       static_cast<float>(boxes) * PickerArrowWidth() - after;
    return std::clamp(room / static_cast<float>(boxes), 24.0f, kTransformBoxWidth);
}

// One number of the transform in a box of the width; true when the info should be applied.
bool TransformNumber(const char* label, float& value, Tvr::ObjectInfo& info, int32_t slot, uint64_t object,
                     float width = kTransformBoxWidth)
{
    std::string out;
    NumberFieldOptions options;
    options.showLabel = false;
    options.boxWidth = width;
    // The slot is the field's identity: the X and Y boxes of a row would otherwise share one id, and a click
    // on Y would edit X.
    FieldRowContext context = RowContext(object);
    context.fieldIndex = slot;
    const FieldChange state = SliderValueField(label, value, context, &info.variableIdentifiers[slot],
                                               &info.objectIdentifiers[slot], out, options);
    if (state == FieldChange::None)
    {
        return false;
    }
    const uint64_t reference = info.variableIdentifiers[slot];
    if (reference == 0)
    {
        value = std::strtof(out.c_str(), nullptr);
    }
    return reference == 0 || reference > kLowestVariableReference;
}

// A row of two numbers (position or scale): its caption, the X and Y boxes sized to fit the pane, and "X" and
// "Y" centred under them; true when the info should be applied.
bool TransformPair(const char* id, const char* caption, float& x, float& y, Tvr::ObjectInfo& info, int32_t slotX,
                   int32_t slotY, uint64_t object)
{
    ImGui::PushID(id);
    const float indent = RowLabel(caption);
    const float width = RowBoxWidth(2);
    bool apply = TransformNumber("X", x, info, slotX, object, width);
    ImGui::SameLine();
    const float yBox = ImGui::GetCursorPosX();
    apply |= TransformNumber("Y", y, info, slotY, object, width);
    ImGui::PopID();
    const float start = ImGui::GetCursorPosX();
    ImGui::SetCursorPosX(start + indent + width * 0.5f - ImGui::CalcTextSize("X").x * 0.5f);
    ImGui::TextDisabled("X");
    ImGui::SameLine(yBox + width * 0.5f - ImGui::CalcTextSize("Y").x * 0.5f);
    ImGui::TextDisabled("Y");
    return apply;
}

void CenteredText(const char* text)
{
    const float width = ImGui::CalcTextSize(text).x;
    ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), (ImGui::GetWindowWidth() - width) * 0.5f));
    ImGui::TextUnformatted(text);
}

// The right-click menu of a component (or, for index -1, of the space below the last one).
void ComponentMenu(const char* id, uint64_t object, int32_t index, int32_t& copyIndex, bool& paste)
{
    if (!ImGui::BeginPopupContextItem(id))
    {
        return;
    }
    if (PaneWidgets::ThemedMenuItem("Copy Component", nullptr, false, index >= 0))
    {
        copyIndex = index;
    }
    if (PaneWidgets::ThemedMenuItem("Paste Component", nullptr, false, Tvr::HasCopiedComponent()))
    {
        paste = true;
    }
    ImGui::EndPopup();
    (void)object;
}
} // namespace

InspectorPane::InspectorPane() : Pane(PaneId("INSP"), "Inspector")
{
    mFirstUseWidth = 250.0f;
    mFirstUseHeight = 512.0f;
    mWindowFlags = ImGuiWindowFlags_AlwaysVerticalScrollbar;
}

void InspectorPane::BeginWindow(const uint16_t* stageTextures)
{
    Pane::BeginWindow(stageTextures);
}

// [SECTION] Choosing the view

void InspectorPane::DrawContents(const uint16_t*)
{
    mShownView = 0;
    buttonWarning.clear();
    const int32_t frame = ImGui::GetFrameCount();
    const uint64_t selected = Tvr::GetSelectedObject(0);
    if (selected != mLastSelectedObject)
    {
        sObjectChosenFrame = frame;
        mLastSelectedObject = selected;
    }
    EditorShell& shell = EditorShell::Get();
    const FileDescription* file = nullptr;
    if (!shell.selectedProjectFile.empty() && shell.projectTree != nullptr)
    {
        file = FindFileByRelativePath(*shell.projectTree, shell.selectedProjectFile);
    }
    const std::string filePath = file != nullptr ? file->relativePath : std::string();
    bool fileChosenNow = false;
    if (filePath != mLastFilePath)
    {
        mLastFilePath = filePath;
        mFileChosenFrame = frame;
        mCompression = -1.0f;
        fileChosenNow = true;
    }
    if (sFileChosenFrame > mFileChosenFrame && file != nullptr)
    {
        mFileChosenFrame = sFileChosenFrame;
    }
    if (!visible)
    {
        return;
    }
    if (mFileChosenFrame < sObjectChosenFrame)
    {
        DrawObjectView(selected);
    }
    else if (file != nullptr)
    {
        DrawFileView(*file, fileChosenNow);
    }
}

// [SECTION] Object view

void InspectorPane::DrawObjectView(uint64_t object)
{
    // A selection can outlive its object's place in the scene (an undone creation keeps the object for the
    // redo): only an object of the open scene is shown and edited.
    const Tvr::Handle<Tvr::GameObject> live = object == Tvr::kNoObjectIdentifier || object == 0
                                                  ? Tvr::Handle<Tvr::GameObject>()
                                                  : Tvr::FindGameObjectByUniqueID(object);
    if (!live.Valid() || !live->GetScene().Valid())
    {
        return;
    }
    mShownView = 1;
    const Tvr::ObjectInfo info = Tvr::GetObjectInfo(object);
    ImGui::PushID("object_view");
    DrawHeader(object);
    ImGui::BeginDisabled(info.locked != 0);

    // Requests made while the sections are drawn apply after them: a deletion shifts the indexes.
    int32_t closeIndex = -1;
    int32_t copyIndex = -1;
    bool paste = false;
    for (int32_t i = 0; i < info.componentCount; ++i)
    {
        ImGui::PushID(i);
        ImGui::BeginGroup();
        const StructDescription* description = Tvr::GetObjectComponentDescription(object, i);
        FieldInstance* fields = Tvr::GetObjectComponentFields(object, i);
        if (description != nullptr && fields != nullptr)
        {
            const FieldChange state = DrawComponent(object, i, description, fields);
            if (state == FieldChange::Editing || state == FieldChange::Committed)
            {
                Tvr::SetObjectComponentFields(object, i, fields);
            }
            else if (state == FieldChange::Closed && closeIndex < 0)
            {
                closeIndex = i;
            }
        }
        ImGui::EndGroup();
        char menu[40];
        std::snprintf(menu, sizeof(menu), "##_CopyComponentMenu_%d", i);
        ComponentMenu(menu, object, i, copyIndex, paste);
        ImGui::PopID();
    }

    const char* snippet = Tvr::GetObjectSnippetPath(object);
    const bool fromSnippet = snippet != nullptr && snippet[0] != '\0';
    const float fontHeight = ImGui::GetFontSize();
    const float rest = ImGui::GetContentRegionAvail().y - (fromSnippet ? 6.0f * fontHeight : 0.0f);
    ImGui::Dummy(ImVec2(std::max(ImGui::GetContentRegionAvail().x, 1.0f), std::max(rest, 10.0f)));
    ComponentMenu("##_CopyComponentMenu_End", object, -1, copyIndex, paste);
    ImGui::EndDisabled();

    if (fromSnippet)
    {
        ImGui::NewLine();
        ImGui_BgFX::PushFont(ImGui_BgFX::kFontSmall);
        CenteredText(EditorShell::Get().FormatTemp("Snippet source: %s", snippet));
        ImGui::PopFont();
        if (Tvr::IsSnippetRoot(object))
        {
            const char* label = "Apply Changes to Snippet";
            const float width = ImGui::CalcTextSize(label).x + 2.0f * ImGui::GetStyle().FramePadding.x;
            ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), (ImGui::GetWindowWidth() - width) * 0.5f));
            if (PaneWidgets::EditorButton(label))
            {
                // Every other instance is rebuilt from the snippet now; the file watcher leaves the editor's own save
                // alone.
                if (Tvr::SaveObjectAsSnippet(object, snippet))
                {
                    Tvr::RebuildSnippetInstances(object);
                }
            }
        }
    }
    ImGui::PopID();

    if (copyIndex >= 0)
    {
        Tvr::CopyComponent(object, copyIndex);
    }
    if (paste)
    {
        Tvr::PasteComponent(object);
    }
    if (closeIndex >= 0)
    {
        Tvr::DeleteComponent(object, closeIndex);
    }
}

void InspectorPane::DrawHeader(uint64_t object)
{
    Tvr::ObjectInfo info = Tvr::GetObjectInfo(object);
    ImGui_BgFX::PushFont(ImGui_BgFX::kFontSmall);
    const float spacing = ImGui::GetStyle().ItemSpacing.x;

    // The name stays editable on a locked object.
    RowLabel("Name");
    std::snprintf(mNameBuffer, sizeof(mNameBuffer), "%s", info.name != nullptr ? info.name : "");
    ImGui::SetNextItemWidth(std::max(ImGui::GetContentRegionAvail().x - 25.0f - spacing, 1.0f));
    if (TrackedInputBuffer("##_Name", 0, mNameBuffer, sizeof(mNameBuffer)))
    {
        info.name = mNameBuffer;
        Tvr::SetObjectInfo(object, info);
        info = Tvr::GetObjectInfo(object);
    }
    ImGui::SameLine();
    ImGui::TextUnformatted(kFlagsGlyph);
    if (ImGui::IsItemClicked(ImGuiMouseButton_Left))
    {
        ImGui::OpenPopup("##flagsMenu");
    }
    if (ImGui::BeginPopup("##flagsMenu"))
    {
        const uint64_t flags = Tvr::GetObjectFlags(object);
        if (PaneWidgets::ThemedMenuItem("Ignore Camera Pan", nullptr, (flags & kIgnoreCameraPan) != 0))
        {
            Tvr::SetObjectFlags(object, flags ^ kIgnoreCameraPan);
        }
        if (PaneWidgets::ThemedMenuItem("Ignore Camera Zoom", nullptr, (flags & kIgnoreCameraZoom) != 0))
        {
            Tvr::SetObjectFlags(object, flags ^ kIgnoreCameraZoom);
        }
        ImGui::EndPopup();
    }

    ImGui::BeginDisabled(info.locked != 0);
    bool apply = false;
    apply |= TransformPair("position_", "Position", info.positionX, info.positionY, info, kPositionX, kPositionY,
                           object);
    apply |= TransformPair("scale_", "Scale", info.scaleX, info.scaleY, info, kScaleX, kScaleY, object);

    ImGui::PushID("rotation_");
    RowLabel("Rotation");
    const float toggle = spacing + EditorTheme::GetToggleConfig().width + spacing + ImGui::CalcTextSize("Inherit").x;
    apply |= TransformNumber("Degrees", info.rotation, info, kRotation, object, RowBoxWidth(1, toggle));
    ImGui::PopID();
    ImGui::SameLine();
    ImGui::PushID("inherit_rotation_");
    bool inherit = info.inheritRotation != 0;
    if (EditorWidgets::Toggle("##_objInfo_Rotation", &inherit))
    {
        info.inheritRotation = inherit ? 1 : 0;
        apply = true;
    }
    ImGui::SameLine();
    ImGui::TextUnformatted("Inherit");
    ImGui::PopID();
    if (apply)
    {
        Tvr::SetObjectInfo(object, info);
    }
    ImGui::EndDisabled();
    ImGui::PopFont();
    ImGui::Spacing();
}

FieldChange InspectorPane::DrawComponent(uint64_t object, int32_t index, const StructDescription* description,
                                         FieldInstance* fields)
{
    FieldRowContext context = RowContext(object);
    if (InspectorEditors::Editor editor = InspectorEditors::Find(description->typeIdentifier); editor != nullptr)
    {
        return editor(context, description, fields, index);
    }
    const FieldChange state = FieldTable::DrawSection(context, description, fields);
    if (state != FieldChange::Closed && description->typeIdentifier == Tvr::MakeTypeID("RDIM"))
    {
        DrawImageButtons(object, index);
    }
    if (state != FieldChange::Closed && description->typeIdentifier == Tvr::MakeTypeID("BUTT"))
    {
        DrawButtonWarning(*description, fields);
    }
    return state;
}

void InspectorPane::DrawButtonWarning(const StructDescription& description, const FieldInstance* fields)
{
    const auto unset = [&](int32_t tag)
    {
        const FieldInstance* field = Tvr::FindField(fields, description, tag);
        return field == nullptr || field->value.objectID == 0;
    };
    if (unset(Tvr::MakeTypeID("IDLE")))
    {
        buttonWarning = "No Idle Object: the button draws nothing and cannot be clicked.";
    }
    else if (unset(Tvr::MakeTypeID("HOVR")) || unset(Tvr::MakeTypeID("DOWN")))
    {
        buttonWarning = "The Idle Object shows for the unset Hover or Down Object.";
    }
    else
    {
        return;
    }
    const ThemeColor c = EditorTheme::GetColor(17);
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(c.r, c.g, c.b, c.a));
    ImGui::TextWrapped("%s", buttonWarning.c_str());
    ImGui::PopStyleColor();
}

void InspectorPane::DrawImageButtons(uint64_t object, int32_t index)
{
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float width = std::max((ImGui::GetContentRegionAvail().x - spacing) * 0.5f, 1.0f);
    const bool masking = Tvr::GetEditorTool() == kMaskTool;
    if (masking)
    {
        const ImVec4 active = ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive);
        ImGui::PushStyleColor(ImGuiCol_Button, active);
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, active);
    }
    char label[64];
    std::snprintf(label, sizeof(label), "Remove Background...##%d", index);
    const bool mask = PaneWidgets::EditorButton(label, ImVec2(width, 25.0f));
    if (masking)
    {
        ImGui::PopStyleColor(2);
    }
    ImGui::SameLine();
    std::snprintf(label, sizeof(label), "Fit Bounds##%d", index);
    if (PaneWidgets::EditorButton(label, ImVec2(width, 25.0f)))
    {
        Tvr::FitObjectBounds(object);
    }
    if (mask)
    {
        Tvr::SetMaskTool();
    }
}

// [SECTION] File view

void InspectorPane::DrawFileView(const FileDescription& file, bool chosenThisFrame)
{
    if (file.kind != 0)
    {
        return;
    }
    mShownView = 2;
    const float width = ImGui::GetWindowWidth();
    if (file.texture != FileDescription::kInvalidTexture && file.thumbnailWidth > 0)
    {
        const ImVec2 size(static_cast<float>(file.thumbnailWidth), static_cast<float>(file.thumbnailHeight));
        ImGui::SetCursorPosX(std::max(0.0f, (width - size.x) * 0.5f));
        ImGui::Image(ImGui_BgFX::MakeTextureId(file.texture), size, ImVec2(0, 0), ImVec2(1, 1), ImVec4(1, 1, 1, 1),
                     ImGui::GetStyleColorVec4(ImGuiCol_Border));
    }
    else
    {
        ImGui_BgFX::PushFontScaled(ImGui_BgFX::kFontLarge, 5.0f);
        CenteredText(GetTypeIcon(file).c_str());
        ImGui::PopFont();
    }
    ImGui::NewLine();
    std::string name = file.name;
    const bool shortened = ImGui::CalcTextSize(name.c_str()).x > width && EllipsizeMiddle(name);
    CenteredText(name.c_str());
    if (shortened && ImGui::IsItemHovered())
    {
        ImGui::SetTooltip("%s", file.name.c_str());
    }
    ImGui::NewLine();
    ImGui::NewLine();

    const char* path = file.relativePath.c_str();
    switch (Tvr::GetFileType(file.extension.c_str()))
    {
    case Tvr::FileType::Image:
        if (chosenThisFrame)
        {
            Tvr::EnsureImageImportSettings(path);
        }
        DrawImportSettings(path);
        break;
    case Tvr::FileType::Flipbook:
        if (chosenThisFrame)
        {
            Tvr::EnsureFlipbookImportSettings(path);
        }
        if (DrawImportSettings(path))
        {
            Tvr::SetFlipbookCompression(path, Tvr::GetFlipbookCompression(path));
        }
        DrawCompressionRow(path);
        break;
    case Tvr::FileType::AudioSet:
        Tvr::EnsureAudioSetImportSettings(path);
        DrawImportSettings(path);
        break;
    case Tvr::FileType::Aseprite:
        if (chosenThisFrame)
        {
            Tvr::EnsureAsepriteImportSettings(path);
        }
        DrawImportSettings(path);
        if (Tvr::AsepriteFileSkipsTilemaps(path))
        {
            ImGui::NewLine();
            ImGui::TextWrapped("%s", kTilemapsSkipped);
        }
        if (const std::string problem = Tvr::AsepriteFileProblem(path); !problem.empty())
        {
            ImGui::NewLine();
            ImGui::TextWrapped("This file is not drawn. %s", problem.c_str());
        }
        break;
    default:
        break;
    }
}

bool InspectorPane::DrawImportSettings(const char* path)
{
    const StructDescription* description = Tvr::GetImportSettingsDescription(path);
    FieldInstance* fields = Tvr::GetImportSettingsFields(path);
    if (description == nullptr || fields == nullptr)
    {
        return false;
    }
    FieldRowContext context = RowContext(~uint64_t{0});
    const FieldChange state = FieldTable::DrawSection(context, description, fields);
    if (state != FieldChange::Editing && state != FieldChange::Committed)
    {
        return false;
    }
    // Refused fields are not taken: the next frame shows the settings as they are again, and the finished
    // change says why.
    const std::string refusal = Tvr::RefuseImportSettingsFields(path, fields);
    if (!refusal.empty())
    {
        if (state == FieldChange::Committed)
        {
            ShowWarning(refusal.c_str());
        }
        return false;
    }
    Tvr::SetImportSettingsFields(path, fields);
    if (state == FieldChange::Committed)
    {
        Tvr::CommitImportSettings(path);
        EditorShell::Get().SaveProject();
    }
    return true;
}

void InspectorPane::DrawCompressionRow(const char* path)
{
    if (mCompression < 0.0f)
    {
        mCompression = Tvr::GetFlipbookCompression(path);
        if (mCompression < 0.0f)
        {
            return;
        }
    }
    ImGui_BgFX::PushFont(ImGui_BgFX::kFontSmall);
    RowLabel("Compression");
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x * 0.6f);
    ImGui::SliderFloat("##_Compression", &mCompression, 0.0f, 1.0f, "%.3f", ImGuiSliderFlags_AlwaysClamp);
    ImGui::SameLine();
    if (PaneWidgets::EditorButton("Apply"))
    {
        Tvr::SetFlipbookCompression(path, mCompression);
    }
    ImGui::PopFont();
}
