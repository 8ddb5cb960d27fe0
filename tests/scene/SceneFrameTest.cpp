/*
 * Exercises one frame of a Scene from end to end and the object, component and point look-ups
 * around it, using GoogleTest. A shared fixture creates a scene on the player root with a fixed
 * time step, and probe processors registered at chosen phases and priorities write their names to
 * a shared log and run hooks from inside the frame. Tests read that log for the order of
 * execution, while the hooks check state in mid-frame and request changes that the scene applies
 * later. Separate tests compare the scene's built-in processors with a hand-written table and with
 * the registry that creates them.
 */
#include "engine/app/AppRoot.h"
#include "engine/app/HostCallbacks.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/TimeManager.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/InputManager.h"
#include "engine/game/Project.h"
#include "engine/processors/ClickProcessor.h"
#include "engine/processors/DragProcessor.h"
#include "engine/processors/SnippetProcessor.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/ComponentProcessor.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/ProcessorRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/setup/AppRootSetup.h"
#include "tests/support/Instances.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Tvr
{
namespace
{
// Shared by the probes and the mesh callback, so the order of entries is the order in which things
// ran. A global can be written from a lambda without captures, which the callback test relies on.
// The fixture empties it before and after each test.
std::vector<std::string> gLog;

// Component without data whose kind is fixed at compile time. Each identifier yields a distinct
// class, so one template can stand for the kinds that built-in processors serve as well as for
// kinds that only a probe, or no processor, serves.
template <uint32_t Type> class ProbeComponent : public GameComponent
{
public:
    static constexpr uint32_t kTypeIdentifier = Type;
    FieldInstance* GetInfo(bool) override { return nullptr; }
    void UpdateInfo(const FieldInstance*) override {}
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    const StructDescription* Describe() override { return nullptr; }
};

// Takes exactly four letters: the array of five counts the terminator, so a literal of another
// length does not compile. Being constexpr, the result can serve as a template argument.
constexpr uint32_t Type(const char (&letters)[5])
{
    return static_cast<uint32_t>(MakeTypeID(letters));
}

using ClipViewComponent = ProbeComponent<Type("CLPV")>;
using TagComponent = ProbeComponent<Type("TAGS")>;
using UnservedComponent = ProbeComponent<Type("NONE")>;
using ProbedComponent = ProbeComponent<Type("PRB1")>;

// A processor that logs its runs and may act inside the frame.
class ProbeProcessor : public ComponentProcessor
{
public:
    // The phase is a plain int, cast only when it is asked for, so a test can register a probe
    // under 0 or 6, outside the phases 1 to 5.
    ProbeProcessor(const char* name, int phase, int priority, uint32_t type)
        : mName(name), mPhase(phase), mPriority(priority), mType(type)
    {
    }
    void Process() override
    {
        // The name goes in before the hook runs, so whatever the hook sets off is logged after it.
        gLog.push_back(mName);
        // Calling an empty std::function throws, and tests switch a hook off by assigning nullptr,
        // so it is tested first.
        if (mHook)
        {
            mHook();
        }
    }
    ProcessPhase GetProcessPhase() const override { return static_cast<ProcessPhase>(mPhase); }
    uint32_t GetTypeIdentifier() const override { return mType; }
    const char* GetName() const override { return mName; }
    int32_t GetPhasePriority() const override { return mPriority; }

    // Hooks capture locals of the test by reference, so no frame may run a hook once the test body
    // has returned.
    std::function<void()> mHook;

private:
    // Only the pointer is kept, so the text must outlive the processor; the tests pass string
    // literals.
    const char* mName;
    int mPhase;
    int mPriority;
    uint32_t mType;
};

// Returns the names in the order the scene runs them. A null list also gives an empty result, so a
// phase without a list can't be told from an empty one here; the roster test checks phases 0 and 6
// for null directly.
std::vector<std::string> PhaseNames(const Scene& scene, int phase)
{
    std::vector<std::string> names;
    const std::vector<Handle<ComponentProcessor>>* list =
        scene.GetProcessorsForPhase(static_cast<ComponentProcessor::ProcessPhase>(phase));
    if (list != nullptr)
    {
        for (const Handle<ComponentProcessor>& processor : *list)
        {
            names.emplace_back(processor->GetName());
        }
    }
    return names;
}

// Searches phases 1 to 5 and returns the first match, or an invalid handle if no name fits. The
// lists are dereferenced unchecked, so the scene must have one for each of these phases. Since
// name is a std::string, characters are compared and not pointers.
Handle<ComponentProcessor> FindProcessor(const Scene& scene, const std::string& name)
{
    for (int phase = 1; phase <= 5; ++phase)
    {
        for (const Handle<ComponentProcessor>& processor :
             *scene.GetProcessorsForPhase(static_cast<ComponentProcessor::ProcessPhase>(phase)))
        {
            if (name == processor->GetName())
            {
                return processor;
            }
        }
    }
    return Handle<ComponentProcessor>();
}

// Holds the root, its pool and one scene for the test. Objects and probes are created in the same
// pool as the scene, and mScene is replaced whenever the root is chosen anew.
class SceneFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gLog.clear();
        UseInstance(GetPlayerRoot(true, 0));
    }

    void TearDown() override
    {
        // The scene lives in the root's pool, so its handle is dropped before the root is
        // released.
        mScene.Clear();
        Tvr::Test::ReleaseInstance(mRoot);
        gLog.clear();
    }

    // Makes root the current instance and builds a new scene on it. SetUp calls it for the player;
    // the editor test calls it again to swap the instance, so handles taken from the earlier scene
    // must not be used afterwards. The ASSERT inside leaves only this function, not its caller.
    void UseInstance(const Handle<AppRoot>& root)
    {
        mScene.Clear();
        // The old root is released only if it differs from the new one; otherwise the instance
        // about to be used would be released.
        if (!mRoot.Equal(root))
        {
            Tvr::Test::ReleaseInstance(mRoot);
        }
        mRoot = root;
        ASSERT_TRUE(mRoot.Valid());
        mPool = mRoot->GetPool();
        // 0.25 is exact in binary floating point, so tests can compare time steps without a
        // tolerance.
        mRoot->GetTimeManager()->SetFixedDelta(0.25f);
        mScene = Handle<Scene>(ObjectTracker::CreateObject<Scene>(mPool));
    }

    // Creates an object without adding it to the scene. The default layer of -1 leaves the choice
    // to AddObject, which replaces a negative layer and keeps any other.
    Handle<GameObject> MakeObject(int layer = -1)
    {
        Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(mPool));
        object->SetLayer(layer);
        return object;
    }

    // Registers a probe and sorts at once, so that it runs at the place its priority gives. The
    // default type matches no component used here, so such a probe gets no pairs from the scene; a
    // test that wants pairs passes the type of ProbedComponent and adds its objects afterwards.
    Handle<ProbeProcessor> AddProbe(const char* name, int phase, int priority, uint32_t type = Type("PRB0"))
    {
        Handle<ProbeProcessor> probe(ObjectTracker::CreateObject<ProbeProcessor>(mPool, name, phase, priority, type));
        mScene->RegisterProcessor(Handle<ComponentProcessor>(probe.Get()));
        mScene->SortProcessors();
        return probe;
    }

    double Global(const char* name) { return mRoot->GetProject()->GetGlobalVariables()->Get(name); }

    Handle<AppRoot> mRoot;
    Handle<Scene> mScene;
    int mPool = 0;
};

// Expected answers of one built-in processor, written out by hand so that they do not depend on
// the registry under test.
struct RosterRow
{
    const char* name;
    int phase;
    int priority;
    uint32_t type;
};

constexpr uint32_t kNone = ComponentProcessor::kNoComponentType;

// Rows are looked up by name, but their order also shows the registration order that breaks ties.
// In phase 1, TimeScaleProcessor (0) and ClipViewInputProcessor (50) run first, then the rows with
// 100 follow as listed here, from SnippetProcessor to FocusProcessor.
const RosterRow kRoster[] = {
    {"RenderImageProcessor", 4, 100, Type("RDIM")},
    {"TextProcessor", 4, 100, Type("TEXT")},
    {"FrameAnimationProcessor", 2, 100, Type("FRAN")},
    {"FlipbookProcessor", 2, 100, Type("FLIP")},
    {"FadeScreenProcessor", 2, 100, kNone},
    {"SnippetProcessor", 1, 100, Type("SNIP")},
    {"TagProcessor", 1, 100, Type("TAGS")},
    {"DebugRenderMousePositionProcessor", 4, 100, kNone},
    {"RenderEffectProcessor", 4, 100, Type("REFT")},
    {"RenderPathProcessor", 4, 100, Type("PTHC")},
    {"ClipViewProcessor", 4, 1000, Type("CLPV")},
    {"ParticleProcessor", 4, 100, Type("PART")},
    {"OutlineProcessor", 4, 100, Type("OUTL")},
    {"AnimationProcessor", 2, 100, Type("ANIM")},
    {"ClipViewInputProcessor", 1, 50, Type("CLPV")},
    {"DragProcessor", 1, 100, Type("DRAG")},
    {"ClickProcessor", 1, 100, Type("CLIK")},
    {"ActionProcessor", 1, 100, kNone},
    {"EventProcessor", 1, 100, Type("EVNT")},
    {"SoundProcessor", 5, 100, Type("SNDC")},
    {"CameraAnimationProcessor", 3, 100, Type("CNIM")},
    {"ButtonProcessor", 2, 100, Type("BUTT")},
    {"ScreenShakeProcessor", 3, 100, Type("CSHK")},
    {"DialogFlowProcessor", 1, 100, Type("DGFL")},
    {"TimeScaleProcessor", 1, 0, Type("TIME")},
    {"FollowPathProcessor", 2, 100, Type("FOPA")},
    {"NavigationProcessor", 2, 100, Type("NVCH")},
    {"FocusProcessor", 1, 100, Type("FOCS")},
    {"PhysicsProcessor", 2, 100, Type("PHYS")},
    {"PhysicsConstraintProcessor", 2, 100, Type("PSCN")},
    {"NetworkProcessor", 5, 100, Type("NETC")},
};

// Checks each processor in the scene against its row. The check goes one way: a processor without
// a row fails, while a row without a processor passes and is left to the name lists in the calling
// test.
void ExpectRosterValues(const Scene& scene)
{
    int count = 0;
    for (int phase = 1; phase <= 5; ++phase)
    {
        for (const Handle<ComponentProcessor>& processor :
             *scene.GetProcessorsForPhase(static_cast<ComponentProcessor::ProcessPhase>(phase)))
        {
            ++count;
            SCOPED_TRACE(processor->GetName());
            const RosterRow* row = nullptr;
            for (const RosterRow& candidate : kRoster)
            {
                if (std::string(candidate.name) == processor->GetName())
                {
                    row = &candidate;
                }
            }
            // Ends the whole check at the first unknown processor, because row is dereferenced
            // below. An ASSERT needs a function returning void, which is why nothing is returned.
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(static_cast<int>(processor->GetProcessPhase()), row->phase);
            // Compares the list the processor was found in, not what it reports, so a processor
            // filed under a wrong phase shows up.
            EXPECT_EQ(phase, row->phase);
            EXPECT_EQ(processor->GetPhasePriority(), row->priority);
            EXPECT_EQ(processor->GetTypeIdentifier(), row->type);
        }
    }
    // With empty lists the loop would check nothing and still pass.
    EXPECT_GT(count, 0);
}

TEST_F(SceneFrameTest, PlayerSceneRunsTheRosterInPhaseAndPriorityOrder)
{
    using Names = std::vector<std::string>;
    EXPECT_EQ(PhaseNames(*mScene, 1), (Names{"TimeScaleProcessor", "ClipViewInputProcessor", "SnippetProcessor",
                                             "TagProcessor", "DragProcessor", "ClickProcessor", "ActionProcessor",
                                             "EventProcessor", "DialogFlowProcessor", "FocusProcessor"}));
    EXPECT_EQ(PhaseNames(*mScene, 2), (Names{"FrameAnimationProcessor", "FlipbookProcessor", "FadeScreenProcessor",
                                             "AnimationProcessor", "ButtonProcessor", "FollowPathProcessor",
                                             "NavigationProcessor", "PhysicsProcessor", "PhysicsConstraintProcessor"}));
    EXPECT_EQ(PhaseNames(*mScene, 3), (Names{"CameraAnimationProcessor", "ScreenShakeProcessor"}));
    EXPECT_EQ(
        PhaseNames(*mScene, 4),
        (Names{"RenderImageProcessor", "TextProcessor", "DebugRenderMousePositionProcessor", "RenderEffectProcessor",
               "RenderPathProcessor", "ParticleProcessor", "OutlineProcessor", "ClipViewProcessor"}));
    EXPECT_EQ(PhaseNames(*mScene, 5), (Names{"SoundProcessor", "NetworkProcessor"}));
    // Numbers on either side of 1 to 5 give no list at all rather than an empty one.
    EXPECT_EQ(mScene->GetProcessorsForPhase(static_cast<ComponentProcessor::ProcessPhase>(0)), nullptr);
    EXPECT_EQ(mScene->GetProcessorsForPhase(static_cast<ComponentProcessor::ProcessPhase>(6)), nullptr);
    ExpectRosterValues(*mScene);

    // The clipped view is served by two processors, in registration order (drawing first).
    const std::vector<Handle<ComponentProcessor>>* clipView = mScene->GetProcessorsForType(Type("CLPV"));
    ASSERT_NE(clipView, nullptr);
    ASSERT_EQ(clipView->size(), 2u);
    // This order differs from the order in the frame, where the input processor runs in phase 1
    // and the drawing one in phase 4.
    EXPECT_STREQ((*clipView)[0]->GetName(), "ClipViewProcessor");
    EXPECT_STREQ((*clipView)[1]->GetName(), "ClipViewInputProcessor");

    // Wiring made at creation.
    Handle<ClickProcessor> click =
        HandleCast<ComponentProcessor, ClickProcessor>(FindProcessor(*mScene, "ClickProcessor"));
    // The handle is dereferenced next, so an absent processor or a failed cast has to stop the
    // test here.
    ASSERT_TRUE(click.Valid());
    EXPECT_TRUE(click->GetDragProcessor().Equal(FindProcessor(*mScene, "DragProcessor")));
    EXPECT_TRUE(mScene->FindProcessor<SnippetProcessor>().Equal(FindProcessor(*mScene, "SnippetProcessor")));
    EXPECT_FALSE(mScene->GetDebugToolsEnabled());
    EXPECT_TRUE(mScene->GetSceneVariables().Valid());
    EXPECT_TRUE(mScene->GetListDatabase().Valid());
}

// Each roster entry states what its processor answers, and a player scene holds exactly the entries of
// every stage and of the game's, each once.
TEST_F(SceneFrameTest, RosterEntriesDescribeTheProcessorsTheyCreate)
{
    // Counts the entries that should be in the scene, for comparison with its real total at the
    // end.
    size_t expected = 0;
    for (const ProcessorEntry& entry : ProcessorRegistry::GetEntries())
    {
        SCOPED_TRACE(entry.name);
        // This instance is made apart from the scene, so entries that do not run in a player scene
        // are checked as well.
        Handle<ComponentProcessor> made(entry.factory(mRoot->GetPool()));
        ASSERT_TRUE(made.Valid());
        EXPECT_STREQ(made->GetName(), entry.name);
        EXPECT_EQ(made->GetProcessPhase(), entry.phase);
        EXPECT_EQ(made->GetPhasePriority(), entry.priority);
        EXPECT_EQ(made->GetTypeIdentifier(), entry.typeIdentifier);
        const bool inPlayerScene = ProcessorRegistry::RunsOn(entry, false);
        EXPECT_EQ(FindProcessor(*mScene, entry.name).Valid(), inPlayerScene);
        expected += inPlayerScene ? 1 : 0;
    }
    size_t count = 0;
    for (int phase = 1; phase <= 5; ++phase)
    {
        count += mScene->GetProcessorsForPhase(static_cast<ComponentProcessor::ProcessPhase>(phase))->size();
    }
    // The look-up by name stops at the first match, so it would miss a processor registered twice
    // or one that has no entry. Comparing totals catches both.
    EXPECT_EQ(count, expected);
}

#ifdef TVR_EDITOR_BUILD
// An editor frame must not write the built-in variables. A refresh would replace the 42 and set
// deltaTime to the fixed step of 0.25, so both values have to survive two frames unchanged.
TEST_F(SceneFrameTest, EditorStageLeavesBuiltInVariablesAlone)
{
    UseInstance(GetEditorRoot(true));
    Handle<VariableDatabase> globals = mRoot->GetProject()->GetGlobalVariables();
    globals->UpdateValue(globals->GetIdentifier("time"), 42.0);
    mScene->RunFrame();
    mScene->RunFrame();
    EXPECT_EQ(Global("time"), 42.0);
    EXPECT_EQ(Global("deltaTime"), 0.0);
}
#endif

// Two probes bracket the frame: "first" has priority -5 in phase 1, ahead of TimeScaleProcessor at
// 0, and "last" has 2000 in phase 5, behind the processors at 100. Changes requested by the first
// hook must still be pending in the last one and be in effect when RunFrame returns.
TEST_F(SceneFrameTest, FrameRunsStepsInOrderAndAppliesDeferredChangesAfterPhaseFive)
{
    Handle<TimeManager> time = mRoot->GetTimeManager();
    mRoot->GetInputManager()->MouseMoveEvent(120.0f, 80.0f, 0.0f, 0.0f);
    // The variables are compared with what the input manager reports, not with the raw 120 and 80
    // of the event.
    const Vector2 mouse = mRoot->GetInputManager()->GetMousePosition();

    // Components reach the processors when their object joins the scene.
    Handle<ProbeProcessor> served = AddProbe("served", 4, 2000, Type("PRB1"));

    // A parent with a child and a component the frame still sees, and an object the frame adds.
    Handle<GameObject> leaving = MakeObject(5);
    // Has no component of its own, so it adds no pair; it is here to show that a child leaves
    // together with its parent.
    Handle<GameObject> leavingChild = MakeObject(9);
    leavingChild->SetParent(leaving, -1);
    leaving->AddComponent<ProbedComponent>();
    mScene->AddObject(leaving);
    mScene->AddObject(leavingChild);
    Handle<GameObject> arriving = MakeObject();
    arriving->AddComponent<ProbedComponent>();
    Handle<GameObject> staying = MakeObject(20);
    mScene->AddObject(staying);
    // Only leaving counts: arriving carries the same component but has not joined the scene yet.
    EXPECT_EQ(served->GetPairCount(), 1);

    Handle<ProbeProcessor> first = AddProbe("first", 1, -5);
    Handle<ProbeProcessor> last = AddProbe("last", 5, 2000);
    // Probes outside phases 1 to 5 are accepted but not run, so neither name may appear in the
    // log.
    AddProbe("never0", 0, 0);
    AddProbe("never6", 6, 0);

    // The counter has already advanced by one when phase 1 starts, as the hook checks.
    const uint32_t frameBefore = time->GetFrameCounter();
    first->mHook = [&]
    {
        EXPECT_EQ(time->GetFrameCounter(), frameBefore + 1);
        EXPECT_TRUE(mScene->IsRunning());
        EXPECT_DOUBLE_EQ(Global("time"), static_cast<double>(time->SecondsSinceStart()));
        EXPECT_DOUBLE_EQ(Global("deltaTime"), 0.25);
        EXPECT_DOUBLE_EQ(Global("realTime"), static_cast<double>(time->RealTimeSecondsSinceStart()));
        EXPECT_DOUBLE_EQ(Global("mouseX"), static_cast<double>(mouse.x));
        EXPECT_DOUBLE_EQ(Global("mouseY"), static_cast<double>(mouse.y));
        // Requested twice on purpose; the object must arrive once.
        mScene->AddObject(arriving);
        mScene->AddObject(arriving);
        mScene->RemoveObject(leaving);
    };
    last->mHook = [&]
    {
        // Nothing applied yet: the removed object is still served, the added one only findable by id.
        EXPECT_EQ(mScene->GetObjectCount(), 3);
        // The pair still listed belongs to leaving. Arriving would add a second one if its
        // components were registered before the end of the frame.
        EXPECT_EQ(served->GetPairCount(), 1);
        EXPECT_TRUE(mScene->FindObjectByIdentifier(arriving->GetPersistentIdentifier()).Equal(arriving));
        std::vector<Handle<GameObject>> roots;
        mScene->GetRootObjects(roots);
        // Leaving and staying are the roots: leavingChild still has its parent, and arriving is
        // not in the list yet.
        EXPECT_EQ(roots.size(), 2u);
    };

    mScene->RunFrame();
    EXPECT_FALSE(mScene->IsRunning());
    // Also proves that both hooks ran; without this, expectations inside a hook that was not
    // called would pass unnoticed.
    EXPECT_EQ(gLog, (std::vector<std::string>{"first", "served", "last"}));

    // The removed subtree left, the object added twice arrived once, and the layers were renumbered.
    ASSERT_EQ(mScene->GetObjectCount(), 2);
    EXPECT_EQ(leaving->GetSceneID(), -1);
    EXPECT_EQ(leavingChild->GetSceneID(), -1);
    EXPECT_FALSE(leavingChild->GetParent().Valid());
    EXPECT_EQ(arriving->GetSceneID(), static_cast<int64_t>(mScene.GetUniqueID()));
    ASSERT_EQ(served->GetPairCount(), 1);
    EXPECT_TRUE(served->GetObjectAt(0).Equal(arriving));
    // Renumbering starts at 0 and follows the former layers. Arriving came in with a negative
    // layer and took at most a small one from the count, which sorts below the 20 of staying.
    EXPECT_EQ(staying->GetLayer(), 1);
    EXPECT_EQ(arriving->GetLayer(), 0);

    // A player refreshes the built-in variables every frame.
    first->mHook = nullptr;
    // The first hook expects the frame counter of the earlier frame and would fail in a second
    // one.
    last->mHook = nullptr;
    const double before = Global("time");
    mScene->RunFrame();
    EXPECT_DOUBLE_EQ(Global("time") - before, 0.25);
}

// Additions outside a frame take effect at once and leave the layers alone, so 5 and 9 survive a
// frame without requests. Once a frame applies an addition, the layers 5, 9 and 30 close up to 0,
// 1 and 2, keeping their order.
TEST_F(SceneFrameTest, LayersAreRecomputedOnlyWhenAFrameAppliedAChange)
{
    Handle<GameObject> a = MakeObject(5);
    Handle<GameObject> b = MakeObject(9);
    mScene->AddObject(a);
    mScene->AddObject(b);
    mScene->RunFrame();
    EXPECT_EQ(a->GetLayer(), 5);
    EXPECT_EQ(b->GetLayer(), 9);

    Handle<ProbeProcessor> probe = AddProbe("adder", 1, 0);
    Handle<GameObject> c = MakeObject(30);
    probe->mHook = [&] { mScene->AddObject(c); };
    mScene->RunFrame();
    EXPECT_EQ(a->GetLayer(), 0);
    EXPECT_EQ(b->GetLayer(), 1);
    EXPECT_EQ(c->GetLayer(), 2);
}

// Within one frame the last request for an object decides: added then removed, it does not arrive;
// removed then added, it stays.
TEST_F(SceneFrameTest, RemovalAfterAdditionInOneFrameCancelsTheAddition)
{
    Handle<ProbeProcessor> probe = AddProbe("spawner", 1, 0);
    Handle<GameObject> spawned = MakeObject();
    probe->mHook = [&]
    {
        mScene->AddObject(spawned);
        mScene->RemoveObject(spawned);
    };
    mScene->RunFrame();
    EXPECT_EQ(mScene->GetObjectCount(), 0);
    EXPECT_EQ(spawned->GetSceneID(), -1);

    // Removing and then adding again an object of the scene keeps it in the scene.
    Handle<GameObject> kept = MakeObject();
    // Made between frames, so the object is already in the scene when the hook asks for its
    // removal.
    mScene->AddObject(kept);
    probe->mHook = [&]
    {
        mScene->RemoveObject(kept);
        mScene->AddObject(kept);
    };
    mScene->RunFrame();
    ASSERT_EQ(mScene->GetObjectCount(), 1);
    EXPECT_TRUE(mScene->GetObject(0).Equal(kept));
}

// A rendering-only frame advances the frame counter but not the time. It runs phase 4 alone and
// does not apply requests, so the object added by the hook can be found by its identifier yet is
// not counted until the next full frame.
TEST_F(SceneFrameTest, RenderingOnlyFrameRunsPhaseFourAndKeepsRequestsPending)
{
    Handle<TimeManager> time = mRoot->GetTimeManager();
    Handle<ProbeProcessor> draw = AddProbe("draw", 4, 0);
    AddProbe("logic", 1, 0);
    AddProbe("after", 5, 0);
    Handle<GameObject> object = MakeObject();
    draw->mHook = [&] { mScene->AddObject(object); };

    const float seconds = time->SecondsSinceStart();
    const uint32_t frame = time->GetFrameCounter();
    mScene->RunFrameRenderingOnly();
    EXPECT_EQ(gLog, std::vector<std::string>{"draw"});
    EXPECT_EQ(time->SecondsSinceStart(), seconds);
    EXPECT_EQ(time->GetFrameCounter(), frame + 1);
    EXPECT_FALSE(mScene->IsRunning());
    EXPECT_EQ(mScene->GetObjectCount(), 0);
    EXPECT_TRUE(mScene->FindObjectByIdentifier(object->GetPersistentIdentifier()).Valid());

    // With the hook off, only the request left over from the earlier frame can bring the object
    // in.
    draw->mHook = nullptr;
    mScene->RunFrame();
    EXPECT_EQ(mScene->GetObjectCount(), 1);
}

TEST_F(SceneFrameTest, FrameStartsTheRenderContextBeforePhaseOneAndSubmitsBeforePhaseFive)
{
    // The callback logs the mesh count and the layer of the first mesh, which is read only if
    // there is one. "submit 1 3" therefore means one mesh on layer 3.
    HostCallbacks::Set(&HostCallbacks::mDrawMeshes,
                       [](int, const Mesh* meshes, int count, const float*, int) {
                           gLog.push_back("submit " + std::to_string(count) +
                                          (count > 0 ? " " + std::to_string(meshes[0].layer) : ""));
                       });
    Handle<RenderContext> render = mRoot->GetRenderContext();
    Handle<ProbeProcessor> draw = AddProbe("draw", 4, 0);
    AddProbe("logic", 1, 0);
    AddProbe("after", 5, 0);
    Mesh mesh;
    mesh.vertexCount = 6;
    mesh.layer = 3;
    draw->mHook = [&] { render->DrawMesh(mesh); };
    // Queued before the frame: dropped when the frame starts.
    Mesh stale = mesh;
    stale.layer = 9;
    // If this mesh were kept, the log would report two meshes instead of one.
    render->DrawMesh(stale);

    mScene->RunFrame();
    // The callback is static state shared by later tests, so it is reset before the result is
    // checked.
    HostCallbacks::Set(&HostCallbacks::mDrawMeshes, nullptr);
    EXPECT_EQ(gLog, (std::vector<std::string>{"logic", "draw", "submit 1 3", "after"}));
}

TEST_F(SceneFrameTest, AddedObjectsTakeTheCountAsLayerOnlyWhenNegative)
{
    for (int i = 0; i < 6; ++i)
    {
        mScene->AddObject(MakeObject(i));
    }
    Handle<GameObject> fresh = MakeObject(-1);
    mScene->AddObject(fresh);
    // The count includes the new object: it joins six others and gets 7.
    EXPECT_EQ(fresh->GetLayer(), 7);
    Handle<GameObject> placed = MakeObject(0);
    mScene->AddObject(placed);
    // Layer 0 is already held by the first object of the loop; AddObject keeps a given layer even
    // if it is taken.
    EXPECT_EQ(placed->GetLayer(), 0);
    // Adding again changes nothing.
    mScene->AddObject(placed);
    EXPECT_EQ(mScene->GetObjectCount(), 8);
    // The set is in engine-identifier order, whatever the order of addition.
    for (int i = 1; i < mScene->GetObjectCount(); ++i)
    {
        EXPECT_LT(mScene->GetObject(i - 1).GetUniqueID(), mScene->GetObject(i).GetUniqueID());
    }
    EXPECT_FALSE(mScene->GetObject(-1).Valid());
    // Eight objects have the indices 0 to 7, so -1 and 8 are the nearest values outside; both
    // yield an invalid handle.
    EXPECT_FALSE(mScene->GetObject(8).Valid());
}

TEST_F(SceneFrameTest, RemovingAnObjectOfAnotherSceneLeavesItAlone)
{
    Handle<Scene> other(ObjectTracker::CreateObject<Scene>(mPool));
    Handle<GameObject> parent = MakeObject();
    Handle<GameObject> child = MakeObject();
    child->SetParent(parent, -1);
    child->AddComponent<TagComponent>();
    other->AddObject(parent);
    other->AddObject(child);

    // The child belongs to the other scene, so this request must not detach it, change its scene
    // or unregister its component.
    mScene->RemoveObject(child);
    EXPECT_EQ(child->GetSceneID(), static_cast<int64_t>(other.GetUniqueID()));
    EXPECT_TRUE(child->GetParent().Equal(parent));
    std::vector<Handle<GameObject>> tagged;
    other->FindObjectsByComponent<TagComponent>(tagged);
    EXPECT_EQ(tagged.size(), 1u);

    other->RemoveObject(parent);
    EXPECT_EQ(other->GetObjectCount(), 0);
    EXPECT_EQ(child->GetSceneID(), -1);
    // The vector still holds the object found before, so an empty result also shows that the
    // look-up clears it.
    other->FindObjectsByComponent<TagComponent>(tagged);
    EXPECT_TRUE(tagged.empty());
}

// A removal batch must leave the scene and its processors exactly as the same removals one by one would:
// the same objects in the same order, and each processor's pairs in their order (a pair registered twice
// loses one copy per removal, the first).
TEST_F(SceneFrameTest, RemovalBatchEndsAsOneByOneRemovals)
{
    Handle<ProbeProcessor> probe = AddProbe("served", 2, 0, ProbedComponent::kTypeIdentifier);
    // Leaves eight objects in the scene and nine pairs in the probe: one for each object and a
    // second for object 2 at the end.
    auto build = [&](std::vector<Handle<GameObject>>& objects)
    {
        objects.clear();
        for (int i = 0; i < 8; ++i)
        {
            objects.push_back(MakeObject());
            objects.back()->AddComponent<ProbedComponent>();
            mScene->AddObject(objects.back());
        }
        objects[5]->SetParent(objects[4], -1);
        // Registered a second time: the pair is listed twice.
        mScene->RegisterComponent(Handle<GameComponent>(objects[2]->GetComponent<ProbedComponent>().Get()), objects[2]);
    };
    // Leaves objects 0, 3, 6 and 7. The pairs start as 0 1 2 3 4 5 6 7 2 and end as 0 3 7 2 6:
    // object 2 loses its first copy only, and object 6 goes to the end because it is registered
    // anew.
    auto removeAll = [&](const std::vector<Handle<GameObject>>& objects)
    {
        mScene->RemoveObject(objects[1]);
        mScene->RemoveObject(objects[2]);
        mScene->RemoveObject(objects[4]); // with its child 5
        mScene->RemoveObject(objects[5]); // already gone with its parent
        mScene->RemoveObject(objects[1]); // twice
        mScene->RemoveObject(objects[6]);
        mScene->AddObject(objects[6]); // taken out and back in
    };
    // Writes the outcome as numbers: positions of the scene's objects, -1 as a divider, positions
    // of the paired objects, then a flag for each object telling whether it is in a scene.
    // Positions are used because the two runs create different objects, whose handles could not be
    // compared.
    auto state = [&](const std::vector<Handle<GameObject>>& objects)
    {
        std::vector<int> listed;
        for (const Handle<GameObject>& object : mScene->GetObjects())
        {
            listed.push_back(int(std::find_if(objects.begin(), objects.end(),
                                              [&](const Handle<GameObject>& o) { return o.Equal(object); }) -
                                 objects.begin()));
        }
        listed.push_back(-1);
        for (const auto& pair : probe->GetPairs())
        {
            listed.push_back(int(std::find_if(objects.begin(), objects.end(),
                                              [&](const Handle<GameObject>& o) { return o.Equal(pair.second); }) -
                                 objects.begin()));
        }
        for (const Handle<GameObject>& object : objects)
        {
            listed.push_back(object->GetSceneID() == -1 ? 0 : 1);
        }
        return listed;
    };

    std::vector<Handle<GameObject>> objects;
    build(objects);
    removeAll(objects);
    const std::vector<int> oneByOne = state(objects);
    // Empties the scene for the second run. Objects that have already left are passed again, which
    // has no effect.
    for (const Handle<GameObject>& object : objects)
    {
        mScene->RemoveObject(object);
    }
    // The second registration outlives its object, as it would without a batch.
    mScene->UnregisterComponent(Handle<GameComponent>(objects[2]->GetComponent<ProbedComponent>().Get()), objects[2]);
    ASSERT_EQ(probe->GetPairCount(), 0);

    build(objects);
    {
        // The inner braces set the life of the batch: it must end before the final state is
        // compared.
        Scene::RemovalBatch batch(*mScene);
        removeAll(objects);
        // The object list sheds its objects when the batch ends; the objects themselves are out at once.
        EXPECT_EQ(mScene->GetObjectCount(), 8);
        EXPECT_EQ(objects[1]->GetSceneID(), -1);
        EXPECT_FALSE(objects[5]->GetParent().Valid());
    }
    EXPECT_EQ(state(objects), oneByOne);
    EXPECT_EQ(mScene->GetObjectCount(), 4);
    // Four pairs for the objects still in the scene, and the second copy for object 2.
    EXPECT_EQ(probe->GetPairCount(), 5);
}

TEST_F(SceneFrameTest, ChangeParentRefusesCycles)
{
    Handle<GameObject> root = MakeObject();
    Handle<GameObject> child = MakeObject();
    Handle<GameObject> grandchild = MakeObject();
    mScene->AddObject(root);
    mScene->AddObject(child);
    mScene->AddObject(grandchild);
    // The cycle checks need the chain root, child, grandchild, so a failure to build it ends the
    // test.
    ASSERT_TRUE(mScene->ChangeParent(child, root, -1));
    ASSERT_TRUE(mScene->ChangeParent(grandchild, child, -1));

    EXPECT_FALSE(mScene->ChangeParent(root, root, 0));
    // The new parent is two levels below the object, so looking only at direct children would not
    // detect this cycle.
    EXPECT_FALSE(mScene->ChangeParent(root, grandchild, 0));
    EXPECT_FALSE(root->GetParent().Valid());

    // An empty parent is a valid request that turns the object into a root. Child stays under
    // root, so two roots remain.
    EXPECT_TRUE(mScene->ChangeParent(grandchild, Handle<GameObject>(), 0));
    EXPECT_FALSE(grandchild->GetParent().Valid());
    std::vector<Handle<GameObject>> roots;
    mScene->GetRootObjects(roots);
    EXPECT_EQ(roots.size(), 2u);
}

TEST_F(SceneFrameTest, ComponentsReachEveryProcessorOfTheirKind)
{
    // The scene keeps one list for each kind, holding both processors that serve this one; each of
    // them must receive the component.
    const std::vector<Handle<ComponentProcessor>>& clipView = *mScene->GetProcessorsForType(Type("CLPV"));
    Handle<GameObject> object = MakeObject();
    Handle<ClipViewComponent> view = object->AddComponent<ClipViewComponent>();
    object->AddComponent<UnservedComponent>();
    object->AddComponent<TagComponent>();
    object->AddComponent<TagComponent>();
    mScene->AddObject(object);
    for (const Handle<ComponentProcessor>& processor : clipView)
    {
        ASSERT_EQ(processor->GetPairCount(), 1);
        EXPECT_TRUE(processor->GetObjectAt(0).Equal(object));
    }
    EXPECT_EQ(mScene->GetProcessorsForType(Type("NONE")), nullptr);

    // Two components of one kind: listed once by the processor-backed and by the walking look-up.
    Handle<GameObject> untagged = MakeObject();
    mScene->AddObject(untagged);
    std::vector<Handle<GameObject>> found;
    // The tag kind has a processor whose pairs can answer the query, while the unserved kind below
    // has none and needs the walk over the objects. Both must name the object once, although it
    // carries two tags.
    mScene->FindObjectsByComponent<TagComponent>(found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].Equal(object));
    mScene->FindObjectsByComponent<UnservedComponent>(found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].Equal(object));

    // Takes the component from the processors without removing the object, and must reach both of
    // them.
    mScene->UnregisterComponent(Handle<GameComponent>(view.Get()), object);
    for (const Handle<ComponentProcessor>& processor : clipView)
    {
        EXPECT_EQ(processor->GetPairCount(), 0);
    }
}

TEST_F(SceneFrameTest, ProcessorPairsKeepOrderAndDuplicates)
{
    Handle<ProbeProcessor> probe = AddProbe("pairs", 2, 100);
    std::vector<Handle<GameObject>> objects;
    std::vector<Handle<GameComponent>> components;
    for (int i = 0; i < 3; ++i)
    {
        objects.push_back(MakeObject());
        components.emplace_back(ObjectTracker::CreateObject<ProbedComponent>(mPool));
        probe->Add(components.back(), objects.back());
    }
    // The pairs are now 0 1 2 1. The first removal drops the earlier copy of 1, leaving 0 2 1; the
    // second mixes component 0 with object 1, matches no pair and changes nothing.
    probe->Add(components[1], objects[1]);
    probe->Remove(components[1], objects[1]);
    probe->Remove(components[0], objects[1]);
    ASSERT_EQ(probe->GetPairCount(), 3);
    EXPECT_TRUE(probe->GetObjectAt(0).Equal(objects[0]));
    EXPECT_TRUE(probe->GetObjectAt(1).Equal(objects[2]));
    EXPECT_TRUE(probe->GetObjectAt(2).Equal(objects[1]));
    EXPECT_FALSE(probe->GetObjectAt(3).Valid());
}

TEST_F(SceneFrameTest, ColorChannelsAcceptOnlyTheirRanges)
{
    using Channel = GameObjectReference::SpecialReferenceValues;
    Handle<GameObject> object = MakeObject();
    mScene->AddObject(object);
    // These values lie directly outside the accepted ranges, which the loop below probes at their
    // ends: 5 to 14 and 1024 to 1151.
    for (uint64_t bad : {4ull, 15ull, 1152ull})
    {
        mScene->SetColorChannel(static_cast<Channel>(bad), object);
        EXPECT_FALSE(mScene->GetColorChannel(static_cast<Channel>(bad)).Valid()) << bad;
    }
    for (uint64_t good : {5ull, 14ull, 1024ull, 1151ull})
    {
        mScene->SetColorChannel(static_cast<Channel>(good), object);
        EXPECT_TRUE(mScene->GetColorChannel(static_cast<Channel>(good)).Equal(object)) << good;
    }
    // Setting an empty handle clears the channel.
    mScene->SetColorChannel(Channel::Red, Handle<GameObject>());
    EXPECT_FALSE(mScene->GetColorChannel(Channel::Red).Valid());
    mScene->SetColorChannel(Channel::Red, object);
    EXPECT_TRUE(mScene->GetColorChannel(Channel::Red).Equal(object));
    // A channel must not keep an object that has left the scene.
    mScene->RemoveObject(object);
    EXPECT_FALSE(mScene->GetColorChannel(Channel::Red).Valid());
}

// Zero counts as no identifier, so even an object that carries it is not found. The switch to 77
// happens after the object was added, so the look-up has to follow the current identifier.
TEST_F(SceneFrameTest, IdentifierZeroFindsNothing)
{
    Handle<GameObject> object = MakeObject();
    object->SetPersistentIdentifier(0);
    mScene->AddObject(object);
    EXPECT_FALSE(mScene->FindObjectByIdentifier(0).Valid());
    object->SetPersistentIdentifier(77);
    EXPECT_TRUE(mScene->FindObjectByIdentifier(77).Equal(object));
    EXPECT_FALSE(mScene->FindObjectByReference(Handle<GameObjectReference>()).Valid());
}

TEST_F(SceneFrameTest, PointQueryListsEnabledObjectsFrontFirst)
{
    const Region square{{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    Handle<GameObject> back = MakeObject(1);
    Handle<GameObject> front = MakeObject(4);
    Handle<GameObject> disabled = MakeObject(9);
    Handle<GameObject> elsewhere = MakeObject(7);
    Handle<GameObject> boundless = MakeObject(8);
    for (const Handle<GameObject>& object : {back, front, disabled, elsewhere})
    {
        object->SetBounds(square);
        mScene->AddObject(object);
    }
    mScene->AddObject(boundless);
    disabled->SetEnabled(false);
    elsewhere->SetPosition({10.0f, 10.0f});

    // Starts with an entry that is not a hit, so the query must clear the vector before filling
    // it.
    std::vector<Handle<GameObject>> hits{elsewhere};
    mScene->FindObjectsByPoint({0.5f, 0.5f}, hits);
    // Disabled, moved and boundless objects drop out. The other two come in descending layer
    // order, 4 before 1.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_TRUE(hits[0].Equal(front));
    EXPECT_TRUE(hits[1].Equal(back));
}

// The query places objects through the scene's transform cache: every change must reach it, also a
// position bound to a variable (no write to the object at all), a moved parent, and an object that left
// the scene and came back. A concave outline is tested point by point against the region's own answer.
TEST_F(SceneFrameTest, PointQueryFollowsVariablesParentsRemovalsAndConcaveOutlines)
{
    const Region square{{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    Handle<GameObject> bound = MakeObject(1);
    Handle<GameObject> parent = MakeObject(2);
    Handle<GameObject> child = MakeObject(3);
    for (const Handle<GameObject>& object : {bound, parent, child})
    {
        object->SetBounds(square);
        mScene->AddObject(object);
    }
    mScene->ChangeParent(child, parent, -1);
    const Handle<VariableDatabase> globals = mRoot->GetProject()->GetGlobalVariables();
    const uint64_t x = globals->Create("Bound x", 0.0);
    bound->GetPositionXReference().LinkToVariable(x, Handle<GameObjectReference>());

    const auto hitsAt = [&](Vector2 point)
    {
        std::vector<Handle<GameObject>> hits;
        mScene->FindObjectsByPoint(point, hits);
        return hits;
    };
    ASSERT_EQ(hitsAt({0.0f, 0.0f}).size(), 3u);
    // Only the variable changes. The object's square now spans 19 to 21 in x, so a position
    // remembered from the query before would miss it.
    globals->UpdateValue(x, 20.0);
    ASSERT_EQ(hitsAt({20.0f, 0.0f}).size(), 1u);
    EXPECT_TRUE(hitsAt({20.0f, 0.0f})[0].Equal(bound));

    // Only the parent is written, yet the child must move along; it is listed first because its
    // layer is 3 against 2.
    parent->SetPosition({0.0f, 50.0f});
    ASSERT_EQ(hitsAt({0.0f, 50.0f}).size(), 2u);
    EXPECT_TRUE(hitsAt({0.0f, 50.0f})[0].Equal(child));
    EXPECT_TRUE(hitsAt({0.0f, 0.0f}).empty());

    mScene->RemoveObject(bound);
    EXPECT_TRUE(hitsAt({20.0f, 0.0f}).empty());
    // Changed while the object is out of the scene, so on its return it must be placed from the
    // new value and not from where it was last seen.
    globals->UpdateValue(x, -20.0);
    mScene->AddObject(bound);
    ASSERT_EQ(hitsAt({-20.0f, 0.0f}).size(), 1u);

    // A U open at the top, turned a quarter, with points on its edges, its corners and its gap, and NaN.
    Handle<GameObject> shape = MakeObject(9);
    shape->SetBounds(Region{{0, 0}, {6, 0}, {6, 6}, {4, 6}, {4, 2}, {2, 2}, {2, 6}, {0, 6}});
    shape->SetPosition({100.0f, 100.0f});
    shape->SetLocalRotation(90.0f);
    mScene->AddObject(shape);
    const Region placed = shape->GetWorldBounds();
    const float nan = std::nanf("");
    // The shape reaches 6 units from its origin, so 8 units each way cover it whichever way it
    // turns. Steps of 0.5 are exact in float, so samples fall precisely on edges and corners; each
    // axis has 33 of them.
    for (float px = 92.0f; px <= 108.0f; px += 0.5f)
    {
        for (float py = 92.0f; py <= 108.0f; py += 0.5f)
        {
            const bool inside = placed.PointInRegion({px, py});
            const std::vector<Handle<GameObject>> hits = hitsAt({px, py});
            EXPECT_EQ(!hits.empty() && hits[0].Equal(shape), inside) << px << ", " << py;
        }
    }
    // Ordered comparisons with NaN are false, so a quick rejection by bounds could answer
    // differently from the full test. The region's own answer is again the measure.
    for (const Vector2 odd : {Vector2(nan, 103.0f), Vector2(103.0f, nan), Vector2(nan, nan)})
    {
        EXPECT_EQ(hitsAt(odd).size(), placed.PointInRegion(odd) ? 1u : 0u);
    }
}
} // namespace
} // namespace Tvr
