#include "editor/panes/ProjectSettingsPane.h"

// [SECTION] Window and sidebar
// [SECTION] General
// [SECTION] Clocks
// [SECTION] Targets
// [SECTION] MCP server

#include "editor/interface/EditorInterface.h"
#include "editor/shell/EditorShell.h"
#include "editor/shell/EditorTheme.h"
#include "editor/shell/FieldEditors.h"
#include "editor/shell/PaneWidgets.h"
#include "editor/shell/TextFunctions.h"
#include "editor/undo/UndoProject.h"
#include "editor/windows/ImGui_BgFX.h"
#include "engine/app/AppFwd.h"
#include "engine/setup/HostInterface.h"

#include <imgui/imgui.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#ifndef TVR_PUBLISHING_SERVICE_URL
#define TVR_PUBLISHING_SERVICE_URL ""
#endif
#ifndef TVR_NOTARIZATION_GUIDE_URL
#define TVR_NOTARIZATION_GUIDE_URL ""
#endif

namespace
{
const uint32_t kSectionGlyphs[ProjectSettingsPane::kSectionCount] = {0xF013, 0xF017,          0xF11B,
                                                                     0xF005, Icons::kTargets, 0xF1E6};
const char* const kSectionNames[ProjectSettingsPane::kSectionCount] = {"General",      "Clocks",  "Controller",
                                                                       "Achievements", "Targets", "MCP Server"};
const char* const kOrigins[] = {"Bottom Left", "Center"};
const char* const kResizeBehaviours[] = {"Dont Resize", "Stretch To Fill", "Grow To Fit", "Preserve Aspect",
                                         "Match Window"};
// A new target builds for the machine the editor runs on (the export types' numbers: 0 macOS, 1 Windows,
// 5 Linux), the one it can test at once.
#if defined(__APPLE__)
constexpr uint32_t kOwnPlatformType = 0;
#elif defined(_WIN32)
constexpr uint32_t kOwnPlatformType = 1;
#else
constexpr uint32_t kOwnPlatformType = 5;
#endif
constexpr const char* kStoreCredentials = "xcrun notarytool store-credentials";
constexpr const char* kHistory = "xcrun notarytool history --keychain-profile <name>";

// The pane being drawn notes its named widgets here.
DrawnItems* sDrawn = nullptr;

void Note(const char* name)
{
    if (sDrawn != nullptr)
    {
        sDrawn->NoteLastItem(name);
    }
}

ImVec4 Colour(int32_t index)
{
    const ThemeColor c = EditorTheme::GetColor(index);
    return ImVec4(c.r, c.g, c.b, c.a);
}

// Wrapped text in a colour (the address rules and the check's answer are longer than the pane is wide).
void WrappedColoured(const ImVec4& colour, const char* text)
{
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::TextWrapped("%s", text);
    ImGui::PopStyleColor();
}

void Label(const char* text)
{
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(text);
    ImGui::SameLine();
}

// A whole-number field without step buttons; true when the typed number changed.
bool WholeNumber(const char* id, int32_t& value, float width, ImGuiInputTextFlags flags = 0)
{
    ImGui::SetNextItemWidth(width);
    const bool typed = ImGui::InputInt(id, &value, 0, 0, flags);
    Note(id);
    return typed;
}

// A combo over fixed names whose stored value outside them shows as the first; true with a new choice.
bool Choice(const char* id, int32_t& value, const char* const* names, int32_t count, float width)
{
    const int32_t shown = value >= 0 && value < count ? value : 0;
    int32_t choice = shown;
    ImGui::SetNextItemWidth(width);
    const bool picked = PaneWidgets::ThemedSearchableCombo(id, names[shown], &choice, names, count, false);
    Note(id);
    if (picked && choice != value && choice >= 0 && choice < count)
    {
        value = choice;
        return true;
    }
    return false;
}

// One row of the display table: a side in pixels, then a choice; true when the side was typed.
bool DisplayRow(const char* sideLabel, const char* sideId, int32_t& side, const char* choiceLabel, const char* choiceId,
                int32_t& choice, const char* const* names, int32_t count, bool& finished, bool& chosen)
{
    ImGui::TableNextColumn();
    Label(sideLabel);
    ImGui::TableNextColumn();
    const bool typed = WholeNumber(sideId, side, 100.0f);
    finished = ImGui::IsItemDeactivatedAfterEdit() || finished;
    ImGui::TableNextColumn();
    ImGui::TextUnformatted("Pixels");
    ImGui::TableNextColumn();
    Label(choiceLabel);
    ImGui::TableNextColumn();
    chosen = Choice(choiceId, choice, names, count, 175.0f);
    return typed;
}

// A text from a field of the record's size; true when a key changed it.
bool TextRow(const char* label, const char* id, const char* text, std::string& out, bool& finished)
{
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(label);
    ImGui::TableNextColumn();
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), "%s", text != nullptr ? text : "");
    ImGui::SetNextItemWidth(-1.0f);
    BeginEditTracking();
    const bool typed = ImGui::InputText(id, buffer, sizeof(buffer));
    Note(id);
    TrackEditFocus(0, typed);
    finished = ImGui::IsItemDeactivatedAfterEdit() || finished;
    if (typed)
    {
        out = buffer;
    }
    return typed;
}

// A line of dimmed text with a copy button after it.
void CopyLine(const char* label, const char* text, const char* buttonId)
{
    if (label != nullptr)
    {
        ImGui::TextUnformatted(label);
    }
    ImGui::Indent();
    ImGui::AlignTextToFramePadding();
    ImGui::Text("  %s", text);
    ImGui::SameLine();
    if (ImGui::SmallButton(buttonId))
    {
        ImGui::SetClipboardText(text);
    }
    ImGui::Unindent();
}

// A scene path field (the field editor also takes a project file dropped on it); true with the new path.
bool ScenePathField(const char* label, const char* text, int32_t fieldIndex, std::string& out)
{
    FieldRowContext context;
    context.fieldIndex = fieldIndex;
    const FieldChange change = TextFieldEditor(label, text != nullptr ? text : "", context, out, true);
    Note(label);
    return change != FieldChange::None;
}
} // namespace

// [SECTION] Window and sidebar

ProjectSettingsPane::ProjectSettingsPane() : Pane(PaneId("PSET"), "Project Settings")
{
    open = false;
    mFirstUseWidth = 700.0f;
    mFirstUseHeight = 500.0f;
    mWindowFlags = ImGuiWindowFlags_NoCollapse;
}

void ProjectSettingsPane::DrawContents(const uint16_t*)
{
    drawn.Clear();
    if (!visible)
    {
        return;
    }
    sDrawn = &drawn;
    if (ImGui::BeginChild("ProjectSidebar", ImVec2(160.0f, 0.0f), true))
    {
        for (int32_t i = 0; i < kSectionCount; ++i)
        {
            const std::string label = Icons::Icon(kSectionGlyphs[i]) + "  " + kSectionNames[i];
            if (PaneWidgets::ThemedSelectable(label.c_str(), 0, currentSection == i))
            {
                currentSection = i;
            }
            Note(kSectionNames[i]);
            ImGui::Dummy(ImVec2(0.0f, 10.0f));
        }
    }
    ImGui::EndChild();
    ImGui::SameLine();
    bool changed = false;
    if (ImGui::BeginChild("ProjectContent", ImVec2(0.0f, 0.0f), false))
    {
        switch (currentSection)
        {
        case 0:
            changed = DrawGeneral();
            break;
        case 1:
            changed = DrawClocks();
            break;
        case 2:
            controllerSetup.DrawRows();
            break;
        case 3:
            achievements.DrawRows();
            break;
        case 4:
            changed = DrawTargets();
            break;
        default:
            changed = DrawMcpServer();
            break;
        }
    }
    ImGui::EndChild();
    sDrawn = nullptr;
    if (changed)
    {
        EditorShell::Get().SaveProject();
    }
}

// [SECTION] General

bool ProjectSettingsPane::DrawGeneral()
{
    bool finished = false;
    Tvr::ProjectInfo info = Tvr::GetProjectInfo();
    // The record's texts point into the project: copies keep them while the record is written back.
    std::string title = info.title != nullptr ? info.title : "";
    std::string company = info.company != nullptr ? info.company : "";
    std::string copyright = info.copyright != nullptr ? info.copyright : "";
    std::string firstScene = info.firstScenePath != nullptr ? info.firstScenePath : "";
    bool apply = false;

    PaneWidgets::SectionHeaderBar("Title and Copyright", false);
    const float indent = 0.15f * ImGui::GetContentRegionAvail().x;
    if (ImGui::BeginTable("##_title_table", 2))
    {
        ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed, indent);
        ImGui::TableSetupColumn("field", ImGuiTableColumnFlags_WidthStretch);
        apply = TextRow("Title:", "##pset_title", title.c_str(), title, finished) || apply;
        apply = TextRow("Company:", "##pset_company", company.c_str(), company, finished) || apply;
        apply = TextRow("Copyright:", "##pset_copyright", copyright.c_str(), copyright, finished) || apply;
        ImGui::EndTable();
    }

    PaneWidgets::SectionHeaderBar("Display Details", false);
    int width = 0;
    int height = 0;
    ::GetViewportSize(&width, &height);
    int32_t origin = info.originLocation;
    int32_t resize = info.resizeBehaviour;
    if (ImGui::BeginTable("##_window_size_table", 5, ImGuiTableFlags_SizingFixedFit))
    {
        int32_t typedWidth = width;
        int32_t typedHeight = height;
        bool originChosen = false;
        bool resizeChosen = false;
        const bool widthTyped =
            DisplayRow("Width:", "##pset_wPixels", typedWidth, "Origin Location:", "##pset_oLocation", origin, kOrigins,
                       2, finished, originChosen);
        ImGui::TableNextRow();
        const bool heightTyped =
            DisplayRow("Height:", "##pset_hPixels", typedHeight, "Resize Behavior:", "##pset_resizeBehav", resize,
                       kResizeBehaviours, 5, finished, resizeChosen);
        if (originChosen || resizeChosen)
        {
            info.originLocation = origin;
            info.resizeBehaviour = resize;
            apply = true;
            finished = true;
        }
        ImGui::EndTable();
        // A side of 0 or less, or one no render target can have, is not a stage size: it is not stored.
        if ((widthTyped || heightTyped) && typedWidth >= 1 && typedHeight >= 1 && typedWidth <= kMaximumStageSide &&
            typedHeight <= kMaximumStageSide)
        {
            Tvr::SetViewportSize(typedWidth, typedHeight);
        }
    }

    if (ImGui::BeginTable("##_display_options_table", 5, ImGuiTableFlags_SizingFixedFit))
    {
        ImGui::TableNextColumn();
        Label("Allow window to be resized");
        bool resizable = info.reserved != 0;
        if (EditorWidgets::Toggle("##resize", &resizable))
        {
            info.reserved = resizable ? 1 : 0;
            apply = true;
            finished = true;
        }
        ImGui::TableNextColumn();
        ImGui::TableNextColumn();
        ImGui::TableNextColumn();
        Label("Use anti aliasing");
        if (EditorWidgets::Toggle("##antialiasing", &info.antiAliasing))
        {
            apply = true;
            finished = true;
        }
        ImGui::EndTable();
    }
    Label("Allow Brightfold to collect anonymous usage statistics");
    if (EditorWidgets::Toggle("##stats", &info.usageStatistics))
    {
        apply = true;
        finished = true;
    }
    ImGui_BgFX::PushFont(ImGui_BgFX::kFontSmall);
    ImGui::TextWrapped("The data we collect is anonymous, and isn't shared with anyone else.  We'll use this "
                       "information to improve the Tavrel Editor in future versions.");
    ImGui::PopFont();

    PaneWidgets::SectionHeaderBar("Grid and Rulers", false);
    if (ImGui::BeginTable("##_grid_ruler_table", 5, ImGuiTableFlags_SizingFixedFit))
    {
        int32_t grid = static_cast<int32_t>(info.gridUnits);
        int32_t ruler = static_cast<int32_t>(info.rulerUnits);
        ImGui::TableNextColumn();
        Label("Grid Units:");
        ImGui::TableNextColumn();
        // Units of 0 or less would make the grid and the ruler draw without end: not stored.
        if (WholeNumber("##pset_grUnits", grid, 100.0f) && grid >= 1)
        {
            info.gridUnits = static_cast<uint32_t>(grid);
            apply = true;
        }
        finished = ImGui::IsItemDeactivatedAfterEdit() || finished;
        ImGui::TableNextColumn();
        ImGui::TableNextColumn();
        Label("Ruler Units:");
        ImGui::TableNextColumn();
        if (WholeNumber("##pset_rulUnits", ruler, 100.0f) && ruler >= 1)
        {
            info.rulerUnits = static_cast<uint32_t>(ruler);
            apply = true;
        }
        finished = ImGui::IsItemDeactivatedAfterEdit() || finished;
        ImGui::EndTable();
    }

    PaneWidgets::SectionHeaderBar("First Scene", false);
    std::string scene;
    if (ScenePathField("Scene", firstScene.c_str(), 1, scene))
    {
        firstScene = scene;
        apply = true;
        finished = true;
    }

    if (apply)
    {
        info.title = title.c_str();
        info.company = company.c_str();
        info.copyright = copyright.c_str();
        info.firstScenePath = firstScene.c_str();
        Tvr::SetProjectInfo(&info);
    }
    return finished;
}

// [SECTION] Clocks

bool ProjectSettingsPane::DrawClocks()
{
    bool finished = false;
    const bool playing = EditorShell::Get().playing;
    int32_t doomed = -1;
    const ImGuiTableFlags flags =
        ImGuiTableFlags_Resizable | ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders | ImGuiTableFlags_SizingFixedFit;
    if (ImGui::BeginTable("##_clock_table", 2, flags))
    {
        ImGui::TableSetupColumn("Clock Name", ImGuiTableColumnFlags_WidthStretch,
                                ImGui::GetContentRegionAvail().x - 100.0f);
        ImGui::TableSetupColumn("Time Scale", ImGuiTableColumnFlags_WidthFixed, 100.0f);
        ImGui::TableHeadersRow();
        const int32_t count = Tvr::GetClockCount();
        char id[48];
        for (int32_t i = 0; i < count; ++i)
        {
            ImGui::TableNextRow();
            // The first clock is the game's own: it keeps its name and scale.
            ImGui::BeginDisabled(i == 0);
            ImGui::TableNextColumn();
            char name[256];
            const char* stored = Tvr::GetClockName(i);
            std::snprintf(name, sizeof(name), "%s", stored != nullptr ? stored : "");
            std::snprintf(id, sizeof(id), "##_clockName_%d", i);
            ImGui::SetNextItemWidth(-1.0f);
            if (ImGui::InputText(id, name, sizeof(name)))
            {
                Tvr::SetClockName(i, name);
            }
            Note(id);
            finished = ImGui::IsItemDeactivatedAfterEdit() || finished;
            ImGui::TableNextColumn();
            float scale = Tvr::GetClockTimeScale(i);
            std::snprintf(id, sizeof(id), "##_clockScale_%d", i);
            ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - 20.0f);
            // A clock runs forwards or stands still: a negative or non-finite scale is not stored.
            if (ImGui::InputFloat(id, &scale, 0.0f, 0.0f, "%.3f") && std::isfinite(scale) && scale >= 0.0f)
            {
                Tvr::SetClockTimeScale(i, scale);
            }
            Note(id);
            finished = ImGui::IsItemDeactivatedAfterEdit() || finished;
            ImGui::EndDisabled();
            if (!playing && i > 0)
            {
                ImGui::SameLine();
                ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 0.3f * ImGui::GetFontSize());
                std::snprintf(id, sizeof(id), "##_delete_%d", i);
                if (PaneWidgets::CloseButton(id, false))
                {
                    doomed = i;
                }
                Note(id);
            }
        }
        ImGui::EndTable();
    }
    if (!playing)
    {
        ImGui::SetNextItemWidth(-1.0f);
        const bool entered =
            ImGui::InputTextWithHint("##_clock_blank", "Add new clock", mNewClock, sizeof(mNewClock),
                                     ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll);
        Note("##_clock_blank");
        if ((entered || ImGui::IsItemDeactivatedAfterEdit()) && mNewClock[0] != '\0')
        {
            Tvr::AddClock(mNewClock, 1.0f);
            mNewClock[0] = '\0';
            finished = true;
        }
        if (doomed > 0 && doomed < Tvr::GetClockCount())
        {
            Tvr::DeleteClock(doomed);
            finished = true;
        }
    }
    return finished;
}

// [SECTION] Targets

bool ProjectSettingsPane::DrawTargets()
{
    bool finished = false;
    uint64_t doomed = 0;
    const int32_t count = Tvr::GetExportPackageCount();
    for (int32_t i = 0; i < count; ++i)
    {
        ImGui::PushID(i);
        finished = DrawTarget(i, doomed) || finished;
        ImGui::PopID();
        ImGui::NewLine();
        ImGui::Separator();
    }
    const bool add = PaneWidgets::EditorButton("Add Target");
    Note("Add Target");
    if (add)
    {
        Tvr::CreateExportPackage(kOwnPlatformType);
        finished = true;
    }
    if (doomed != 0)
    {
        Tvr::DeleteExportPackage(doomed);
        finished = true;
    }
    return finished;
}

bool ProjectSettingsPane::DrawTarget(int32_t i, uint64_t& doomed)
{
    bool finished = false;
    const uint64_t package = Tvr::GetExportPackageId(i);
    char id[64];
    std::snprintf(id, sizeof(id), "Target #%d", i + 1);
    PaneWidgets::SectionHeaderBar(id, false);
    ImGui::SameLine(PaneWidgets::GetContentMaxLocal().x - ImGui::GetFrameHeight() - 5.0f);
    std::snprintf(id, sizeof(id), "X##target_%d", i);
    if (PaneWidgets::CloseButton(id, false))
    {
        doomed = package;
    }

    Label("Name:");
    char name[256];
    const char* storedName = Tvr::GetExportPackageName(package);
    std::snprintf(name, sizeof(name), "%s", storedName != nullptr ? storedName : "");
    std::snprintf(id, sizeof(id), "##target_name_%d", i);
    if (ImGui::InputText(id, name, sizeof(name)))
    {
        Tvr::SetExportPackageName(package, name);
    }
    Note(id);
    finished = ImGui::IsItemDeactivatedAfterEdit() || finished;

    Label("Export for:");
    const int32_t typeCount = Tvr::GetExportPackageTypeCount();
    const char* typeNames[16] = {};
    const int32_t listed = typeCount < 16 ? typeCount : 16;
    for (int32_t t = 0; t < listed; ++t)
    {
        typeNames[t] = Tvr::GetExportPackageTypeName(static_cast<uint32_t>(t));
    }
    int32_t type = static_cast<int32_t>(Tvr::GetExportPackageType(package));
    std::snprintf(id, sizeof(id), "##target_type_%d", i);
    if (listed > 0 && Choice(id, type, typeNames, listed, 150.0f))
    {
        Tvr::SetExportPackageType(package, static_cast<uint32_t>(type));
        finished = true;
    }

    if (Tvr::IsPublishingServicePackage(package))
    {
        const char* service = Tvr::GetExportPackageTypeName(4);
        Label("Project name:");
        char address[256];
        const char* storedAddress = Tvr::GetExternalDeploymentAddress(package);
        std::snprintf(address, sizeof(address), "%s", storedAddress != nullptr ? storedAddress : "");
        std::snprintf(id, sizeof(id), "##external_deployment_address_%d", i);
        ImGui::SetNextItemWidth(150.0f);
        if (ImGui::InputText(id, address, sizeof(address)))
        {
            Tvr::SetExternalDeploymentAddress(package, address);
        }
        if (ImGui::IsItemDeactivatedAfterEdit())
        {
            Tvr::RequestPublishAddressCheck(address);
            finished = true;
        }
        ImGui::SameLine();
        if (PaneWidgets::EditorButton("Check", ImVec2(60.0f, 0.0f)))
        {
            Tvr::RequestPublishAddressCheck(address);
        }
        ImGui::TextWrapped("The project name will be used in the game's permanent URL.  The Project Name cannot be "
                           "changed after the project is listed as 'Published' on %s.",
                           service);
        if (Tvr::IsValidPublishAddress(address))
        {
            ImGui::TextDisabled("%s/p/%s/", TVR_PUBLISHING_SERVICE_URL, address);
            const char* status = Tvr::GetPublishAddressStatusText();
            if (status != nullptr && status[0] != '\0')
            {
                WrappedColoured(Tvr::IsPublishAddressUnavailable() ? Colour(17)
                                                                   : ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled),
                                status);
            }
        }
        else
        {
            WrappedColoured(Colour(17), Tvr::kInvalidPublishAddressText);
        }
    }

    if (Tvr::IsStandaloneExportPackage(package))
    {
        Label("Steam App ID:");
        int32_t steam = static_cast<int32_t>(Tvr::GetExportPackageSteamAppId(package));
        std::snprintf(id, sizeof(id), "##target_steamid_%d", i);
        if (WholeNumber(id, steam, 150.0f) && steam >= 0)
        {
            Tvr::SetExportPackageSteamAppId(package, static_cast<uint32_t>(steam));
        }
        finished = ImGui::IsItemDeactivatedAfterEdit() || finished;
    }

    if (Tvr::CanSignExportPackage(package))
    {
        const int32_t identities = Tvr::GetSigningIdentityCount();
        Label("Sign With Developer ID:");
        bool sign = Tvr::GetExportPackageSignEnabled(package);
        std::snprintf(id, sizeof(id), "##target_sign_%d", i);
        ImGui::BeginDisabled(identities <= 0);
        if (EditorWidgets::Toggle(id, &sign))
        {
            Tvr::SetExportPackageSignEnabled(package, sign);
            finished = true;
        }
        ImGui::EndDisabled();
        if (identities <= 0)
        {
            ImGui::TextDisabled("No Developer ID certificates found in your keychain.");
        }
        else if (sign)
        {
            const char* stored = Tvr::GetExportPackageSigningIdentity(package);
            int32_t current = 0;
            for (int32_t k = 0; k < identities; ++k)
            {
                const char* listedName = Tvr::GetSigningIdentityName(k);
                if (stored != nullptr && listedName != nullptr && std::strcmp(stored, listedName) == 0)
                {
                    current = k;
                    break;
                }
            }
            const char* currentName = Tvr::GetSigningIdentityName(current);
            if (currentName != nullptr && (stored == nullptr || std::strcmp(stored, currentName) != 0))
            {
                // The stored identity is gone from the keychain: the first one listed takes its place.
                Tvr::SetExportPackageSigningIdentity(package, currentName);
                finished = true;
            }
            Label("Certificate:");
            std::snprintf(id, sizeof(id), "##target_identity_%d", i);
            ImGui::SetNextItemWidth(-1.0f);
            if (ImGui::BeginCombo(id, currentName != nullptr ? currentName : ""))
            {
                for (int32_t k = 0; k < identities; ++k)
                {
                    const char* listedName = Tvr::GetSigningIdentityName(k);
                    if (ImGui::Selectable(listedName != nullptr ? listedName : "", k == current) && k != current)
                    {
                        Tvr::SetExportPackageSigningIdentity(package, listedName);
                        finished = true;
                    }
                }
                ImGui::EndCombo();
            }
            Label("Notarize With Apple:");
            bool notarize = Tvr::GetExportPackageNotarizeEnabled(package);
            std::snprintf(id, sizeof(id), "##target_notarize_%d", i);
            if (EditorWidgets::Toggle(id, &notarize))
            {
                Tvr::SetExportPackageNotarizeEnabled(package, notarize);
                finished = true;
            }
            if (notarize)
            {
                Label("Keychain Profile Name:");
                char profile[256];
                const char* storedProfile = Tvr::GetExportPackageNotarizationProfile(package);
                std::snprintf(profile, sizeof(profile), "%s", storedProfile != nullptr ? storedProfile : "");
                std::snprintf(id, sizeof(id), "##target_profile_%d", i);
                ImGui::SetNextItemWidth(-1.0f);
                if (ImGui::InputText(id, profile, sizeof(profile)))
                {
                    Tvr::SetExportPackageNotarizationProfile(package, profile);
                }
                finished = ImGui::IsItemDeactivatedAfterEdit() || finished;
                ImGui::TextDisabled("To create a new Keychain profile, enter in Terminal:");
                CopyLine(nullptr, kStoreCredentials, "Copy##xcrun-credentials");
                ImGui::TextDisabled("To check existing profiles, enter:");
                CopyLine(nullptr, kHistory, "Copy##xcrun-history");
                ImGui::TextUnformatted("See ");
                if (PaneWidgets::TextLink("Apple's documentation on notarization", Colour(16), true, false) &&
                    TVR_NOTARIZATION_GUIDE_URL[0] != '\0')
                {
                    ::OpenURL(TVR_NOTARIZATION_GUIDE_URL);
                }
            }
        }
    }

    ExportQualitySettings quality;
    Tvr::GetExportPackageQualitySettings(package, &quality);
    Label("Clamp Images:");
    std::snprintf(id, sizeof(id), "##target_clamp_%d", i);
    if (EditorWidgets::Toggle(id, &quality.clampImages))
    {
        Tvr::SetExportPackageQualitySettings(package, quality);
        finished = true;
    }
    if (quality.clampImages)
    {
        Label("Max Image Dimension:");
        int32_t dimension = static_cast<int32_t>(quality.maxImageDimension);
        std::snprintf(id, sizeof(id), "##target_maxdim_%d", i);
        if (WholeNumber(id, dimension, 100.0f) && dimension >= 1)
        {
            quality.maxImageDimension = static_cast<uint32_t>(dimension);
            Tvr::SetExportPackageQualitySettings(package, quality);
        }
        finished = ImGui::IsItemDeactivatedAfterEdit() || finished;
    }

    PaneWidgets::SectionHeaderBar("Override First Scene", false);
    std::string scene;
    if (ScenePathField("Scene", Tvr::GetExportPackageStartScenePath(package), 100 + i, scene))
    {
        Tvr::SetExportPackageStartScenePath(package, scene.c_str());
        finished = true;
    }
    return finished;
}

// [SECTION] MCP server

bool ProjectSettingsPane::DrawMcpServer()
{
    EditorShell& shell = EditorShell::Get();
    bool finished = false;
    Label("Enable MCP Server");
    bool enabled = Tvr::IsMcpServerEnabled();
    const bool flipped = EditorWidgets::Toggle("##mcp_enabled", &enabled);
    Note("##mcp_enabled");
    if (flipped)
    {
        Tvr::SetMcpServerEnabled(enabled);
        shell.RestartMcpServer();
        finished = true;
    }
    Label("Port:");
    if (!ImGui::IsItemActive() && mPortField < 0)
    {
        mPortField = static_cast<int32_t>(Tvr::GetMcpServerPort());
    }
    ImGui::SetNextItemWidth(100.0f);
    ImGui::InputInt("##mcp_port", &mPortField, 0, 0, ImGuiInputTextFlags_EnterReturnsTrue);
    Note("##mcp_port");
    const bool confirmed = ImGui::IsItemDeactivatedAfterEdit();
    if (confirmed && mPortField >= 1 && mPortField <= 65535)
    {
        Tvr::SetMcpServerPort(static_cast<uint32_t>(mPortField));
        finished = true;
    }
    else if (!ImGui::IsItemActive() && !confirmed && mPortField >= 1 && mPortField <= 65535 &&
             static_cast<uint32_t>(mPortField) != Tvr::GetMcpServerPort())
    {
        // The port changed elsewhere (another project opened, an MCP tool): the field follows it.
        mPortField = static_cast<int32_t>(Tvr::GetMcpServerPort());
    }
    char address[64];
    char legacy[64];
    char claude[160];
    char codex[160];
    std::snprintf(address, sizeof(address), "http://localhost:%d/mcp", mPortField);
    std::snprintf(legacy, sizeof(legacy), "http://localhost:%d/sse", mPortField);
    std::snprintf(claude, sizeof(claude), "claude mcp add --transport http tavrel %s", address);
    std::snprintf(codex, sizeof(codex), "codex mcp add tavrel --url %s", address);
    ImGui_BgFX::PushFont(ImGui_BgFX::kFontSmall);
    if (!shell.mcpServerProblem.empty())
    {
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.45f, 0.35f, 1.0f));
        ImGui::TextWrapped("%s", shell.mcpServerProblem.c_str());
        ImGui::PopStyleColor();
    }
    CopyLine("Server address:", address, "Copy##mcp_address");
    CopyLine("Legacy SSE address:", legacy, "Copy##sse_address");
    CopyLine("Add to Claude Code:", claude, "Copy##mcp_command");
    CopyLine("Add to ChatGPT:", codex, "Copy##codex_command");
    ImGui::TextWrapped("The MCP (Model Context Protocol) server allows external AI tools to interact with Tavrel.  "
                       "Port changes take effect the next time the server is started.");
    ImGui::PopFont();
    return finished;
}
