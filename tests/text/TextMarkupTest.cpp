/*
 * Checks how commands in angle brackets become display codes, how text is revealed glyph by glyph,
 * and how boxes follow changes of variables and text keys. A command turns into a negative marker
 * code, a control code, replacement text, or stays as written when it is not understood; GetStyle
 * gives the style in force at a marker. Most markup checks compare the flattened string from
 * Shown(). Key changes go out through Announce() and are checked after a frame has fired the
 * queued events.
 */
#include "TextFixture.h"

#include "engine/components/LiveObjects.h"
#include "engine/core/DebugManager.h"
#include "engine/core/Utf8.h"
#include "engine/data/ListDatabase.h"
#include "engine/data/TextKeyChangedEvent.h"
#include "engine/data/VariableDatabase.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/ListItems.h"
#include "tests/support/ScopedEngineServices.h"
#include "tests/support/TempFolder.h"

namespace Tvr
{
namespace
{
class TextMarkupTest : public Test::TextFixture
{
protected:
    // The visible text of the display codes: code points as UTF-8, markers as '|', controls as '^'.
    static std::string Shown(const Handle<TextComponent>& box)
    {
        std::string out;
        for (int32_t c : box->GetDisplayCodes())
        {
            // Each marker gives exactly one '|', so for ASCII text a position in the result is
            // also the index of its display code.
            if (c < 0)
            {
                out += '|';
            }
            else if (c == 12 || c == 23)
            {
                out += '^';
            }
            else
            {
                Utf8Append(out, static_cast<uint32_t>(c));
            }
        }
        return out;
    }

    // A text key change as a switch of databases sends it (players never announce edits); null: every key.
    void Announce(const char* key)
    {
        Handle<TextKeyChangedEvent> event(ObjectTracker::CreateObject<TextKeyChangedEvent>(mPool));
        // Without a key the event's mKey stays unset, which receivers take as a change of every
        // key.
        if (key != nullptr)
        {
            event->mKey = StringObject::CreateFromCString(key, mPool);
        }
        // The tests run a frame after this and before they read a box, because FireQueuedEvents is
        // what delivers queued events.
        mRoot->GetEventManager()->BroadcastEvent(Handle<Event>(event.Get()));
    }

    // Where the pool's debug log goes: a debug manager of the test's own, as the editor has one.
    static Handle<DebugManager>& TestDebugManager()
    {
        // Lives from the first call to the end of the program, beyond any single test, so a test
        // that sets it must clear it again.
        static Handle<DebugManager> sManager;
        return sManager;
    }

    // The debug log's lines from the first "** " on.
    std::vector<std::string> Reports()
    {
        std::vector<std::string> lines;
        Handle<DebugManager> debug = TestDebugManager();
        // Without a manager the loop never starts and the result is empty.
        for (int line = 0; debug.Valid() && line < debug->GetTotalLogCount(); ++line)
        {
            const std::string text = debug->GetLogTextAbsolute(line);
            const size_t start = text.find("** ");
            if (start != std::string::npos)
            {
                // Drops whatever stands before the mark, so expected strings need only the message
                // itself.
                lines.push_back(text.substr(start));
            }
        }
        return lines;
    }
};

TEST_F(TextMarkupTest, VariablesAreFormatted)
{
    const uint64_t score = mScene->GetSceneVariables()->Create("Score", 2.5);
    struct Case
    {
        const char* text;
        double value;
        const char* shown;
    };
    // The format sets the decimals and a minimum width: "0.00" turns 2.5 into 2.50, and "000" pads
    // 7 to three places with spaces, not zeros. A format without digits is ignored, and an unknown
    // variable shows as 0.
    const Case cases[] = {{"Score: <var=Score>", 2.5, "Score: 2.5"},
                          {"Score: <var=Score format=0.00>", 2.5, "Score: 2.50"},
                          {"Score: <var=Score format=\"000\">", 7.0, "Score:   7"},
                          {"<var=Score format=.0>", 7.0, "7.0"},
                          {"<var=Score format=abc>", 2.5, "2.5"},
                          {"<var=Nope>", 2.5, "0"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The value is set before the box is made, since laying the text out is what reads it.
        mScene->GetSceneVariables()->UpdateValue(score, c.value);
        EXPECT_EQ(Shown(AddTextBox(c.text)), c.shown);
    }
}

TEST_F(TextMarkupTest, MissingVariableIsReportedOnTheObjectsBehalf)
{
    Tvr::Test::TempFolder folder;
    TestDebugManager() = Handle<DebugManager>(ObjectTracker::CreateObject<DebugManager>(mPool));
    TestDebugManager()->SetDebugFileName((folder / "Last Run Log").c_str());
    // Starts from the services in force and replaces just the lookup, so the others keep working.
    DebugManager::Services services = DebugManager::GetServices();
    // Ignores the pool number: whichever pool asks gets the test's manager.
    services.mFindDebugManager = [](int) { return TestDebugManager(); };
    Tvr::Test::ScopedDebugServices scoped(services);
    Handle<TextComponent> box = AddTextBox("<var=Nope>", 20, 400.0f, 200.0f, "Hero");
    EXPECT_TRUE(Reports().empty()) << "a layout without an object logs nothing";
    // Passing the owner is what lets the report name an object, here 'Hero'.
    box->UpdateVariables(ObjectOf(box));
    EXPECT_EQ(Shown(box), "0");
    const std::vector<std::string> reports = Reports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), "** <var> in object 'Hero': no variable named 'Nope' is visible here.");
    // The manager belongs to this test's pool, so the static handle must not carry it into the
    // next test.
    TestDebugManager().Clear();
}

TEST_F(TextMarkupTest, AChangedVariableLaysTheTextOutAgain)
{
    const uint64_t score = mScene->GetSceneVariables()->Create("Score", 1.0);
    Handle<TextComponent> box = AddTextBox("<var=Score>");
    Handle<GameObject> object = ObjectOf(box);
    box->UpdateVariables(object);
    struct Step
    {
        double value;
        const char* shown;
    };
    // A change below 0.00001 is not a change; the layout after one reads the new value.
    const Step steps[] = {{1.000001, "1"}, {1.001, "1.001"}, {4.0, "4"}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.value);
        mScene->GetSceneVariables()->UpdateValue(score, step.value);
        // Two updates with the same value, as two frames would give; the text is compared after
        // the second.
        box->UpdateVariables(object);
        box->UpdateVariables(object);
        EXPECT_EQ(Shown(box), step.shown);
    }
}

TEST_F(TextMarkupTest, ReferencesExpandThroughTextsAndListsAndStopAtThemselves)
{
    Database()->SetText("Greeting", "Hello <ref=Name>");
    Database()->SetText("Name", "Ann");
    Database()->SetText("Loop", "x<ref=Loop>y");
    Database()->SetText("Ping", "<ref=Pong>");
    Database()->SetText("Pong", "p<ref=Ping>");
    Handle<ListDatabase> lists = mScene->GetListDatabase();
    const uint64_t names = lists->CreateList();
    lists->SetListName(names, "Names");
    lists->Push(names, Tvr::Test::TextCell("Bob", mPool));
    struct Case
    {
        const char* text;
        const char* shown;
    };
    // A reference met again while it is being expanded stays as written: Ping gives Pong's
    // "p<ref=Ping>", and the inner Ping is left alone. List indices count from 1, so the one cell
    // pushed is [1][1]. An unknown name shows the name itself.
    const Case cases[] = {{"<ref=Greeting>!", "Hello Ann!"},     {"<ref=text:Name>", "Ann"},
                          {"<ref=\"list:Names[1][1]\">", "Bob"}, {"<ref=Unknown>", "Unknown"},
                          {"<ref=Loop>", "x<ref=Loop>y"},        {"<ref=Ping>", "p<ref=Ping>"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Shown(AddTextBox(c.text)), c.shown);
    }
}

TEST_F(TextMarkupTest, StyleCommandsBecomeMarkers)
{
    Handle<TextComponent> box = AddTextBox("<b><i>x</i></b>y");
    EXPECT_EQ(Shown(box), "||x||y");
    const std::vector<int32_t>& codes = box->GetDisplayCodes();
    // Styles add up: the codes are <b>, <i>, x, </i>, </b>, y, so the marker at 1 is already both
    // bold and italic, and the one at 4 is neither.
    TextComponent::Style x = box->GetStyle(codes[1]);
    EXPECT_TRUE(x.bold && x.italic);
    TextComponent::Style after = box->GetStyle(codes[4]);
    EXPECT_FALSE(after.bold || after.italic);

    // Grey keeps the default apart from red, whose red channel is 1.
    box->SetDefaultColor(Color(0.5f, 0.5f, 0.5f, 1.0f));
    box->SetTextDynamic("</color><color=red>r<color=#00FF00>g</color>");
    EXPECT_EQ(box->GetStyle(box->GetDisplayCodes()[0]).color.r, 0.5f);
    EXPECT_EQ(box->GetStyle(box->GetDisplayCodes()[1]).color.r, 1.0f);
    EXPECT_EQ(box->GetStyle(box->GetDisplayCodes()[3]).color.g, 1.0f);
    // Closing the green returns to the enclosing red, not to the default; the unmatched closing
    // command at index 0 falls back to the default.
    EXPECT_EQ(box->GetStyle(box->GetDisplayCodes()[5]).color.r, 1.0f);

    struct Case
    {
        const char* text;
        const char* shown;
    };
    // Between texts, <p> leaves a marker and a control code, while <c> leaves only the control
    // code. At the start <p> leaves nothing, unless it names a voice: then the marker stays to
    // carry it, without a page break.
    const Case cases[] = {{"A<p>B", "A|^B"},        {"<p>A", "A"},
                          {"A<c>B", "A^B"},         {"A<clear>B", "A^B"},
                          {"<foo>A", "<foo>A"},     {"<color>A", "<color>A"},
                          {"a<delay=0.5>b", "a|b"}, {"<p vo=Voice/a.wav>A", "|A"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Shown(AddTextBox(c.text)), c.shown);
    }
    Handle<TextComponent> voiced = AddTextBox("A<p vo=Voice/a.wav>B");
    EXPECT_EQ(Shown(voiced), "A|^B");
    EXPECT_EQ(voiced->GetStyle(voiced->GetDisplayCodes()[1]).voice, "Voice/a.wav");
    EXPECT_EQ(voiced->GetStyleForPage(1).voice, "Voice/a.wav");
    // The stale entry must vanish, which shows that the scan replaces the list instead of adding
    // to it.
    std::vector<std::string> voices{"stale"};
    TextComponent::ScanTextForAssetReferences("<p vo=Voice/a.wav>A<b>B<p vo=\"Voice/b c.wav\">C", voices, mPool);
    EXPECT_EQ(voices, (std::vector<std::string>{"Voice/a.wav", "Voice/b c.wav"}));
}

TEST_F(TextMarkupTest, TypewriterWaitsAndSkipsMarkersAndSpaces)
{
    Handle<TextComponent> box = AddTextBox("Hi<wait=1.5> there");
    EXPECT_TRUE(box->AdvanceCharacter());
    EXPECT_FLOAT_EQ(box->GetTimeToNext(), 0.1f);
    EXPECT_TRUE(box->AdvanceCharacter());
    // The wait and the space after 'i' are passed with it.
    EXPECT_FLOAT_EQ(box->GetTimeToNext(), 1.6f);
    // The wait adds to the usual step, 0.1 + 1.5 = 1.6, and the next code is already the 't'
    // behind the space.
    EXPECT_EQ(box->GetDisplayCodes()[box->GetNextCharacter()], 't');
    EXPECT_EQ(box->GetRevealedGlyphs(), 2);
    // 1.6 - 1.5 leaves 0.1, so nothing is due yet; the next 0.2 passes it.
    EXPECT_FALSE(box->AdvanceTypewriterTime(1.5f));
    EXPECT_TRUE(box->AdvanceTypewriterTime(0.2f));
    box->SnapToEndOfPage();
    EXPECT_TRUE(box->CurrentPageComplete());
    EXPECT_TRUE(box->AllTextShown());
    // Two glyphs of "Hi" and five of "there": spaces and markers are not counted.
    EXPECT_EQ(box->GetRevealedGlyphs(), 7);

    Handle<TextComponent> bold = AddTextBox("a<b>bc</b> d");
    bold->SnapToEndOfPage();
    EXPECT_EQ(bold->GetRevealedGlyphs(), 4);
    EXPECT_EQ(bold->GetRevealedBoldGlyphs(), 2);

    // A page that ends with a clear goes on without waiting.
    Handle<TextComponent> cleared = AddTextBox("A<c>B");
    EXPECT_FALSE(cleared->ShouldSkipToNextPage());
    cleared->SnapToEndOfPage();
    EXPECT_TRUE(cleared->CurrentPageComplete());
    EXPECT_TRUE(cleared->ShouldSkipToNextPage());
    EXPECT_FALSE(cleared->AllTextShown());
    cleared->SetPage(1);
    // Changing the page starts the reveal over, so the second page needs its own snap.
    EXPECT_EQ(cleared->GetRevealedGlyphs(), 0);
    cleared->SnapToEndOfPage();
    EXPECT_TRUE(cleared->AllTextShown());
}

TEST_F(TextMarkupTest, TextKeyEventsRereadOnlyTheirKey)
{
    Database()->SetText("A", "first");
    Database()->SetText("B", "second");
    Handle<TextComponent> showsB = AddTextBox("");
    showsB->SetTextKey("B");
    // The first frame delivers the load of the database, which names every key.
    RunFrame();
    // Shows everything again after the load event; a re-read would rewind the box, so AllTextShown
    // below proves that the event for "A" left it alone.
    showsB->SnapToEndOfPage();
    RunFrame();
    Database()->SetText("A", "changed");
    Announce("A");
    RunFrame();
    EXPECT_EQ(showsB->GetText(), "second");
    EXPECT_TRUE(showsB->AllTextShown());
    Database()->SetText("B", "new text");
    Announce("B");
    RunFrame();
    EXPECT_EQ(showsB->GetText(), "new text");
    showsB->SnapToEndOfPage();
    Database()->SetText("B", "any key");
    // A text set directly has no key to re-read and keeps its text.
    Handle<TextComponent> direct = AddTextBox("typed by the player");
    Announce(nullptr);
    RunFrame();
    EXPECT_EQ(showsB->GetText(), "any key");
    EXPECT_EQ(direct->GetText(), "typed by the player");
    // The box was snapped to its end before the event, so 0 here can only come from the re-read.
    EXPECT_EQ(showsB->GetNextCharacter(), 0);
}

TEST_F(TextMarkupTest, ABoxFollowsItsKeyWhileItsSceneIsShownAndGoesWithTheScene)
{
    Database()->SetText("Line", "before");
    // The scene shown changes during this test, so the frame goes through the scene manager and
    // not through mScene as the fixture's RunFrame does.
    const auto frame = [this]
    {
        mRoot->GetSceneManager()->Update();
        mRoot->GetEventManager()->FireQueuedEvents();
    };
    // Identifiers are kept instead of handles, because a handle held here would keep the boxes
    // alive and spoil the checks that they are gone.
    uint64_t authoredBox = 0;
    uint64_t shownBox = 0;
    {
        // The scene as a player loads it: written, then read back from its archive and made current.
        Handle<Scene> authored(ObjectTracker::CreateObject<Scene>(mPool));
        // Built by hand, since AddTextBox would add the object to mScene and keep a handle to it
        // in mBoxObjects.
        Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(mPool));
        object->SetPersistentIdentifier(0x300001);
        authored->AddObject(object);
        Handle<TextComponent> box = object->AddComponent<TextComponent>();
        box->SetFont(mFont);
        box->SetFontSize(20);
        box->SetTextBoxSize(Vector2(400.0f, 200.0f));
        box->SetTextKey("Line");
        authoredBox = box.GetUniqueID();
        Handle<Scene> shown = Tvr::Test::ShowSceneArchive(mRoot, SceneFile::Write(authored, false, nullptr));
        ASSERT_EQ(shown->GetObjects().size(), 1u);
        shownBox = shown->GetObjects()[0]->GetComponent<TextComponent>().GetUniqueID();
    }
    frame();
    Database()->SetText("Line", "after");
    Announce("Line");
    frame();
    {
        // This handle must end with its block, before the scene is replaced below.
        const Handle<TextComponent> live = FindLiveObject<TextComponent>(shownBox);
        ASSERT_TRUE(live.Valid());
        EXPECT_EQ(live->GetText(), "after");
    }
    // The authored scene is gone, and with it its box.
    EXPECT_FALSE(ObjectTracker::GetInstance()->IsValid(authoredBox));

    mScene = Tvr::Test::MakeCurrentScene(mRoot);
    frame();
    EXPECT_FALSE(ObjectTracker::GetInstance()->IsValid(shownBox));
    // Its receiver went with it: a later change reaches nobody.
    Announce("Line");
    // There is nothing to compare: the frame only has to deliver the event without calling the
    // destroyed box.
    frame();
}
} // namespace
} // namespace Tvr
