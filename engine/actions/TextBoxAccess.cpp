/*
 * Gives the text and dialog actions one way to reach text boxes, the text database, input and the
 * owner object. The lookups start at the pool's app root and test each handle on the way, so a
 * missing manager gives an empty result. The key functions build on them: one shows a key in a
 * box, the others read, edit and suggest keys for a setting.
 */
#include "engine/actions/TextBoxAccess.h"

#include "engine/app/AppRoot.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/data/AddressableStrings.h"
#include "engine/data/TextDatabase.h"
#include "engine/data/TextDatabaseManager.h"
#include "engine/game/InputManager.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/sequence/Action.h"
#include "engine/sequence/TextBoxControl.h"

namespace Tvr
{
Handle<GameComponent> FindTextBoxComponent(const Handle<GameObject>& object)
{
    if (!object.Valid())
    {
        return Handle<GameComponent>();
    }
    Handle<GameComponent> component = object->GetComponentOfType(static_cast<uint32_t>(MakeTypeID("TEXT")));
    // The cast is tried here already, so a handle that is not empty also gives a text box in
    // AsTextBox.
    return AsTextBox(component) != nullptr ? component : Handle<GameComponent>();
}

TextBoxControl* AsTextBox(const Handle<GameComponent>& component)
{
    return component.Valid() ? dynamic_cast<TextBoxControl*>(component.Get()) : nullptr;
}

Handle<TextDatabase> FindCurrentTextDatabase(int pool)
{
    const Handle<AppRoot> root = AppRoot::GetInstance(pool);
    const Handle<TextDatabaseManager> manager =
        root.Valid() ? root->GetTextDatabaseManager() : Handle<TextDatabaseManager>();
    return manager.Valid() ? manager->GetCurrentTextDatabase() : Handle<TextDatabase>();
}

Handle<InputManager> FindInputManager(int pool)
{
    const Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetInputManager() : Handle<InputManager>();
}

Handle<GameObject> FindOwnerObject(const Action& action)
{
    const uint64_t owner = action.GetOwnerObjectID();
    const Handle<AppRoot> root = AppRoot::GetInstance(action.GetPool());
    const Handle<SceneManager> scenes = root.Valid() ? root->GetSceneManager() : Handle<SceneManager>();
    const Handle<Scene> scene = scenes.Valid() ? scenes->GetCurrentScene() : Handle<Scene>();
    // An owner identifier of 0 stands for no owner and is not looked up in the scene.
    if (owner == 0 || !scene.Valid())
    {
        return Handle<GameObject>();
    }
    return scene->FindObjectByIdentifier(owner);
}

void ShowTextKey(const Action& action, TextBoxControl& box, const std::string& key)
{
    const std::string resolved =
        ResolveAddressableString(key.c_str(), FindOwnerObject(action), action.GetPool(), nullptr);
    box.SetTextKey(resolved.c_str());
}

const char* StoredTextOf(const std::string& key, int pool)
{
    const Handle<TextDatabase> database = FindCurrentTextDatabase(pool);
    const char* stored = database.Valid() ? database->GetText(key.c_str()) : nullptr;
    // A missing database and a null from GetText both become "", so the result can be used without
    // a null check.
    return stored != nullptr ? stored : "";
}

void ApplyTextKey(std::string& key, const char* editedKey, const char* editedText, bool heldKeysOnly, int pool)
{
    // Copying the edited key first keeps it intact if the caller's pointer leads into key itself,
    // which is assigned below.
    const std::string edited = editedKey != nullptr ? editedKey : "";
    const Handle<TextDatabase> database = FindCurrentTextDatabase(pool);
    // This must run before key changes, or the two would always match. With "a" held, "b" edited
    // and "Hi" shown, nothing is written, so the text of "b" is not overwritten. Empty text is not
    // written either, so clearing the field leaves the stored text.
    if (database.Valid() && !edited.empty() && editedText != nullptr && editedText[0] != '\0' && edited == key)
    {
        database->SetText(edited.c_str(), editedText);
    }
    // Without heldKeysOnly even an empty or unknown key is taken; with it, a missing database also
    // leaves the key alone.
    if (!heldKeysOnly || (database.Valid() && !edited.empty() && database->Exists(edited.c_str())))
    {
        key = edited;
    }
}

void OfferTextKeys(FieldInfo& field, int pool)
{
    const Handle<TextDatabase> database = FindCurrentTextDatabase(pool);
    const bool hasKeys = database.Valid() && !database->GetKeyList().empty();
    // Pointer and count are set together on each call, which clears suggestions left from an
    // earlier one.
    field.choices = hasKeys ? database->GetKeyList().data() : nullptr;
    field.choiceCount = hasKeys ? static_cast<int32_t>(database->GetKeyList().size()) : 0;
}
} // namespace Tvr
