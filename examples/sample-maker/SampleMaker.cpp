/*
 * Gathers the scenes, pictures and texts of the sample game and writes them into one folder. The
 * scene makers share a single context: they ask it for scenes, objects and pictures, add their
 * texts, and save each scene as they finish it. Texts only pile up in memory until SaveTexts
 * writes both languages in one go. A picture that fails to load does not stop the work but sets a
 * flag that makes SaveProject refuse, so the project has to be saved after the scenes are made.
 */
#include "examples/sample-maker/SampleMaker.h"

#include "engine/app/AppRoot.h"
#include "engine/app/GenericStorage.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ImageAsset.h"
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/data/TextDatabase.h"
#include "engine/game/Project.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace Sample
{
// The pool is read from mRoot, not from the moved-from parameter; this relies on mRoot being
// declared before mPool, since members are initialised in declaration order. The root must be
// valid, as it is dereferenced at once.
SampleContext::SampleContext(Tvr::Handle<Tvr::AppRoot> root, std::filesystem::path folder)
    : mRoot(std::move(root)), mPool(mRoot->GetPool()), mFolder(std::move(folder))
{
    mStorage = Tvr::Handle<Tvr::StorageInterface>(Tvr::ObjectTracker::CreateObject<Tvr::GenericStorage>(mPool));
    mProject = mRoot->GetProject();
}

SampleContext::~SampleContext()
{
    // Every scene handed out by NewScene is shut down here, whether or not it was saved.
    for (Tvr::Handle<Tvr::Scene>& scene : mScenes)
    {
        scene->Shutdown();
    }
}

Tvr::Handle<Tvr::AssetDatabase> SampleContext::GetAssets() const
{
    return Tvr::AssetDatabase::ForPool(mPool);
}

Tvr::Handle<Tvr::ImageAsset> SampleContext::LoadImage(const char* path)
{
    Tvr::Handle<Tvr::ImageAsset> image = GetAssets()->CreateAsset<Tvr::ImageAsset>(path);
    // An asset that is already loaded is returned as it is, without reading the disk.
    if (image->Loaded())
    {
        return image;
    }
    std::ifstream file(mFolder / path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that cannot be opened and a file of zero length both give no bytes, so both are
    // reported as missing.
    if (bytes.empty())
    {
        std::fprintf(stderr, "tavrel-make-sample: the picture \"%s\" is missing\n", path);
        // Nothing clears this flag again. The caller still gets an image, so the run goes on and
        // can report further bad pictures.
        mMissingFiles = true;
        image->DecodeRawData(nullptr, 0);
        return image;
    }
    image->DecodeRawData(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
    if (!image->Loaded())
    {
        // Bytes that decode to nothing (a truncated or mislabelled file) would leave the scene without the
        // picture's size: as bad as a missing picture, and reported once, the placeholder taking its place.
        std::fprintf(stderr, "tavrel-make-sample: the picture \"%s\" cannot be read\n", path);
        mMissingFiles = true;
        image->DecodeRawData(nullptr, 0);
    }
    return image;
}

bool SampleContext::SaveFile(const char* fileName, const uint8_t* bytes, size_t size)
{
    if (mStorage->Save((mFolder / fileName).c_str(), bytes, size))
    {
        return true;
    }
    std::fprintf(stderr, "tavrel-make-sample: cannot write \"%s\"\n", fileName);
    return false;
}

bool SampleContext::SaveFile(const char* fileName, const std::string& text)
{
    // The size leaves out the string's terminating zero, so only the text itself is written.
    return SaveFile(fileName, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

Tvr::Handle<Tvr::Scene> SampleContext::NewScene()
{
    Tvr::Handle<Tvr::Scene> scene(Tvr::ObjectTracker::CreateObject<Tvr::Scene>(mPool));
    mScenes.push_back(scene);
    return scene;
}

Tvr::Handle<Tvr::GameObject> SampleContext::AddObject(const Tvr::Handle<Tvr::Scene>& scene, const char* name, float x,
                                                      float y, const Tvr::Handle<Tvr::GameObject>& parent)
{
    Tvr::Handle<Tvr::GameObject> object(Tvr::ObjectTracker::CreateObject<Tvr::GameObject>(mPool));
    object->GetName()->Set(name);
    object->SetLocalPosition({x, y});
    scene->AddObject(object);
    if (parent.Valid())
    {
        // Re-parenting keeps the world place: the place asked for is under the parent.
        scene->ChangeParent(object, parent, -1);
        // For example, with an unrotated, unscaled parent at (300, -40) and (0, -70) asked for,
        // the move alone would leave the local place at (-300, -30); setting it again puts the
        // object at (300, -110) in the world.
        object->SetLocalPosition({x, y});
    }
    return object;
}

bool SampleContext::SaveScene(const Tvr::Handle<Tvr::Scene>& scene, const char* fileName)
{
    Tvr::Handle<Tvr::Archive> archive = scene->Serialize(false);
    // An invalid archive ends the test before it is dereferenced, and gives the same message as a
    // failed write.
    if (archive.Valid() && mStorage->SaveArchive((mFolder / fileName).c_str(), *archive))
    {
        return true;
    }
    std::fprintf(stderr, "tavrel-make-sample: cannot write the scene \"%s\"\n", fileName);
    return false;
}

void SampleContext::AddText(const std::string& key, const std::string& english, const std::string& japanese)
{
    // Keys are not compared here: a repeated one becomes a second entry, and SaveTexts passes both
    // to SetText in the order they were added.
    mTexts.push_back({key, english, japanese});
}

// The default database is the game's first language; the second is a database of its own name, which the
// player falls back from to the default for any key it lacks.
bool SampleContext::SaveTexts()
{
    bool saved = true;
    for (const bool second : {false, true})
    {
        Tvr::Handle<Tvr::TextDatabase> database(Tvr::ObjectTracker::CreateObject<Tvr::TextDatabase>(mPool));
        database->SetName(second ? kSecondLanguage : Tvr::TextDatabase::kDefaultName);
        for (const Text& text : mTexts)
        {
            database->SetText(text.key.c_str(), (second ? text.japanese : text.english).c_str());
        }
        const std::string written = database->WriteText();
        char fileName[128];
        if (second)
        {
            std::snprintf(fileName, sizeof(fileName), Tvr::TextDatabase::kFileNameFormat, kSecondLanguage);
        }
        else
        {
            std::snprintf(fileName, sizeof(fileName), "%s", Tvr::TextDatabase::kDefaultFileName);
        }
        // Save stands to the left of && so that it runs on each pass. With saved first, a failure
        // on the default database would skip writing the second one.
        saved = mStorage->Save((mFolder / fileName).c_str(), reinterpret_cast<const uint8_t*>(written.data()),
                               written.size()) &&
                saved;
        database->Shutdown();
    }
    if (!saved)
    {
        std::fprintf(stderr, "tavrel-make-sample: cannot write the text databases\n");
    }
    return saved;
}

bool SampleContext::SaveProject()
{
    // With a picture missing, the project file is not written at all, though scenes saved earlier
    // stay in the folder.
    if (!mMissingFiles && mProject->Save((mFolder / "sample-game.tvp").c_str(), mStorage, 0))
    {
        return true;
    }
    std::fprintf(stderr, "tavrel-make-sample: cannot write the project\n");
    return false;
}
} // namespace Sample
