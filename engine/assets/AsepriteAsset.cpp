#include "engine/assets/AsepriteAsset.h"

#include "engine/assets/AsepriteComposite.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <unordered_map>

namespace Tvr
{
namespace
{
struct AtlasLayout
{
    uint8_t* pixels = nullptr;
    int64_t atlasWidth = 0;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    int32_t columns = 1;
    int32_t frameCount = 0;
    int32_t row = 0;
};

uint8_t* CellOrigin(void* context, int frame)
{
    const auto& layout = *static_cast<const AtlasLayout*>(context);
    const int64_t cell = int64_t{layout.frameCount} * layout.row + frame;
    const int64_t x = (cell % layout.columns) * layout.frameWidth;
    const int64_t y = (cell / layout.columns) * layout.frameHeight;
    return layout.pixels + (y * layout.atlasWidth + x) * 4;
}

// Passes of a counted tag are spelled out frame by frame up to this many frames, and all tags' spelled
// passes together up to the second figure; a longer run loops instead.
constexpr int64_t kMaxSpelledTagFrames = 4096;
constexpr int64_t kMaxSpelledFrames = int64_t{1} << 18;

// The frames a tag plays, in order, and the sprite animation's play mode for them. A tag repeated for ever
// is one pass that loops (ping-pong tags bounce); a counted tag plays its passes once, each ping-pong pass
// turning at the end frame without showing it twice. `spellable` counts what counted tags may still spell
// out; this tag's passes are taken from it.
std::vector<int32_t> TagFrames(const AsepriteTag& tag, int32_t first, int32_t last, int64_t& spellable, int32_t& mode)
{
    const bool pingPong = tag.direction == 2 || tag.direction == 3;
    const bool backwards = tag.direction == 1 || tag.direction == 3;
    const int32_t length = last - first + 1;
    int64_t passes = tag.repeat;
    if (passes == 0 || (passes > 1 && (passes * length > kMaxSpelledTagFrames || passes * length > spellable)))
    {
        passes = 1;
        mode = pingPong ? 2 : 1;
    }
    else
    {
        mode = 0;
        spellable -= passes > 1 ? passes * length : 0;
    }
    std::vector<int32_t> frames;
    for (int64_t pass = 0; pass < passes; ++pass)
    {
        const bool reversed = pingPong && pass % 2 == 1 ? !backwards : backwards;
        // A pass turns at the frame the last one ended on, which is not shown twice; a tag of one frame has
        // no turn, and each pass holds its frame again.
        const int32_t skip = pingPong && pass > 0 && length > 1 ? 1 : 0;
        for (int32_t k = skip; k < length; ++k)
        {
            frames.push_back(reversed ? last - k : first + k);
        }
    }
    return frames;
}

// Indexed pixels beyond the palette draw nothing; the file is named once so that the artist can mend it.
void ReportPaletteMisses(const AsepriteFile& document, const char* path)
{
    if (document.colourDepth != 8)
    {
        return;
    }
    // Each frame draws with its own palette, linked cels too; the first frame that reaches past its palette
    // is named.
    std::unordered_map<const AsepriteCel*, int> highestOfCel;
    for (const AsepriteFrame& frame : document.frames)
    {
        for (const AsepriteCel& cel : frame.cels)
        {
            int highest = -1;
            for (const uint8_t index : cel.pixels)
            {
                highest = std::max<int>(highest, index);
            }
            highestOfCel[&cel] = highest;
        }
    }
    for (size_t f = 0; f < document.frames.size(); ++f)
    {
        int highest = -1;
        for (const AsepriteCel& cel : document.frames[f].cels)
        {
            const AsepriteCel* shown = FindAsepriteCel(document, static_cast<int>(f), cel.layer);
            if (shown != nullptr)
            {
                highest = std::max(highest, highestOfCel[shown]);
            }
        }
        const int colours = static_cast<int>(document.FramePalette(static_cast<int>(f)).size());
        if (highest >= colours)
        {
            TVR_LOG_MESSAGE("Aseprite file %s uses palette index %d in frame %d but its palette has %d colours "
                            "there; those pixels were left transparent.",
                            path, highest, static_cast<int>(f), colours);
            return;
        }
    }
}

// A refusal's text, which the reader logs and keeps as the file's problem.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    return text;
}

// The top-level groups that each get a row of the atlas when every one is imported; none otherwise.
std::vector<size_t> AtlasGroups(const AsepriteFile& document, bool everyTopLevelGroup)
{
    std::vector<size_t> groups;
    for (size_t i = 0; everyTopLevelGroup && i < document.layers.size(); ++i)
    {
        const AsepriteLayer& layer = document.layers[i];
        if (layer.childLevel == 0 && layer.type == AsepriteLayer::kGroup &&
            (layer.flags & AsepriteLayer::kReference) == 0)
        {
            groups.push_back(i);
        }
    }
    return groups;
}
} // namespace

void AsepriteAsset::Init()
{
    ImageAsset::Init();
    Reset();
    mImportEveryTopLevelGroup = false;
}

void AsepriteAsset::Reset()
{
    mFrameWidth = 0;
    mFrameHeight = 0;
    mColumns = 0;
    mOriginX = 0.0f;
    mOriginY = 0.0f;
    mFrameDurations.clear();
    mTags.clear();
    mGroupNames.clear();
    mSkippedTilemaps = false;
    mReadProblem.clear();
}

void AsepriteAsset::Discard()
{
    Reset();
    ImageAsset::Discard();
}

int32_t AsepriteAsset::AtlasColumns(int32_t n, int32_t w, int32_t h)
{
    if (n <= 0 || w <= 0 || h <= 0)
    {
        return 1;
    }
    int32_t best = 1;
    float bestRatio = static_cast<float>(n) + 1.0f;
    for (int32_t c = 1; c <= n; ++c)
    {
        const float sheetWidth = static_cast<float>(int64_t{w} * c);
        const float sheetHeight = static_cast<float>(int64_t{h} * ((n + c - 1) / c));
        const float ratio = std::max(sheetWidth, sheetHeight) / std::min(sheetWidth, sheetHeight);
        if (ratio < bestRatio)
        {
            bestRatio = ratio;
            best = c;
        }
    }
    return best;
}

bool AsepriteAsset::DecodeRawData(const uint8_t* data, int size)
{
    Reset();
    AsepriteFile document;
    // The atlas is sized from the frames, the canvas and the groups alone: a file that no image can hold is
    // refused before a single cel is decoded.
    int32_t columns = 1;
    int64_t atlasWidth = 0;
    int64_t atlasHeight = 0;
    const auto checkAtlas = [&](const AsepriteFile& read) -> std::string
    {
        const int64_t rows =
            std::max<int64_t>(1, static_cast<int64_t>(AtlasGroups(read, mImportEveryTopLevelGroup).size()));
        const int64_t cells = static_cast<int64_t>(read.frames.size()) * rows;
        // Refused before the layout is searched or the atlas allocated, as any image of that size would be.
        if (cells > kMaxPixelCount / (int64_t{read.width} * read.height))
        {
            return Format("Aseprite file %s has %lld cells of %dx%d, more than one image may hold.", GetPath(),
                          static_cast<long long>(cells), read.width, read.height);
        }
        columns = AtlasColumns(static_cast<int32_t>(cells), read.width, read.height);
        atlasWidth = int64_t{columns} * read.width;
        atlasHeight = (cells + columns - 1) / columns * read.height;
        if (atlasWidth > kMaxDimension || atlasHeight > kMaxDimension || atlasWidth * atlasHeight > kMaxPixelCount)
        {
            return Format("Aseprite file %s would need a %dx%d atlas, larger than an image may be.", GetPath(),
                          static_cast<int>(atlasWidth), static_cast<int>(atlasHeight));
        }
        return std::string();
    };
    if (data == nullptr || size <= 0 || !ReadAsepriteFile(data, static_cast<size_t>(size), document, checkAtlas))
    {
        TVR_LOG_MESSAGE("Failed to parse Aseprite file %s.", GetPath());
        mReadProblem = document.problem.empty() ? "The file is empty or could not be read." : document.problem;
        ImageAsset::DecodeRawData(nullptr, 0);
        return true;
    }
    if (document.hasTilemap)
    {
        TVR_LOG_MESSAGE("Aseprite file %s contains tilemap layers, which are not supported and were skipped.",
                        GetPath());
    }
    ReportPaletteMisses(document, GetPath());

    const std::vector<size_t> groups = AtlasGroups(document, mImportEveryTopLevelGroup);
    const int32_t rows = std::max<int32_t>(1, static_cast<int32_t>(groups.size()));
    const int32_t frameCount = static_cast<int32_t>(document.frames.size());
    if (atlasWidth > kTextureWarningSize || atlasHeight > kTextureWarningSize)
    {
        TVR_LOG_MESSAGE("Aseprite file %s produces a %dx%d atlas, which may exceed the maximum texture size.",
                        GetPath(), static_cast<int>(atlasWidth), static_cast<int>(atlasHeight));
    }

    AtlasLayout layout;
    layout.pixels = new uint8_t[static_cast<size_t>(atlasWidth * atlasHeight * 4)]();
    layout.atlasWidth = atlasWidth;
    layout.frameWidth = document.width;
    layout.frameHeight = document.height;
    layout.columns = columns;
    layout.frameCount = frameCount;
    for (int32_t row = 0; row < rows; ++row)
    {
        // Each row shows one listed group and hides the others; every other layer keeps its own flags.
        for (size_t g = 0; g < groups.size(); ++g)
        {
            uint16_t& flags = document.layers[groups[g]].flags;
            flags = static_cast<uint16_t>(g == static_cast<size_t>(row) ? flags | AsepriteLayer::kVisible
                                                                        : flags & ~AsepriteLayer::kVisible);
        }
        layout.row = row;
        CompositeAsepriteFrames(document, 0, frameCount, &CellOrigin, &layout, static_cast<int>(atlasWidth));
    }
    SetRawData(layout.pixels, static_cast<int>(atlasWidth), static_cast<int>(atlasHeight), 4);

    mFrameWidth = document.width;
    mFrameHeight = document.height;
    mColumns = columns;
    mTags = document.tags;
    mSkippedTilemaps = document.hasTilemap;
    for (const size_t group : groups)
    {
        mGroupNames.push_back(document.layers[group].name);
    }
    if (document.hasPivot)
    {
        // The engine's y axis points up.
        mOriginX = static_cast<float>(document.width) * 0.5f - static_cast<float>(document.pivotX);
        mOriginY = static_cast<float>(document.pivotY) - static_cast<float>(document.height) * 0.5f;
    }
    mFrameDurations.reserve(document.frames.size());
    for (int f = 0; f < frameCount; ++f)
    {
        mFrameDurations.push_back(static_cast<float>(document.FrameDuration(f)) / 1000.0f);
    }
    SetLoadFailed(false);
    return true;
}

void AsepriteAsset::GetPictureSize(int32_t& width, int32_t& height) const
{
    if (mFrameWidth <= 0 || mFrameHeight <= 0)
    {
        ImageAsset::GetPictureSize(width, height);
        return;
    }
    width = mFrameWidth;
    height = mFrameHeight;
}

Handle<Asset> AsepriteAsset::CreateDecodeTarget()
{
    Handle<Asset> target = MakeDecodeTarget(*this);
    auto* aseprite = static_cast<AsepriteAsset*>(target.Get());
    aseprite->SetGenerateMipMaps(GetGenerateMipMaps());
    aseprite->SetDilateAlpha(GetDilateAlpha());
    aseprite->mImportEveryTopLevelGroup = mImportEveryTopLevelGroup;
    return target;
}

void AsepriteAsset::TakeDecodedData(Asset& decoded)
{
    ImageAsset::TakeDecodedData(decoded);
    auto& source = static_cast<AsepriteAsset&>(decoded);
    mFrameWidth = source.mFrameWidth;
    mFrameHeight = source.mFrameHeight;
    mColumns = source.mColumns;
    mOriginX = source.mOriginX;
    mOriginY = source.mOriginY;
    mFrameDurations = std::move(source.mFrameDurations);
    mTags = std::move(source.mTags);
    mGroupNames = std::move(source.mGroupNames);
    mSkippedTilemaps = source.mSkippedTilemaps;
    mReadProblem = std::move(source.mReadProblem);
    mImportEveryTopLevelGroup = source.mImportEveryTopLevelGroup;
    source.Reset();
}

bool AsepriteAsset::BuildAnimation(std::vector<AnimationRect>& rects, std::vector<AnimationSequence>& sequences) const
{
    const int32_t n = static_cast<int32_t>(mFrameDurations.size());
    if (n == 0 || mColumns <= 0)
    {
        return false;
    }
    rects.clear();
    sequences.clear();
    const int32_t rows = std::max<int32_t>(1, static_cast<int32_t>(mGroupNames.size()));
    for (int32_t i = 0; i < rows * n; ++i)
    {
        AnimationRect rect;
        rect.pivotX = mOriginX;
        rect.pivotY = mOriginY;
        rect.left = static_cast<float>((i % mColumns) * mFrameWidth);
        rect.top = static_cast<float>((i / mColumns) * mFrameHeight);
        rect.right = rect.left + static_cast<float>(mFrameWidth);
        rect.bottom = rect.top + static_cast<float>(mFrameHeight);
        rects.push_back(rect);
    }
    auto rowName = [&](const std::string& name, int32_t row)
    { return mGroupNames.empty() ? name : name + " (" + mGroupNames[static_cast<size_t>(row)] + ")"; };
    if (!mTags.empty())
    {
        // Every row repeats the tags' frames.
        int64_t spellable = kMaxSpelledFrames / rows;
        for (const AsepriteTag& tag : mTags)
        {
            // A range past the last frame collapses onto it.
            const int32_t first = std::min<int32_t>(tag.from, n - 1);
            const int32_t last = std::max(first, std::min<int32_t>(tag.to, n - 1));
            int32_t mode = 0;
            const std::vector<int32_t> frames = TagFrames(tag, first, last, spellable, mode);
            for (int32_t row = 0; row < rows; ++row)
            {
                AnimationSequence sequence;
                sequence.name = rowName(tag.name, row);
                sequence.mode = mode;
                for (const int32_t frame : frames)
                {
                    sequence.rects.push_back(row * n + frame);
                    sequence.holds.push_back(mFrameDurations[static_cast<size_t>(frame)]);
                }
                sequences.push_back(std::move(sequence));
            }
        }
        return true;
    }
    for (int32_t row = 0; row < rows; ++row)
    {
        AnimationSequence sequence;
        sequence.name = rowName("All Frames", row);
        sequence.mode = 1;
        for (int32_t f = 0; f < n; ++f)
        {
            sequence.rects.push_back(row * n + f);
            sequence.holds.push_back(mFrameDurations[static_cast<size_t>(f)]);
        }
        sequences.push_back(std::move(sequence));
    }
    return true;
}
} // namespace Tvr
