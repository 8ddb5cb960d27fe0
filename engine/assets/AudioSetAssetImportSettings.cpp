/*
 * Edits an audio set through a fixed table of fields. The settings keep just a path and a handle
 * to the set: the values live in the set itself, which SetAudioSetAssetPath must find before the
 * other methods have anything to work on. ShowSettings copies the set into the fields,
 * RefuseSettings judges edited fields without changing anything, TakeSettings copies them into the
 * set, and CommitSettings saves it. The archive methods carry the path alone.
 */
#include "engine/assets/AudioSetAssetImportSettings.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AudioSetAsset.h"
#include "engine/core/Archive.h"
#include "engine/core/Fields.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace Tvr
{
namespace
{
using Settings = AudioSetAssetImportSettings;

// The position in this list is the stored play mode: 0 and 1 must stay in step with
// PlaySequentially and Randomize, since the field's integer is cast to and from the mode
// unchanged.
const char* const kOrderChoices[] = {"Play Sequentially", "Randomize"};

const FieldInfo kFields[] = {
    {Settings::kFieldOrder, "Order", FieldType::StringList, kOrderChoices, 2, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {Settings::kFieldMinimumVolume, "Min Volume", FieldType::Float, nullptr, 0, 0, nullptr, 0, 0,
     AudioSetAsset::kLowestVolume, AudioSetAsset::kHighestVolume, 0.1f},
    {Settings::kFieldMaximumVolume, "Max Volume", FieldType::Float, nullptr, 0, 0, nullptr, 0, 0,
     AudioSetAsset::kLowestVolume, AudioSetAsset::kHighestVolume, 0.1f},
    {Settings::kFieldMinimumPitch, "Min Play Speed", FieldType::Float, nullptr, 0, 0, nullptr, 0, 0,
     AudioSetAsset::kLowestPlaySpeed, AudioSetAsset::kHighestPlaySpeed, 0.1f},
    {Settings::kFieldMaximumPitch, "Max Play Speed", FieldType::Float, nullptr, 0, 0, nullptr, 0, 0,
     AudioSetAsset::kLowestPlaySpeed, AudioSetAsset::kHighestPlaySpeed, 0.1f},
    {Settings::kFieldSounds, "Sounds", FieldType::AssetReference, nullptr, 0, 0, nullptr, 0, Settings::kMaximumSounds,
     0.0f, 0.0f, 0.0f},
};

// The 6 is the number of rows in kFields and must change with the table.
const StructDescription kDescription = {static_cast<int32_t>(Settings::kTypeIdentifier), "Audio Set Import Settings",
                                        "Import settings for audio set files.", 6, kFields};
} // namespace

const StructDescription& AudioSetAssetImportSettings::Description()
{
    return kDescription;
}

void AudioSetAssetImportSettings::Shutdown()
{
    ImportSettingsKind::Shutdown();
    mAudioSet.Clear();
    mPath.Clear();
}

void AudioSetAssetImportSettings::SetAudioSetAssetPath(const char* path)
{
    const char* text = path != nullptr ? path : "";
    if (!mPath.Valid())
    {
        mPath = StringObject::CreateFromCString(text, GetPool());
    }
    else
    {
        mPath->Set(text);
    }
    // Dropped before the early returns, so an empty path or an absent database leaves no set and
    // the previous one can't be edited under the new path.
    mAudioSet.Clear();
    if (text[0] == '\0')
    {
        return;
    }
    Handle<AssetDatabase> database = AssetDatabase::ForPool(GetPool());
    if (database.Valid())
    {
        mAudioSet = database->LoadAsset<AudioSetAsset>(text, true);
    }
}

void AudioSetAssetImportSettings::ShowSettings(FieldInstance* fields)
{
    // Until a set is loaded the fields keep what they hold.
    if (!mAudioSet.Valid() || !mAudioSet->Loaded())
    {
        return;
    }
    FieldInstance* sounds = FieldOf(fields, kFieldSounds);
    const int count = std::min(mAudioSet->GetSoundCount(), sounds->entryCapacity);
    for (int i = 0; i < count; ++i)
    {
        // The field borrows the set's own text, so the pointer holds only while that path stays
        // unchanged in the set.
        sounds->value.entries[i].value.text = mAudioSet->GetSoundPath(i);
    }
    sounds->entryCount = count;
    FieldOf(fields, kFieldMinimumPitch)->value.number = mAudioSet->GetMinimumPitch();
    FieldOf(fields, kFieldMaximumPitch)->value.number = mAudioSet->GetMaximumPitch();
    FieldOf(fields, kFieldOrder)->value.integer = static_cast<int32_t>(mAudioSet->GetPlayMode());
    FieldOf(fields, kFieldMinimumVolume)->value.number = mAudioSet->GetMinimumVolume();
    FieldOf(fields, kFieldMaximumVolume)->value.number = mAudioSet->GetMaximumVolume();
}

void AudioSetAssetImportSettings::TakeSettings(const FieldInstance* fields)
{
    if (!mAudioSet.Valid() || !mAudioSet->Loaded())
    {
        return;
    }
    const FieldInstance* sounds = FieldOf(fields, kFieldSounds);
    if (sounds == nullptr)
    {
        return;
    }
    // Null entries or a negative count give 0, which empties the list below.
    const int count = sounds->value.entries != nullptr ? std::clamp(sounds->entryCount, 0, kMaximumSounds) : 0;
    for (int i = 0; i < count; ++i)
    {
        // An index equal to the count appends. With 2 paths in the set and 4 entries, 0 and 1
        // replace, then 2 and 3 append as the list grows.
        mAudioSet->SetSoundPath(std::min(i, mAudioSet->GetSoundCount()), sounds->value.entries[i].value.text);
    }
    // Cuts what the fields no longer list: 5 paths and 3 entries leave 3. It comes after the
    // copying because an entry's text may belong to a path that is cut here.
    mAudioSet->ResizeSoundList(count);
    // The setters clamp silently, so a speed of 20 that reached this point would be stored as 10.
    mAudioSet->SetPitchBounds(FieldOf(fields, kFieldMinimumPitch)->value.number,
                              FieldOf(fields, kFieldMaximumPitch)->value.number);
    mAudioSet->SetVolumeBounds(FieldOf(fields, kFieldMinimumVolume)->value.number,
                               FieldOf(fields, kFieldMaximumVolume)->value.number);
    mAudioSet->SetPlayMode(static_cast<uint32_t>(FieldOf(fields, kFieldOrder)->value.integer));
}

// Returns the message for the first bound that fails, volume before play speed, or an empty string
// when the fields can be taken.
std::string AudioSetAssetImportSettings::RefuseSettings(const FieldInstance* fields) const
{
    // A set whose minimum lies above its maximum would play every sound at the same pitch or volume (1.0),
    // whatever the author meant, and a bound outside its range (a speed of 3e38, a negative one) plays
    // nothing a person can hear: refused, so that the fields go back to what the set holds.
    const struct
    {
        int32_t minimum;
        int32_t maximum;
        const char* name;
        float lowest;
        float highest;
    } bounds[] = {{kFieldMinimumVolume, kFieldMaximumVolume, "Volume", AudioSetAsset::kLowestVolume,
                   AudioSetAsset::kHighestVolume},
                  {kFieldMinimumPitch, kFieldMaximumPitch, "Play Speed", AudioSetAsset::kLowestPlaySpeed,
                   AudioSetAsset::kHighestPlaySpeed}};
    for (const auto& bound : bounds)
    {
        const FieldInstance* minimum = fields != nullptr ? FieldOf(fields, bound.minimum) : nullptr;
        const FieldInstance* maximum = fields != nullptr ? FieldOf(fields, bound.maximum) : nullptr;
        if (minimum == nullptr || maximum == nullptr)
        {
            continue;
        }
        for (const auto& [field, which] : {std::pair{minimum, "Min"}, std::pair{maximum, "Max"}})
        {
            const float value = field->value.number;
            // Written as a negation so that NaN, which fails both comparisons, is refused too; the
            // set's own clamping would let it through. A minimum speed of 0.05 is below 0.1 and
            // stops here.
            if (!(value >= bound.lowest && value <= bound.highest))
            {
                char text[192];
                std::snprintf(text, sizeof(text), "%s %s (%g) must lie between %.2f and %.2f: the change was not made.",
                              which, bound.name, static_cast<double>(value), static_cast<double>(bound.lowest),
                              static_cast<double>(bound.highest));
                return text;
            }
        }
        // Both values are in range by now, so they print short with two decimals. Equal bounds
        // pass, as the default 1 and 1 must.
        if (minimum->value.number > maximum->value.number)
        {
            char text[160];
            std::snprintf(text, sizeof(text), "Min %s (%.2f) cannot be above Max %s (%.2f): the change was not made.",
                          bound.name, static_cast<double>(minimum->value.number), bound.name,
                          static_cast<double>(maximum->value.number));
            return text;
        }
    }
    return std::string();
}

void AudioSetAssetImportSettings::CommitSettings()
{
    Handle<AssetDatabase> database = AssetDatabase::ForPool(GetPool());
    // A set that is not loaded is skipped, since saving it could replace the file's list with an
    // empty one.
    if (database.Valid() && mAudioSet.Valid() && mAudioSet->Loaded())
    {
        database->SaveAsset(Handle<Asset>(mAudioSet.Get()));
    }
}

void AudioSetAssetImportSettings::WriteSettings(const Handle<Archive>& archive, int entry) const
{
    if (entry >= 0 && mPath.Valid())
    {
        CopyStringToArchive(archive, kTagPath, mPath, entry);
    }
}

void AudioSetAssetImportSettings::ReadSettings(const Handle<Archive>& archive, int entry)
{
    // A missing or unreadable path clears the current set instead of keeping the earlier one.
    const int child = archive->FindChildIDByType(kTagPath, entry);
    std::string path;
    if (child >= 0 && archive->ReadString(child, path))
    {
        SetAudioSetAssetPath(path.c_str());
        return;
    }
    SetAudioSetAssetPath(nullptr);
}
} // namespace Tvr
