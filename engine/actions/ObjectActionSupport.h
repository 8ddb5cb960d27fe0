#pragma once
// Small pieces shared by the actions that work on game objects: the archive forms of their texts and
// sequences, the hand-off of a found object to the running context or a colour channel, and the
// overlap and tag tests of the sensing actions.

#include "engine/core/Fields.h"
#include "engine/core/Handle.h"
#include "engine/core/StringObject.h"
#include "engine/data/ValueReference.h"
#include "engine/sequence/ActionValues.h"

#include <cstdint>
#include <vector>

namespace Tvr
{
inline constexpr int32_t kShownWhenOff[] = {0};
inline constexpr int32_t kShownWhenOn[] = {1};
inline constexpr int32_t kShownWhenTwo[] = {2};

class ActionSequence;
class Archive;
class Asset;
class GameObject;
class GameObjectReference;
class Scene;

/* Archive children */
// The text with its NUL; nothing for an empty handle.
void WriteTextChild(const Handle<Archive>& archive, int type, int parent, const Handle<StringObject>& text);

// Sets the text, making the string in the pool when it does not exist yet.
void SetText(Handle<StringObject>& text, const char* value, int pool);
// The tag as typed and its comparable copy (trimmed, lower case), both made when missing.
void SetTag(Handle<StringObject>& tag, Handle<StringObject>& comparable, const char* value, int pool);
bool HasText(const Handle<StringObject>& text);

// "(none)" for a literal or a variable that cannot be found.
const char* VariableNameOrNone(const ValueReference& value, int pool);

/* Sensing */
// Both objects valid and enabled (with their ancestors), their world bounds regions intersecting.
bool CheckOverlap(const Handle<GameObject>& first, const Handle<GameObject>& second);
// Whether one of the object's tag components matches the comparable tag.
bool ObjectHasTag(const GameObject& object, const Handle<StringObject>& comparable);
// The objects with a tag component in ascending unique identifier order.
void FindTaggedObjects(const Handle<Scene>& scene, std::vector<Handle<GameObject>>& out);
// Channel 2 makes the object the running context's current object; any other nonzero value gives it to
// that colour channel of the current scene (the scene ignores values that are no channel).
void AssignFoundObject(int pool, int32_t channel, const Handle<GameObject>& object);
// Runs the branch in the running context unless it is missing or still running.
void RunBranch(int pool, const Handle<ActionSequence>& sequence, const char* label);
bool SequenceIdle(const Handle<ActionSequence>& sequence);

// The asset database is done with the asset: loaded, or its load failed and no other load is under way.
bool AssetSettled(const Handle<Asset>& asset);

/* Editor field arrays */
void ShowReference(FieldInstance* field, const Handle<GameObjectReference>& reference, int pool);
void TakeReference(const FieldInstance* field, const Handle<GameObjectReference>& reference);
void ShowSequence(FieldInstance* field, const Handle<ActionSequence>& sequence);
} // namespace Tvr
