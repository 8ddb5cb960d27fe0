#pragma once

#include "engine/components/ComponentKind.h"
#include "engine/core/EventManager.h"
#include "engine/core/Handle.h"
#include "engine/core/StringObject.h"
#include "engine/sequence/DialogFlowControl.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Tvr
{
class GameObject;
class GameObjectReference;
class TextAsset;

// A branching dialog written as a plain text script: blocks with a label, an action name, a text,
// choices, conditional jumps and variable assignments. The component parses the script (again whenever
// its text asset changes) and steps through the blocks; the dialog flow processor shows them.
class DialogFlowComponent : public ComponentKind<DialogFlowComponent, MakeTypeID("DGFL")>, public DialogFlowControl
{
public:
    static constexpr int kMaxRepeated = 256;

    struct VariableAssignment
    {
        Handle<StringObject> name;
        Handle<StringObject> expression;
    };
    struct BranchOption
    {
        Handle<StringObject> label;
        Handle<StringObject> text;
    };
    enum Comparison : int32_t
    {
        Equal = 0,
        NotEqual = 1,
        Greater = 2,
        Less = 3,
        GreaterOrEqual = 4,
        LessOrEqual = 5,
    };
    struct Condition
    {
        Handle<StringObject> left;
        Handle<StringObject> right;
        int32_t comparison = Equal;
    };
    struct AutoLink
    {
        Handle<StringObject> label;
        Condition condition;
    };
    struct BranchOptionObject
    {
        Handle<GameObjectReference> textObject;
        Handle<GameObjectReference> choiceObject;
    };
    struct DialogBlock
    {
        Handle<StringObject> actionName;
        Handle<StringObject> label;
        Handle<StringObject> text;
        std::vector<VariableAssignment> assignments;
        std::vector<BranchOption> options;
        bool endsFlow = false;
        std::vector<AutoLink> links;
    };

    // Parses the script again when its asset announces a change. Holds the component's unique
    // identifier, never the component, so that it outlives it harmlessly.
    class TextChangedEventReceiver : public EventManager::EventReceiver
    {
    public:
        void Init() override {}
        void Shutdown() override {}
        uint64_t GetEventIdentifier() const override;
        void ReceiveEvent(Handle<Event> event) override;
        Handle<TextAsset> asset;
        uint64_t component = 0;
    };

    // An entry without 'DLBL' is the older form with a single 'DLIB' library under the component entry.
    static const SettingTable<DialogFlowComponent>& Settings();
    void Init() override;

    /* Script */
    // Parses the current text asset's text into blocks and labels; keeps the current and pending block
    // and the running flag. An asset without text parses to no blocks.
    void ProcessText();
    // Makes the asset the dialog text and parses it once loaded; follows its change events.
    void SetDialogText(const Handle<TextAsset>& asset);
    const Handle<TextAsset>& GetDialogText() const { return mDialogText; }
    int32_t AddBlock(const char* actionName, const char* label, const char* text);
    // Takes back the last AddBlock of a block without a label; false when there is no block.
    bool RemoveLastBlock();
    void SetBlockText(int32_t index, const char* text);
    void SetBlockActionName(int32_t index, const char* name);
    // The blocks as script text: what parsing gives back the same blocks from.
    std::string ComposeScript() const;
    // After block edits, the script asset takes the composed text (so a game started from the editor plays
    // the edited dialog) and its file is written. False when there was nothing to write or the write failed.
    bool SaveToAsset();

    /* Running */
    bool ScriptReady() const;
    bool NextBlock(const Handle<GameObject>& object);
    bool EvaluateCondition(const Condition& condition, const Handle<GameObject>& object) const;
    int32_t GetBlockByLabel(const char* label) const;
    void JumpToLabel(const char* label) override;
    void SelectBranchOption(int32_t index) override;
    void RunVariableAssignments(const Handle<GameObject>& object);
    Handle<StringObject> GetCurrentBlockText() const;
    Handle<StringObject> GetCurrentBlockActionName() const;

    /* State */
    const std::vector<DialogBlock>& GetBlocks() const { return mBlocks; }
    int32_t GetCurrentBlock() const { return mCurrentBlock; }
    int32_t GetPendingBlock() const { return mPendingBlock; }
    bool IsRunning() const { return mRunning != 0; }
    void SetRunning(bool running) override { mRunning = running ? 1 : 0; }
    bool IsEdited() const { return mEdited != 0; }
    const Handle<StringObject>& GetInfoText() const { return mInfoText; }
    const Handle<GameObjectReference>& GetTargetTextBox() const { return mTargetTextBox; }
    const Handle<GameObjectReference>& GetClickToContinue() const { return mClickToContinue; }
    std::vector<Handle<GameObjectReference>>& GetActionLibraries() { return mActionLibraries; }
    std::vector<BranchOptionObject>& GetChoiceObjects() { return mChoiceObjects; }
    const Handle<TextChangedEventReceiver>& GetReceiver() const { return mReceiver; }

private:
    struct LabelOrder
    {
        bool operator()(const std::string& a, const std::string& b) const { return a < b; }
    };
    void FollowDialogText();
    // What a script says that cannot work: a link left open, a jump to a node or a reference to a text key
    // that does not exist. line counts from 1.
    struct ScriptProblem
    {
        int32_t line = 0;
        std::string what;
    };
    // Parses the script; with problems, also lists what cannot work in it.
    void ParseScript(const std::string& script, std::vector<ScriptProblem>* problems = nullptr);
    void AddUniqueCharacters(const char* text) const;
    // Sets one text of a block, making its string first; false when no block has that index.
    bool SetBlockString(int32_t index, Handle<StringObject> DialogBlock::*member, const char* text);

    Handle<TextAsset> mDialogText;
    Handle<GameObjectReference> mTargetTextBox;
    std::vector<Handle<GameObjectReference>> mActionLibraries;
    Handle<GameObjectReference> mClickToContinue;
    std::vector<BranchOptionObject> mChoiceObjects;
    std::vector<DialogBlock> mBlocks;
    // Byte-wise ordered, exact labels.
    std::map<std::string, int32_t, LabelOrder> mLabels;
    int32_t mCurrentBlock = -1;
    int32_t mPendingBlock = -1;
    Handle<StringObject> mPendingLabel;
    uint8_t mEdited = 0;
    uint8_t mRunning = 0;
    Handle<TextChangedEventReceiver> mReceiver;
    Handle<StringObject> mInfoText;
};
} // namespace Tvr
