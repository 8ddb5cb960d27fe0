// What the engine makes of Aseprite data, printed for the scripts that check it against values of their
// own making:
//   tvr_aseprite_probe blend            one line per blend: mode opacity backdrop(4) source(4) result(4)
//   tvr_aseprite_probe dump DIR [FILE]  writes the fixture files into DIR, then prints as JSON what the
//                                       reader makes of each fixture and of every FILE given
//   tvr_aseprite_probe atlas FILE PNG   writes the editor's atlas of the file as a PNG, to look at
#include "engine/assets/AsepriteAsset.h"
#include "engine/assets/AsepriteBlending.h"
#include "engine/assets/AsepriteFile.h"
#include "engine/core/ObjectTracker.h"
#include "tests/support/AsepriteWriter.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using Tvr::Test::AsepriteWriter;
using Bytes = std::vector<uint8_t>;

// The fixed start value gives the same samples on each run. Every draw advances it, so adding or
// reordering a call to Next changes all later samples.
uint32_t sSeed = 12345u;
// Gives 0 to range - 1; range must be above zero. The arithmetic wraps modulo 2^32, and the low 8
// bits are shifted out because they repeat with short periods in a generator of this kind.
int Next(int range)
{
    sSeed = sSeed * 1664525u + 1013904223u;
    return static_cast<int>((sSeed >> 8) % static_cast<uint32_t>(range));
}

// Prints 3000 lines per mode, each with its inputs beside the result, so a line can be recomputed
// without knowing the random sequence.
int Blend()
{
    // Next(9) below has to match the number of values in this table.
    const int edges[] = {0, 1, 64, 127, 128, 129, 200, 254, 255};
    for (int mode = 0; mode < Tvr::kAsepriteBlendModeCount; ++mode)
    {
        for (int sample = 0; sample < 3000; ++sample)
        {
            // v[0] is the opacity, v[1] to v[4] the backdrop and v[5] to v[8] the source; they are
            // printed in this order after the mode.
            int v[9];
            for (int& value : v)
            {
                // Every third value from the edges, the rest at random.
                value = Next(3) == 0 ? edges[Next(9)] : Next(256);
            }
            const Tvr::AsepritePixel backdrop{v[1], v[2], v[3], v[4]};
            const Tvr::AsepritePixel source{v[5], v[6], v[7], v[8]};
            const Tvr::AsepritePixel r = Tvr::BlendAsepritePixel(backdrop, source, mode, v[0]);
            std::printf("%d %d %d %d %d %d %d %d %d %d %d %d %d %d\n", mode, v[0], v[1], v[2], v[3], v[4], v[5], v[6],
                        v[7], v[8], r.r, r.g, r.b, r.a);
        }
    }
    return 0;
}

// The bytes follow from position and seed, so a fixture is the same on each run: seed 1 begins 31,
// 38, 45. As 7 and 251 share no factor, 251 different values pass before the pattern repeats.
Bytes Pattern(int width, int height, int bytes, int seed)
{
    Bytes pixels(static_cast<size_t>(width) * height * bytes);
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        pixels[i] = static_cast<uint8_t>((i * 7 + static_cast<size_t>(seed) * 31) % 251);
    }
    return pixels;
}

// Files of each colour depth with the chunks the reader handles.
std::vector<std::pair<std::string, Bytes>> Fixtures()
{
    std::vector<std::pair<std::string, Bytes>> files;
    {
        AsepriteWriter w(24, 16, 32, 1);
        w.BeginFrame(100);
        w.Layer("Back", 1 | 8);
        w.Layer("Group", 1, 1, 0, 0, 200);
        w.Layer("Child", 1, 0, 1, 2, 128);
        w.Cel(0, 0, 0, 24, 16, Pattern(24, 16, 4, 1), true);
        // This raw cel starts three pixels left of the canvas and carries an opacity and z-index
        // of its own.
        w.Cel(2, -3, 4, 10, 6, Pattern(10, 6, 4, 2), false, 90, 1);
        w.Tags({{"Walk", 0, 2, 0, 0}, {"Back", 1, 2, 1, 1}, {"Bounce", 0, 1, 2, 3}});
        w.Slice("pivot", 2, 3, true, 5, 6);
        w.BeginFrame(50);
        w.LinkedCel(0, 0);
        w.Cel(2, 1, 1, 5, 5, Pattern(5, 5, 4, 3), true);
        w.BeginFrame(250);
        w.LinkedCel(0, 0);
        // Linking to frame 1 picks up the 5x5 cel; frame 0 would give the 10x6 one.
        w.LinkedCel(2, 1);
        files.emplace_back("rgba.aseprite", w.Finish());
    }
    {
        AsepriteWriter w(9, 7, 16, 1);
        w.BeginFrame(70);
        w.Layer("Grey", 1, 0, 0, 1, 255);
        w.Layer("Top", 1);
        // A pixel takes two bytes at this depth, so the cel is 9 * 7 * 2 = 126 bytes.
        w.Cel(0, 0, 0, 9, 7, Pattern(9, 7, 2, 4), true);
        w.Cel(1, 2, 2, 3, 3, Pattern(3, 3, 2, 5), false);
        w.BeginFrame(30);
        w.Cel(1, 4, 1, 4, 4, Pattern(4, 4, 2, 6), true);
        files.emplace_back("grey.aseprite", w.Finish());
    }
    {
        AsepriteWriter w(8, 8, 8, 1, 3);
        w.BeginFrame(100);
        std::vector<uint32_t> colours;
        for (uint32_t i = 0; i < 16; ++i)
        {
            // Entry 3 alone has alpha 0, matching the last argument of the writer above. The
            // components stay within a byte: i = 15 gives 240, 135 and 45.
            colours.push_back(Tvr::PackAsepriteColour(i * 16, 255 - i * 8, i * 3, i == 3 ? 0 : 255));
        }
        w.Palette(16, 0, colours);
        w.Layer("Indexed");
        Bytes indices(64);
        for (size_t i = 0; i < indices.size(); ++i)
        {
            // 64 pixels over 16 entries use each entry four times, the transparent one included.
            indices[i] = static_cast<uint8_t>(i % 16);
        }
        w.Cel(0, 0, 0, 8, 8, indices, true);
        w.Tags({{"Only", 0, 0, 3, 1}});
        files.emplace_back("indexed.aseprite", w.Finish());
    }
    {
        AsepriteWriter w(6, 6, 8, 1, 0);
        w.BeginFrame(10);
        // The colours come from an old palette chunk alone, so this fixture depends on the reader
        // accepting a file without a new one.
        w.OldPalette(0x0004, 0, {10, 20, 30, 40, 50, 60, 70, 80, 90});
        w.Layer("Old");
        w.Cel(0, 1, 1, 3, 2, Bytes{0, 1, 2, 2, 1, 0}, false);
        files.emplace_back("oldpalette.aseprite", w.Finish());
    }
    return files;
}

void PrintHex(const Bytes& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    for (const uint8_t b : bytes)
    {
        std::putchar(kDigits[b >> 4]);
        std::putchar(kDigits[b & 15]);
    }
}

// A quote or backslash inside the text would end or alter the JSON string, so each gets a
// backslash before it: a"b is printed as "a\"b".
void PrintString(const std::string& text)
{
    std::putchar('"');
    for (const char c : text)
    {
        if (c == '"' || c == '\\')
        {
            std::putchar('\\');
        }
        std::putchar(c);
    }
    std::putchar('"');
}

// Also used for a file that was refused; ok is then false and the fields show whatever the reader
// had filled in. Each list prints its comma before an element, except the first, so none trails.
void PrintDocument(const std::string& path, const Tvr::AsepriteFile& f, bool ok)
{
    std::printf("{\"file\":");
    PrintString(path);
    std::printf(",\"ok\":%s,\"width\":%d,\"height\":%d,\"depth\":%d,\"transparent\":%d,\"layers\":[",
                ok ? "true" : "false", f.width, f.height, f.colourDepth, f.transparentIndex);
    for (size_t i = 0; i < f.layers.size(); ++i)
    {
        const Tvr::AsepriteLayer& l = f.layers[i];
        std::printf("%s{\"name\":", i > 0 ? "," : "");
        PrintString(l.name);
        std::printf(",\"flags\":%d,\"type\":%d,\"childLevel\":%d,\"blendMode\":%d,\"opacity\":%d}", l.flags, l.type,
                    l.childLevel, l.blendMode, l.opacity);
    }
    std::printf("],\"frames\":[");
    for (size_t i = 0; i < f.frames.size(); ++i)
    {
        std::printf("%s{\"duration\":%d,\"cels\":[", i > 0 ? "," : "", f.frames[i].duration);
        for (size_t j = 0; j < f.frames[i].cels.size(); ++j)
        {
            const Tvr::AsepriteCel& c = f.frames[i].cels[j];
            std::printf("%s{\"layer\":%d,\"x\":%d,\"y\":%d,\"opacity\":%d,\"zIndex\":%d,\"width\":%d,\"height\":%d,"
                        "\"linkedFrame\":%d,\"pixels\":\"",
                        j > 0 ? "," : "", c.layer, c.x, c.y, c.opacity, c.zIndex, c.width, c.height, c.linkedFrame);
            // Two digits per byte, and an empty string for a linked cel, whose linkedFrame says
            // where to look instead.
            PrintHex(c.pixels);
            std::printf("\"}");
        }
        std::printf("]}");
    }
    std::printf("],\"tags\":[");
    for (size_t i = 0; i < f.tags.size(); ++i)
    {
        const Tvr::AsepriteTag& t = f.tags[i];
        std::printf("%s{\"name\":", i > 0 ? "," : "");
        PrintString(t.name);
        std::printf(",\"from\":%d,\"to\":%d,\"direction\":%d,\"repeat\":%d}", t.from, t.to, t.direction, t.repeat);
    }
    std::printf("],\"palette\":[");
    for (size_t i = 0; i < f.palette.size(); ++i)
    {
        std::printf("%s%u", i > 0 ? "," : "", f.palette[i]);
    }
    // The temporary strings live until the end of this printf statement, so the pointer from c_str
    // stays valid while it is used.
    std::printf("],\"pivot\":%s}",
                f.hasPivot ? ("[" + std::to_string(f.pivotX) + "," + std::to_string(f.pivotY) + "]").c_str() : "null");
}

// Needs argv[2], which main has checked. The folder has to exist, because an ofstream creates
// files but not directories.
int Dump(int argc, char** argv)
{
    const std::string folder = argv[2];
    std::vector<std::string> paths;
    for (const auto& [name, bytes] : Fixtures())
    {
        paths.push_back(folder + "/" + name);
        // The unnamed stream is destroyed at the end of the statement, which closes the file
        // before the loop below opens it for reading.
        std::ofstream(paths.back(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    for (int i = 3; i < argc; ++i)
    {
        paths.emplace_back(argv[i]);
    }
    std::printf("[");
    for (size_t i = 0; i < paths.size(); ++i)
    {
        std::ifstream in(paths[i], std::ios::binary);
        // The extra parentheses around the first argument keep this line from being parsed as a
        // function declaration.
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Tvr::AsepriteFile file;
        // A path that cannot be opened gives no bytes, which the reader refuses, so its entry
        // appears with ok false.
        const bool ok = Tvr::ReadAsepriteFile(bytes.data(), bytes.size(), file);
        std::printf("%s", i > 0 ? ",\n" : "");
        PrintDocument(paths[i], file, ok);
    }
    std::printf("]\n");
    return 0;
}
int Atlas(const char* input, const char* output)
{
    std::ifstream in(input, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int pool = Tvr::ObjectTracker::GetInstance()->CreatePool();
    Tvr::Handle<Tvr::AsepriteAsset> asset(Tvr::ObjectTracker::CreateObject<Tvr::AsepriteAsset>(pool));
    asset->SetPath(input);
    asset->DecodeRawData(bytes.data(), static_cast<int>(bytes.size()));
    // Still null after CompressPNG when there is no image to write; the tool then returns 1 before
    // it creates the output file.
    uint8_t* png = nullptr;
    size_t size = 0;
    asset->CompressPNG(&png, size);
    if (png == nullptr)
    {
        return 1;
    }
    std::ofstream(output, std::ios::binary)
        .write(reinterpret_cast<const char*>(png), static_cast<std::streamsize>(size));
    // The compressed buffer belongs to the caller and is an array, hence delete[].
    delete[] png;
    std::printf("%dx%d atlas, %d columns, %zu frames\n", asset->GetWidth(), asset->GetHeight(), asset->GetColumns(),
                asset->GetFrameDurations().size());
    return 0;
}
} // namespace

// Each condition tests argc before it touches argv. The exit code is 0 on success, 1 when the
// atlas gave no PNG and 2 for a command line that fits none of the forms.
int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "blend") == 0)
    {
        return Blend();
    }
    if (argc >= 3 && std::strcmp(argv[1], "dump") == 0)
    {
        return Dump(argc, argv);
    }
    if (argc == 4 && std::strcmp(argv[1], "atlas") == 0)
    {
        return Atlas(argv[2], argv[3]);
    }
    std::fprintf(stderr, "usage: tvr_aseprite_probe blend | dump DIR [FILE...] | atlas FILE PNG\n");
    return 2;
}
