// The archive bytes of every registered action and component kind, with settings other than their
// defaults, in both forms (document and for-play), held against committed golden files. The editor build
// makes the samples through the kinds' field arrays (plus a few setter calls for what no field reaches) and
// can rewrite the goldens with TVR_UPDATE_GOLDENS=1; both builds read every golden back and must write the
// same bytes again.

#include "engine/actions/WaitAction.h"
#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/FlipbookAsset.h"
#include "engine/assets/ImageAsset.h"
#include "engine/core/Archive.h"
#include "engine/core/Fields.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/core/TypeMap.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/sequence/Action.h"
#include "engine/sequence/ActionSequence.h"
#include "engine/setup/AppRootSetup.h"
#include "engine/setup/RegisterTypes.h"
#include "tests/kinds/KindSamples.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/ComponentScene.h"
#include "tests/support/Instances.h"
#include "tests/support/MemoryStorage.h"
#include "tests/support/SceneBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace Tvr::Test
{
namespace
{
using Bytes = std::vector<unsigned char>;

enum class Family
{
    Action,
    Component,
};

struct Kind
{
    std::string type;
    int32_t id;
    Family family;
};

std::string TypeName(uint32_t bits)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
    {
        text[static_cast<size_t>(i)] = static_cast<char>((bits >> (24 - 8 * i)) & 0xFF);
    }
    return text;
}

bool UpdatingGoldens()
{
    const char* update = std::getenv("TVR_UPDATE_GOLDENS");
    return update != nullptr && std::string(update) == "1";
}

std::filesystem::path GoldenPath(const Kind& kind, bool forPlay)
{
    const char* folder = kind.family == Family::Action ? "actions" : "components";
    return std::filesystem::path(TVR_TEST_DATA_DIR) / folder /
           (kind.type + (forPlay ? ".play" : ".document") + ".tvra");
}

// The golden's readable outline, committed beside it.
std::filesystem::path OutlinePath(const std::filesystem::path& golden)
{
    std::filesystem::path path = golden;
    return path.replace_extension(".txt");
}

bool ReadFile(const std::filesystem::path& path, Bytes& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The entry's subtree, one entry a line: type, size and (for short payloads) the bytes in hex. A failure
// prints both outlines so that the differing child is named.
void OutlineEntry(const Archive& archive, int entry, int depth, std::ostringstream& out)
{
    const uint64_t size = archive.GetLength(entry);
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << TypeName(static_cast<uint32_t>(archive.GetType(entry)))
        << " (" << size << ")";
    const auto* data = static_cast<const unsigned char*>(archive.Get(entry));
    if (data != nullptr && size <= 24)
    {
        out << " ";
        for (uint64_t i = 0; i < size; ++i)
        {
            char hex[4];
            std::snprintf(hex, sizeof(hex), "%02x", data[i]);
            out << hex;
        }
    }
    out << "\n";
    for (int i = 0; i < archive.GetChildCount(entry); ++i)
    {
        OutlineEntry(archive, archive.GetChildID(entry, i), depth + 1, out);
    }
}

std::string Outline(const Bytes& bytes, int pool)
{
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(pool));
    auto* copy = new unsigned char[bytes.size()];
    std::memcpy(copy, bytes.data(), bytes.size());
    if (!archive->DecodeBuffer(copy, bytes.size()))
    {
        return "(does not decode)\n";
    }
    std::ostringstream out;
    for (int i = 0; i < archive->GetChildCount(-1); ++i)
    {
        OutlineEntry(*archive.Get(), archive->GetChildID(-1, i), 0, out);
    }
    return out.str();
}

// Every registered kind that is an action or a component, found by asking the type map for every
// identifier of four capital letters or digits, which is how every kind is named. Whatever else the map
// holds is counted, so a kind registered under any other name shows up as a mismatch.
std::vector<Kind> RegisteredKinds(int pool, size_t& others)
{
    std::vector<Kind> kinds;
    others = 0;
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr int kCount = sizeof(kLetters) - 1;
    for (int a = 0; a < kCount; ++a)
    {
        for (int b = 0; b < kCount; ++b)
        {
            for (int c = 0; c < kCount; ++c)
            {
                for (int d = 0; d < kCount; ++d)
                {
                    const char name[5] = {kLetters[a], kLetters[b], kLetters[c], kLetters[d], 0};
                    const int type = MakeTypeID(name);
                    if (!TypeMap::IsRegistered(type))
                    {
                        continue;
                    }
                    Handle<Object> made(TypeMap::CreateByType(type, pool));
                    if (dynamic_cast<Action*>(made.Get()) != nullptr)
                    {
                        kinds.push_back({name, type, Family::Action});
                    }
                    else if (dynamic_cast<GameComponent*>(made.Get()) != nullptr)
                    {
                        kinds.push_back({name, type, Family::Component});
                    }
                    else
                    {
                        ++others;
                    }
                }
            }
        }
    }
    return kinds;
}

class KindArchiveFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTypes();
        mRoot = GetPlayerRoot(true, 0);
        ASSERT_TRUE(mRoot.Valid());
        mPool = mRoot->GetPool();
        mScene = MakeCurrentScene(mRoot);
        ASSERT_TRUE(mScene.Valid());
        // Objects that references in the samples point at.
        InstallSampleAssets();
        Targets().first = static_cast<int64_t>(AddObject("Reference Target", kSampleTargetObject)->GetUniqueID());
        Targets().second = static_cast<int64_t>(AddObject("Second Target", kSampleSecondObject)->GetUniqueID());
    }

    void TearDown() override
    {
        mScene.Clear();
        mStorage.Clear();
        ReleaseInstance(mRoot);
    }

    Handle<GameObject> AddObject(const char* name, uint64_t identifier)
    {
        Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(mPool));
        object->GetName()->Set(name);
        object->SetPersistentIdentifier(identifier);
        mScene->AddObject(object);
        return object;
    }

    // The files that the samples' asset fields name, loaded within the request.
    void InstallSampleAssets()
    {
        mStorage = Handle<MemoryStorage>(ObjectTracker::CreateObject<MemoryStorage>(mPool));
        Handle<AssetDatabase> database = mRoot->GetAssetDatabase();
        database->SetStorage(Handle<StorageInterface>(mStorage.Get()));
        database->SetSynchronousLoading(true);
        Handle<ImageAsset> image = MakeComponentSceneImage(mPool);
        uint8_t* png = nullptr;
        size_t size = 0;
        image->CompressPNG(&png, size);
        mStorage->Put(kSampleImagePath, MemoryStorage::Bytes(png, png + size));
        delete[] png;
        mStorage->Put(kSampleTextPath, std::string_view("Hello there.\n"));
        Bytes font;
        ASSERT_TRUE(ReadFile(TVR_DEJAVU_SANS, font)) << TVR_DEJAVU_SANS;
        mStorage->Put(kSampleFontPath, MemoryStorage::Bytes(font.begin(), font.end()));
        Handle<FlipbookAsset> flipbook(ObjectTracker::CreateObject<FlipbookAsset>(mPool));
        uint8_t* bytes = nullptr;
        size_t length = 0;
        flipbook->GetRawData(&bytes, length, true);
        mStorage->Put(kSampleFlipbookPath, MemoryStorage::Bytes(bytes, bytes + length));
        delete[] bytes;
    }

    Handle<Archive> NewArchive() const { return Handle<Archive>(ObjectTracker::CreateObject<Archive>(mPool)); }

    // A new instance of the kind: an action on its own, a component on a new object of the scene.
    Handle<Object> Make(const Kind& kind, bool attach)
    {
        if (kind.family == Family::Action)
        {
            return Handle<Object>(TypeMap::CreateByType(kind.id, mPool));
        }
        Handle<GameObject> owner = AddObject(kind.type.c_str(), mNextObject++);
        mOwners[kind.type] = owner;
        if (attach)
        {
            return Handle<Object>(owner->AddComponentOfType(static_cast<uint32_t>(kind.id)).Get());
        }
        return Handle<Object>(TypeMap::CreateByType(kind.id, mPool));
    }

    // What an archive without entries encodes to.
    Bytes EmptyArchive() const { return EncodeArchive(NewArchive()); }

    Bytes Write(const Handle<Object>& object, bool forPlay)
    {
        Handle<Archive> archive = NewArchive();
        if (auto* action = dynamic_cast<Action*>(object.Get()))
        {
            action->Serialize(archive, -1, forPlay);
        }
        else if (auto* component = dynamic_cast<GameComponent*>(object.Get()))
        {
            component->Serialize(archive, -1, forPlay);
        }
        return EncodeArchive(archive);
    }

    // A fresh instance of the kind read from the bytes (the way a scene file reads a component: made,
    // read, then added to its object).
    Handle<Object> Read(const Kind& kind, const Bytes& bytes)
    {
        Handle<Archive> archive = NewArchive();
        auto* copy = new unsigned char[bytes.size()];
        std::memcpy(copy, bytes.data(), bytes.size());
        if (!archive->DecodeBuffer(copy, bytes.size()) || archive->GetEntryCount() == 0)
        {
            return Handle<Object>();
        }
        const int entry = archive->GetChildID(-1, 0);
        Handle<Object> object = Make(kind, false);
        if (auto* action = dynamic_cast<Action*>(object.Get()))
        {
            action->Deserialize(archive, entry);
        }
        else if (auto* component = dynamic_cast<GameComponent*>(object.Get()))
        {
            component->Deserialize(archive, entry);
            mOwners[kind.type]->AppendComponent(Handle<GameComponent>(component));
        }
        return object;
    }

    Handle<AppRoot> mRoot;
    Handle<Scene> mScene;
    Handle<MemoryStorage> mStorage;
    int mPool = 0;
    uint64_t mNextObject = 0x7B0000;
    std::map<std::string, Handle<GameObject>> mOwners;
};

TEST_F(KindArchiveFixture, EveryKindMatchesItsGoldenAndReadsBackToTheSameBytes)
{
    size_t others = 0;
    const std::vector<Kind> kinds = RegisteredKinds(mPool, others);
    // Everything registered is accounted for: the action and component kinds found, and the rest.
    ASSERT_EQ(kinds.size() + others, TypeMap::GetRegisteredCount());
    int actions = 0;
    for (const Kind& kind : kinds)
    {
        actions += kind.family == Family::Action ? 1 : 0;
    }
    EXPECT_EQ(actions, 59);
    EXPECT_EQ(static_cast<int>(kinds.size()) - actions, 33);

    // No golden is left over from a kind that is no longer registered.
    std::set<std::string> expectedFiles;
    for (const Kind& kind : kinds)
    {
        for (bool forPlay : {false, true})
        {
            expectedFiles.insert(GoldenPath(kind, forPlay).lexically_normal().string());
            expectedFiles.insert(OutlinePath(GoldenPath(kind, forPlay)).lexically_normal().string());
        }
    }
    const bool update = UpdatingGoldens();
    for (const char* folder : {"actions", "components"})
    {
        const std::filesystem::path dir = std::filesystem::path(TVR_TEST_DATA_DIR) / folder;
        if (!std::filesystem::exists(dir))
        {
            continue;
        }
        for (const auto& file : std::filesystem::directory_iterator(dir))
        {
            const std::string name = file.path().lexically_normal().string();
            if (expectedFiles.count(name) == 0)
            {
                if (update)
                {
                    std::filesystem::remove(file.path());
                }
                else
                {
                    ADD_FAILURE() << "golden for no registered kind: " << name;
                }
            }
        }
    }

    for (const Kind& kind : kinds)
    {
        SCOPED_TRACE(kind.type);
#ifdef TVR_EDITOR_BUILD
        Handle<Object> sample = Make(kind, true);
        ASSERT_TRUE(sample.Valid()) << kind.type;
        SampleReport report;
        MakeSample(sample, mOwners[kind.type], mPool, report);
        for (const std::string& problem : report.problems)
        {
            ADD_FAILURE() << kind.type << ": " << problem;
        }
        if (std::getenv("TVR_KIND_SAMPLE_REPORT") != nullptr)
        {
            for (const std::string& unchanged : report.unchanged)
            {
                std::printf("%s: field %s kept its default\n", kind.type.c_str(), unchanged.c_str());
            }
        }
        const std::vector<FieldSnapshot> setValues = SnapshotFields(sample);
#endif
        for (bool forPlay : {false, true})
        {
            const char* form = forPlay ? "for-play" : "document";
            const std::filesystem::path path = GoldenPath(kind, forPlay);
#ifdef TVR_EDITOR_BUILD
            const Bytes written = Write(sample, forPlay);
            if (update)
            {
                WriteFile(path, written);
                const std::string outline = Outline(written, mPool);
                WriteFile(OutlinePath(path), Bytes(outline.begin(), outline.end()));
            }
#endif
            Bytes golden;
            if (!ReadFile(path, golden))
            {
                ADD_FAILURE() << kind.type << " (" << form << "): no golden at " << path
                              << " (run the editor build with TVR_UPDATE_GOLDENS=1)";
                continue;
            }
            // The outline beside each golden is what a reviewer reads in a diff: it must tell the truth.
            Bytes outline;
            EXPECT_TRUE(ReadFile(OutlinePath(path), outline) &&
                        std::string(outline.begin(), outline.end()) == Outline(golden, mPool))
                << kind.type << " (" << form << "): the outline beside " << path << " is missing or stale";
#ifdef TVR_EDITOR_BUILD
            EXPECT_TRUE(written == golden)
                << kind.type << " (" << form << ") differs from its golden " << path << "\nexpected:\n"
                << Outline(golden, mPool) << "actual:\n"
                << Outline(written, mPool);
#endif
            if (golden == EmptyArchive())
            {
                // The kind writes nothing in this form (an editor-only kind in the for-play form).
                continue;
            }
            Handle<Object> read = Read(kind, golden);
            ASSERT_TRUE(read.Valid()) << kind.type << " (" << form << "): the golden does not decode";
            const Bytes again = Write(read, forPlay);
            Bytes expected = golden;
#ifndef TVR_EDITOR_BUILD
            // The players keep no notes: they write a notes action's document form as its for-play form.
            if (!forPlay && kind.type == "NTSA")
            {
                ASSERT_TRUE(ReadFile(GoldenPath(kind, true), expected)) << kind.type;
            }
#endif
            EXPECT_TRUE(again == expected)
                << kind.type << " (" << form << ") read back from " << path << " writes other bytes\nexpected:\n"
                << Outline(expected, mPool) << "actual:\n"
                << Outline(again, mPool);
#ifdef TVR_EDITOR_BUILD
            if (!forPlay)
            {
                const std::vector<FieldSnapshot> readValues = SnapshotFields(read);
                ASSERT_EQ(readValues.size(), setValues.size()) << kind.type;
                for (size_t i = 0; i < readValues.size(); ++i)
                {
                    EXPECT_EQ(readValues[i].text, setValues[i].text)
                        << kind.type << ": field " << setValues[i].name << " reads back other than it was set";
                }
            }
#endif
        }
    }
}
} // namespace
} // namespace Tvr::Test
