#pragma once
// Rendering a whole engine frame in a test: the render back end started on its own surfaceless EGL
// context (the window is a frame buffer object) with the engine's render callbacks installed, and one player
// engine instance of its own (stage and window of the given size, current while the object lives); in the
// editor build it may be an editor instance instead, whose scenes run the editor's stage processors.
// Header-only, so that only the suites that draw link GL; it includes no platform header, so it mixes
// with engine headers. Typical use:
//
//   Tvr::Test::HeadlessRenderSystem render(64, 64, TVR_SOURCE_DIR);
//   render.Frame([&] { /* build and run the engine frame, e.g. RunFrame() or a scene's RunFrame */ });
//   EXPECT_TRUE(Tvr::Test::MatchesGolden(render.Stage(), TVR_TEST_DATA_DIR, "my_scene"));
//
// Programs are found as the players find them, relative to the working folder, so the constructor
// changes to the source root (shaders/) and the destructor changes back.
#include "client/backend/RenderSystem_Base.h"
#include "client/render/RenderProgram.h"
#include "engine/app/AppRoot.h"
#include "engine/app/GenericStorage.h"
#include "engine/app/HostCallbacks.h"
#include "engine/app/PackageStorage.h"
#include "engine/core/ObjectTracker.h"
#include "engine/game/Project.h"
#include "engine/render/RenderContext.h"
#include "engine/setup/HostInterface.h"
#include "tests/support/GoldenImage.h"

#include <filesystem>
#include <memory>
#include <utility>

namespace Tvr::Test
{
class HeadlessRenderSystem
{
public:
    HeadlessRenderSystem(int width, int height, const char* sourceRoot, bool antiAliasing = false,
                         bool editorInstance = false)
    {
        mPreviousFolder = std::filesystem::current_path();
        mWidth = width;
        mHeight = height;
        std::filesystem::current_path(sourceRoot);
        mBackEnd = std::make_unique<RenderSystem_Base>();
        RenderSystem_Base::InstallEngineCallbacks();
        RenderProgram::sShaderSearchDirectory = "shaders/glsl/";
        if (!mBackEnd->InitializeHeadless(width, height))
        {
            return;
        }
        mPool = ObjectTracker::GetInstance()->CreatePool();
        mRoot = Handle<AppRoot>(ObjectTracker::CreateObject<AppRoot>(mPool));
        Handle<StorageInterface> package(ObjectTracker::CreateObject<PackageStorage>(mPool));
        Handle<StorageInterface> plain(ObjectTracker::CreateObject<GenericStorage>(mPool));
        if (editorInstance)
        {
            mRoot->SetupForEditor();
        }
        else
        {
            mRoot->SetupForPlayer(package, plain);
        }
        PushCurrentPool(mPool);
        if (Handle<Project> project = mRoot->GetProject(); project.Valid())
        {
            project->SetViewportSize({float(width), float(height)});
            project->SetAntiAliasing(antiAliasing);
        }
        SetWindowSize(width, height);
        mStarted = true;
    }

    ~HeadlessRenderSystem()
    {
        if (mRoot.Valid())
        {
            PopCurrentPool();
            mRoot.Clear();
            AppRoot::DeleteInstance(mPool);
        }
        if (mBackEnd != nullptr)
        {
            mBackEnd->Shutdown();
            mBackEnd.reset();
        }
        HostCallbacks::Reset();
        std::filesystem::current_path(mPreviousFolder);
    }
    HeadlessRenderSystem(const HeadlessRenderSystem&) = delete;
    HeadlessRenderSystem& operator=(const HeadlessRenderSystem&) = delete;

    bool Started() const { return mStarted; }
    RenderSystem_Base& BackEnd() { return *mBackEnd; }
    Handle<AppRoot>& Root() { return mRoot; }
    int Pool() const { return mPool; }
    Handle<RenderContext> Render() const { return mRoot->GetRenderContext(); }

    // One host frame: BeginFrame (clipped to the viewport, as players run), the engine's frame, EndFrame.
    template <class EngineFrame> void Frame(EngineFrame&& engineFrame, bool clipToViewport = true)
    {
        mBackEnd->BeginFrame(clipToViewport);
        std::forward<EngineFrame>(engineFrame)();
        mBackEnd->EndFrame();
    }

    // The instance's player render state (state 0 in players, its own in the editor build).
    PlayerRenderState* State() { return mBackEnd->GetPlayerRenderState(mPool); }

    // The instance's frame as drawn by the last frame: RGBA8, rows from the top. Runs one empty GPU
    // frame, so call it between host frames. A player frame that nothing read was drawn into the window.
    Image Stage()
    {
        PlayerRenderState* state = State();
        if (state == nullptr)
        {
            return {};
        }
        if (mBackEnd->mLastFrameInWindow)
        {
            Image image;
            image.width = state->width;
            image.height = state->height;
            image.pixels = mBackEnd->ReadHeadlessWindow();
            return image;
        }
        return ReadTexture(Gpu::getTexture(state->frameBuffer), state->width, state->height);
    }

    // What the window shows (players copy state 0 to it at each frame's end).
    Image Window() const
    {
        Image image;
        image.width = mWidth;
        image.height = mHeight;
        image.pixels = mBackEnd->ReadHeadlessWindow();
        return image;
    }

private:
    std::filesystem::path mPreviousFolder;
    std::unique_ptr<RenderSystem_Base> mBackEnd;
    Handle<AppRoot> mRoot;
    int mPool = 0;
    int mWidth = 0;
    int mHeight = 0;
    bool mStarted = false;
};
} // namespace Tvr::Test
