#include "engine/assets/ImageDecoders.h"

#include "engine/assets/ImageAsset.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <png.h>
#include <stb/stb_image.h>
#include <webp/decode.h>

// Sections: [SNIFF] which decoder reads the bytes; [PNG] libpng; [JPEG] libjpeg-turbo; [PSD] the
// composite image of a Photoshop file.
//
// libpng and libjpeg report errors by longjmp: the functions that call setjmp hold only plain values and
// raw pointers (volatile where they change after setjmp), so that the jump skips no destructor.

namespace Tvr
{
namespace
{
bool StartsWith(const uint8_t* data, size_t size, const char* text, size_t count)
{
    return size >= count && std::memcmp(data, text, count) == 0;
}

/* [PNG] */

struct PngSource
{
    const uint8_t* data;
    size_t size;
    size_t position;
};

void ReadPngBytes(png_structp png, png_bytep out, png_size_t count)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->size - source->position)
    {
        png_error(png, "file cut short");
    }
    std::memcpy(out, source->data + source->position, count);
    source->position += count;
}

void PngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

/* [JPEG] */

struct JpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void JpegErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

void JpegMessage(j_common_ptr) {}

// A progressive file decodes the whole picture once per scan: a file of endless scans is refused
// rather than decoded for ever. Real files have a dozen.
constexpr int kMaxJpegScans = 256;

void JpegProgress(j_common_ptr info)
{
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxJpegScans)
    {
        std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
    }
}

// stb_image's CMYK to RGB: each colour scaled by the black channel, rounded as 8-bit fixed point.
uint8_t Blinn8x8(unsigned x, unsigned y)
{
    const unsigned t = x * y + 128;
    return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

/* [PSD] */

// stb_image's reading of a Photoshop file, step for step, so that a file reads to the same pixels: past
// the end every byte reads as 0, and a skip may run past it.
struct PsdReader
{
    const uint8_t* data;
    uint64_t size;
    uint64_t position;

    int Get8() { return position < size ? data[position++] : 0; }
    int Get16()
    {
        const int high = Get8();
        return (high << 8) + Get8();
    }
    uint32_t Get32()
    {
        const uint32_t high = static_cast<uint32_t>(Get16());
        return (high << 16) + static_cast<uint32_t>(Get16());
    }
    void Skip(int64_t count)
    {
        if (count < 0)
        {
            position = size;
        }
        else
        {
            position += static_cast<uint64_t>(count);
        }
    }
    uint64_t Left() const { return position < size ? size - position : 0; }

    // PackBits into every fourth byte: a run or a literal never runs past the pixels.
    bool DecodeRle(uint8_t* out, int64_t pixelCount)
    {
        int64_t count = 0;
        while (pixelCount - count > 0)
        {
            const int64_t left = pixelCount - count;
            int length = Get8();
            if (length == 128)
            {
                continue;
            }
            if (length < 128)
            {
                length++;
                if (length > left)
                {
                    return false;
                }
                count += length;
                for (; length > 0; --length, out += 4)
                {
                    *out = static_cast<uint8_t>(Get8());
                }
            }
            else
            {
                length = 257 - length;
                if (length > left)
                {
                    return false;
                }
                const uint8_t value = static_cast<uint8_t>(Get8());
                count += length;
                for (; length > 0; --length, out += 4)
                {
                    *out = value;
                }
            }
        }
        return true;
    }
};

// Photoshop stores colours matted against white: c' = c × a + 255 × (1 − a). Undoing it in floats as
// stb_image does; a colour that was never matted so (c' below the white share) would leave the byte range,
// where the conversion has no defined result, so it is held at the nearest end.
uint8_t Unmatte(uint8_t value, float ra, float inverse)
{
    const float colour = value * ra + inverse;
    if (!(colour > -1.0f))
    {
        return 0;
    }
    if (!(colour < 256.0f))
    {
        return 255;
    }
    return static_cast<uint8_t>(colour);
}
} // namespace

/* [SNIFF] */

bool ImageSizeAcceptable(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= ImageAsset::kMaxDimension && height <= ImageAsset::kMaxDimension &&
           width * height <= ImageAsset::kMaxPixelCount;
}

ImageFormat SniffImageFormat(const uint8_t* data, size_t size)
{
    if (data == nullptr || size == 0)
    {
        return ImageFormat::Unknown;
    }
    if (size >= 13 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0)
    {
        return ImageFormat::WebP;
    }
    if (StartsWith(data, size, "\x89PNG\r\n\x1A\n", 8))
    {
        return ImageFormat::Png;
    }
    if (StartsWith(data, size, "8BPS", 4))
    {
        return ImageFormat::Psd;
    }
    if (data[0] == 0xFF)
    {
        // A start-of-image marker after any number of fill bytes.
        size_t at = 1;
        while (at < size && data[at] == 0xFF)
        {
            ++at;
        }
        if (at < size && data[at] == 0xD8)
        {
            return ImageFormat::Jpeg;
        }
    }
    const bool pic =
        StartsWith(data, size, "\x53\x80\xF6\x34", 4) && size >= 92 && std::memcmp(data + 88, "PICT", 4) == 0;
    const bool pnm = size >= 2 && data[0] == 'P' && (data[1] == '5' || data[1] == '6');
    const bool hdr = StartsWith(data, size, "#?RADIANCE\n", 11) || StartsWith(data, size, "#?RGBE\n", 7);
    if (pic || pnm || hdr)
    {
        return ImageFormat::Refused;
    }
    return ImageFormat::Stb;
}

bool StbFileCanHoldItsPixels(const uint8_t* data, size_t size)
{
    auto u16 = [&](size_t at) { return at + 2 <= size ? uint32_t{data[at]} | (uint32_t{data[at + 1]} << 8) : 0u; };
    auto u32 = [&](size_t at) { return at + 4 <= size ? u16(at) | (u16(at + 2) << 16) : 0u; };
    if (StartsWith(data, size, "GIF", 3))
    {
        // Its LZW codes take 3 bits at the least and stand for at most 4,096 pixels each (the longest
        // string its table of 4,096 entries can hold): a file shorter than that says of its canvas holds
        // no such picture (stb_image would make the whole canvas all the same).
        const int64_t pixels = int64_t{u16(6)} * u16(8);
        return pixels * 3 <= static_cast<int64_t>(size) * 8 * 4096;
    }
    if (StartsWith(data, size, "BM", 2))
    {
        // Uncompressed rows (stb_image reads no other kind), each padded to four bytes, from the pixel offset.
        const uint32_t header = u32(14);
        const int64_t width = header == 12 ? int64_t{u16(18)} : int64_t{static_cast<int32_t>(u32(18))};
        const int64_t height = header == 12 ? int64_t{u16(20)} : int64_t{static_cast<int32_t>(u32(22))};
        const int64_t bits = header == 12 ? u16(24) : u16(28);
        const uint32_t compression = header == 12 ? 0 : u32(30);
        if ((compression != 0 && compression != 3) || !ImageSizeAcceptable(width, height < 0 ? -height : height))
        {
            return true;
        }
        const int64_t rowBytes = (width * bits + 31) / 32 * 4;
        return int64_t{u32(10)} + rowBytes * (height < 0 ? -height : height) <= static_cast<int64_t>(size);
    }
    // Anything else is tried as TGA: after the header, the image id and the palette come the pixels, stored
    // or in runs of at most 128 that take a byte and a pixel each. stb_image reads the missing end of a
    // header cut short as zeros, and would still find a size in it: such a file holds no pixels.
    if (size < 18)
    {
        return false;
    }
    const int64_t type = data[2];
    const int64_t pixels = int64_t{u16(12)} * u16(14);
    const int64_t pixelBytes = std::max<int64_t>(1, (int64_t{data[16]} + 7) / 8);
    const int64_t paletteBytes = data[1] != 0 ? int64_t{u16(5)} * ((int64_t{data[7]} + 7) / 8) : 0;
    const int64_t available = static_cast<int64_t>(size) - 18 - data[0] - paletteBytes;
    const int64_t needed = type >= 8 ? (pixels + 127) / 128 * (1 + pixelBytes) : pixels * pixelBytes;
    return needed <= available;
}

uint8_t* DecodePng(const uint8_t* data, size_t size, int& width, int& height)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &PngError, &PngWarning);
    if (png == nullptr)
    {
        return nullptr;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    PngSource source{data, size, 0};
    uint8_t* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        delete[] pixels;
        delete[] rows;
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    png_set_read_fn(png, &source, &ReadPngBytes);
    // Checksums are not checked, as stb_image never did: a file it read still reads.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_set_benign_errors(png, 1);
    png_set_user_limits(png, ImageAsset::kMaxDimension, ImageAsset::kMaxDimension);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    if (!ImageSizeAcceptable(w, h))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    // Everything to 8-bit RGBA as stb_image gives it: 16-bit samples keep their high byte, palettes and
    // grey expand, transparency chunks become alpha, no gamma is applied.
    const int colourType = png_get_color_type(png, info);
    if (png_get_bit_depth(png, info) == 16)
    {
        png_set_strip_16(png);
    }
    if (colourType == PNG_COLOR_TYPE_PALETTE)
    {
        png_set_palette_to_rgb(png);
    }
    if (colourType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
    {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0)
    {
        png_set_tRNS_to_alpha(png);
    }
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
    {
        png_set_gray_to_rgb(png);
    }
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4)
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    pixels = new (std::nothrow) uint8_t[static_cast<size_t>(w) * h * 4];
    rows = new (std::nothrow) png_bytep[h];
    if (pixels == nullptr || rows == nullptr)
    {
        png_error(png, "out of memory");
    }
    for (png_uint_32 y = 0; y < h; ++y)
    {
        rows[y] = pixels + static_cast<size_t>(y) * w * 4;
    }
    png_read_image(png, rows);
    // What follows the image data (text, time) is not needed and is not read.
    delete[] rows;
    png_destroy_read_struct(&png, &info, nullptr);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return pixels;
}

uint8_t* DecodeJpeg(const uint8_t* data, size_t size, int& width, int& height)
{
    jpeg_decompress_struct info;
    JpegErrors errors;
    jpeg_progress_mgr progress;
    std::memset(&info, 0, sizeof(info));
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = &JpegErrorExit;
    errors.manager.output_message = &JpegMessage;
    uint8_t* volatile pixels = nullptr;
    uint8_t* volatile cmykRow = nullptr;
    if (setjmp(errors.jump) != 0)
    {
        jpeg_destroy_decompress(&info);
        delete[] pixels;
        delete[] cmykRow;
        return nullptr;
    }
    jpeg_create_decompress(&info);
    progress.progress_monitor = &JpegProgress;
    info.progress = &progress;
    // stb_image allows fill bytes before the start-of-image marker; libjpeg wants it first.
    size_t start = 0;
    while (start + 2 < size && data[start] == 0xFF && data[start + 1] == 0xFF)
    {
        ++start;
    }
    jpeg_mem_src(&info, data + start, static_cast<unsigned long>(size - start));
    jpeg_read_header(&info, TRUE);
    if (!ImageSizeAcceptable(info.image_width, info.image_height))
    {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    // The accurate integer transform and the smoothing upsampler, as stb_image decodes.
    info.dct_method = JDCT_ISLOW;
    info.do_fancy_upsampling = TRUE;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    const size_t w = info.output_width;
    const size_t h = info.output_height;
    pixels = new (std::nothrow) uint8_t[w * h * 4];
    cmykRow = cmyk ? new (std::nothrow) uint8_t[w * 4] : nullptr;
    if (pixels == nullptr || (cmyk && cmykRow == nullptr))
    {
        std::longjmp(errors.jump, 1);
    }
    while (info.output_scanline < info.output_height)
    {
        uint8_t* row = pixels + static_cast<size_t>(info.output_scanline) * w * 4;
        JSAMPROW target = cmyk ? cmykRow : row;
        if (jpeg_read_scanlines(&info, &target, 1) != 1)
        {
            std::longjmp(errors.jump, 1);
        }
        if (cmyk)
        {
            // Adobe's CMYK is stored inverted, so the stored values are the light that remains.
            for (size_t x = 0; x < w; ++x)
            {
                const uint8_t* in = cmykRow + x * 4;
                row[x * 4 + 0] = Blinn8x8(in[0], in[3]);
                row[x * 4 + 1] = Blinn8x8(in[1], in[3]);
                row[x * 4 + 2] = Blinn8x8(in[2], in[3]);
                row[x * 4 + 3] = 255;
            }
        }
    }
    // Whatever follows the last row is not needed: the decode ends without reading it.
    jpeg_destroy_decompress(&info);
    delete[] cmykRow;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return pixels;
}

uint8_t* DecodePsd(const uint8_t* data, size_t size, int& width, int& height)
{
    PsdReader in{data, size, 0};
    if (in.Get32() != 0x38425053u || in.Get16() != 1)
    {
        return nullptr;
    }
    in.Skip(6);
    const int channels = in.Get16();
    // No channel at all holds no picture, and its size would be bounded by no bytes.
    if (channels < 1 || channels > 16)
    {
        return nullptr;
    }
    const int32_t h = static_cast<int32_t>(in.Get32());
    const int32_t w = static_cast<int32_t>(in.Get32());
    const int depth = in.Get16();
    // Only RGB, 8 or 16 bits a sample.
    if ((depth != 8 && depth != 16) || in.Get16() != 3 || !ImageSizeAcceptable(w, h))
    {
        return nullptr;
    }
    // Mode data, image resources and layers: the merged image follows them.
    for (int section = 0; section < 3; ++section)
    {
        in.Skip(static_cast<int32_t>(in.Get32()));
    }
    const int compression = in.Get16();
    if (compression > 1)
    {
        return nullptr;
    }
    const int64_t pixelCount = int64_t{w} * h;
    const int64_t stored = channels < 4 ? channels : 4;
    if (compression == 1)
    {
        // Byte counts of every row, which the decoding does not need.
        in.Skip(int64_t{h} * channels * 2);
    }
    // A picture the file cannot hold is refused before its memory is taken: raw samples take their full
    // size, and a run of PackBits gives at most 128 bytes for two.
    const uint64_t least = compression == 1 ? static_cast<uint64_t>(stored * ((pixelCount + 127) / 128) * 2)
                                            : static_cast<uint64_t>(stored * pixelCount * (depth / 8));
    if (least > in.Left())
    {
        return nullptr;
    }
    auto* pixels = new (std::nothrow) uint8_t[static_cast<size_t>(pixelCount) * 4];
    if (pixels == nullptr)
    {
        return nullptr;
    }
    for (int channel = 0; channel < 4; ++channel)
    {
        uint8_t* out = pixels + channel;
        if (channel >= channels)
        {
            const uint8_t value = channel == 3 ? 255 : 0;
            for (int64_t i = 0; i < pixelCount; ++i, out += 4)
            {
                *out = value;
            }
        }
        else if (compression == 1)
        {
            if (!in.DecodeRle(out, pixelCount))
            {
                delete[] pixels;
                return nullptr;
            }
        }
        else
        {
            for (int64_t i = 0; i < pixelCount; ++i, out += 4)
            {
                *out = static_cast<uint8_t>(depth == 16 ? in.Get16() >> 8 : in.Get8());
            }
        }
    }
    if (channels >= 4)
    {
        for (int64_t i = 0; i < pixelCount; ++i)
        {
            uint8_t* pixel = pixels + i * 4;
            if (pixel[3] != 0 && pixel[3] != 255)
            {
                const float a = pixel[3] / 255.0f;
                const float ra = 1.0f / a;
                const float inverse = 255.0f * (1 - ra);
                pixel[0] = Unmatte(pixel[0], ra, inverse);
                pixel[1] = Unmatte(pixel[1], ra, inverse);
                pixel[2] = Unmatte(pixel[2], ra, inverse);
            }
        }
    }
    width = w;
    height = h;
    return pixels;
}
uint8_t* DecodeImage(const uint8_t* data, size_t size, int& width, int& height)
{
    width = 0;
    height = 0;
    const ImageFormat format = SniffImageFormat(data, size);
    int w = 0;
    int h = 0;
    uint8_t* pixels = nullptr;
    switch (format)
    {
    case ImageFormat::Png:
        return DecodePng(data, size, width, height);
    case ImageFormat::Jpeg:
        return DecodeJpeg(data, size, width, height);
    case ImageFormat::Psd:
        return DecodePsd(data, size, width, height);
    case ImageFormat::WebP:
        if (WebPGetInfo(data, size, &w, &h) != 0 && ImageSizeAcceptable(w, h))
        {
            const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
            pixels = new (std::nothrow) uint8_t[bytes];
            if (pixels != nullptr && WebPDecodeRGBAInto(data, size, pixels, bytes, w * 4) == nullptr)
            {
                delete[] pixels;
                pixels = nullptr;
            }
        }
        break;
    case ImageFormat::Stb:
    {
        // The header's size is checked before stb allocates anything for the pixels.
        const int count = size > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(size);
        int fileChannels = 0;
        if (stbi_info_from_memory(data, count, &w, &h, &fileChannels) != 0 && ImageSizeAcceptable(w, h) &&
            StbFileCanHoldItsPixels(data, size))
        {
            stbi_uc* decoded = stbi_load_from_memory(data, count, &w, &h, &fileChannels, 4);
            if (decoded != nullptr)
            {
                // Handed over in a new[] array like every other decoder's: these formats are rare enough
                // that one copy costs less than a second way to free pixels.
                const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
                pixels = new (std::nothrow) uint8_t[bytes];
                if (pixels != nullptr)
                {
                    std::memcpy(pixels, decoded, bytes);
                }
                stbi_image_free(decoded);
            }
        }
        break;
    }
    case ImageFormat::Unknown:
    case ImageFormat::Refused:
        break;
    }
    if (pixels != nullptr)
    {
        width = w;
        height = h;
    }
    return pixels;
}
} // namespace Tvr
