// Objects built in the current scene from asset files and from nothing: images, sounds, text boxes,
// buttons, snippets, regions, clipped views, particle emitters and effect layers; and the small file and
// pixel helpers of the panes that place them.
#include "editor/interface/AsepriteLoadedReceiver.h"
#include "editor/interface/EditorInterface.h"
#include "editor/interface/InterfaceInternal.h"
#include "editor/undo/UndoObjects.h"
#include "editor/undo/UndoTextDB.h"
#include "engine/app/AppRoot.h"
#include "engine/assets/AsepriteAsset.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AudioSetAsset.h"
#include "engine/assets/FontAsset.h"
#include "engine/assets/ImageAsset.h"
#include "engine/assets/SoundAsset.h"
#include "engine/components/ButtonComponent.h"
#include "engine/components/ClipViewComponent.h"
#include "engine/components/FrameAnimationComponent.h"
#include "engine/components/HitRegionComponent.h"
#include "engine/components/ParticleComponent.h"
#include "engine/components/RenderBoundsComponent.h"
#include "engine/components/RenderEffectComponent.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/components/SoundComponent.h"
#include "engine/components/TextComponent.h"
#include "engine/core/EventManager.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/Region.h"
#include "engine/data/TextDatabase.h"
#include "engine/data/TextDatabaseManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SnippetAsset.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace Tvr
{
namespace
{
constexpr const char* kNewTextKey = TextDatabase::kNewBoxKey;

Handle<AssetDatabase> CurrentAssets()
{
    Handle<AppRoot> root = CurrentRoot();
    return root.Valid() ? root->GetAssetDatabase() : Handle<AssetDatabase>();
}

// The asset at the path, read and decoded now; empty when it cannot be (a missing or damaged file).
template <class T> Handle<T> LoadNow(const char* path)
{
    Handle<AssetDatabase> assets = CurrentAssets();
    if (!assets.Valid() || path == nullptr || path[0] == '\0')
    {
        return Handle<T>();
    }
    Handle<T> asset = assets->LoadAsset<T>(path, true);
    if (!asset.Valid() || asset->IsLoadFailed() || !asset->Loaded())
    {
        return Handle<T>();
    }
    return asset;
}

std::string RelativePath(const char* path)
{
    Handle<AssetDatabase> assets = CurrentAssets();
    return assets.Valid() ? assets->ConvertToRelativePath(path) : std::string(path != nullptr ? path : "");
}

Handle<GameObject> NewObject(const Handle<Scene>& scene, int32_t x, int32_t y)
{
    Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(scene->GetPool()));
    object->SetPosition(Vector2(static_cast<float>(x), static_cast<float>(y)));
    return object;
}

void AddRenderBounds(const Handle<GameObject>& object, int32_t value)
{
    object->AddComponent<RenderBoundsComponent>();
    SetRenderBoundsValue(object, value);
}

// Steps after the build: into the scene, the only selected object, one creation step, the notification.
void Finish(const Handle<Scene>& scene, const Handle<GameObject>& object, const char* title, bool addToScene)
{
    if (addToScene)
    {
        scene->AddObject(object);
    }
    SelectOnly(object);
    RecordObjectsCreated({object}, title);
    NotifySceneChanged();
}

// A region's square, centred on the object.
const Region& RegionSquare()
{
    static const Region square{Vector2(-200.0f, -200.0f), Vector2(-200.0f, 200.0f), Vector2(200.0f, 200.0f),
                               Vector2(200.0f, -200.0f)};
    return square;
}

void BuildRegion(bool clipped)
{
    TrackAnalyticsEvent("Scene_add_region");
    Handle<Scene> scene = CurrentScene();
    if (!scene.Valid())
    {
        return;
    }
    Handle<GameObject> object = NewObject(scene, 512, 342);
    object->SetBounds(RegionSquare());
    AddRenderBounds(object, 1);
    object->AddComponent<HitRegionComponent>();
    if (clipped)
    {
        object->AddComponent<ClipViewComponent>();
    }
    Finish(scene, object, clipped ? "Create Clipped View" : "Create Region", true);
}

bool IsAsepritePath(const char* path)
{
    const char* point = path != nullptr ? std::strrchr(path, '.') : nullptr;
    return point != nullptr && (strcasecmp(point + 1, "aseprite") == 0 || strcasecmp(point + 1, "ase") == 0);
}
} // namespace

void AddImageToScene(const char* path, int32_t x, int32_t y)
{
    TrackAnalyticsEvent("Scene_add_image");
    const std::string relative = RelativePath(path);
    const bool aseprite = IsAsepritePath(path);
    Handle<ImageAsset> image;
    if (aseprite)
    {
        // Compositing a large file takes a while: it loads in the background and fills the animation later.
        Handle<AppRoot> root = CurrentRoot();
        image = root.Valid() && !relative.empty() ? LoadImageAsset(relative.c_str(), false, root->GetPool())
                                                  : Handle<ImageAsset>();
    }
    else
    {
        image = LoadNow<ImageAsset>(relative.c_str());
    }
    Handle<Scene> scene = CurrentScene();
    if (!image.Valid() || !scene.Valid())
    {
        return;
    }
    Handle<GameObject> object = NewObject(scene, x, y);
    object->AddComponent<RenderImageComponent>()->SetImage(image);
    AddRenderBounds(object, 4);
    object->GetName()->Set(FileStemFromPath(relative.c_str()).c_str());
    if (!aseprite)
    {
        Finish(scene, object, "Add Image", true);
        return;
    }
    object->AddComponent<FrameAnimationComponent>();
    scene->AddObject(object);
    SelectOnly(object);
    RecordObjectsCreated({object}, "Add Image");
    if (image->Loaded())
    {
        ApplyAsepriteToSceneAnimations(Handle<Asset>(image.Get()));
    }
    else if (Handle<EventManager> events = CurrentRoot()->GetEventManager(); events.Valid())
    {
        Handle<AsepriteLoadedReceiver> receiver(
            ObjectTracker::CreateObject<AsepriteLoadedReceiver>(CurrentRoot()->GetPool()));
        receiver->SetAsset(Handle<Asset>(image.Get()));
        events->Subscribe(Handle<EventManager::EventReceiver>(receiver.Get()));
    }
    NotifySceneChanged();
}

void ApplyAsepriteToFrameAnimation(const AsepriteAsset& asset, const Handle<FrameAnimationComponent>& component)
{
    std::vector<AsepriteAsset::AnimationRect> rects;
    std::vector<AsepriteAsset::AnimationSequence> sequences;
    if (!component.Valid() || !asset.BuildAnimation(rects, sequences))
    {
        return;
    }
    component->ClearAll();
    component->SetAuthoredImageSize(
        Vector2(static_cast<float>(asset.GetWidth()), static_cast<float>(asset.GetHeight())));
    for (const AsepriteAsset::AnimationRect& rect : rects)
    {
        component->AddRect(
            FrameAnimationComponent::FrameRect{rect.pivotX, rect.pivotY, rect.left, rect.top, rect.right, rect.bottom});
    }
    for (const AsepriteAsset::AnimationSequence& sequence : sequences)
    {
        const int index = component->CreateSequence(sequence.name.c_str());
        for (size_t i = 0; i < sequence.rects.size(); ++i)
        {
            component->AddFrame(index, sequence.rects[i], sequence.holds[i]);
        }
        component->SetMode(index, static_cast<ClipPlayMode>(sequence.mode));
    }
    component->SetPlayOnStart(0);
}

namespace
{
// The Aseprite asset of the file at the path if it has been loaded; empty otherwise.
Handle<AsepriteAsset> LoadedAseprite(const char* path)
{
    Handle<AssetDatabase> assets = CurrentAssets();
    return assets.Valid() && path != nullptr ? assets->GetAsset<AsepriteAsset>(RelativePath(path).c_str())
                                             : Handle<AsepriteAsset>();
}
} // namespace

bool AsepriteFileSkipsTilemaps(const char* path)
{
    Handle<AsepriteAsset> asset = LoadedAseprite(path);
    return asset.Valid() && asset->HasSkippedTilemaps();
}

std::string AsepriteFileProblem(const char* path)
{
    Handle<AsepriteAsset> asset = LoadedAseprite(path);
    return asset.Valid() ? asset->GetReadProblem() : std::string();
}

void ApplyAsepriteToSceneAnimations(const Handle<Asset>& asset)
{
    const auto* aseprite = asset.Valid() ? dynamic_cast<const AsepriteAsset*>(asset.Get()) : nullptr;
    Handle<AppRoot> editor = EditorRoot();
    Handle<SceneManager> scenes = editor.Valid() ? editor->GetSceneManager() : Handle<SceneManager>();
    Handle<Scene> scene = scenes.Valid() ? scenes->GetCurrentScene() : Handle<Scene>();
    if (aseprite == nullptr || !scene.Valid())
    {
        return;
    }
    // A copy: nothing here adds or removes objects, but the list is the scene's own.
    const std::vector<Handle<GameObject>> objects = scene->GetObjects();
    for (const Handle<GameObject>& object : objects)
    {
        Handle<RenderImageComponent> picture =
            object.Valid() ? object->GetComponent<RenderImageComponent>() : Handle<RenderImageComponent>();
        if (!picture.Valid() || picture->GetImage().Get() != static_cast<const ImageAsset*>(aseprite))
        {
            continue;
        }
        Handle<FrameAnimationComponent> animation = object->GetComponent<FrameAnimationComponent>();
        if (!animation.Valid())
        {
            continue;
        }
        const int sequence = animation->GetCurrentSequenceIndex();
        const bool playing = animation->GetPlaying();
        ApplyAsepriteToFrameAnimation(*aseprite, animation);
        if (playing && sequence >= 0 && sequence < animation->GetSequenceCount())
        {
            animation->Play(sequence);
        }
        else
        {
            animation->SetCurrentFrameIndex(0);
        }
    }
}

void AddSoundToScene(const char* path, int32_t x, int32_t y)
{
    TrackAnalyticsEvent("Scene_add_sound");
    const std::string relative = RelativePath(path);
    const bool isSet = AudioSetAsset::IsFileAnAudioSet(relative.c_str());
    Handle<AudioSetAsset> set = isSet ? LoadNow<AudioSetAsset>(relative.c_str()) : Handle<AudioSetAsset>();
    Handle<SoundAsset> sound = isSet ? Handle<SoundAsset>() : LoadNow<SoundAsset>(relative.c_str());
    Handle<Scene> scene = CurrentScene();
    if ((!set.Valid() && !sound.Valid()) || !scene.Valid())
    {
        return;
    }
    Handle<GameObject> object = NewObject(scene, x, y);
    Handle<SoundComponent> component = object->AddComponent<SoundComponent>();
    if (set.Valid())
    {
        component->SetAudioSet(set);
    }
    else
    {
        component->SetSound(sound);
    }
    object->GetName()->Set(FileStemFromPath(relative.c_str()).c_str());
    Finish(scene, object, "Add Sound", true);
}

namespace
{
// A text box in the font showing the key's text; the key is the text database's to hold.
Handle<GameObject> NewTextBox(const Handle<Scene>& scene, const Handle<FontAsset>& font, int32_t size,
                              const Vector2& box, const char* key, int32_t x, int32_t y)
{
    Handle<GameObject> object = NewObject(scene, x, y);
    object->GetName()->Set("Text Box");
    Handle<TextComponent> text = object->AddComponent<TextComponent>();
    text->SetFont(font);
    text->SetFontSize(size);
    text->SetTextBoxSize(box);
    text->SetTextKey(key);
    AddRenderBounds(object, 2);
    return object;
}
} // namespace

void AddFontToScene(const char* path, int32_t x, int32_t y)
{
    // Without a font file this is Add > Text Box, in the built-in font.
    TrackAnalyticsEvent(path != nullptr ? "Scene_add_font" : "Scene_add_text_box");
    // The path as given (a font may be the built-in one under "__Internal/").
    Handle<FontAsset> font = LoadNow<FontAsset>(path != nullptr ? path : kDefaultFontPath);
    Handle<Scene> scene = CurrentScene();
    if (!font.Valid() || !scene.Valid())
    {
        return;
    }
    // The key's text comes from the built-in database at the end of the fallback chain until the author
    // retypes it: the author's own database gains the key only then.
    Handle<GameObject> object = NewTextBox(scene, font, 36, Vector2(700.0f, 300.0f), kNewTextKey, x, y);
    Finish(scene, object, "Create Text Box", true);
}

namespace
{
// The button picture a project without one of its own gets: a rounded slate plate, written into the
// project beside its other files the first time a button is made, so that the game exports it as any other.
constexpr char kDefaultButtonPicture[] = "Button.png";

bool WriteDefaultButtonPicture(const std::string& path)
{
    constexpr int32_t kWidth = 240;
    constexpr int32_t kHeight = 72;
    constexpr float kRadius = 18.0f;
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    for (int32_t y = 0; y < kHeight; ++y)
    {
        for (int32_t x = 0; x < kWidth; ++x)
        {
            // Distance outside the rounded rectangle, for a one-pixel soft edge.
            const float dx =
                std::max(0.0f, std::fabs(static_cast<float>(x) + 0.5f - kWidth * 0.5f) - (kWidth * 0.5f - kRadius));
            const float dy =
                std::max(0.0f, std::fabs(static_cast<float>(y) + 0.5f - kHeight * 0.5f) - (kHeight * 0.5f - kRadius));
            const float coverage = std::clamp(kRadius - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
            const bool rim =
                std::sqrt(dx * dx + dy * dy) > kRadius - 3.0f || y < 3 || y >= kHeight - 3 || x < 3 || x >= kWidth - 3;
            uint8_t* pixel = &pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
            pixel[0] = rim ? 200 : 58;
            pixel[1] = rim ? 210 : 74;
            pixel[2] = rim ? 225 : 98;
            pixel[3] = static_cast<uint8_t>(coverage * 255.0f);
        }
    }
    uint8_t* png = nullptr;
    int32_t size = 0;
    if (!EncodePixelsAsPng(pixels.data(), kWidth, kHeight, 4, &png, size))
    {
        return false;
    }
    FILE* out = std::fopen(path.c_str(), "wb");
    bool written = out != nullptr && std::fwrite(png, 1, static_cast<size_t>(size), out) == static_cast<size_t>(size);
    written = out != nullptr && std::fclose(out) == 0 && written;
    FreePng(png);
    return written;
}

// The pictures of a new button's idle, hover and down states: the project's own three when it has them
// ("button-off.png", "button-hover.png", "button-down.png"), else its one button picture ("button.png") for
// the idle state alone, else the default picture, made when the project lacks it. A state without a picture
// of its own is left unset: the button shows its idle picture for it.
// The project's picture of that name; empty when the project has none (tried only when the file is there,
// so that no failed load is kept for a file written later).
Handle<ImageAsset> ProjectPicture(const char* name)
{
    Handle<AssetDatabase> assets = CurrentAssets();
    std::error_code error;
    return assets.Valid() && std::filesystem::is_regular_file(assets->ConvertToAbsolutePath(name), error)
               ? LoadNow<ImageAsset>(name)
               : Handle<ImageAsset>();
}

std::array<Handle<ImageAsset>, 3> ButtonPictures()
{
    std::array<Handle<ImageAsset>, 3> pictures;
    pictures[0] = ProjectPicture("button-off.png");
    if (pictures[0].Valid())
    {
        pictures[1] = ProjectPicture("button-hover.png");
        pictures[2] = ProjectPicture("button-down.png");
        return pictures;
    }
    for (const char* idle : {"button.png", kDefaultButtonPicture})
    {
        pictures[0] = ProjectPicture(idle);
        if (pictures[0].Valid())
        {
            return pictures;
        }
    }
    Handle<AssetDatabase> assets = CurrentAssets();
    const std::string path = assets.Valid() ? assets->ConvertToAbsolutePath(kDefaultButtonPicture) : "";
    if (path.empty() || !AssetDatabase::IsAbsolutePath(path.c_str()) || !WriteDefaultButtonPicture(path))
    {
        TVR_LOG_ERROR("Could not write the button picture %s", path.c_str());
        return pictures;
    }
    pictures[0] = ProjectPicture(kDefaultButtonPicture);
    return pictures;
}
} // namespace

void AddButtonToScene(int32_t x, int32_t y)
{
    TrackAnalyticsEvent("Scene_add_button");
    Handle<Scene> scene = CurrentScene();
    if (!scene.Valid())
    {
        return;
    }
    Handle<GameObject> object = NewObject(scene, x, y);
    AddRenderBounds(object, 2);
    scene->AddObject(object);
    SelectOnly(object);
    object->AddComponent<ButtonComponent>();
    Finish(scene, object, "Add Button", false);
}

namespace
{
// A new button's label reads this, under a key of its own ("Button", "Button 2", ...): a key shared by
// every button would change them all when one of them is retyped.
constexpr char kButtonLabelText[] = "Button";
// Far beyond any project's count of buttons; bounds the search for a free key.
constexpr int32_t kMaxLabelKeyNumber = 100000;

// Add > Button Object as one step: the objects and the key their label shows come and go together.
class UndoAddButtonObject : public UndoManager::Checkpoint
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("UABO"));
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    void Shutdown() override
    {
        mObjects = Handle<UndoCreateDeleteObject>();
        mKey = Handle<UndoChangeTextDB>();
        UndoManager::Checkpoint::Shutdown();
    }

    Handle<UndoCreateDeleteObject> mObjects;
    // Empty when the label has no key of its own (no text database to hold it).
    Handle<UndoChangeTextDB> mKey;

    // The objects go before their key, and come back after it, so that the label never shows a missing key.
    void Undo() override
    {
        mObjects->Undo();
        if (mKey.Valid())
        {
            mKey->Undo();
        }
    }
    void Redo() override
    {
        if (mKey.Valid())
        {
            mKey->Redo();
        }
        mObjects->Redo();
    }
};

// The first of "Button", "Button 2", ... that no loaded text database holds; empty when all are taken.
std::string FreeLabelKey(TextDatabaseManager& manager)
{
    const int32_t count = manager.GetTextDatabaseCount();
    const char** names = manager.GetTextDatabaseList();
    // The list is valid only until a database is loaded; copy the names first.
    std::vector<std::string> copies;
    for (int32_t i = 0; names != nullptr && i < count; ++i)
    {
        copies.emplace_back(names[i] != nullptr ? names[i] : "");
    }
    std::vector<Handle<TextDatabase>> databases;
    for (const std::string& name : copies)
    {
        databases.push_back(manager.GetTextDatabase(name.c_str()));
    }
    for (int32_t number = 1; number <= kMaxLabelKeyNumber; ++number)
    {
        const std::string key =
            number == 1 ? std::string(kButtonLabelText) : std::string(kButtonLabelText) + " " + std::to_string(number);
        const bool taken = std::any_of(databases.begin(), databases.end(),
                                       [&](const Handle<TextDatabase>& database)
                                       { return database.Valid() && database->Exists(key.c_str()); });
        if (!taken)
        {
            return key;
        }
    }
    return std::string();
}

// The label's key, added to the main text database (every language falls back to it) holding "Button", and
// the record that takes it away again; no record when there is no database or no free key.
Handle<UndoChangeTextDB> AddLabelKey(std::string& key)
{
    Handle<AppRoot> root = CurrentRoot();
    Handle<TextDatabaseManager> manager = root.Valid() ? root->GetTextDatabaseManager() : Handle<TextDatabaseManager>();
    if (!manager.Valid() || !manager->GetTextDatabase(TextDatabase::kDefaultName).Valid())
    {
        return Handle<UndoChangeTextDB>();
    }
    key = FreeLabelKey(*manager);
    if (key.empty())
    {
        TVR_LOG_ERROR("No free text key for the new button's label");
        return Handle<UndoChangeTextDB>();
    }
    Handle<UndoChangeTextDB> record = CreateCheckpoint<UndoChangeTextDB>("Add Button", GetCurrentInstancePool());
    record->SetupAddKey(TextDatabase::kDefaultName, key.c_str(), kButtonLabelText);
    record->Redo();
    return record;
}

// The largest size up to `size`, and at least the smallest legible one, at which the ASCII word fits on one
// line of the width.
int32_t SizeFittingWidth(const FontAsset& font, const char* word, int32_t size, float width)
{
    constexpr int32_t kSmallest = 8;
    for (; size > kSmallest; --size)
    {
        float advance = 0.0f;
        for (const char* c = word; *c != '\0'; ++c)
        {
            advance += font.GetAdvanceForCharacter(size, *c, c[1]);
        }
        if (advance <= width)
        {
            break;
        }
    }
    return size;
}

// The label: a text box the size of the idle picture, its text centred on it and shown at once, drawn above
// the pictures (made after them, it gets the next layer up).
void AddButtonLabel(const Handle<Scene>& scene, const Handle<GameObject>& button, const Handle<ImageAsset>& idle,
                    const Handle<FontAsset>& font, const std::string& key)
{
    // The default picture's size when the button has none.
    const Vector2 box = idle.Valid() && idle->GetWidth() > 0 && idle->GetHeight() > 0
                            ? Vector2(static_cast<float>(idle->GetWidth()), static_cast<float>(idle->GetHeight()))
                            : Vector2(240.0f, 72.0f);
    // As the sample game's buttons: a label four tenths of the plate's height, clear of its rim, and smaller
    // when the word is wider than the plate (a box breaks a word too long for it in two).
    const float padding = std::round(box.y * 0.1f);
    const auto tall = static_cast<int32_t>(std::clamp(std::lround(box.y * 0.42f), 12L, 48L));
    const int32_t size = SizeFittingWidth(*font, kButtonLabelText, tall, box.x - 2.0f * padding);
    Handle<GameObject> label = NewTextBox(scene, font, size, box, key.c_str(), 0, 0);
    label->GetName()->Set("Label");
    Handle<TextComponent> text = label->GetComponent<TextComponent>();
    text->SetJustification(1);
    text->SetVerticalAlignment(1);
    text->SetTypeOutText(false);
    text->SetShrinkTextToFit(true);
    text->SetMinimumFontSize(8);
    text->SetPadding(padding);
    if (key.empty())
    {
        // No database to hold a key: the word is the box's own text.
        text->SetTextDynamic(kButtonLabelText);
    }
    label->SetParent(button, -1);
    label->SetLocalPosition(Vector2(0.0f, 0.0f));
    scene->AddObject(label);
}
} // namespace

// As a button is made by hand: the button object with its state pictures as its children, each placed on
// the button and named after its file, the idle one shown, and a label above them reading "Button".
void AddButtonObjectToScene(int32_t x, int32_t y)
{
    TrackAnalyticsEvent("Scene_add_button");
    Handle<Scene> scene = CurrentScene();
    if (!scene.Valid())
    {
        return;
    }
    const std::array<Handle<ImageAsset>, 3> pictures = ButtonPictures();
    // The label's font before its key: a button without a label leaves no key behind.
    Handle<FontAsset> font = LoadNow<FontAsset>(kDefaultFontPath);
    std::string key;
    Handle<UndoChangeTextDB> keyRecord = font.Valid() ? AddLabelKey(key) : Handle<UndoChangeTextDB>();
    const int pool = GetCurrentInstancePool();
    Handle<UndoAddButtonObject> record = CreateCheckpoint<UndoAddButtonObject>("Add Button", pool);
    record->mObjects = CreateCheckpoint<UndoCreateDeleteObject>("Add Button", pool);
    record->mObjects->mode = UndoCreateDeleteObject::kCreate;
    record->mObjects->KeepLayersBefore();
    Handle<GameObject> object = NewObject(scene, x, y);
    AddRenderBounds(object, 2);
    scene->AddObject(object);
    Handle<ButtonComponent> button = object->AddComponent<ButtonComponent>();
    const Handle<GameObjectReference>* references[] = {&button->GetIdleReference(), &button->GetHoverReference(),
                                                       &button->GetDownReference()};
    for (size_t i = 0; i < pictures.size(); ++i)
    {
        if (!pictures[i].Valid())
        {
            continue;
        }
        Handle<GameObject> part = NewObject(scene, 0, 0);
        part->AddComponent<RenderImageComponent>()->SetImage(pictures[i]);
        AddRenderBounds(part, 4);
        part->GetName()->Set(FileStemFromPath(pictures[i]->GetPath()).c_str());
        part->SetParent(object, -1);
        part->SetLocalPosition(Vector2(0.0f, 0.0f));
        // Only the idle picture shows until the pointer comes over the button.
        part->SetEnabled(i == 0);
        scene->AddObject(part);
        if (references[i]->Valid())
        {
            (*references[i])->SetValue(part->GetPersistentIdentifier());
        }
    }
    if (font.Valid())
    {
        AddButtonLabel(scene, object, pictures[0], font, key);
    }
    else
    {
        TVR_LOG_ERROR("The new button has no label: the font %s could not be read", kDefaultFontPath);
    }
    // The button and its parts are numbered with the rest of the scene, without a gap.
    scene->RecomputeAllSceneLayers();
    record->mObjects->KeepLayersAfter();
    SelectOnly(object);
    record->mObjects->objects = {object};
    record->mKey = keyRecord;
    AddToRecordingHistory(record);
    NotifySceneChanged();
}

void AddSnippetToScene(const char* path, int32_t x, int32_t y)
{
    TrackAnalyticsEvent("Scene_add_snippet");
    const std::string relative = RelativePath(path);
    Handle<SnippetAsset> snippet = LoadNow<SnippetAsset>(relative.c_str());
    Handle<Scene> scene = CurrentScene();
    if (!snippet.Valid() || !scene.Valid())
    {
        return;
    }
    // The instance adds its objects to the scene itself; the step lists only its root.
    Handle<GameObject> root = snippet->CreateInstance(scene, nullptr);
    if (!root.Valid())
    {
        return;
    }
    root->SetPosition(Vector2(static_cast<float>(x), static_cast<float>(y)));
    Finish(scene, root, "Place Snippet", false);
}

void CreateRegion()
{
    BuildRegion(false);
}

void CreateClippedView()
{
    BuildRegion(true);
}

void CreateParticleEmitter()
{
    TrackAnalyticsEvent("Object_add_particle_emitter");
    Handle<GameObject> object = CreateGameObjectInCurrentScene("Create Particle Emitter");
    if (object.Valid())
    {
        object->AddComponent<ParticleComponent>();
    }
}

void CreateEffectLayer()
{
    TrackAnalyticsEvent("Object_add_render_effect");
    Handle<GameObject> object = CreateGameObjectInCurrentScene("Create Effect Layer");
    if (object.Valid())
    {
        object->AddComponent<RenderEffectComponent>();
    }
}

bool CopyFileIntoFolder(const char* source, const char* folder)
{
    if (source == nullptr || folder == nullptr || folder[0] == '\0')
    {
        return false;
    }
    const char* slash = std::strrchr(source, '/');
    const char* backslash = std::strrchr(source, '\\');
    const char* cut = slash > backslash ? slash : backslash;
    const std::string name = cut != nullptr ? cut + 1 : source;
    std::string destination = folder;
    if (destination.back() != '/' && destination.back() != '\\')
    {
        destination += '/';
    }
    destination += name;
    FILE* in = std::fopen(source, "rb");
    if (in == nullptr)
    {
        return false;
    }
    FILE* out = std::fopen(destination.c_str(), "wb");
    bool copied = out != nullptr;
    char buffer[65536];
    size_t count = 0;
    while (copied && (count = std::fread(buffer, 1, sizeof(buffer), in)) > 0)
    {
        copied = std::fwrite(buffer, 1, count, out) == count;
    }
    copied = copied && !std::ferror(in);
    std::fclose(in);
    if (out != nullptr)
    {
        copied = std::fclose(out) == 0 && copied;
    }
    return copied;
}

bool EncodePixelsAsPng(const uint8_t* pixels, int32_t width, int32_t height, int32_t channels, uint8_t** png,
                       int32_t& size)
{
    size = 0;
    if (png == nullptr)
    {
        return false;
    }
    *png = nullptr;
    if (pixels == nullptr || width <= 0 || height <= 0 || channels < 1 || channels > 4)
    {
        return false;
    }
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(channels);
    auto* copy = new uint8_t[bytes];
    std::memcpy(copy, pixels, bytes);
    Handle<AppRoot> root = CurrentRoot();
    Handle<ImageAsset> image(ObjectTracker::CreateObject<ImageAsset>(root.Valid() ? root->GetPool() : 0));
    image->SetRawData(copy, width, height, channels);
    size_t encodedSize = 0;
    image->CompressPNG(png, encodedSize);
    if (*png == nullptr || encodedSize == 0 || encodedSize > 0x7FFFFFFF)
    {
        FreePng(*png);
        *png = nullptr;
        return false;
    }
    size = static_cast<int32_t>(encodedSize);
    return true;
}

void FreePng(uint8_t* png)
{
    delete[] png;
}

void GetObjectImagePixels(uint64_t identifier, const uint8_t** pixels, int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
    Handle<GameObject> object = FindGameObjectByUniqueID(identifier);
    Handle<RenderImageComponent> component =
        object.Valid() ? object->GetComponent<RenderImageComponent>() : Handle<RenderImageComponent>();
    if (!component.Valid() || pixels == nullptr)
    {
        return;
    }
    const Handle<ImageAsset>& image = component->GetImage();
    // No image, or one not decoded yet: zero sizes and no pixels.
    if (!image.Valid() || image->GetPixels() == nullptr)
    {
        *pixels = nullptr;
        return;
    }
    width = image->GetWidth();
    height = image->GetHeight();
    *pixels = image->GetPixels();
}
} // namespace Tvr
