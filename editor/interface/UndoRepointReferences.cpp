// [SECTION] Changes and the project's files
// [SECTION] Archives rewritten entry by entry
// [SECTION] The open scene's live references
// [SECTION] The record
#include "editor/interface/UndoRepointReferences.h"

#include "editor/interface/EditorInterface.h"
#include "editor/interface/InterfaceInternal.h"
#include "editor/undo/UndoProject.h"
#include "engine/app/AppRoot.h"
#include "engine/app/FileProblems.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AudioSetAsset.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Archive.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/data/ListDatabase.h"
#include "engine/data/TextDatabase.h"
#include "engine/data/TextDatabaseManager.h"
#include "engine/game/Project.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SnippetAsset.h"
#include "engine/sequence/Action.h"
#include "engine/sequence/ActionSequence.h"
#include "engine/sequence/KindSettings.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <system_error>

namespace Tvr
{
namespace
{
namespace fs = std::filesystem;

// Files larger than this are not read for their references (no scene, snippet or audio set comes near it).
constexpr uintmax_t kLargestFile = 64u << 20;
// A project's folders are walked no deeper than this.
constexpr int kDeepestFolder = 32;

FileMoveHost sHost;
std::string sWarning;
std::vector<ProjectFileMove> sMoves;

// What files that could not be rewritten still wait for, in the order the changes were made.
std::vector<ReferenceChange> sPending;

Handle<AssetDatabase> Assets()
{
    Handle<AppRoot> root = EditorRoot();
    return root.Valid() ? root->GetAssetDatabase() : Handle<AssetDatabase>();
}

// The project folder (absolute, normalised); empty without a project: nothing on disk is then rewritten.
fs::path ProjectFolderPath()
{
    Handle<AssetDatabase> assets = Assets();
    if (!assets.Valid() || assets->GetAssetDirectory()[0] == '\0')
    {
        return {};
    }
    const fs::path folder(assets->GetAssetDirectory());
    return folder.is_absolute() ? folder.lexically_normal() : fs::path();
}

int Pool()
{
    Handle<AppRoot> root = EditorRoot();
    return root.Valid() ? root->GetPool() : 0;
}

// [SECTION] Changes and the project's files

std::string ApplyAll(const std::vector<ReferenceChange>& changes, ReferenceKind kind, const std::string& text)
{
    std::string current = text;
    bool changed = false;
    for (const ReferenceChange& change : changes)
    {
        if (change.kind != kind)
        {
            continue;
        }
        const std::string next = change.Apply(current);
        if (!next.empty())
        {
            current = next;
            changed = true;
        }
    }
    return changed && current != text ? current : std::string();
}

bool ReadBytes(const fs::path& path, std::string& bytes)
{
    std::error_code error;
    const uintmax_t size = fs::file_size(path, error);
    if (error || size > kLargestFile)
    {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.good() || in.eof();
}

// Why a file of the project is not to be written over; empty when it may be. Writing puts a new file in its
// place, which would replace a symbolic link with a copy (its target left naming the old paths) and make a
// read-only file writable again: both are left as they are, even where the folder would allow it.
std::string WhyNotWritable(const fs::path& path)
{
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(path, error)))
    {
        return "it is a symbolic link";
    }
    const fs::perms permissions = fs::status(path, error).permissions();
    const fs::perms writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if (error || (permissions & writable) == fs::perms::none || access(path.c_str(), W_OK) != 0)
    {
        return "it is read-only";
    }
    return std::string();
}

// Written beside the file and then put in its place, so that the file is never half written; the new file
// keeps the old one's permissions. A file WhyNotWritable refuses is not written.
bool WriteBytes(const fs::path& path, const std::string& bytes)
{
    if (!WhyNotWritable(path).empty())
    {
        return false;
    }
    const fs::path temporary = path.string() + ".repoint-" + std::to_string(getpid());
    std::error_code error;
    const fs::perms permissions = fs::status(path, error).permissions();
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out.good())
        {
            fs::remove(temporary, error);
            return false;
        }
    }
    fs::permissions(temporary, permissions, error);
    fs::rename(temporary, path, error);
    if (error)
    {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

std::string Lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

enum class FileKind
{
    Other,
    // Scenes and snippets: archives of game objects.
    Objects,
    AudioSet,
    // Its source pictures' paths, read again by a rebuild.
    Flipbook,
    // A text file other than a text database (a dialog script): its markup names keys and sounds.
    Script,
    // A list's text or CSV file: its cells may name files and keys.
    ListFile,
};

// The entry of a flipbook's file that names one of its source pictures.
constexpr int32_t kFlipbookSourceTag = MakeTypeID("APID");

FileKind KindOfFile(const fs::path& path)
{
    const std::string extension = Lowered(path.extension().string());
    if (extension == ".sne" || extension == ".snip")
    {
        return FileKind::Objects;
    }
    if (extension == ".flip")
    {
        return FileKind::Flipbook;
    }
    if (extension == ".csv")
    {
        return FileKind::ListFile;
    }
    // The text databases are rewritten through the databases the editor holds.
    if (extension == ".txt" && path.filename().string().rfind("Text Database", 0) != 0)
    {
        return FileKind::Script;
    }
    return extension == ".aset" ? FileKind::AudioSet : FileKind::Other;
}

// Every scene, snippet, audio set, flipbook, dialog script and list file of the project, in path order.
std::vector<fs::path> ReferringFiles(const fs::path& project)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(project, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
    {
        if (it.depth() >= kDeepestFolder)
        {
            it.disable_recursion_pending();
        }
        if (it->is_regular_file(error) && KindOfFile(it->path()) != FileKind::Other)
        {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// How a list cell or a reference names a text by its key.
const std::string kKeyPrefix = "text:";

// A list cell's text after the changes: a file's path, or a text key as "text:<key>"; empty when unchanged.
std::string RepointedCell(const std::vector<ReferenceChange>& changes, const std::string& text)
{
    if (text.compare(0, kKeyPrefix.size(), kKeyPrefix) == 0)
    {
        const std::string key = ApplyAll(changes, ReferenceKind::TextKey, text.substr(kKeyPrefix.size()));
        return key.empty() ? std::string() : kKeyPrefix + key;
    }
    return ApplyAll(changes, ReferenceKind::FilePath, text);
}

// The length of the quote that begins at i: the straight quotes and the curly double quotes (U+201C, U+201D)
// the text reader takes; 0 for any other byte.
size_t QuoteLength(const std::string& text, size_t i)
{
    if (text[i] == '"' || text[i] == '\'')
    {
        return 1;
    }
    const bool curly = text.compare(i, 3, "\xE2\x80\x9C") == 0 || text.compare(i, 3, "\xE2\x80\x9D") == 0;
    return curly ? 3 : 0;
}

// The text with the markup commands that name what changed rewritten: a reference to another text by its key
// (<ref Key>, <ref="text:Key">, <ref=“Two Words”>) and a page's voice-over sound (<p vo=Voice/a.wav>); empty
// when nothing changed. The words are read as the text reader reads them (TextMarkup::ParseCommand): split at
// white space and '=', a quote after an '=' opening a word that holds white space, any other quote dropped; a
// command word is matched whole, ignoring ASCII case.
std::string RepointedMarkup(const std::vector<ReferenceChange>& changes, const std::string& text)
{
    struct Word
    {
        size_t start = 0;
        size_t end = 0;
        std::string text;
        bool quoted = false;
        // A quote here would open a word (an '=' came before it).
        bool quotable = false;
    };
    struct Replacement
    {
        size_t start = 0;
        size_t end = 0;
        std::string text;
    };
    // Replacements from the end backwards, so that earlier offsets stay where they are.
    std::vector<Replacement> replacements;
    for (size_t open = text.find('<'); open != std::string::npos; open = text.find('<', open + 1))
    {
        const size_t close = text.find('>', open + 1);
        if (close == std::string::npos)
        {
            break;
        }
        std::vector<Word> words;
        Word current;
        bool inQuote = false;
        bool quotingAllowed = false;
        const auto finish = [&](size_t at, size_t next)
        {
            if (!current.text.empty())
            {
                current.end = at;
                words.push_back(current);
            }
            current = Word{next, next, std::string(), inQuote, quotingAllowed};
        };
        current.start = open + 1;
        for (size_t i = open + 1; i < close;)
        {
            if (const size_t quote = QuoteLength(text, i); quote > 0)
            {
                if (quotingAllowed)
                {
                    inQuote = !inQuote;
                    quotingAllowed = inQuote;
                    finish(i, i + quote);
                }
                i += quote;
                continue;
            }
            const char c = text[i];
            if (c == '=')
            {
                quotingAllowed = true;
                finish(i, i + 1);
                ++i;
                continue;
            }
            if (inQuote || !std::isspace(static_cast<unsigned char>(c)))
            {
                if (current.text.empty() && !current.quoted)
                {
                    current.start = i;
                }
                current.text += c;
                ++i;
                continue;
            }
            finish(i, i + 1);
            ++i;
        }
        finish(close, close);
        const auto is = [&](size_t n, const char* keyword)
        { return StringObject::EqualTextsIgnoreCase(words[n].text, keyword); };
        // A new name with white space, '=' or '>' in it is quoted, as the editor writes references; where no
        // '=' comes before it (<ref Key>), one is written too: the reader takes a quote only after an '='.
        const auto replace = [&](size_t n, const std::string& after)
        {
            const Word& place = words[n];
            if (place.quoted || after.find_first_of(" \t\r\n=>") == std::string::npos)
            {
                replacements.push_back({place.start, place.end, after});
                return;
            }
            if (place.quotable)
            {
                replacements.push_back({place.start, place.end, "\"" + after + "\""});
                return;
            }
            replacements.push_back({words[n - 1].end, place.end, "=\"" + after + "\""});
        };
        if (words.size() >= 2 && is(0, "ref"))
        {
            // A plain name is a key as well: the text box shows the text stored under what the name gives.
            const std::string& name = words[1].text;
            const bool prefixed = name.compare(0, kKeyPrefix.size(), kKeyPrefix) == 0;
            const std::string key =
                ApplyAll(changes, ReferenceKind::TextKey, prefixed ? name.substr(kKeyPrefix.size()) : name);
            if (!key.empty())
            {
                replace(1, prefixed ? kKeyPrefix + key : key);
            }
        }
        else if (words.size() >= 3 && is(0, "p") && is(1, "vo"))
        {
            if (const std::string path = ApplyAll(changes, ReferenceKind::FilePath, words[2].text); !path.empty())
            {
                replace(2, path);
            }
        }
        open = close;
    }
    if (replacements.empty())
    {
        return {};
    }
    std::string result = text;
    for (auto it = replacements.rbegin(); it != replacements.rend(); ++it)
    {
        result.replace(it->start, it->end - it->start, it->text);
    }
    return result;
}

// A list file's text with the cells that name what changed rewritten, read as a list reads it (fields split at
// commas outside quotes and at line ends, a doubled quote inside quotes standing for one); every other byte
// stays as it is. Empty when nothing changed.
std::string RepointedListFile(const std::vector<ReferenceChange>& changes, const std::string& text)
{
    std::vector<std::pair<std::pair<size_t, size_t>, std::string>> replacements;
    std::string value;
    bool quoted = false;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
    {
        const char c = i < text.size() ? text[i] : '\n';
        if (c == '"')
        {
            if (quoted && i + 1 < text.size() && text[i + 1] == '"')
            {
                value += '"';
                ++i;
            }
            else
            {
                quoted = !quoted;
            }
            continue;
        }
        const bool lineEnd = c == '\r' || c == '\n';
        if ((c == ',' && !quoted) || lineEnd)
        {
            if (const std::string after = value.empty() ? std::string() : RepointedCell(changes, value); !after.empty())
            {
                std::string raw = after;
                if (after.find_first_of(",\"\r\n") != std::string::npos)
                {
                    raw.clear();
                    for (const char a : after)
                    {
                        raw += a == '"' ? std::string("\"\"") : std::string(1, a);
                    }
                    raw = "\"" + raw + "\"";
                }
                replacements.push_back({{start, std::min(i, text.size())}, raw});
            }
            value.clear();
            start = i + 1;
            quoted = quoted && !lineEnd;
            continue;
        }
        value += c;
    }
    if (replacements.empty())
    {
        return {};
    }
    std::string result = text;
    for (auto it = replacements.rbegin(); it != replacements.rend(); ++it)
    {
        result.replace(it->first.first, it->first.second - it->first.first, it->second);
    }
    return result;
}

// [SECTION] Archives rewritten entry by entry

// A copy of the archive whose entries at the given indexes hold the new texts in place of the old ones:
// whatever the old blob held after its text's NUL stays after the new one, and a text stored without a
// NUL is stored without one.
Handle<Archive> CopyWithTexts(const Archive& source, const std::map<int, std::string>& texts, int pool)
{
    Handle<Archive> copy(ObjectTracker::CreateObject<Archive>(pool));
    const int count = source.GetEntryCount();
    for (int i = 0; i < count; ++i)
    {
        const auto* data = static_cast<const char*>(source.Get(i));
        const size_t size = static_cast<size_t>(source.GetLength(i));
        const auto text = texts.find(i);
        if (text == texts.end())
        {
            copy->Add(source.GetType(i), source.GetParent(i), data, size, true);
            continue;
        }
        const char* end = data != nullptr ? static_cast<const char*>(std::memchr(data, 0, size)) : nullptr;
        std::string blob = text->second;
        if (end != nullptr)
        {
            blob.append(end, data + size);
        }
        copy->Add(source.GetType(i), source.GetParent(i), blob.data(), blob.size(), true);
    }
    return copy;
}

std::string Encoded(const Handle<Archive>& archive)
{
    unsigned char* data = nullptr;
    size_t size = 0;
    archive->EncodeBuffer(&data, size);
    std::string bytes(reinterpret_cast<const char*>(data), data != nullptr ? size : 0);
    delete[] data;
    return bytes;
}

// The archive of the bytes; empty when they are not one whole archive (a damaged file is never rewritten
// from the part that could be read).
Handle<Archive> Decoded(const std::string& bytes, int pool)
{
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(pool));
    auto* copy = new unsigned char[bytes.size() + 1];
    std::memcpy(copy, bytes.data(), bytes.size());
    return archive->DecodeBuffer(copy, bytes.size()) ? archive : Handle<Archive>();
}

enum class Rewrite
{
    Unchanged,
    Changed,
    Unreadable,
};

// The file's bytes with its references changed, for a scene or snippet (through the kinds' lists and its
// lists' cells and links), an audio set (its sound paths), a flipbook (its source pictures) or a dialog
// script (its markup).
Rewrite RewriteReferences(const std::string& bytes, FileKind kind, const std::vector<ReferenceChange>& changes,
                          std::string& out)
{
    if (kind == FileKind::Script || kind == FileKind::ListFile)
    {
        out = kind == FileKind::Script ? RepointedMarkup(changes, bytes) : RepointedListFile(changes, bytes);
        return out.empty() ? Rewrite::Unchanged : Rewrite::Changed;
    }
    const int pool = Pool();
    Handle<Archive> archive = Decoded(bytes, pool);
    if (!archive.Valid())
    {
        return Rewrite::Unreadable;
    }
    std::map<int, std::string> texts;
    if (kind == FileKind::AudioSet || kind == FileKind::Flipbook)
    {
        const int32_t tag = kind == FileKind::AudioSet ? AudioSetAsset::kTagSoundPath : kFlipbookSourceTag;
        for (int i = 0; i < archive->GetEntryCount(); ++i)
        {
            std::string path;
            if (archive->GetType(i) == tag && archive->ReadString(i, path))
            {
                if (const std::string moved = ApplyAll(changes, ReferenceKind::FilePath, path); !moved.empty())
                {
                    texts[i] = moved;
                }
            }
        }
    }
    else
    {
        for (const ArchiveReference& reference : CollectArchiveReferences(*archive, pool))
        {
            const std::string moved = ApplyAll(changes, reference.reference->kind, reference.text);
            if (!moved.empty())
            {
                texts[reference.index] = moved;
            }
        }
        for (const ArchiveListText& cell : CollectArchiveListTexts(*archive))
        {
            const std::string moved =
                cell.link ? ApplyAll(changes, ReferenceKind::FilePath, cell.text) : RepointedCell(changes, cell.text);
            if (!moved.empty())
            {
                texts[cell.index] = moved;
            }
        }
    }
    if (texts.empty())
    {
        return Rewrite::Unchanged;
    }
    out = Encoded(CopyWithTexts(*archive, texts, pool));
    return Rewrite::Changed;
}

// The files lists are linked to (relative paths), as the scenes and snippets on disk, the project and the open
// scene name them: such a text file is a list's, not a dialog script.
std::set<std::string> ListFilesOf(const std::vector<fs::path>& files)
{
    std::set<std::string> found;
    const int pool = Pool();
    const auto fromFile = [&](const fs::path& file)
    {
        std::string bytes;
        Handle<Archive> archive = ReadBytes(file, bytes) ? Decoded(bytes, pool) : Handle<Archive>();
        for (const ArchiveListText& text :
             archive.Valid() ? CollectArchiveListTexts(*archive) : std::vector<ArchiveListText>())
        {
            if (text.link)
            {
                found.insert(text.text);
            }
        }
    };
    for (const fs::path& file : files)
    {
        if (KindOfFile(file) == FileKind::Objects)
        {
            fromFile(file);
        }
    }
    if (sHost.projectFile != nullptr)
    {
        fromFile(sHost.projectFile());
    }
    const auto fromLists = [&found](const Handle<ListDatabase>& lists)
    {
        std::vector<uint64_t> identifiers;
        if (lists.Valid())
        {
            lists->GetLists(identifiers);
        }
        for (const uint64_t list : identifiers)
        {
            if (Handle<TextAsset> asset = lists->GetTextAsset(list); asset.Valid())
            {
                found.insert(asset->GetPath());
            }
        }
    };
    Handle<AppRoot> root = EditorRoot();
    if (root.Valid() && root->GetProject().Valid())
    {
        fromLists(root->GetProject()->GetProjectLists());
    }
    if (Handle<Scene> scene = CurrentScene(); scene.Valid())
    {
        fromLists(scene->GetListDatabase());
        for (const Handle<GameObject>& object : scene->GetObjects())
        {
            fromLists(object.Valid() ? object->GetLists() : Handle<ListDatabase>());
        }
    }
    return found;
}

// A snippet, audio set or flipbook the asset database holds takes the file's new bytes too: a snippet's
// instances were repointed in the scene already and are not rebuilt, the others read their files again.
void FollowFileInMemory(const fs::path& path, const std::string& bytes)
{
    Handle<AssetDatabase> assets = Assets();
    if (!assets.Valid())
    {
        return;
    }
    const std::string relative = assets->ConvertToRelativePath(path.c_str());
    Handle<Asset> asset = assets->GetAsset(relative.c_str());
    if (!asset.Valid() || !asset->Loaded())
    {
        return;
    }
    if (auto* snippet = dynamic_cast<SnippetAsset*>(asset.Get()))
    {
        auto* copy = new uint8_t[bytes.size() + 1];
        std::memcpy(copy, bytes.data(), bytes.size());
        if (snippet->DecodeRawData(copy, static_cast<int>(bytes.size())))
        {
            delete[] copy;
        }
        snippet->SetRefreshPending(false);
    }
    else if (KindOfFile(path) != FileKind::Objects)
    {
        assets->RefreshAsset(relative.c_str());
    }
}

// [SECTION] The open scene's live references

// Every component of the open scene and every action of their sequences and of the sequences nested in
// those actions. A sequence is visited once, however many fields name it.
std::vector<Handle<Object>> LiveKinds(const Handle<Scene>& scene)
{
    std::vector<Handle<Object>> kinds;
    std::vector<uint64_t> pending;
    std::set<uint64_t> seen;
    const auto sequencesOf = [&](const StructDescription* description, const FieldInstance* fields)
    {
        for (int32_t f = 0; description != nullptr && fields != nullptr && f < description->fieldCount; ++f)
        {
            if (description->fields[f].type == FieldType::ActionObject && fields[f].value.identifier != 0 &&
                seen.insert(fields[f].value.identifier).second)
            {
                pending.push_back(fields[f].value.identifier);
            }
        }
    };
    for (const Handle<GameObject>& object : scene->GetObjects())
    {
        if (!object.Valid())
        {
            continue;
        }
        const uint64_t id = object->GetUniqueID();
        const std::vector<Handle<GameComponent>> components = object->GetComponentList();
        for (int32_t i = 0; i < static_cast<int32_t>(components.size()); ++i)
        {
            if (components[static_cast<size_t>(i)].Valid())
            {
                kinds.emplace_back(components[static_cast<size_t>(i)].Get());
            }
            sequencesOf(GetObjectComponentDescription(id, i), GetObjectComponentFields(id, i));
        }
    }
    // Bounded: a damaged scene may nest sequences without end.
    for (size_t visited = 0; !pending.empty() && visited < 100000; ++visited)
    {
        const uint64_t sequence = pending.back();
        pending.pop_back();
        const ActionList* list = GetActionSequenceInfo(sequence);
        for (int32_t a = 0; list != nullptr && a < list->count; ++a)
        {
            Handle<Object> action = FindObjectByUniqueID(GetActionObjectId(a, sequence));
            if (action.Valid() && dynamic_cast<Action*>(action.Get()) != nullptr)
            {
                kinds.push_back(action);
            }
            const ActionDescription* kind = list->descriptions != nullptr ? list->descriptions[a] : nullptr;
            sequencesOf(kind != nullptr ? kind->description : nullptr,
                        list->fields != nullptr ? list->fields[a] : nullptr);
        }
    }
    return kinds;
}

// The kind's record in an archive of its own, and its entry there; -1 for something that is no kind.
int SerializeKind(Object& kind, const Handle<Archive>& archive)
{
    if (auto* component = dynamic_cast<GameComponent*>(&kind))
    {
        return component->Serialize(archive, -1, false);
    }
    if (auto* action = dynamic_cast<Action*>(&kind))
    {
        const int entry = archive->GetEntryCount();
        action->Serialize(archive, -1, false);
        return archive->GetEntryCount() > entry ? entry : -1;
    }
    return -1;
}

// The reference's text in the kind's record now; false when the record holds none.
bool ReadLive(Object& kind, const KindReference& reference, std::string& text)
{
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(kind.GetPool()));
    const int entry = SerializeKind(kind, archive);
    const int index = reference.tag == kSettingPayload ? entry : archive->FindChildIDByType(reference.tag, entry);
    return entry >= 0 && index >= 0 && archive->ReadString(index, text);
}

// The kind reads its record back with the reference's entry holding the text, the row alone taking it;
// true when its record then holds that text.
bool WriteLive(Object& kind, const KindReference& reference, const std::string& text)
{
    const int pool = kind.GetPool();
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(pool));
    const int entry = SerializeKind(kind, archive);
    const int index = reference.tag == kSettingPayload ? entry : archive->FindChildIDByType(reference.tag, entry);
    if (entry < 0 || index < 0 || reference.read == nullptr)
    {
        return false;
    }
    Handle<Archive> changed = CopyWithTexts(*archive, {{index, text}}, pool);
    reference.read(kind, reference.row, changed, entry, index, pool);
    std::string now;
    return ReadLive(kind, reference, now) && now == text;
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// A path as the author sees it: inside the project, relative to its folder.
std::string Shown(const std::string& path)
{
    Handle<AssetDatabase> assets = Assets();
    return Quoted(assets.Valid() ? assets->ConvertToRelativePath(path.c_str()) : path);
}

bool NamesAny(const std::string& bytes, const std::vector<ReferenceChange>& changes)
{
    return std::any_of(changes.begin(), changes.end(),
                       [&bytes](const ReferenceChange& change)
                       { return bytes.find(change.from) != std::string::npos; });
}
} // namespace

// [SECTION] Changes and the project's files

std::string ReferenceChange::Apply(const std::string& text) const
{
    if (from.empty() || text.empty())
    {
        return {};
    }
    if (text == from)
    {
        return to;
    }
    if (kind == ReferenceKind::FilePath && text.size() > from.size() && text.compare(0, from.size(), from) == 0 &&
        text[from.size()] == '/')
    {
        return to + text.substr(from.size());
    }
    return {};
}

void SetFileMoveHost(const FileMoveHost& host)
{
    sHost = host;
}

void AddFileMoveWarning(const std::string& text, bool failure)
{
    if (text.empty())
    {
        return;
    }
    if (failure)
    {
        TVR_LOG_ERROR("%s", text.c_str());
    }
    else
    {
        TVR_LOG_MESSAGE("%s", text.c_str());
    }
    sWarning += (sWarning.empty() ? "" : "\n\n") + text;
}

std::string TakeFileMoveWarning()
{
    std::string warning;
    warning.swap(sWarning);
    return warning;
}

std::vector<ProjectFileMove> TakeProjectFileMoves()
{
    std::vector<ProjectFileMove> moves;
    moves.swap(sMoves);
    return moves;
}

std::vector<ReferenceChange> TakePendingReferenceChanges()
{
    std::vector<ReferenceChange> changes;
    const fs::path project = ProjectFolderPath();
    std::string stale;
    for (const ReferenceChange& pending : sPending)
    {
        // A file or folder made at the old path since is what the references of that name now mean: the old
        // change no longer applies to them.
        std::error_code error;
        if (pending.kind == ReferenceKind::FilePath && !project.empty() &&
            fs::exists(fs::symlink_status(project / pending.from, error)))
        {
            if (stale.find("\n  " + pending.from + " -> ") == std::string::npos)
            {
                stale += "\n  " + pending.from + " -> " + pending.to;
            }
            continue;
        }
        // Several files wait for the same change: it is given once.
        const bool given = std::any_of(changes.begin(), changes.end(),
                                       [&pending](const ReferenceChange& change) {
                                           return change.kind == pending.kind && change.from == pending.from &&
                                                  change.to == pending.to;
                                       });
        if (!given)
        {
            changes.push_back(pending);
        }
    }
    sPending.clear();
    if (!stale.empty())
    {
        AddFileMoveWarning("These earlier moves were not applied again: a file or folder of the old name is in "
                           "the project now, and the files that still name it mean that one:" +
                               stale,
                           false);
    }
    return changes;
}

bool MovePathOnDisk(const std::string& from, const std::string& to)
{
    std::error_code error;
    fs::rename(from, to, error);
    if (!error)
    {
        return true;
    }
    if (error != std::errc::cross_device_link)
    {
        TVR_LOG_MESSAGE("Could not move %s to %s: %s", from.c_str(), to.c_str(), error.message().c_str());
        return false;
    }
    error.clear();
    fs::copy(from, to, fs::copy_options::recursive, error);
    if (error)
    {
        fs::remove_all(to, error);
        return false;
    }
    fs::remove_all(from, error);
    return !error;
}

// [SECTION] The record

void UndoRepointReferences::Shutdown()
{
    mAssetPaths = Handle<UndoChangeAssetPath>();
    mInner = Handle<UndoManager::Checkpoint>();
    mLive.clear();
    mCells.clear();
    UndoManager::Checkpoint::Shutdown();
}

void UndoRepointReferences::SetMove(const std::string& from, const std::string& to)
{
    mMovedFrom = from;
    mMovedTo = to;
}

void UndoRepointReferences::SetAssetPaths(const Handle<UndoChangeAssetPath>& paths)
{
    mAssetPaths = paths;
}

void UndoRepointReferences::SetInner(const Handle<UndoManager::Checkpoint>& inner)
{
    mInner = inner;
}

void UndoRepointReferences::SetKeyDatabases(const std::vector<std::string>& names)
{
    mKeyDatabases = names;
}

bool UndoRepointReferences::HasChanges() const
{
    return !mMovedFrom.empty() || mInner.Valid() || !mLive.empty() || !mCells.empty() || !mTextEdits.empty() ||
           !mFiles.empty() || !mProjectChanges.empty() || (mAssetPaths.Valid() && mAssetPaths->GetChangeCount() > 0);
}

void UndoRepointReferences::Repoint(const std::vector<ReferenceChange>& changes)
{
    if (changes.empty())
    {
        return;
    }
    mChanges.insert(mChanges.end(), changes.begin(), changes.end());
    // The open scene's file moved with this step: the host saves it where it now is.
    Handle<AppRoot> root = EditorRoot();
    Handle<SceneAsset> open = root.Valid() && root->GetSceneManager().Valid()
                                  ? root->GetSceneManager()->GetCurrentSceneAsset()
                                  : Handle<SceneAsset>();
    if (!mMovedFrom.empty() && open.Valid())
    {
        const std::string now = open->GetPath();
        for (const ReferenceChange& change : changes)
        {
            const std::string before = ReferenceChange{change.kind, change.to, change.from}.Apply(now);
            if (change.kind == ReferenceKind::FilePath && !before.empty())
            {
                mOpenBefore = before;
                mOpenAfter = now;
            }
        }
    }
    RepointLive(changes);
    RepointFiles(changes);
    RepointProject(changes);
    RepointTextDatabases(changes);
    SaveTextDatabases(changes);
    FollowOpenScene(true);
}

void UndoRepointReferences::RepointLive(const std::vector<ReferenceChange>& changes)
{
    Handle<Scene> scene = CurrentScene();
    if (!scene.Valid() || !IsEditorInstance())
    {
        return;
    }
    RepointLists(scene->GetListDatabase(), changes);
    for (const Handle<GameObject>& object : scene->GetObjects())
    {
        if (object.Valid())
        {
            RepointLists(object->GetLists(), changes);
        }
    }
    for (const Handle<Object>& kind : LiveKinds(scene))
    {
        const auto* described = dynamic_cast<const DescribableObject*>(kind.Get());
        const std::vector<KindReference>* references =
            described != nullptr
                ? GetKindReferences(static_cast<int32_t>(described->GetTypeIdentifier()), kind->GetPool())
                : nullptr;
        for (size_t i = 0; references != nullptr && i < references->size(); ++i)
        {
            const KindReference& reference = (*references)[i];
            std::string before;
            if (!ReadLive(*kind, reference, before))
            {
                continue;
            }
            const std::string after = ApplyAll(changes, reference.kind, before);
            if (after.empty())
            {
                continue;
            }
            if (WriteLive(*kind, reference, after))
            {
                mLive.push_back({kind, &reference, before, after});
            }
            else
            {
                const uint32_t type = described->GetTypeIdentifier();
                const char letters[5] = {static_cast<char>(type >> 24), static_cast<char>(type >> 16),
                                         static_cast<char>(type >> 8), static_cast<char>(type), 0};
                TVR_LOG_ERROR("A '%s' of the open scene still names %s: it did not take %s", letters, before.c_str(),
                              after.c_str());
            }
        }
    }
}

void UndoRepointReferences::RepointFiles(const std::vector<ReferenceChange>& changes)
{
    const fs::path project = ProjectFolderPath();
    if (project.empty())
    {
        return;
    }
    Handle<AppRoot> root = EditorRoot();
    Handle<SceneAsset> open = root.Valid() && root->GetSceneManager().Valid()
                                  ? root->GetSceneManager()->GetCurrentSceneAsset()
                                  : Handle<SceneAsset>();
    const fs::path openFile = open.Valid() ? (project / open->GetPath()).lexically_normal() : fs::path();
    const std::vector<fs::path> files = ReferringFiles(project);
    const std::set<std::string> listFiles = ListFilesOf(files);
    for (const fs::path& file : files)
    {
        const std::string relative = file.lexically_relative(project).generic_string();
        const FileKind kind = listFiles.count(relative) != 0 ? FileKind::ListFile : KindOfFile(file);
        std::string bytes;
        std::string rewritten;
        Rewrite result =
            ReadBytes(file, bytes) ? RewriteReferences(bytes, kind, changes, rewritten) : Rewrite::Unreadable;
        if (result == Rewrite::Unchanged)
        {
            continue;
        }
        std::string why;
        if (result == Rewrite::Unreadable)
        {
            why = "it cannot be read whole";
        }
        else if (!GetDamagedFileDescription(file.c_str()).empty() ||
                 !GetDamagedFileDescription(relative.c_str()).empty())
        {
            why = "it is damaged, and only part of it was read";
        }
        else if (const std::string refused = WhyNotWritable(file); !refused.empty())
        {
            why = refused;
        }
        else if (!WriteBytes(file, rewritten))
        {
            why = "it cannot be written";
        }
        if (!why.empty())
        {
            // Only a file that names something that changed is said; one that cannot be read may name it.
            if (result == Rewrite::Unreadable && !NamesAny(bytes, changes))
            {
                continue;
            }
            mUnwritten.push_back(relative + " (" + why + ")");
            sPending.insert(sPending.end(), changes.begin(), changes.end());
            continue;
        }
        FollowFileInMemory(file, rewritten);
        mFiles.push_back({file.string(), std::move(bytes), std::move(rewritten), file.lexically_normal() == openFile});
        mRewritten.push_back(relative);
    }
}

void UndoRepointReferences::RepointProject(const std::vector<ReferenceChange>& changes)
{
    Handle<AppRoot> root = EditorRoot();
    Handle<Project> project = root.Valid() ? root->GetProject() : Handle<Project>();
    if (!project.Valid())
    {
        return;
    }
    const std::string first = project->GetStartScenePath();
    if (const std::string moved = ApplyAll(changes, ReferenceKind::FilePath, first); !moved.empty())
    {
        mProjectChanges.push_back({0, 0, first, moved});
    }
    for (int i = 0; i < project->GetExportPackageCount(); ++i)
    {
        const uint64_t target = project->GetExportPackageAt(i).identifier;
        const char* scene = project->GetExportPackageStartScenePath(target);
        if (const std::string moved = ApplyAll(changes, ReferenceKind::FilePath, scene != nullptr ? scene : "");
            !moved.empty())
        {
            mProjectChanges.push_back({1, target, scene, moved});
        }
    }
    for (const ProjectChange& change : mProjectChanges)
    {
        SetProjectValue(*project, change, true);
    }
    const size_t cells = RepointLists(project->GetProjectLists(), changes);
    // Which files' import settings go with them is known only by moving them.
    for (const ReferenceChange& change : changes)
    {
        if (change.kind == ReferenceKind::FilePath &&
            project->RepointImportSettings(change.from.c_str(), change.to.c_str()) > 0)
        {
            mProjectChanges.push_back({2, 0, change.from, change.to});
        }
    }
    if (mProjectChanges.empty() && cells == 0)
    {
        return;
    }
    // The project file follows at once, as the editor's other project settings do.
    const std::string file = sHost.projectFile != nullptr ? sHost.projectFile() : std::string();
    std::string before;
    if (file.empty() || !ReadBytes(file, before))
    {
        return;
    }
    std::string after;
    if (!SaveProjectFile(file.c_str()) || !ReadBytes(file, after))
    {
        mUnwritten.push_back(fs::path(file).filename().string() +
                             " (the project file cannot be written now; File > Save writes it with the scene)");
        return;
    }
    mProjectFile = {file, std::move(before), std::move(after), true};
}

void UndoRepointReferences::SaveTextDatabases(const std::vector<ReferenceChange>& changes)
{
    const bool keys = std::any_of(changes.begin(), changes.end(),
                                  [](const ReferenceChange& change) { return change.kind == ReferenceKind::TextKey; });
    Handle<AppRoot> root = EditorRoot();
    Handle<TextDatabaseManager> manager = root.Valid() ? root->GetTextDatabaseManager() : Handle<TextDatabaseManager>();
    Handle<AssetDatabase> assets = Assets();
    if ((!keys && mTextEdits.empty()) || !manager.Valid() || !assets.Valid() || ProjectFolderPath().empty())
    {
        return;
    }
    // The databases' files name the key as the scenes do now: written with them, so that neither names a
    // key the other does not have.
    std::vector<std::string> names;
    const char** list = manager->GetTextDatabaseList();
    for (int32_t i = 0; list != nullptr && i < manager->GetTextDatabaseCount(); ++i)
    {
        names.emplace_back(list[i] != nullptr ? list[i] : "");
    }
    for (const std::string& name : names)
    {
        Handle<TextDatabase> database = manager->GetTextDatabase(name.c_str());
        if (!database.Valid() || !database->GetSaveAsAsset() || !database->IsDirty())
        {
            continue;
        }
        const fs::path file = assets->ConvertToAbsolutePath(database->GetAssetName());
        std::string before;
        std::string after;
        const bool had = ReadBytes(file, before);
        database->Save();
        if (database->IsDirty() || !ReadBytes(file, after))
        {
            mUnwritten.push_back(std::string(database->GetAssetName()) + " (it cannot be written; saving the "
                                                                         "scene writes it)");
            continue;
        }
        if (had)
        {
            mFiles.push_back({file.string(), std::move(before), std::move(after), true});
        }
    }
}

size_t UndoRepointReferences::RepointLists(const Handle<ListDatabase>& lists,
                                           const std::vector<ReferenceChange>& changes)
{
    if (!lists.Valid())
    {
        return 0;
    }
    const size_t before = mCells.size();
    std::vector<uint64_t> identifiers;
    lists->GetLists(identifiers);
    for (const uint64_t list : identifiers)
    {
        for (int32_t row = 0; row < lists->GetListRowCount(list); ++row)
        {
            for (int32_t column = 0; column < lists->GetRowColumnCount(list, row); ++column)
            {
                const ListDatabase::ListItem& item = lists->Get(list, row, column);
                if (item.mKind == static_cast<uint32_t>(ListDatabase::ItemKind::Value) || !item.mText.Valid())
                {
                    continue;
                }
                const std::string text = item.mText->CString();
                if (const std::string after = RepointedCell(changes, text); !after.empty())
                {
                    mCells.push_back({lists, list, row, column, text, after});
                    SetCell(mCells.back(), true);
                }
            }
        }
    }
    // A list linked to a file that moved reads it where it is now: the text asset took its new path with
    // the asset database's entries, and the list's link is that asset.
    return mCells.size() - before;
}

void UndoRepointReferences::SetCell(const LiveCell& cell, bool after)
{
    if (!cell.lists.Valid())
    {
        return;
    }
    ListDatabase::ListItem item = cell.lists->Get(cell.list, cell.row, cell.column);
    item.mText = StringObject::CreateFromStdString(after ? cell.after : cell.before, cell.lists->GetPool());
    item.mAsset = Handle<Asset>();
    item.mKind = static_cast<uint32_t>(ListDatabase::ItemKind::String);
    // An asset cell again where its text names a file that is there.
    cell.lists->CheckItemForAssetString(item);
    cell.lists->Set(cell.list, item, cell.row, cell.column);
}

void UndoRepointReferences::RepointTextDatabases(const std::vector<ReferenceChange>& changes)
{
    Handle<AppRoot> root = EditorRoot();
    Handle<TextDatabaseManager> manager = root.Valid() ? root->GetTextDatabaseManager() : Handle<TextDatabaseManager>();
    if (!manager.Valid() || !IsEditorInstance())
    {
        return;
    }
    std::vector<std::string> names;
    const char** list = manager->GetTextDatabaseList();
    for (int32_t i = 0; list != nullptr && i < manager->GetTextDatabaseCount(); ++i)
    {
        names.emplace_back(list[i] != nullptr ? list[i] : "");
    }
    const size_t before = mTextEdits.size();
    for (const std::string& name : names)
    {
        Handle<TextDatabase> database = manager->GetTextDatabase(name.c_str());
        if (!database.Valid())
        {
            continue;
        }
        // A copy: each edit rebuilds the database's lines.
        const std::vector<TextDatabase::Line> lines = database->GetLines();
        for (const TextDatabase::Line& line : lines)
        {
            const std::string key = line.mKey.Valid() ? line.mKey->CString() : "";
            const std::string text = line.mText.Valid() ? line.mText->CString() : "";
            std::string newKey;
            std::string newText;
            if (line.mKind == TextDatabase::LineKind::PathRemapping)
            {
                newKey = ApplyAll(changes, ReferenceKind::FilePath, key);
                newText = ApplyAll(changes, ReferenceKind::FilePath, text);
            }
            else if (line.mKind == TextDatabase::LineKind::Text)
            {
                newText = RepointedMarkup(changes, text);
            }
            if (key.empty() || (newKey.empty() && newText.empty()))
            {
                continue;
            }
            const TextEdit edit{name, key, newKey.empty() ? key : newKey, text, newText.empty() ? text : newText};
            if (ApplyTextEdit(edit, true))
            {
                mTextEdits.push_back(edit);
            }
            else
            {
                mUnwritten.push_back(database->GetAssetName() + std::string(" (its line \"") + key +
                                     "\" cannot take the change)");
            }
        }
    }
    if (mTextEdits.size() != before)
    {
        // The remappings of the current database are read again.
        manager->ResetAssetRemaps();
    }
}

bool UndoRepointReferences::ApplyTextEdit(const TextEdit& edit, bool after)
{
    Handle<AppRoot> root = EditorRoot();
    Handle<TextDatabaseManager> manager = root.Valid() ? root->GetTextDatabaseManager() : Handle<TextDatabaseManager>();
    Handle<TextDatabase> database = manager.Valid() && manager->HasTextDatabase(edit.database.c_str())
                                        ? manager->GetTextDatabase(edit.database.c_str())
                                        : Handle<TextDatabase>();
    if (!database.Valid())
    {
        return false;
    }
    const std::string& from = after ? edit.keyBefore : edit.keyAfter;
    const std::string& to = after ? edit.keyAfter : edit.keyBefore;
    if (from != to && !database->RenameKey(from.c_str(), to.c_str()))
    {
        return false;
    }
    const std::string& text = after ? edit.textAfter : edit.textBefore;
    if (edit.textBefore != edit.textAfter)
    {
        database->SetText(to.c_str(), text.c_str());
    }
    const char* now = database->GetTextWithoutFallback(to.c_str());
    return now != nullptr && text == now;
}

void UndoRepointReferences::SetProjectValue(Project& project, const ProjectChange& change, bool after)
{
    const std::string& value = after ? change.after : change.before;
    if (change.what == 0)
    {
        project.SetStartScenePath(value.c_str());
    }
    else if (change.what == 1)
    {
        project.SetExportPackageStartScenePath(change.target, value.c_str());
    }
    else
    {
        project.RepointImportSettings((after ? change.before : change.after).c_str(), value.c_str());
    }
}

void UndoRepointReferences::ApplyProject(bool after)
{
    Handle<AppRoot> root = EditorRoot();
    Handle<Project> project = root.Valid() ? root->GetProject() : Handle<Project>();
    if (!project.Valid())
    {
        return;
    }
    for (const ProjectChange& change : mProjectChanges)
    {
        SetProjectValue(*project, change, after);
    }
}

void UndoRepointReferences::ApplyFiles(bool after)
{
    std::vector<std::string> changedSince;
    const auto apply = [&](const FileBytes& file)
    {
        const std::string& expected = after ? file.before : file.after;
        const std::string& wanted = after ? file.after : file.before;
        std::string now;
        if (file.path.empty() || !ReadBytes(file.path, now) || now == wanted)
        {
            return;
        }
        // A file another program changed since is left as it is, and said; one the editor saved since as well,
        // unsaid: what it holds in memory now is written by the next save.
        if (now != expected || !WriteBytes(file.path, wanted))
        {
            if (!file.saved || now == expected)
            {
                changedSince.push_back(fs::path(file.path).filename().string());
            }
            return;
        }
        FollowFileInMemory(file.path, wanted);
    };
    if (after)
    {
        std::for_each(mFiles.begin(), mFiles.end(), apply);
    }
    else
    {
        std::for_each(mFiles.rbegin(), mFiles.rend(), apply);
    }
    apply(mProjectFile);
    if (!changedSince.empty())
    {
        std::string text = "These files changed since \"" + std::string(GetTitle()) +
                           "\" and were left as they are (their references were not changed back):";
        for (const std::string& name : changedSince)
        {
            text += "\n  " + name;
        }
        AddFileMoveWarning(text);
    }
}

void UndoRepointReferences::ApplyLive(bool after)
{
    const auto apply = [after](const LiveReference& live)
    {
        if (live.kind.Valid() && live.reference != nullptr)
        {
            WriteLive(*live.kind, *live.reference, after ? live.after : live.before);
        }
    };
    const auto cell = [after](const LiveCell& live) { SetCell(live, after); };
    const auto text = [after](const TextEdit& edit)
    {
        if (!ApplyTextEdit(edit, after))
        {
            TVR_LOG_ERROR("The text database \"%s\" did not take back its line \"%s\"", edit.database.c_str(),
                          (after ? edit.keyBefore : edit.keyAfter).c_str());
        }
    };
    if (after)
    {
        std::for_each(mLive.begin(), mLive.end(), apply);
        std::for_each(mCells.begin(), mCells.end(), cell);
        std::for_each(mTextEdits.begin(), mTextEdits.end(), text);
    }
    else
    {
        std::for_each(mTextEdits.rbegin(), mTextEdits.rend(), text);
        std::for_each(mCells.rbegin(), mCells.rend(), cell);
        std::for_each(mLive.rbegin(), mLive.rend(), apply);
    }
    if (!mTextEdits.empty())
    {
        Handle<AppRoot> root = EditorRoot();
        if (root.Valid() && root->GetTextDatabaseManager().Valid())
        {
            root->GetTextDatabaseManager()->ResetAssetRemaps();
        }
    }
}

void UndoRepointReferences::FollowOpenScene(bool after) const
{
    if (!mMovedFrom.empty())
    {
        Handle<AssetDatabase> assets = Assets();
        const std::string from = assets.Valid() ? assets->ConvertToRelativePath(mMovedFrom.c_str()) : mMovedFrom;
        const std::string to = assets.Valid() ? assets->ConvertToRelativePath(mMovedTo.c_str()) : mMovedTo;
        sMoves.push_back(after ? ProjectFileMove{from, to} : ProjectFileMove{to, from});
    }
    if (!mOpenBefore.empty() && sHost.openSceneMoved != nullptr)
    {
        sHost.openSceneMoved((after ? mOpenBefore : mOpenAfter).c_str(), (after ? mOpenAfter : mOpenBefore).c_str());
    }
}

std::string UndoRepointReferences::Blocked(bool after) const
{
    const std::string verb = after ? "redone" : "undone";
    if (!mMovedFrom.empty())
    {
        const std::string& there = after ? mMovedFrom : mMovedTo;
        const std::string& place = after ? mMovedTo : mMovedFrom;
        std::error_code error;
        if (!fs::exists(fs::symlink_status(there, error)))
        {
            return "\"" + std::string(GetTitle()) + "\" was not " + verb + ": " + Shown(there) +
                   " is no longer there (moved or deleted outside the editor).";
        }
        if (fs::exists(fs::symlink_status(place, error)))
        {
            return "\"" + std::string(GetTitle()) + "\" was not " + verb + ": a file or folder " + Shown(place) +
                   " was made since (by another program), so " + Shown(there) +
                   " stays where it is and nothing that names it was changed. Move that file away first.";
        }
    }
    // A key renamed back while a database it was renamed in holds the old name again (made since): the
    // references would name that other key. A redo takes nothing over: a database that holds the new name
    // keeps its own entry, as the rename itself left it.
    Handle<AppRoot> root = EditorRoot();
    Handle<TextDatabaseManager> manager = root.Valid() ? root->GetTextDatabaseManager() : Handle<TextDatabaseManager>();
    for (const ReferenceChange& change : mChanges)
    {
        for (size_t i = 0;
             !after && change.kind == ReferenceKind::TextKey && manager.Valid() && i < mKeyDatabases.size(); ++i)
        {
            const char* name = mKeyDatabases[i].c_str();
            Handle<TextDatabase> database =
                manager->HasTextDatabase(name) ? manager->GetTextDatabase(name) : Handle<TextDatabase>();
            if (database.Valid() && database->Exists(change.from.c_str()))
            {
                return "\"" + std::string(GetTitle()) + "\" was not " + verb + ": the key " + Quoted(change.from) +
                       " was added since, so " + Quoted(change.to) +
                       " keeps its name and nothing that names it was changed.";
            }
        }
    }
    return {};
}

bool UndoRepointReferences::Refuses(bool redo)
{
    if (mApplied == redo)
    {
        return false;
    }
    const std::string reason = Blocked(redo);
    if (reason.empty())
    {
        return false;
    }
    AddFileMoveWarning(reason);
    return true;
}

void UndoRepointReferences::Undo()
{
    if (!mApplied)
    {
        return;
    }
    if (const std::string reason = Blocked(false); !reason.empty())
    {
        AddFileMoveWarning(reason);
        return;
    }
    // Files are put back where the step left them, before the file or folder holding them moves back.
    ApplyFiles(false);
    if (!mMovedFrom.empty() && !MovePathOnDisk(mMovedTo, mMovedFrom))
    {
        AddFileMoveWarning("\"" + std::string(GetTitle()) + "\": " + Shown(mMovedTo) + " could not be moved back.");
    }
    if (mAssetPaths.Valid())
    {
        mAssetPaths->Undo();
    }
    ApplyLive(false);
    ApplyProject(false);
    if (mInner.Valid())
    {
        mInner->Undo();
    }
    FollowOpenScene(false);
    mApplied = false;
}

void UndoRepointReferences::Redo()
{
    if (mApplied)
    {
        return;
    }
    if (const std::string reason = Blocked(true); !reason.empty())
    {
        AddFileMoveWarning(reason);
        return;
    }
    if (!mMovedFrom.empty() && !MovePathOnDisk(mMovedFrom, mMovedTo))
    {
        AddFileMoveWarning("\"" + std::string(GetTitle()) + "\": " + Shown(mMovedFrom) + " could not be moved.");
    }
    if (mInner.Valid())
    {
        mInner->Redo();
    }
    if (mAssetPaths.Valid())
    {
        mAssetPaths->Redo();
    }
    ApplyFiles(true);
    ApplyLive(true);
    ApplyProject(true);
    FollowOpenScene(true);
    mApplied = true;
}
} // namespace Tvr
