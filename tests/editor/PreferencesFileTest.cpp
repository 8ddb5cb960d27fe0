// The editor's preferences file on the editor instance: the bytes a first start writes, a round trip,
// damaged files and chunks, the account (its token only in the credential store), and the window placement.
#include "editor/shell/PreferencesFile.h"
#include "editor/interface/EditorInterface.h"
#include "editor/windows/CredentialStore.h"
#include "editor/windows/ShakedownHarness.h"
#include "editor/windows/WindowPlacement.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "platform/HostServices.h"
#include "tests/editor/EditorInstanceFixture.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace Tvr::Test
{
namespace
{
// One top-level chunk as a test spells it out. The blob is the exact payload, so a text value has
// to bring its own terminating zero byte.
struct Chunk
{
    const char* type;
    std::string blob;
};

// Copies the value in the machine's own byte order, unlike PutU32, which fixes the order itself.
// The two agree on a little-endian machine.
std::string Int32Blob(int32_t value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

// Appends the value low byte first whatever the machine: 1 becomes 01 00 00 00.
void PutU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// Low half first, then the high half, which together give eight little-endian bytes.
void PutU64(std::string& out, uint64_t value)
{
    PutU32(out, static_cast<uint32_t>(value));
    PutU32(out, static_cast<uint32_t>(value >> 32));
}

// The first letter lands in the top byte, so "PSUM" is 0x5053554D, and PutU32 then stores it as
// the bytes "MUSP". The casts through unsigned char keep a letter of 0x80 or above from spreading
// its sign into the other bytes.
uint32_t TypeOf(const char* letters)
{
    return (static_cast<uint32_t>(static_cast<unsigned char>(letters[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(letters[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(letters[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(letters[3]));
}

// The archive bytes of top-level chunks, written out field by field (not through the archive).
std::string ArchiveBytes(const std::vector<Chunk>& chunks)
{
    // The header is 16 bytes: the four letters, the number 1, the chunk count and a zero. One
    // 32-byte record per chunk follows, then the data, so with two chunks the data starts at 16 +
    // 2 * 32 = 80.
    std::string out = "RAZQ";
    PutU32(out, 1);
    PutU32(out, static_cast<uint32_t>(chunks.size()));
    PutU32(out, 0);
    // Collected apart from the records, because the whole table comes before the first blob. Its
    // length so far is the offset of the next blob.
    std::string data;
    for (size_t i = 0; i < chunks.size(); ++i)
    {
        PutU32(out, TypeOf(chunks[i].type));
        PutU32(out, static_cast<uint32_t>(i));
        PutU32(out, 0xFFFFFFFFu);
        // Four filler bytes bring the record to 16 bytes, so the two 64-bit fields after them sit
        // on a multiple of 8.
        out += std::string(4, '\xEF');
        // The offset counts from the start of the data, not of the file: the first chunk has
        // offset 0.
        PutU64(out, data.size());
        // The length leaves out the padding; a reader learns from it where the value really ends.
        PutU64(out, chunks[i].blob.size());
        data += chunks[i].blob;
        // Pads the blob to a multiple of 8. The outer % 8 matters for a blob that already fits: a
        // length of 5 gets 3 bytes, while 8 or 0 gets none instead of 8.
        data += std::string((8 - chunks[i].blob.size() % 8) % 8, '\xEF');
    }
    return out + data;
}

// The preferences' checksum chunk over the chunks after it, computed here from its description: FNV-1a 64 over
// each chunk's type, parent (-1 at the top level) and length, little-endian, and its bytes.
Chunk ChecksumOf(const std::vector<Chunk>& chunks)
{
    // The FNV-1a 64 starting value. The hash runs on through all the chunks, so their order counts
    // too.
    uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](const std::string& bytes)
    {
        for (const char c : bytes)
        {
            // Xor first, then multiply, which is what makes it the 1a variant; the product wraps
            // modulo 2^64. Without the cast a byte such as 0xEF would be sign-extended and change
            // the upper bits as well.
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        }
    };
    for (const Chunk& chunk : chunks)
    {
        // These 16 bytes are the hashed part of the record. The chunk's number, its offset and the
        // padding stay out of the sum.
        std::string fields;
        PutU32(fields, TypeOf(chunk.type));
        PutU32(fields, 0xFFFFFFFFu);
        PutU64(fields, chunk.blob.size());
        mix(fields);
        mix(chunk.blob);
    }
    std::string blob;
    PutU64(blob, hash);
    return {"PSUM", blob};
}

// The pane chunks in the order they are written. Index i here belongs to mPaneOpen[i] and
// mValues.paneOpen[i], so the three must keep the same order: 3 is "SNAP" and 14 is "NETW".
constexpr const char* kPanes[] = {"STAG", "INSP", "PROJ", "SNAP", "TOOL", "OBJS", "LAYR", "VARS",
                                  "PSET", "TXDB", "LIST", "DBUG", "CHAN", "APAL", "NETW"};
} // namespace

// Binds a PreferenceValues to the fixture's own members. A test changes a member to play the
// running editor, calls the preferences functions, and looks at the same member to see what a read
// did. The callbacks work the same way, on mWindow, mPlacementReads and mToggles.
class PreferencesFileTest : public EditorInstanceTest
{
protected:
    void SetUp() override
    {
        EditorInstanceTest::SetUp();
        MakeTestFolder("tvr-prefs");
        // Built from mFolder, so it has to come after MakeTestFolder.
        mPath = PreferencesFilePath(mFolder.string() + "/");

        for (size_t i = 0; i < kPreferencePaneIds.size(); ++i)
        {
            // Pointers, not copies: a read writes straight into mPaneOpen. The array's 15 entries
            // must cover all of kPreferencePaneIds.
            mValues.paneOpen[i] = &mPaneOpen[i];
        }
        mValues.colorScheme = &mColorScheme;
        mValues.lastProjectPath = &mLastProject;
        mValues.browseFolder = &mBrowseFolder;
        mValues.playInFullScreen = &mPlayInFullScreen;
        mValues.showFps = &mShowFps;
        // Captures the fixture, so mWindow is taken as it is at the moment of writing, not as it
        // was in SetUp.
        mValues.writeWindowPlacement = [this](Archive& archive) { WriteWindowPlacement(archive, mWindow); };
        mValues.readWindowPlacement = [this](const Archive& archive)
        {
            // Counted so that a test can tell a placement that was never asked for from one that
            // was read and happened to match.
            ++mPlacementReads;
            return ReadWindowPlacement(archive, mWindow);
        };
        mValues.setMenuToggle = [this](const char* name, bool state) { mToggles.emplace_back(name, state); };
    }
    // A file that can't be opened gives an empty string, so a missing and an empty file look alike
    // here. The stream buffer iterator takes the bytes unchanged, where formatted reading would
    // skip white space.
    std::string FileBytes() const
    {
        std::ifstream file(mPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    void WriteFileBytes(const std::string& bytes) const
    {
        std::ofstream file(mPath, std::ios::binary | std::ios::trunc);
        file << bytes;
    }
    std::string ClientId() const { return GetAnalyticsClientId(); }
    // Reads the account into strings that outlive the returned pointers. A null pointer turns into
    // an empty string, which lets the tests compare a signed-out account with "". Either output
    // may be left out.
    bool SignedIn(std::string* token = nullptr, std::string* email = nullptr) const
    {
        bool signedIn = false;
        const char* t = nullptr;
        const char* e = nullptr;
        GetAccountCredentials(signedIn, t, e);
        if (token != nullptr)
        {
            *token = t != nullptr ? t : "";
        }
        if (email != nullptr)
        {
            *email = e != nullptr ? e : "";
        }
        return signedIn;
    }

    std::string mPath;
    MemoryCredentialStore mStore;

    // A mixture of open and closed, so that flags written to the wrong pane or all alike show up
    // in the byte comparison.
    bool mPaneOpen[15] = {true,  true,  true,  false, true,  true, true, true,
                          false, false, false, false, false, true, false};
    int32_t mColorScheme = 2;
    std::string mLastProject;
    std::string mBrowseFolder;
    bool mPlayInFullScreen = true;
    bool mShowFps = false;
    // Width, height, x and y, in the order of the 'SEWW', 'SEWH', 'SEWX' and 'SEWY' chunks.
    WindowPlacement mWindow{1280, 720, 40, 30};
    int mPlacementReads = 0;
    std::vector<std::pair<std::string, bool>> mToggles;
    PreferenceValues mValues;
};

TEST_F(PreferencesFileTest, AFirstStartWritesEveryChunkInOrderAndAsksForTheDefaultLayout)
{
    // True asks the caller for the default layout. With no file to read, the placement callback
    // must not run.
    EXPECT_TRUE(InitPreferencesFile(mPath, mValues, &mStore));
    EXPECT_EQ(0, mPlacementReads);

    const std::string id = ClientId();
    // Ten digits, a dot and ten digits: 21 characters, or 22 bytes in the file with the
    // terminator.
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9]{10}\\.[0-9]{10}"))) << id;
    std::vector<Chunk> expected = {
        {"SEWW", Int32Blob(1280)}, {"SEWH", Int32Blob(720)}, {"SEWX", Int32Blob(40)}, {"SEWY", Int32Blob(30)}};
    for (size_t i = 0; i < 15; ++i)
    {
        expected.push_back({kPanes[i], std::string(1, mPaneOpen[i] ? '\1' : '\0')});
    }
    expected.push_back({"COLR", Int32Blob(2)});
    // An empty path is still written, as a chunk holding just its terminator.
    expected.push_back({"LPRJ", std::string(1, '\0')});
    expected.push_back({"LBRF", std::string(1, '\0')});
    expected.push_back({"ACID", id + std::string(1, '\0')});
    expected.push_back({"PLFS", std::string(1, '\1')});
    expected.push_back({"SFPS", std::string(1, '\0')});
    // Signed out: the flag alone is written, with no 'ACCU' chunk after it.
    expected.push_back({"ACCD", std::string(1, '\0')});
    // The checksum is computed over the 26 chunks listed so far and then put in front, so it does
    // not cover itself. Adding a chunk to the list after this line would make it wrong.
    expected.insert(expected.begin(), ChecksumOf(expected));
    // Compared inside EXPECT_TRUE, so a mismatch reports a plain false instead of printing both
    // binary strings.
    EXPECT_TRUE(ArchiveBytes(expected) == FileBytes());

    // The next start reads that file: no new identifier, the layout as saved.
    EXPECT_FALSE(InitPreferencesFile(mPath, mValues, &mStore));
    EXPECT_EQ(id, ClientId());
}

TEST_F(PreferencesFileTest, WrittenValuesComeBackAndTheTokenStaysOutOfTheFile)
{
    const std::string token = "tok-7f3a9c-secret";
    mColorScheme = 1;
    mLastProject = "/home/author/Lighthouse";
    mBrowseFolder = "/home/author/Exports";
    mPlayInFullScreen = false;
    mShowFps = true;
    std::fill(std::begin(mPaneOpen), std::end(mPaneOpen), false);
    // One pane in the middle and the last one, which would reveal a shifted index or a loop that
    // stops too early.
    mPaneOpen[3] = mPaneOpen[14] = true;
    // A negative x is ordinary for a window partly off the left edge and has to survive the signed
    // 32-bit chunk.
    mWindow = {900, 600, -5, 12};
    StartAnalytics("0123456789.0000000042");
    SetAccountCredentials(true, token.c_str(), "author@example.org");
    WritePreferencesFile(mPath, mValues, &mStore);

    const std::string bytes = FileBytes();
    EXPECT_EQ(std::string::npos, bytes.find(token));
    EXPECT_EQ(std::string::npos, bytes.find("ACCK"));
    // A chunk type is stored low byte first, so 'ACCK' would appear in the file backwards. Both
    // spellings are searched.
    EXPECT_EQ(std::string::npos, bytes.find("KCCA"));
    std::string stored;
    ASSERT_TRUE(mStore.Load(stored));
    EXPECT_EQ(token, stored);

    // Everything changes in the running editor, then the file is read again.
    mColorScheme = 2;
    mLastProject.clear();
    mBrowseFolder.clear();
    mPlayInFullScreen = true;
    mShowFps = false;
    std::fill(std::begin(mPaneOpen), std::end(mPaneOpen), true);
    mWindow = {};
    // Signed out in memory while the store keeps its token: the sign-in seen after the read must
    // come from the file's flag and e-mail together with the stored token.
    SetAccountCredentials(false, nullptr, nullptr);
    StartAnalytics("9999999999.9999999999");

    ASSERT_TRUE(ReadPreferencesFile(mPath, mValues, &mStore));
    EXPECT_EQ(1, mColorScheme);
    EXPECT_EQ("/home/author/Lighthouse", mLastProject);
    EXPECT_EQ("/home/author/Exports", mBrowseFolder);
    EXPECT_FALSE(mPlayInFullScreen);
    EXPECT_TRUE(mShowFps);
    for (size_t i = 0; i < 15; ++i)
    {
        EXPECT_EQ(i == 3 || i == 14, mPaneOpen[i]) << kPanes[i];
    }
    EXPECT_EQ(1, mPlacementReads);
    EXPECT_EQ(900, mWindow.width);
    EXPECT_EQ(-5, mWindow.x);
    EXPECT_EQ("0123456789.0000000042", ClientId());
    // The whole list is compared: a read reports the two toggles once each, in this order, and the
    // write before it reported none.
    const std::vector<std::pair<std::string, bool>> toggles = {{"Play In Full Screen", false}, {"Show FPS", true}};
    EXPECT_EQ(toggles, mToggles);
    std::string readToken;
    std::string email;
    EXPECT_TRUE(SignedIn(&readToken, &email));
    EXPECT_EQ(token, readToken);
    EXPECT_EQ("author@example.org", email);

    // Signing out removes the stored token at the next write.
    SetAccountCredentials(false, nullptr, nullptr);
    WritePreferencesFile(mPath, mValues, &mStore);
    EXPECT_FALSE(mStore.Load(stored));
}

TEST_F(PreferencesFileTest, AnUnreadableFileKeepsTheValuesMakesANewIdAndIsRewritten)
{
    WritePreferencesFile(mPath, mValues, &mStore);
    const std::string good = FileBytes();
    std::string wrongMagic = good;
    // One wrong letter at the start, with everything behind it intact.
    wrongMagic[0] = 'X';
    // The cuts fall in different parts of the layout. 16 bytes are the header alone; 100 bytes end
    // inside the third record, which spans 80 to 112; the last cut leaves the table whole but
    // takes away data it points to. "missing" and "empty" share the same bytes and differ in
    // whether a file is created at all.
    const std::pair<const char*, std::string> cases[] = {{"missing", ""},
                                                         {"empty", ""},
                                                         {"header only", good.substr(0, 16)},
                                                         {"cut in the table", good.substr(0, 100)},
                                                         {"cut in the data", good.substr(0, good.size() - 20)},
                                                         {"wrong magic", wrongMagic}};
    for (const auto& [what, bytes] : cases)
    {
        SCOPED_TRACE(what);
        std::filesystem::remove(mPath);
        if (std::string(what) != "missing")
        {
            WriteFileBytes(bytes);
        }
        // A known identifier, so that a freshly made one can be told from it below.
        StartAnalytics("0000000001.0000000001");
        mColorScheme = 7;
        mLastProject = "/kept";
        mPaneOpen[0] = false;
        mPaneOpen[1] = true;

        // Each of these files counts as a first start: true is returned and the members stay as
        // set just above.
        EXPECT_TRUE(InitPreferencesFile(mPath, mValues, &mStore));
        EXPECT_EQ(7, mColorScheme);
        EXPECT_EQ("/kept", mLastProject);
        EXPECT_FALSE(mPaneOpen[0]);
        EXPECT_TRUE(mPaneOpen[1]);
        EXPECT_EQ(0, mPlacementReads);
        const std::string id = ClientId();
        EXPECT_NE("0000000001.0000000001", id);

        // Rewritten at once with the values of the moment, so the next start reads it.
        mColorScheme = 0;
        EXPECT_TRUE(ReadPreferencesFile(mPath, mValues, &mStore));
        EXPECT_EQ(7, mColorScheme);
        EXPECT_EQ(id, ClientId());
        // The successful read above raised the counter, and the next round expects it to be 0
        // again.
        mPlacementReads = 0;
    }
}

// One changed bit anywhere in the file (a pane's flag as much as a chunk's type or a record) either changes
// nothing read or makes the whole file damaged: said, nothing of it used, and a new one written. A file from
// before checksums is still read.
TEST_F(PreferencesFileTest, AFileWithAChangedBitIsSaidAndNotUsed)
{
    // Static because the callback below captures nothing and can reach only such variables. They
    // keep their values between calls, so each round sets the count back before reading.
    static int sTold = 0;
    static std::string sKept;
    mValues.tellDamaged = [](const std::string& kept)
    {
        ++sTold;
        sKept = kept;
    };
    mLastProject = "/projects/quest";
    WritePreferencesFile(mPath, mValues, &mStore);
    const std::string good = FileBytes();
    const std::vector<bool> open(std::begin(mPaneOpen), std::end(mPaneOpen));
    int damaged = 0;
    size_t lastDamaged = 0;
    for (size_t at = 0; at < good.size(); ++at)
    {
        SCOPED_TRACE(at);
        std::string flipped = good;
        // Flips the lowest bit of one byte, for example 'P' (0x50) to 'Q' (0x51). Since every byte
        // of the file takes its turn, the loop does as many reads as the file has bytes.
        flipped[at] ^= 0x01;
        WriteFileBytes(flipped);
        // Values the file would change if it were used.
        for (bool& pane : mPaneOpen)
        {
            // Every pane is turned to the opposite of the saved state. A used file has to turn
            // them all back, an unused one has to leave them all, so a partly applied file fails
            // in either branch.
            pane = !pane;
        }
        mLastProject = "/elsewhere";
        sTold = 0;
        // Either result is allowed for a given byte, but it has to be complete: refused, reported
        // once and nothing applied, or accepted, unreported and all saved values back.
        const bool read = ReadPreferencesFile(mPath, mValues, &mStore);
        if (!read)
        {
            ++damaged;
            lastDamaged = at;
            EXPECT_EQ(1, sTold);
            EXPECT_EQ("/elsewhere", mLastProject) << "nothing of a damaged file is used";
            EXPECT_FALSE(mPaneOpen[0] == open[0]);
        }
        else
        {
            EXPECT_EQ(0, sTold);
            EXPECT_EQ("/projects/quest", mLastProject);
            EXPECT_TRUE(std::equal(open.begin(), open.end(), std::begin(mPaneOpen)));
        }
        std::copy(open.begin(), open.end(), std::begin(mPaneOpen));
        mLastProject = "/projects/quest";
    }
    EXPECT_GT(damaged, static_cast<int>(good.size()) / 2) << "only padding may change unseen";

    // At start-up a damaged file is moved aside, kept whole, a new one written and the layout goes back to its
    // default.
    std::string flipped = good;
    // The last position the loop saw refused, so this file is known to count as damaged.
    flipped[lastDamaged] ^= 0x01;
    WriteFileBytes(flipped);
    sTold = 0;
    EXPECT_TRUE(InitPreferencesFile(mPath, mValues, &mStore));
    EXPECT_EQ(1, sTold);
    EXPECT_EQ(mPath + ".damaged", sKept);
    // This reads the newly written file, so the count must stay at 1.
    EXPECT_TRUE(ReadPreferencesFile(mPath, mValues, &mStore));
    EXPECT_EQ(1, sTold);
    {
        std::ifstream kept(mPath + ".damaged", std::ios::binary);
        EXPECT_EQ(flipped, std::string(std::istreambuf_iterator<char>(kept), {})) << "the damaged bytes are kept";
    }

    // A changed bit in the checksum chunk's own tag leaves a file without its checksum that no older editor
    // wrote: damaged, not an older file.
    for (size_t bit = 0; bit < 32; bit += 7)
    {
        SCOPED_TRACE(bit);
        std::string tag = good;
        // The tag is looked for in both byte orders, as the archive may store its letters
        // reversed.
        const size_t at = good.find("PSUM") != std::string::npos ? good.find("PSUM") : good.find("MUSP");
        ASSERT_NE(std::string::npos, at);
        tag[at + bit / 8] ^= static_cast<char>(1 << (bit % 8));
        WriteFileBytes(tag);
        sTold = 0;
        mLastProject = "/elsewhere";
        EXPECT_FALSE(ReadPreferencesFile(mPath, mValues, &mStore));
        EXPECT_EQ(1, sTold);
        EXPECT_EQ("/elsewhere", mLastProject);
    }
    mLastProject = "/projects/quest";
    // Sets the count to a known value; the last check of the test expects it unchanged, meaning
    // that the older file was not reported.
    sTold = 1;

    // A file without the checksum chunk (an older editor's) is read as it is.
    std::vector<Chunk> old = {{"PROJ", std::string(1, '\1')}, {"LPRJ", std::string("/old") + '\0'}};
    WriteFileBytes(ArchiveBytes(old));
    mPaneOpen[2] = false;
    EXPECT_TRUE(ReadPreferencesFile(mPath, mValues, &mStore));
    EXPECT_TRUE(mPaneOpen[2]);
    EXPECT_EQ("/old", mLastProject);
    EXPECT_EQ(1, sTold);
}

TEST_F(PreferencesFileTest, ChunksShorterThanTheirValueCountAsMissing)
{
    // The file ends right after the short 'ACID' (14 bytes and 2 of padding): reading its 22 bytes would run
    // off the end of the buffer.
    WriteFileBytes(ArchiveBytes({{"SEWW", "\x10\x02"},
                                 {"STAG", ""},
                                 {"INSP", "\x02"},
                                 {"PROJ", std::string(1, '\0')},
                                 {"COLR", "\x05"},
                                 {"PLFS", ""},
                                 {"SFPS", ""},
                                 {"ACCD", ""},
                                 {"ACID", "0123456789.012"}}));
    const std::string before = ClientId();
    mColorScheme = 3;
    // Opened beforehand, so that finding them closed afterwards is the work of the read. Pane 5
    // ('OBJS') has no chunk in this file at all.
    mPaneOpen[0] = true;
    mPaneOpen[2] = true;
    mPaneOpen[5] = true;

    // False: short chunks do not make the file unreadable, so the saved layout is kept and no
    // default one is asked for.
    EXPECT_FALSE(InitPreferencesFile(mPath, mValues, &mStore));
    EXPECT_FALSE(mPaneOpen[0]); // a pane chunk without its byte: closed, as when it is missing
    EXPECT_TRUE(mPaneOpen[1]);  // any byte but 0 opens
    EXPECT_FALSE(mPaneOpen[2]);
    EXPECT_FALSE(mPaneOpen[5]); // missing
    EXPECT_EQ(3, mColorScheme);
    // A pane without a usable chunk closes, but these settings keep the value they had, and the
    // toggle callback is not called for them.
    EXPECT_TRUE(mPlayInFullScreen);
    EXPECT_FALSE(mShowFps);
    EXPECT_TRUE(mToggles.empty());
    EXPECT_EQ(1280, mWindow.width); // short: kept
    EXPECT_FALSE(SignedIn());

    // The short identifier is replaced by a new one, which the next write stores.
    const std::string id = ClientId();
    EXPECT_NE(before, id);
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9]{10}\\.[0-9]{10}"))) << id;
    WritePreferencesFile(mPath, mValues, &mStore);
    // Searched with its terminator, so a shortened or longer identifier would not match.
    EXPECT_NE(std::string::npos, FileBytes().find(id + std::string(1, '\0')));
}

// The service may sign an account in without giving its e-mail: the account still comes back signed in.
TEST_F(PreferencesFileTest, ASignedInAccountWithAnEmptyEmailStaysSignedIn)
{
    // An empty e-mail is not the same as a missing one: the test after this shows that a file
    // without 'ACCU' leaves the account signed out even with the flag and a stored token.
    SetAccountCredentials(true, "tok-no-mail", "");
    WritePreferencesFile(mPath, mValues, &mStore);
    SetAccountCredentials(false, nullptr, nullptr);

    ASSERT_TRUE(ReadPreferencesFile(mPath, mValues, &mStore));
    std::string token;
    std::string email = "unread";
    EXPECT_TRUE(SignedIn(&token, &email));
    EXPECT_EQ("tok-no-mail", token);
    EXPECT_EQ("", email);
}

// Runs through the combinations of flag, token and e-mail. A token in the file wins over the one
// in the store; with any of the three parts missing the account stays signed out, and nothing of
// it is shown.
TEST_F(PreferencesFileTest, TheAccountNeedsTheFlagATokenAndAnEmail)
{
    struct Case
    {
        const char* what;
        std::vector<Chunk> chunks;
        const char* storedToken;
        bool signedIn;
        const char* token;
    };
    const Case cases[] = {
        {"no token anywhere", {{"ACCD", "\x01"}, {"ACCU", std::string("a@b.c", 6)}}, nullptr, false, ""},
        {"token in the store", {{"ACCD", "\x01"}, {"ACCU", std::string("a@b.c", 6)}}, "from-store", true, "from-store"},
        {"an earlier version's token in the file",
         {{"ACCD", "\x01"}, {"ACCK", std::string("from-file", 10)}, {"ACCU", std::string("a@b.c", 6)}},
         "from-store",
         true,
         "from-file"},
        {"no e-mail", {{"ACCD", "\x01"}}, "from-store", false, ""},
        {"no flag", {{"ACCU", std::string("a@b.c", 6)}}, "from-store", false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clears both places a token could linger in, so a case can't pass on what the one before
        // it left behind.
        SetAccountCredentials(false, nullptr, nullptr);
        mStore.Remove();
        if (c.storedToken != nullptr)
        {
            mStore.Store(c.storedToken);
        }
        WriteFileBytes(ArchiveBytes(c.chunks));
        // The read succeeds in all cases: an incomplete account is no reason to refuse the file.
        ASSERT_TRUE(ReadPreferencesFile(mPath, mValues, &mStore));
        std::string token;
        std::string email;
        EXPECT_EQ(c.signedIn, SignedIn(&token, &email));
        EXPECT_EQ(c.token, token);
        EXPECT_EQ(c.signedIn ? "a@b.c" : "", email);
    }

    // The token read from an old file moves into the store and out of the file.
    WriteFileBytes(ArchiveBytes({{"ACCD", "\x01"}, {"ACCK", std::string("old-token", 10)}, {"ACCU", "x@y.z"}}));
    // With the store empty, the token found there at the end can only have come from the file.
    mStore.Remove();
    ASSERT_TRUE(ReadPreferencesFile(mPath, mValues, &mStore));
    WritePreferencesFile(mPath, mValues, &mStore);
    EXPECT_EQ(std::string::npos, FileBytes().find("old-token"));
    std::string stored;
    EXPECT_TRUE(mStore.Load(stored));
    EXPECT_EQ("old-token", stored);
    EXPECT_NE(std::string::npos, FileBytes().find(std::string("x@y.z", 6)));
}

TEST_F(PreferencesFileTest, AFileThatCannotBeWrittenIsSkipped)
{
    const std::string path = (mFolder / "missing-folder" / "tavrel.prefs").string();
    // The same answer as on an ordinary first start: the failed write is not reported through the
    // result.
    EXPECT_TRUE(InitPreferencesFile(path, mValues, &mStore));
    EXPECT_FALSE(std::filesystem::exists(mFolder / "missing-folder"));
    // Nothing is left beside the file either.
    EXPECT_EQ(std::filesystem::directory_iterator(mFolder), std::filesystem::directory_iterator());
}

TEST(WindowPlacementTest, APlacementIsFittedIntoTheWorkArea)
{
    struct Case
    {
        const char* what;
        WindowPlacement in;
        WindowPlacement out;
    };
    // Work area: x 100..1100, y 50..850.
    const Case cases[] = {
        {"inside", {400, 300, 200, 100}, {400, 300, 200, 100}},
        {"past the right and bottom", {400, 300, 1000, 800}, {400, 300, 700, 550}},
        {"before the left and top", {400, 300, -2000, -10}, {400, 300, 100, 50}},
        {"larger than the area", {5000, 4000, 300, 300}, {1000, 800, 100, 50}},
        {"no size", {0, -3, 200, 100}, {1, 1, 200, 100}},
        {"far out", {400, 300, 2147483000, 2147483000}, {400, 300, 700, 550}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The area is passed as left, top, width and height, not as its right and bottom edges.
        const WindowPlacement fitted = FitPlacement(c.in, 100, 50, 1000, 800);
        EXPECT_EQ(c.out.width, fitted.width);
        EXPECT_EQ(c.out.height, fitted.height);
        EXPECT_EQ(c.out.x, fitted.x);
        EXPECT_EQ(c.out.y, fitted.y);
    }
}

TEST(WindowPlacementTest, MissingChunksKeepTheirValuesAndNoWindowIsNotPlaced)
{
    Archive archive;
    WindowPlacement placement{1, 2, 3, 4};
    // An archive with none of the four chunks gives false and leaves the placement alone.
    EXPECT_FALSE(ReadWindowPlacement(archive, placement));
    archive.AddValue(MakeTypeID("SEWH"), -1, int32_t{480});
    // Two bytes where four are expected: the chunk counts as missing, so x stays 3 below. 'SEWH'
    // alone is enough for the read to return true.
    archive.AddValue(MakeTypeID("SEWX"), -1, int16_t{9});
    EXPECT_TRUE(ReadWindowPlacement(archive, placement));
    EXPECT_EQ(1, placement.width);
    EXPECT_EQ(480, placement.height);
    EXPECT_EQ(3, placement.x);
    // 0 is no window's id in SDL, so there is nothing to place, although the archive does hold a
    // height.
    EXPECT_FALSE(RestoreWindowPlacement(0, archive, placement));
}
TEST(WindowPlacementTest, RestoringPutsTheWindowInsideTheDisplaysWorkArea)
{
    // Not in capture mode, which keeps the start-up size (a capture test of the same run may have left it on).
    const char* const arguments[] = {"tvr_tests_editor"};
    // Just the program name and no options.
    ParseShakedownArguments(1, arguments);
    // A real window on SDL's offscreen driver; the variable is put back once video is up.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // Copied, because the pointer from getenv may no longer be valid once setenv changes the
    // variable.
    const std::string savedDriver = driver != nullptr ? driver : "";
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const bool video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // Put back before the assertion below, which leaves the test on failure and would otherwise
    // pass the changed variable on to later tests.
    if (driver != nullptr)
    {
        ::setenv("SDL_VIDEODRIVER", savedDriver.c_str(), 1);
    }
    else
    {
        ::unsetenv("SDL_VIDEODRIVER");
    }
    ASSERT_TRUE(video) << SDL_GetError();
    SDL_Window* window =
        SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320, 200, SDL_WINDOW_HIDDEN);
    // SDL_GetWindowID needs a window, so a failed creation gives 0 here and is caught by the next
    // line.
    const uint32_t windowId = window != nullptr ? SDL_GetWindowID(window) : 0;
    ASSERT_NE(nullptr, window);
    SDL_Rect area{};
    // The usable bounds leave out what the desktop reserves, such as a task bar, and need not
    // start at 0, 0. The expectations below are therefore relative to area.
    ASSERT_EQ(0, SDL_GetDisplayUsableBounds(0, &area));

    // Wider than the display, far to its right, and no height: the window's own height stays.
    Archive archive;
    WriteWindowPlacement(archive, {area.w + 500, 0, area.x + area.w + 4000, area.y + 10});
    WindowPlacement placed;
    ASSERT_TRUE(RestoreWindowPlacement(windowId, archive, placed));
    EXPECT_EQ(area.w, placed.width);
    // The 200 the window was created with. FitPlacement alone would turn a height of 0 into 1, so
    // the missing size has to be filled in from the window first.
    EXPECT_EQ(200, placed.height);
    // The width was cut to the full area, which leaves the left edge as the only position that
    // fits.
    EXPECT_EQ(area.x, placed.x);
    EXPECT_EQ(area.y + 10, placed.y);
    int width = 0;
    int height = 0;
    // Asks the window itself, so the reported placement is checked against what was really
    // applied.
    HostPlatform::GetWindowContentSize(windowId, width, height);
    EXPECT_EQ(placed.width, width);
    EXPECT_EQ(placed.height, height);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(CredentialStoreTest, WithoutASecretServiceTheEditorKeepsTheTokenInMemory)
{
    // No session bus to ask: no store, and no bus launched to find one.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Copies for the same reason as in the SDL test: the variables are removed before they are put
    // back.
    const std::string savedAddress = address != nullptr ? address : "";
    const std::string savedRuntime = runtime != nullptr ? runtime : "";
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(nullptr, CreateSecretServiceStore());
    CredentialStore& store = GetEditorCredentialStore();
    std::string token = "untouched";
    // Starts from an empty store, whatever an earlier test left in it; removing when nothing is
    // stored is allowed.
    store.Remove();
    EXPECT_FALSE(store.Load(token));
    // A failed Load leaves the caller's string as it was.
    EXPECT_EQ("untouched", token);
    store.Store("t1");
    // A second Store replaces the first token; the store holds one, not a list.
    store.Store("t2");
    EXPECT_TRUE(store.Load(token));
    EXPECT_EQ("t2", token);
    store.Remove();
    EXPECT_FALSE(store.Load(token));
    // A variable that was not set before stays unset, instead of coming back as an empty one.
    if (address != nullptr)
    {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", savedAddress.c_str(), 1);
    }
    if (runtime != nullptr)
    {
        ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    }
}
} // namespace Tvr::Test
