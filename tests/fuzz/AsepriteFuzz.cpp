// Arbitrary bytes as an Aseprite file: read, then (for documents small enough for a fuzzer's pace)
// composited into the editor's atlas with the import option the last byte picks, as the editor decodes a
// file from a project folder.
#include "engine/assets/AsepriteAsset.h"
#include "engine/assets/AsepriteFile.h"
#include "engine/core/Handle.h"
#include "engine/core/ObjectTracker.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int sPool = Tvr::ObjectTracker::GetInstance()->CreatePool();
    if (size > (1u << 20))
    {
        return 0;
    }
    // Exactly the file's bytes: a read past them is a read past the array.
    auto* bytes = new uint8_t[size > 0 ? size : 1];
    std::memcpy(bytes, data, size);
    Tvr::AsepriteFile document;
    const bool read = Tvr::ReadAsepriteFile(bytes, size, document);
    int sum = 0;
    // The atlas of a large canvas takes seconds to clear and fill under the sanitizers: the reader's limits
    // are tested above, the compositing on documents of up to 2^20 cell pixels.
    if (read && int64_t{document.width} * document.height * static_cast<int64_t>(document.frames.size()) *
                        static_cast<int64_t>(document.layers.size() + 1) <=
                    (int64_t{1} << 20))
    {
        Tvr::Handle<Tvr::AsepriteAsset> asset(Tvr::ObjectTracker::CreateObject<Tvr::AsepriteAsset>(sPool));
        asset->SetImportEveryTopLevelGroup((data[size - 1] & 1) != 0);
        asset->DecodeRawData(bytes, static_cast<int>(size));
        std::vector<Tvr::AsepriteAsset::AnimationRect> rects;
        std::vector<Tvr::AsepriteAsset::AnimationSequence> sequences;
        asset->BuildAnimation(rects, sequences);
        const size_t count = static_cast<size_t>(asset->GetWidth()) * asset->GetHeight() * 4;
        for (size_t i = 0; i < count; i += 97)
        {
            sum += asset->GetPixels()[i];
        }
        sum += static_cast<int>(rects.size() + sequences.size());
    }
    delete[] bytes;
    return sum == -1 ? 1 : 0;
}
