#pragma once
// Reaching text boxes, text databases and input from the text and dialog actions.

#include "engine/core/Handle.h"

#include <string>

struct FieldInfo;

namespace Tvr
{
class Action;
class GameComponent;
class GameObject;
class InputManager;
class TextBoxControl;
class TextDatabase;

// The object's first text box component; empty for an empty object or one without a text box.
Handle<GameComponent> FindTextBoxComponent(const Handle<GameObject>& object);
// The text box behind a component from FindTextBoxComponent; null for an empty handle.
TextBoxControl* AsTextBox(const Handle<GameComponent>& component);
// The current text database of the pool's instance; empty without a text database manager.
Handle<TextDatabase> FindCurrentTextDatabase(int pool);
Handle<InputManager> FindInputManager(int pool);
// The running context's owner object in the current scene; empty outside a run or when it is gone.
Handle<GameObject> FindOwnerObject(const Action& action);
// Resolves the key as an addressable string on the owner's behalf ("text:" and "list:" references give
// the text they name) and shows the text stored under the result in the box.
void ShowTextKey(const Action& action, TextBoxControl& box, const std::string& key);

/* A text key setting and the text field shown under it */
// The text the current database stores under the key; "" when there is none.
const char* StoredTextOf(const std::string& key, int pool);
// Takes an edited key and the text shown under it. Editing the text of the key already held writes it into
// the current database; editing the key picks another (with heldKeysOnly, only a key the current database
// holds, otherwise the stored key stays).
void ApplyTextKey(std::string& key, const char* editedKey, const char* editedText, bool heldKeysOnly, int pool);
// Points the field's suggestions at the current database's keys (none without keys).
void OfferTextKeys(FieldInfo& field, int pool);
} // namespace Tvr
