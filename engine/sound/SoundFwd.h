#pragma once
// Sound: playing sound assets on the audio output, for one engine instance.
//   SoundDevice                  the audio output stream and its mixing callback (SDL2 audio below)
//   SoundDecoder                 one playing channel's reader: any sound file to 48 kHz stereo floats
//   SoundManager                 32 channels, volumes, fades, chains, exclusive slots; mixes on the audio thread

#include <cstdint>

namespace Tvr
{
class SoundDevice;
class SoundDecoder;
class SoundManager;

// What the mixer hands the device: interleaved stereo 32-bit floats at 48000 Hz.
constexpr int kSoundOutputChannels = 2;
constexpr int kSoundOutputRate = 48000;
} // namespace Tvr
