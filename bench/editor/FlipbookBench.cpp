// Building a 64-frame 256 x 256 flipbook from PNG files in the editor (the job on the workers, the hand
// over on the main thread, the file written) against decoding the same files and coding each frame
// against the one before in a plain loop (Reference). The checksum is the coded size.
// FlipbookBuildAseprite: the same from one Aseprite file of 64 frames of 256 x 256 over 8 layers, against
// reading it and coding each composited frame in a plain loop (Reference).
#include "bench/assets/AsepriteSample.h"
#include "bench/editor/EditorInstance.h"
#include "editor/interface/EditorInterface.h"
#include "editor/services/FlipbookLoaderJob.h"
#include "engine/app/AppRoot.h"
#include "engine/assets/AsepriteComposite.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ImageDecoders.h"
#include "engine/assets/RunLength.h"
#include "engine/core/JobManager.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SceneManager.h"
#include "engine/setup/AppRootSetup.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Tvr::Handle;

constexpr int kFrames = 64;
constexpr int kSide = 256;
constexpr float kTolerance = 0.7f;

// A soft background with a ball that moves across it and a shadow whose alpha fades: most of each frame
// repeats the one before, as in a sprite effect.
std::vector<uint8_t> Picture(int frame)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kSide * kSide * 4));
    const float cx = 40.0f + static_cast<float>(frame) * 2.8f;
    const float cy = 128.0f + 60.0f * std::sin(static_cast<float>(frame) * 0.2f);
    for (int y = 0; y < kSide; ++y)
    {
        for (int x = 0; x < kSide; ++x)
        {
            uint8_t* p = &pixels[static_cast<size_t>((y * kSide + x) * 4)];
            const float dx = static_cast<float>(x) - cx;
            const float dy = static_cast<float>(y) - cy;
            const bool ball = dx * dx + dy * dy < 30.0f * 30.0f;
            p[0] = ball ? static_cast<uint8_t>(200 + x % 50) : static_cast<uint8_t>(x / 2);
            p[1] = ball ? 60 : static_cast<uint8_t>(y / 2);
            p[2] = ball ? 40 : 120;
            p[3] = ball ? 255 : static_cast<uint8_t>(y < 32 ? y * 8 : 255);
        }
    }
    return pixels;
}

// The editor instance with an open scene and a project folder holding the frames in anim/.
struct Fixture
{
    Fixture()
    {
        root = Tvr::Bench::MakeEditorInstanceWithScene();
        folder = std::filesystem::temp_directory_path() / ("tvr-bench-flipbook-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "anim");
        root->GetAssetDatabase()->SetAssetDirectory((folder.string() + "/").c_str());
        for (int i = 0; i < kFrames; ++i)
        {
            std::vector<uint8_t> pixels = Picture(i);
            uint8_t* png = nullptr;
            int32_t size = 0;
            Tvr::EncodePixelsAsPng(pixels.data(), kSide, kSide, 4, &png, size);
            char name[32];
            std::snprintf(name, sizeof(name), "f%03d.png", i);
            paths.push_back((folder / "anim" / name).string());
            std::ofstream(paths.back(), std::ios::binary).write(reinterpret_cast<const char*>(png), size);
            Tvr::FreePng(png);
        }
        for (const std::string& path : paths)
        {
            pointers.push_back(path.c_str());
        }
    }
    ~Fixture()
    {
        root = Handle<Tvr::AppRoot>();
        Tvr::AppRoot::DeleteInstance(0);
        std::filesystem::remove_all(folder);
    }

    Handle<Tvr::AppRoot> root;
    std::filesystem::path folder;
    std::vector<std::string> paths;
    std::vector<const char*> pointers;
};

// Codes the picture against the previous one in a plain loop's way and keeps it as the previous one; the
// coded length.
uint64_t CodeAgainst(std::unique_ptr<uint8_t[]>& previous, std::unique_ptr<uint8_t[]> pixels, int width, int height)
{
    unsigned char* stream = nullptr;
    unsigned long length = 0;
    Tvr::EncodeRLE(pixels.get(), static_cast<unsigned long>(width), static_cast<unsigned long>(height), kTolerance,
                   &stream, length, previous.get());
    delete[] stream;
    previous = std::move(pixels);
    return length;
}

// One build of the files through the editor, the main thread pumped until the flipbook is handed over; the
// coded size.
double BuildAndWait(Fixture& fixture, const char* const* paths, int32_t count)
{
    Handle<Tvr::FlipbookAsset> flipbook = Tvr::StartFlipbookBuild(paths, count, kTolerance);
    while (flipbook.Valid() && !flipbook->Loaded())
    {
        fixture.root->GetJobManager()->Update();
        std::this_thread::yield();
    }
    return flipbook.Valid() ? static_cast<double>(flipbook->GetCodedSize()) : 0.0;
}

void FlipbookBuild_Tavrel(benchmark::State& state)
{
    Fixture fixture;
    double coded = 0;
    for (auto _ : state)
    {
        coded = BuildAndWait(fixture, fixture.pointers.data(), kFrames);
    }
    state.counters["checksum"] = coded;
}

void FlipbookBuild_Reference(benchmark::State& state)
{
    Fixture fixture;
    std::vector<std::vector<uint8_t>> files;
    double coded = 0;
    for (auto _ : state)
    {
        uint64_t total = 0;
        std::unique_ptr<uint8_t[]> previous;
        for (const std::string& path : fixture.paths)
        {
            std::ifstream file(path, std::ios::binary);
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
            int width = 0;
            int height = 0;
            std::unique_ptr<uint8_t[]> pixels(Tvr::DecodeImage(bytes.data(), bytes.size(), width, height));
            total += CodeAgainst(previous, std::move(pixels), width, height);
        }
        coded = static_cast<double>(total);
    }
    state.counters["checksum"] = coded;
}

void FlipbookBuildAseprite_Tavrel(benchmark::State& state)
{
    Fixture fixture;
    const std::vector<uint8_t>& file = Tvr::Bench::GetAsepriteSample().file;
    const std::string path = (fixture.folder / "anim" / "sprite.aseprite").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    const char* pointers[] = {path.c_str()};
    double coded = 0;
    for (auto _ : state)
    {
        coded = BuildAndWait(fixture, pointers, 1);
    }
    state.counters["checksum"] = coded;
}

void FlipbookBuildAseprite_Reference(benchmark::State& state)
{
    const std::vector<uint8_t>& file = Tvr::Bench::GetAsepriteSample().file;
    double coded = 0;
    for (auto _ : state)
    {
        Tvr::AsepriteFile document;
        Tvr::ReadAsepriteFile(file.data(), file.size(), document);
        const size_t bytes = static_cast<size_t>(document.width) * document.height * 4;
        std::unique_ptr<uint8_t[]> previous;
        uint64_t total = 0;
        for (int f = 0; f < static_cast<int>(document.frames.size()); ++f)
        {
            std::unique_ptr<uint8_t[]> pixels(new uint8_t[bytes]());
            Tvr::CompositeAsepriteFrame(document, f, 0, static_cast<int>(document.layers.size()), pixels.get(),
                                        document.width);
            total += CodeAgainst(previous, std::move(pixels), document.width, document.height);
        }
        coded = static_cast<double>(total);
    }
    state.counters["checksum"] = coded;
}
} // namespace

BENCHMARK(FlipbookBuild_Tavrel)->Name("FlipbookBuild/Tavrel")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FlipbookBuild_Reference)->Name("FlipbookBuild/Reference")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FlipbookBuildAseprite_Tavrel)
    ->Name("FlipbookBuildAseprite/Tavrel")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(FlipbookBuildAseprite_Reference)
    ->Name("FlipbookBuildAseprite/Reference")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
