// The sprite animation tools: an object's Sprite Animation component read and written whole (its sequences
// with their frames and events, and its two settings), which publishes no fields for the component tools.
// Editor thread only (queued).
#include "editor/interface/EditorInterface.h"
#include "engine/core/Fields.h"
#include "engine/scene/GameObjectRecord.h"
#include "mcp/McpEditorTools.h"
#include "mcp/McpException.h"
#include "mcp/McpFwd.h"
#include "mcp/McpToolSchemaBuilder.h"
#include "mcp/McpToolUtilities.h"
#include "mcp/ToolTaskQueue.h"

#include <cctype>
#include <cstdint>
#include <iterator>
#include <vector>

namespace
{
constexpr int32_t kSpriteAnimationType = 0x4652414E; // FRAN
const char* const kPlayModes[4] = {"Once", "Loop", "Ping Pong", "Clamp"};
const char* const kEventTypes[2] = {"Trigger", "Action Library"};

bool EqualsNoCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i] != 0; ++i)
    {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
        {
            return false;
        }
    }
    return i == a.size() && b[i] == 0;
}

uint64_t FindSpriteAnimationObject(const McpJson& arguments)
{
    const uint64_t object = RequireToolObject(arguments);
    const Tvr::ObjectInfo info = Tvr::GetObjectInfo(object);
    for (int32_t i = 0; i < info.componentCount; ++i)
    {
        const StructDescription* description = Tvr::GetObjectComponentDescription(object, i);
        if (description != nullptr && description->typeIdentifier == kSpriteAnimationType)
        {
            return object;
        }
    }
    ThrowToolError(kToolUserError, "'" + std::string(info.name) + "' has no Sprite Animation component.",
                   "Sprite animation data lives on that component; there is nothing to read or write without it.",
                   "Attach one with add_components, or build the object from an .aseprite image with add_to_scene, "
                   "which attaches it and imports the sequences.");
}

int32_t ParsePlayMode(const std::string& text)
{
    for (int32_t mode = 0; mode < 4; ++mode)
    {
        if (EqualsNoCase(text, kPlayModes[mode]))
        {
            return mode;
        }
    }
    ThrowToolError(kToolUserError, "Unknown play mode '" + text + "'.", "A sequence's play mode is one of a fixed set.",
                   "Use \"Once\", \"Loop\", \"Ping Pong\", or \"Clamp\".");
}

const char* PlayModeName(int32_t mode)
{
    return mode >= 0 && mode < 4 ? kPlayModes[mode] : kPlayModes[0];
}

int32_t ParseFrameEventType(const std::string& text)
{
    for (int32_t type = 0; type < 2; ++type)
    {
        if (EqualsNoCase(text, kEventTypes[type]))
        {
            return type;
        }
    }
    ThrowToolError(kToolUserError, "Unknown frame event type '" + text + "'.",
                   "A sequence event is one of a fixed set.", "Use \"Trigger\" or \"Action Library\".");
}

const char* FrameEventTypeName(int32_t type)
{
    return type == 1 ? kEventTypes[1] : kEventTypes[0];
}

float RequireNumberMember(const McpJson& object, const char* name, const std::string& label)
{
    if (!object.contains(name) || !object[name].is_number())
    {
        ThrowInvalidParams(label + " requires a numeric '" + name + "'.");
    }
    return object[name].get<float>();
}

McpJson FrameRectToJson(const Tvr::FrameAnimationRect& rect)
{
    McpJson json = McpJson::object();
    json["pivotX"] = static_cast<double>(rect.pivotX);
    json["pivotY"] = static_cast<double>(rect.pivotY);
    json["topLeftX"] = static_cast<double>(rect.topLeftX);
    json["topLeftY"] = static_cast<double>(rect.topLeftY);
    json["bottomRightX"] = static_cast<double>(rect.bottomRightX);
    json["bottomRightY"] = static_cast<double>(rect.bottomRightY);
    return json;
}

McpJson GetFrameAnimationTool(const McpJson& arguments, const std::string&)
{
    const uint64_t object = FindSpriteAnimationObject(arguments);
    Tvr::FrameAnimationInfo info;
    Tvr::GetFrameAnimationInfo(info, object);
    McpJson sequences = McpJson::array();
    for (int32_t i = 0; i < info.sequenceCount; ++i)
    {
        Tvr::FrameAnimationSequenceInfo sequence;
        Tvr::GetFrameAnimationSequenceInfo(sequence, object, i);
        McpJson record = McpJson::object();
        record["index"] = i;
        record["name"] = sequence.name != nullptr ? sequence.name : "";
        record["mode"] = PlayModeName(sequence.playMode);
        record["length"] = static_cast<double>(sequence.length);
        McpJson frames = McpJson::array();
        for (int32_t j = 0; j < Tvr::GetFrameAnimationFrameCount(object, i); ++j)
        {
            Tvr::FrameAnimationRect rect;
            McpJson frame = McpJson::object();
            frame["holdTime"] = static_cast<double>(Tvr::GetFrameAnimationFrameHoldTime(object, i, j));
            frame["rect"] = FrameRectToJson(Tvr::GetFrameAnimationSequenceFrameRect(rect, object, i, j));
            frames.push_back(std::move(frame));
        }
        record["frames"] = std::move(frames);
        McpJson events = McpJson::array();
        for (int32_t j = 0; j < Tvr::GetFrameAnimationEventCount(object, i); ++j)
        {
            Tvr::FrameAnimationEventInfo event;
            Tvr::GetFrameAnimationEvent(event, object, i, j);
            McpJson entry = McpJson::object();
            entry["type"] = FrameEventTypeName(event.type);
            entry["time"] = static_cast<double>(event.time);
            entry["identifier"] = std::to_string(static_cast<uint64_t>(event.target));
            entry["libraryName"] = event.name != nullptr ? event.name : "";
            events.push_back(std::move(entry));
        }
        record["events"] = std::move(events);
        sequences.push_back(std::move(record));
    }
    McpJson document = McpJson::object();
    document["playOnStartSequence"] = info.playOnStart;
    document["rewindWhenDisabled"] = info.rewindWhenDisabled;
    document["sequences"] = std::move(sequences);
    return TextContent(document.dump());
}

bool Present(const McpJson& arguments, const char* key)
{
    return arguments.contains(key) && !arguments[key].is_null();
}

void CheckMode(const McpJson& element, const std::string& label)
{
    if (!element.contains("mode"))
    {
        return;
    }
    if (!element["mode"].is_string())
    {
        ThrowInvalidParams(label + " 'mode' must be a string.");
    }
    ParsePlayMode(element["mode"].get<std::string>());
}

void CheckSequences(const McpJson& sequences)
{
    if (!sequences.is_array())
    {
        ThrowInvalidParams("'sequences' must be an array.");
    }
    for (size_t i = 0; i < sequences.size(); ++i)
    {
        const McpJson& sequence = sequences[i];
        const std::string label = "sequences[" + std::to_string(i) + "]";
        if (!sequence.is_object())
        {
            ThrowInvalidParams(label + " must be an object.");
        }
        if (!sequence.contains("name") || !sequence["name"].is_string())
        {
            ThrowInvalidParams(label + " requires a string 'name'.");
        }
        CheckMode(sequence, label);
        if (sequence.contains("frames"))
        {
            const McpJson& frames = sequence["frames"];
            if (!frames.is_array())
            {
                ThrowInvalidParams(label + " 'frames' must be an array.");
            }
            for (size_t j = 0; j < frames.size(); ++j)
            {
                const std::string frameLabel = label + ".frames[" + std::to_string(j) + "]";
                const McpJson& frame = frames[j];
                if (!frame.is_object() || !frame.contains("rect") || !frame["rect"].is_object())
                {
                    ThrowInvalidParams(frameLabel + " requires a 'rect' object.");
                }
                for (const char* corner : {"topLeftX", "topLeftY", "bottomRightX", "bottomRightY"})
                {
                    RequireNumberMember(frame["rect"], corner, frameLabel + ".rect");
                }
                RequireNumberMember(frame, "holdTime", frameLabel);
            }
        }
        if (sequence.contains("events"))
        {
            const McpJson& events = sequence["events"];
            if (!events.is_array())
            {
                ThrowInvalidParams(label + " 'events' must be an array.");
            }
            for (size_t j = 0; j < events.size(); ++j)
            {
                const std::string eventLabel = label + ".events[" + std::to_string(j) + "]";
                const McpJson& event = events[j];
                if (!event.is_object() || !event.contains("type") || !event["type"].is_string())
                {
                    ThrowInvalidParams(eventLabel + " requires a string 'type'.");
                }
                ParseFrameEventType(event["type"].get<std::string>());
                RequireNumberMember(event, "time", eventLabel);
            }
        }
    }
}

void CheckSequenceUpdates(const McpJson& updates, int32_t count)
{
    if (!updates.is_array() || updates.empty())
    {
        ThrowInvalidParams("'sequenceUpdates' must be a non-empty array.");
    }
    for (size_t i = 0; i < updates.size(); ++i)
    {
        const McpJson& update = updates[i];
        const std::string label = "sequenceUpdates[" + std::to_string(i) + "]";
        if (!update.is_object() || !update.contains("index") || !update["index"].is_number())
        {
            ThrowInvalidParams(label + " requires a numeric 'index'.");
        }
        const int32_t index = ReadInt32(update["index"]);
        if (index < 0 || index >= count)
        {
            ThrowToolError(kToolUserError,
                           label + " names sequence " + std::to_string(index) + ", which does not exist.",
                           "This edits sequences in place, so the index must already be present; the animation has " +
                               std::to_string(count) + ".",
                           "Read the current indexes with get_frame_animation, or use 'sequences' to build the list.");
        }
        CheckMode(update, label);
        if (update.contains("name") && !update["name"].is_string())
        {
            ThrowInvalidParams(label + " 'name' must be a string.");
        }
    }
}

float OptionalNumber(const McpJson& object, const char* name)
{
    return object.contains(name) && object[name].is_number() ? object[name].get<float>() : 0.0f;
}

int32_t ReplaceSequences(uint64_t object, const McpJson& sequences)
{
    Tvr::ClearFrameAnimation(object);
    int32_t made = 0;
    for (const McpJson& sequence : sequences)
    {
        const std::string name = sequence["name"].get<std::string>();
        const int32_t index = Tvr::CreateFrameAnimationSequence(object, name.c_str());
        ++made;
        if (sequence.contains("mode"))
        {
            Tvr::SetFrameAnimationSequencePlayMode(object, index, ParsePlayMode(sequence["mode"].get<std::string>()));
        }
        for (const McpJson& frame : sequence.value("frames", McpJson::array()))
        {
            const McpJson& rect = frame["rect"];
            Tvr::FrameAnimationRect r;
            r.pivotX = OptionalNumber(rect, "pivotX");
            r.pivotY = OptionalNumber(rect, "pivotY");
            r.topLeftX = rect["topLeftX"].get<float>();
            r.topLeftY = rect["topLeftY"].get<float>();
            r.bottomRightX = rect["bottomRightX"].get<float>();
            r.bottomRightY = rect["bottomRightY"].get<float>();
            const int32_t rectIndex = Tvr::AddFrameAnimationRect(object, r);
            Tvr::AddFrameAnimationFrame(object, index, rectIndex, frame["holdTime"].get<float>());
        }
        for (const McpJson& event : sequence.value("events", McpJson::array()))
        {
            Tvr::AddFrameAnimationEvent(object, index, ParseFrameEventType(event["type"].get<std::string>()),
                                        event["time"].get<float>());
        }
    }
    return made;
}

McpJson SetFrameAnimationTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("set_frame_animation");
    const uint64_t object = FindSpriteAnimationObject(arguments);
    const bool replacing = Present(arguments, "sequences");
    const bool updating = Present(arguments, "sequenceUpdates");
    if (replacing && updating)
    {
        ThrowToolError(kToolUserError, "Pass either 'sequences' or 'sequenceUpdates', not both.",
                       "'sequences' rebuilds the whole list; 'sequenceUpdates' edits sequences that already exist in "
                       "place.",
                       "Use 'sequenceUpdates' to change a name or play mode without resending every frame.");
    }
    Tvr::FrameAnimationInfo info;
    const int32_t count = Tvr::GetFrameAnimationInfo(info, object).sequenceCount;
    if (updating)
    {
        CheckSequenceUpdates(arguments["sequenceUpdates"], count);
    }
    if (replacing)
    {
        CheckSequences(arguments["sequences"]);
    }
    if (arguments.contains("playOnStartSequence") && !arguments["playOnStartSequence"].is_number())
    {
        ThrowInvalidParams("'playOnStartSequence' must be a number (-1 for none).");
    }
    if (arguments.contains("rewindWhenDisabled") && !arguments["rewindWhenDisabled"].is_boolean())
    {
        ThrowInvalidParams("'rewindWhenDisabled' must be a boolean.");
    }
    // The whole call is one undo step, as one edit in the animation editor is.
    Tvr::BeginFrameAnimationEdit(object, "Set Frame Animation");
    std::string sentence = "Updated the component settings; sequences left unchanged.";
    if (replacing)
    {
        sentence = "Replaced the animation with " + std::to_string(ReplaceSequences(object, arguments["sequences"])) +
                   " sequence(s).";
    }
    else if (updating)
    {
        const McpJson& updates = arguments["sequenceUpdates"];
        for (const McpJson& update : updates)
        {
            const int32_t index = ReadInt32(update["index"]);
            if (update.contains("name"))
            {
                Tvr::RenameFrameAnimationSequence(object, index, update["name"].get<std::string>().c_str());
            }
            if (update.contains("mode"))
            {
                Tvr::SetFrameAnimationSequencePlayMode(object, index, ParsePlayMode(update["mode"].get<std::string>()));
            }
        }
        sentence = "Updated " + std::to_string(updates.size()) + " sequence(s) in place; frames left untouched.";
    }
    if (arguments.contains("playOnStartSequence"))
    {
        Tvr::SetFrameAnimationPlayOnStart(object, ReadInt32(arguments["playOnStartSequence"]));
    }
    if (arguments.contains("rewindWhenDisabled"))
    {
        Tvr::SetFrameAnimationRewindWhenDisabled(object, arguments["rewindWhenDisabled"].get<bool>());
    }
    Tvr::EndFrameAnimationEdit();
    return TextContent(sentence);
}

const char kObjectWithAnimation[] = "Persistent identifier of the object carrying the component";
} // namespace

void RegisterFrameAnimationTools(McpProtocolServer& server)
{
    server.registerTool(
        McpToolSchemaBuilder("get_frame_animation")
            .setDescription("Read an object's Sprite Animation component whole: every sequence with its play mode, its "
                            "frames (each a source rect plus a hold time in seconds) and its events, plus the "
                            "component-level playOnStartSequence and rewindWhenDisabled. This component publishes no "
                            "fields, so get_component_list and update_components cannot see or change any of it -- "
                            "use this pair instead. Sequences imported from an .aseprite file read back here.")
            .addStringParam("persistentIdentifier", kObjectWithAnimation, true)
            .build(),
        QueuedToolHandler(&GetFrameAnimationTool));
    const McpJson number = {{"type", "number"}};
    const McpJson rect = {{"type", "object"},
                          {"properties",
                           {{"pivotX", number},
                            {"pivotY", number},
                            {"topLeftX", number},
                            {"topLeftY", number},
                            {"bottomRightX", number},
                            {"bottomRightY", number}}}};
    McpJson frame = McpJson::object();
    frame["type"] = "object";
    frame["properties"] = {{"holdTime", number}, {"rect", rect}};
    McpJson event = McpJson::object();
    event["type"] = "object";
    const McpJson modes = EnumSchema(std::vector<std::string>(std::begin(kPlayModes), std::end(kPlayModes)));
    event["properties"] = {
        {"type", EnumSchema(std::vector<std::string>(std::begin(kEventTypes), std::end(kEventTypes)))},
        {"time", number}};
    McpJson sequence = McpJson::object();
    sequence["type"] = "object";
    sequence["properties"] = {{"name", {{"type", "string"}}},
                              {"mode", modes},
                              {"frames", {{"type", "array"}, {"items", frame}}},
                              {"events", {{"type", "array"}, {"items", event}}}};
    sequence["required"] = McpJson::array({"name"});
    McpJson update = McpJson::object();
    update["type"] = "object";
    update["properties"] = {{"index", {{"type", "integer"}}}, {"name", {{"type", "string"}}}, {"mode", modes}};
    server.registerTool(
        McpToolSchemaBuilder("set_frame_animation")
            .setDescription(
                "Write an object's Sprite Animation component. To change a sequence's name or play mode use "
                "'sequenceUpdates', which edits in place and leaves frames alone -- a mode change is then a one-line "
                "call, not a resend of every frame. 'sequences' REPLACES the entire sequence list and is only for "
                "building or rebuilding an animation; omit both to change only the component settings below. Play "
                "modes are \"Once\", \"Loop\", \"Ping Pong\" or \"Clamp\"; event types are \"Trigger\" or \"Action "
                "Library\". The payload is fully validated before anything is written, because a replace begins by "
                "clearing what is there. Read the current state with get_frame_animation first.")
            .addStringParam("persistentIdentifier", kObjectWithAnimation, true)
            .addSchemaParam("sequenceUpdates",
                            "In-place edits to sequences that already exist: an array of {'index', optional 'name', "
                            "optional 'mode'}. Frames and events are left untouched -- use this for any name or "
                            "play-mode change instead of resending the whole animation.",
                            {{"type", "array"}, {"items", update}}, false)
            .addSchemaParam("sequences",
                            "The complete replacement sequence list, for building or rebuilding an animation. Each: "
                            "'name' (required), optional 'mode', optional 'frames' (each a 'rect' and a 'holdTime' in "
                            "seconds), optional 'events' (each a 'type' and a 'time'). A rect requires "
                            "topLeftX/topLeftY/bottomRightX/bottomRightY; pivotX/pivotY are optional, defaulting to 0 "
                            "(no offset) -- carry them over from get_frame_animation to preserve an imported "
                            "animation's pivots.",
                            {{"type", "array"}, {"items", sequence}}, false)
            .addIntegerParam("playOnStartSequence", "Index of the sequence to play on start, or -1 for none", -1,
                             INT32_MAX, false)
            .addBooleanParam("rewindWhenDisabled", "Whether the animation rewinds when the object is disabled", false)
            .build(),
        QueuedToolHandler(&SetFrameAnimationTool));
}
