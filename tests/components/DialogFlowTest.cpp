/*
 * Drives a DialogFlowComponent through its public calls and checks what it reads, how it steps and
 * what it stores. Script text becomes a TextAsset in the instance's asset database, is handed to
 * the component and parsed into blocks, which the tests then inspect or walk with NextBlock, jumps
 * and choices. Conditions and assignments work on the variables of the object that is passed in,
 * and compile errors go to a recorder that is installed for the length of a test. Later tests
 * cover damaged scripts, late loading, archives, editor fields and writing the blocks back as
 * text. The fixture has to drop its handles before the engine instance they belong to is released.
 */
#include "engine/app/FileProblems.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/TextAsset.h"
#include "engine/components/DialogFlowComponent.h"
#include "engine/core/DebugManager.h"
#include "engine/core/EventManager.h"
#include "engine/core/ExpressionUtils.h"
#include "engine/core/StringObject.h"
#include "engine/data/TextDatabase.h"
#include "engine/data/TextDatabaseManager.h"
#include "engine/data/VariableDatabase.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/setup/RegisterTypes.h"
#include "tests/components/ComponentTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Tvr::Test
{
namespace
{
// The reporter is installed as a plain function with no access to the fixture, so the recorded
// lines live in a function static. They outlast a test, which is why SetUp empties them.
std::vector<std::string>& ExpressionErrors()
{
    static std::vector<std::string> sErrors;
    return sErrors;
}

// Copies the text into a string of its own, so the line need not stay valid after the call.
void RecordExpressionError(const char* line)
{
    ExpressionErrors().emplace_back(line);
}

// A null handle reads as "<null>" and an empty string as "", so expectations can tell a missing
// text from a blank one.
std::string Text(const Handle<StringObject>& text)
{
    return text.Valid() ? text->CString() : "<null>";
}

// Adds one object, "Narrator", carrying the dialog component under test. Variables are created on
// that same object, which is also the one passed to NextBlock and EvaluateCondition.
class DialogFlowTest : public ComponentFixture
{
protected:
    // Order matters: the instance and its scene must be final before the object is made, because
    // Use() replaces both the scene and the pool that AddObject takes from.
    void SetUp() override
    {
        ComponentFixture::SetUp();
#ifdef TVR_EDITOR_BUILD
        // A player run from the editor has a debug log, kept in files.
        mEditor = GetEditorRoot(true);
        // The temporary path lives until the end of this statement, so the pointer is valid for
        // the call but not after it.
        mEditor->GetDebugManager()->SetDebugFileName((mFolder / "log").c_str());
        // Replaces the player instance that the base SetUp made; Use() releases that one and makes
        // a new current scene in this one.
        Use(GetEditorPlayerRoot(true, 1));
#endif
        RegisterTypes();
        // Drops lines recorded by an earlier test in the same process, so counts start from zero.
        ExpressionErrors().clear();
        // The reporter is global to the process; the previous one is kept so that TearDown can put
        // it back.
        mPreviousReporter = ExpressionUtils::SetErrorReporter(&RecordExpressionError);
        mObject = AddObject("Narrator", 0x5000);
        mDialog = mObject->AddComponent<DialogFlowComponent>();
    }

    // Undoes SetUp from the inside out: the reporter first, then the handles to the component and
    // its object, then the scene and instance through the base class, and in the editor build the
    // editor instance last.
    void TearDown() override
    {
        ExpressionUtils::SetErrorReporter(mPreviousReporter);
        // The component and object come from the instance's pool, so these handles are let go
        // before the base class releases that instance.
        mDialog.Clear();
        mObject.Clear();
        ComponentFixture::TearDown();
#ifdef TVR_EDITOR_BUILD
        // The fixture's own handle goes before the instance is deleted, so that it does not refer
        // to a deleted root.
        mEditor.Clear();
        AppRoot::DeleteInstance(0);
#endif
    }

    // A text asset of the pool's database at the path, loaded with exactly these bytes.
    Handle<TextAsset> Script(const char* path, const std::string& text)
    {
        Handle<TextAsset> asset = mRoot->GetAssetDatabase()->CreateAsset<TextAsset>(path);
        // Pointer and length are passed separately, so a zero byte inside the text does not cut it
        // short.
        asset->DecodeRawData(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
        return asset;
    }

    // Assigning an asset that is already loaded is expected to parse it by itself, as the damaged
    // script test relies on; ProcessText then reads the same text once more. Whatever a parse
    // reports must therefore cope with repeated reading.
    void Parse(const std::string& text)
    {
        mDialog->SetDialogText(Script("dialog.txt", text));
        mDialog->ProcessText();
    }

    // The current block's label or action name, "end" when the dialog has ended.
    std::string Step()
    {
        // False covers both a dialog that ran out of blocks and one with nothing to start, so
        // "end" alone does not tell these apart.
        if (!mDialog->NextBlock(mObject))
        {
            return "end";
        }
        // A true result means there is a current block, so the index is not -1 here.
        const DialogFlowComponent::DialogBlock& block = mDialog->GetBlocks()[mDialog->GetCurrentBlock()];
        // A block with a label is named by it even if it has an action too; the action name serves
        // blocks opened by a line such as "[Two]".
        return block.label.Valid() ? block.label->CString() : Text(block.actionName);
    }

    // Returns an empty list when the instance has no debug manager, since the loop condition tests
    // the handle before asking for the line count.
    std::vector<std::string> DebugLines() const
    {
        std::vector<std::string> lines;
        const Handle<DebugManager> debug = mRoot->GetDebugManager();
        for (uint64_t line = 0; debug.Valid() && line < debug->GetLineCount(); ++line)
        {
            // Each line is copied, so the list stays usable while the log goes on growing.
            lines.emplace_back(debug->GetLogTextAbsolute(static_cast<int>(line)));
        }
        return lines;
    }

    // Counts lines containing the text, not occurrences: a line that holds it twice adds one.
    int CountLines(const std::string& text) const
    {
        int count = 0;
        for (const std::string& line : DebugLines())
        {
            count += line.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    // Declared before the handles and so destroyed after them; the editor's debug log files are
    // kept in it.
    TempFolder mFolder;
    Handle<AppRoot> mEditor;
    ExpressionErrorReporter mPreviousReporter = nullptr;
    Handle<GameObject> mObject;
    Handle<DialogFlowComponent> mDialog;
};

// Reads one script with the main kinds of line and checks where each one lands. The greeting,
// assignment, link and both choices belong to "Greet", the block open at that point, and not to
// the "start" section above it.
TEST_F(DialogFlowTest, TheExampleScriptGivesItsBlocks)
{
    Parse(":: start\n"
          "[Greet]\n"
          "Hello there.\n"
          "[met = met + 1]\n"
          "[met > 3 -> bored]\n"
          "[[Ask the way|way]]\n"
          "[[Leave]]\n"
          ":: way\n"
          "Down the hill.\n");
    const std::vector<DialogFlowComponent::DialogBlock>& blocks = mDialog->GetBlocks();
    // An assertion rather than an expectation, because the indexing below would run past the end
    // of a shorter list.
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(Text(mDialog->GetInfoText()), "3 blocks");

    EXPECT_EQ(Text(blocks[0].label), "start");
    EXPECT_FALSE(blocks[0].actionName.Valid());
    EXPECT_EQ(Text(blocks[0].text), "");
    // "start" is followed by an action block and not by a section header, so the flow falls
    // through to "Greet".
    EXPECT_FALSE(blocks[0].endsFlow);

    const DialogFlowComponent::DialogBlock& greet = blocks[1];
    EXPECT_EQ(Text(greet.actionName), "Greet");
    EXPECT_FALSE(greet.label.Valid());
    EXPECT_EQ(Text(greet.text), "Hello there.");
    ASSERT_EQ(greet.assignments.size(), 1u);
    // Both sides of an assignment lose their outer blanks: "[met = met + 1]" gives "met" and "met
    // + 1". Conditions, checked below, keep theirs.
    EXPECT_EQ(Text(greet.assignments[0].name), "met");
    EXPECT_EQ(Text(greet.assignments[0].expression), "met + 1");
    ASSERT_EQ(greet.links.size(), 1u);
    EXPECT_EQ(Text(greet.links[0].label), "bored");
    EXPECT_EQ(Text(greet.links[0].condition.left), "met ");
    // The condition text runs up to "->", its blank included; neither side is trimmed.
    EXPECT_EQ(Text(greet.links[0].condition.right), " 3 ");
    EXPECT_EQ(greet.links[0].condition.comparison, DialogFlowComponent::Greater);
    ASSERT_EQ(greet.options.size(), 2u);
    EXPECT_EQ(Text(greet.options[0].text), "Ask the way");
    EXPECT_EQ(Text(greet.options[0].label), "way");
    // A choice without "|" uses its text as the target label too, so "[[Leave]]" shows "Leave" and
    // jumps to "Leave". No such block exists here, and parsing still keeps the choice.
    EXPECT_EQ(Text(greet.options[1].text), "Leave");
    EXPECT_EQ(Text(greet.options[1].label), "Leave");
    EXPECT_TRUE(greet.endsFlow);

    // The trailing section survives because it has a label; the last one ends the flow only with options.
    EXPECT_EQ(Text(blocks[2].label), "way");
    EXPECT_EQ(Text(blocks[2].text), "Down the hill.");
    EXPECT_FALSE(blocks[2].endsFlow);
    EXPECT_EQ(mDialog->GetBlockByLabel("way"), 2);
    // Labels are matched with their case, so "Way" is not "way"; -1 stands for no such block.
    EXPECT_EQ(mDialog->GetBlockByLabel("Way"), -1);
    // Parsing does not count as an edit; the flag is for changes made to the blocks themselves.
    EXPECT_FALSE(mDialog->IsEdited());
}

// Feeds small scripts through the parser and compares a one-line summary of the blocks, so that
// one wrong classification shows as a readable difference.
TEST_F(DialogFlowTest, LinesAreClassifiedAsTheLanguageSays)
{
    struct Case
    {
        const char* script;
        // Per block "label|action|text|options|links|assignments|ends", blocks joined by " / ".
        const char* blocks;
    };
    // "::" makes a header even in the middle of a line: "Meet at 10::30 [x] {y}" gives the label
    // "30", without the bracketed tail. A block start may be indented and may have words after it,
    // but "x [Bob]" is text because the bracket does not come first. Malformed commands stay as
    // text. An assignment between two text lines leaves a blank line behind: "one", "[v = 1]",
    // "two" reads "one\n\ntwo".
    const Case cases[] = {
        {"Meet at 10::30 [x] {y}\nhi", "30|<null>|hi|0|0|0|0"},
        {"   [Bob]\nhi", "<null>|Bob|hi|0|0|0|0"},
        {"[Bob] waves\nhi", "<null>|Bob|hi|0|0|0|0"},
        {"[A]\nx [Bob]", "<null>|A|x [Bob]|0|0|0|0"},
        {"[A]\n[[Go]]", "<null>|A||1|0|0|1"},
        {"[A]\n[[|Go]]", "<null>|A|[[|Go]]|0|0|0|0"},
        {"[A]\n[[a|b|c]]", "<null>|A|[[a|b|c]]|0|0|0|0"},
        {"[A]\n[a = b = c]", "<null>|A|[a = b = c]|0|0|0|0"},
        {"[A]\n[x > 1 ->  ]", "<null>|A|[x > 1 ->  ]|0|0|0|0"},
        {"[A]\n[]", "<null>|A|[]|0|0|0|0"},
        {"[A]\none\n\ntwo\n\n", "<null>|A|one\n\ntwo|0|0|0|0"},
        {"[A]\none\n[v = 1]\ntwo", "<null>|A|one\n\ntwo|0|0|1|0"},
        // A section stops at the next header; a block falls through to the next block start.
        {":: a\n:: b\n[C]\n[D]", "a|<null>||0|0|0|1 / b|<null>||0|0|0|0 / <null>|C||0|0|0|0 / <null>|D||0|0|0|0"},
        // No header or block start: no blocks, the trailing text with them.
        {"just text\n[[Go]]", ""},
        {"", ""},
        // A block with only a link and nothing to show is never finished.
        {"[-> start]", ""},
    };
    for (const Case& c : cases)
    {
        // Names the script in a failure message, since all cases share the same expectations.
        SCOPED_TRACE(c.script);
        Parse(c.script);
        std::string blocks;
        for (const DialogFlowComponent::DialogBlock& block : mDialog->GetBlocks())
        {
            // The separator goes in front of each block except the first, so a script without
            // blocks gives an empty string, the same as the expected value of those cases.
            blocks += (blocks.empty() ? "" : " / ") + Text(block.label) + "|" + Text(block.actionName) + "|" +
                      Text(block.text) + "|" + std::to_string(block.options.size()) + "|" +
                      std::to_string(block.links.size()) + "|" + std::to_string(block.assignments.size()) + "|" +
                      (block.endsFlow ? "1" : "0");
        }
        EXPECT_EQ(blocks, c.blocks);
        EXPECT_EQ(Text(mDialog->GetInfoText()), std::to_string(mDialog->GetBlocks().size()) + " blocks");
    }
}

// Checks how the text before "->" is split at its operator characters, and which comparison the
// characters found add up to.
TEST_F(DialogFlowTest, ConditionsReadTheirComparisonFromTheOperatorPieces)
{
    struct Case
    {
        const char* link;
        const char* left;
        const char* right;
        int comparison;
    };
    // "=>" and a lone "!" read as Equal, while "!=" and the UTF-8 not-equal sign, three bytes,
    // read as NotEqual. With two operators the outer pieces count: "a > b > c" compares "a " with
    // " c". Without an operator, as in "always", both sides stay null and the link has no
    // condition.
    const Case cases[] = {
        {"[x = 2-> t]", "x ", " 2", DialogFlowComponent::Equal},
        {"[x == 2-> t]", "x ", " 2", DialogFlowComponent::Equal},
        {"[x => 2-> t]", "x ", " 2", DialogFlowComponent::Equal},
        {"[x != 2-> t]", "x ", " 2", DialogFlowComponent::NotEqual},
        {"[x \xE2\x89\xA0 2-> t]", "x ", " 2", DialogFlowComponent::NotEqual},
        {"[x ! 2-> t]", "x ", " 2", DialogFlowComponent::Equal},
        {"[x >= 2-> t]", "x ", " 2", DialogFlowComponent::GreaterOrEqual},
        {"[x <= 2-> t]", "x ", " 2", DialogFlowComponent::LessOrEqual},
        {"[x < 2-> t]", "x ", " 2", DialogFlowComponent::Less},
        {"[a > b > c-> t]", "a ", " c", DialogFlowComponent::Greater},
        {"[x<2 -> t]", "x", "2 ", DialogFlowComponent::Less},
        {"[-> t]", "<null>", "<null>", DialogFlowComponent::Equal},
        {"[always -> t]", "<null>", "<null>", DialogFlowComponent::Equal},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.link);
        // The link is put under "[A]" because a link alone makes no finished block, and there
        // would be nothing to inspect.
        Parse(std::string("[A]\n") + c.link);
        ASSERT_EQ(mDialog->GetBlocks().size(), 1u);
        ASSERT_EQ(mDialog->GetBlocks()[0].links.size(), 1u);
        const DialogFlowComponent::AutoLink& link = mDialog->GetBlocks()[0].links[0];
        // The target is trimmed, "-> t" giving "t", although the two sides of the condition keep
        // their blanks.
        EXPECT_EQ(Text(link.label), "t");
        EXPECT_EQ(Text(link.condition.left), c.left);
        EXPECT_EQ(Text(link.condition.right), c.right);
        EXPECT_EQ(link.condition.comparison, c.comparison);
    }
}

// Walks a dialog past its end and into it again, then uses a jump to pick the next block.
TEST_F(DialogFlowTest, StepsStartEndAndRestart)
{
    // The block indices are 0 "one", 1 "Two", 2 the first "three" and 3 the second. "one" falls
    // through to "Two", which has no header of its own.
    Parse(":: one\nA\n[Two]\nB\n:: three\nC\n:: three\nD");
    EXPECT_EQ(mDialog->GetBlockByLabel("three"), 3);
    EXPECT_EQ(Step(), "one");
    EXPECT_TRUE(mDialog->IsRunning());
    EXPECT_EQ(Text(mDialog->GetCurrentBlockText()), "A");
    EXPECT_EQ(Step(), "Two");
    EXPECT_EQ(Text(mDialog->GetCurrentBlockActionName()), "Two");
    // "Two" ends at a section header, which ends the flow.
    EXPECT_EQ(Step(), "end");
    // Ending resets the current block to -1, so the text lookup below gives a null handle, and the
    // next step starts over at block 0.
    EXPECT_EQ(mDialog->GetCurrentBlock(), -1);
    EXPECT_FALSE(mDialog->IsRunning());
    EXPECT_FALSE(mDialog->GetCurrentBlockText().Valid());
    EXPECT_EQ(Step(), "one");

    // The later of two equal labels wins.
    mDialog->JumpToLabel("three");
    // A jump just notes the target as pending; the current block changes at the next NextBlock,
    // which takes the pending block in place of the following one.
    EXPECT_EQ(mDialog->GetPendingBlock(), 3);
    EXPECT_EQ(Step(), "three");
    EXPECT_EQ(Text(mDialog->GetCurrentBlockText()), "D");
}

// Links are tried in script order, and the first whose condition holds decides the step, even when
// its target does not exist.
TEST_F(DialogFlowTest, LinksTakeTheFirstConditionThatHoldsAndSkipMissingTargets)
{
    mObject->GetVariables()->Create("met", 2);
    // With met at 2, the first link of "start" fails (2 > 5), the second holds but leads to
    // "nowhere", and the third, which holds too, is not tried. The section ends at the next
    // header, so the step ends the dialog.
    Parse(":: start\n"
          "[met > 5 -> far]\n"
          "[met = 2 -> nowhere]\n"
          "[met = 2 -> far]\n"
          ":: next\n"
          "[met >= 2 -> far]\n"
          "[-> next]\n"
          ":: far\n"
          "Far.");
    EXPECT_EQ(Step(), "start");
    // The first link that holds names no block: logged once, and the step goes on as if none was taken.
    EXPECT_EQ(Step(), "end");
    // Only an instance with a debug log reports it.
    const int reported = mRoot->GetDebugManager().Valid() ? 1 : 0;
    EXPECT_EQ(CountLines("Dialog Link 'nowhere' not found, skipping link!"), reported);
    // After the end this begins again at block 0 and evaluates no links, so the missing target is
    // not logged a second time.
    EXPECT_EQ(Step(), "start");
    mDialog->JumpToLabel("next");
    EXPECT_EQ(Step(), "next");
    // Both hold; only the first is taken.
    EXPECT_EQ(Step(), "far");
    // Still the one line from before: the links of "next" both have existing targets.
    EXPECT_EQ(CountLines("Dialog Link"), reported);
}

// Builds conditions directly, without a script, to check the numeric comparison apart from the
// parsing.
TEST_F(DialogFlowTest, ConditionsCompareWithASinglePrecisionTolerance)
{
    struct Case
    {
        const char* left;
        const char* right;
        int comparison;
        bool holds;
    };
    // 1 and 1.000005 differ by 0.000005 and count as equal, while 1 and 1.00002 differ by 0.00002
    // and do not. The tolerance also widens the inclusive comparisons, so 3 >= 3.000001 holds. The
    // last row has a comparison value outside the known ones, which holds whatever the sides are.
    const Case cases[] = {
        {"0.3", "0.1 + 0.2", DialogFlowComponent::Equal, true},
        {"1", "1.000005", DialogFlowComponent::Equal, true},
        {"1", "1.00002", DialogFlowComponent::Equal, false},
        {"1", "1.00002", DialogFlowComponent::NotEqual, true},
        {"3", "3.000001", DialogFlowComponent::GreaterOrEqual, true},
        {"3.000001", "3", DialogFlowComponent::LessOrEqual, true},
        {"3", "3.000001", DialogFlowComponent::Greater, false},
        {"2", "3", DialogFlowComponent::Less, true},
        {"met * 2", "8", DialogFlowComponent::Equal, true},
        {"2", "3", 9, true},
    };
    // Expressions may use the object's variables: with met at 4, "met * 2" equals "8".
    mObject->GetVariables()->Create("met", 4);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.left) + " ? " + c.right);
        DialogFlowComponent::Condition condition;
        condition.left = StringObject::CreateFromCString(c.left, mPool);
        condition.right = StringObject::CreateFromCString(c.right, mPool);
        condition.comparison = c.comparison;
        EXPECT_EQ(mDialog->EvaluateCondition(condition, mObject), c.holds);
    }
    // A condition that does not compile counts as true, so this makes sure that the true results
    // above came from real comparisons.
    EXPECT_TRUE(ExpressionErrors().empty());

    // What does not compile counts as true, and the compiler reports it with the condition's context.
    DialogFlowComponent::Condition broken;
    broken.left = StringObject::CreateFromCString("nosuchthing + 1", mPool);
    broken.right = StringObject::CreateFromCString("1", mPool);
    broken.comparison = DialogFlowComponent::Equal;
    EXPECT_TRUE(mDialog->EvaluateCondition(broken, mObject));
    ASSERT_EQ(ExpressionErrors().size(), 1u);
    // Searching backwards from position 0 can match at the very start alone, so this tests a
    // prefix and leaves the compiler's own wording after it open.
    EXPECT_EQ(
        ExpressionErrors()[0].rfind("** Math expression error in a dialog branch condition on object 'Narrator': ", 0),
        0u)
        << ExpressionErrors()[0];
}

// Follows one block through its assignments, then its choices, then jumps to known, unknown and
// null labels.
TEST_F(DialogFlowTest, AssignmentsChoicesAndJumps)
{
    mObject->GetVariables()->Create("met", 1);
    Parse(":: start\n"
          "[met = met * 10 + 2]\n"
          "[ghost = 5]\n"
          "[met = (]\n"
          "[[Ask|way]]\n"
          "[[Nowhere|lost]]\n"
          ":: way\n"
          "Down the hill.");
    EXPECT_EQ(Step(), "start");
    // Stepping onto a block does not run its assignments; the caller does. One run gives 1 * 10 +
    // 2 = 12, and a second would give 122, so the exact value also shows that it ran once.
    mDialog->RunVariableAssignments(mObject);
    // The unknown variable is skipped silently; the broken expression with the compiler's report.
    EXPECT_EQ(mObject->GetVariables()->Get("met"), 12.0);
    EXPECT_FALSE(mObject->GetVariables()->Exists("ghost"));
    // One report for "(" and none for "ghost": an unknown variable is passed over without being
    // created, and the later broken line leaves met at 12.
    ASSERT_EQ(ExpressionErrors().size(), 1u);
    EXPECT_NE(ExpressionErrors()[0].find("a dialog variable assignment on object 'Narrator'"), std::string::npos);

    // The block has choices 0 and 1, so these are the nearest indices on either side; both leave
    // nothing pending.
    for (const int outside : {-1, 2})
    {
        mDialog->SelectBranchOption(outside);
        EXPECT_EQ(mDialog->GetPendingBlock(), -1) << outside;
    }
    // Stopped on purpose, to show that a valid choice sets the dialog running again as well as
    // setting the target.
    mDialog->SetRunning(false);
    mDialog->SelectBranchOption(0);
    EXPECT_EQ(mDialog->GetPendingBlock(), 1);
    EXPECT_TRUE(mDialog->IsRunning());
    EXPECT_EQ(Step(), "way");

    // A label that no block has pauses the dialog and keeps what was pending.
    mDialog->JumpToLabel("start");
    // "lost" has no block, so the target from the previous line, block 0, must remain.
    mDialog->JumpToLabel("lost");
    EXPECT_FALSE(mDialog->IsRunning());
    EXPECT_EQ(mDialog->GetPendingBlock(), 0);
    // No label jumps to the first block.
    mDialog->JumpToLabel(nullptr);
    // Block 0 was pending already, so the running flag checked next is what shows that the null
    // label was accepted as a jump.
    EXPECT_EQ(mDialog->GetPendingBlock(), 0);
    EXPECT_TRUE(mDialog->IsRunning());
}

// With no blocks there is no current block to read from, so each call below must leave the state
// as it was and not index into an empty list.
TEST_F(DialogFlowTest, AnEmptyScriptCannotStart)
{
    Parse("");
    EXPECT_EQ(Text(mDialog->GetInfoText()), "0 blocks");
    EXPECT_FALSE(mDialog->ScriptReady());
    EXPECT_FALSE(mDialog->NextBlock(mObject));
    EXPECT_EQ(mDialog->GetCurrentBlock(), -1);
    EXPECT_FALSE(mDialog->IsRunning());
    mDialog->RunVariableAssignments(mObject);
    // Index 0 would be a valid choice in a block that has one; without a current block it selects
    // nothing.
    mDialog->SelectBranchOption(0);
    EXPECT_EQ(mDialog->GetPendingBlock(), -1);
}

// A script holding bytes no text file holds is still read, and said once as a damaged file of the game;
// UTF-8 text (the not-equal sign of conditions included) says nothing.
TEST_F(DialogFlowTest, AScriptThatIsNotTextIsReadAndSaidOnce)
{
    // Positions count from 0 in bytes of the whole file, header included: ":: a" and its line
    // break take bytes 0 to 4, so in the first row "Hi" is 5 and 6 and the zero byte is 7. That
    // row gives its length, 13, because a plain literal would stop at the zero. In the third, "x"
    // is valid at 5 and the encoded surrogate starts at 6.
    const struct
    {
        std::string text;
        const char* said;
    } kRows[] = {
        {std::string(":: a\nHi\0there", 13), "byte 7 is not part of UTF-8 text"},
        {":: a\n\xC3(", "byte 5 is not part of UTF-8 text"},
        {":: a\nx\xED\xA0\x80", "byte 6 is not part of UTF-8 text"},
        {":: a\ncaf\xC3\xA9\n[Gold \xE2\x89\xA0 1 -> a]", nullptr},
    };
    for (const auto& row : kRows)
    {
        SCOPED_TRACE(row.text);
        Tvr::Test::LogCapture log;
        // The count runs on for the whole process, so the tests compare it with its value before
        // the step and not with zero.
        const uint64_t before = GetFileProblemCount();
        mDialog->SetDialogText(Script("said.txt", row.text));
        // ProcessText is not called here: assigning a loaded asset is enough to parse it, and the
        // damaged bytes do not stop the header from making its block.
        EXPECT_EQ(Text(mDialog->GetInfoText()), "1 blocks");
        EXPECT_EQ(GetFileProblemCount(), before + (row.said != nullptr ? 1 : 0));
        if (row.said != nullptr)
        {
            EXPECT_TRUE(log.Contains(std::string("Dialog script said.txt is damaged: ") + row.said));
        }
    }
}

// A script cut short inside a link, or with a mistyped text key or node, stalls the dialog where it goes
// wrong: each problem is said once for the file, with its line, however often the script is read again.
TEST_F(DialogFlowTest, ScriptProblemsAreSaidOnceWithTheirLines)
{
    const Handle<TextDatabase> texts = mRoot->GetTextDatabaseManager()->GetCurrentTextDatabase();
    ASSERT_TRUE(texts.Valid());
    // These keys must exist before the scripts are read; otherwise valid references would be
    // reported along with the mistyped one.
    for (const char* key : {"KeeperGreeting", "KeeperAsk", "ChoiceStory", "ChoiceLamp", "Keeper Story"})
    {
        texts->SetText(key, "a line");
    }
    const struct
    {
        const char* file;
        std::vector<std::string> said;
    } kRows[] = {
        {"keeper-cut.txt",
         {"Dialog script keeper-cut.txt, line 6: the link \"[[<ref ChoiceStory>|stor\" is not closed with \"]]\""}},
        {"keeper-typo.txt",
         {"Dialog script keeper-typo.txt, line 2: the text key \"KeuperGreeting\" does not exist",
          "Dialog script keeper-typo.txt, line 3: the node \"choises\" does not exist"}},
    };
    for (const auto& row : kRows)
    {
        SCOPED_TRACE(row.file);
        const std::string script = ReadWholeFile(std::string(TVR_TEST_DATA_DIR) + "/" + row.file);
        // Stops on a test file that could not be read or is empty, which would otherwise look like
        // a script without the expected problems.
        ASSERT_FALSE(script.empty());
        Tvr::Test::LogCapture log;
        const uint64_t before = GetFileProblemCount();
        // Each round parses the same file again under the same path. The problem count must still
        // rise by the number of expected messages, 1 or 2, and not by that number for each round.
        for (int read = 0; read < 3; ++read)
        {
            mDialog->SetDialogText(Script(row.file, script));
            mDialog->ProcessText();
        }
        const std::vector<std::string> lines = log.Messages();
        EXPECT_EQ(GetFileProblemCount(), before + row.said.size()) << ::testing::PrintToString(lines);
        for (const std::string& said : row.said)
        {
            // Searches the captured lines for each message and wants exactly one hit, so both a
            // missing report and a repeated one fail.
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& line) { return line.find(said) != std::string::npos; }),
                      1)
                << said;
        }
    }

    // The sample's own script, whole, says nothing.
    const std::string keeper = ReadWholeFile(std::string(TVR_TEST_DATA_DIR) + "/../../../examples/sample-game/Keeper.txt");
    ASSERT_FALSE(keeper.empty());
    // Adds the remaining keys for the whole script; those set at the top of the test are still in
    // the database.
    texts->SetText("KeeperNightfall", "a line");
    texts->SetText("KeeperStory", "a line");
    texts->SetText("KeeperLamp", "a line");
    // Taken again, because the two damaged scripts above have already raised the count.
    const uint64_t before = GetFileProblemCount();
    Parse(keeper);
    EXPECT_EQ(GetFileProblemCount(), before);
}

// Covers three moments of a script's life: a jump before the text is there, a replacement while
// the dialog is running, and a change that arrives after the component is gone.
TEST_F(DialogFlowTest, AJumpWhileTheScriptLoadsWaitsForItAndChangesReparse)
{
    // Registered but not loaded yet, as a scene read before its script has arrived leaves it.
    Handle<TextAsset> asset = mRoot->GetAssetDatabase()->CreateAsset<TextAsset>("late.txt");
    mDialog->SetDialogText(asset);
    EXPECT_FALSE(mDialog->ScriptReady());
    // There are no blocks to look the label up in yet, so it has to be remembered. The dialog
    // counts as running while it waits, although NextBlock has nothing to give.
    mDialog->JumpToLabel("second");
    EXPECT_TRUE(mDialog->IsRunning());
    EXPECT_FALSE(mDialog->NextBlock(mObject));

    const std::string text = ":: first\nOne\n:: second\nTwo\n:: third\nThree";
    asset->DecodeRawData(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
    // Decoding new bytes does not reach the component by itself; it hears of the change through
    // the event that is delivered when the queue is fired on the next line.
    mRoot->GetAssetDatabase()->NotifyAssetChanged(Handle<Asset>(asset.Get()));
    mRoot->GetEventManager()->FireQueuedEvents();
    EXPECT_EQ(Text(mDialog->GetInfoText()), "3 blocks");
    // The remembered label "second" is now resolved to its index, 1.
    EXPECT_EQ(mDialog->GetPendingBlock(), 1);
    EXPECT_EQ(Step(), "second");

    // Replaced at run time: parsed again, and the dialog goes on from the same index.
    const std::string replaced = ":: a\nA\n:: b\nB\n[C]\nC";
    asset->DecodeRawData(reinterpret_cast<const uint8_t*>(replaced.data()), static_cast<int>(replaced.size()));
    mRoot->GetAssetDatabase()->NotifyAssetChanged(Handle<Asset>(asset.Get()));
    mRoot->GetEventManager()->FireQueuedEvents();
    // The position is kept by index and not by label: block 1 was "second" and is now "b", so the
    // current text changes from "Two" to "B".
    EXPECT_EQ(mDialog->GetCurrentBlock(), 1);
    EXPECT_EQ(Text(mDialog->GetCurrentBlockText()), "B");
    EXPECT_EQ(Step(), "C");

    // The receiver outlives its component harmlessly.
    const Handle<DialogFlowComponent::TextChangedEventReceiver> receiver = mDialog->GetReceiver();
    // The handle taken above keeps the receiver alive while the component is removed from its
    // object; the fixture's handle is cleared too, so that it does not hold on to the component.
    mObject->RemoveComponent(Handle<GameComponent>(mDialog.Get()));
    mDialog.Clear();
    mRoot->GetAssetDatabase()->NotifyAssetChanged(Handle<Asset>(asset.Get()));
    mRoot->GetEventManager()->FireQueuedEvents();
    // The receiver still answers for the asset's id after an event has reached it without a
    // component.
    EXPECT_EQ(receiver->GetEventIdentifier(), asset->GetUniqueID());
}

// Writes a component, reads it into a second one and compares, then reads two hand-built archives
// with a different layout.
TEST_F(DialogFlowTest, TheArchiveKeepsPathReferencesSlotsAndLibrariesButNoBlockEdits)
{
    Script("talk.txt", ":: start\nHello.\n[[Bye]]\n:: Bye\nBye.");
    Handle<Archive> archive = NewArchive();
    {
        Handle<DialogFlowComponent> written = MakeComponent<DialogFlowComponent>(mPool);
        written->SetDialogText(mRoot->GetAssetDatabase()->GetAsset<TextAsset>("talk.txt"));
        written->GetTargetTextBox()->SetValue(0x10);
        written->GetClickToContinue()->SetValue(0x11);
        // The first slot has both a text object and a choice object; the second has a text object
        // and a null choice.
        written->GetChoiceObjects().push_back({GameObjectReference::CreateMonitoredReference(0x20, mPool),
                                               GameObjectReference::CreateMonitoredReference(0x21, mPool)});
        written->GetChoiceObjects().push_back({GameObjectReference::CreateMonitoredReference(0x22, mPool), {}});
        written->GetActionLibraries().push_back(GameObjectReference::CreateMonitoredReference(0x30, mPool));
        written->GetActionLibraries().push_back(GameObjectReference::CreateMonitoredReference(0x31, mPool));
        // Changes the parsed blocks but not the asset, to show below that such edits do not travel
        // with the archive.
        written->SetBlockText(0, "Edited");
        written->AddBlock("Extra", "extra", nullptr);
        EXPECT_TRUE(written->IsEdited());
        written->Serialize(archive, -1, true);
        // DTXT is 9 bytes, the 8 characters of "talk.txt" and the closing zero. The second DTBE
        // has no OPMR because its choice reference is null, and nothing in the outline holds the
        // edited blocks.
        EXPECT_EQ(OutlineEntry(*archive.Get(), 0),
                  "DGFL(1)[DBOX(8) CTCO(8) DTXT(9) DTBO(4)[DTBE(1)[OPTX(8) OPMR(8)] DTBE(1)[OPTX(8)]] "
                  "DLBL(4)[DLIB(8) DLIB(8)]]");
    }
    Handle<DialogFlowComponent> read = MakeComponent<DialogFlowComponent>(mPool);
    read->Deserialize(archive, 0);
    EXPECT_EQ(read->GetTargetTextBox()->GetValue(), 0x10u);
    EXPECT_EQ(read->GetClickToContinue()->GetValue(), 0x11u);
    ASSERT_EQ(read->GetChoiceObjects().size(), 2u);
    EXPECT_EQ(read->GetChoiceObjects()[0].choiceObject->GetValue(), 0x21u);
    EXPECT_EQ(read->GetChoiceObjects()[1].textObject->GetValue(), 0x22u);
    EXPECT_FALSE(read->GetChoiceObjects()[1].choiceObject.Valid());
    ASSERT_EQ(read->GetActionLibraries().size(), 2u);
    EXPECT_EQ(read->GetActionLibraries()[1]->GetValue(), 0x31u);
    // The script is read again: the edits are gone.
    ASSERT_EQ(read->GetBlocks().size(), 2u);
    EXPECT_EQ(Text(read->GetBlocks()[0].text), "Hello.");
    // The archive was written with the play flag and BytesOf writes without it, so equal bytes
    // show both that nothing was lost in reading and that the flag makes no difference here.
    EXPECT_EQ(BytesOf(*read.Get()), EncodeArchive(archive));

    // The older form: one library directly under the entry; "none" and missing children leave defaults.
    Handle<Archive> older = NewArchive();
    const int entry = older->AddValue(MakeTypeID("DGFL"), -1, uint8_t{0});
    // The length 5 counts the closing zero of "none".
    older->Add(MakeTypeID("DTXT"), entry, "none", 5, true);
    older->AddValue(MakeTypeID("DLIB"), entry, uint64_t{0x44});
    Handle<DialogFlowComponent> legacy = MakeComponent<DialogFlowComponent>(mPool);
    legacy->Deserialize(older, entry);
    EXPECT_FALSE(legacy->GetDialogText().Valid());
    EXPECT_EQ(legacy->GetTargetTextBox()->GetValue(), 0u);
    ASSERT_EQ(legacy->GetActionLibraries().size(), 1u);
    EXPECT_EQ(legacy->GetActionLibraries()[0]->GetValue(), 0x44u);
    // Writing always uses the newer form: the library moves under a DLBL list, the null script is
    // "none" again at 5 bytes, and there is no DTBO because there are no slots.
    EXPECT_EQ(OutlineOf(*legacy.Get(), false), "DGFL(1)[DBOX(8) CTCO(8) DTXT(5) DLBL(4)[DLIB(8)]]");

    // A 'DLIB' without data is library 0.
    Handle<Archive> empty = NewArchive();
    const int bare = empty->AddValue(MakeTypeID("DGFL"), -1, uint8_t{0});
    empty->Add(MakeTypeID("DLIB"), bare, nullptr, 0, true);
    legacy->Deserialize(empty, bare);
    // The same component is read into a second time, so a size of 1 also shows that reading
    // replaces the earlier library and does not add to it.
    ASSERT_EQ(legacy->GetActionLibraries().size(), 1u);
    EXPECT_EQ(legacy->GetActionLibraries()[0]->GetValue(), 0u);
}
#ifdef TVR_EDITOR_BUILD
// Edits the component the way an inspector does: take a copy of the fields, change it, pass it to
// UpdateInfo and free the copy.
TEST_F(DialogFlowTest, FieldsShowTheScriptAndEditSlotsAndLibraries)
{
    Script("fields.txt", ":: one\nA\n:: two\nB");
    Handle<GameObject> box = AddObject("Box", 0x6001);
    Handle<GameObject> slotText = AddObject("Slot text", 0x6002);
    const StructDescription& description = *mDialog->Describe();
    FieldInstance* fields = mDialog->GetInfo(true);
    ASSERT_NE(fields, nullptr);
    // The copy owns its texts: the edit's path is put in for the update and the copy's own put back.
    FieldInstance* path = FindField(fields, description, MakeTypeID("DTXT"));
    const char* ownPath = path->value.text;
    path->value.text = "fields.txt";
    // Fields carry an object's runtime id, while the component stores its persistent identifier,
    // so box comes back as 0x6001 below.
    FindField(fields, description, MakeTypeID("DBOX"))->value.objectID = static_cast<int64_t>(box->GetUniqueID());
    FieldInstance* texts = FindField(fields, description, MakeTypeID("OPTX"));
    FieldInstance* choices = FindField(fields, description, MakeTypeID("OPMR"));
    FieldInstance* libraries = FindField(fields, description, MakeTypeID("DLIB"));
    // Two entries are written below, so the array must have room for them.
    ASSERT_GE(texts->entryCapacity, 2);
    texts->entryCount = 2;
    texts->value.entries[0].value.objectID = static_cast<int64_t>(slotText->GetUniqueID());
    // -1 stands for no object; the component turns it into a reference with the value 0.
    texts->value.entries[1].value.objectID = -1;
    texts->modified = true;
    // One choice against two texts: the number of text rows sets the number of slots, and the
    // second slot is left without a choice object. This list is not marked as modified; the mark
    // on the texts is enough for both.
    choices->entryCount = 1;
    choices->value.entries[0].value.objectID = static_cast<int64_t>(box->GetUniqueID());
    libraries->entryCount = 1;
    libraries->value.entries[0].value.objectID = static_cast<int64_t>(box->GetUniqueID());
    libraries->modified = true;
    mDialog->UpdateInfo(fields);
    // Must come before the copy is freed, since the literal put in for the update is not memory
    // the copy owns.
    path->value.text = ownPath;
    FreeDuplicatedFields(fields, description);

    EXPECT_EQ(Text(mDialog->GetInfoText()), "2 blocks");
    EXPECT_EQ(mDialog->GetTargetTextBox()->GetValue(), 0x6001u);
    ASSERT_EQ(mDialog->GetChoiceObjects().size(), 2u);
    EXPECT_EQ(mDialog->GetChoiceObjects()[0].textObject->GetValue(), 0x6002u);
    EXPECT_EQ(mDialog->GetChoiceObjects()[0].choiceObject->GetValue(), 0x6001u);
    EXPECT_EQ(mDialog->GetChoiceObjects()[1].textObject->GetValue(), 0u);
    EXPECT_FALSE(mDialog->GetChoiceObjects()[1].choiceObject.Valid());
    ASSERT_EQ(mDialog->GetActionLibraries().size(), 1u);

    // Asked for without a copy, so unlike the duplicated fields this one is not freed here.
    FieldInstance* shown = mDialog->GetInfo(false);
    EXPECT_STREQ(FindField(shown, description, MakeTypeID("DTXT"))->value.text, "fields.txt");
    EXPECT_STREQ(FindField(shown, description, MakeTypeID("INFO"))->value.text, "2 blocks");
    EXPECT_EQ(FindField(shown, description, MakeTypeID("OPTX"))->entryCount, 2);
    EXPECT_EQ(FindField(shown, description, MakeTypeID("OPMR"))->value.entries[1].value.objectID, -1);

    // Fewer rows cut the slots; an empty path keeps the script.
    FieldInstance* edit = mDialog->GetInfo(true);
    FieldInstance* editPath = FindField(edit, description, MakeTypeID("DTXT"));
    const char* editOwnPath = editPath->value.text;
    editPath->value.text = "";
    FieldInstance* fewer = FindField(edit, description, MakeTypeID("OPTX"));
    // Cutting the text rows from 2 to 1 removes the second slot as a whole.
    fewer->entryCount = 1;
    fewer->modified = true;
    mDialog->UpdateInfo(edit);
    editPath->value.text = editOwnPath;
    FreeDuplicatedFields(edit, description);
    EXPECT_EQ(mDialog->GetChoiceObjects().size(), 1u);
    EXPECT_EQ(mDialog->GetBlocks().size(), 2u);
}

// Claims five entries more than each array has, while the entries that do exist are all valid, so
// reading beyond the capacity is the one thing that can go wrong.
TEST_F(DialogFlowTest, AnEditClaimingMoreEntriesThanTheArraysHoldStopsAtTheirCapacity)
{
    Handle<GameObject> box = AddObject("Box", 0x6101);
    const StructDescription& description = *mDialog->Describe();
    FieldInstance* fields = mDialog->GetInfo(true);
    ASSERT_NE(fields, nullptr);
    for (const int32_t id : {MakeTypeID("OPTX"), MakeTypeID("OPMR"), MakeTypeID("DLIB")})
    {
        FieldInstance* list = FindField(fields, description, id);
        for (int i = 0; i < list->entryCapacity; ++i)
        {
            list->value.entries[i].value.objectID = static_cast<int64_t>(box->GetUniqueID());
        }
        list->entryCount = list->entryCapacity + 5;
        list->modified = true;
    }
    mDialog->UpdateInfo(fields);
    FreeDuplicatedFields(fields, description);
    const size_t capacity = DialogFlowComponent::kMaxRepeated;
    ASSERT_EQ(mDialog->GetChoiceObjects().size(), capacity);
    // Looks at the last slot, which shows that the final entry within the capacity was still
    // taken.
    EXPECT_EQ(mDialog->GetChoiceObjects().back().choiceObject->GetValue(), 0x6101u);
    ASSERT_EQ(mDialog->GetActionLibraries().size(), capacity);
    EXPECT_EQ(mDialog->GetActionLibraries().back()->GetValue(), 0x6101u);
}
#endif

// The blocks written back as script text parse to the same blocks: labels, actions, texts over several
// lines, assignments, both forms of choices and jumps with each comparison or none; an edited text is kept.
TEST_F(DialogFlowTest, ComposedScriptParsesToTheSameBlocks)
{
    const std::string script = "Before any label\n"
                               ":: start\n"
                               "[score = score + 1]\n"
                               "First line\n"
                               "second line\n"
                               "[[Go on|next]]\n"
                               "[[next]]\n"
                               "[Wave]\n"
                               "<ref KeeperStory>\n"
                               "[score = 2 -> next]\n"
                               "[score != 2 -> next]\n"
                               "[score > 2 -> next]\n"
                               "[score < 2 -> next]\n"
                               "[score >= 2 -> next]\n"
                               "[score <= 2 -> next]\n"
                               "[-> next]\n"
                               ":: next\n"
                               "[not a command\n"
                               "Bye\n";
    // Turns blocks into text with their names, texts, assignments, choices and links, comparison
    // codes included, so two parses can be compared as strings. Whether a block ends the flow is
    // not part of it.
    const auto dump = [](const std::vector<DialogFlowComponent::DialogBlock>& blocks)
    {
        std::string out;
        for (const DialogFlowComponent::DialogBlock& block : blocks)
        {
            out += "label " + Text(block.label) + " action " + Text(block.actionName) + " text " + Text(block.text);
            for (const auto& assignment : block.assignments)
            {
                out += " set " + Text(assignment.name) + "=" + Text(assignment.expression);
            }
            for (const auto& option : block.options)
            {
                out += " option " + Text(option.text) + "|" + Text(option.label);
            }
            for (const auto& link : block.links)
            {
                out += " link " + Text(link.condition.left) + std::to_string(link.condition.comparison) +
                       Text(link.condition.right) + ">" + Text(link.label);
            }
            out += "\n";
        }
        return out;
    };
    Parse(script);
    const std::string parsed = dump(mDialog->GetBlocks());
    // Text before the first header forms a block of its own when a header follows, so the indices
    // are 0 the opening text, 1 "start", 2 "Wave" and 3 "next".
    ASSERT_EQ(4u, mDialog->GetBlocks().size());
    // Six links with a comparison and one without; a smaller number would mean that some forms
    // were read as text and not tested.
    ASSERT_EQ(7u, mDialog->GetBlocks()[2].links.size());
    // The script is composed in full before Parse runs, so replacing the blocks cannot disturb it.
    Parse(mDialog->ComposeScript());
    EXPECT_EQ(parsed, dump(mDialog->GetBlocks()));

    mDialog->SetBlockText(1, "Edited\nover two lines");
    // Taken after the edit and before the reparse, so it is the edited state that has to survive
    // the way through text.
    const std::string edited = dump(mDialog->GetBlocks());
    Parse(mDialog->ComposeScript());
    EXPECT_EQ(edited, dump(mDialog->GetBlocks()));
    // Checks the edit by itself as well; its line break must come back as part of one block's
    // text.
    EXPECT_EQ("Edited\nover two lines", Text(mDialog->GetBlocks()[1].text));
}
} // namespace
} // namespace Tvr::Test
