// The project, scene and snapshot commands of the editor host. Every way of opening a project ends in
// OpenProjectFolder; scenes are loaded through the engine and saved through the editor interface (plugged
// in by the program, as the interface sits above this folder).

#include "editor/windows/EditorClient_Windows.h"

#include "client/backend/RenderSystem_Base.h"
#include "editor/engine_ext/EditorScene.h"
#include "editor/windows/FileSystem_Windows.h"
#include "editor/windows/SceneFileCheck.h"
#include "editor/windows/StageViewHost.h"
#include "engine/app/AppRoot.h"
#include "engine/app/FileProblems.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/data/TextDatabase.h"
#include "engine/setup/HostInterface.h"
#include "gpu/Gpu.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

namespace
{
EditorClient_Windows::SceneOperations sOperations;

// The path without the folder and one separator at its front when it begins with them; otherwise the
// path as it is.
std::string RelativeTo(const std::string& path, const std::string& folder)
{
    if (folder.empty() || path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0)
    {
        return path;
    }
    const char next = path[folder.size()];
    if (next == '/' || next == '\\')
    {
        return path.substr(folder.size() + 1);
    }
    return path;
}

// Scene files: opening offers every file or text files, saving only scene files; both add "sne" to a
// name without an extension.
FileRequest SceneRequest(FileRequest::Kind kind, const std::string& folder)
{
    FileRequest request;
    request.kind = kind;
    request.folder = folder;
    request.defaultExtension = "sne";
    if (kind == FileRequest::Kind::Open)
    {
        request.title = "Open Scene";
        request.filters = {{"All", "*.*"}, {"Text", "*.TXT"}};
    }
    else
    {
        request.title = "Save Scene";
        request.filters = {{"*.sne", "*.sne"}};
    }
    return request;
}

FileRequest FolderRequest(const std::string& start)
{
    FileRequest request;
    request.kind = FileRequest::Kind::Folder;
    request.title = "Select the project folder";
    request.folder = start;
    return request;
}

std::string ParentFolder(const std::string& path)
{
    return std::filesystem::path(path).lexically_normal().parent_path().string();
}

EditorClient_Windows* sCapturing = nullptr;

void OnSnapshotPixels(ImageReadInstruction_t& instruction)
{
    std::unique_ptr<unsigned char[]> pixels(instruction.pixels);
    instruction.pixels = nullptr;
    if (sCapturing != nullptr)
    {
        sCapturing->OnFrameCaptured(pixels.get(), instruction.width, instruction.height);
    }
}

void OnStageReadBackPixels(ImageReadInstruction_t& instruction)
{
    std::unique_ptr<unsigned char[]> pixels(instruction.pixels);
    instruction.pixels = nullptr;
    if (sCapturing != nullptr)
    {
        sCapturing->OnStageFrameCaptured(pixels.get(), instruction.width, instruction.height);
    }
}

// The render state that draws what the Stage pane shows: the game's own while one plays in the editor.
int32_t StagePool()
{
    const int32_t pool = StageViewHost::PoolForPlayer(0);
    return pool > 0 ? pool : 0;
}

// Whether the stage's render target is the size its pane shows it at; a pane that never sized it (no
// interface, the capture mode) leaves the target as it is.
bool StageTargetMatchesPane(const StageViewFrame& frame, int32_t width, int32_t height)
{
    return frame.viewWidth[0] <= 0 || frame.viewHeight[0] <= 0 ||
           (frame.viewWidth[0] == width && frame.viewHeight[0] == height);
}
} // namespace

std::string EditorClient_Windows::ProjectFilePath(const std::string& folder)
{
    std::string trimmed = folder;
    while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == '\\'))
    {
        trimmed.pop_back();
    }
    const size_t cut = trimmed.find_last_of("/\\");
    const std::string name = cut == std::string::npos ? trimmed : trimmed.substr(cut + 1);
    return trimmed + FileSystem_Windows::kSeparator + name + ".tvp";
}

void EditorClient_Windows::SetSceneOperations(const SceneOperations& operations)
{
    sOperations = operations;
}

void EditorClient_Windows::OpenProjectCommand(const char* path)
{
    if (path != nullptr)
    {
        OpenProjectFolder(path);
        return;
    }
    if (mDialogs == nullptr)
    {
        return;
    }
    mDialogs->ChooseFile(FolderRequest(BrowseStartFolder()),
                         [this](const std::string& folder)
                         {
                             if (!folder.empty())
                             {
                                 mBrowseFolder = ParentFolder(folder);
                                 OpenProjectFolder(folder);
                             }
                         });
}

void EditorClient_Windows::NewProjectCommand()
{
    if (mDialogs == nullptr)
    {
        return;
    }
    FileRequest request = FolderRequest(BrowseStartFolder());
    request.title = "Choose or name the new project's folder";
    request.newFolder = true;
    mDialogs->ChooseFile(
        request,
        [this](const std::string& folder)
        {
            if (folder.empty())
            {
                return;
            }
            // A new project never replaces one: its file would be written over.
            std::error_code error;
            for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            {
                if (it->path().extension() == ".tvp")
                {
                    TellUser("The folder " + folder + " holds a project already (" + it->path().filename().string() +
                             "): choose another folder for the new project, or open that one "
                             "with File > Open Project.");
                    return;
                }
            }
            // A name typed for a folder that is not there yet is the new project's folder.
            std::error_code made;
            std::filesystem::create_directory(folder, made);
            if (made && !std::filesystem::is_directory(folder))
            {
                TellUser("The folder " + folder + " could not be made: " + made.message() + ".");
                return;
            }
            // Only now, with a folder for it: a cancelled browser leaves the open project as it
            // was, and no frame runs between the reset and the opening (a frame would look up
            // texts in the old folder's text database, which the reset forgot).
            if (sOperations.newProject != nullptr)
            {
                sOperations.newProject();
            }
            // The next project is most likely made beside this one.
            mBrowseFolder = ParentFolder(folder);
            const std::string projectFile = ProjectFilePath(folder);
            if (sOperations.saveProjectFile != nullptr && !sOperations.saveProjectFile(projectFile.c_str()))
            {
                Log_Error("The project file %s could not be written", projectFile.c_str());
            }
            // Every project reads its default text database at once: an empty one is what
            // a new project has, not a file that failed to load.
            const std::string textDatabase =
                folder + FileSystem_Windows::kSeparator + Tvr::TextDatabase::kDefaultFileName;
            if (!std::filesystem::exists(textDatabase, error))
            {
                std::ofstream created(textDatabase, std::ios::binary);
                if (!created)
                {
                    Log_Error("The text database %s could not be written", textDatabase.c_str());
                }
            }
            OpenProjectFolder(folder);
        });
}

std::string EditorClient_Windows::BrowseStartFolder() const
{
    std::error_code error;
    if (!mBrowseFolder.empty() && std::filesystem::is_directory(mBrowseFolder, error))
    {
        return mBrowseFolder;
    }
    const char* home = std::getenv("HOME");
    return home != nullptr && home[0] == '/' && std::filesystem::is_directory(home, error) ? home : "";
}

bool EditorClient_Windows::SaveSceneBeforeClosing()
{
    if (!mScenePath.empty())
    {
        // The project file too, as Save writes it: closing must not drop the project's own edits.
        const bool saved = SaveSceneToFile(mProjectFolder + FileSystem_Windows::kSeparator + mScenePath);
        return SaveProjectFileCommand() && saved;
    }
    // A scene never saved needs a file name first: the save dialog asks, and the editor closes once the
    // scene is in its file (at once or frames later); a cancelled or failed save keeps it open.
    const int32_t result = SaveSceneCommand(
        [this](int32_t outcome)
        {
            if (outcome == 1)
            {
                ShutdownNow();
            }
        });
    return result == 1;
}

void EditorClient_Windows::KeepProjectEditsPastScene(bool sceneHadUnsavedEdits)
{
    if (sceneHadUnsavedEdits && sOperations.projectDataUnsaved != nullptr)
    {
        mProjectEditsUnsaved = sOperations.projectDataUnsaved(mProjectFile.c_str());
    }
}

void EditorClient_Windows::RecheckProjectEdits()
{
    if (mProjectEditsUnsaved && sOperations.projectDataUnsaved != nullptr)
    {
        mProjectEditsUnsaved = sOperations.projectDataUnsaved(mProjectFile.c_str());
    }
}

bool EditorClient_Windows::SaveProjectFileCommand()
{
    if (sOperations.saveProjectFile == nullptr || mProjectFolder.empty() || mProjectFile.empty())
    {
        return true;
    }
    // What was read of a damaged file is only part of it: replacing the file is the author's choice, asked
    // here so that a refusal is not taken for a failed write.
    if (!Tvr::MayWriteOverDamagedFile(mProjectFile.c_str()))
    {
        RecheckProjectEdits();
        return true;
    }
    const bool written = sOperations.saveProjectFile(mProjectFile.c_str());
    RecheckProjectEdits();
    if (!written)
    {
        // With the folder gone the scene's refused save has said so already.
        if (mProjectFolderGone)
        {
            Log_Warning("The project file %s could not be written", mProjectFile.c_str());
        }
        else
        {
            TellUser("The project file " + mProjectFile + " could not be written.");
        }
    }
    return written;
}

bool EditorClient_Windows::OpenSceneCommand(const char* path, bool skipPrompt)
{
    if (mProjectFolder.empty())
    {
        return false;
    }
    // The scene itself, once any unsaved changes were dealt with. A file that cannot be read leaves the scene
    // open before, and the file it saves to: a save must not write that scene over the unreadable one.
    auto open = [this](const std::string& requested)
    {
        auto load = [this](const std::string& chosen)
        {
            const std::string scenePath = RelativeTo(chosen, mProjectFolder);
            const bool unsaved = HasUnsavedChanges();
            if (!LoadScene(scenePath.c_str()))
            {
                TellUser("The scene \"" + scenePath + "\" could not be opened.");
                return false;
            }
            mScenePath = scenePath;
            mSceneFolder = mProjectFolder;
            KeepProjectEditsPastScene(unsaved);
            MarkSceneSaved();
            if (const std::string missing = ListOfMissingFiles(MissingFilesOfScene(mProjectFolder, scenePath));
                !missing.empty())
            {
                TellUser("The scene \"" + scenePath + "\" names files that are not in the project (moved or " +
                         "deleted outside the editor); they show as placeholders:" + missing +
                         "\nEdit > Fix Broken Asset Paths finds files of the same name elsewhere in the project.");
            }
            return true;
        };
        if (!requested.empty())
        {
            return load(requested);
        }
        if (mDialogs != nullptr)
        {
            mDialogs->ChooseFile(SceneRequest(FileRequest::Kind::Open, mProjectFolder),
                                 [load](const std::string& chosen)
                                 {
                                     if (!chosen.empty())
                                     {
                                         load(chosen);
                                     }
                                 });
        }
        return true;
    };
    const std::string requested = path != nullptr ? path : "";
    if (skipPrompt || !HasUnsavedChanges())
    {
        return open(requested);
    }
    // The scene opens in the answer, which may come frames later: then the command counts as handled. An answer
    // given at once gives the command's result.
    auto result = std::make_shared<std::optional<bool>>();
    ConfirmUnsavedChanges(false,
                          [this, open, requested, result](HostDialogs::Answer answer)
                          {
                              if (answer == HostDialogs::Answer::Cancel)
                              {
                                  *result = true;
                                  return;
                              }
                              if (answer == HostDialogs::Answer::No)
                              {
                                  *result = open(requested);
                                  return;
                              }
                              // Saving an unnamed scene asks for a file first; cancelling that keeps the scene open.
                              const int32_t saved = SaveSceneCommand(
                                  [open, requested](int32_t outcome)
                                  {
                                      if (outcome == 1)
                                      {
                                          open(requested);
                                      }
                                  });
                              *result = saved == 1 ? open(requested) : saved != 2;
                          });
    return result->value_or(true);
}

bool EditorClient_Windows::NewSceneCommand(bool skipPrompt)
{
    if (mProjectFolder.empty())
    {
        return false;
    }
    auto make = [this]
    {
        const bool unsaved = HasUnsavedChanges();
        mScenePath.clear();
        Tvr::CreateNewScene();
        KeepProjectEditsPastScene(unsaved);
        MarkSceneSaved();
    };
    if (skipPrompt || !HasUnsavedChanges())
    {
        make();
        return true;
    }
    ConfirmUnsavedChanges(false,
                          [this, make](HostDialogs::Answer answer)
                          {
                              if (answer == HostDialogs::Answer::Cancel)
                              {
                                  return;
                              }
                              if (answer == HostDialogs::Answer::Yes)
                              {
                                  // Whether the save dialog was answered is not looked at: it makes the new scene
                                  // once it closed. A save that could not write the scene keeps it, changes and all.
                                  if (SaveSceneCommand(
                                          [this, make](int32_t)
                                          {
                                              if (!mSaveFailed)
                                              {
                                                  make();
                                              }
                                          }) == 0 ||
                                      mSaveFailed)
                                  {
                                      return;
                                  }
                              }
                              make();
                          });
    return true;
}

int32_t EditorClient_Windows::SaveSceneCommand(std::function<void(int32_t)> done)
{
    if (!mScenePath.empty())
    {
        bool saved = true;
        if (HasUnsavedChanges() && sOperations.saveCurrentScene != nullptr)
        {
            saved = SaveSceneToFile(mSceneFolder + FileSystem_Windows::kSeparator + mScenePath);
        }
        SaveProjectFileCommand();
        // A scene that was not written is not done: whoever saved before going on (open, new, close) stops.
        return saved ? 1 : 2;
    }
    if (mDialogs == nullptr)
    {
        SaveProjectFileCommand();
        return 2;
    }
    // The answer may come at once (a scripted dialog, or none to show): the result is then returned;
    // when it comes in a later frame it goes to done.
    struct Pending
    {
        bool returned = false;
        bool answered = false;
        int32_t result = 0;
    };
    auto pending = std::make_shared<Pending>();
    mDialogs->ChooseFile(SceneRequest(FileRequest::Kind::Save, mSceneFolder.empty() ? mProjectFolder : mSceneFolder),
                         [this, pending, done](const std::string& chosen)
                         {
                             int32_t outcome = chosen.empty() ? 2 : 1;
                             if (!chosen.empty() && sOperations.saveCurrentScene != nullptr)
                             {
                                 const bool saved = SaveSceneToFile(chosen);
                                 // The scene now has its file, even when a damaged file it writes was kept.
                                 if (saved || mDamagedWriteRefused)
                                 {
                                     mScenePath = RelativeTo(chosen, mSceneFolder);
                                 }
                                 outcome = saved ? outcome : 2;
                             }
                             SaveProjectFileCommand();
                             pending->answered = true;
                             pending->result = outcome;
                             if (pending->returned && done)
                             {
                                 done(outcome);
                             }
                         });
    pending->returned = true;
    return pending->answered ? pending->result : 0;
}

bool EditorClient_Windows::SaveSceneToFile(const std::string& file)
{
    mDamagedWriteRefused = false;
    mSaveFailed = sOperations.saveCurrentScene == nullptr || !sOperations.saveCurrentScene(file.c_str());
    if (!mSaveFailed && mDamagedWriteRefused)
    {
        // The scene's file was written but a damaged file it writes too was kept: the changes to it are still
        // only in the editor, so the unsaved mark, the next save and the quitting question stay as they were.
        // The question already told the author; an answer of Yes saves again.
        mSaveFailed = true;
        Log_Warning("The scene was written to %s; the changes to the damaged file stay unsaved", file.c_str());
        return false;
    }
    if (!mSaveFailed)
    {
        MarkSceneSaved();
        RecheckProjectEdits();
        return true;
    }
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    const bool folderThere = std::filesystem::is_directory(folder, error);
    TellUser(
        "The scene could not be saved to " + file +
        (folderThere ? " (the file cannot be written)." : " (its folder is not there: was it moved or deleted?).") +
        " Its changes are still in the editor.");
    return false;
}

void EditorClient_Windows::TellUser(const std::string& message)
{
    Log_Error("%s", message.c_str());
    if (sOperations.alert != nullptr)
    {
        sOperations.alert(message.c_str());
        return;
    }
    mUntold.push_back(message);
}

void EditorClient_Windows::TellUntold()
{
    if (mUntold.empty() || sOperations.alert == nullptr)
    {
        return;
    }
    std::string message;
    for (const std::string& each : mUntold)
    {
        message += (message.empty() ? "" : "\n\n") + each;
    }
    mUntold.clear();
    sOperations.alert(message.c_str());
}

bool EditorClient_Windows::SaveSceneAsCommand(const char* path)
{
    auto save = [this](const std::string& chosen)
    {
        if (chosen.empty() || sOperations.saveCurrentScene == nullptr)
        {
            return false;
        }
        const bool saved = SaveSceneToFile(chosen);
        if (saved || mDamagedWriteRefused)
        {
            // The scene now has its file, even when a damaged file it writes was kept.
            mScenePath = RelativeTo(chosen, mSceneFolder);
        }
        if (saved)
        {
            // The project file too, as Save writes it: the project's variables, lists and settings are saved
            // with the scene whichever command wrote it (and the server's save_scene comes this way).
            SaveProjectFileCommand();
            return true;
        }
        return false;
    };
    if (path != nullptr && path[0] != '\0')
    {
        return save(path);
    }
    if (path == nullptr && mDialogs != nullptr)
    {
        mDialogs->ChooseFile(
            SceneRequest(FileRequest::Kind::Save, mSceneFolder.empty() ? mProjectFolder : mSceneFolder), save);
    }
    return false;
}

void EditorClient_Windows::NewAssetFileCommand(const char* extension, const char* defaultName,
                                               std::function<void(const char*)> done)
{
    if (extension == nullptr || extension[0] == '\0' || mProjectFolder.empty() || mDialogs == nullptr || !done)
    {
        return;
    }
    FileRequest request;
    request.kind = FileRequest::Kind::Save;
    request.title = "Save As";
    request.folder = mProjectFolder;
    request.filters = {{std::string("*.") + extension, std::string("*.") + extension}};
    request.defaultExtension = extension;
    request.name = std::string(defaultName != nullptr ? defaultName : "") + "." + extension;
    request.requireExtension = true;
    // An asset outside the project folder could not be used by the project.
    request.insideFolder = mProjectFolder;
    mDialogs->ChooseFile(request,
                         [done = std::move(done)](const std::string& chosen)
                         {
                             if (!chosen.empty())
                             {
                                 done(chosen.c_str());
                             }
                         });
}

bool EditorClient_Windows::RecordSnapshotCommand(int32_t base)
{
    mSnapshotToRecord = base;
    mSnapshotToUpdate = -1;
    RenderSystem_Base* renderer = RenderSystem_Base::GetInstance();
    sCapturing = this;
    return renderer != nullptr && renderer->RequestScreenShot(&OnSnapshotPixels);
}

bool EditorClient_Windows::ReadBackStageFrame(FrameConsumer consumer)
{
    if (!consumer)
    {
        return false;
    }
    if (RenderSystem_Base::GetInstance() == nullptr)
    {
        consumer(nullptr, 0, 0, 4);
        return false;
    }
    // The picture already asked for was meant for the consumer replaced here: it is dropped when it comes.
    mStageReadBackStale = mStageReadBackInFlight;
    mStageReadBack = std::move(consumer);
    mStageReadBackTries = 0;
    RequestStageReadBack();
    return true;
}

void EditorClient_Windows::RequestStageReadBack()
{
    RenderSystem_Base* renderer = RenderSystem_Base::GetInstance();
    if (!mStageReadBack || mStageReadBackInFlight || renderer == nullptr)
    {
        return;
    }
    // Frames keep coming until the picture is taken, even in an editor that sleeps while idle.
    mPacer.NoteActivity();
    // The game draws into a render state of its own, named by its pool: reading back the editor's would
    // hand over the edit-mode stage while the window shows the game. Right after play starts or pauses the
    // pane changes size and its target follows frames later; a picture of the target meanwhile would be
    // squeezed or cut where the window shows it whole.
    const PlayerRenderState* state = renderer->GetPlayerRenderState(StagePool());
    if (state == nullptr || renderer->GetScreenshotCountdown() != -1 ||
        !StageTargetMatchesPane(mStageViews->GetFrame(), state->width, state->height))
    {
        return;
    }
    sCapturing = this;
    mStageReadBackInFlight = renderer->RequestScreenShot(&OnStageReadBackPixels, StagePool());
}

void EditorClient_Windows::OnStageFrameCaptured(const uint8_t* pixels, int32_t width, int32_t height)
{
    // A few layout changes in a row are waited out, and a picture whose render state went (the game
    // stopped meanwhile) is taken again of what the pane shows now; a stage that never settles hands over
    // what it has.
    constexpr int32_t kMaximumRetakes = 30;
    mStageReadBackInFlight = false;
    if (mStageReadBackStale)
    {
        mStageReadBackStale = false;
        return;
    }
    if (!mStageReadBack)
    {
        return;
    }
    if ((pixels == nullptr || !StageTargetMatchesPane(mStageViews->GetFrame(), width, height)) &&
        ++mStageReadBackTries < kMaximumRetakes)
    {
        return;
    }
    FrameConsumer consumer = std::move(mStageReadBack);
    mStageReadBack = nullptr;
    consumer(pixels, width, height, 4);
}

bool EditorClient_Windows::UpdateSnapshotCommand(int32_t index)
{
    mSnapshotToUpdate = -1;
    mSnapshotToRecord = -1;
    RenderSystem_Base* renderer = RenderSystem_Base::GetInstance();
    sCapturing = this;
    const bool requested = renderer != nullptr && renderer->RequestScreenShot(&OnSnapshotPixels);
    mSnapshotToUpdate = index;
    return requested;
}

void EditorClient_Windows::ForgetSnapshotCapture()
{
    if (sCapturing == this)
    {
        sCapturing = nullptr;
    }
}

void EditorClient_Windows::OnFrameCaptured(const uint8_t* pixels, int32_t width, int32_t height)
{
    if (FrameConsumer consumer = std::move(mPendingReadBack))
    {
        mPendingReadBack = nullptr;
        consumer(pixels, width, height, 4);
        return;
    }
    if (pixels == nullptr || width <= 0 || height <= 0)
    {
        mSnapshotToRecord = -1;
        mSnapshotToUpdate = -1;
        return;
    }
    if (mSnapshotToUpdate == -1)
    {
        if (sOperations.recordSnapshot != nullptr)
        {
            sOperations.recordSnapshot(pixels, width, height, mSnapshotToRecord);
        }
        mSnapshotToRecord = -1;
    }
    else
    {
        if (sOperations.updateSnapshot != nullptr)
        {
            sOperations.updateSnapshot(mSnapshotToUpdate, pixels, width, height);
        }
        mSnapshotToUpdate = -1;
    }
    if (mSnapshotsChanged)
    {
        mSnapshotsChanged();
    }
}

uint16_t EditorClient_Windows::CreateThumbnailTexture(const uint8_t* pixels, int32_t width, int32_t height,
                                                      bool pointSampled)
{
    if (pixels == nullptr || width <= 0 || height <= 0 || !Tvr::Gpu::isInitialized())
    {
        return 0xFFFF;
    }
    const uint32_t size = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4;
    const Tvr::Gpu::TextureHandle handle = Tvr::Gpu::createTexture2D(
        width, height, false, Tvr::Gpu::TextureFormat::RGBA8, pointSampled ? Tvr::Gpu::kSamplerPoint : 0, pixels, size);
    return Tvr::Gpu::isValid(handle) ? handle.idx : 0xFFFF;
}

void EditorClient_Windows::DestroyThumbnailTexture(uint16_t handle)
{
    Tvr::Gpu::TextureHandle texture;
    texture.idx = handle;
    if (handle != 0xFFFF && Tvr::Gpu::isInitialized() && Tvr::Gpu::isTextureAlive(texture))
    {
        Tvr::Gpu::destroy(texture);
    }
}

bool EditorClient_Windows::GetRenderTimings(double& cpuMs, double& gpuMs, double& waitRenderMs, double& waitSubmitMs)
{
    if (RenderSystem_Base::GetInstance() == nullptr)
    {
        return false;
    }
    PerfStats stats;
    RenderSystem_Base::QueryPerformanceStatsCallback(&stats);
    cpuMs = stats.cpuFrameMs;
    gpuMs = stats.gpuFrameMs;
    waitRenderMs = stats.waitRenderMs;
    waitSubmitMs = stats.waitSubmitMs;
    return true;
}
