#pragma once

#include "engine/assets/Asset.h"
#include "engine/core/Handle.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Tvr
{
// One sound file (WAV, MP3, FLAC or Ogg Vorbis) kept exactly as loaded, still encoded: each playing
// channel opens its own decoder over these bytes. The bytes are shared with those decoders, so
// discarding or reloading the asset never frees bytes a channel is still reading.
class SoundAsset : public Asset
{
public:
    // Re-encodes a sound for an exported package (the editor's MP3 export): fills data and size with a
    // new[] buffer, or leaves them empty.
    using Encoder = void (*)(const Handle<SoundAsset>& sound, uint8_t** data, size_t& size);

    void Init() override;
    // Takes the buffer over without decoding it; no data (or a count of 0) marks the load as failed.
    bool DecodeRawData(const uint8_t* data, int size) override;
    void Discard() override;
    bool Loaded() const override { return mSize > 0; }
    // Without encode: the loaded bytes, which stay the asset's (true). With encode: the installed
    // encoder's new buffer, which the caller frees (false); without an encoder the loaded bytes as above.
    bool GetRawData(uint8_t** data, size_t& size, bool encode) override;
    Handle<Asset> CreateDecodeTarget() override { return MakeDecodeTarget(*this); }
    void TakeDecodedData(Asset& decoded) override;

    // The bytes as a decoder shares them; empty while not loaded.
    std::shared_ptr<const uint8_t[]> GetBytes() const { return mBytes; }
    int GetSize() const { return mSize; }

    // Set when no decoder could open the bytes. Opening them again would only fail again (and a reader
    // may keep a little memory of every failed open), so channels are not opened for the sound until new
    // bytes are decoded or it is discarded.
    bool IsUnreadable() const { return mUnreadable.load(); }
    void MarkUnreadable() { mUnreadable.store(true); }

    static void SetEncoder(Encoder encoder);

private:
    std::shared_ptr<const uint8_t[]> mBytes;
    int mSize = 0;
    std::atomic<bool> mUnreadable{false};
};
} // namespace Tvr
