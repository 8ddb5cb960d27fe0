#pragma once

#include "engine/core/Handle.h"
#include "engine/scene/ProcessorKind.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Tvr
{
class ActionLibraryComponent;
class ActionSequence;
class DialogFlowComponent;
class GameObject;

// Advances dialog scripts, pages their text and offers branch options. For each running dialog it waits
// until the block's text has been paged through and its action has finished, then either shows the
// block's choices (and stops the flow until one is chosen) or enters the next block.
class DialogFlowProcessor : public ProcessorKind<MakeTypeID("DGFL"), "DialogFlowProcessor", ProcessorPhase::Phase1>
{
public:
    struct ActionLibraryComponentPair
    {
        Handle<GameObject> object;
        Handle<ActionLibraryComponent> library;
    };

    ~DialogFlowProcessor() override;
    void Process() override;

    // The pagination sequence of the text box while it runs, else a new one holding one Paginate Text
    // configured for the box and the click-to-continue object.
    Handle<ActionSequence> GetPaginateActionForObj(const Handle<GameObject>& textBox,
                                                   const Handle<GameObject>& clickToContinue);
    // True when the current block's choices were shown (the flow then stops until one is chosen).
    bool RunBranchOptions(const Handle<GameObject>& object, const Handle<DialogFlowComponent>& dialog);
    // The first library, in list order, with an action of that name (compared ignoring case); both
    // handles empty when none has it.
    static void FindActionFromLibraries(const std::vector<ActionLibraryComponentPair>& libraries, const char* name,
                                        Handle<GameObject>& libraryObject, Handle<ActionSequence>& sequence);

    const std::map<uint64_t, Handle<ActionSequence>>& GetPaginateSequences() const { return paginateSequences; }
    const std::map<uint64_t, Handle<ActionSequence>>& GetBlockActionSequences() const { return blockActionSequences; }

private:
    std::map<uint64_t, Handle<ActionSequence>> paginateSequences;
    std::map<uint64_t, Handle<ActionSequence>> blockActionSequences;
};
} // namespace Tvr
