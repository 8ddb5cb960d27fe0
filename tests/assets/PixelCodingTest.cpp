#include "engine/assets/PixelComparison.h"
#include "engine/assets/RunLength.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace Tvr
{
namespace
{
using Words = std::vector<uint32_t>;

Words Encode(const Words& pixels, unsigned long width, unsigned long height, float tolerance,
             const Words* previous = nullptr)
{
    unsigned char* out = nullptr;
    unsigned long length = 12345;
    EXPECT_TRUE(EncodeRLE(reinterpret_cast<const unsigned char*>(pixels.data()), width, height, tolerance, &out, length,
                          previous != nullptr ? reinterpret_cast<const unsigned char*>(previous->data()) : nullptr));
    EXPECT_NE(out, nullptr);
    EXPECT_EQ(length % 4, 0u);
    Words words(length / 4);
    if (length > 0)
    {
        std::memcpy(words.data(), out, length);
    }
    delete[] out;
    return words;
}

// Decodes into a copy of the buffer given (the previous frame, or anything for a frame coded alone).
Words Decode(const Words& stream, Words buffer)
{
    EXPECT_TRUE(DecodeRLE(reinterpret_cast<const unsigned char*>(stream.data()), stream.size() * 4,
                          reinterpret_cast<unsigned char*>(buffer.data()), buffer.size() * 4));
    return buffer;
}

// The coder as its rules read, word by word, with ComparePixels for every similarity test: the
// reference for the engine's coder, which keeps per-row colour conversions.
Words ReferenceEncode(const Words& pixels, size_t width, size_t height, float tolerance, const Words* previous)
{
    const float t = tolerance < 0.0f ? 0.7f : tolerance;
    Words out;
    for (size_t y = 0; y < height; ++y)
    {
        const uint32_t* row = pixels.data() + y * width;
        const uint32_t* before = previous != nullptr ? previous->data() + y * width : nullptr;
        size_t literal = 0;
        long run = -1;
        uint32_t baseline = 0;
        bool segmentStart = true;
        const auto writeLiteral = [&](size_t from, size_t to)
        {
            out.push_back(0x01000000u + uint32_t(to - from));
            out.insert(out.end(), row + from, row + to);
        };
        const auto writeRun = [&](size_t count)
        {
            if (size_t(run) > literal)
            {
                writeLiteral(literal, size_t(run));
            }
            out.push_back(0x02000000u + uint32_t(count));
            out.push_back(baseline);
            literal = size_t(run) + count;
            run = -1;
        };
        size_t x = 0;
        while (x < width)
        {
            const uint32_t pixel = row[x];
            if (before != nullptr && ComparePixels(pixel, before[x], t))
            {
                size_t same = 1;
                while (x + same < width && ComparePixels(row[x + same], before[x + same], t))
                {
                    ++same;
                }
                if (same >= 4)
                {
                    if (run >= 0 && long(x) - run >= 4)
                    {
                        writeRun(x - size_t(run));
                    }
                    if (literal < x)
                    {
                        writeLiteral(literal, x);
                    }
                    out.push_back(0x04000000u + uint32_t(same));
                    x += same;
                    literal = x;
                    run = -1;
                    segmentStart = true;
                    continue;
                }
            }
            if (!segmentStart)
            {
                if (ComparePixels(baseline, pixel, t))
                {
                    if (run < 0)
                    {
                        run = long(x) - 1;
                    }
                }
                else if (run >= 0)
                {
                    if (long(x) - run >= 4)
                    {
                        writeRun(x - size_t(run));
                    }
                    run = -1;
                }
            }
            segmentStart = false;
            if (x == width - 1)
            {
                if (run >= 0 && long(x) - run >= 4)
                {
                    writeRun(x - size_t(run) + 1);
                }
                if (literal <= x)
                {
                    writeLiteral(literal, x + 1);
                }
                out.push_back(0x08000000u);
            }
            baseline = pixel;
            ++x;
        }
    }
    return out;
}

constexpr uint32_t A = 0xFF102030u;
constexpr uint32_t B = 0xFF405060u;
constexpr uint32_t kEnd = 0x08000000u;

TEST(PixelComparison, LabAndCie94MatchAnIndependentDoublePrecisionTable)
{
    std::ifstream table(std::string(TVR_TEST_DATA_DIR) + "/cie94.txt");
    ASSERT_TRUE(table.good());
    std::string line;
    int rows = 0;
    while (std::getline(table, line))
    {
        if (line.empty() || line[0] == '#')
        {
            continue;
        }
        std::istringstream in(line);
        float v[13];
        for (float& value : v)
        {
            in >> value;
        }
        SCOPED_TRACE(line);
        const Vector3 lab1 = ConvertRGBtoLAB(Vector3(v[0], v[1], v[2]));
        const Vector3 lab2 = ConvertRGBtoLAB(Vector3(v[3], v[4], v[5]));
        // Single precision against double: a few units in the last place of L* up to 100.
        EXPECT_NEAR(lab1.x, v[6], 2e-3);
        EXPECT_NEAR(lab1.y, v[7], 2e-3);
        EXPECT_NEAR(lab1.z, v[8], 2e-3);
        EXPECT_NEAR(lab2.x, v[9], 2e-3);
        EXPECT_NEAR(ComputeDeltaE(lab1, lab2), v[12], 2e-3 + v[12] * 1e-5);
        // The comparison agrees with the table wherever it is not within rounding of the tolerance.
        const uint32_t p1 = 0xFF000000u | uint32_t(v[0]) | uint32_t(v[1]) << 8 | uint32_t(v[2]) << 16;
        const uint32_t p2 = 0xFF000000u | uint32_t(v[3]) | uint32_t(v[4]) << 8 | uint32_t(v[5]) << 16;
        for (const float tolerance : {0.7f, 2.0f, 10.0f})
        {
            if (std::fabs(v[12] - tolerance) > 1e-2)
            {
                EXPECT_EQ(ComparePixels(p1, p2, tolerance), p1 == p2 || v[12] < tolerance);
            }
        }
        ++rows;
    }
    EXPECT_GT(rows, 200);
}

TEST(PixelComparison, EdgeCases)
{
    const Vector3 white = ConvertRGBtoLAB(Vector3(255, 255, 255));
    EXPECT_NEAR(white.x, 100.0f, 1e-3f);
    EXPECT_NEAR(white.y, 0.0f, 0.02f);
    EXPECT_NEAR(white.z, 0.0f, 0.02f);
    const Vector3 black = ConvertRGBtoLAB(Vector3(0, 0, 0));
    EXPECT_NEAR(black.x, 0.0f, 1e-4f);
    EXPECT_NEAR(black.y, 0.0f, 1e-4f);
    EXPECT_NEAR(black.z, 0.0f, 1e-4f);

    const Vector3 red = ConvertRGBtoLAB(Vector3(255, 0, 0));
    const Vector3 grey = ConvertRGBtoLAB(Vector3(128, 128, 128));
    EXPECT_EQ(ComputeDeltaE(red, red), 0.0f);
    EXPECT_NE(ComputeDeltaE(red, grey), ComputeDeltaE(grey, red)); // the first colour is the reference

    const uint32_t opaque = 0xFF808080u;
    const uint32_t half = 0x80808080u;
    const uint32_t near = 0xFF818080u;
    EXPECT_TRUE(ComparePixels(opaque, opaque, 0.0f));
    EXPECT_FALSE(ComparePixels(opaque, near, 0.0f));
    EXPECT_FALSE(ComparePixels(opaque, near, -1.0f));
    EXPECT_TRUE(ComparePixels(opaque, near, 1.0f));
    EXPECT_FALSE(ComparePixels(opaque, half, 1000.0f));
    EXPECT_TRUE(ComparePixelsIgnoreAlpha(opaque, half, 0.001f));
    EXPECT_FALSE(ComparePixelsIgnoreAlpha(opaque, half, 0.0f));
}

TEST(RunLength, StreamsOfTheDocumentedShapes)
{
    const struct
    {
        const char* name;
        unsigned long width;
        unsigned long height;
        Words pixels;
        bool againstItself;
        Words stream;
    } kCases[] = {
        {"identical, width 4", 4, 2, Words(8, A), true, {0x04000004u, 0x04000004u}},
        {"identical, width 3", 3, 1, Words(3, A), true, {0x01000003u, A, A, A, kEnd}},
        {"run of four, then one", 5, 1, {A, A, A, A, B}, false, {0x02000004u, A, 0x01000001u, B, kEnd}},
        {"four equal at the end", 4, 1, Words(4, A), false, {0x01000004u, A, A, A, A, kEnd}},
        {"five equal at the end", 5, 1, Words(5, A), false, {0x02000005u, A, kEnd}},
        {"width 1", 1, 2, {A, B}, false, {0x01000001u, A, kEnd, 0x01000001u, B, kEnd}},
        {"literal, run, literal",
         7,
         1,
         {B, A, A, A, A, B, A},
         false,
         {0x01000001u, B, 0x02000004u, A, 0x01000002u, B, A, kEnd}},
    };
    for (const auto& row : kCases)
    {
        SCOPED_TRACE(row.name);
        const Words stream = Encode(row.pixels, row.width, row.height, 0.0f, row.againstItself ? &row.pixels : nullptr);
        EXPECT_EQ(stream, row.stream);
        const Words start = row.againstItself ? row.pixels : Words(row.pixels.size(), 0x12345678u);
        EXPECT_EQ(Decode(stream, start), row.pixels);
    }
    EXPECT_TRUE(Encode({}, 0, 5, 0.0f).empty());
    EXPECT_TRUE(Encode({}, 5, 0, 0.0f).empty());
}

TEST(RunLength, RandomFramesRoundTripExactlyAtToleranceZero)
{
    std::mt19937 random(99);
    for (int round = 0; round < 40; ++round)
    {
        const unsigned long width = 1 + random() % 40;
        const unsigned long height = 1 + random() % 12;
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        // Few distinct colours, so that runs, skips and literals all occur.
        const uint32_t palette[4] = {A, B, 0x00000000u, uint32_t(random())};
        Words previous(width * height);
        for (uint32_t& pixel : previous)
        {
            pixel = palette[random() % 4];
        }
        Words current = previous;
        for (uint32_t& pixel : current)
        {
            if (random() % 3 == 0)
            {
                pixel = random() % 2 ? palette[random() % 4] : uint32_t(random());
            }
        }
        EXPECT_EQ(Decode(Encode(current, width, height, 0.0f), Words(current.size(), 0xDEADBEEFu)), current);
        EXPECT_EQ(Decode(Encode(current, width, height, 0.0f, &previous), previous), current);
    }
}

TEST(RunLength, LossyStreamsFollowTheCodingRulesWithPerceptualComparison)
{
    std::mt19937 random(2024);
    for (int round = 0; round < 60; ++round)
    {
        const size_t width = 1 + random() % 48;
        const size_t height = 1 + random() % 6;
        const float tolerance = round % 3 == 0 ? 0.0f : (round % 3 == 1 ? 0.7f : 3.0f);
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + " at " + std::to_string(tolerance));
        // Greys a step or two apart, two alphas: similar, dissimilar and equal pixels all occur.
        const auto draw = [&]
        {
            const uint32_t grey = 120 + random() % 4;
            const uint32_t alpha = random() % 8 == 0 ? 0x80u : 0xFFu;
            return alpha << 24 | grey | grey << 8 | (grey + random() % 2) << 16;
        };
        Words previous(width * height);
        Words current(width * height);
        for (size_t i = 0; i < current.size(); ++i)
        {
            previous[i] = draw();
            current[i] = random() % 2 ? previous[i] : draw();
        }
        EXPECT_EQ(Encode(current, width, height, tolerance),
                  ReferenceEncode(current, width, height, tolerance, nullptr));
        EXPECT_EQ(Encode(current, width, height, tolerance, &previous),
                  ReferenceEncode(current, width, height, tolerance, &previous));
    }
}

TEST(RunLength, NegativeToleranceMeansPointSeven)
{
    std::mt19937 random(7);
    const unsigned long width = 64;
    const unsigned long height = 16;
    Words frame(width * height);
    Words previous(width * height);
    // Neighbouring colours one step apart: some pairs fall below 0.7, some above.
    for (size_t i = 0; i < frame.size(); ++i)
    {
        const uint32_t grey = 100 + random() % 3;
        frame[i] = 0xFF000000u | grey | grey << 8 | (grey + random() % 2) << 16;
        previous[i] = frame[i] + (random() % 4 == 0 ? 1u : 0u);
    }
    for (const Words* before : {static_cast<const Words*>(nullptr), static_cast<const Words*>(&previous)})
    {
        const Words lossy = Encode(frame, width, height, 0.7f, before);
        EXPECT_EQ(Encode(frame, width, height, -1.0f, before), lossy);
        EXPECT_NE(Encode(frame, width, height, 0.0f, before), lossy);
    }
}

TEST(RunLength, DecoderStaysInsideBothBuffers)
{
    const Words frame(4, 0x11111111u);
    const struct
    {
        const char* name;
        Words stream;
        Words expected;
    } kCases[] = {
        {"longer than the frame", {0x02000003u, A, 0x01000003u, B, B, B}, {A, A, A, B}},
        {"literal cut short", {0x01000009u, A, B}, {A, B, 0x11111111u, 0x11111111u}},
        {"repeat without its value", {0x04000001u, 0x02000002u}, Words(4, 0x11111111u)},
        {"skip past the end, then more", {0x04FFFFFFu, 0x01000001u, A}, Words(4, 0x11111111u)},
        {"unknown codes and row ends",
         {0x10000005u, kEnd, 0x01000001u, A, 0x00000000u, 0x02000000u, B, 0x02000001u, B},
         {A, B, 0x11111111u, 0x11111111u}},
        {"repeat longer than the frame", {0x04000002u, 0x02FFFFFFu, B}, {0x11111111u, 0x11111111u, B, B}},
    };
    for (const auto& row : kCases)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Decode(row.stream, frame), row.expected);
    }
    // Trailing bytes of a partial word and buffers under one word are ignored.
    Words buffer = frame;
    const unsigned char bytes[6] = {1, 0, 0, 1, 0xAA, 0xBB};
    EXPECT_TRUE(DecodeRLE(bytes, sizeof(bytes), reinterpret_cast<unsigned char*>(buffer.data()), 16));
    EXPECT_EQ(buffer, frame);
    EXPECT_TRUE(DecodeRLE(bytes, 3, reinterpret_cast<unsigned char*>(buffer.data()), 16));
    EXPECT_TRUE(DecodeRLE(bytes, 6, reinterpret_cast<unsigned char*>(buffer.data()), 3));
    EXPECT_EQ(buffer, frame);
}
} // namespace
} // namespace Tvr
