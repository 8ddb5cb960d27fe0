/*
 * Runs text boxes against a real sound manager and reads the results back from its channels,
 * exclusive slots and samples, and also checks how old outline settings are moved out of a text
 * box. The fixture fills an in-memory storage with small WAV files and hands it to the asset
 * database, so a path written in a text tag or set as a key sound is loaded from there. Each test
 * then sets up its boxes and calls RunFrame, since sounds start and settings move during a frame
 * and not when a setter is called. The helpers turn channel numbers back into asset paths, which
 * lets a test name the sound it expects to hear.
 */
#include "TextFixture.h"

#include "engine/assets/SoundAsset.h"
#include "engine/components/OutlineComponent.h"
#include "engine/core/Archive.h"
#include "engine/sound/SoundManager.h"
#include "tests/sound/SoundTestSupport.h"
#include "tests/support/MemoryStorage.h"

#include <algorithm>
#include <string>

namespace Tvr
{
namespace
{
namespace Fx = ::Tvr::Test;

// Text boxes in a player instance set up as the player sets it up: the text processor's sounds go to the
// instance's own sound manager, read from the asset database's storage.
class TextSoundTest : public Fx::TextFixture
{
protected:
    void SetUp() override
    {
        Fx::TextFixture::SetUp();
        mStorage = Handle<Fx::MemoryStorage>(ObjectTracker::CreateObject<Fx::MemoryStorage>(mPool));
        // A second or more each, so that they still play when the test looks, whatever the device does.
        mStorage->Put("Sounds/key.wav", Fx::MakeStereoWav(48000, [](int) { return 0.1; }));
        mStorage->Put("Voice/one.wav", Fx::MakeStereoWav(96000, [](int) { return 0.2; }));
        mStorage->Put("Voice/two.wav", Fx::MakeStereoWav(96000, [](int) { return 0.3; }));
        // Present in storage but undecodable, which is a different failure from Sounds/missing.wav
        // below, a path that is never stored at all.
        mStorage->Put("Voice/broken.wav", std::string_view("not a sound file, only text pretending to be one"));
        mRoot->GetAssetDatabase()->SetStorage(Handle<StorageInterface>(mStorage.Get()));
        mSound = mRoot->GetSoundManager();
        ASSERT_TRUE(mSound.Valid());
    }

    // Playback stops while the manager is still held, and both handles are let go before the base
    // fixture takes down the instance they came from.
    void TearDown() override
    {
        mSound->StopAll();
        mSound.Clear();
        mStorage.Clear();
        Fx::TextFixture::TearDown();
    }

    // The path of the sound on the channel, empty when the channel plays nothing.
    std::string PathOn(int channel) const
    {
        const SoundManager::Sample* sample = mSound->GetSample(channel);
        // The order of the tests matters: the sample pointer and its sound handle are checked
        // before GetPath is reached. A channel that still has a sample but has stopped counts as
        // empty.
        return sample != nullptr && sample->sound.Valid() && mSound->Playing(channel) ? sample->sound->GetPath() : "";
    }

    // Channels come back in ascending order. An empty path would match the idle channels, so pass
    // a real one.
    std::vector<int> ChannelsPlaying(const char* path) const
    {
        std::vector<int> channels;
        for (int channel = 0; channel < SoundManager::kChannelCount; ++channel)
        {
            if (PathOn(channel) == path)
            {
                channels.push_back(channel);
            }
        }
        return channels;
    }

    Handle<Fx::MemoryStorage> mStorage;
    Handle<SoundManager> mSound;
};

TEST_F(TextSoundTest, VoiceLinesPlayInTheTextVoiceSlotPageByPage)
{
    Handle<TextComponent> box = AddTextBox("<p vo=Voice/one.wav>Hi<p vo=Voice/two.wav>There<p vo=Voice/broken.wav>End");
    // With typing off the page's whole text is shown at once, so each page needs just one frame
    // here.
    box->SetTypeOutText(false);
    RunFrame();
    const int first = mSound->GetExclusiveSlotChannel(1);
    ASSERT_GE(first, 0) << "the first page's voice line plays in slot 1";
    EXPECT_EQ(PathOn(first), "Voice/one.wav");
    EXPECT_EQ(mSound->GetSample(first)->sampleType, SoundManager::Voice);
    EXPECT_EQ(mSound->GetExclusiveSlotChannel(0), -1) << "the music slot is left alone";

    RunFrame();
    EXPECT_EQ(ChannelsPlaying("Voice/one.wav").size(), 1u) << "an unchanged page does not start its line again";

    box->SetPage(1);
    RunFrame();
    const int second = mSound->GetExclusiveSlotChannel(1);
    ASSERT_GE(second, 0);
    // The new line gets a channel of its own, so the slot's channel number has to be asked for
    // again after a page change.
    EXPECT_NE(second, first);
    EXPECT_EQ(PathOn(second), "Voice/two.wav") << "the next page's line takes the slot over";

    box->SetPage(2);
    RunFrame();
    // The failed line does not clear the slot: it still reports the channel of page 1's line.
    EXPECT_EQ(mSound->GetExclusiveSlotChannel(1), second) << "a line that does not decode plays nothing";
}

TEST_F(TextSoundTest, TypewriterKeySoundsPlayAsSoundEffectsAtTheKeyLevel)
{
    Handle<TextComponent> box = AddTextBox("abc");
    box->SetKeySound("Sounds/key.wav");
    box->GetKeySoundLevel() = ValueReference(0.25);
    // Same length as the first box, so both finish in three frames, and any key sound found below
    // can only come from the first box.
    Handle<TextComponent> silent = AddTextBox("xyz", 20, 400.0f, 200.0f, "Silent");
    silent->SetKeySound("Sounds/missing.wav");
    for (int frame = 0; frame < 3; ++frame)
    {
        RunFrame();
    }
    // Three frames type a, b and c. The sound outlasts those frames, so the three plays overlap on
    // three separate channels and can be counted together afterwards.
    const std::vector<int> keys = ChannelsPlaying("Sounds/key.wav");
    ASSERT_EQ(keys.size(), 3u) << "one key sound per typed character";
    for (int channel : keys)
    {
        EXPECT_EQ(mSound->GetSample(channel)->sampleType, SoundManager::SoundEffect);
        EXPECT_FLOAT_EQ(mSound->GetCurrentVolume(channel), 0.25f);
    }
    EXPECT_EQ(mSound->GetExclusiveSlotChannel(1), -1);
    EXPECT_EQ(box->GetRevealedGlyphs(), 3);
    EXPECT_EQ(silent->GetRevealedGlyphs(), 3) << "a key sound that does not load leaves the typing alone";
}

// An older scene's text box with its own outline and drop shadow: the settings move into an outline
// component on the first frame, and the text no longer carries them (nor writes them again).
TEST_F(TextSoundTest, LegacyOutlineAndShadowMoveIntoAnOutlineComponent)
{
    // Serializing a real box gives a well-formed entry; the old settings are then added as
    // children of it, as an older scene would hold them.
    Handle<TextComponent> written = AddTextBox("Old");
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    const int entry = written->Serialize(archive, -1, false);
    ASSERT_GE(entry, 0);
    const float outlineColor[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const float shadowColor[4] = {0.0f, 0.0f, 1.0f, 0.5f};
    archive->AddFlag(MakeTypeID("OUTL"), entry, true);
    archive->AddValue(MakeTypeID("OUTC"), entry, outlineColor);
    archive->AddValue(MakeTypeID("OUTT"), entry, 3.0f);
    archive->AddFlag(MakeTypeID("SHDW"), entry, true);
    archive->AddValue(MakeTypeID("SCLR"), entry, shadowColor);
    archive->AddValue(MakeTypeID("SANG"), entry, 90.0f);
    archive->AddValue(MakeTypeID("DIST"), entry, 4.0f);

    Handle<GameObject> fresh = AddObject("Fresh");
    Handle<TextComponent> patched = fresh->AddComponent<TextComponent>();
    patched->Deserialize(archive, entry);
    Handle<GameObject> kept = AddObject("Kept");
    Handle<OutlineComponent> own = kept->AddComponent<OutlineComponent>();
    // Width 7 and no shadow differ from the archive's width 3 and shadow on, so any overwriting of
    // the existing component would show.
    own->SetOutline(true, Color::WHITE, 7.0f);
    own->SetDropShadow(false, Color::BLACK, 0.0f, 0.0f);
    Handle<TextComponent> keeping = kept->AddComponent<TextComponent>();
    keeping->Deserialize(archive, entry);
    // Loading only parks the old settings on the text component; the frame that follows moves
    // them.
    ASSERT_TRUE(patched->GetLegacyOutlineOn() && patched->GetLegacyShadowOn());

    RunFrame();
    std::vector<Handle<OutlineComponent>> outlines;
    fresh->GetComponents(outlines);
    ASSERT_EQ(outlines.size(), 1u);
    const Handle<OutlineComponent> made = outlines[0];
    EXPECT_TRUE(made->GetOutline());
    EXPECT_EQ(made->GetOutlineColor().r, 1.0f);
    EXPECT_EQ(made->GetWidth().Get(mPool), 3.0);
    EXPECT_TRUE(made->GetDropShadow());
    EXPECT_EQ(made->GetShadowColor().b, 1.0f);
    EXPECT_EQ(made->GetShadowColor().a, 0.5f);
    EXPECT_EQ(made->GetAngle().Get(mPool), 90.0);
    EXPECT_EQ(made->GetOffset().Get(mPool), 4.0);
    EXPECT_FALSE(patched->GetLegacyOutlineOn() || patched->GetLegacyShadowOn());
    // Asks the scene and not the object, because a component can be attached to its object without
    // the scene's lookup knowing of it.
    std::vector<Handle<GameObject>> outlined;
    mScene->FindObjectsByComponent<OutlineComponent>(outlined);
    EXPECT_TRUE(
        std::any_of(outlined.begin(), outlined.end(), [&](const Handle<GameObject>& o) { return o.Equal(fresh); }))
        << "the new component is registered with the scene, so its processor draws it";

    // The vector is reused, so a count of 1 also relies on GetComponents replacing the old
    // contents.
    kept->GetComponents(outlines);
    ASSERT_EQ(outlines.size(), 1u) << "an object with an outline component gets no second one";
    EXPECT_EQ(outlines[0]->GetWidth().Get(mPool), 7.0);
    EXPECT_FALSE(outlines[0]->GetDropShadow());
    // The old settings are dropped even where the existing component won and nothing was copied.
    EXPECT_FALSE(keeping->GetLegacyOutlineOn() || keeping->GetLegacyShadowOn());

    RunFrame();
    fresh->GetComponents(outlines);
    EXPECT_EQ(outlines.size(), 1u) << "the move happens once";
    Handle<Archive> again(ObjectTracker::CreateObject<Archive>(mPool));
    const int rewritten = patched->Serialize(again, -1, false);
    // A negative id means that no such child was written.
    EXPECT_LT(again->FindChildIDByType(MakeTypeID("OUTL"), rewritten), 0);
    EXPECT_LT(again->FindChildIDByType(MakeTypeID("SHDW"), rewritten), 0);
}
} // namespace
} // namespace Tvr
