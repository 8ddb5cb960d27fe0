// Arbitrary bytes as a font file, used as the text printer uses a font: metrics of code points and pairs,
// a bake of a list of code points at two sizes, and the quads of the baked glyphs.
#include "engine/assets/FontAsset.h"
#include "engine/assets/ImageAsset.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectTracker.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
void Quiet(const char*) {}

// ASCII, some of Latin-1, kana and kanji, the ends of the planes, and the values the printer's style
// markers use.
std::vector<int32_t> CodePoints()
{
    std::vector<int32_t> codePoints;
    for (int32_t c = 32; c < 127; c += 3)
    {
        codePoints.push_back(c);
    }
    for (int32_t c : {0, 10, 0xA0, 0xE9, 0x3042, 0x6F22, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF, 0x7FFFFFFF, -1, -7})
    {
        codePoints.push_back(c);
    }
    return codePoints;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int sPool = []
    {
        // Refused fonts are logged: thousands of lines a second would drown the fuzzer's own.
        Tvr::SetLogCallbacks(&Quiet, &Quiet);
        return Tvr::ObjectTracker::GetInstance()->CreatePool();
    }();
    static const std::vector<int32_t> sCodePoints = CodePoints();
    if (size > (1u << 20))
    {
        return 0;
    }
    Tvr::Handle<Tvr::FontAsset> font(Tvr::ObjectTracker::CreateObject<Tvr::FontAsset>(sPool));
    font->SetPath("fuzz.ttf");
    // Exactly the file's bytes: a read past them is a read past the array.
    auto* bytes = new uint8_t[size > 0 ? size : 1];
    std::memcpy(bytes, data, size);
    if (font->DecodeRawData(bytes, static_cast<int>(size)))
    {
        delete[] bytes;
    }
    if (!font->Loaded())
    {
        return 0;
    }
    float sink = font->GetLineGap(12) + font->GetEmWidth(12) + font->GetEmHeight(12);
    for (size_t i = 0; i < sCodePoints.size(); ++i)
    {
        sink += font->GetAdvanceForCharacter(12, sCodePoints[i], sCodePoints[(i + 1) % sCodePoints.size()]);
    }
    for (const int pixelSize : {7, 16})
    {
        font->RenderCharacters(pixelSize, sCodePoints);
        for (const int32_t c : sCodePoints)
        {
            float l = 0.0f;
            float t = 0.0f;
            float r = 0.0f;
            float b = 0.0f;
            Tvr::Vector2 low;
            Tvr::Vector2 high;
            font->GetQuadForCharacter(pixelSize, 1.0f, c, l, t, r, b, low, high, Tvr::Vector2());
            sink += l + t + r + b;
        }
    }
    font->Discard();
    return sink == 12345.0f ? 1 : 0;
}
