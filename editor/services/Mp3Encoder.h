#pragma once
// Sounds of an exported package are shipped as MP3, whatever their source format: decoded to 48,000 Hz
// stereo and encoded at 128 kbit/s. Runs on the thread that writes the asset (the export's worker); it
// touches only the sound's bytes, which do not change while a package is built.

#include "engine/core/Handle.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tvr
{
class SoundAsset;

class Mp3Encoder
{
public:
    // The MP3 file of the encoded sound bytes; false, with the output empty, when they do not decode.
    static bool Encode(const uint8_t* bytes, size_t size, std::vector<uint8_t>& mp3);
    // The sound asset's encoder: a new[] buffer with the MP3 file, or none (the sound is named in the log).
    static void EncodeSound(const Handle<SoundAsset>& sound, uint8_t** data, size_t& size);
};
} // namespace Tvr
