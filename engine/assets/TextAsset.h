#pragma once

#include "engine/assets/Asset.h"
#include "engine/core/Handle.h"
#include "engine/core/StringObject.h"

#include <cstddef>
#include <cstdint>

namespace Tvr
{
// The bytes of a text file (text databases, and the CSV or text files lists link to), held as a string.
class TextAsset : public Asset
{
public:
    // The text becomes exactly the bytes given, zero bytes included; with no data it is empty and the
    // load-failed flag is set. Never keeps the buffer.
    bool DecodeRawData(const uint8_t* data, int size) override;
    void Discard() override;
    // True while a text exists, also after a decode without data.
    bool Loaded() const override { return mText.Valid(); }
    // The text's own bytes, zero-terminated; they stay the asset's.
    bool GetRawData(uint8_t** data, size_t& size, bool encode) override;
    Handle<Asset> CreateDecodeTarget() override { return MakeDecodeTarget(*this); }
    void TakeDecodedData(Asset& decoded) override;

    // Empty while the asset is not loaded.
    Handle<StringObject> GetText() const { return mText; }
    // Replaces the text object wholesale, as a text database does on every change.
    void SetText(const Handle<StringObject>& text) { mText = text; }

private:
    Handle<StringObject> mText;
};
} // namespace Tvr
