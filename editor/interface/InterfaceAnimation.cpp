// Editing an object's sprite animation for the sprite animation tool and the MCP tools, with a pending
// edit (the stage tool's) that groups a gesture's changes into one undo step; and placing and building
// flipbooks.
#include "editor/engine_ext/Editor.h"
#include "editor/interface/EditorInterface.h"
#include "editor/interface/InterfaceInternal.h"
#include "editor/undo/UndoAnimation.h"
#include "editor/undo/UndoManager.h"
#include "editor/undo/UndoObjects.h"
#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/FlipbookAsset.h"
#include "engine/assets/FlipbookAssetImportSettings.h"
#include "engine/components/FlipbookComponent.h"
#include "engine/components/FrameAnimationComponent.h"
#include "engine/components/RenderBoundsComponent.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/core/StringObject.h"
#include "engine/game/Project.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"

#include <numeric>
#include <string>

namespace Tvr
{
namespace
{
using Sequence = FrameAnimationComponent::Sequence;

Handle<FrameAnimationComponent> FindAnimation(uint64_t object)
{
    Handle<GameObject> found = FindGameObjectByUniqueID(object);
    return found.Valid() ? found->GetComponent<FrameAnimationComponent>() : Handle<FrameAnimationComponent>();
}

Sequence* FindSequence(const Handle<FrameAnimationComponent>& animation, int32_t sequence)
{
    return animation.Valid() ? animation->EditSequence(sequence) : nullptr;
}

bool HasFrame(const Sequence* sequence, int32_t frame)
{
    return sequence != nullptr && frame >= 0 && static_cast<size_t>(frame) < sequence->frames.size() &&
           static_cast<size_t>(frame) < sequence->holds.size();
}

FrameAnimationComponent::FrameEvent* FindEvent(Sequence* sequence, int32_t event)
{
    return sequence != nullptr && event >= 0 && static_cast<size_t>(event) < sequence->events.size()
               ? &sequence->events[static_cast<size_t>(event)]
               : nullptr;
}

// The rectangle a frame shows; null when the frame or its rectangle is missing.
FrameAnimationRect* FrameRectOf(const Handle<FrameAnimationComponent>& animation, int32_t sequence, int32_t frame)
{
    Sequence* found = FindSequence(animation, sequence);
    return HasFrame(found, frame) ? animation->EditRect(found->frames[static_cast<size_t>(frame)]) : nullptr;
}

void Recount(Sequence& sequence)
{
    sequence.length = std::accumulate(sequence.holds.begin(), sequence.holds.end(), 0.0f);
}

bool ValidName(const char* name)
{
    return name != nullptr && name[0] != '\0';
}

bool ValidEventType(int32_t type)
{
    return type == ClipFrameEventType_Trigger || type == ClipFrameEventType_ActionLibrary;
}

// An operation made outside a tool's gesture is a step of its own; inside one it joins the gesture's step,
// which it leaves open.
class AnimationStep
{
public:
    AnimationStep(uint64_t object, const char* title)
    {
        Handle<Editor> editor = EditorStageTool();
        if (editor.Valid() && !editor->HasFrameAnimationEdit() && FindAnimation(object).Valid())
        {
            editor->BeginFrameAnimationEdit(object, title);
            mOwn = editor->HasFrameAnimationEdit();
        }
    }
    ~AnimationStep()
    {
        if (Handle<Editor> editor = EditorStageTool(); mOwn && editor.Valid())
        {
            editor->EndFrameAnimationEdit();
        }
    }
    AnimationStep(const AnimationStep&) = delete;
    AnimationStep& operator=(const AnimationStep&) = delete;

private:
    bool mOwn = false;
};

// A setting written as its own step, which joins the tool's when one is open.
template <class Write> void SettingAsEdit(uint64_t object, const char* title, Write write)
{
    Handle<FrameAnimationComponent> animation = FindAnimation(object);
    if (!animation.Valid())
    {
        return;
    }
    const AnimationStep step(object, title);
    write(*animation);
}

Handle<AssetDatabase> CurrentAssets()
{
    Handle<AppRoot> root = CurrentRoot();
    return root.Valid() ? root->GetAssetDatabase() : Handle<AssetDatabase>();
}
} // namespace

bool HasFrameAnimationComponent(uint64_t object)
{
    return FindAnimation(object).Valid();
}

// The pending edit is the editor instance's, also while a player is current.
void BeginFrameAnimationEdit(uint64_t object, const char* title)
{
    Handle<Editor> editor = EditorStageTool();
    if (editor.Valid() && FindAnimation(object).Valid())
    {
        editor->BeginFrameAnimationEdit(object, title);
    }
}

void EndFrameAnimationEdit()
{
    if (Handle<Editor> editor = EditorStageTool(); editor.Valid())
    {
        editor->EndFrameAnimationEdit();
    }
}

void CancelFrameAnimationEdit()
{
    if (Handle<Editor> editor = EditorStageTool(); editor.Valid())
    {
        editor->CancelFrameAnimationEdit();
    }
}

uint32_t GetFrameAnimationRevision(uint64_t object)
{
    Handle<FrameAnimationComponent> animation = FindAnimation(object);
    return animation.Valid() ? animation->GetRevision() : 0;
}

FrameAnimationInfo& GetFrameAnimationInfo(FrameAnimationInfo& info, uint64_t object)
{
    info = FrameAnimationInfo();
    Handle<FrameAnimationComponent> animation = FindAnimation(object);
    if (animation.Valid())
    {
        info.sequenceCount = animation->GetSequenceCount();
        info.time = animation->GetTime();
        info.playing = animation->GetPlaying();
        info.playOnStart = animation->GetPlayOnStart();
        info.rewindWhenDisabled = animation->GetRewindWhenDisabled();
        info.currentSequence = animation->GetCurrentSequenceIndex();
    }
    return info;
}

void ClearFrameAnimation(uint64_t object)
{
    const AnimationStep step(object, "Clear Animation");
    TrackAnalyticsEvent("FrameAnimation_clear");
    Handle<FrameAnimationComponent> animation = FindAnimation(object);
    if (animation.Valid())
    {
        animation->ClearAll();
    }
}

int32_t CreateFrameAnimationSequence(uint64_t object, const char* name)
{
    const AnimationStep step(object, "Add Animation Sequence");
    TrackAnalyticsEvent("FrameAnimation_create");
    Handle<FrameAnimationComponent> animation = FindAnimation(object);
    return animation.Valid() && ValidName(name) ? animation->CreateSequence(name) : -1;
}

void DeleteFrameAnimationSequence(uint64_t object, int32_t sequence)
{
    const AnimationStep step(object, "Delete Animation Sequence");
    TrackAnalyticsEvent("FrameAnimation_sequence_destroy");
    Handle<FrameAnimationComponent> animation = FindAnimation(object);
    if (animation.Valid())
    {
        animation->DestroySequence(sequence);
    }
}

void RenameFrameAnimationSequence(uint64_t object, int32_t sequence, const char* name)
{
    const AnimationStep step(object, "Rename Animation Sequence");
    TrackAnalyticsEvent("FrameAnimation_sequence_rename");
    Handle<FrameAnimationComponent> animation = FindAnimation(object);
    Sequence* found = FindSequence(animation, sequence);
    if (found == nullptr || !ValidName(name))
    {
        return;
    }
    if (!found->name.Valid())
    {
        found->name = StringObject::CreateFromCString("", animation->GetPool());
    }
    found->name->Set(name);
}

void CopyFrameAnimationSequence(uint64_t object, int32_t target, int32_t source)
{
    const AnimationStep step(object, "Copy Animation Sequence");
    TrackAnalyticsEvent("FrameAnimation_sequence_copy");
    Handle<FrameAnimationComponent> animation = FindAnimation(object);
    Sequence* from = FindSequence(animation, source);
    Sequence* into = FindSequence(animation, target);
    if (from == nullptr || into == nullptr)
    {
        return;
    }
    // A copy first: the source may be the target itself.
    const Sequence copied = *from;
    into->frames.insert(into->frames.end(), copied.frames.begin(), copied.frames.end());
    into->holds.insert(into->holds.end(), copied.holds.begin(), copied.holds.end());
    for (const FrameAnimationComponent::FrameEvent& event : copied.events)
    {
        const uint64_t stored = event.targetReference.Valid() ? event.targetReference->GetValue() : ~0ull;
        animation->AddEvent(target, event.type, event.time, stored, event.name.Valid() ? event.name->CString() : "");
    }
    animation->SetMode(target, copied.mode);
    animation->SetTransition(target, copied.transition);
    // The sum of the target's holds: the source's length only when the target started empty.
    Recount(*animation->EditSequence(target));
}

void SetFrameAnimationSequencePlayMode(uint64_t object, int32_t sequence, int32_t mode)
{
    const AnimationStep step(object, "Change Play Mode");
    TrackAnalyticsEvent("FrameAnimation_sequence_setPlayMode");
    Handle<FrameAnimationComponent> animation = FindAnimation(object);
    if (animation.Valid() && mode >= ClipPlayMode_Once && mode <= ClipPlayMode_Clamp)
    {
        animation->SetMode(sequence, static_cast<ClipPlayMode>(mode));
    }
}

FrameAnimationSequenceInfo& GetFrameAnimationSequenceInfo(FrameAnimationSequenceInfo& info, uint64_t object,
                                                          int32_t sequence)
{
    info = FrameAnimationSequenceInfo();
    const Sequence* found = FindSequence(FindAnimation(object), sequence);
    if (found != nullptr)
    {
        info.name = found->name.Valid() ? found->name->CString() : "";
        info.length = found->length;
        info.playMode = static_cast<int32_t>(found->mode);
        info.frameCount = static_cast<int32_t>(found->frames.size());
    }
    return info;
}

int32_t AddFrameAnimationRect(uint64_t object, const FrameAnimationRect& rect)
{
    const AnimationStep step(object, "Add Sprite");
    TrackAnalyticsEvent("FrameAnimation_addRect");
    Handle<FrameAnimationComponent> animation = FindAnimation(object);
    return animation.Valid() ? animation->AddRect(rect) : -1;
}

int32_t GetFrameAnimationFrameRectCount(uint64_t object)
{
    Handle<FrameAnimationComponent> animation = FindAnimation(object);
    return animation.Valid() ? static_cast<int32_t>(animation->GetFrames().size()) : 0;
}

FrameAnimationRect& GetFrameAnimationFrameRect(FrameAnimationRect& rect, uint64_t object, int32_t index)
{
    Handle<FrameAnimationComponent> animation = FindAnimation(object);
    const FrameAnimationRect* found = animation.Valid() ? animation->EditRect(index) : nullptr;
    rect = found != nullptr ? *found : FrameAnimationRect();
    return rect;
}

void SetFrameAnimationSprites(uint64_t object, const FrameAnimationRect* sprites, int32_t count)
{
    const AnimationStep step(object, "Change Sprites");
    TrackAnalyticsEvent("FrameAnimation_addRect");
    Handle<FrameAnimationComponent> animation = FindAnimation(object);
    if (!animation.Valid() || count < 0 || (count > 0 && sprites == nullptr))
    {
        return;
    }
    animation->SetSpriteLibrary(std::vector<FrameAnimationRect>(sprites, sprites + count));
}

int32_t GetFrameAnimationSpriteCount(uint64_t object)
{
    Handle<FrameAnimationComponent> animation = FindAnimation(object);
    return animation.Valid() ? static_cast<int32_t>(animation->GetSpriteLibrary().size()) : 0;
}

FrameAnimationRect& GetFrameAnimationSpriteRect(FrameAnimationRect& rect, uint64_t object, int32_t index)
{
    rect = FrameAnimationRect();
    Handle<FrameAnimationComponent> animation = FindAnimation(object);
    if (animation.Valid() && index >= 0 && static_cast<size_t>(index) < animation->GetSpriteLibrary().size())
    {
        rect = animation->GetSpriteLibrary()[static_cast<size_t>(index)];
    }
    return rect;
}

void AddFrameAnimationFrame(uint64_t object, int32_t sequence, int32_t rect, float hold)
{
    const AnimationStep step(object, "Add Frame");
    TrackAnalyticsEvent("FrameAnimation_sequence_addFrame");
    Handle<FrameAnimationComponent> animation = FindAnimation(object);
    // A frame must show a rectangle that exists.
    if (animation.Valid() && animation->EditRect(rect) != nullptr)
    {
        animation->AddFrame(sequence, rect, hold);
    }
}

void RemoveFrameAnimationFrame(uint64_t object, int32_t sequence, int32_t frame)
{
    const AnimationStep step(object, "Remove Frame");
    TrackAnalyticsEvent("FrameAnimation_sequence_removeFrame");
    Handle<FrameAnimationComponent> animation = FindAnimation(object);
    if (animation.Valid())
    {
        animation->RemoveFrame(sequence, frame);
    }
}

void MoveFrameAnimationFrame(uint64_t object, int32_t sequence, int32_t from, int32_t to)
{
    const AnimationStep step(object, "Move Frame");
    Handle<FrameAnimationComponent> animation = FindAnimation(object);
    if (animation.Valid())
    {
        animation->MoveFrame(sequence, from, to);
    }
}

void MoveFrameAnimationFrameToSequence(uint64_t object, int32_t fromSequence, int32_t frame, int32_t toSequence,
                                       int32_t toFrame)
{
    const AnimationStep step(object, "Move Frame");
    Handle<FrameAnimationComponent> animation = FindAnimation(object);
    if (animation.Valid())
    {
        animation->MoveFrameToSequence(fromSequence, frame, toSequence, toFrame);
    }
}

int32_t GetFrameAnimationFrameCount(uint64_t object, int32_t sequence)
{
    const Sequence* found = FindSequence(FindAnimation(object), sequence);
    return found != nullptr ? static_cast<int32_t>(found->frames.size()) : 0;
}

float GetFrameAnimationFrameHoldTime(uint64_t object, int32_t sequence, int32_t frame)
{
    const Sequence* found = FindSequence(FindAnimation(object), sequence);
    return HasFrame(found, frame) ? found->holds[static_cast<size_t>(frame)] : 0.0f;
}

void SetFrameAnimationFrameHoldTime(uint64_t object, int32_t sequence, int32_t frame, float hold)
{
    const AnimationStep step(object, "Change Frame Hold Time");
    Sequence* found = FindSequence(FindAnimation(object), sequence);
    if (HasFrame(found, frame))
    {
        found->holds[static_cast<size_t>(frame)] = hold;
        Recount(*found);
    }
}

FrameAnimationRect& GetFrameAnimationSequenceFrameRect(FrameAnimationRect& rect, uint64_t object, int32_t sequence,
                                                       int32_t frame)
{
    const FrameAnimationRect* found = FrameRectOf(FindAnimation(object), sequence, frame);
    rect = found != nullptr ? *found : FrameAnimationRect();
    return rect;
}

void SetFrameAnimationSequenceFrameRect(uint64_t object, int32_t sequence, int32_t frame,
                                        const FrameAnimationRect& rect)
{
    const AnimationStep step(object, "Change Frame");
    FrameAnimationRect* found = FrameRectOf(FindAnimation(object), sequence, frame);
    if (found != nullptr)
    {
        *found = rect;
    }
}

FrameAnimationRect& GetFrameAnimationSequenceFrameUV(FrameAnimationRect& rect, uint64_t object, int32_t sequence,
                                                     int32_t frame, float width, float height)
{
    GetFrameAnimationSequenceFrameRect(rect, object, sequence, frame);
    // A size of 0 or less (or not a number) leaves that axis in pixels.
    const float x = width > 0.0f ? width : 1.0f;
    const float y = height > 0.0f ? height : 1.0f;
    rect.pivotX /= x;
    rect.topLeftX /= x;
    rect.bottomRightX /= x;
    rect.pivotY /= y;
    rect.topLeftY /= y;
    rect.bottomRightY /= y;
    return rect;
}

void AddFrameAnimationEvent(uint64_t object, int32_t sequence, int32_t type, float time)
{
    const AnimationStep step(object, "Add Animation Event");
    TrackAnalyticsEvent("FrameAnimation_sequence_addEvent");
    Handle<FrameAnimationComponent> animation = FindAnimation(object);
    if (animation.Valid() && ValidEventType(type))
    {
        animation->AddEvent(sequence, static_cast<ClipFrameEventType>(type), time, ~0ull, "");
    }
}

void RemoveFrameAnimationEvent(uint64_t object, int32_t sequence, int32_t event)
{
    const AnimationStep step(object, "Remove Animation Event");
    TrackAnalyticsEvent("FrameAnimation_sequence_removeEvent");
    Sequence* found = FindSequence(FindAnimation(object), sequence);
    if (FindEvent(found, event) != nullptr)
    {
        found->events.erase(found->events.begin() + event);
    }
}

int32_t GetFrameAnimationEventCount(uint64_t object, int32_t sequence)
{
    const Sequence* found = FindSequence(FindAnimation(object), sequence);
    return found != nullptr ? static_cast<int32_t>(found->events.size()) : 0;
}

FrameAnimationEventInfo& GetFrameAnimationEvent(FrameAnimationEventInfo& info, uint64_t object, int32_t sequence,
                                                int32_t event)
{
    info = FrameAnimationEventInfo();
    Handle<FrameAnimationComponent> animation = FindAnimation(object);
    const FrameAnimationComponent::FrameEvent* found = FindEvent(FindSequence(animation, sequence), event);
    if (found != nullptr)
    {
        info.time = found->time;
        info.target = found->targetReference.Valid()
                          ? GetObjectIDFromReference(found->targetReference, animation->GetPool())
                          : -1;
        info.name = found->name.Valid() ? found->name->CString() : "";
        info.type = static_cast<int32_t>(found->type);
    }
    return info;
}

void SetFrameAnimationEvent(uint64_t object, int32_t sequence, int32_t event, const FrameAnimationEventInfo& info)
{
    const AnimationStep step(object, "Change Animation Event");
    Handle<FrameAnimationComponent> animation = FindAnimation(object);
    FrameAnimationComponent::FrameEvent* found = FindEvent(FindSequence(animation, sequence), event);
    if (found == nullptr || !ValidEventType(info.type))
    {
        return;
    }
    if (!found->name.Valid())
    {
        found->name = StringObject::CreateFromCString("", animation->GetPool());
    }
    found->name->Set(info.name != nullptr ? info.name : "");
    if (!found->targetReference.Valid())
    {
        found->targetReference = GameObjectReference::CreateMonitoredReference(0, animation->GetPool());
    }
    ApplyShownObjectID(found->targetReference, info.target);
    found->target = found->targetReference->GetValue();
    found->time = info.time;
    found->type = static_cast<ClipFrameEventType>(info.type);
}

void SetFrameAnimationEventTime(uint64_t object, int32_t sequence, int32_t event, float time)
{
    const AnimationStep step(object, "Change Animation Event");
    TrackAnalyticsEvent("FrameAnimation_sequence_setEventTime");
    FrameAnimationComponent::FrameEvent* found = FindEvent(FindSequence(FindAnimation(object), sequence), event);
    if (found != nullptr)
    {
        found->time = time;
    }
}

void SetFrameAnimationPlayOnStart(uint64_t object, int32_t sequence)
{
    // -1 is none; anything else must name a sequence.
    Handle<FrameAnimationComponent> animation = FindAnimation(object);
    if (!animation.Valid() || (sequence != -1 && animation->EditSequence(sequence) == nullptr))
    {
        return;
    }
    SettingAsEdit(object, "Set Play On Start",
                  [sequence](FrameAnimationComponent& component) { component.SetPlayOnStart(sequence); });
}

void SetFrameAnimationRewindWhenDisabled(uint64_t object, bool rewind)
{
    SettingAsEdit(object, "Set Rewind When Disabled",
                  [rewind](FrameAnimationComponent& component) { component.SetRewindWhenDisabled(rewind); });
}

void PlayFrameAnimationSequence(uint64_t object, int32_t sequence)
{
    TrackAnalyticsEvent("FrameAnimation_sequence_play");
    Handle<FrameAnimationComponent> animation = FindAnimation(object);
    if (animation.Valid())
    {
        animation->Play(sequence);
    }
}

void StopFrameAnimation(uint64_t object)
{
    TrackAnalyticsEvent("FrameAnimation_stop");
    Handle<FrameAnimationComponent> animation = FindAnimation(object);
    if (animation.Valid())
    {
        animation->Pause();
    }
}

void ResetFrameAnimation(uint64_t object)
{
    TrackAnalyticsEvent("FrameAnimation_reset");
    Handle<FrameAnimationComponent> animation = FindAnimation(object);
    if (animation.Valid())
    {
        animation->Reset();
    }
}

void SetFrameAnimationCurrentSequence(uint64_t object, int32_t sequence)
{
    Handle<FrameAnimationComponent> animation = FindAnimation(object);
    if (animation.Valid())
    {
        animation->SetCurrentSequence(sequence);
    }
}

void SetFrameAnimationTime(uint64_t object, float time)
{
    Handle<FrameAnimationComponent> animation = FindAnimation(object);
    if (animation.Valid())
    {
        animation->SetCurrentSequenceTime(time);
    }
}

int32_t GetFrameAnimationCurrentFrame(uint64_t object)
{
    Handle<FrameAnimationComponent> animation = FindAnimation(object);
    // A current index left past the end by a deleted sequence counts as none.
    const Sequence* current = animation.Valid() ? animation->GetCurrentSequence() : nullptr;
    const int32_t frame = animation.Valid() ? animation->GetCurrentFrame() : -1;
    return HasFrame(current, frame) ? frame : -1;
}

FrameAnimationRect& GetFrameAnimationCurrentFrameRect(FrameAnimationRect& rect, uint64_t object)
{
    rect = FrameAnimationRect();
    const int32_t frame = GetFrameAnimationCurrentFrame(object);
    if (frame >= 0)
    {
        Handle<FrameAnimationComponent> animation = FindAnimation(object);
        GetFrameAnimationSequenceFrameRect(rect, object, animation->GetCurrentSequenceIndex(), frame);
    }
    return rect;
}

/* Flipbooks */

void EnsureFlipbookImportSettings(const char* path)
{
    Handle<AppRoot> root = CurrentRoot();
    Handle<Project> project = root.Valid() ? root->GetProject() : Handle<Project>();
    if (!ValidName(path) || !project.Valid() || project->GetImportSettingsForFile(path).Valid())
    {
        return;
    }
    TrackAnalyticsEvent("Project_add_image_import_settings");
    Handle<FlipbookAssetImportSettings> settings(
        ObjectTracker::CreateObject<FlipbookAssetImportSettings>(root->GetPool()));
    project->SetImportSettingsForFile(path, Handle<AssetImportSettings>(settings.Get()));
}

Handle<GameObject> PlaceFlipbookObject(const Handle<FlipbookAsset>& flipbook, const char* name, int32_t x, int32_t y)
{
    Handle<Scene> scene = CurrentScene();
    if (!scene.Valid() || !flipbook.Valid())
    {
        return Handle<GameObject>();
    }
    Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(scene->GetPool()));
    object->AddComponent<RenderImageComponent>();
    object->AddComponent<RenderBoundsComponent>();
    SetRenderBoundsValue(object, 4);
    object->AddComponent<FlipbookComponent>()->SetAsset(flipbook);
    object->SetPosition(Vector2(static_cast<float>(x), static_cast<float>(y)));
    object->GetName()->Set(name != nullptr ? name : "");
    scene->AddObject(object);
    SelectOnly(object);
    RecordObjectsCreated({object}, "Add Flipbook");
    NotifySceneChanged();
    return object;
}

void AddFlipbookToScene(const char* path, int32_t x, int32_t y)
{
    TrackAnalyticsEvent("Scene_add_flipbook");
    Handle<Scene> scene = CurrentScene();
    Handle<AssetDatabase> assets = CurrentAssets();
    if (!scene.Valid() || !assets.Valid() || !ValidName(path))
    {
        return;
    }
    // A file that is no flipbook, cannot be read, or is so damaged that not one frame was read places nothing.
    const std::string relative = assets->ConvertToRelativePath(path);
    Handle<FlipbookAsset> flipbook = assets->LoadAsset<FlipbookAsset>(relative.c_str(), true);
    if (!flipbook.Valid() || flipbook->IsLoadFailed() || !flipbook->Loaded() || flipbook->GetFrameCount() == 0)
    {
        return;
    }
    PlaceFlipbookObject(flipbook, FileStemFromPath(relative.c_str()).c_str(), x, y);
}

float GetFlipbookCompression(const char* path)
{
    Handle<AssetDatabase> assets = CurrentAssets();
    if (!ValidName(path) || !assets.Valid())
    {
        return -1.0f;
    }
    const std::string relative = assets->ConvertToRelativePath(path);
    Handle<FlipbookAsset> flipbook = assets->GetAsset<FlipbookAsset>(relative.c_str());
    if (!flipbook.Valid())
    {
        // The inspector asks again on later frames.
        assets->LoadAsset<FlipbookAsset>(relative.c_str(), false);
        return -1.0f;
    }
    return flipbook->Loaded() ? flipbook->GetCompression() : -1.0f;
}
} // namespace Tvr
