#include "engine/assets/AsepriteComposite.h"

#include "engine/assets/AsepriteBlending.h"
#include "engine/assets/ParallelWork.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace Tvr
{
namespace
{
struct Entry
{
    int layer = 0;
    int childrenEnd = 0;
    // The frame's own cel of the layer, which places the picture (a linked cel has its own position,
    // opacity and z-index), and the cel holding the pixels it shows (the same cel unless it is linked).
    const AsepriteCel* own = nullptr;
    const AsepriteCel* cel = nullptr;
    int key = 0;
};

const AsepriteCel* FrameCel(const AsepriteFile& document, int frame, int layer)
{
    if (frame < 0 || static_cast<size_t>(frame) >= document.frames.size())
    {
        return nullptr;
    }
    for (const AsepriteCel& cel : document.frames[static_cast<size_t>(frame)].cels)
    {
        if (cel.layer == layer)
        {
            return &cel;
        }
    }
    return nullptr;
}

// Below this many canvas pixels in all, threads cost more than they save.
constexpr int64_t kParallelPixels = int64_t{1} << 18;
constexpr unsigned kMaxThreads = 8;
} // namespace

const AsepriteCel* FindAsepriteCel(const AsepriteFile& document, int frame, int layer)
{
    const AsepriteCel* found = FrameCel(document, frame, layer);
    if (found == nullptr || found->linkedFrame < 0)
    {
        return found;
    }
    // The reader has followed the links already.
    const AsepriteCel* source = FrameCel(document, found->sourceFrame, layer);
    return source != nullptr && source->linkedFrame < 0 ? source : nullptr;
}

void CompositeAsepriteFrame(const AsepriteFile& document, int frame, int first, int end, uint8_t* destination,
                            int stride)
{
    const int layerCount = static_cast<int>(document.layers.size());
    end = std::min(end, layerCount);
    std::vector<Entry> entries;
    for (int a = std::max(first, 0); a < end;)
    {
        Entry entry;
        entry.layer = a;
        entry.childrenEnd = a + 1;
        const uint16_t level = document.layers[static_cast<size_t>(a)].childLevel;
        while (entry.childrenEnd < end && document.layers[static_cast<size_t>(entry.childrenEnd)].childLevel > level)
        {
            ++entry.childrenEnd;
        }
        entry.cel = FindAsepriteCel(document, frame, a);
        entry.own = entry.cel != nullptr ? FrameCel(document, frame, a) : nullptr;
        entry.key = a + (entry.own != nullptr ? entry.own->zIndex : 0);
        entries.push_back(entry);
        a = entry.childrenEnd;
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& p, const Entry& q) { return p.key < q.key; });
    for (const Entry& entry : entries)
    {
        const AsepriteLayer& layer = document.layers[static_cast<size_t>(entry.layer)];
        if ((layer.flags & AsepriteLayer::kVisible) == 0 || (layer.flags & AsepriteLayer::kReference) != 0)
        {
            continue;
        }
        if (layer.type == AsepriteLayer::kGroup)
        {
            CompositeAsepriteGroup(document, frame, entry.layer, entry.layer + 1, entry.childrenEnd, destination,
                                   stride);
        }
        else if (layer.type == AsepriteLayer::kImage && entry.cel != nullptr && !entry.cel->pixels.empty())
        {
            BlendAsepriteCel(document, frame, layer, *entry.own, *entry.cel, destination, stride);
        }
    }
}

void CompositeAsepriteGroup(const AsepriteFile& document, int frame, int group, int firstChild, int end,
                            uint8_t* destination, int stride)
{
    const AsepriteLayer& layer = document.layers[static_cast<size_t>(group)];
    // A file that gives groups their own blend mode and opacity composites each group on its own first,
    // so that its children blend with one another and not with the layers beneath the group; older files
    // draw the children straight onto the layers beneath.
    if ((document.headerFlags & AsepriteFile::kGroupBlendValid) == 0)
    {
        CompositeAsepriteFrame(document, frame, firstChild, end, destination, stride);
        return;
    }
    const int width = document.width;
    const int height = document.height;
    std::unique_ptr<uint8_t[]> canvas(new uint8_t[static_cast<size_t>(width) * height * 4]());
    CompositeAsepriteFrame(document, frame, firstChild, end, canvas.get(), width);
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* source = canvas.get() + static_cast<size_t>(y) * width * 4;
        uint8_t* target = destination + static_cast<size_t>(y) * stride * 4;
        for (int x = 0; x < width; ++x)
        {
            if (source[x * 4 + 3] != 0)
            {
                BlendAsepritePixelInPlace(target + x * 4, source + x * 4, layer.blendMode, layer.opacity);
            }
        }
    }
}

void BlendAsepriteCel(const AsepriteFile& document, int frame, const AsepriteLayer& layer, const AsepriteCel& placed,
                      const AsepriteCel& cel, uint8_t* destination, int stride)
{
    // A background layer is opaque paper: its own blend mode and opacity do not apply.
    const bool background = (layer.flags & AsepriteLayer::kBackground) != 0;
    const int32_t mode = background ? AsepriteBlendMode_Normal : layer.blendMode;
    const int32_t opacity = mul8(background ? 255 : layer.opacity, placed.opacity);
    const int bytes = document.BytesPerPixel();
    const int x = placed.x;
    const int y = placed.y;
    // Only the kept part of the cel holds pixels; rows and columns are counted in the whole cel.
    const int firstRow = std::max<int>(cel.keptTop, -y);
    const int endRow = std::min<int>(cel.keptTop + cel.keptHeight, document.height - y);
    const int firstColumn = std::max<int>(cel.keptLeft, -x);
    const int endColumn = std::min<int>(cel.keptLeft + cel.keptWidth, document.width - x);
    if (firstRow >= endRow || firstColumn >= endColumn ||
        cel.pixels.size() < static_cast<size_t>(cel.keptWidth) * cel.keptHeight * static_cast<size_t>(bytes))
    {
        return;
    }
    const bool transparentIndex = !background;
    const std::vector<uint32_t>& palette = document.FramePalette(frame);
    const size_t paletteSize = palette.size();
    for (int j = firstRow; j < endRow; ++j)
    {
        const uint8_t* row = cel.pixels.data() + static_cast<size_t>(j - cel.keptTop) * cel.keptWidth * bytes;
        // Columns are counted from the canvas edge: a cel that starts left of it has no pixel address there.
        uint8_t* target = destination + static_cast<size_t>(y + j) * stride * 4;
        for (int i = firstColumn; i < endColumn; ++i)
        {
            uint8_t source[4];
            const uint8_t* pixel = row + static_cast<size_t>(i - cel.keptLeft) * bytes;
            if (bytes == 4)
            {
                std::memcpy(source, pixel, 4);
            }
            else if (bytes == 2)
            {
                source[0] = source[1] = source[2] = pixel[0];
                source[3] = pixel[1];
            }
            else
            {
                const uint8_t index = pixel[0];
                if ((transparentIndex && index == document.transparentIndex) || index >= paletteSize)
                {
                    continue;
                }
                UnpackAsepriteColour(palette[index], source);
            }
            if (source[3] != 0)
            {
                BlendAsepritePixelInPlace(target + static_cast<size_t>(x + i) * 4, source, mode, opacity);
            }
        }
    }
}

void CompositeAsepriteFrames(const AsepriteFile& document, int firstFrame, int endFrame,
                             uint8_t* (*cellOrigin)(void*, int), void* context, int stride)
{
    const int layers = static_cast<int>(document.layers.size());
    const int count = endFrame - firstFrame;
    if (count <= 0)
    {
        return;
    }
    const int64_t work = int64_t{document.width} * document.height * count;
    RunInParallel(static_cast<size_t>(count), work < kParallelPixels ? 1u : kMaxThreads,
                  [&](size_t i)
                  {
                      const int f = firstFrame + static_cast<int>(i);
                      CompositeAsepriteFrame(document, f, 0, layers, cellOrigin(context, f), stride);
                  });
}
} // namespace Tvr
