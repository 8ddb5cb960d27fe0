// The editor host: a project tree scan of 10,000 files against a plain recursive listing of the same
// folder; thumbnails of 1,000 PNGs on the worker pool against the same decodes on one thread, with the
// longest main-thread stall of a frame loop that takes one result per frame; the editor's start-up to its
// first presented frame (headless, the sample game) against the same program's start and usage exit.
#include "bench/ChildProcess.h"
#include "editor/windows/FileSystem_Windows.h"
#include "editor/windows/ProjectTree.h"
#include "editor/windows/Thumbnails.h"

#include <benchmark/benchmark.h>
#include <stb/stb_image_write.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Scratch folders live under the temporary folder and go when the program ends, however the benchmark
// went (the runner also removes the temporary folder it gave the family, should this process die).
class ScratchFolders
{
public:
    ~ScratchFolders()
    {
        for (const std::string& folder : mFolders)
        {
            std::error_code error;
            fs::remove_all(folder, error);
        }
    }
    std::string Make(const char* name)
    {
        const fs::path path =
            fs::temp_directory_path() / (std::string("tavrel-bench-") + name + "-" + std::to_string(getpid()));
        std::error_code error;
        fs::remove_all(path, error);
        fs::create_directories(path, error);
        mFolders.push_back(path.string());
        return path.string();
    }

private:
    std::vector<std::string> mFolders;
};

std::string MakeFolder(const char* name)
{
    static ScratchFolders folders;
    return folders.Make(name);
}

// 10,000 empty files in 100 folders of 100, two levels deep.
const std::string& ScanFixture()
{
    static const std::string root = []
    {
        const std::string folder = MakeFolder("scan");
        for (int a = 0; a < 10; ++a)
        {
            for (int b = 0; b < 10; ++b)
            {
                const fs::path dir = fs::path(folder) / ("d" + std::to_string(a)) / ("e" + std::to_string(b));
                fs::create_directories(dir);
                for (int f = 0; f < 100; ++f)
                {
                    std::ofstream(dir / ("file" + std::to_string(f) + ".png"));
                }
            }
        }
        return folder;
    }();
    return root;
}

uint64_t CountTree(const FolderDescription& folder)
{
    uint64_t count = 0;
    for (const auto& child : folder.children)
    {
        count += child->kind == 0 ? 1 : CountTree(static_cast<const FolderDescription&>(*child));
    }
    return count;
}

uint64_t PlainList(const std::string& folder)
{
    uint64_t count = 0;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
    {
        return 0;
    }
    std::vector<std::string> folders;
    while (dirent* entry = readdir(dir))
    {
        if (entry->d_name[0] == '.')
        {
            continue;
        }
        if (entry->d_type == DT_DIR)
        {
            folders.push_back(folder + "/" + entry->d_name);
        }
        else
        {
            ++count;
        }
    }
    closedir(dir);
    for (const std::string& child : folders)
    {
        count += PlainList(child);
    }
    return count;
}

void ProjectScan_Baseline(benchmark::State& state)
{
    const std::string& root = ScanFixture();
    uint64_t files = 0;
    for (auto _ : state)
    {
        files = PlainList(root);
        benchmark::DoNotOptimize(files);
    }
    state.counters["checksum"] = static_cast<double>(files);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(files));
}

void ProjectScan_Tavrel(benchmark::State& state)
{
    const std::string& root = ScanFixture();
    FileSystem_Windows files;
    files.SetProjectDirectory(root.c_str());
    FolderDescription tree;
    uint64_t count = 0;
    for (auto _ : state)
    {
        files.ScanFolder(root, tree);
        count = CountTree(tree);
        benchmark::DoNotOptimize(count);
    }
    state.counters["checksum"] = static_cast<double>(count);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}

// 1,000 PNGs of 512 x 256: gradients with a seeded low bit of noise, so that they neither compress to
// nothing nor fill the disk (about 100 KB each).
const std::vector<std::string>& PngFixture()
{
    static const std::vector<std::string> paths = []
    {
        const std::string folder = MakeFolder("thumbs");
        std::vector<std::string> made;
        std::mt19937 random(7);
        std::vector<unsigned char> pixels(512 * 256 * 4);
        for (int i = 0; i < 1000; ++i)
        {
            for (size_t p = 0; p < pixels.size(); ++p)
            {
                pixels[p] =
                    static_cast<unsigned char>(((p >> 4) + i) & 0xFF) ^ static_cast<unsigned char>(random() & 0x01);
            }
            const std::string path = folder + "/img" + std::to_string(i) + ".png";
            stbi_write_png(path.c_str(), 512, 256, 4, pixels.data(), 512 * 4);
            made.push_back(path);
        }
        return made;
    }();
    return paths;
}

void Thumbnails_Baseline(benchmark::State& state)
{
    const std::vector<std::string>& paths = PngFixture();
    uint64_t checksum = 0;
    for (auto _ : state)
    {
        checksum = 0;
        for (const std::string& path : paths)
        {
            ThumbnailResult result;
            bool undecodable = false;
            ThumbnailQueue::LoadThumbnail(path, 128, 128, result, undecodable);
            checksum += static_cast<uint64_t>(result.width) * result.height;
        }
        benchmark::DoNotOptimize(checksum);
    }
    state.counters["checksum"] = static_cast<double>(checksum);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}

// The main thread requests every thumbnail, then runs "frames": each takes at most one result. The
// longest time the main thread spent inside the queue's calls in one frame is reported.
void Thumbnails_Tavrel(benchmark::State& state)
{
    const std::vector<std::string>& paths = PngFixture();
    uint64_t checksum = 0;
    double longestStallMs = 0.0;
    double requestMs = 0.0;
    for (auto _ : state)
    {
        ThumbnailQueue queue;
        checksum = 0;
        const auto requestStart = std::chrono::steady_clock::now();
        for (size_t i = 0; i < paths.size(); ++i)
        {
            queue.Request(paths[i], "img" + std::to_string(i) + ".png", 128, 128);
        }
        requestMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - requestStart).count();
        longestStallMs = std::max(longestStallMs, requestMs);
        size_t taken = 0;
        while (taken < paths.size())
        {
            // The frame's own work: taking a result (the idle wait between frames is not the queue's).
            const auto frameStart = std::chrono::steady_clock::now();
            ThumbnailResult result;
            const bool took = queue.TakeNewest(result);
            if (took)
            {
                checksum += static_cast<uint64_t>(result.width) * result.height;
                ++taken;
            }
            longestStallMs = std::max(
                longestStallMs,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frameStart).count());
            if (!took)
            {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        benchmark::DoNotOptimize(checksum);
    }
    state.counters["checksum"] = static_cast<double>(checksum);
    state.counters["longest_frame_stall_ms"] = longestStallMs;
    // The frame that asks for all 1,000 (the project's opening), on its own.
    state.counters["request_frame_ms"] = requestMs;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}

// Runs the editor program and reads what it prints; the time is the whole process's.
std::string RunEditor(const std::vector<std::string>& arguments, int& status)
{
    std::string out;
    Tvr::Bench::ChildOptions options;
    options.output = &out;
    options.silenceErrors = true;
    options.environment = {{"XDG_CONFIG_HOME", MakeFolder("editor-config")}, {"SDL_AUDIODRIVER", "dummy"}};
    status = Tvr::Bench::RunChild(TVR_EDITOR_PROGRAM, arguments, options);
    return out;
}

void EditorStartup_Baseline(benchmark::State& state)
{
    int status = 0;
    for (auto _ : state)
    {
        RunEditor({"--no-such-option"}, status);
    }
    state.counters["checksum"] = 1;
}

void EditorStartup_Tavrel(benchmark::State& state)
{
    int status = 0;
    double startup = 0.0;
    double peakMb = 0.0;
    for (auto _ : state)
    {
        const std::string out = RunEditor(
            {"--headless", "--frames", "1", "--report-startup", std::string(TVR_EXAMPLES_DIR) + "/sample-game"},
            status);
        std::sscanf(std::strstr(out.c_str(), "startup-seconds") != nullptr ? std::strstr(out.c_str(), "startup-seconds")
                                                                           : "startup-seconds 0",
                    "startup-seconds %lf", &startup);
        long kilobytes = 0;
        if (const char* rss = std::strstr(out.c_str(), "peak-rss-kb"))
        {
            std::sscanf(rss, "peak-rss-kb %ld", &kilobytes);
        }
        peakMb = static_cast<double>(kilobytes) / 1024.0;
    }
    state.counters["checksum"] = status == 0 ? 1 : 0;
    state.counters["startup_s"] = startup;
    state.counters["peak_rss_mb"] = peakMb;
}
} // namespace

BENCHMARK(ProjectScan_Baseline)->Name("ProjectScan/Baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(ProjectScan_Tavrel)->Name("ProjectScan/Tavrel")->Unit(benchmark::kMillisecond);
BENCHMARK(Thumbnails_Baseline)
    ->Name("Thumbnails/Baseline")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(Thumbnails_Tavrel)->Name("Thumbnails/Tavrel")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(EditorStartup_Baseline)
    ->Name("EditorStartup/Baseline")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(EditorStartup_Tavrel)
    ->Name("EditorStartup/Tavrel")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
