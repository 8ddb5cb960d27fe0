#include "engine/actions/AdjustWindowAction.h"
#include "engine/actions/BlockClicksAction.h"
#include "engine/actions/CheckKeyAction.h"
#include "engine/actions/ControllerAxisAction.h"
#include "engine/actions/OpenURLAction.h"
#include "engine/actions/QuitAction.h"
#include "engine/actions/SaveGameAction.h"
#include "engine/actions/SetMouseVisibilityAction.h"
#include "engine/actions/SetupSaveGameUIAction.h"
#include "engine/actions/WaitAction.h"
#include "engine/actions/WaitForClickAction.h"
#include "engine/app/GenericStorage.h"
#include "engine/components/TextComponent.h"
#include "engine/core/Archive.h"
#include "engine/core/DebugManager.h"
#include "engine/core/TypeMap.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/Device.h"
#include "engine/game/Project.h"
#include "engine/game/SaveGameManager.h"
#include "engine/scene/GameObjectReference.h"
#include "tests/actions/ActionFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Tvr::Test
{
namespace
{
constexpr uint64_t kSentinel = BlockClicksAction::kBlockedClicksSentinel;

// What the host was asked, through the callbacks a host registers with the device.
struct HostRequests
{
    std::vector<std::string> urls;
    std::vector<int> windowModes;
    int quits = 0;
};
HostRequests gHost;

class GameFlowActionsTest : public ActionFixture
{
protected:
    void SetUp() override
    {
        ActionFixture::SetUp();
        gHost = HostRequests();
        Device::SetOpenURLCallback([](const char* url) { gHost.urls.push_back(url); });
        Device::SetSetWindowModeCallback([](int mode) { gHost.windowModes.push_back(mode); });
        Device::SetQuitCallback([]() { ++gHost.quits; });
    }

    void TearDown() override
    {
        Device::SetOpenURLCallback(nullptr);
        Device::SetSetWindowModeCallback(nullptr);
        Device::SetQuitCallback(nullptr);
        ActionFixture::TearDown();
    }

    Handle<InputManager> Input() const { return mRoot->GetInputManager(); }

    size_t SentinelCount() const
    {
        size_t count = 0;
        Handle<InputManager> input = Input();
        // Each Allow removes one occurrence: count by removing and putting back.
        while (input->IsExclusiveReceiver(kSentinel))
        {
            input->RemoveExclusiveMouseReceiver(kSentinel);
            ++count;
        }
        for (size_t i = 0; i < count; ++i)
        {
            input->AddExclusiveMouseReceiver(kSentinel);
        }
        return count;
    }

    // Runs a one-action sequence for its owner and one frame.
    template <class T> Handle<T> RunOne(const Handle<GameObject>& owner, const std::function<void(T&)>& setup)
    {
        Handle<ActionSequence> sequence = MakeSequence();
        Handle<T> action = sequence->AddAction<T>();
        setup(*action.Get());
        mMonitor->RunAction(sequence, "Start", owner, DebugTag::Start);
        RunFrame();
        return action;
    }

    // A sequence of the given kind read back from its own archive entry, as a scene file holds it.
    template <class T> Handle<T> RoundTrip(const Handle<T>& action)
    {
        Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
        action->Serialize(Handle<Archive>(archive.Get()), -1, true);
        Handle<Archive> decoded = Decode(archive);
        Handle<T> read(static_cast<T*>(TypeMap::CreateByType(action->GetTypeIdentifier(), mPool)));
        read->Deserialize(decoded, decoded->FindEntryIndex(static_cast<int>(action->GetTypeIdentifier()), 0));
        return read;
    }

    Handle<Archive> Decode(const Handle<Archive>& archive)
    {
        unsigned char* bytes = nullptr;
        size_t size = 0;
        archive->EncodeBuffer(&bytes, size);
        Handle<Archive> decoded(ObjectTracker::CreateObject<Archive>(mPool));
        // The archive takes the buffer over.
        EXPECT_TRUE(decoded->DecodeBuffer(bytes, size));
        return decoded;
    }
};

/* Archive forms */

// Each kind with values other than its defaults: archive -> object -> archive gives the same bytes, and the
// entry's own data is the record or the zero byte its layout has.
TEST_F(GameFlowActionsTest, EntriesRoundTripWithSetValues)
{
    struct Case
    {
        int32_t type;
        std::function<void(Action&)> set;
        std::vector<uint8_t> ownData;
    };
    const std::vector<Case> cases = {
        {MakeTypeID("ATBC"), [](Action& a) { static_cast<BlockClicksAction&>(a).SetBlock(false); }, {0}},
        {MakeTypeID("ATHM"), [](Action& a) { static_cast<SetMouseVisibilityAction&>(a).SetVisible(false); }, {0}},
        {MakeTypeID("ATAW"), [](Action& a) { static_cast<AdjustWindowAction&>(a).SetWindowMode(1); }, {0}},
        {MakeTypeID("ATOU"), [](Action& a) { static_cast<OpenURLAction&>(a).SetURL("https://example.org"); }, {0}},
        {MakeTypeID("QUIT"), [](Action&) {}, {0}},
        {MakeTypeID("SAVE"),
         [](Action& a)
         {
             auto& save = static_cast<SaveGameAction&>(a);
             save.SetOperation(SaveGameAction::DeleteSlot);
             save.SetWait(false);
             save.GetSlot() = ValueReference(6.0);
         },
         {0}},
        {MakeTypeID("SVUI"),
         [](Action& a) { static_cast<SetupSaveGameUIAction&>(a).GetFilledObject()->SetValue(0x1234); },
         {0}},
        {MakeTypeID("ACAX"), [](Action& a) { static_cast<ControllerAxisAction&>(a).SetAxis(77); }, {0}},
        {MakeTypeID("ATCK"),
         [](Action& a)
         {
             auto& check = static_cast<CheckKeyAction&>(a);
             check.SetKey(3);
             check.SetMethod(CheckKeyAction::Triggered);
         },
         {0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        Handle<Action> action(static_cast<Action*>(TypeMap::CreateByType(c.type, mPool)));
        ASSERT_TRUE(action.Valid());
        c.set(*action.Get());
        Handle<Archive> first(ObjectTracker::CreateObject<Archive>(mPool));
        action->Serialize(first, -1, false);
        ASSERT_EQ(first->GetType(0), c.type);
        const auto* own = static_cast<const uint8_t*>(first->Get(0));
        EXPECT_EQ(std::vector<uint8_t>(own, own + first->GetLength(0)), c.ownData);
        Handle<Action> read(static_cast<Action*>(TypeMap::CreateByType(c.type, mPool)));
        read->Deserialize(first, 0);
        Handle<Archive> second(ObjectTracker::CreateObject<Archive>(mPool));
        read->Serialize(second, -1, false);
        EXPECT_EQ(EncodeArchive(second), EncodeArchive(first));
        EXPECT_STREQ(read->GetSummary()->CString(), action->GetSummary()->CString());
    }
}

/* Host requests */

TEST_F(GameFlowActionsTest, BlockClicksCountsTheSentinelAndLeavesAHeldWaitAlone)
{
    Handle<GameObject> owner = AddObject("Owner");
    auto block = [&](bool on) { RunOne<BlockClicksAction>(owner, [on](BlockClicksAction& a) { a.SetBlock(on); }); };

    block(true);
    EXPECT_FALSE(Input()->CanObjectReceiveMouseEvents(owner->GetPersistentIdentifier()));
    block(false);
    EXPECT_TRUE(Input()->CanObjectReceiveMouseEvents(owner->GetPersistentIdentifier()));

    // Blocked twice, allowed once: one occurrence is left and clicks stay blocked.
    block(true);
    block(true);
    block(false);
    EXPECT_EQ(SentinelCount(), 1u);
    EXPECT_FALSE(Input()->CanObjectReceiveMouseEvents(owner->GetPersistentIdentifier()));
    block(false);
    block(false); // nothing left to remove
    EXPECT_EQ(SentinelCount(), 0u);

    // A Wait for Click that blocks clicks holds them for its owner: Block adds nothing, and once the
    // wait has its click, clicks reach everyone again.
    Handle<ActionSequence> waiting = MakeSequence();
    waiting->AddAction<WaitForClickAction>();
    mMonitor->RunAction(waiting, "Start", owner, DebugTag::Start);
    RunFrame();
    block(true);
    EXPECT_EQ(SentinelCount(), 0u);
    Input()->MouseDownEvent(10.0f, 10.0f, 0);
    RunFrame();
    Input()->MouseUpEvent(10.0f, 10.0f, false, 0);
    RunFrame();
    EXPECT_TRUE(Input()->CanObjectReceiveMouseEvents(12345));
}

TEST_F(GameFlowActionsTest, CursorAndWindowModeReachTheInputManagerAndTheHost)
{
    Handle<GameObject> owner = AddObject("Owner");
    RunOne<SetMouseVisibilityAction>(owner, [](SetMouseVisibilityAction& a) { a.SetVisible(false); });
    EXPECT_FALSE(Input()->GetMouseVisibility());
    RunOne<SetMouseVisibilityAction>(owner, [](SetMouseVisibilityAction& a) { a.SetVisible(true); });
    EXPECT_TRUE(Input()->GetMouseVisibility());

    RunOne<AdjustWindowAction>(owner, [](AdjustWindowAction& a) { a.SetWindowMode(0); });
    RunOne<AdjustWindowAction>(owner, [](AdjustWindowAction& a) { a.SetWindowMode(7); });
    EXPECT_EQ(gHost.windowModes, (std::vector<int>{0, 1}));

    // The editor's choices are the opposite of the stored bytes, and the window list keeps its label.
    Handle<ActionSequence> sequence = MakeSequence();
    Handle<SetMouseVisibilityAction> cursor = sequence->AddAction<SetMouseVisibilityAction>();
    cursor->Init();
    if (FieldInstance* fields = cursor->GetInfo(false))
    {
        EXPECT_EQ(fields[0].value.integer, 0); // "Show Mouse" for the visible byte 1
    }
    EXPECT_STREQ(AdjustWindowAction().Describe()->description->fields[0].choices[0], "Ful Screen");
}

TEST_F(GameFlowActionsTest, OpenURLLetsOnlyWebAddressesReachTheHost)
{
    LogCapture log;
    Handle<GameObject> owner = AddObject("Owner");
    for (const char* url :
         {"https://example.org/a", "HTTP://EXAMPLE.ORG", "file:///etc/passwd", "javascript:alert(1)", ""})
    {
        RunOne<OpenURLAction>(owner, [url](OpenURLAction& a) { a.SetURL(url); });
    }
    EXPECT_EQ(gHost.urls, (std::vector<std::string>{"https://example.org/a", "HTTP://EXAMPLE.ORG"}));
    EXPECT_TRUE(log.Contains("file:///etc/passwd"));
    EXPECT_TRUE(log.Contains("javascript:alert(1)"));

    // An entry without its 'URL!' child leaves the URL empty: nothing is opened.
    Handle<OpenURLAction> empty = RoundTrip(Handle<OpenURLAction>(ObjectTracker::CreateObject<OpenURLAction>(mPool)));
    EXPECT_STREQ(empty->GetURL(), "");
    EXPECT_STREQ(empty->GetSummary()->CString(), "Open ????");
}

TEST_F(GameFlowActionsTest, QuitAsksTheHostAndHoldsItsSequence)
{
    Handle<GameObject> owner = AddObject("Owner");
    Handle<ActionSequence> sequence = MakeSequence();
    sequence->AddAction<QuitAction>();
    AddProbe(sequence, "after", 0, false);
    mMonitor->RunAction(sequence, "Start", owner, DebugTag::Start);
    for (int frame = 0; frame < 5; ++frame)
    {
        RunFrame();
    }
    EXPECT_EQ(gHost.quits, 1);
    EXPECT_TRUE(ProbeLog().empty());
}

/* Keys, buttons and axes */

TEST_F(GameFlowActionsTest, CheckKeyMethodsAndOneConsumerPerFrame)
{
    Handle<GameObject> owner = AddObject("Owner");
    // Two checks of the same key in one sequence; each runs a probe when its test holds.
    Handle<ActionSequence> sequence = MakeSequence();
    std::vector<Handle<CheckKeyAction>> checks;
    for (const char* name : {"first", "second"})
    {
        Handle<CheckKeyAction> check = sequence->AddAction<CheckKeyAction>();
        check->Init();
        check->SetKey(static_cast<int32_t>(Keycode::Q));
        AddProbe(check->GetSequence(), name, 0, false);
        checks.push_back(check);
    }
    auto frameWith = [&](int method)
    {
        for (const Handle<CheckKeyAction>& check : checks)
        {
            check->SetMethod(method);
        }
        ProbeLog().clear();
        mMonitor->RunAction(sequence, "Start", owner, DebugTag::Start);
        RunFrame();
        return ProbeLog();
    };
    const uint64_t q = uint64_t(1) << static_cast<int>(Keycode::Q);

    EXPECT_EQ(frameWith(CheckKeyAction::Pressed), Log{});
    Input()->KeyDownEvent(q);
    EXPECT_EQ(frameWith(CheckKeyAction::Triggered), Log{"first run"});
    // Held: pressed in every frame, no longer triggered.
    EXPECT_EQ(frameWith(CheckKeyAction::Pressed), Log{"first run"});
    EXPECT_EQ(frameWith(CheckKeyAction::Pressed), Log{"first run"});
    EXPECT_EQ(frameWith(CheckKeyAction::Triggered), Log{});
    Input()->KeyUpEvent(q);
    EXPECT_EQ(frameWith(CheckKeyAction::Released), Log{"first run"});
    EXPECT_EQ(frameWith(CheckKeyAction::Released), Log{});

    // Codes without a key never hold, and methods outside the list test nothing.
    Input()->KeyDownEvent(~uint64_t(0));
    for (int32_t key : {70, -1, 60})
    {
        checks[0]->SetKey(key);
        checks[1]->SetKey(key);
        EXPECT_EQ(frameWith(CheckKeyAction::Pressed), Log{}) << key;
    }
    checks[0]->SetKey(0);
    EXPECT_EQ(frameWith(5), Log{});
}

TEST_F(GameFlowActionsTest, CheckKeyNamesSummariesAndTheOlderRecord)
{
    Handle<ActionSequence> sequence = MakeSequence();
    Handle<CheckKeyAction> check = sequence->AddAction<CheckKeyAction>();
    check->Init();
    EXPECT_STREQ(check->GetSummary()->CString(), "If Space is Pressed...");
    const std::vector<std::pair<int, const char*>> names = {
        {0, "A"},        {25, "Z"},          {26, "0"},          {35, "9"},     {36, "Shift"},
        {41, "Return"},  {49, "Back Slash"}, {53, "Semi Colon"}, {57, "Tilde"}, {59, "Backspace"},
        {60, "INVALID"}, {61, "????"},       {-1, "????"}};
    for (const auto& [code, name] : names)
    {
        EXPECT_STREQ(CheckKeyAction::GetKeyName(code), name) << code;
    }
    EXPECT_EQ(CheckKeyAction::kKeyNameCount, 61);
    check->SetKey(37);
    check->SetMethod(CheckKeyAction::Released);
    EXPECT_STREQ(check->GetSummary()->CString(), "If Left Arrow is Released...");

    // The current layout round-trips with its sub-sequence.
    check->SetReadFrom(CheckKeyAction::VirtualButton);
    check->SetVirtualButton(0xB077);
    // A registered kind, which the sequence reads back.
    check->GetSequence()->AddAction<WaitAction>();
    Handle<CheckKeyAction> read = RoundTrip(check);
    EXPECT_EQ(read->GetKey(), 37);
    EXPECT_EQ(read->GetMethod(), CheckKeyAction::Released);
    EXPECT_EQ(read->GetReadFrom(), CheckKeyAction::VirtualButton);
    EXPECT_EQ(read->GetVirtualButton(), 0xB077u);
    EXPECT_EQ(read->GetSequence()->GetActionCount(), 1);

    // The older entry: a 9-byte record of key, method and wait, and the sub-sequence beside it.
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    uint8_t record[9] = {};
    const int32_t key = 12;
    const int32_t method = CheckKeyAction::Triggered;
    std::memcpy(record, &key, 4);
    std::memcpy(record + 4, &method, 4);
    record[8] = 1;
    const int entry = archive->Add(MakeTypeID("ATCK"), -1, record, sizeof(record), true);
    Handle<ActionSequence> inner = MakeSequence();
    inner->AddAction<WaitAction>();
    inner->Serialize(Handle<Archive>(archive.Get()), entry, true);
    Handle<Archive> decoded = Decode(archive);
    Handle<CheckKeyAction> old(static_cast<CheckKeyAction*>(TypeMap::CreateByType(MakeTypeID("ATCK"), mPool)));
    old->Deserialize(decoded, decoded->FindEntryIndex(MakeTypeID("ATCK"), 0));
    EXPECT_EQ(old->GetKey(), 12);
    EXPECT_EQ(old->GetMethod(), CheckKeyAction::Triggered);
    EXPECT_TRUE(old->GetWait());
    EXPECT_EQ(old->GetReadFrom(), CheckKeyAction::Keyboard);
    EXPECT_EQ(old->GetSequence()->GetActionCount(), 1);
}

TEST_F(GameFlowActionsTest, VirtualButtonsAndAxes)
{
    Handle<GameObject> owner = AddObject("Owner");
    InputManager::VirtualButton jump;
    jump.mName = StringObject::CreateFromCString("Jump", mPool);
    jump.mKeys = uint64_t(1) << static_cast<int>(Keycode::Space);
    const uint64_t jumpId = Input()->RegisterVirtualButton(jump);
    InputManager::VirtualAxis steer;
    steer.mName = StringObject::CreateFromCString("Steer", mPool);
    steer.mAxes = uint64_t(1) << static_cast<int>(ControllerAxis::LeftStickX);
    InputManager::VirtualAxis climb;
    climb.mName = StringObject::CreateFromCString("Climb", mPool);
    climb.mAxes = uint64_t(1) << static_cast<int>(ControllerAxis::LeftStickY);
    const uint64_t steerId = Input()->RegisterVirtualAxis(steer);
    Input()->RegisterVirtualAxis(climb);

    Handle<ActionSequence> sequence = MakeSequence();
    Handle<CheckKeyAction> first = sequence->AddAction<CheckKeyAction>();
    Handle<CheckKeyAction> second = sequence->AddAction<CheckKeyAction>();
    for (const Handle<CheckKeyAction>& check : {first, second})
    {
        check->Init();
        check->SetReadFrom(CheckKeyAction::VirtualButton);
        check->SetVirtualButton(jumpId);
        check->SetMethod(CheckKeyAction::Triggered);
    }
    AddProbe(first->GetSequence(), "jump", 0, false);
    AddProbe(second->GetSequence(), "again", 0, false);
    Input()->KeyDownEvent(jump.mKeys);
    mMonitor->RunAction(sequence, "Start", owner, DebugTag::Start);
    RunFrame();
    EXPECT_EQ(ProbeLog(), Log{"jump run"});

    // A button the project no longer defines is never down and shows as no choice.
    first->SetVirtualButton(0xDEAD);
    ProbeLog().clear();
    mMonitor->RunAction(sequence, "Start", owner, DebugTag::Start);
    RunFrame();
    EXPECT_EQ(ProbeLog(), Log{});
    if (FieldInstance* fields = first->GetInfo(false))
    {
        EXPECT_EQ(fields[3].value.integer, -1);
    }

    // Controller Axis copies the axis into a variable; with no axis the variable stays.
    Handle<VariableDatabase> globals = mRoot->GetProject()->GetProjectVariables();
    const uint64_t x = globals->Create("x", 7.0);
    auto readAxis = [&](uint64_t axis)
    {
        RunOne<ControllerAxisAction>(owner,
                                     [&](ControllerAxisAction& a)
                                     {
                                         a.SetAxis(axis);
                                         a.GetTarget().LinkToVariable(x, Handle<GameObjectReference>());
                                     });
    };
    readAxis(0);
    EXPECT_EQ(globals->Get(x), 7.0);
    Input()->SetControllerAxisState(0, ControllerAxis::LeftStickX, -0.5f);
    readAxis(steerId);
    EXPECT_DOUBLE_EQ(globals->Get(x), -0.5);

    Handle<ControllerAxisAction> axis(ObjectTracker::CreateObject<ControllerAxisAction>(mPool));
    axis->Init();
    const ActionDescription* description = axis->Describe();
    ASSERT_EQ(description->description->fields[0].choiceCount, 2);
    EXPECT_STREQ(description->description->fields[0].choices[0], "Steer");
    EXPECT_STREQ(description->description->fields[0].choices[1], "Climb");
    axis->SetAxis(steerId);
    axis->GetTarget().LinkToVariable(x, Handle<GameObjectReference>());
    EXPECT_STREQ(axis->GetSummary()->CString(), "Read Steer into x...");
    axis->Shutdown();
}

/* Save games */

class SaveGameActionsTest : public GameFlowActionsTest
{
protected:
    void SetUp() override
    {
        GameFlowActionsTest::SetUp();
        mRoot->GetProject()->SetTitle("Maze");
        mSaves = mRoot->GetSaveGameManager();
        mSaves->SetSaveGamePath(mFolder.Path().c_str());
        mGlobals = mRoot->GetProject()->GetProjectVariables();
    }

    void TearDown() override
    {
        mSaves.Clear();
        mGlobals.Clear();
        GameFlowActionsTest::TearDown();
    }

    void RunSave(int32_t operation, double slot, bool wait = true)
    {
        RunOne<SaveGameAction>(AddObject("Saver"),
                               [&](SaveGameAction& a)
                               {
                                   a.SetOperation(operation);
                                   a.GetSlot() = ValueReference(slot);
                                   a.SetWait(wait);
                               });
    }

    std::string SlotFile(int slot) const { return mFolder / ("Maze Slot " + std::to_string(slot) + ".save"); }

    TempFolder mFolder{"tvr-saveactions"};
    Handle<SaveGameManager> mSaves;
    Handle<VariableDatabase> mGlobals;
};

TEST_F(SaveGameActionsTest, SaveRestoreAndDeleteThroughTheSequence)
{
    const uint64_t score = mGlobals->Create("score", 10.0);
    const uint64_t lives = mGlobals->Create("lives", 3.0);
    RunSave(SaveGameAction::SaveGame, 2.0);
    ASSERT_TRUE(std::filesystem::exists(SlotFile(2)));

    mGlobals->UpdateValue(score, 99.0);
    mGlobals->UpdateValue(lives, 0.0);
    RunSave(SaveGameAction::RestoreGame, 2.0, false);
    EXPECT_EQ(mGlobals->Get(score), 10.0);
    EXPECT_EQ(mGlobals->Get(lives), 3.0);

    // Slot values become whole numbers toward zero; far out values are held at the range's ends.
    RunSave(SaveGameAction::SaveGame, 4.9);
    EXPECT_TRUE(std::filesystem::exists(SlotFile(4)));
    RunSave(SaveGameAction::SaveGame, -0.5);
    EXPECT_TRUE(std::filesystem::exists(SlotFile(0)));
    RunSave(SaveGameAction::SaveGame, 1e30);
    EXPECT_TRUE(std::filesystem::exists(SlotFile(2147483647)));
    RunSave(SaveGameAction::SaveGame, std::nan(""));

    // Delete leaves a slot alone unless it is held (saved or loaded); restoring a missing slot changes
    // nothing.
    mGlobals->UpdateValue(score, 42.0);
    RunSave(SaveGameAction::RestoreGame, 8.0);
    EXPECT_EQ(mGlobals->Get(score), 42.0);
    std::filesystem::copy_file(SlotFile(4), SlotFile(6));
    const uintmax_t size = std::filesystem::file_size(SlotFile(6));
    RunSave(SaveGameAction::DeleteSlot, 6.0);
    EXPECT_EQ(std::filesystem::file_size(SlotFile(6)), size);
    RunSave(SaveGameAction::LoadMetaData, 6.0);
    RunSave(SaveGameAction::DeleteSlot, 6.0);
    EXPECT_LT(std::filesystem::file_size(SlotFile(6)), size);
    RunSave(SaveGameAction::DeleteSlot, 4.0);
    EXPECT_LT(std::filesystem::file_size(SlotFile(4)), size);
}

// A game tells a save that was made from one that was not by showing the slot after it (Setup Save Game
// UI): a refused or failed save leaves the slot showing no save, never the "saved" object.
TEST_F(SaveGameActionsTest, SetupSaveGameUIAfterASaveShowsWhetherItWasWritten)
{
    Handle<GameObject> saved = AddObject("Saved");
    Handle<GameObject> failed = AddObject("Failed");
    saved->SetEnabled(false);
    failed->SetEnabled(false);
    Handle<GameObject> owner = AddObject("Owner");
    Handle<ActionSequence> sequence = MakeSequence();
    Handle<SaveGameAction> save = sequence->AddAction<SaveGameAction>();
    save->Init();
    save->GetSlot() = ValueReference(1.0);
    Handle<SetupSaveGameUIAction> show = sequence->AddAction<SetupSaveGameUIAction>();
    show->Init();
    show->GetSlot() = ValueReference(1.0);
    show->GetFilledObject()->SetValue(saved->GetPersistentIdentifier());
    show->GetEmptyObject()->SetValue(failed->GetPersistentIdentifier());
    auto play = [&]()
    {
        mMonitor->RunAction(sequence, "Start", owner, DebugTag::Start);
        RunFrame();
        RunFrame();
    };

    play();
    EXPECT_TRUE(std::filesystem::exists(SlotFile(1)));
    EXPECT_TRUE(saved->GetEnabledFlag());
    EXPECT_FALSE(failed->GetEnabledFlag());

    // The disk is full: nothing reaches the file, and the game shows it.
    Tvr::Test::LogCapture log;
    GenericStorage::SetWriteFunctionForTesting([](const uint8_t*, size_t, std::FILE*) -> size_t { return 0; });
    play();
    GenericStorage::SetWriteFunctionForTesting(nullptr);
    EXPECT_FALSE(saved->GetEnabledFlag());
    EXPECT_TRUE(failed->GetEnabledFlag());
    EXPECT_TRUE(log.Contains("Maze Slot 1.save could not be written"));

    // No writable data folder at all: refused, and shown the same way.
    play();
    EXPECT_TRUE(saved->GetEnabledFlag());
    mSaves->SetSaveGamePath("");
    play();
    EXPECT_FALSE(saved->GetEnabledFlag());
    EXPECT_TRUE(failed->GetEnabledFlag());
    EXPECT_TRUE(log.Contains("Save game refused"));
}

TEST_F(SaveGameActionsTest, WaitingSaveCompletesInsideItsFrameAndUnknownOperationsNever)
{
    Handle<GameObject> owner = AddObject("Owner");
    for (const int32_t operation : {static_cast<int32_t>(SaveGameAction::SaveGame), 9})
    {
        Handle<ActionSequence> sequence = MakeSequence();
        Handle<SaveGameAction> save = sequence->AddAction<SaveGameAction>();
        save->Init();
        save->SetOperation(operation);
        AddProbe(sequence, "after", 0, false);
        ProbeLog().clear();
        mMonitor->RunAction(sequence, "Start", owner, DebugTag::Start);
        RunFrame();
        RunFrame();
        EXPECT_EQ(ProbeLog().size(), operation == 9 ? 0u : 1u) << operation;
    }
    // Without a save folder nothing is written, and the action still completes.
    mSaves->SetSaveGamePath("");
    Handle<ActionSequence> sequence = MakeSequence();
    sequence->AddAction<SaveGameAction>()->SetOperation(SaveGameAction::SaveGame);
    AddProbe(sequence, "after", 0, false);
    ProbeLog().clear();
    mMonitor->RunAction(sequence, "Start", owner, DebugTag::Start);
    RunFrame();
    EXPECT_EQ(ProbeLog(), Log{"after run"});

    Handle<SaveGameAction> summary(ObjectTracker::CreateObject<SaveGameAction>(mPool));
    summary->Init();
    summary->GetSlot() = ValueReference(3.7);
    summary->SetOperation(SaveGameAction::DeleteSlot);
    EXPECT_STREQ(summary->GetSummary()->CString(), "Delete game in slot 3");
    // Loading metadata has no summary of its own: the last text stays.
    summary->SetOperation(SaveGameAction::LoadMetaData);
    EXPECT_STREQ(summary->GetSummary()->CString(), "Delete game in slot 3");
}

TEST_F(SaveGameActionsTest, SetupSaveGameUIShowsHeldSlotsWithTheirLocalTime)
{
    const char* oldZone = std::getenv("TZ");
    const std::string savedZone = oldZone != nullptr ? oldZone : "";
    setenv("TZ", "UTC", 1);
    tzset();

    // A full save of 2025-03-07 09:05:00 UTC in slot 3, and an unreadable file in slot 5.
    Handle<Archive> save(ObjectTracker::CreateObject<Archive>(mPool));
    save->AddValue(MakeTypeID("TIME"), -1, uint64_t(1741338300));
    save->AddValue(MakeTypeID("TYPE"), -1, uint32_t(0));
    const std::vector<unsigned char> bytes = EncodeArchive(save);
    std::ofstream(SlotFile(3), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::ofstream(SlotFile(5), std::ios::binary) << "not an archive";

    Handle<GameObject> filled = AddObject("Filled");
    Handle<GameObject> empty = AddObject("Empty");
    Handle<GameObject> stamp = AddObject("Stamp");
    Handle<TextComponent> text = stamp->AddComponent<TextComponent>();
    ASSERT_TRUE(text.Valid());
    auto setup = [&](double slot)
    {
        RunOne<SetupSaveGameUIAction>(AddObject("Ui"),
                                      [&](SetupSaveGameUIAction& a)
                                      {
                                          a.GetSlot() = ValueReference(slot);
                                          a.GetFilledObject()->SetValue(filled->GetPersistentIdentifier());
                                          a.GetEmptyObject()->SetValue(empty->GetPersistentIdentifier());
                                          a.GetTimeStampText()->SetValue(stamp->GetPersistentIdentifier());
                                      });
    };

    // Not held yet, although its file exists: shown empty, and the time stamp cleared.
    text->SetTextDynamic("old");
    setup(3.0);
    EXPECT_FALSE(filled->GetEnabledFlag());
    EXPECT_TRUE(empty->GetEnabledFlag());
    EXPECT_EQ(text->GetText(), "");

    RunSave(SaveGameAction::LoadMetaData, 3.0);
    setup(3.0);
    EXPECT_TRUE(filled->GetEnabledFlag());
    EXPECT_FALSE(empty->GetEnabledFlag());
    EXPECT_EQ(text->GetText(), "3/7/2025 9:5:0");

    RunSave(SaveGameAction::LoadMetaData, 5.0);
    setup(5.0);
    EXPECT_FALSE(filled->GetEnabledFlag());
    EXPECT_TRUE(empty->GetEnabledFlag());

    Handle<SetupSaveGameUIAction> summary(ObjectTracker::CreateObject<SetupSaveGameUIAction>(mPool));
    summary->Init();
    summary->GetSlot() = ValueReference(5.0);
    summary->GetFilledObject()->SetValue(filled->GetPersistentIdentifier());
    EXPECT_STREQ(summary->GetSummary()->CString(), "Setup UI for slot 5 (enable Filled, disable ????) ");

    if (oldZone != nullptr)
    {
        setenv("TZ", savedZone.c_str(), 1);
    }
    else
    {
        unsetenv("TZ");
    }
    tzset();
}
} // namespace
} // namespace Tvr::Test
