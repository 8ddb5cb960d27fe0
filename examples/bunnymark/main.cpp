// tavrel-bunnymark: N image objects bouncing in a 1280x720 window, moved every frame through the engine's
// own API and drawn by its processors and render back end, timed the same way as the peer bunnymarks:
// one 32x32 RGBA image (nearest filtering), seeded random positions, velocities in [-4, 4] px per frame,
// bouncing at the window's edges, vsync off, BENCH_WARMUP frames (60) then BENCH_FRAMES timed frames
// (600), then one line
//
//   RESULT engine=tavrel n=N frames=F wall_s=… fps=… cpu_ms_per_frame=… startup_s=… update_ms_per_frame=…
//          update_cpu_ms_per_frame=… first_frame_s=…
//
// cpu_ms_per_frame: the whole process's user + system time (all threads, the GL driver's included) per
// timed frame; startup_s: process start to the end of the engine's share of the first frame (objects
// built and moved, the engine's frame run), the point where the peers take theirs (after their first move,
// before their first draw); first_frame_s: process start to the end of the first frame, the GPU layer's
// frame included; update_ms_per_frame: the engine's
// own share of a frame, measured inside the process: moving the objects and the engine's frame (the
// scene's processors, mesh building, the draw list and its hand-over to the render back end, which
// records the GPU commands), without the GPU layer's frame (the GL calls, the driver and the swap);
// update_cpu_ms_per_frame: the main thread's CPU time over that same share, which, unlike the wall clock,
// does not grow when other programs on a loaded machine take the core away.
//
//   tavrel-bunnymark [--headless] [image.png]
//
// BENCH_N (1000), BENCH_WARMUP, BENCH_FRAMES and BENCH_SHOT (a PNG of the last frame) come from the
// environment, as for the peers. --headless draws into an off-screen frame buffer (EGL) instead of a
// window. The image defaults to bunny.png in the working folder.
#include "client/backend/RenderSystem_Base.h"
#include "client/render/RenderProgram.h"
#include "engine/app/AppRoot.h"
#include "engine/app/GenericStorage.h"
#include "engine/app/PackageStorage.h"
#include "engine/assets/ImageAsset.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/game/Project.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/setup/HostInterface.h"
#include "examples/bunnymark/BunnymarkWindow.h"

#include <stb/stb_image_write.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// The image component's filtering that samples the nearest texel.
constexpr int32_t kNearestFiltering = 1;
// A player's camera looks at the world's origin from the window's centre: window point (x, y) from the
// bottom left is world point (x - kWidth / 2, y - kHeight / 2).
constexpr float kOriginX = kWidth * 0.5f;
constexpr float kOriginY = kHeight * 0.5f;

long EnvironmentNumber(const char* name, long fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : fallback;
}

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Fields of /proc/self/stat after "(name) ": fields[0] is field 3.
std::vector<unsigned long long> StatFields()
{
    std::ifstream file("/proc/self/stat");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<unsigned long long> fields;
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
    {
        return fields;
    }
    const char* at = text.c_str() + close + 2;
    while (*at != '\0')
    {
        char* end = nullptr;
        fields.push_back(std::strtoull(at, &end, 10));
        if (end == at)
        {
            while (*end != '\0' && *end != ' ')
            {
                ++end;
            }
        }
        at = end;
        while (*at == ' ')
        {
            ++at;
        }
    }
    return fields;
}

// User + system clock ticks of the whole process.
unsigned long long CpuTicks()
{
    const std::vector<unsigned long long> fields = StatFields();
    return fields.size() > 12 ? fields[11] + fields[12] : 0;
}

double SecondsSinceProcessStart()
{
    double uptime = 0.0;
    if (FILE* file = std::fopen("/proc/uptime", "r"))
    {
        if (std::fscanf(file, "%lf", &uptime) != 1)
        {
            uptime = 0.0;
        }
        std::fclose(file);
    }
    const std::vector<unsigned long long> fields = StatFields();
    return fields.size() > 19 ? uptime - static_cast<double>(fields[19]) / static_cast<double>(sysconf(_SC_CLK_TCK))
                              : 0.0;
}

// xorshift32, uniform in [0, 1); the same seed and sequence as the raw GL bunnymark.
struct Random
{
    uint32_t state = 12345u;
    float Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state >> 8) * (1.0f / 16777216.0f);
    }
};

// What the peers keep of a sprite: its object is the scene's object of the same index.
struct Bunny
{
    float x = 0.0f;
    float y = 0.0f;
    float vx = 0.0f;
    float vy = 0.0f;
};

struct Screenshot
{
    bool delivered = false;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};
Screenshot sScreenshot;

void OnScreenshot(ImageReadInstruction_t& instruction)
{
    sScreenshot.delivered = true;
    sScreenshot.width = instruction.width;
    sScreenshot.height = instruction.height;
    const size_t bytes = static_cast<size_t>(instruction.width) * static_cast<size_t>(instruction.height) * 4;
    if (instruction.pixels != nullptr && bytes > 0)
    {
        sScreenshot.pixels.assign(instruction.pixels, instruction.pixels + bytes);
    }
    delete[] instruction.pixels;
    instruction.pixels = nullptr;
}

// An empty scene made the instance's current scene, the way a player shows a scene file.
Tvr::Handle<Tvr::Scene> ShowEmptyScene(const Tvr::Handle<Tvr::AppRoot>& root)
{
    const int pool = root->GetPool();
    Tvr::Handle<Tvr::Scene> empty(Tvr::ObjectTracker::CreateObject<Tvr::Scene>(pool));
    uint8_t* bytes = nullptr;
    size_t size = 0;
    Tvr::SceneFile::Write(empty, false, nullptr)->EncodeBuffer(&bytes, size);
    Tvr::Handle<Tvr::SceneAsset> asset(Tvr::ObjectTracker::CreateObject<Tvr::SceneAsset>(pool));
    if (asset->DecodeRawData(bytes, static_cast<int>(size)))
    {
        delete[] bytes;
    }
    asset->ConstructScene();
    root->GetSceneManager()->SelectScene(asset);
    return root->GetSceneManager()->GetCurrentScene();
}

Tvr::Handle<Tvr::ImageAsset> LoadImage(const char* path, int pool)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.empty())
    {
        return Tvr::Handle<Tvr::ImageAsset>();
    }
    Tvr::Handle<Tvr::ImageAsset> image(Tvr::ObjectTracker::CreateObject<Tvr::ImageAsset>(pool));
    // The asset keeps the buffer it decodes only when it says so (false); it is copied to be safe.
    auto* owned = new uint8_t[bytes.size()];
    std::memcpy(owned, bytes.data(), bytes.size());
    if (image->DecodeRawData(owned, static_cast<int>(bytes.size())))
    {
        delete[] owned;
    }
    return image->Loaded() ? image : Tvr::Handle<Tvr::ImageAsset>();
}

// The program's own folder, whose Assets/ holds the back end's shaders as the player keeps them.
std::filesystem::path ProgramFolder(const char* argv0)
{
    std::error_code error;
    std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", error);
    if (error)
    {
        program = std::filesystem::absolute(argv0);
    }
    return program.parent_path();
}
} // namespace

int main(int argc, char** argv)
{
    const long count = EnvironmentNumber("BENCH_N", 1000);
    const long warmup = EnvironmentNumber("BENCH_WARMUP", 60);
    const long frames = EnvironmentNumber("BENCH_FRAMES", 600);
    const char* shot = std::getenv("BENCH_SHOT");
    bool headless = false;
    const char* imagePath = "bunny.png";
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--headless") == 0)
        {
            headless = true;
        }
        else if (argv[i][0] != '-')
        {
            imagePath = argv[i];
        }
        else
        {
            std::fprintf(stderr, "usage: tavrel-bunnymark [--headless] [image.png]\n");
            return 2;
        }
    }
    if (count < 0 || warmup < 1 || frames < 1)
    {
        std::fprintf(stderr, "ERROR need BENCH_N >= 0, BENCH_WARMUP >= 1, BENCH_FRAMES >= 1\n");
        return 1;
    }

    /* The back end on a window (or an off-screen frame buffer) of 1280x720, vsync off */
    // Programs are found relative to the working folder, as in the player: it works in Assets/.
    const std::string imageFile = std::filesystem::absolute(imagePath).string();
    std::error_code error;
    std::filesystem::current_path(ProgramFolder(argv[0]) / "Assets", error);
    if (error)
    {
        std::fprintf(stderr, "ERROR no Assets folder beside the program\n");
        return 1;
    }
    RenderProgram::sShaderSearchDirectory = "shaders/glsl/";
    auto backEnd = std::make_unique<RenderSystem_Base>();
    RenderSystem_Base::InstallEngineCallbacks();
    std::unique_ptr<BunnymarkWindow> window;
    bool started = false;
    if (headless)
    {
        started = backEnd->InitializeHeadless(kWidth, kHeight);
    }
    else
    {
        window = std::make_unique<BunnymarkWindow>();
        started = window->Open(*backEnd, kWidth, kHeight);
    }
    if (!started)
    {
        std::fprintf(stderr, "ERROR cannot open %s\n", headless ? "a headless context" : "a window");
        return 1;
    }

    /* One player engine instance whose stage is the window */
    const int pool = Tvr::ObjectTracker::GetInstance()->CreatePool();
    Tvr::Handle<Tvr::AppRoot> root(Tvr::ObjectTracker::CreateObject<Tvr::AppRoot>(pool));
    Tvr::Handle<Tvr::StorageInterface> package(Tvr::ObjectTracker::CreateObject<Tvr::PackageStorage>(pool));
    Tvr::Handle<Tvr::StorageInterface> plain(Tvr::ObjectTracker::CreateObject<Tvr::GenericStorage>(pool));
    root->SetupForPlayer(package, plain);
    Tvr::PushCurrentPool(pool);
    if (Tvr::Handle<Tvr::Project> project = root->GetProject(); project.Valid())
    {
        project->SetViewportSize({static_cast<float>(kWidth), static_cast<float>(kHeight)});
    }
    SetWindowSize(kWidth, kHeight);
    Tvr::Handle<Tvr::Scene> scene = ShowEmptyScene(root);
    Tvr::Handle<Tvr::ImageAsset> image = LoadImage(imageFile.c_str(), pool);
    if (!scene.Valid() || !image.Valid())
    {
        std::fprintf(stderr, "ERROR cannot %s\n", scene.Valid() ? "load the image" : "make the scene");
        return 1;
    }
    image->SetGenerateMipMaps(0);

    /* The bunnies: objects with an image component, their velocities kept beside them */
    // The scene holds the objects, in the order they were made: the bunnies' own.
    Random random;
    std::vector<Bunny> bunnies(static_cast<size_t>(count));
    for (Bunny& bunny : bunnies)
    {
        bunny.x = random.Next() * kWidth;
        bunny.y = random.Next() * kHeight;
        bunny.vx = random.Next() * 8.0f - 4.0f;
        bunny.vy = random.Next() * 8.0f - 4.0f;
        Tvr::Handle<Tvr::GameObject> object(Tvr::ObjectTracker::CreateObject<Tvr::GameObject>(pool));
        object->SetLocalPosition(Tvr::Vector2(bunny.x - kOriginX, bunny.y - kOriginY));
        scene->AddObject(object);
        Tvr::Handle<Tvr::RenderImageComponent> component = object->AddComponent<Tvr::RenderImageComponent>();
        component->SetImage(image);
        component->SetFiltering(kNearestFiltering);
    }

    const std::vector<Tvr::Handle<Tvr::GameObject>>& objects = scene->GetObjects();
    if (objects.size() != bunnies.size())
    {
        std::fprintf(stderr, "ERROR the scene holds %zu objects, not %zu\n", objects.size(), bunnies.size());
        return 1;
    }

    double timedStart = 0.0;
    double updateSeconds = 0.0;
    double updateCpuSeconds = 0.0;
    double startup = 0.0;
    double firstFrame = 0.0;
    unsigned long long cpuStart = 0;
    const long clockTicks = sysconf(_SC_CLK_TCK);
    for (long frame = 1;; ++frame)
    {
        if (window != nullptr && window->QuitAsked())
        {
            break;
        }
        const bool last = frame == warmup + frames;
        if (last && shot != nullptr)
        {
            backEnd->RequestScreenShot(OnScreenshot);
        }
        backEnd->BeginFrame(true);
        const double updateStart = Now();
        const double updateCpuStart = ThreadCpuSeconds();
        for (size_t i = 0; i < bunnies.size(); ++i)
        {
            Bunny& bunny = bunnies[i];
            float x = bunny.x + bunny.vx;
            float y = bunny.y + bunny.vy;
            if (x < 0.0f)
            {
                x = 0.0f;
                bunny.vx = -bunny.vx;
            }
            else if (x > kWidth)
            {
                x = kWidth;
                bunny.vx = -bunny.vx;
            }
            if (y < 0.0f)
            {
                y = 0.0f;
                bunny.vy = -bunny.vy;
            }
            else if (y > kHeight)
            {
                y = kHeight;
                bunny.vy = -bunny.vy;
            }
            bunny.x = x;
            bunny.y = y;
            objects[i]->SetLocalPosition(Tvr::Vector2(x - kOriginX, y - kOriginY));
        }
        RunFrame();
        const double updateEnd = Now();
        const double updateCpuEnd = ThreadCpuSeconds();
        if (frame == 1)
        {
            startup = SecondsSinceProcessStart();
        }
        backEnd->EndFrame();
        if (frame > warmup)
        {
            updateSeconds += updateEnd - updateStart;
            updateCpuSeconds += updateCpuEnd - updateCpuStart;
        }
        if (frame == 1)
        {
            firstFrame = SecondsSinceProcessStart();
        }
        if (frame == warmup)
        {
            timedStart = Now();
            cpuStart = CpuTicks();
        }
        else if (last)
        {
            const double wall = Now() - timedStart;
            const double cpu = static_cast<double>(CpuTicks() - cpuStart) / static_cast<double>(clockTicks);
            std::printf("RESULT engine=tavrel n=%ld frames=%ld wall_s=%.4f fps=%.2f cpu_ms_per_frame=%.4f "
                        "startup_s=%.2f update_ms_per_frame=%.4f update_cpu_ms_per_frame=%.4f first_frame_s=%.2f\n",
                        count, frames, wall, static_cast<double>(frames) / wall,
                        cpu * 1000.0 / static_cast<double>(frames), startup,
                        updateSeconds * 1000.0 / static_cast<double>(frames),
                        updateCpuSeconds * 1000.0 / static_cast<double>(frames), firstFrame);
            std::fflush(stdout);
            break;
        }
    }
    if (shot != nullptr)
    {
        // The read-back arrives in a later frame.
        for (int i = 0; i < 10 && !sScreenshot.delivered; ++i)
        {
            backEnd->BeginFrame(true);
            RunFrame();
            backEnd->EndFrame();
        }
        if (!sScreenshot.delivered || stbi_write_png(shot, sScreenshot.width, sScreenshot.height, 4,
                                                     sScreenshot.pixels.data(), sScreenshot.width * 4) == 0)
        {
            std::fprintf(stderr, "ERROR cannot write %s\n", shot);
        }
    }

    bunnies.clear();
    image.Clear();
    scene.Clear();
    Tvr::PopCurrentPool();
    root.Clear();
    Tvr::AppRoot::DeleteInstance(pool);
    backEnd->Shutdown();
    window.reset();
    return 0;
}
