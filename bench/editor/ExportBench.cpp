// Exporting from the editor. ExportSample: the sample game's plain package (each reachable scene opened and
// re-saved, the assets copied on a worker, the sounds encoded as MP3) against packing every file of its
// folder as it is into the same kind of tar (Baseline); the checksum counts the game's four scenes in the
// package. ExportPack: a project of 1,000 assets of 200 KB (200 MB) packed by the builder against the same
// files read and written into a tar in a plain loop (Baseline); the checksum counts the assets packed.
#include "bench/editor/EditorInstance.h"
#include "editor/engine_ext/Editor.h"
#include "editor/interface/EditorInterface.h"
#include "editor/services/EditorPackageBuilder.h"
#include "editor/windows/EditorClient_Windows.h"
#include "editor/windows/FileSystem_Windows.h"
#include "engine/app/AppRoot.h"
#include "engine/app/PackageBuilder.h"
#include "engine/app/PackageStorage.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/JobManager.h"
#include "engine/core/ObjectTracker.h"
#include "engine/game/Project.h"
#include "engine/setup/AppRootSetup.h"
#include "engine/setup/HostInterface.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using Tvr::Handle;

constexpr int kAssetCount = 1000;
constexpr size_t kAssetSize = 200 * 1000;
const char* const kScenes[] = {"Title.sne", "Shore.sne", "Lighthouse.sne", "Lamp Room.sne"};

fs::path ScratchFolder(const char* name)
{
    const fs::path folder = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()));
    std::error_code error;
    fs::remove_all(folder, error);
    fs::create_directories(folder);
    return folder;
}

// Editor frames until the package build ends.
void RunBuild(const Handle<Tvr::AppRoot>& root)
{
    while (root->GetPackageBuilder()->IsBuildInProgress())
    {
        root->GetJobManager()->Update();
        root->GetEditor()->PumpProgress();
        Tvr::UpdateExternalDeployment();
        std::this_thread::yield();
    }
}

double CountMembers(const std::string& package, const std::vector<std::string>& names)
{
    Handle<Tvr::PackageStorage> storage(Tvr::ObjectTracker::CreateObject<Tvr::PackageStorage>(0));
    if (!storage->AddSourcePackage(package.c_str()))
    {
        return 0;
    }
    double count = 0;
    for (const std::string& name : names)
    {
        count += storage->Exists(name.c_str()) ? 1 : 0;
    }
    return count;
}

// Every regular file below the folder into a tar under its relative path, read and written as it is.
void PackFolder(const fs::path& folder, const std::string& package)
{
    Handle<Tvr::PackageStorage> storage(Tvr::ObjectTracker::CreateObject<Tvr::PackageStorage>(0));
    storage->SetOutputPackage(package.c_str());
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    {
        if (!entry.is_regular_file())
        {
            continue;
        }
        std::ifstream file(entry.path(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), {});
        const std::string name = fs::relative(entry.path(), folder).string();
        storage->Save(name.c_str(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    storage->CommitToDisk();
}

// The sample game open in the editor as the host opens it.
class SampleInEditor
{
public:
    SampleInEditor()
    {
        mFolder = ScratchFolder("tvr-bench-export");
        mProject = mFolder / "sample-game";
        fs::copy(std::string(TVR_EXAMPLES_DIR) + "/sample-game", mProject, fs::copy_options::recursive);
        mOldFiles = gFileSystem;
        gFileSystem = &mFiles;
        setenv("XDG_CONFIG_HOME", (mFolder / "config").c_str(), 1);
        mFiles.Initialize(mFolder.c_str(), "Assets");
        // The built-in font the game's texts use ships in every package.
        Tvr::AssetDatabase::SetInternalAssetDirectory((std::string(TVR_EXAMPLES_DIR) + "/../assets/internal/").c_str());
        Tvr::InstallEditorInterface(Tvr::GetEditorRoot(true));
        Tvr::InstallExportServices();
        mClient = std::make_unique<EditorClient_Windows>();
        mClient->OpenProjectFolder(mProject.string());
        mClient->OpenSceneCommand("Title.sne", true);
        mTarget = Tvr::CreateExportPackage();
        Tvr::SetExportPackageType(mTarget, static_cast<uint32_t>(Tvr::Project::ExportPackageType::Web));
    }
    ~SampleInEditor()
    {
        mClient.reset();
        unsetenv("XDG_CONFIG_HOME");
        DisposeEngine();
        gFileSystem = mOldFiles;
        std::error_code error;
        fs::remove_all(mFolder, error);
    }
    fs::path mFolder;
    fs::path mProject;
    uint64_t mTarget = 0;

private:
    FileSystem_Windows mFiles;
    FileSystem_Base* mOldFiles = nullptr;
    std::unique_ptr<EditorClient_Windows> mClient;
};

void ExportSample_Tavrel(benchmark::State& state)
{
    SampleInEditor sample;
    const std::string package = (sample.mFolder / "sample.tvk").string();
    Handle<Tvr::AppRoot> root = Tvr::GetEditorRoot(false);
    for (auto _ : state)
    {
        Tvr::StartExternalDeployment(package.c_str(), sample.mTarget);
        RunBuild(root);
    }
    state.counters["checksum"] = CountMembers(package, {std::begin(kScenes), std::end(kScenes)});
}

void ExportSample_Baseline(benchmark::State& state)
{
    SampleInEditor sample;
    const std::string package = (sample.mFolder / "sample.tvk").string();
    for (auto _ : state)
    {
        PackFolder(sample.mProject, package);
    }
    state.counters["checksum"] = CountMembers(package, {std::begin(kScenes), std::end(kScenes)});
}

// A project folder with a start scene and 1,000 text assets of 200 KB, registered and loaded in the editor
// instance's database as a project's scenes would bring them in.
class LargeProject
{
public:
    LargeProject()
    {
        mFolder = ScratchFolder("tvr-bench-pack");
        mRoot = Tvr::Bench::MakeEditorInstanceWithScene();
        Tvr::InstallExportServices();
        const std::string directory = (mFolder / "assets").string() + "/";
        fs::create_directories(directory);
        mRoot->GetAssetDatabase()->SetAssetDirectory(directory.c_str());
        Tvr::SaveCurrentScene((directory + "start.sne").c_str());
        mRoot->GetProject()->SetStartScenePath("start.sne");
        std::string bytes(kAssetSize, 'a');
        for (int i = 0; i < kAssetCount; ++i)
        {
            for (size_t at = 0; at < bytes.size(); at += 97)
            {
                bytes[at] = static_cast<char>('a' + (i + at) % 26);
            }
            const std::string name = "asset" + std::to_string(i) + ".txt";
            std::ofstream(directory + name, std::ios::binary) << bytes;
            mNames.push_back(name);
            mAssets.push_back(mRoot->GetAssetDatabase()->LoadAsset<Tvr::TextAsset>(name.c_str(), true));
        }
        mTarget = Tvr::CreateExportPackage();
        Tvr::SetExportPackageType(mTarget, static_cast<uint32_t>(Tvr::Project::ExportPackageType::Web));
    }
    ~LargeProject()
    {
        mAssets.clear();
        mRoot = Handle<Tvr::AppRoot>();
        Tvr::AppRoot::DeleteInstance(0);
        std::error_code error;
        fs::remove_all(mFolder, error);
    }
    fs::path mFolder;
    Handle<Tvr::AppRoot> mRoot;
    std::vector<std::string> mNames;
    std::vector<Handle<Tvr::TextAsset>> mAssets;
    uint64_t mTarget = 0;
};

void ExportPack_Tavrel(benchmark::State& state)
{
    LargeProject project;
    const std::string package = (project.mFolder / "large.tvk").string();
    for (auto _ : state)
    {
        Tvr::StartExternalDeployment(package.c_str(), project.mTarget);
        RunBuild(project.mRoot);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kAssetCount * static_cast<int64_t>(kAssetSize));
    state.counters["checksum"] = CountMembers(package, project.mNames);
}

void ExportPack_Baseline(benchmark::State& state)
{
    LargeProject project;
    const std::string package = (project.mFolder / "large.tvk").string();
    for (auto _ : state)
    {
        PackFolder(project.mFolder / "assets", package);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kAssetCount * static_cast<int64_t>(kAssetSize));
    state.counters["checksum"] = CountMembers(package, project.mNames);
}
} // namespace

BENCHMARK(ExportSample_Tavrel)->Name("ExportSample/Tavrel")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ExportSample_Baseline)->Name("ExportSample/Baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ExportPack_Tavrel)->Name("ExportPack/Tavrel")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ExportPack_Baseline)->Name("ExportPack/Baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
