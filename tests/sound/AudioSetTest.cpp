/*
 * Checks how an audio set is written, read back, repaired or refused, drawn from and edited,
 * against an in-memory storage that stands in for the disk. Sets are built in code or from encoded
 * archives, turned into bytes, and decoded into fresh objects, whose paths, bounds and mode are
 * then compared. Decoding leaves work for the job manager, so its update has to run before a
 * decoded set can be expected to be loaded. Damage is observed from outside, through captured log
 * lines and the count and list of file problems. These outlast a single decode, so tests compare
 * differences and start capturing before they load.
 */
#include "engine/app/FileProblems.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AudioSetAsset.h"
#include "engine/assets/AudioSetAssetImportSettings.h"
#include "engine/core/Archive.h"
#include "engine/core/Fields.h"
#include "engine/core/JobManager.h"
#include "tests/sound/SoundFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MemoryStorage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Tvr
{
namespace
{
namespace Fx = ::Tvr::Test;

class AudioSetTest : public Fx::SoundFixture
{
protected:
    // The base set-up must run first, since the pool and the root used below come from it. All
    // five names hold the same click, so tests can tell the sounds apart only by path, not by
    // content.
    void SetUp() override
    {
        Fx::SoundFixture::SetUp();
        mStorage = Handle<Fx::MemoryStorage>(ObjectTracker::CreateObject<Fx::MemoryStorage>(mPool));
        const Fx::Bytes click = Fx::ReadFileBytes(std::string(TVR_TEST_DATA_DIR) + "/click-100.wav");
        for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav"})
        {
            mStorage->Put(name, click);
        }
        // From here on the asset database reads from memory, so a name that was not put into
        // mStorage is a missing file.
        mRoot->GetAssetDatabase()->SetStorage(Handle<StorageInterface>(mStorage.Get()));
    }

    void TearDown() override
    {
        // The fixture's own handle is let go before the base class tears down what the storage was
        // created from.
        mStorage.Clear();
        Fx::SoundFixture::TearDown();
    }

    // Builds a set in memory without touching the storage. Each path is written at the index equal
    // to the current count, which lengthens the list by one. An empty path still takes up a place,
    // and an empty vector gives a set with no sounds.
    Handle<AudioSetAsset> NewSet(std::vector<const char*> paths, uint32_t mode = AudioSetAsset::PlaySequentially)
    {
        Handle<AudioSetAsset> set(ObjectTracker::CreateObject<AudioSetAsset>(mPool));
        for (const char* path : paths)
        {
            set->SetSoundPath(set->GetSoundCount(), path);
        }
        set->SetPlayMode(mode);
        return set;
    }

    // The set's file as its writer makes it, decoded into a fresh set.
    Handle<AudioSetAsset> RoundTrip(const Handle<AudioSetAsset>& set)
    {
        uint8_t* bytes = nullptr;
        size_t size = 0;
        // The buffer is not deleted here, because it goes on to DecodeRawData. The same holds
        // throughout: bytes handed to a set for decoding are left to it, while bytes that are only
        // looked at or copied are released with delete[].
        EXPECT_FALSE(set->GetRawData(&bytes, size, false));
        return Decode(bytes, size);
    }

    Handle<AudioSetAsset> Decode(uint8_t* bytes, size_t size)
    {
        Handle<AudioSetAsset> copy(ObjectTracker::CreateObject<AudioSetAsset>(mPool));
        // A false return does not mean success: the null buffer further down also returns false
        // and yet fails to load. Tests therefore ask Loaded() and IsLoadFailed() for the outcome.
        EXPECT_FALSE(copy->DecodeRawData(bytes, static_cast<int>(size)));
        // Runs the work that decoding queued for the main thread, so the set returned can be
        // checked at once.
        mRoot->GetJobManager()->Update();
        return copy;
    }

    // Records the path of each sound handed out, with an empty name for an invalid handle. Drawing
    // moves the set's position on, so a second call continues where the first one stopped.
    std::vector<std::string> Draw(const Handle<AudioSetAsset>& set, int count)
    {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
        {
            Handle<SoundAsset> sound = set->GetNextSound();
            names.push_back(sound.Valid() ? sound->GetPath() : "");
        }
        return names;
    }

    Handle<Fx::MemoryStorage> mStorage;
};

TEST_F(AudioSetTest, FileRoundTripKeepsPathsBoundsAndModeAndLoadsTheSounds)
{
    // The empty path sits in the middle on purpose: were it dropped in writing or reading, c.wav
    // would move from index 2 to 1. The bounds below lie inside the allowed ranges, so they must
    // come back unchanged.
    Handle<AudioSetAsset> set = NewSet({"a.wav", "", "c.wav"}, AudioSetAsset::Randomize);
    set->SetPitchBounds(0.5f, 2.0f);
    set->SetVolumeBounds(0.25f, 0.75f);
    Handle<AudioSetAsset> copy = RoundTrip(set);
    ASSERT_TRUE(copy->Loaded());
    ASSERT_EQ(copy->GetSoundCount(), 3);
    EXPECT_STREQ(copy->GetSoundPath(0), "a.wav");
    EXPECT_STREQ(copy->GetSoundPath(1), "");
    EXPECT_STREQ(copy->GetSoundPath(2), "c.wav");
    EXPECT_EQ(copy->GetPlayMode(), AudioSetAsset::Randomize);
    EXPECT_EQ(copy->GetMinimumPitch(), 0.5f);
    EXPECT_EQ(copy->GetMaximumPitch(), 2.0f);
    EXPECT_EQ(copy->GetMinimumVolume(), 0.25f);
    EXPECT_EQ(copy->GetMaximumVolume(), 0.75f);
    // The loader job ran on the main thread: every named sound was asked for, the empty path was not.
    EXPECT_TRUE(copy->GetSound(0).Valid());
    EXPECT_FALSE(copy->GetSound(1).Valid());
    EXPECT_TRUE(copy->GetSound(2).Valid());
}

// Entries missing or cut off take their defaults; writing back emits all five settings.
TEST_F(AudioSetTest, ShortFilesReadAsDefaultsAndWriteBackInFull)
{
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    // The size of 6 is the five characters of a.wav plus the terminating zero. The parent of -1
    // puts the entry at the top level; this archive holds nothing else, so mode and bounds must
    // come from the defaults.
    archive->Add(MakeTypeID("SND!"), -1, "a.wav", 6, true);
    unsigned char* bytes = nullptr;
    size_t size = 0;
    archive->EncodeBuffer(&bytes, size);
    Handle<AudioSetAsset> set = Decode(bytes, size);
    ASSERT_TRUE(set->Loaded());
    EXPECT_EQ(set->GetSoundCount(), 1);
    EXPECT_EQ(set->GetPlayMode(), AudioSetAsset::PlaySequentially);
    EXPECT_EQ(set->GetMinimumPitch(), 1.0f);
    EXPECT_EQ(set->GetMaximumVolume(), 1.0f);

    uint8_t* written = nullptr;
    set->GetRawData(&written, size, false);
    Handle<Archive> back(ObjectTracker::CreateObject<Archive>(mPool));
    ASSERT_TRUE(back->DecodeBuffer(written, size));
    for (const char* tag : {"MINP", "MAXP", "MINV", "MAXV", "PLAY"})
    {
        // The loop variable is a plain pointer and has lost its array length. The cast gives
        // MakeTypeID the five-character array it would get from a literal, which holds because
        // each tag is four letters and a zero.
        EXPECT_EQ(back->GetCount(MakeTypeID(*reinterpret_cast<const char(*)[5]>(tag))), 1) << tag;
    }

    // Cut short at every length and plain junk: loaded, with whatever could be read.
    Handle<AudioSetAsset> full = NewSet({"a.wav", "b.wav"});
    uint8_t* fullBytes = nullptr;
    size_t fullSize = 0;
    full->GetRawData(&fullBytes, fullSize, false);
    // The cuts are 1, 8, 15 and so on, so entries are broken at varying offsets. Even one byte,
    // from which no entry can be read, has to end as a loaded set; zero length is a separate case
    // below, and it fails.
    for (size_t cut = 1; cut < fullSize; cut += 7)
    {
        // Each pass needs its own buffer because decoding takes it over. It is exactly as long as
        // the cut, so reading further would leave the allocation.
        uint8_t* part = new uint8_t[cut];
        std::memcpy(part, fullBytes, cut);
        Handle<AudioSetAsset> partial = Decode(part, cut);
        EXPECT_TRUE(partial->Loaded()) << cut;
        EXPECT_LE(partial->GetSoundCount(), 2);
        // Three draws from at most two sounds force a wrap, or meet an empty list. The names do
        // not matter here, only that drawing from a partly read set works.
        Draw(partial, 3);
    }
    delete[] fullBytes;
    Handle<AudioSetAsset> empty(ObjectTracker::CreateObject<AudioSetAsset>(mPool));
    EXPECT_FALSE(empty->DecodeRawData(nullptr, 0));
    EXPECT_TRUE(empty->IsLoadFailed());
    EXPECT_FALSE(empty->Loaded());
}

// A set cut short, or with an entry its writer never makes (a changed type, one entry under another), is damaged:
// what could be read is used, the file goes on the list of damaged files (so that no write replaces it unasked)
// and the damage is counted; a whole set, even one without bounds, is not.
TEST_F(AudioSetTest, DamagedSetsAreUsedAsReadAndListedAsDamaged)
{
    Handle<AudioSetAsset> full = NewSet({"a.wav", "b.wav"});
    uint8_t* bytes = nullptr;
    size_t size = 0;
    full->GetRawData(&bytes, size, false);
    // The length is given explicitly because the encoded bytes may contain zeros, at which a plain
    // C string would end.
    const std::string whole(reinterpret_cast<const char*>(bytes), size);
    delete[] bytes;
    const int32_t sound = MakeTypeID("SND!");
    // Takes the type's four bytes as they lie in memory, to search for them in the encoded file.
    const std::string type(reinterpret_cast<const char*>(&sound), 4);
    std::string changed = whole;
    // The inner find locates the type of a.wav, and the outer one, starting a byte later, that of
    // b.wav. Flipping the lowest bit of its first byte makes the second entry unknown, so just one
    // path is counted as read.
    changed[changed.find(type, changed.find(type) + 1)] ^= 0x01;
    Handle<Archive> nested(ObjectTracker::CreateObject<Archive>(mPool));
    // The inner Add runs first and returns the index of a.wav, which then serves as the parent of
    // b.wav. Both paths are still read, but the nesting alone makes the file damaged.
    nested->Add(sound, nested->Add(sound, -1, "a.wav", 6, true), "b.wav", 6, true);
    unsigned char* nestedBytes = nullptr;
    nested->EncodeBuffer(&nestedBytes, size);
    const std::string below(reinterpret_cast<const char*>(nestedBytes), size);
    delete[] nestedBytes;
    // A null text marks the row that must not be reported. Dropping the last 20 bytes leaves both
    // paths whole, hence a count of 2 in that row; the wording also switches between "path was"
    // and "paths were".
    const struct
    {
        const char* name;
        std::string bytes;
        const char* said;
    } rows[] = {
        {"whole", whole, nullptr},
        {"cut short", whole.substr(0, whole.size() - 20), "it is cut short or corrupt; 2 sound paths were read"},
        {"a changed type", changed, "it holds an entry no audio set has; 1 sound path was read"},
        {"an entry under another", below, "it holds an entry no audio set has; 2 sound paths were read"},
    };
    // Damaged files are listed by absolute path, while the set is given the relative one.
    const std::string path = mRoot->GetAssetDatabase()->ConvertToAbsolutePath("steps.aset");
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Taken anew for each row, since the count carries over what earlier rows and tests added.
        const uint64_t problems = GetFileProblemCount();
        auto* copy = new uint8_t[row.bytes.size()];
        std::memcpy(copy, row.bytes.data(), row.bytes.size());
        Handle<AudioSetAsset> set(ObjectTracker::CreateObject<AudioSetAsset>(mPool));
        // The path has to be set before decoding, because the report of damage is filed under it.
        // That is why this test does not use the Decode helper, which makes a set without a path.
        set->SetPath("steps.aset");
        EXPECT_FALSE(set->DecodeRawData(copy, static_cast<int>(row.bytes.size())));
        // Finishes the load directly, in place of the job manager's update.
        set->CompleteDecode();
        EXPECT_TRUE(set->Loaded());
        EXPECT_STREQ(set->GetSoundPath(0), "a.wav");
        if (row.said == nullptr)
        {
            EXPECT_EQ("", GetDamagedFileDescription(path.c_str()));
            EXPECT_EQ(problems, GetFileProblemCount());
            continue;
        }
        EXPECT_EQ(path + " is damaged: " + row.said, GetDamagedFileDescription(path.c_str()));
        EXPECT_EQ(problems + 1, GetFileProblemCount());
        // All rows share one path, so the damage noted for this row is followed by a note that the
        // file is whole; otherwise it would carry over into the next row.
        NoteWholeFile(path.c_str());
    }
}

// The Inspector's fields are refused as a whole while a minimum lies above its maximum, the reason given.
TEST_F(AudioSetTest, AMinimumAboveItsMaximumIsRefused)
{
    // No set is attached to these settings, so the verdict rests on the field values alone.
    Handle<AudioSetAssetImportSettings> settings(
        static_cast<AudioSetAssetImportSettings*>(AudioSetAssetImportSettings::Factory(mPool)));
    FieldInstance fields[6] = {};
    // The order matters, since the fields are filled by index below: 1 and 2 are the volume
    // bounds, 3 and 4 the pitch bounds. The play order and the sound list stay zeroed and play no
    // part in the refusal.
    const int32_t ids[6] = {MakeTypeID("ORDR"), MakeTypeID("MINV"), MakeTypeID("MAXV"),
                            MakeTypeID("MINP"), MakeTypeID("MAXP"), MakeTypeID("SNDS")};
    for (int i = 0; i < 6; ++i)
    {
        fields[i].id = ids[i];
    }
    // Equal bounds are allowed, as in the first row, and the ends of both ranges belong to them,
    // as in the last: volume 0 to 1, speed 0.1 to 10. Where both speeds are out of range, as with
    // -3e38 and 3e38, only the minimum is named.
    const struct
    {
        float volume[2];
        float pitch[2];
        const char* refusal;
    } rows[] = {
        {{0.5f, 0.5f}, {1.0f, 2.0f}, ""},
        {{0.8f, 0.5f}, {1.0f, 1.0f}, "Min Volume (0.80) cannot be above Max Volume (0.50): the change was not made."},
        {{0.2f, 0.5f},
         {1.5f, 1.2f},
         "Min Play Speed (1.50) cannot be above Max Play Speed (1.20): the change was not made."},
        // Outside their ranges, whatever the other bound.
        {{0.2f, 0.5f}, {1.0f, 3e38f}, "Max Play Speed (3e+38) must lie between 0.10 and 10.00: the change was not made."},
        {{0.2f, 0.5f}, {-3e38f, 3e38f}, "Min Play Speed (-3e+38) must lie between 0.10 and 10.00: the change was not made."},
        {{0.2f, 0.5f}, {-1.0f, 2.0f}, "Min Play Speed (-1) must lie between 0.10 and 10.00: the change was not made."},
        {{-0.5f, 0.5f}, {1.0f, 1.0f}, "Min Volume (-0.5) must lie between 0.00 and 1.00: the change was not made."},
        {{0.2f, 1.5f}, {1.0f, 1.0f}, "Max Volume (1.5) must lie between 0.00 and 1.00: the change was not made."},
        {{0.0f, 1.0f}, {0.1f, 10.0f}, ""},
    };
    for (const auto& row : rows)
    {
        fields[1].value.number = row.volume[0];
        fields[2].value.number = row.volume[1];
        fields[3].value.number = row.pitch[0];
        fields[4].value.number = row.pitch[1];
        EXPECT_EQ(row.refusal, settings->RefuseSettings(fields));
    }
}

// A bound that is not a finite number would make every pitch or volume drawn NaN (found by fuzzing: pitch
// bounds of -inf and 2.7e-14): such a set is refused, says why, and counts as a damaged file of the game.
TEST_F(AudioSetTest, SetsWithABoundThatIsNotAFiniteNumberAreRefused)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* tag;
        float value;
    } kCases[] = {{"MINP", -inf}, {"MAXP", inf}, {"MINV", nan}, {"MAXV", -inf}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.tag);
        Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
        archive->Add(MakeTypeID("SND!"), -1, "a.wav", 6, true);
        // MINP is in every file: with the bad value in its own case, otherwise with a tiny finite
        // one. The check below keeps it from being added twice, so each file has exactly one bound
        // that is not finite.
        archive->AddValue(MakeTypeID("MINP"), -1, std::strcmp(c.tag, "MINP") == 0 ? c.value : 2.7e-14f);
        if (std::strcmp(c.tag, "MINP") != 0)
        {
            archive->AddValue(MakeTypeID(*reinterpret_cast<const char(*)[5]>(c.tag)), -1, c.value);
        }
        unsigned char* bytes = nullptr;
        size_t size = 0;
        archive->EncodeBuffer(&bytes, size);
        // A different name for each tag makes every pass load a new file instead of meeting an
        // asset the database already knows.
        const std::string name = std::string("damaged-") + c.tag + ".aset";
        mStorage->Put(name, Fx::Bytes(bytes, bytes + size));
        delete[] bytes;
        Handle<AssetDatabase> database = mRoot->GetAssetDatabase();
        Fx::LogCapture log;
        const uint64_t before = GetFileProblemCount();
        // The outcome is checked straight after this call, with no job manager update between. The
        // handle is valid even though the load fails, so callers must ask for the state and not
        // just test the handle.
        Handle<AudioSetAsset> set = database->LoadAsset<AudioSetAsset>(name.c_str(), true);
        ASSERT_TRUE(set.Valid());
        EXPECT_FALSE(set->Loaded());
        EXPECT_TRUE(set->IsLoadFailed());
        // Unlike a set that is cut short, a refused one keeps nothing, not even the a.wav that was
        // added before the bad bound. It still answers with a neutral pitch of 1.
        EXPECT_EQ(set->GetSoundCount(), 0);
        EXPECT_EQ(set->GetNextPitch(), 1.0f);
        EXPECT_TRUE(
            log.Contains("Audio set '" + name + "' is damaged: a pitch or volume bound is not a finite number"));
        EXPECT_EQ(GetFileProblemCount(), before + 1);
    }
}

TEST_F(AudioSetTest, SequentialSetsCycleInListOrderAndShuffledOnesPlayEachOncePerCycle)
{
    // Seven draws from three sounds make two full cycles and the first sound of a third, so the
    // wrap is seen twice.
    EXPECT_EQ(Draw(NewSet({"a.wav", "b.wav", "c.wav"}), 7),
              (std::vector<std::string>{"a.wav", "b.wav", "c.wav", "a.wav", "b.wav", "c.wav", "a.wav"}));

    // A fixed seed makes std::rand repeat its sequence from run to run, so the orders compared
    // below do not depend on chance.
    std::srand(7);
    Handle<AudioSetAsset> shuffled = NewSet({"a.wav", "b.wav", "c.wav", "d.wav"}, AudioSetAsset::Randomize);
    std::set<std::vector<std::string>> orders;
    for (int cycle = 0; cycle < 12; ++cycle)
    {
        // Four draws from four sounds match one cycle exactly, and the position starts at zero, so
        // each call sees a whole cycle. With any other number a call would straddle two cycles and
        // could meet a sound twice.
        std::vector<std::string> names = Draw(shuffled, 4);
        orders.insert(names);
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 4u) << cycle;
    }
    // Four sounds have 24 possible orders; more than one among twelve cycles shows that the list
    // is shuffled again and not just once.
    EXPECT_GT(orders.size(), 1u);

    EXPECT_EQ(Draw(NewSet({"e.wav"}, AudioSetAsset::Randomize), 3),
              (std::vector<std::string>{"e.wav", "e.wav", "e.wav"}));
    Handle<AudioSetAsset> none = NewSet({});
    EXPECT_FALSE(none->GetNextSound().Valid());
    EXPECT_TRUE(none->GetOrder().empty());
}

// A list cut shorter than the position restarts at its first entry instead of reading past its end.
TEST_F(AudioSetTest, ShortenedListRestartsItsOrderAtTheStart)
{
    Handle<AudioSetAsset> set = NewSet({"a.wav", "b.wav", "c.wav"});
    Draw(set, 2);
    EXPECT_EQ(set->GetPosition(), 2u);
    // The position is 2 and the list now has one entry, so the next draw must go back to index 0.
    // The draw after that wraps in the ordinary way, which gives a.wav twice.
    set->ResizeSoundList(1);
    EXPECT_EQ(Draw(set, 2), (std::vector<std::string>{"a.wav", "a.wav"}));
    // Index 1 equals the count, so this appends. Removing index 0 then moves b.wav to the front,
    // and both draws must follow the changed list, not an order remembered from before.
    set->SetSoundPath(1, "b.wav");
    set->RemoveSoundPath(0);
    EXPECT_EQ(Draw(set, 2), (std::vector<std::string>{"b.wav", "b.wav"}));
}

TEST_F(AudioSetTest, PitchAndVolumeDrawStrictlyBetweenBoundsOrGiveOne)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float minimum;
        float maximum;
        bool ranged;
    };
    // Bounds that are equal, reversed or NaN give no range to draw from, and the answer is then 1,
    // not one of the bounds: 0.5 and 0.5 yield 1, not 0.5. Only the last case draws at random.
    const Case cases[] = {{0.5f, 0.5f, false}, {0.9f, 0.5f, false}, {nan, 0.9f, false}, {0.25f, 0.75f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.minimum);
        Handle<AudioSetAsset> set = NewSet({"a.wav"});
        set->SetPitchBounds(c.minimum, c.maximum);
        set->SetVolumeBounds(c.minimum, c.maximum);
        // The draws are random, so many are taken to give a value on or beyond a bound the chance
        // to show.
        for (int i = 0; i < 200; ++i)
        {
            const float pitch = set->GetNextPitch();
            const float volume = set->GetNextVolume();
            if (!c.ranged)
            {
                ASSERT_EQ(pitch, 1.0f);
                ASSERT_EQ(volume, 1.0f);
                continue;
            }
            ASSERT_GT(pitch, c.minimum);
            ASSERT_LT(pitch, c.maximum);
            ASSERT_GT(volume, c.minimum);
            ASSERT_LT(volume, c.maximum);
        }
    }
}

// Finite bounds whose difference is no float (-3e38 and 3e38, as an editor that took any number wrote them)
// made every pitch drawn infinite: read, each bound is kept within its range and said once; set, the same.
TEST_F(AudioSetTest, BoundsOutsideTheirRangeAreKeptWithinIt)
{
    Fx::Bytes file = Fx::ReadFileBytes(std::string(TVR_TEST_DATA_DIR) + "/overflowing-bounds.aset");
    ASSERT_FALSE(file.empty());
    auto* bytes = new uint8_t[file.size()];
    std::memcpy(bytes, file.data(), file.size());
    // Must exist before the decode, because the messages about the bounds are logged while the
    // file is read.
    Fx::LogCapture log;
    Handle<AudioSetAsset> set = Decode(bytes, file.size());
    ASSERT_TRUE(set->Loaded());
    EXPECT_EQ(set->GetSoundCount(), 2);
    const struct
    {
        float read;
        float expected;
        const char* said;
    } bounds[] = {{set->GetMinimumPitch(), 0.1f, "Min Play Speed (-3e+38) lies outside 0.1 to 10 and is read as 0.1"},
                  {set->GetMaximumPitch(), 10.0f, "Max Play Speed (3e+38) lies outside 0.1 to 10 and is read as 10"},
                  {set->GetMinimumVolume(), 0.0f, "Min Volume (-3e+38) lies outside 0 to 1 and is read as 0"},
                  {set->GetMaximumVolume(), 1.0f, "Max Volume (3e+38) lies outside 0 to 1 and is read as 1"}};
    for (const auto& bound : bounds)
    {
        SCOPED_TRACE(bound.said);
        // Compared with a tolerance, as 0.1 has no exact binary form.
        EXPECT_NEAR(bound.read, bound.expected, 1e-6f);
        const std::vector<std::string> lines = log.Messages();
        // Exactly one line per bound: none would hide the change from the user, and more would
        // repeat it.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.find(bound.said) != std::string::npos; }),
                  1);
    }
    // Unclamped, the width would be 6e38, beyond the largest float of about 3.4e38. Kept within
    // range it is 9.9 for the pitch and 1 for the volume, so every draw is finite.
    for (int i = 0; i < 200; ++i)
    {
        const float pitch = set->GetNextPitch();
        const float volume = set->GetNextVolume();
        ASSERT_TRUE(pitch > 0.1f && pitch < 10.0f) << pitch;
        ASSERT_TRUE(volume > 0.0f && volume < 1.0f) << volume;
    }

    // Both pitch bounds lie below the range and meet at 0.1; both volume bounds lie above it and
    // meet at 1. Equal bounds leave nothing to draw from, so the next pitch is 1, although that is
    // not between them.
    set->SetPitchBounds(-3e38f, -1.0f);
    set->SetVolumeBounds(2.0f, 3e38f);
    EXPECT_NEAR(set->GetMinimumPitch(), 0.1f, 1e-6f);
    EXPECT_NEAR(set->GetMaximumPitch(), 0.1f, 1e-6f);
    EXPECT_EQ(set->GetMinimumVolume(), 1.0f);
    EXPECT_EQ(set->GetMaximumVolume(), 1.0f);
    EXPECT_EQ(set->GetNextPitch(), 1.0f);
}

// A set whose sound is missing hands it out again and again: the missing file is said once, not once a sound.
TEST_F(AudioSetTest, AMissingSoundIsSaidOnce)
{
    // Listening before the set is made: its first sound may be asked for, and said missing, at once.
    Fx::LogCapture log;
    // gone.wav is not in the storage. As the only entry, it is what each draw returns, as a valid
    // handle whose load fails.
    Handle<AudioSetAsset> set = NewSet({"gone.wav"});
    for (int i = 0; i < 257; ++i)
    {
        const Handle<SoundAsset> sound = set->GetNextSound();
        ASSERT_TRUE(sound.Valid());
        // Loading needs the main thread's updates and some time, so this alternates the two until
        // the failure shows. The limit of 10000 passes of at least 1 ms keeps a load that never
        // ends from hanging the run; the assertion after the loop then reports it. A sound that
        // has already failed skips the wait.
        for (int wait = 0; wait < 10000 && !sound->IsLoadFailed(); ++wait)
        {
            mRoot->GetJobManager()->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(sound->IsLoadFailed());
    }
    const std::vector<std::string> lines = log.Messages();
    EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(), [](const std::string& line)
                               { return line.find("Loading of asset failed: gone.wav") != std::string::npos; }));
}

TEST_F(AudioSetTest, AudioSetNamesEndInLowerCaseAset)
{
    EXPECT_TRUE(AudioSetAsset::IsFileAnAudioSet("sound.aset"));
    EXPECT_TRUE(AudioSetAsset::IsFileAnAudioSet(".aset"));
    // The match is case-sensitive, needs the dot and looks only at the end of the name, so
    // sound.aset.wav is not a set.
    for (const char* name : {"sound.ASET", "aset", ".ase", "sound.aset.wav", ""})
    {
        EXPECT_FALSE(AudioSetAsset::IsFileAnAudioSet(name)) << name;
    }
    EXPECT_FALSE(AudioSetAsset::IsFileAnAudioSet(nullptr));
}

// The editor's settings edit the set, and a finished change saves its file: five sounds cut to two leave two paths
// and two sound handles on disk.
TEST_F(AudioSetTest, EditedSettingsRewriteAndSaveTheSet)
{
    Handle<AudioSetAsset> source = NewSet({"a.wav", "b.wav", "c.wav", "d.wav", "e.wav"});
    uint8_t* bytes = nullptr;
    size_t size = 0;
    source->GetRawData(&bytes, size, false);
    const Fx::Bytes before(bytes, bytes + size);
    mStorage->Put("steps.aset", before);
    delete[] bytes;

    Handle<AudioSetAssetImportSettings> settings(
        static_cast<AudioSetAssetImportSettings*>(AudioSetAssetImportSettings::Factory(mPool)));
    settings->SetAudioSetAssetPath("steps.aset");
    Handle<AudioSetAsset> set = settings->GetAudioSet();
    ASSERT_TRUE(set.Valid());
    ASSERT_TRUE(set->Loaded());
    ASSERT_EQ(set->GetSoundCount(), 5);
    // The information may be null, in which case these checks are skipped. Index 5 is the sound
    // list, whose entries are nested fields.
    if (FieldInstance* shown = settings->GetInfo(false))
    {
        EXPECT_EQ(shown[5].entryCount, 5);
        EXPECT_STREQ(shown[5].value.entries[4].value.text, "e.wav");
    }

    // The new list is c.wav, a.wav, while the old one began a.wav, b.wav. Merely cutting the list
    // to two would therefore not pass.
    FieldInstance sounds[2] = {};
    sounds[0].value.text = "c.wav";
    sounds[1].value.text = "a.wav";
    FieldInstance fields[6] = {};
    const int32_t ids[6] = {MakeTypeID("ORDR"), MakeTypeID("MINV"), MakeTypeID("MAXV"),
                            MakeTypeID("MINP"), MakeTypeID("MAXP"), MakeTypeID("SNDS")};
    for (int i = 0; i < 6; ++i)
    {
        fields[i].id = ids[i];
    }
    fields[0].value.integer = 1;
    fields[1].value.number = 0.2f;
    fields[2].value.number = 0.9f;
    fields[3].value.number = 0.8f;
    fields[4].value.number = 1.2f;
    // Only a pointer to the local array is stored, so the array has to live until UpdateInfo has
    // been called.
    fields[5].value.entries = sounds;
    fields[5].entryCount = 2;
    // Changes the set in memory only; the stored bytes stay as they were until CommitSettings
    // writes them.
    settings->UpdateInfo(fields);
    EXPECT_EQ(mStorage->BytesOf("steps.aset"), before) << "written once the change is finished, not at every step";
    settings->CommitSettings();

    ASSERT_EQ(set->GetSoundCount(), 2);
    // The sound handles must follow the shorter list. An index past its end gives an invalid
    // handle.
    EXPECT_TRUE(set->GetSound(1).Valid());
    EXPECT_FALSE(set->GetSound(2).Valid());
    // Checked from the stored bytes through a fresh set, so an edit that reached only the object
    // in memory would be noticed.
    const Fx::Bytes saved = mStorage->BytesOf("steps.aset");
    uint8_t* copy = new uint8_t[saved.size()];
    std::memcpy(copy, saved.data(), saved.size());
    Handle<AudioSetAsset> reread = Decode(copy, saved.size());
    ASSERT_EQ(reread->GetSoundCount(), 2);
    EXPECT_STREQ(reread->GetSoundPath(0), "c.wav");
    EXPECT_STREQ(reread->GetSoundPath(1), "a.wav");
    EXPECT_EQ(reread->GetPlayMode(), AudioSetAsset::Randomize);
    EXPECT_EQ(reread->GetMinimumVolume(), 0.2f);
    EXPECT_EQ(reread->GetMaximumPitch(), 1.2f);

    // The settings' own entry names the set.
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    settings->Serialize(archive, -1, false);
    Handle<AudioSetAssetImportSettings> loaded(
        static_cast<AudioSetAssetImportSettings*>(AudioSetAssetImportSettings::Factory(mPool)));
    // Entry 0 is the one Serialize has just added at the top level. The second settings object
    // gets no path by hand, so it can find the set only through what that entry holds.
    loaded->Deserialize(archive, 0);
    EXPECT_TRUE(loaded->GetAudioSet().Equal(set));
}
} // namespace
} // namespace Tvr
