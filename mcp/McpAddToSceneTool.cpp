// The add-to-scene tool: whole configured objects built the way the editor's Add menu builds them (from an
// image, flipbook, sound, snippet or font, or a button, region or clipped view), placed in the open scene
// several at once. It runs on the server's thread that took the call: the build is one editor-thread step,
// then each new sprite animation is polled, one editor frame per poll, until its Aseprite file has loaded.
#include "editor/interface/EditorInterface.h"
#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/FlipbookAsset.h"
#include "engine/assets/FontAsset.h"
#include "engine/core/Fields.h"
#include "engine/scene/GameObjectRecord.h"
#include "engine/setup/AppRootSetup.h"
#include "mcp/McpEditorTools.h"
#include "mcp/McpException.h"
#include "mcp/McpFwd.h"
#include "mcp/McpToolSchemaBuilder.h"
#include "mcp/McpToolUtilities.h"
#include "mcp/ToolTaskQueue.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace
{
constexpr uint32_t kSpriteAnimationType = 0x4652414Eu; // FRAN
// 3000 in steps of 16: at most 188 polls, one editor frame each.
constexpr int32_t kPollBudget = 3000;
constexpr int32_t kPollStep = 16;

struct Builder
{
    const char* type;
    bool needsPath;
};
constexpr Builder kBuilders[] = {
    {"image", true}, {"flipbook", true}, {"sound", true},   {"snippet", true},
    {"font", true},  {"button", false},  {"region", false}, {"clip_view", false},
};

const Builder* FindBuilder(const std::string& type)
{
    for (const Builder& builder : kBuilders)
    {
        if (type == builder.type)
        {
            return &builder;
        }
    }
    return nullptr;
}

void RunBuilder(const std::string& type, const std::string& path)
{
    if (type == "image")
    {
        Tvr::AddImageToScene(path.c_str(), 0, 0);
    }
    else if (type == "flipbook")
    {
        Tvr::AddFlipbookToScene(path.c_str(), 0, 0);
    }
    else if (type == "sound")
    {
        Tvr::AddSoundToScene(path.c_str(), 0, 0);
    }
    else if (type == "snippet")
    {
        Tvr::AddSnippetToScene(path.c_str(), 0, 0);
    }
    else if (type == "font")
    {
        Tvr::AddFontToScene(path.c_str(), 0, 0);
    }
    else if (type == "button")
    {
        Tvr::AddButtonToScene(0, 0);
    }
    else if (type == "region")
    {
        Tvr::CreateRegion();
    }
    else if (type == "clip_view")
    {
        Tvr::CreateClippedView();
    }
}

bool HasPath(const McpJson& item)
{
    return item.contains("path") && item["path"].is_string() && !item["path"].get_ref<const std::string&>().empty();
}

// A flipbook or a font is read at once by its builder, which places nothing for a file it cannot read (and
// a flipbook read as damaged may hold no frames at all); an Aseprite image would load in the background and
// only show the placeholder. The asset is loaded here, at once, as the very one the builder then takes (the
// file is decoded once), and refused with its reader's reason before anything is built. Empty when the item
// can be placed, else why not.
std::string PlacementProblem(const std::string& type, const std::string& path)
{
    Tvr::Handle<Tvr::AppRoot> root = Tvr::GetEditorRoot(false);
    Tvr::Handle<Tvr::AssetDatabase> database =
        root.Valid() ? root->GetAssetDatabase() : Tvr::Handle<Tvr::AssetDatabase>();
    const bool image = type == "image" && IsAsepritePath(path);
    if (!database.Valid() || (!image && type != "flipbook" && type != "font"))
    {
        return std::string();
    }
    if (!ProjectAssetExists(path))
    {
        return "The file does not exist in the project.";
    }
    if (image)
    {
        return AsepriteImageProblem(path);
    }
    if (type == "font")
    {
        const Tvr::Handle<Tvr::FontAsset> font = database->LoadAsset<Tvr::FontAsset>(path.c_str(), true);
        const std::string problem = font.Valid() ? font->GetLoadProblem() : std::string();
        return font.Valid() && font->Loaded()
                   ? std::string()
                   : "The font cannot be used: " + (problem.empty() ? "it could not be read" : problem) + ".";
    }
    const Tvr::Handle<Tvr::FlipbookAsset> flipbook = database->LoadAsset<Tvr::FlipbookAsset>(path.c_str(), true);
    const bool unread = !flipbook.Valid() || flipbook->IsLoadFailed() || !flipbook->Loaded();
    if (!unread && flipbook->GetFrameCount() > 0)
    {
        return std::string();
    }
    return std::string(unread || flipbook->WasDamaged() ? "The file is damaged or not a flipbook file: not one of "
                                                          "its frames could be read."
                                                        : "The flipbook has no frames.") +
           (IsAsepritePath(path) ? " An Aseprite file is placed as type 'image', which builds its sprite animation."
                                 : "");
}

struct Animated
{
    size_t entry;
    uint64_t object;
};

McpJson BuildAddToSceneItems(const McpJson& arguments, std::vector<Animated>& animated)
{
    RejectInPlayMode("add_to_scene");
    if (!arguments.is_object() || !arguments.contains("items") || !arguments["items"].is_array() ||
        arguments["items"].empty())
    {
        ThrowInvalidParams("'items' must be a non-empty array.");
    }
    const McpJson& items = arguments["items"];
    for (size_t i = 0; i < items.size(); ++i)
    {
        const McpJson& item = items[i];
        const std::string label = "items[" + std::to_string(i) + "]";
        if (!item.is_object() || !item.contains("type") || !item["type"].is_string())
        {
            ThrowInvalidParams(label + " requires a string 'type'.");
        }
        const std::string type = item["type"].get<std::string>();
        const Builder* builder = FindBuilder(type);
        if (builder == nullptr)
        {
            ThrowToolError(kToolUserError, label + " has unknown type '" + type + "'.",
                           "Each type maps to one of the editor's Add-menu builders.",
                           "Use one of: image, flipbook, sound, snippet, font, button, region, clip_view.");
        }
        if (builder->needsPath && !HasPath(item))
        {
            ThrowToolError(kToolUserError, label + " (" + type + ") requires 'path'.",
                           "This type is built from a project asset.",
                           "Pass the project-relative path of the asset; get_project_files lists them.");
        }
        if (!builder->needsPath && HasPath(item))
        {
            ThrowToolError(kToolUserError, label + " (" + type + ") does not take 'path'.",
                           "This type is built from scratch rather than from an asset, so a path would be ignored.",
                           "Remove 'path' from this item.");
        }
        if (HasPath(item) && !IsProjectLocalPath(item["path"].get<std::string>()))
        {
            ThrowToolError(kToolUserError, label + " (" + type + ") has a path outside the project.",
                           "Assets are read from the project folder; an absolute path, or one that climbs out with "
                           "'..', names a file outside it.",
                           "Pass the project-relative path of the asset; get_project_files lists them.");
        }
        if (HasPath(item))
        {
            const std::string path = item["path"].get<std::string>();
            const std::string problem = PlacementProblem(type, path);
            if (!problem.empty())
            {
                ThrowToolError(kToolUserError,
                               label + " (" + type + " '" + path +
                                   "') cannot be placed. Nothing was created by this call.",
                               problem,
                               "Check the path with get_project_files; a damaged file is not written over: restore "
                               "it from a copy or export it again from the program that made it.");
            }
        }
    }
    const std::vector<uint64_t> saved = SaveSelection();
    McpJson entries = McpJson::array();
    for (size_t k = 0; k < items.size(); ++k)
    {
        const McpJson& item = items[k];
        const std::string type = item["type"].get<std::string>();
        const std::string path = item.contains("path") ? item["path"].get<std::string>() : std::string();
        const std::vector<uint64_t> before = ListSceneObjectIds();
        const std::unordered_set<uint64_t> old(before.begin(), before.end());
        RunBuilder(type, path);
        std::vector<uint64_t> created;
        for (const uint64_t object : ListSceneObjectIds())
        {
            if (old.count(object) == 0)
            {
                created.push_back(object);
            }
        }
        const uint64_t root = FindSubtreeRoot(created);
        const std::string prefix = "items[" + std::to_string(k) + "]";
        if (root == 0)
        {
            RestoreSelection(saved);
            ThrowToolError(
                kToolUserError,
                prefix + " (" + type + (path.empty() ? "" : " '" + path + "'") + ") added no object to the scene.",
                "The builder ran but created nothing, which for an asset type means the file could not be "
                "loaded from the project.",
                "Check the path with get_project_files. " +
                    (entries.empty()
                         ? std::string("Nothing was created by this call.")
                         : std::to_string(entries.size()) + " earlier item(s) in this call WERE created and are not "
                                                            "rolled back."));
        }
        if (item.contains("name") && item["name"].is_string())
        {
            const std::string name = item["name"].get<std::string>();
            Tvr::ObjectInfo info = Tvr::GetObjectInfo(root);
            info.name = name.c_str();
            Tvr::SetObjectInfo(root, info);
        }
        if (item.contains("parentIdentifier") && item["parentIdentifier"].is_string() &&
            !item["parentIdentifier"].get_ref<const std::string&>().empty())
        {
            const uint64_t parent = FindSceneObject(item["parentIdentifier"].get<std::string>());
            if (parent == 0 || !Tvr::SetObjectParent(root, parent, -1))
            {
                RestoreSelection(saved);
                ThrowInvalidParams(prefix + " has an invalid 'parentIdentifier': no such object");
            }
        }
        const bool hasX = item.contains("x") && item["x"].is_number();
        const bool hasY = item.contains("y") && item["y"].is_number();
        if (hasX || hasY)
        {
            Tvr::ObjectInfo info = Tvr::GetObjectInfo(root);
            if (hasX)
            {
                info.positionX = item["x"].get<float>();
            }
            if (hasY)
            {
                info.positionY = item["y"].get<float>();
            }
            Tvr::SetObjectInfo(root, info);
        }
        const Tvr::ObjectInfo info = Tvr::GetObjectInfo(root);
        McpJson entry = McpJson::object();
        entry["type"] = type;
        entry["name"] = info.name != nullptr ? info.name : "";
        entry["persistentIdentifier"] = PersistentIdText(root);
        entry["objectCount"] = created.size();
        for (int32_t c = 0; c < info.componentCount; ++c)
        {
            const StructDescription* description = Tvr::GetObjectComponentDescription(root, c);
            if (description != nullptr && static_cast<uint32_t>(description->typeIdentifier) == kSpriteAnimationType)
            {
                animated.push_back({entries.size(), root});
                break;
            }
        }
        entries.push_back(std::move(entry));
    }
    RestoreSelection(saved);
    return entries;
}

McpJson AddToSceneTool(const McpJson& arguments, const std::string&)
{
    std::vector<Animated> animated;
    std::vector<std::string> alerts;
    McpJson entries = RunOnEditorThread(
        [&]
        {
            animated.clear();
            return BuildAddToSceneItems(arguments, animated);
        },
        &alerts);
    std::string unanimated;
    for (const Animated& item : animated)
    {
        int32_t sequences = 0;
        for (int32_t spent = 0; spent < kPollBudget && sequences == 0; spent += kPollStep)
        {
            const McpJson count = RunOnEditorThread(
                [&]
                {
                    Tvr::FrameAnimationInfo info;
                    return McpJson(Tvr::GetFrameAnimationInfo(info, item.object).sequenceCount);
                });
            sequences = count.get<int32_t>();
        }
        entries[item.entry]["animationSequences"] = sequences;
        if (sequences == 0)
        {
            const McpJson& entry = entries[item.entry];
            unanimated += (unanimated.empty() ? "" : ", ") + std::string("items[") + std::to_string(item.entry) +
                          "] (object " + entry["persistentIdentifier"].get<std::string>() + ")";
        }
    }
    if (!unanimated.empty())
    {
        // The objects are in the scene: the answer says which, and what they lack.
        ThrowToolError(
            kToolStateError,
            "The sprite animation of " + unanimated + " did not import; every item was created: " + entries.dump(),
            "The Aseprite file was read, but its animation had not arrived " + std::to_string(kPollBudget / 1000) +
                " seconds later: the object shows the image without its frames.",
            "Read it with get_frame_animation a little later, or delete the object (delete_game_object) "
            "and add the file again.");
    }
    McpJson content = TextContent(entries.dump());
    AppendEditorAlerts(content, alerts);
    return content;
}
} // namespace

void RegisterAddToSceneTool(McpProtocolServer& server)
{
    McpJson item = McpJson::object();
    item["type"] = "object";
    std::vector<std::string> types;
    for (const Builder& builder : kBuilders)
    {
        types.emplace_back(builder.type);
    }
    item["properties"] = {{"type", EnumSchema(types)},    {"path", {{"type", "string"}}},
                          {"x", {{"type", "number"}}},    {"y", {{"type", "number"}}},
                          {"name", {{"type", "string"}}}, {"parentIdentifier", {{"type", "string"}}}};
    item["required"] = McpJson::array({"type"});
    item["additionalProperties"] = false;
    server.registerTool(
        McpToolSchemaBuilder("add_to_scene")
            .setDescription(
                "Build whole configured objects the way the editor's own Add menu does, and place them in the current "
                "scene. Use this instead of create_game_object + add_components whenever the object is built from an "
                "asset: it loads the asset, attaches the right components, sizes the bounds, and for .aseprite images "
                "imports the sprite animation -- none of which the bare component path can do. Types: 'image' "
                "(png/aseprite/etc), 'flipbook', 'sound', 'snippet' (.snip), 'font' (creates a text box), 'button', "
                "'region', 'clip_view'. The first five require 'path'; the last three take none. Items are built in "
                "one pass, so batch them. Returns one entry per item with the new object's persistentIdentifier, and "
                "for aseprite the number of imported animation sequences. Malformed items are rejected before "
                "anything is created, but an asset that fails to LOAD is only discovered mid-build: the error names "
                "the failing item and says how many earlier items were already created.")
            .addSchemaParam("items",
                            "Objects to create. Each item: 'type' (required), 'path' (required for "
                            "image/flipbook/sound/snippet/font), optional 'x'/'y' local position (omit to keep the "
                            "builder's default placement), optional 'name', optional 'parentIdentifier'.",
                            {{"type", "array"}, {"items", item}}, true)
            .build(),
        &AddToSceneTool);
}
