/*
 * Exercises the storage classes on real files in a temporary folder: plain files through
 * GenericStorage and tar packages through PackageStorage. Small helpers write fixtures, load
 * through either class by their shared interface and list what a folder holds, so leftovers show
 * up as well as wrong contents. Both classes are driven by direct Load and Save calls and by the
 * background sequence of StartLoad, LoadError or LoadComplete, then CompleteLoad, which ends the
 * record for that name. Buffer ownership runs through all of it: a loaded buffer belongs to the
 * caller, who frees it with delete[]. Package sizes are worked out in tar records of 512 bytes.
 */
#include "engine/app/FileProblems.h"
#include "engine/app/GenericStorage.h"
#include "engine/app/PackageStorage.h"
#include "engine/app/StorageInterface.h"
#include "engine/app/Tar.h"
#include "engine/core/Handle.h"
#include "engine/core/ObjectTracker.h"
#include "tests/support/LogCapture.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// A temporary folder for the test's files, removed at the end.
class TempDir : public Tvr::Test::TempFolder
{
public:
    TempDir() : TempFolder("tvr-storage") {}
};

std::string ReadFile(const std::string& path)
{
    return Tvr::Test::ReadWholeFile(path);
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    Tvr::Test::WriteWholeFile(path, bytes);
}

const uint8_t* Bytes(const std::string& text)
{
    // This is a view and not a copy, so it lasts only as long as the string. A temporary made from
    // a literal lives until the end of the full call expression, which is enough for a Save
    // argument.
    return reinterpret_cast<const uint8_t*>(text.data());
}

// Loads through the storage and returns the bytes; "<fail>" when Load returned false.
std::string LoadText(Tvr::StorageInterface& storage, const char* name)
{
    uint8_t* data = nullptr;
    uint64_t size = 0;
    if (!storage.Load(name, &data, &size))
    {
        return "<fail>";
    }
    // The size bounds the copy, so zero bytes inside a file survive. The buffer is the caller's
    // from here on and is released once copied.
    std::string text(reinterpret_cast<const char*>(data), size);
    delete[] data;
    return text;
}

// Files in a folder, by name: shows leftovers such as temporary files.
std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
    {
        names.push_back(entry.path().filename().string());
    }
    // Folder iteration has no fixed order. Sorting is by byte value, so capitals come before small
    // letters: \"Scenes\" precedes \"empty\".
    std::sort(names.begin(), names.end());
    return names;
}

// A tar package of (name, bytes) members, in order, written through the tar layer.
std::string MakePackage(const std::vector<std::pair<std::string, std::string>>& members, const std::string& path)
{
    // Writing through the tar layer puts in duplicate names and names such as \"../outside.txt\",
    // which PackageStorage::Save would refuse. The size in each header has to match the data
    // written right after it.
    Tvr::mtar_t tar;
    EXPECT_EQ(Tvr::mtar_open(&tar, path.c_str(), "w"), Tvr::MTAR_ESUCCESS);
    for (const auto& [name, bytes] : members)
    {
        EXPECT_EQ(Tvr::mtar_write_file_header(&tar, name.c_str(), static_cast<unsigned>(bytes.size())),
                  Tvr::MTAR_ESUCCESS);
        EXPECT_EQ(Tvr::mtar_write_data(&tar, bytes.data(), static_cast<unsigned>(bytes.size())), Tvr::MTAR_ESUCCESS);
    }
    EXPECT_EQ(Tvr::mtar_finalize(&tar), Tvr::MTAR_ESUCCESS);
    // The file has to be closed before it is read back, or buffered bytes could be absent from the
    // returned copy.
    Tvr::mtar_close(&tar);
    return ReadFile(path);
}

template <class T> Tvr::Handle<T> Create()
{
    // The object is made in pool 0 and owned through the returned handle, so clearing the last
    // handle ends it. The test of the commit on release depends on that.
    return Tvr::Handle<T>(Tvr::ObjectTracker::CreateObject<T>(0));
}

// Restores the real write however a test ends.
struct WriteSeam
{
    explicit WriteSeam(Tvr::GenericStorage::WriteFunction write)
    {
        // The write function is set on the class and not on one storage, so it affects all saves
        // in the process while the seam lives. The destructor sets null and not the previous
        // function, so an inner seam would also end an outer one.
        Tvr::GenericStorage::SetWriteFunctionForTesting(write);
    }
    ~WriteSeam() { Tvr::GenericStorage::SetWriteFunctionForTesting(nullptr); }
};
} // namespace

TEST(StorageInterface, SanitizePathTakesOffOnlyALeadingFileScheme)
{
    const char* withScheme = "file:///Users/a/b.png";
    EXPECT_EQ(Tvr::StorageInterface::SanitizePath(withScheme), withScheme + 7);
    EXPECT_STREQ(Tvr::StorageInterface::SanitizePath(withScheme), "/Users/a/b.png");
    const char* plain = "/Users/a/b.png";
    EXPECT_EQ(Tvr::StorageInterface::SanitizePath(plain), plain);
    const char* inside = "a/file://b";
    EXPECT_EQ(Tvr::StorageInterface::SanitizePath(inside), inside);
    const char* upper = "FILE:///x";
    // The scheme is matched by exact case, so capitals count as part of an ordinary path.
    EXPECT_EQ(Tvr::StorageInterface::SanitizePath(upper), upper);
    EXPECT_STREQ(Tvr::StorageInterface::SanitizePath("file://"), "");
    EXPECT_EQ(Tvr::StorageInterface::SanitizePath(nullptr), nullptr);
}

TEST(GenericStorage, SaveLoadAndExistsOverPlainFiles)
{
    TempDir dir;
    auto storage = Create<Tvr::GenericStorage>();
    const std::string path = dir / "save.dat";
    // The explicit length of 6 is needed because the literal would otherwise end at its zero byte.
    // The line ending and the 0xff byte would show up any text conversion on the way to disk or
    // back.
    const std::string bytes("a\0b\r\n\xff", 6);

    EXPECT_TRUE(storage->Save(path.c_str(), Bytes(bytes), bytes.size()));
    EXPECT_EQ(ReadFile(path), bytes);
    EXPECT_EQ(LoadText(*storage, path.c_str()), bytes);
    EXPECT_EQ(LoadText(*storage, ("file://" + path).c_str()), bytes);

    // Save strips the scheme as well, and replaces an existing file.
    EXPECT_TRUE(storage->Save(("file://" + path).c_str(), Bytes("xy"), 2));
    EXPECT_EQ(ReadFile(path), "xy");

    // Exists tests the name as passed: the scheme is not taken off.
    EXPECT_TRUE(storage->Exists(path.c_str()));
    EXPECT_FALSE(storage->Exists(("file://" + path).c_str()));
    // A folder counts as existing, although loading one fails.
    EXPECT_TRUE(storage->Exists(dir.Path().c_str()));
    EXPECT_FALSE(storage->Exists((dir / "missing").c_str()));
    EXPECT_FALSE(storage->Exists(nullptr));

    // Paths written on Windows, with '\' between folders.
    WriteFile(dir / "Scenes/a.sne", "scene");
    const std::string windowsPath = dir.Path() + "\\Scenes\\a.sne";
    EXPECT_EQ(LoadText(*storage, windowsPath.c_str()), "scene");
    EXPECT_TRUE(storage->Exists(windowsPath.c_str()));
    // A backslash is a legal character in a POSIX file name, so without conversion this would make
    // one oddly named file beside the folder instead of a file inside it.
    EXPECT_TRUE(storage->Save((dir.Path() + "\\Scenes\\b.sne").c_str(), Bytes("b"), 1));
    EXPECT_EQ(ReadFile(dir / "Scenes/b.sne"), "b");

    // An empty file loads with size 0.
    WriteFile(dir / "empty", "");
    EXPECT_EQ(LoadText(*storage, (dir / "empty").c_str()), "");
    // The listing also shows that the saves left no temporary files in the folder.
    EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{"Scenes", "empty", "save.dat"}));
}

TEST(GenericStorage, RefusedSavesAndFailedLoadsTouchNothing)
{
    TempDir dir;
    auto storage = Create<Tvr::GenericStorage>();
    const std::string path = dir / "x.dat";

    // An empty save is refused here, whereas an output package accepts an empty member.
    EXPECT_FALSE(storage->Save(path.c_str(), Bytes("abc"), 0));
    EXPECT_FALSE(storage->Save(path.c_str(), nullptr, 3));
    EXPECT_FALSE(storage->Save(nullptr, Bytes("abc"), 3));
    EXPECT_FALSE(storage->Save((dir / "no/such/folder/x").c_str(), Bytes("abc"), 3));
    // A folder in the way is not replaced.
    fs::create_directories(dir / "folder");
    EXPECT_FALSE(storage->Save((dir / "folder").c_str(), Bytes("abc"), 3));
    // Only the folder made by the test is left: no partial file, no temporary and no parent
    // folders created for the path that lacked them.
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"folder"});

    // The outputs start with recognisable values, a pointer to a local byte and 77, so any write
    // to them by a failed load would be seen.
    uint8_t sentinel = 0;
    uint8_t* data = &sentinel;
    uint64_t size = 77;
    EXPECT_FALSE(storage->Load(path.c_str(), &data, &size));
    EXPECT_FALSE(storage->Load((dir / "folder").c_str(), &data, &size));
    EXPECT_FALSE(storage->Load(nullptr, &data, &size));
    EXPECT_FALSE(storage->Load(path.c_str(), nullptr, &size));
    EXPECT_EQ(data, &sentinel);
    EXPECT_EQ(size, 77u);
}

TEST(GenericStorage, AFailedWriteKeepsThePreviousFile)
{
    TempDir dir;
    auto storage = Create<Tvr::GenericStorage>();
    const std::string path = dir / "project.tvp";
    ASSERT_TRUE(storage->Save(path.c_str(), Bytes("old project"), 11));
    // Mode 0640 differs from the 0644 that a new file gets under the common umask, so a
    // replacement that took default permissions would be noticed below.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    {
        // The disk fills up half way through the new contents.
        WriteSeam seam([](const uint8_t* data, size_t size, std::FILE* file)
                       { return std::fwrite(data, 1, size / 2, file); });
        const std::string bigger(100000, 'n');
        EXPECT_FALSE(storage->Save(path.c_str(), Bytes(bigger), bigger.size()));
    }
    EXPECT_EQ(ReadFile(path), "old project");
    // The half-written temporary has to be gone too, not merely kept away from the real name.
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"project.tvp"});

    // A successful save keeps the file's permissions.
    EXPECT_TRUE(storage->Save(path.c_str(), Bytes("new"), 3));
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"project.tvp"});
}

// A process killed while it writes a save leaves the temporary file behind; the next start clears it, and
// only it: real saves, the temporary files of running processes and anything merely named alike stay.
TEST(GenericStorage, AbandonedTemporariesOfEndedProcessesAreRemoved)
{
    TempDir dir;
    auto storage = Create<Tvr::GenericStorage>();
    const std::string save = dir / "Quest Slot 1.save";
    ASSERT_TRUE(storage->Save(save.c_str(), Bytes("saved"), 5));

    // A child saving over it is killed half way: its write never returns.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        Tvr::GenericStorage::SetWriteFunctionForTesting(
            [](const uint8_t*, size_t, std::FILE*) -> size_t
            {
                // Waiting here holds the child inside Save, after its temporary file has been
                // opened and before it could replace the real one.
                pause();
                return 0;
            });
        storage->Save(save.c_str(), Bytes("never"), 5);
        // Leaving by _exit skips destructors. A normal return would run the child's copy of the
        // TempDir destructor and remove the folder the parent is still using.
        _exit(0);
    }
    // A temporary is named after its target, followed by \".tmp-\", the process id, a dash and a
    // number.
    const std::string prefix = "Quest Slot 1.save.tmp-" + std::to_string(child) + "-";
    std::string killed;
    // Polls for at most 1000 times 10 ms, about ten seconds. Killing the child before its file
    // appears would leave nothing to clean up.
    for (int i = 0; i < 1000 && killed.empty(); ++i)
    {
        usleep(10000);
        for (const std::string& name : Listing(dir.Path()))
        {
            // Searching backwards from position 0 can only match at the start, which makes this a
            // prefix test.
            killed = name.rfind(prefix, 0) == 0 ? dir / name : killed;
        }
    }
    // The kill comes before the assertion on the name, so a timeout does not leave a paused child
    // behind.
    kill(child, SIGKILL);
    int status = 0;
    // A killed child keeps its process id until it is waited for, so without this it could still
    // pass for a running process.
    waitpid(child, &status, 0);
    ASSERT_FALSE(killed.empty());

    // The parent process is certainly another one than this and is alive during the test, so files
    // carrying its id must stay.
    const std::string running = std::to_string(getppid());
    const std::string ended = "2147483646"; // above any process id the system hands out
    // The second name carries this process's own id. It is expected to go although the process is
    // running, since no save of its own is using that file.
    for (const std::string& name :
         {"Quest Slot 2.save.tmp-" + ended + "-7", "Quest Slot 3.save.tmp-" + std::to_string(getpid()) + "-0"})
    {
        WriteFile(dir / name, "partial");
    }
    // Each name but the first misses one condition: its process is running, the id is not a number
    // or is empty, the last number is absent or followed by a letter, or nothing stands before
    // \".tmp-\". The last two names are well formed, but belong to a folder and a link.
    const std::vector<std::string> kept = {"Quest Slot 1.save",
                                           "Quest Slot 4.save.tmp-" + running + "-0",
                                           "notes.tmp-abc-0",
                                           "notes.tmp-12",
                                           "notes.tmp-12-",
                                           "notes.tmp-12-3x",
                                           "notes.tmp--3",
                                           ".tmp-" + ended + "-0",
                                           "a folder.tmp-" + ended + "-0",
                                           "a link.tmp-" + ended + "-0"};
    for (const std::string& name : kept)
    {
        if (name.rfind("a folder", 0) == 0)
        {
            fs::create_directory(dir / name);
        }
        else if (name.rfind("a link", 0) == 0)
        {
            // The link leads to a regular file, so a check that followed links would take it for
            // an abandoned temporary.
            fs::create_symlink(save, dir / name);
        }
        else if (!fs::exists(dir / name))
        {
            // Skipping names that exist keeps the real save's contents, which are compared at the
            // end.
            WriteFile(dir / name, "keep");
        }
    }

    std::vector<std::string> removed = Tvr::GenericStorage::RemoveAbandonedTemporaries(dir.Path().c_str());
    // The order of the result is not relied on, so both sides are sorted. The entries are full
    // paths and not bare names.
    std::sort(removed.begin(), removed.end());
    std::vector<std::string> expected = {killed, dir / ("Quest Slot 2.save.tmp-" + ended + "-7"),
                                         dir / ("Quest Slot 3.save.tmp-" + std::to_string(getpid()) + "-0")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected);
    std::vector<std::string> left = Listing(dir.Path());
    std::vector<std::string> sortedKept = kept;
    std::sort(sortedKept.begin(), sortedKept.end());
    EXPECT_EQ(left, sortedKept);
    EXPECT_EQ(ReadFile(save), "saved");
    // A folder that cannot be listed gives an empty result, so a first start without a save folder
    // needs no special case.
    EXPECT_TRUE(Tvr::GenericStorage::RemoveAbandonedTemporaries((dir / "missing").c_str()).empty());
    EXPECT_TRUE(Tvr::GenericStorage::RemoveAbandonedTemporaries("").empty());
}

TEST(GenericStorage, SaveThroughASymbolicLinkReplacesItsTarget)
{
    TempDir dir;
    auto storage = Create<Tvr::GenericStorage>();
    WriteFile(dir / "real/save.dat", "old");
    fs::create_symlink(dir / "real/save.dat", dir / "link.dat");
    EXPECT_TRUE(storage->Save((dir / "link.dat").c_str(), Bytes("new"), 3));
    // Renaming a finished temporary onto the link itself would turn the link into a plain file and
    // leave the target old, so the link has to be resolved first.
    EXPECT_TRUE(fs::is_symlink(dir / "link.dat"));
    EXPECT_EQ(ReadFile(dir / "real/save.dat"), "new");
}

TEST(GenericStorage, BackgroundProtocolFromEightThreads)
{
    TempDir dir;
    auto storage = Create<Tvr::GenericStorage>();
    constexpr int kThreads = 8;
    constexpr int kFilesPerThread = 40;
    for (int t = 0; t < kThreads; ++t)
    {
        for (int i = 0; i < kFilesPerThread; ++i)
        {
            // Length and letter together identify a file: thread 2, file 4 holds \"ccccc\". A
            // result delivered to the wrong thread or name therefore shows up as wrong text.
            WriteFile(dir / ("f" + std::to_string(t) + "_" + std::to_string(i)), std::string(i + 1, char('a' + t)));
        }
    }
    // The threads only count failures, and the single check follows after all of them have been
    // joined.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kFilesPerThread; ++i)
                {
                    const std::string name = dir / ("f" + std::to_string(t) + "_" + std::to_string(i));
                    const std::string missing = name + ".missing";
                    storage->StartLoad(name.c_str());
                    storage->StartLoad(missing.c_str());

                    uint8_t* data = nullptr;
                    uint64_t size = 0;
                    // There is no polling after StartLoad: these queries must already give the
                    // final outcome. LoadError is asked first, because LoadComplete is also true
                    // for a load that failed.
                    if (storage->LoadError(name.c_str()) || !storage->LoadComplete(name.c_str(), &data, &size) ||
                        std::string(reinterpret_cast<char*>(data), size) != std::string(i + 1, char('a' + t)))
                    {
                        ++failures;
                    }
                    // Passing false ends the record but leaves the buffer with this thread, which
                    // frees it on the next line.
                    storage->CompleteLoad(name.c_str(), false);
                    delete[] data;

                    uint8_t* none = nullptr;
                    // Starting from 5 shows that LoadComplete overwrites the size with 0 for a
                    // failed load, unlike Load, which leaves its outputs alone.
                    uint64_t noSize = 5;
                    if (!storage->LoadError(missing.c_str()) ||
                        !storage->LoadComplete(missing.c_str(), &none, &noSize) || none != nullptr || noSize != 0)
                    {
                        ++failures;
                    }
                    storage->CompleteLoad(missing.c_str(), true);
                    // The record is gone: nothing to report any more.
                    if (storage->LoadError(missing.c_str()) || storage->LoadComplete(name.c_str(), &data, &size))
                    {
                        ++failures;
                    }
                }
            });
    }
    for (auto& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
}

TEST(GenericStorage, CompleteLoadFreesOnlyWhenAsked)
{
    // Run under AddressSanitizer: a missed free is a leak report, a wrong one a double free.
    TempDir dir;
    WriteFile(dir / "a", "abc");
    auto storage = Create<Tvr::GenericStorage>();
    storage->StartLoad((dir / "a").c_str());
    // The buffer was never asked for here, so only the storage knows it and has to free it.
    storage->CompleteLoad((dir / "a").c_str(), true);

    storage->StartLoad((dir / "a").c_str());
    uint8_t* data = nullptr;
    uint64_t size = 0;
    ASSERT_TRUE(storage->LoadComplete((dir / "a").c_str(), &data, &size));
    storage->CompleteLoad((dir / "a").c_str(), false);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "abc");
    delete[] data;

    // A record never completed is freed with the storage.
    storage->StartLoad((dir / "a").c_str());
    // A name without a record is neither complete nor in error, and completing it does nothing.
    // The record started just above stays open on purpose until the storage goes.
    EXPECT_FALSE(storage->LoadComplete("never started", &data, &size));
    EXPECT_FALSE(storage->LoadError("never started"));
    storage->CompleteLoad("never started", true);
}

TEST(PackageStorage, LoadsMembersByExactNameFromFileAndBuffer)
{
    TempDir dir;
    const std::string packagePath = dir / "data.tvk";
    // 3000 bytes fill six tar records, the last one partly, so the load has to go past a single
    // record and leave out the padding.
    const std::string image(3000, '\x7f');
    const std::string package = MakePackage({{"project.tvp", "first"},
                                             {"Scenes/a.sne", "scene a"},
                                             {"Images/i.png", image},
                                             {"empty.txt", ""},
                                             {"project.tvp", "second"}},
                                            packagePath);

    auto fromFile = Create<Tvr::PackageStorage>();
    auto fromBuffer = Create<Tvr::PackageStorage>();
    EXPECT_FALSE(fromFile->PackageLoaded());
    ASSERT_TRUE(fromFile->AddSourcePackage(packagePath.c_str()));
    ASSERT_TRUE(fromBuffer->AddSourcePackageFromBuffer(package.data(), package.size()));

    for (Tvr::PackageStorage* storage : {fromFile.Get(), fromBuffer.Get()})
    {
        EXPECT_TRUE(storage->PackageLoaded());
        // The name was packed twice and the later member wins, as when files are appended to a tar
        // archive.
        EXPECT_EQ(LoadText(*storage, "project.tvp"), "second");
        EXPECT_EQ(LoadText(*storage, "Scenes/a.sne"), "scene a");
        EXPECT_EQ(LoadText(*storage, "Images/i.png"), image);
        EXPECT_EQ(LoadText(*storage, "empty.txt"), "");
        // Member names are compared byte for byte. Case, a leading \"./\" or slash, the file
        // scheme, a backslash, a trailing space and a bare folder name each make a different name,
        // although GenericStorage accepts the scheme and backslashes.
        for (const char* near : {"scenes/a.sne", "./Scenes/a.sne", "/Scenes/a.sne", "file://Scenes/a.sne",
                                 "Scenes\\a.sne", "Scenes/a.sne ", "Scenes"})
        {
            EXPECT_FALSE(storage->Exists(near)) << near;
            EXPECT_EQ(LoadText(*storage, near), "<fail>") << near;
        }
        EXPECT_TRUE(storage->Exists("Scenes/a.sne"));

        // The background protocol reads through the package.
        storage->StartLoad("Scenes/a.sne");
        storage->StartLoad("nothing");
        uint8_t* data = nullptr;
        uint64_t size = 0;
        EXPECT_FALSE(storage->LoadError("Scenes/a.sne"));
        // The background calls hand out the same member bytes, and the buffer is again the
        // caller's after CompleteLoad with false.
        ASSERT_TRUE(storage->LoadComplete("Scenes/a.sne", &data, &size));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "scene a");
        storage->CompleteLoad("Scenes/a.sne", false);
        delete[] data;
        EXPECT_TRUE(storage->LoadError("nothing"));
        storage->CompleteLoad("nothing", true);
    }
}

TEST(PackageStorage, MappedMembersMatchTheirLoadsAndOutliveTheStorage)
{
    TempDir dir;
    const std::string packagePath = dir / "data.tvk";
    // The font's data starts at byte 1536, after the first header, its padded data and the second
    // header. A file mapping has to begin on a page boundary, so the returned pointer must lie
    // inside the mapping and not at its start.
    const std::string font(70000, '\x5a');
    const std::string package =
        MakePackage({{"a.txt", "alpha"}, {"fonts/big.ttf", font}, {"empty.txt", ""}}, packagePath);

    auto storage = Create<Tvr::PackageStorage>();
    ASSERT_TRUE(storage->AddSourcePackage(packagePath.c_str()));
    uint64_t size = 0;
    std::shared_ptr<const uint8_t> small = storage->Map("a.txt", &size);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(small.get()), size), "alpha");
    std::shared_ptr<const uint8_t> big = storage->Map("fonts/big.ttf", &size);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(size, font.size());
    EXPECT_EQ(LoadText(*storage, "fonts/big.ttf"), std::string(reinterpret_cast<const char*>(big.get()), size));
    // Nothing to map: no member, an empty one, a name that leaves the package folder.
    for (const char* name : {"missing", "empty.txt", "../a.txt", "/a.txt"})
    {
        // A refused Map returns null and leaves the size as it was, here 7.
        uint64_t untouched = 7;
        EXPECT_EQ(storage->Map(name, &untouched), nullptr) << name;
        EXPECT_EQ(untouched, 7u) << name;
    }

    // The bytes stay readable after the source is replaced and the storage is gone.
    MakePackage({{"b.txt", "beta"}}, dir / "other.tvk");
    ASSERT_TRUE(storage->AddSourcePackage((dir / "other.tvk").c_str()));
    storage.Clear();
    // The length is written out because the shared size variable now holds the font's. Only the
    // two shared pointers keep these bytes alive at this point.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(small.get()), 5), "alpha");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(big.get()), font.size()), font);

    // A package in memory, a member cut short and a plain-file storage load the usual way instead.
    auto fromBuffer = Create<Tvr::PackageStorage>();
    ASSERT_TRUE(fromBuffer->AddSourcePackageFromBuffer(package.data(), package.size()));
    EXPECT_EQ(fromBuffer->Map("a.txt", &size), nullptr);
    std::string cut = package;
    // The cut keeps both headers, all of a.txt and 2000 of the font's 70000 bytes. The whole
    // member can still be mapped, while the short one must not be, because reading past its end
    // would leave the file.
    cut.resize(512 + 512 + 512 + 2000);
    WriteFile(dir / "cut.tvk", cut);
    auto fromCut = Create<Tvr::PackageStorage>();
    ASSERT_TRUE(fromCut->AddSourcePackage((dir / "cut.tvk").c_str()));
    EXPECT_NE(fromCut->Map("a.txt", &size), nullptr);
    EXPECT_EQ(fromCut->Map("fonts/big.ttf", &size), nullptr);
    auto plain = Create<Tvr::GenericStorage>();
    // The file exists and is readable, yet plain storage still returns null, so callers need Load
    // as their second way.
    EXPECT_EQ(plain->Map(packagePath.c_str(), &size), nullptr);
}

TEST(PackageStorage, AFailedOpenLeavesNoPackage)
{
    TempDir dir;
    const std::string packagePath = dir / "data.tvk";
    MakePackage({{"a.txt", "a"}}, packagePath);
    // Four full records of the letter g are long enough to be read as headers but do not form a
    // valid one.
    WriteFile(dir / "garbage.tvk", std::string(2048, 'g'));
    // Nothing ever writes to it: opening it for reading must not wait for a writer.
    ASSERT_EQ(mkfifo((dir / "fifo.tvk").c_str(), 0600), 0);

    auto storage = Create<Tvr::PackageStorage>();
    for (const std::string& bad : {dir / "missing.tvk", dir / "garbage.tvk", dir.Path(), dir / "fifo.tvk"})
    {
        // The good package is opened again in each round, so each bad path is seen to drop a
        // package that was really loaded. A new source replaces the old one even when opening it
        // fails.
        ASSERT_TRUE(storage->AddSourcePackage(packagePath.c_str()));
        EXPECT_TRUE(storage->Exists("a.txt"));
        EXPECT_FALSE(storage->AddSourcePackage(bad.c_str())) << bad;
        EXPECT_FALSE(storage->PackageLoaded());
        EXPECT_FALSE(storage->Exists("a.txt"));
        EXPECT_EQ(LoadText(*storage, "a.txt"), "<fail>");
    }
    ASSERT_TRUE(storage->AddSourcePackage(packagePath.c_str()));
    EXPECT_FALSE(storage->AddSourcePackageFromBuffer(nullptr, 100));
    EXPECT_FALSE(storage->PackageLoaded());
    // Two zero records are just the end marker of a tar archive. A package without any member
    // counts as a failed open.
    const std::string zeros(1024, '\0');
    EXPECT_FALSE(storage->AddSourcePackageFromBuffer(zeros.data(), zeros.size()));
    EXPECT_FALSE(storage->AddSourcePackage(nullptr));
}

// A package cut short still opens with what could be read, and says so once, naming the package: the game
// goes on without the rest, and the host can tell that something was missing.
TEST(PackageStorage, ADamagedPackageIsReportedByName)
{
    TempDir dir;
    const std::string packagePath = dir / "data.tvk";
    std::string package = MakePackage({{"whole.txt", "whole"}, {"cut.bin", std::string(5000, 'c')}}, packagePath);
    auto storage = Create<Tvr::PackageStorage>();
    {
        Tvr::Test::LogCapture log;
        // The problem counter is shared by the whole process, so only its change is compared and
        // not its value.
        const uint64_t before = Tvr::GetFileProblemCount();
        ASSERT_TRUE(storage->AddSourcePackage(packagePath.c_str()));
        EXPECT_TRUE(log.Messages().empty());
        EXPECT_EQ(Tvr::GetFileProblemCount(), before);
    }
    package.resize(package.size() / 2);
    // The package was 7680 bytes: two headers, 512 and 5120 bytes of padded data and a 1024-byte
    // end marker. Half of it, 3840, ends inside cut.bin, with 2304 of its 5000 bytes left.
    WriteFile(packagePath, package);
    Tvr::Test::LogCapture log;
    const uint64_t before = Tvr::GetFileProblemCount();
    ASSERT_TRUE(storage->AddSourcePackage(packagePath.c_str()));
    EXPECT_TRUE(log.Contains("Package " + packagePath + " is damaged: it is cut short inside \"cut.bin\""));
    EXPECT_EQ(Tvr::GetFileProblemCount(), before + 1);
    EXPECT_EQ(LoadText(*storage, "whole.txt"), "whole");
    // The partial bytes are not handed out: the member fails as a whole.
    EXPECT_EQ(LoadText(*storage, "cut.bin"), "<fail>");
}

TEST(PackageStorage, AMemberShorterThanItsHeaderGivesNoBuffer)
{
    TempDir dir;
    const std::string packagePath = dir / "data.tvk";
    std::string package = MakePackage({{"whole.txt", "whole"}, {"cut.bin", std::string(5000, 'c')}}, packagePath);
    // Cut the package in the middle of the second member's data.
    package.resize(512 + 512 + 512 + 2000);
    // The header of cut.bin still promises 5000 bytes, but only 2000 follow. Both sources have to
    // compare the promise with what is really there before giving out a buffer.
    WriteFile(packagePath, package);

    auto fromFile = Create<Tvr::PackageStorage>();
    auto fromBuffer = Create<Tvr::PackageStorage>();
    ASSERT_TRUE(fromFile->AddSourcePackage(packagePath.c_str()));
    ASSERT_TRUE(fromBuffer->AddSourcePackageFromBuffer(package.data(), package.size()));
    for (Tvr::PackageStorage* storage : {fromFile.Get(), fromBuffer.Get()})
    {
        EXPECT_EQ(LoadText(*storage, "whole.txt"), "whole");
        uint8_t sentinel = 0;
        uint8_t* data = &sentinel;
        uint64_t size = 9;
        EXPECT_FALSE(storage->Load("cut.bin", &data, &size));
        EXPECT_EQ(data, &sentinel);
        EXPECT_EQ(size, 9u);
        storage->StartLoad("cut.bin");
        // The background route has to report the same short member as an error instead of
        // completing it with fewer bytes.
        EXPECT_TRUE(storage->LoadError("cut.bin"));
        storage->CompleteLoad("cut.bin", true);
    }
}

TEST(PackageStorage, WritesAPackageThatReadsBack)
{
    TempDir dir;
    const std::string outputPath = dir / "export.tvk";
    auto writer = Create<Tvr::PackageStorage>();
    EXPECT_FALSE(writer->OutputPackageOpened());
    // Saving needs an open output package. The failed open on the next line does not count as one
    // either, since its parent folder does not exist.
    EXPECT_FALSE(writer->Save("early.txt", Bytes("x"), 1));
    EXPECT_FALSE(writer->SetOutputPackage((dir / "no/such/folder/x.tvk").c_str()));
    ASSERT_TRUE(writer->SetOutputPackage(outputPath.c_str()));
    EXPECT_TRUE(writer->OutputPackageOpened());

    const std::string big(1300, 'b');
    EXPECT_TRUE(writer->Save("project.tvp", Bytes("project"), 7));
    // Known at once, before the package is committed.
    EXPECT_TRUE(writer->Exists("project.tvp"));
    EXPECT_FALSE(writer->Exists("Project.tvp"));
    EXPECT_TRUE(writer->Save("Images/big.png", Bytes(big), big.size()));
    // An empty member is a header without data, so it adds 512 bytes to the package.
    EXPECT_TRUE(writer->Save("empty.txt", Bytes(""), 0));
    writer->CommitToDisk();
    EXPECT_FALSE(writer->OutputPackageOpened());
    // Three headers, the data padded to 512 bytes, and the end marker of two zero records.
    constexpr uintmax_t kPackageSize = 512 + 512 + 512 + 1536 + 512 + 1024;
    // The sum is 4608. The seven bytes of \"project\" take a full record, and the 1300 bytes of
    // the image round up to three records, 1536.
    EXPECT_EQ(fs::file_size(outputPath), kPackageSize);
    EXPECT_EQ(ReadFile(outputPath).substr(kPackageSize - 1024), std::string(1024, '\0'));
    EXPECT_FALSE(writer->Save("late.txt", Bytes("x"), 1));
    writer->CommitToDisk();
    // A second commit with no package open must not append another end marker, so the size stays
    // the same.
    EXPECT_EQ(fs::file_size(outputPath), kPackageSize);

    auto reader = Create<Tvr::PackageStorage>();
    ASSERT_TRUE(reader->AddSourcePackage(outputPath.c_str()));
    EXPECT_EQ(LoadText(*reader, "project.tvp"), "project");
    EXPECT_EQ(LoadText(*reader, "Images/big.png"), big);
    EXPECT_EQ(LoadText(*reader, "empty.txt"), "");
}

TEST(PackageStorage, ReleasingTheLastReferenceCommitsTheOutput)
{
    TempDir dir;
    const std::string outputPath = dir / "export.tvk";
    {
        auto writer = Create<Tvr::PackageStorage>();
        ASSERT_TRUE(writer->SetOutputPackage(outputPath.c_str()));
        ASSERT_TRUE(writer->Save("a.txt", Bytes("a"), 1));
    }
    // Nobody called CommitToDisk: leaving the block cleared the last handle, and that wrote the
    // end marker. The size is one header, one data record and 1024 zero bytes, 2048 in all.
    EXPECT_EQ(fs::file_size(outputPath), 512u + 512u + 1024u);
    const std::string bytes = ReadFile(outputPath);
    EXPECT_EQ(bytes.substr(1024), std::string(1024, '\0'));

    // A second SetOutputPackage finishes the first package too.
    auto writer = Create<Tvr::PackageStorage>();
    ASSERT_TRUE(writer->SetOutputPackage((dir / "one.tvk").c_str()));
    ASSERT_TRUE(writer->Save("one", Bytes("1"), 1));
    ASSERT_TRUE(writer->SetOutputPackage((dir / "two.tvk").c_str()));
    // The names known from saving belong to the current output package and are forgotten when it
    // changes.
    EXPECT_FALSE(writer->Exists("one"));
    // This is measured while the writer still has the second package open, so the switch itself
    // must have finished the first file.
    EXPECT_EQ(fs::file_size(dir / "one.tvk"), 512u + 512u + 1024u);
}

TEST(PackageStorage, NamesThatWouldLeaveThePackageFolderAreRefused)
{
    TempDir dir;
    const std::string packagePath = dir / "data.tvk";
    const std::string package = MakePackage(
        {{"../outside.txt", "x"}, {"/etc/passwd", "x"}, {"a/../../b", "x"}, {"ok..txt", "fine"}}, packagePath);
    auto storage = Create<Tvr::PackageStorage>();
    // The package opens although three of its names are refused. Those members are treated as
    // absent, and the others stay usable.
    ASSERT_TRUE(storage->AddSourcePackageFromBuffer(package.data(), package.size()));
    for (const char* name : {"../outside.txt", "/etc/passwd", "a/../../b"})
    {
        EXPECT_FALSE(storage->Exists(name)) << name;
        EXPECT_EQ(LoadText(*storage, name), "<fail>") << name;
    }
    // Two dots matter only when they are a whole path segment, so they are allowed inside a name.
    EXPECT_EQ(LoadText(*storage, "ok..txt"), "fine");

    ASSERT_TRUE(storage->SetOutputPackage((dir / "out.tvk").c_str()));
    // The names cover a parent step at the start, alone and in the middle, absolute paths with
    // either slash, a drive letter, a parent step between backslashes and the empty name.
    for (const char* name : {"../x", "..", "a/../../x", "/abs", "\\abs", "C:/x", "a\\..\\x", ""})
    {
        EXPECT_FALSE(storage->Save(name, Bytes("x"), 1)) << name;
    }
    EXPECT_TRUE(storage->Save("..a/b..", Bytes("x"), 1));
    storage->CommitToDisk();
    // The size leaves room for one member only, so the refused saves wrote nothing, not even a
    // header.
    EXPECT_EQ(fs::file_size(dir / "out.tvk"), 512u + 512u + 1024u);

    EXPECT_TRUE(Tvr::PackageStorage::IsSafeMemberName("Scenes/a.sne"));
    EXPECT_FALSE(Tvr::PackageStorage::IsSafeMemberName("Scenes/.."));
}

TEST(PackageStorage, ConcurrentLoadsOfDifferentMembers)
{
    TempDir dir;
    std::vector<std::pair<std::string, std::string>> members;
    for (int i = 0; i < 64; ++i)
    {
        // Sizes run from 100 to 2431 bytes. Letters repeat after 26 members but lengths do not: m0
        // and m26 are both filled with A, with 100 and 1062 bytes, so mixed-up data cannot pass.
        members.emplace_back("m" + std::to_string(i), std::string(100 + i * 37, char('A' + i % 26)));
    }
    MakePackage(members, dir / "data.tvk");
    auto storage = Create<Tvr::PackageStorage>();
    ASSERT_TRUE(storage->AddSourcePackage((dir / "data.tvk").c_str()));
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (int round = 0; round < 4; ++round)
                {
                    // Thread t takes members t, t + 8, t + 16 and so on, eight in all. No two
                    // threads use the same name, so what they share is the storage and its one
                    // package. The four rounds reuse names whose records were ended before.
                    for (int i = t; i < 64; i += 8)
                    {
                        // The pointer stays valid because the member list is not changed while the
                        // threads run.
                        const char* name = members[i].first.c_str();
                        storage->StartLoad(name);
                        uint8_t* data = nullptr;
                        uint64_t size = 0;
                        if (storage->LoadError(name) || !storage->LoadComplete(name, &data, &size) ||
                            std::string(reinterpret_cast<char*>(data), size) != members[i].second ||
                            !storage->Exists(name))
                        {
                            ++failures;
                        }
                        storage->CompleteLoad(name, false);
                        delete[] data;
                    }
                }
            });
    }
    for (auto& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
}
