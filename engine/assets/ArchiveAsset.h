#pragma once

#include "engine/assets/Asset.h"
#include "engine/core/Archive.h"
#include "engine/core/Handle.h"

#include <cstddef>
#include <cstdint>

namespace Tvr
{
// A file that holds one bare archive, such as a save game.
class ArchiveAsset : public Asset
{
public:
    // Any bytes make a loaded asset: the archive keeps the buffer and holds whatever entries could be
    // read from it. No bytes set the load-failed flag and make no archive.
    bool DecodeRawData(const uint8_t* data, int length) override;
    void Discard() override { mArchive.Clear(); }
    bool Loaded() const override { return mArchive.Valid(); }
    // The encoded archive in a new buffer the caller owns; null and 0 without an archive.
    bool GetRawData(uint8_t** data, size_t& length, bool encode) override;
    Handle<Asset> CreateDecodeTarget() override { return MakeDecodeTarget(*this); }
    void TakeDecodedData(Asset& decoded) override;

    Handle<Archive> GetArchive() const { return mArchive; }
    void SetArchive(const Handle<Archive>& archive) { mArchive = archive; }

private:
    Handle<Archive> mArchive;
};
} // namespace Tvr
