#include "engine/assets/AudioSetAsset.h"

#include "engine/app/AppRoot.h"
#include "engine/app/FileProblems.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SoundAsset.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/JobManager.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectTracker.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

namespace Tvr
{
namespace
{
constexpr int kTagSound = AudioSetAsset::kTagSoundPath;
constexpr int kTagMinimumPitch = MakeTypeID("MINP");
constexpr int kTagMaximumPitch = MakeTypeID("MAXP");
constexpr int kTagMinimumVolume = MakeTypeID("MINV");
constexpr int kTagMaximumVolume = MakeTypeID("MAXV");
constexpr int kTagPlayMode = MakeTypeID("PLAY");

// A value between the bounds, never on them; 1.0 when the bounds leave no room (equal, reversed or NaN).
// The range is taken in double: the difference of two finite floats may be no float (3e38 - -3e38).
float RandomBetween(float minimum, float maximum)
{
    const double range = static_cast<double>(maximum) - static_cast<double>(minimum);
    if (!(range > 0.0))
    {
        return 1.0f;
    }
    int r = 0;
    do
    {
        r = std::rand();
    } while (r > 2147483645);
    if (r == 0)
    {
        r = 1;
    }
    return static_cast<float>(static_cast<double>(minimum) + range * (static_cast<double>(r) / 2147483648.0));
}

// A bound within its range; a NaN stays NaN (it leaves no room to draw in, so draws give 1.0).
float Bounded(float value, float lowest, float highest)
{
    return value < lowest ? lowest : value > highest ? highest : value;
}

// The four bounds in the file's order, with the names the Inspector gives them.
struct BoundRange
{
    int tag;
    const char* name;
    float lowest;
    float highest;
};

const BoundRange kBoundRanges[] = {
    {kTagMinimumPitch, "Min Play Speed", AudioSetAsset::kLowestPlaySpeed, AudioSetAsset::kHighestPlaySpeed},
    {kTagMaximumPitch, "Max Play Speed", AudioSetAsset::kLowestPlaySpeed, AudioSetAsset::kHighestPlaySpeed},
    {kTagMinimumVolume, "Min Volume", AudioSetAsset::kLowestVolume, AudioSetAsset::kHighestVolume},
    {kTagMaximumVolume, "Max Volume", AudioSetAsset::kLowestVolume, AudioSetAsset::kHighestVolume},
};

// A missing bound reads as 1; false for one that is not a finite number (it would make every pitch or
// volume drawn between the bounds NaN).
bool ReadBound(const Handle<Archive>& archive, int type, float& bound)
{
    float value = 1.0f;
    bound = archive->ReadFirstValue(type, value) ? value : 1.0f;
    return std::isfinite(bound);
}
} // namespace

/* SoundLoaderJob */

void AudioSetAsset::SoundLoaderJob::Setup(const Handle<AudioSetAsset>& set)
{
    mFinished = false;
    mSet = set;
    SetName("AUDIO SET SOUND LOADER");
}

void AudioSetAsset::SoundLoaderJob::ProcessSingleItem()
{
    if (mSet.Valid())
    {
        mSet->LoadSounds();
    }
    mSet.Clear();
    mFinished = true;
}

/* Life */

void AudioSetAsset::Init()
{
    Asset::Init();
    Clear();
    mLoaded = false;
}

void AudioSetAsset::Clear()
{
    mDamage.clear();
    mPlayMode = PlaySequentially;
    mMinimumPitch = mMaximumPitch = mMinimumVolume = mMaximumVolume = 1.0f;
    mPosition = 0;
    mSoundPaths.clear();
    mSounds.clear();
    mOrder.clear();
}

void AudioSetAsset::Reset()
{
    Clear();
    mLoaded = true;
}

void AudioSetAsset::Discard()
{
    Clear();
    mLoaded = false;
}

bool AudioSetAsset::DecodeRawData(const uint8_t* data, int size)
{
    SetLoadFailed(false);
    if (data == nullptr || size < 1)
    {
        SetLoadFailed(true);
        delete[] data;
        return false;
    }
    const int pool = GetPool();
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(pool));
    // A file cut short still gives the entries before the cut.
    const bool whole = archive->DecodeBuffer(data, static_cast<size_t>(size));
    mSoundPaths.clear();
    mSounds.clear();
    mOrder.clear();
    mPosition = 0;
    const int count = archive->GetCount(kTagSound);
    int unreadable = 0;
    for (int i = 0; i < count; ++i)
    {
        std::string text;
        if (!archive->ReadString(archive->FindEntryIndex(kTagSound, i), text))
        {
            ++unreadable;
            continue;
        }
        mSoundPaths.push_back(StringObject::CreateFromStdString(text, pool));
        mSounds.emplace_back();
    }
    // The set's writer puts every entry at the top level and knows each kind: an entry of another kind, or
    // one below another, is a changed byte of the file (and a write of what was read would drop it).
    int strange = 0;
    for (int i = 0; i < archive->GetEntryCount(); ++i)
    {
        const int type = archive->GetType(i);
        const bool known = type == kTagSound || type == kTagMinimumPitch || type == kTagMaximumPitch ||
                           type == kTagMinimumVolume || type == kTagMaximumVolume || type == kTagPlayMode;
        strange += known && archive->GetParent(i) < 0 ? 0 : 1;
    }
    mDamage.clear();
    if (!whole || strange > 0 || unreadable > 0)
    {
        mDamage = std::string(whole ? "it holds an entry no audio set has" : "it is cut short or corrupt") + "; " +
                  std::to_string(mSoundPaths.size()) +
                  (mSoundPaths.size() == 1 ? " sound path was" : " sound paths were") + " read";
        TVR_REPORT_FILE_PROBLEM("Audio set %s is damaged: %s", GetPath(), mDamage.c_str());
    }
    float* const bounds[] = {&mMinimumPitch, &mMaximumPitch, &mMinimumVolume, &mMaximumVolume};
    bool finite = true;
    for (size_t i = 0; i < std::size(bounds) && finite; ++i)
    {
        finite = ReadBound(archive, kBoundRanges[i].tag, *bounds[i]);
    }
    for (size_t i = 0; i < std::size(bounds) && finite; ++i)
    {
        // Written by an older editor that took any number: a speed of 3e38 (or a negative one) plays nothing
        // a person can hear, and the two bounds' difference may be no number at all.
        const BoundRange& range = kBoundRanges[i];
        const float read = *bounds[i];
        *bounds[i] = Bounded(read, range.lowest, range.highest);
        if (*bounds[i] != read)
        {
            TVR_LOG_MESSAGE("Audio set '%s': its %s (%g) lies outside %g to %g and is read as %g.", GetPath(),
                            range.name, static_cast<double>(read), static_cast<double>(range.lowest),
                            static_cast<double>(range.highest), static_cast<double>(*bounds[i]));
        }
    }
    if (!finite)
    {
        TVR_LOG_MESSAGE("Audio set '%s' is damaged: a pitch or volume bound is not a finite number.", GetPath());
        Clear();
        mLoaded = false;
        SetLoadFailed(true);
        // The archive took the bytes.
        return false;
    }
    uint32_t mode = PlaySequentially;
    mPlayMode = archive->ReadFirstValue(kTagPlayMode, mode) ? mode : PlaySequentially;
    mLoaded = true;

    // The sounds load on the main thread, which owns the asset database's tables.
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    Handle<JobManager> jobs = root.Valid() ? root->GetJobManager() : Handle<JobManager>();
    if (jobs.Valid())
    {
        Handle<SoundLoaderJob> job(ObjectTracker::CreateObject<SoundLoaderJob>(pool));
        job->Setup(Handle<AudioSetAsset>(this));
        jobs->RunOnMainThread(Handle<Job>(job.Get()));
    }
    return false;
}

bool AudioSetAsset::GetRawData(uint8_t** data, size_t& size, bool encode)
{
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(GetPool()));
    for (const Handle<StringObject>& path : mSoundPaths)
    {
        const char* text = path.Valid() ? path->CString() : "";
        archive->Add(kTagSound, -1, text, std::strlen(text) + 1, true);
    }
    archive->AddValue(kTagMinimumPitch, -1, mMinimumPitch);
    archive->AddValue(kTagMaximumPitch, -1, mMaximumPitch);
    archive->AddValue(kTagMinimumVolume, -1, mMinimumVolume);
    archive->AddValue(kTagMaximumVolume, -1, mMaximumVolume);
    archive->AddValue(kTagPlayMode, -1, mPlayMode);
    unsigned char* bytes = nullptr;
    size_t length = 0;
    archive->EncodeBuffer(&bytes, length);
    if (data != nullptr)
    {
        *data = bytes;
    }
    else
    {
        delete[] bytes;
    }
    size = length;
    return false;
}

void AudioSetAsset::TakeDecodedData(Asset& decoded)
{
    AudioSetAsset& source = static_cast<AudioSetAsset&>(decoded);
    mSoundPaths = std::move(source.mSoundPaths);
    mSounds = std::move(source.mSounds);
    mOrder = std::move(source.mOrder);
    mPlayMode = source.mPlayMode;
    mMinimumPitch = source.mMinimumPitch;
    mMaximumPitch = source.mMaximumPitch;
    mMinimumVolume = source.mMinimumVolume;
    mMaximumVolume = source.mMaximumVolume;
    mPosition = source.mPosition;
    mLoaded = source.mLoaded;
    mDamage = std::move(source.mDamage);
    source.Discard();
    // The loader job queued by the decode served the decode target; this set asks for its own sounds.
    LoadSounds();
}

void AudioSetAsset::CompleteDecode()
{
    // On the main thread, where the list of damaged files is kept: a change made in the Inspector would write
    // what was read over the paths that could not be.
    Handle<AssetDatabase> database = AssetDatabase::ForPool(GetPool());
    const std::string file = database.Valid() ? database->ConvertToAbsolutePath(GetPath()) : std::string(GetPath());
    if (mDamage.empty())
    {
        NoteWholeFile(file.c_str());
        return;
    }
    NoteDamagedFile(GetPool(), file.c_str(), file + " is damaged: " + mDamage);
}

/* The list */

Handle<SoundAsset> AudioSetAsset::RequestSound(const char* path) const
{
    if (path == nullptr || path[0] == '\0')
    {
        return Handle<SoundAsset>();
    }
    Handle<AssetDatabase> database = AssetDatabase::ForPool(GetPool());
    return database.Valid() ? database->LoadAsset<SoundAsset>(path, false) : Handle<SoundAsset>();
}

void AudioSetAsset::LoadSounds()
{
    mSounds.resize(mSoundPaths.size());
    for (size_t i = 0; i < mSoundPaths.size(); ++i)
    {
        if (mSoundPaths[i].Valid() && mSoundPaths[i]->Length() > 0)
        {
            mSounds[i] = RequestSound(mSoundPaths[i]->CString());
        }
    }
}

void AudioSetAsset::SetSoundPath(int index, const char* path)
{
    if (index < 0 || index > static_cast<int>(mSoundPaths.size()))
    {
        return;
    }
    // The text may be one of the set's own paths (the editor's fields borrow them): copy it first.
    const std::string text(path != nullptr ? path : "");
    Handle<SoundAsset> sound = RequestSound(text.c_str());
    if (index == static_cast<int>(mSoundPaths.size()))
    {
        mSoundPaths.push_back(StringObject::CreateFromStdString(text, GetPool()));
        mSounds.push_back(sound);
    }
    else
    {
        if (!mSoundPaths[index].Valid())
        {
            mSoundPaths[index] = StringObject::CreateFromCString("", GetPool());
        }
        mSoundPaths[index]->Set(text);
        mSounds.resize(mSoundPaths.size());
        mSounds[index] = sound;
    }
    mOrder.clear();
}

void AudioSetAsset::RemoveSoundPath(int index)
{
    if (index < 0 || index >= static_cast<int>(mSoundPaths.size()))
    {
        return;
    }
    mSoundPaths.erase(mSoundPaths.begin() + index);
    if (index < static_cast<int>(mSounds.size()))
    {
        mSounds.erase(mSounds.begin() + index);
    }
    mOrder.clear();
    mPosition = 0;
}

void AudioSetAsset::ResizeSoundList(int count)
{
    const size_t size = count > 0 ? static_cast<size_t>(count) : 0;
    if (size < mSoundPaths.size())
    {
        mOrder.clear();
    }
    while (mSoundPaths.size() < size)
    {
        mSoundPaths.push_back(StringObject::CreateFromCString("", GetPool()));
    }
    mSoundPaths.resize(size);
    mSounds.resize(size);
}

const char* AudioSetAsset::GetSoundPath(int index) const
{
    if (index < 0 || index >= static_cast<int>(mSoundPaths.size()) || !mSoundPaths[index].Valid())
    {
        return "";
    }
    return mSoundPaths[index]->CString();
}

Handle<SoundAsset> AudioSetAsset::GetSound(int index) const
{
    return index >= 0 && index < static_cast<int>(mSounds.size()) ? mSounds[index] : Handle<SoundAsset>();
}

/* Picking */

void AudioSetAsset::CalculateSoundOrder()
{
    const int n = static_cast<int>(mSoundPaths.size());
    mOrder.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        mOrder[i] = i;
    }
    if (mPlayMode != Randomize || n < 2)
    {
        return;
    }
    for (int i = n; i >= 2; --i)
    {
        const int limit = (2147483647 / i) * i;
        int r = 0;
        do
        {
            r = std::rand();
        } while (r >= limit);
        std::swap(mOrder[i - 1], mOrder[r % i]);
    }
}

// The order is made afresh when it is empty or no longer fits the list: a list that got shorter restarts
// at its first entry instead of reading past its end.
Handle<SoundAsset> AudioSetAsset::GetNextSound()
{
    const size_t count = mSoundPaths.size();
    if (count == 0)
    {
        return Handle<SoundAsset>();
    }
    if (mOrder.empty() || mOrder.size() != count)
    {
        CalculateSoundOrder();
        if (mPosition >= mOrder.size())
        {
            mPosition = 0;
        }
    }
    if (mPosition >= mOrder.size())
    {
        mPosition = 0;
    }
    const int32_t index = mOrder[mPosition];
    Handle<SoundAsset> sound;
    if (index >= 0 && static_cast<size_t>(index) < count && mSoundPaths[index].Valid())
    {
        sound = RequestSound(mSoundPaths[index]->CString());
    }
    ++mPosition;
    if (mPosition >= mOrder.size())
    {
        CalculateSoundOrder();
        mPosition = 0;
    }
    return sound;
}

float AudioSetAsset::GetNextPitch() const
{
    return RandomBetween(mMinimumPitch, mMaximumPitch);
}

float AudioSetAsset::GetNextVolume() const
{
    return RandomBetween(mMinimumVolume, mMaximumVolume);
}

void AudioSetAsset::SetPitchBounds(float minimum, float maximum)
{
    mMinimumPitch = Bounded(minimum, kLowestPlaySpeed, kHighestPlaySpeed);
    mMaximumPitch = Bounded(maximum, kLowestPlaySpeed, kHighestPlaySpeed);
}

void AudioSetAsset::SetVolumeBounds(float minimum, float maximum)
{
    mMinimumVolume = Bounded(minimum, kLowestVolume, kHighestVolume);
    mMaximumVolume = Bounded(maximum, kLowestVolume, kHighestVolume);
}

bool AudioSetAsset::IsFileAnAudioSet(const char* path)
{
    if (path == nullptr)
    {
        return false;
    }
    const size_t length = std::strlen(path);
    return length >= 5 && std::strcmp(path + length - 5, ".aset") == 0;
}
} // namespace Tvr
