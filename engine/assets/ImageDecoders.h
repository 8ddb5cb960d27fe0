#pragma once

#include <cstddef>
#include <cstdint>

namespace Tvr
{
// Image files arrive from data packages and must be read by decoders that survive any bytes: JPEG goes to
// libjpeg-turbo and PNG to libpng, PSD to a reader of our own (stb_image's turns colours outside the
// byte range into bytes without a defined result), and only GIF, BMP and TGA to stb_image. The picture
// formats stb_image also knows but the engine does not use (PIC, PNM, HDR) are refused.
enum class ImageFormat
{
    Unknown,
    Png,
    Jpeg,
    Psd,
    WebP,
    // GIF, BMP or TGA, read by stb_image (TGA has no signature: anything else is tried as one).
    Stb,
    Refused,
};

// The format the bytes say they are in, found as stb_image would find it.
ImageFormat SniffImageFormat(const uint8_t* data, size_t size);

// Whether a declared picture size is within the image asset's limits (side and pixel count); every decoder
// asks before it takes pixel memory.
bool ImageSizeAcceptable(int64_t width, int64_t height);

// For bytes of the stb_image formats: false when the header declares more pixels than the file could hold
// (stb_image would read the missing bytes as zeros and hand over a picture as large as declared). For GIF,
// whose compression has no such exact bound, false when not even its densest coding could fill the canvas.
bool StbFileCanHoldItsPixels(const uint8_t* data, size_t size);

// Each decoder gives the picture as 4-channel RGBA, rows top to bottom, in a new[] array, and its size; or
// null for bytes it cannot read, for a declared size beyond the image asset's limits (checked before any
// pixel memory is taken) and for a file cut short before its first row.
uint8_t* DecodePng(const uint8_t* data, size_t size, int& width, int& height);
uint8_t* DecodeJpeg(const uint8_t* data, size_t size, int& width, int& height);
uint8_t* DecodePsd(const uint8_t* data, size_t size, int& width, int& height);

// Any image file the engine reads (WebP, PNG, JPEG, PSD, GIF, BMP, TGA), each by the decoder its format calls
// for; given and refused as the decoders above.
uint8_t* DecodeImage(const uint8_t* data, size_t size, int& width, int& height);
} // namespace Tvr
