// What every scene of the sample game is written with: the instance, the folder, the project and the
// texts in both languages (SceneBuilders.h holds the builders). Each scene has its own source file and
// its own Make function.
#pragma once

#include "engine/core/Handle.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace Tvr
{
class AppRoot;
class AssetDatabase;
class GameObject;
class ImageAsset;
class Project;
class Scene;
class StorageInterface;
} // namespace Tvr

namespace Sample
{
// The scenes' file names: the start scene first, in the order the game is played.
constexpr char kTitleScene[] = "Title.sne";
constexpr char kShoreScene[] = "Shore.sne";
constexpr char kLighthouseScene[] = "Lighthouse.sne";
constexpr char kLampRoomScene[] = "Lamp Room.sne";

// The second language's text database: "Text Database (Japanese).txt", selected by name in game.
constexpr char kSecondLanguage[] = "Japanese";

class SampleContext
{
public:
    SampleContext(Tvr::Handle<Tvr::AppRoot> root, std::filesystem::path folder);
    ~SampleContext();

    int GetPool() const { return mPool; }
    const std::filesystem::path& GetFolder() const { return mFolder; }
    const Tvr::Handle<Tvr::Project>& GetProject() const { return mProject; }
    Tvr::Handle<Tvr::AssetDatabase> GetAssets() const;
    // The folder's picture, decoded here so that its pixel size is known (scripts/make-sample draws the
    // pictures before the scenes are written); a missing or undecodable file is reported and fails
    // SaveProject.
    Tvr::Handle<Tvr::ImageAsset> LoadImage(const char* path);
    // Writes a file the game needs beside its scenes (a flipbook drawn by code, a dialog script).
    bool SaveFile(const char* fileName, const uint8_t* bytes, size_t size);
    bool SaveFile(const char* fileName, const std::string& text);

    // A new empty scene of this instance; written by SaveScene.
    Tvr::Handle<Tvr::Scene> NewScene();
    // An object at a local place, under parent when one is given, otherwise at the top of the scene.
    Tvr::Handle<Tvr::GameObject> AddObject(const Tvr::Handle<Tvr::Scene>& scene, const char* name, float x, float y,
                                           const Tvr::Handle<Tvr::GameObject>& parent = {});
    // Writes the scene as the editor writes it (with its snapshots) into the folder; false (and a message)
    // when it cannot.
    bool SaveScene(const Tvr::Handle<Tvr::Scene>& scene, const char* fileName);

    // One text key in both languages (UTF-8); both databases are written by SaveTexts.
    void AddText(const std::string& key, const std::string& english, const std::string& japanese);
    bool SaveTexts();
    bool SaveProject();

private:
    Tvr::Handle<Tvr::AppRoot> mRoot;
    int mPool = 0;
    std::filesystem::path mFolder;
    Tvr::Handle<Tvr::Project> mProject;
    Tvr::Handle<Tvr::StorageInterface> mStorage;
    std::vector<Tvr::Handle<Tvr::Scene>> mScenes;
    struct Text
    {
        std::string key;
        std::string english;
        std::string japanese;
    };
    std::vector<Text> mTexts;
    bool mMissingFiles = false;
};

bool MakeTitleScene(SampleContext& context);
bool MakeShoreScene(SampleContext& context);
bool MakeLighthouseScene(SampleContext& context);
bool MakeLampRoomScene(SampleContext& context);
} // namespace Sample
