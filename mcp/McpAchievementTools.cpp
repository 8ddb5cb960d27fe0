// The achievement and export target tools. Every argument is checked before the item is created or
// changed, so a failing call changes nothing; each change saves the project.
#include "editor/interface/EditorInterface.h"
#include "editor/shell/EditorShell.h"
#include "editor/undo/UndoManager.h"
#include "engine/app/AppFwd.h"
#include "mcp/McpDataSources.h"
#include "mcp/McpEditorTools.h"
#include "mcp/McpFwd.h"
#include "mcp/McpProjectItems.h"
#include "mcp/McpToolSchemaBuilder.h"
#include "mcp/McpToolUtilities.h"
#include "mcp/ToolTaskQueue.h"

namespace
{
// Shared by create (achievement is 0) and update (an existing identifier). It starts from the
// current name and type, lets the given arguments replace them and writes both back. The
// identifier returned is the new one after a create.
uint64_t ApplyAchievementArguments(uint64_t achievement, const McpJson& arguments)
{
    // Both kinds are checked before any value is read: get<std::string>() on a value that is not a
    // string throws the JSON library's own type error instead of a tool error.
    CheckSettingType(arguments, "name", "a string");
    CheckSettingType(arguments, "type", "a string");
    std::string name;
    // The null test matters because a std::string cannot be made from a null pointer; an
    // achievement without a name goes on with an empty one and then needs 'name' in the arguments.
    if (achievement != 0 && Tvr::GetAchievementName(achievement) != nullptr)
    {
        name = Tvr::GetAchievementName(achievement);
    }
    if (HasArgument(arguments, "name"))
    {
        name = arguments["name"].get<std::string>();
    }
    // A new achievement starts from type 0 and keeps it when 'type' is left out.
    int32_t type = achievement != 0 ? Tvr::GetAchievementType(achievement) : 0;
    if (HasArgument(arguments, "type"))
    {
        type = ParseChoiceName(arguments, "type", TableNames(kAchievementTypeNames));
    }
    // Tested on the merged name: an update without 'name' passes on the name it already has, while
    // an update that sets it to an empty text is refused just as a create would be.
    if (name.empty())
    {
        ThrowToolErrorPlain(kToolUserError, "An achievement needs a non-empty 'name'.");
    }
    // A new achievement and its settings are one undo step.
    const Tvr::UndoGroupScope step;
    if (achievement == 0)
    {
        achievement = Tvr::CreateAchievement(name.c_str());
    }
    // Runs on both paths. For a new achievement it repeats the name given to CreateAchievement;
    // for an update it is the rename.
    Tvr::SetAchievementName(achievement, name.c_str());
    Tvr::SetAchievementType(achievement, type);
    EditorShell::Get().SaveProject();
    return achievement;
}

// Shared by create (package is 0) and update. The first half only reads and checks; the second,
// from the undo step on, writes just the settings whose arguments were given, so the others keep
// their values. A new check belongs in the first half: a refusal after CreateExportPackage would
// leave a half-made target behind.
uint64_t ApplyExportTargetArguments(uint64_t package, const McpJson& arguments)
{
    // The names have to match those declared in AddExportTargetParameters. A new setting needs a
    // row here as well, because the get and get_ref calls further down rely on the kind having
    // been checked.
    static const struct
    {
        const char* name;
        const char* type;
    } kTypes[] = {{"name", "a string"},
                  {"type", "a string"},
                  {"firstScene", "a string"},
                  {"clampImages", "a boolean"},
                  {"maxImageDimension", "an integer"},
                  {"projectName", "a string"},
                  {"steamAppID", "an integer"},
                  {"signEnabled", "a boolean"},
                  {"signingIdentity", "a string"},
                  {"notarize", "a boolean"},
                  {"notarizationProfile", "a string"}};
    for (const auto& check : kTypes)
    {
        CheckSettingType(arguments, check.name, check.type);
    }
    const std::vector<std::string> platforms = ListExportPlatformNames();
    const std::vector<std::string> identities = ListSigningIdentities();
    // -1 marks a 'type' that was not given. 0 could not do so, since the write below takes every
    // number from 0 up as a type.
    const int32_t type = HasArgument(arguments, "type") ? ParseChoiceName(arguments, "type", platforms) : -1;
    const std::string firstScene =
        HasArgument(arguments, "firstScene") ? arguments["firstScene"].get<std::string>() : "";
    // An empty path skips the check because it is how a caller removes the override; the write
    // below goes by HasArgument, so the empty text is still stored.
    if (!firstScene.empty())
    {
        // Called for its check alone: the result is dropped, and the path is stored as the caller
        // wrote it.
        ParseScenePathArgument(firstScene);
    }
    // Besides refusing 0, this keeps negative numbers away from the cast to uint32_t below, which
    // would turn -1 into 4294967295.
    if (HasArgument(arguments, "maxImageDimension") && ReadInt32(arguments["maxImageDimension"]) < 1)
    {
        ThrowToolErrorPlain(kToolUserError, "'maxImageDimension' must be a positive number of pixels.");
    }
    const std::string service = PublishingServiceDisplayName();
    if (HasArgument(arguments, "projectName") &&
        !Tvr::IsValidPublishAddress(arguments["projectName"].get_ref<const std::string&>().c_str()))
    {
        ThrowToolError(kToolUserError,
                       "'" + arguments["projectName"].get<std::string>() + "' is not a valid project name.",
                       "The project name becomes the game's permanent " + service + " URL.",
                       "Use lower case letters, numbers and hyphens only, starting with a letter or number.");
    }
    // 0 is accepted here, unlike for the image dimension. A negative number would wrap in the same
    // way when cast for SetExportPackageSteamAppId.
    if (HasArgument(arguments, "steamAppID") && ReadInt32(arguments["steamAppID"]) < 0)
    {
        ThrowToolErrorPlain(kToolUserError, "'steamAppID' cannot be negative.");
    }
    // The signing state the target will have after this call: its current one, or off for a new
    // target, unless 'signEnabled' says otherwise. It serves the certificate check only; what is
    // written goes by the arguments.
    bool sign = package != 0 && Tvr::GetExportPackageSignEnabled(package);
    if (HasArgument(arguments, "signEnabled"))
    {
        sign = arguments["signEnabled"].get<bool>();
    }
    // Likewise the certificate the target will end up with: the argument, else the stored one,
    // else empty.
    std::string identity;
    if (HasArgument(arguments, "signingIdentity"))
    {
        identity = arguments["signingIdentity"].get<std::string>();
    }
    else if (package != 0 && Tvr::GetExportPackageSigningIdentity(package) != nullptr)
    {
        identity = Tvr::GetExportPackageSigningIdentity(package);
    }
    // These pointers borrow from the strings in identities, which must therefore stay unchanged
    // while the table is in use.
    std::vector<const char*> identityNames;
    for (const std::string& offered : identities)
    {
        identityNames.push_back(offered.c_str());
    }
    // identityNames was filled in the order of identities, so this index is good for both. The
    // write of 'signingIdentity' below uses it to fetch the listed spelling.
    const int32_t index =
        FindTableName(NameTable{identityNames.data(), static_cast<int32_t>(identityNames.size())}, identity);
    // A listed certificate is demanded when signing will be on, and also when one was named with
    // signing off. So renaming a target that signs is refused if its stored certificate is no
    // longer listed, while the same rename passes on a target that does not sign, or when the call
    // also passes 'signEnabled' as false.
    if ((sign || HasArgument(arguments, "signingIdentity")) && index < 0)
    {
        ThrowToolError(kToolUserError, "'" + identity + "' is not a Developer ID certificate in this Mac's keychain.",
                       "Signing needs a Developer ID certificate from the keychain.",
                       identities.empty()
                           ? "No Developer ID certificates were found. Install one, or leave signing off."
                           : "Pass 'signingIdentity' as one of: " + JoinQuotedNames(identities) + ".");
    }

    // The checks end here. The creation and the settings written below share one undo step, as for
    // achievements.
    const Tvr::UndoGroupScope step;
    if (package == 0)
    {
        package = Tvr::CreateExportPackage();
    }
    if (type >= 0)
    {
        Tvr::SetExportPackageType(package, static_cast<uint32_t>(type));
    }
    if (HasArgument(arguments, "name"))
    {
        Tvr::SetExportPackageName(package, arguments["name"].get_ref<const std::string&>().c_str());
    }
    if (HasArgument(arguments, "firstScene"))
    {
        Tvr::SetExportPackageStartScenePath(package, firstScene.c_str());
    }
    if (HasArgument(arguments, "clampImages") || HasArgument(arguments, "maxImageDimension"))
    {
        // Both settings live in one struct that is written whole, so the current values are read
        // first. Passing only 'maxImageDimension' then leaves clampImages as it was.
        ExportQualitySettings quality;
        Tvr::GetExportPackageQualitySettings(package, &quality);
        if (HasArgument(arguments, "clampImages"))
        {
            quality.clampImages = arguments["clampImages"].get<bool>();
        }
        if (HasArgument(arguments, "maxImageDimension"))
        {
            quality.maxImageDimension = static_cast<uint32_t>(ReadInt32(arguments["maxImageDimension"]));
        }
        Tvr::SetExportPackageQualitySettings(package, quality);
    }
    if (HasArgument(arguments, "projectName"))
    {
        const std::string& address = arguments["projectName"].get_ref<const std::string&>();
        Tvr::SetExternalDeploymentAddress(package, address.c_str());
        // The address is already stored when its check is requested, and nothing in this call
        // depends on the outcome.
        Tvr::RequestPublishAddressCheck(address.c_str());
    }
    if (HasArgument(arguments, "steamAppID"))
    {
        Tvr::SetExportPackageSteamAppId(package, static_cast<uint32_t>(ReadInt32(arguments["steamAppID"])));
    }
    if (HasArgument(arguments, "signingIdentity"))
    {
        // Stored as the host lists it, not in the argument's letter case.
        Tvr::SetExportPackageSigningIdentity(package, identities[static_cast<size_t>(index)].c_str());
    }
    // Goes by the argument and not by `sign`, which may hold the target's present state; without
    // the argument there is nothing to write.
    if (HasArgument(arguments, "signEnabled"))
    {
        Tvr::SetExportPackageSignEnabled(package, arguments["signEnabled"].get<bool>());
    }
    if (HasArgument(arguments, "notarize"))
    {
        Tvr::SetExportPackageNotarizeEnabled(package, arguments["notarize"].get<bool>());
    }
    if (HasArgument(arguments, "notarizationProfile"))
    {
        Tvr::SetExportPackageNotarizationProfile(
            package, arguments["notarizationProfile"].get_ref<const std::string&>().c_str());
    }
    EditorShell::Get().SaveProject();
    return package;
}

// Hands over the count and the getter by index, so that the identifier can be matched against the
// achievements the project has now.
uint64_t AchievementId(const McpJson& arguments)
{
    return ParseProjectItemId(arguments, "an achievement", Tvr::GetAchievementCount(), &Tvr::GetAchievementId);
}

uint64_t ExportTargetId(const McpJson& arguments)
{
    return ParseProjectItemId(arguments, "an export target", Tvr::GetExportPackageCount(), &Tvr::GetExportPackageId);
}

// The 0 is what makes this a create. The record is built from the identifier that comes back, so
// the answer shows the achievement as it was stored.
McpJson CreateAchievementTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("create_achievement");
    return RecordContent(MakeAchievementRecord(ApplyAchievementArguments(0, arguments)));
}

McpJson UpdateAchievementTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("update_achievement");
    // The identifier is resolved before ApplyAchievementArguments starts. It must not be 0 there,
    // which would add an achievement instead of changing one.
    return RecordContent(MakeAchievementRecord(ApplyAchievementArguments(AchievementId(arguments), arguments)));
}

McpJson DeleteAchievementTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("delete_achievement");
    Tvr::DeleteAchievement(AchievementId(arguments));
    // Saved here because a delete does not pass through ApplyAchievementArguments, which saves for
    // the other two tools.
    EditorShell::Get().SaveProject();
    return TextContent("OK");
}

McpJson CreateExportTargetTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("create_export_target");
    return RecordContent(MakeExportTargetRecord(ApplyExportTargetArguments(0, arguments)));
}

// The same path as update_achievement: play mode is refused first, then the identifier is
// resolved, and only then are the settings checked and written.
McpJson UpdateExportTargetTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("update_export_target");
    return RecordContent(MakeExportTargetRecord(ApplyExportTargetArguments(ExportTargetId(arguments), arguments)));
}

McpJson DeleteExportTargetTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("delete_export_target");
    // The identifier is resolved inside the call, so a refusal of it comes before anything is
    // deleted or saved.
    Tvr::DeleteExportPackage(ExportTargetId(arguments));
    EditorShell::Get().SaveProject();
    return TextContent("OK");
}

// The eleven settings of an export target, as create and update declare them.
McpToolSchemaBuilder& AddExportTargetParameters(McpToolSchemaBuilder& builder)
{
    const std::string service = PublishingServiceDisplayName();
    // Every setting is optional, for create too: a target can be made with no arguments at all.
    // The integers are declared with the full 32-bit range, and their real lower bounds (1 for the
    // dimension, 0 for the App ID) are enforced in ApplyExportTargetArguments, whose messages name
    // the setting. The reference returned is to the caller's own builder.
    return builder.addStringParam("name", "Target name", false)
        .addEnumParam("type", "One of: " + JoinQuotedNames(ListExportPlatformNames()), ListExportPlatformNames(), false)
        .addStringParam("firstScene",
                        "Project-local .sne path that overrides the project's first scene, or \"\" for none", false)
        .addBooleanParam("clampImages", "Clamp image size on export", false)
        .addIntegerParam("maxImageDimension", "Largest image dimension in pixels when clamping", INT32_MIN, INT32_MAX,
                         false)
        .addStringParam("projectName", service + " project name: lower case letters, numbers and hyphens", false)
        .addIntegerParam("steamAppID", "Steam App ID", INT32_MIN, INT32_MAX, false)
        .addBooleanParam("signEnabled", "Sign with a Developer ID certificate", false)
        .addStringParam("signingIdentity", "Certificate name from get_project_settings' signingIdentities", false)
        .addBooleanParam("notarize", "Notarize with Apple", false)
        .addStringParam("notarizationProfile", "Keychain profile name for notarytool", false);
}
} // namespace

// Registers the six tools, each handler wrapped by QueuedToolHandler. The name in each schema is
// repeated in its handler's RejectInPlayMode call, so a rename has to be made in both places.
void RegisterAchievementTools(McpProtocolServer& server)
{
    const std::string types = JoinQuotedNames(TableNames(kAchievementTypeNames));
    server.registerTool(McpToolSchemaBuilder("create_achievement")
                            .setDescription("Add an achievement and save the project. Its associated variable is "
                                            "read-only here.")
                            .addStringParam("name", "Achievement name", true)
                            .addEnumParam("type", "One of: " + types + " (default \"All or Nothing\")",
                                          TableNames(kAchievementTypeNames), false)
                            .build(),
                        QueuedToolHandler(&CreateAchievementTool));
    // 'name' is optional here though create requires it, since ApplyAchievementArguments falls
    // back to the current name.
    server.registerTool(McpToolSchemaBuilder("update_achievement")
                            .setDescription("Rename an achievement or change its type, and save the project.")
                            .addStringParam("identifier", "Achievement identifier from get_project_settings", true)
                            .addStringParam("name", "Achievement name", false)
                            .addEnumParam("type", "One of: " + types, TableNames(kAchievementTypeNames), false)
                            .build(),
                        QueuedToolHandler(&UpdateAchievementTool));
    server.registerTool(McpToolSchemaBuilder("delete_achievement")
                            .setDescription("Remove an achievement and save the project.")
                            .addStringParam("identifier", "Achievement identifier from get_project_settings", true)
                            .build(),
                        QueuedToolHandler(&DeleteAchievementTool));

    // Shared by the create and update descriptions. It tells the client that a setting is accepted
    // whatever the target's type, which is how ApplyExportTargetArguments behaves: it does not
    // compare settings with the type.
    const std::string note =
        "projectName applies to " + PublishingServiceDisplayName() +
        " targets, steamAppID to macOS and Windows targets, and the signing and notarization settings to macOS "
        "targets on a Mac. Settings for another type are kept and take effect if the target's type changes to one "
        "that uses them. get_project_settings shows the ones that apply to the current type.";
    // A named variable, because AddExportTargetParameters takes a non-const reference and a
    // temporary cannot bind to one.
    McpToolSchemaBuilder create("create_export_target");
    create.setDescription("Add an export target (Project Settings > Targets) and save the project. " + note);
    server.registerTool(AddExportTargetParameters(create).build(), QueuedToolHandler(&CreateExportTargetTool));
    McpToolSchemaBuilder update("update_export_target");
    // The identifier is the only required parameter of the update; the eleven shared settings
    // follow it.
    update.setDescription("Change an export target and save the project. Pass only what changes. " + note)
        .addStringParam("identifier", "Export target identifier from get_project_settings", true);
    server.registerTool(AddExportTargetParameters(update).build(), QueuedToolHandler(&UpdateExportTargetTool));
    server.registerTool(McpToolSchemaBuilder("delete_export_target")
                            .setDescription("Remove an export target and save the project.")
                            .addStringParam("identifier", "Export target identifier from get_project_settings", true)
                            .build(),
                        QueuedToolHandler(&DeleteExportTargetTool));
}
