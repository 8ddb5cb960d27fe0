/*
 * Moves each running dialog forward by at most one block per pass. Two maps hold what a dialog
 * waits for: pagination sequences, keyed by text box, and block actions, keyed by dialog
 * component. Once neither is running, a pass offers the block's options or enters the next block,
 * where variable assignments come first, then the action, then the text. Sequences may take their
 * first step inside the call that starts them, so dialog state is copied before such calls or read
 * again after them.
 */
#include "engine/processors/DialogFlowProcessor.h"

#include "engine/actions/PaginateTextAction.h"
#include "engine/components/ActionLibraryComponent.h"
#include "engine/components/DialogFlowComponent.h"
#include "engine/components/EventComponent.h"
#include "engine/components/TextComponent.h"
#include "engine/core/ObjectTracker.h"
#include "engine/processors/ProcessorsInternal.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/ActionMonitor.h"
#include "engine/sequence/ActionSequence.h"

namespace Tvr
{
namespace
{
bool Running(const Handle<ActionSequence>& sequence)
{
    // An empty handle counts as not running, so a block without an action never holds its dialog
    // back.
    return sequence.Valid() && !sequence->Complete();
}

void DropIdle(std::map<uint64_t, Handle<ActionSequence>>& sequences)
{
    for (auto it = sequences.begin(); it != sequences.end();)
    {
        it = Running(it->second) ? std::next(it) : sequences.erase(it);
    }
}
} // namespace

DialogFlowProcessor::~DialogFlowProcessor() = default;

Handle<ActionSequence> DialogFlowProcessor::GetPaginateActionForObj(const Handle<GameObject>& textBox,
                                                                    const Handle<GameObject>& clickToContinue)
{
    // The key is the text box, not the dialog: two dialogs that write to the same box share one
    // sequence, and the second waits while the first one's text is being paged. A sequence that is
    // found keeps the click-to-continue object it was set up with.
    const uint64_t key = textBox.Valid() ? textBox->GetUniqueID() : 0;
    const auto found = paginateSequences.find(key);
    if (found != paginateSequences.end())
    {
        return found->second;
    }
    const Handle<ActionSequence> sequence = ActionSequence::Create(GetPool());
    Handle<PaginateTextAction> paginate = sequence->AddAction<PaginateTextAction>();
    paginate->ManualSetup(textBox, clickToContinue, true, true);
    // Stored before anything has started it. Process relies on such a sequence reporting itself
    // complete, as a new box would otherwise hold its dialog back for good.
    paginateSequences[key] = sequence;
    return sequence;
}

bool DialogFlowProcessor::RunBranchOptions(const Handle<GameObject>& object, const Handle<DialogFlowComponent>& dialog)
{
    const int32_t current = dialog->GetCurrentBlock();
    // With a pending block (0 or higher) the options are skipped and Process goes on to the next
    // block. The index must also lie inside the list: with 3 blocks, a current block of 3 gives
    // false.
    if (current < 0 || dialog->GetPendingBlock() >= 0 || static_cast<size_t>(current) >= dialog->GetBlocks().size())
    {
        return false;
    }
    // Copies: showing a choice runs sequences, which may change the dialog.
    const std::vector<DialogFlowComponent::BranchOption> options =
        dialog->GetBlocks()[static_cast<size_t>(current)].options;
    if (options.empty())
    {
        return false;
    }
    // Stopped before any receiver runs, so a sequence started below that sets the dialog running
    // again is not overruled.
    dialog->SetRunning(false);
    const std::vector<DialogFlowComponent::BranchOptionObject> slots = dialog->GetChoiceObjects();
    // Options and slots are matched by index, and the shorter list decides: 4 options with 3 slots
    // show the first 3, while 2 options with 3 slots leave the third slot untouched.
    const size_t shown = std::min(options.size(), slots.size());
    const Handle<ActionMonitor> monitor = FindActionMonitor(GetPool());
    for (size_t i = 0; i < shown; ++i)
    {
        const DialogFlowComponent::BranchOptionObject& slot = slots[i];
        if (slot.textObject.Valid() && options[i].text.Valid())
        {
            const Handle<GameObject> textObject = ResolveGameObjectReference(object, slot.textObject);
            const Handle<TextComponent> text =
                textObject.Valid() ? textObject->GetComponent<TextComponent>() : Handle<TextComponent>();
            if (text.Valid())
            {
                text->SetTextDynamic(options[i].text->CString());
            }
        }
        if (!slot.choiceObject.Valid())
        {
            continue;
        }
        const Handle<GameObject> choice = ResolveGameObjectReference(object, slot.choiceObject);
        if (!choice.Valid())
        {
            continue;
        }
        // Gathered in full before the first one runs, because a receiver's sequence may add or
        // remove components on the choice object.
        std::vector<Handle<EventComponent>> receivers;
        choice->GetComponents<EventComponent>(receivers);
        for (const Handle<EventComponent>& receiver : receivers)
        {
            if (monitor.Valid() &&
                receiver->GetEventType() == static_cast<uint32_t>(EventComponent::EventType::Trigger))
            {
                monitor->RunAction(receiver->GetActions(), "Animation Trigger", choice, DebugTag::Trigger);
            }
        }
    }
    return true;
}

void DialogFlowProcessor::FindActionFromLibraries(const std::vector<ActionLibraryComponentPair>& libraries,
                                                  const char* name, Handle<GameObject>& libraryObject,
                                                  Handle<ActionSequence>& sequence)
{
    // Cleared first, so a search without a match cannot leave the caller with handles from an
    // earlier one.
    libraryObject.Clear();
    sequence.Clear();
    for (const ActionLibraryComponentPair& pair : libraries)
    {
        // A pair can have an empty library: Process adds each library object it resolves without
        // checking that it has the component.
        if (!pair.library.Valid())
        {
            continue;
        }
        Handle<ActionSequence> found = pair.library->GetAction(name);
        if (found.Valid())
        {
            libraryObject = pair.object;
            sequence = found;
            return;
        }
    }
}

void DialogFlowProcessor::Process()
{
    const Handle<ActionMonitor> monitor = FindActionMonitor(GetPool());
    for (int i = 0; i < GetPairCount(); ++i)
    {
        // Copied: running sequences may add or remove components and so change the pair list.
        const ComponentPair pair = componentPairs[static_cast<size_t>(i)];
        DialogFlowComponent* raw = ComponentAs<DialogFlowComponent>(pair.first);
        const Handle<GameObject> object = pair.second;
        if (raw == nullptr || !object.Valid())
        {
            continue;
        }
        const Handle<DialogFlowComponent> dialog(raw);
        Handle<GameObject> textBox;
        Handle<TextComponent> text;
        std::vector<ActionLibraryComponentPair> libraries;
        Handle<GameObject> clickToContinue;
        // References are resolved only for an enabled object whose dialog is running. In the other
        // cases the text handle stays empty, and the check below skips the dialog.
        if (object->GetEnabled() && dialog->IsRunning())
        {
            textBox = ResolveGameObjectReference(object, dialog->GetTargetTextBox());
            text = textBox.Valid() ? textBox->GetComponent<TextComponent>() : Handle<TextComponent>();
            if (text.Valid())
            {
                for (const Handle<GameObjectReference>& reference : dialog->GetActionLibraries())
                {
                    const Handle<GameObject> library = ResolveGameObjectReference(object, reference);
                    if (library.Valid())
                    {
                        libraries.push_back({library, library->GetComponent<ActionLibraryComponent>()});
                    }
                }
                clickToContinue = ResolveGameObjectReference(object, dialog->GetClickToContinue());
            }
        }
        // At least one library object must resolve even when no block names an action; without one
        // the dialog stays where it is.
        if (!text.Valid() || libraries.empty())
        {
            continue;
        }
        Handle<ActionSequence> paginate = GetPaginateActionForObj(textBox, clickToContinue);
        const auto action = blockActionSequences.find(dialog->GetUniqueID());
        const Handle<ActionSequence> blockAction =
            action != blockActionSequences.end() ? action->second : Handle<ActionSequence>();
        if (Running(paginate) || Running(blockAction) || !dialog->IsRunning())
        {
            continue;
        }
        // Must come before NextBlock, which would leave the block before its options were offered.
        if (RunBranchOptions(object, dialog))
        {
            continue;
        }
        if (!dialog->NextBlock(object))
        {
            continue;
        }
        // Done before the block's action starts, so the action's first step already finds the new
        // values.
        dialog->RunVariableAssignments(object);
        const Handle<StringObject> actionName = dialog->GetCurrentBlockActionName();
        if (actionName.Valid() && monitor.Valid())
        {
            Handle<GameObject> libraryObject;
            Handle<ActionSequence> sequence;
            FindActionFromLibraries(libraries, actionName->CString(), libraryObject, sequence);
            if (sequence.Valid())
            {
                const std::string name = actionName->CString();
                // The library object, not the dialog's own object, is passed as the object the
                // action runs on.
                monitor->RunAction(sequence, name.c_str(), libraryObject, DebugTag::Dialog);
                // Only an action that outlasts its first step is remembered; one that finishes at
                // once gives the dialog nothing to wait for.
                if (Running(sequence))
                {
                    blockActionSequences[dialog->GetUniqueID()] = sequence;
                }
            }
        }
        // Read after the action has started, so a change made by its first step counts. A block
        // with no text starts no pagination: if it has no running action either, the dialog can
        // move on in the next pass.
        const Handle<StringObject> blockText = dialog->GetCurrentBlockText();
        if (!blockText.Valid() || blockText->Length() == 0)
        {
            continue;
        }
        // The block's action may have pointed the dialog at another text box in its first step.
        const Handle<GameObject> now = ResolveGameObjectReference(object, dialog->GetTargetTextBox());
        if (!now.Equal(textBox))
        {
            // Both handles are emptied first, so if the new box is missing or has no text
            // component, the old box does not receive the text.
            text.Clear();
            paginate.Clear();
            textBox = now;
            if (textBox.Valid())
            {
                text = textBox->GetComponent<TextComponent>();
                if (text.Valid())
                {
                    paginate = GetPaginateActionForObj(textBox, clickToContinue);
                }
            }
        }
        if (text.Valid() && paginate.Valid() && monitor.Valid())
        {
            const std::string shown = blockText->CString();
            text->SetTextDynamic(shown.c_str());
            monitor->RunAction(paginate, "Dialog Flow", textBox, DebugTag::Dialog);
        }
    }
    // Entries go by the state of their sequence, not by the pair list, so those of a removed
    // dialog also disappear once their sequence has finished.
    DropIdle(paginateSequences);
    DropIdle(blockActionSequences);
}
} // namespace Tvr
