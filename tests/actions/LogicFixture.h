#pragma once
// Builders the logic-action tests share: trigger receivers, scene variables linked into value references,
// probes that note the context they ran in, and the Error lines of a play-in-editor player's debug log.

#include "engine/components/ActionLibraryComponent.h"
#include "engine/components/EventComponent.h"
#include "engine/core/DebugManager.h"
#include "engine/data/VariableDatabase.h"
#include "engine/scene/GameObjectReference.h"
#include "tests/actions/ActionFixture.h"
#include "tests/support/TempFolder.h"

#include <memory>
#include <string>
#include <vector>

namespace Tvr::Test
{
class LogicFixture : public ActionFixture
{
protected:
    // The sequence of a new Event Receiver of that type on the object.
    Handle<ActionSequence> AddReceiver(const Handle<GameObject>& object, EventComponent::EventType type)
    {
        Handle<EventComponent> receiver = object->AddComponent<EventComponent>();
        receiver->SetEventType(static_cast<uint32_t>(type));
        return receiver->GetActions();
    }

    // The sequence of a new command on a new or the given Action Library of the object.
    Handle<ActionSequence> AddCommand(const Handle<ActionLibraryComponent>& library, const char* name)
    {
        library->AddAction(name);
        return library->GetActionByIndex(library->GetActionCount() - 1);
    }
    Handle<ActionSequence> AddCommand(const Handle<GameObject>& object, const char* name)
    {
        return AddCommand(object->AddComponent<ActionLibraryComponent>(), name);
    }

    uint64_t SceneVariable(const char* name, double value) { return mScene->GetSceneVariables()->Create(name, value); }
    double SceneValue(uint64_t identifier) { return mScene->GetSceneVariables()->Get(identifier); }
    void SetSceneValue(uint64_t identifier, double value)
    {
        mScene->GetSceneVariables()->UpdateValue(identifier, value);
    }
    static ValueReference Linked(uint64_t identifier,
                                 const Handle<GameObjectReference>& object = Handle<GameObjectReference>())
    {
        ValueReference reference;
        reference.LinkToVariable(identifier, object);
        return reference;
    }
    Handle<GameObjectReference> Reference(uint64_t value)
    {
        return GameObjectReference::CreateMonitoredReference(value, mPool);
    }
    Handle<GameObjectReference> Reference(const Handle<GameObject>& object)
    {
        return Reference(object->GetPersistentIdentifier());
    }

    // A probe that notes its name and the context it ran in.
    struct Seen
    {
        std::string name;
        ActionMonitor::ActionContext context;
    };
    Handle<ProbeAction> AddRecorder(const Handle<ActionSequence>& sequence, const std::string& name, int updates = 0)
    {
        Handle<ProbeAction> probe = AddProbe(sequence, name.c_str(), updates, updates > 0);
        auto seen = mSeen;
        Handle<ActionMonitor> monitor = mMonitor;
        probe->onRun = [seen, monitor, name](ProbeAction&)
        {
            const ActionMonitor::ActionContext* context = monitor->GetRunningContext();
            seen->push_back({name, context != nullptr ? *context : ActionMonitor::ActionContext()});
        };
        return probe;
    }
    std::vector<std::string> SeenNames() const
    {
        std::vector<std::string> names;
        for (const Seen& seen : *mSeen)
        {
            names.push_back(seen.name);
        }
        return names;
    }

    // Runs the sequence for the owner as a Start event would.
    void Start(const Handle<ActionSequence>& sequence, const Handle<GameObject>& owner)
    {
        mMonitor->RunAction(sequence, "Start", owner, DebugTag::Start);
    }

    void TearDown() override
    {
        ActionFixture::TearDown();
        ReleaseInstance(mEditor);
    }

    // Switches to a play-in-editor player, the only kind of instance that writes authoring errors. Its
    // debug log comes from the editor's instance.
    void UseDebugPlayer()
    {
        mEditor = GetEditorRoot(true);
        UseInstance(GetEditorPlayerRoot(true, 1));
        mRoot->GetDebugManager()->SetDebugFileName((mFolder / "log").c_str());
        mFirstLine = mRoot->GetDebugManager()->GetLineCount();
    }
    // Error lines written since UseDebugPlayer or the last call.
    std::vector<std::string> TakeErrors(std::vector<DebugTag>* tags = nullptr)
    {
        Handle<DebugManager> debug = mRoot->GetDebugManager();
        std::vector<std::string> lines;
        const uint64_t end = debug->GetLineCount();
        for (uint64_t line = mFirstLine; line < end; ++line)
        {
            const DebugTag tag = debug->GetLogTagAbsolute(static_cast<int>(line));
            std::string text = debug->GetLogTextAbsolute(static_cast<int>(line));
            if (text.find("** ") != std::string::npos)
            {
                lines.push_back(text.substr(text.find("** ")));
                if (tags != nullptr)
                {
                    tags->push_back(tag);
                }
            }
        }
        mFirstLine = end;
        return lines;
    }

    std::shared_ptr<std::vector<Seen>> mSeen = std::make_shared<std::vector<Seen>>();
    TempFolder mFolder;
    Handle<AppRoot> mEditor;
    uint64_t mFirstLine = 0;
};
} // namespace Tvr::Test
