#include "editor/windows/FileBrowser.h"

#include "editor/windows/ProjectTree.h"

#include <imgui/imgui.h>
#include <imgui/imgui_stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) {
                                                  return std::tolower(static_cast<unsigned char>(x)) ==
                                                         std::tolower(static_cast<unsigned char>(y));
                                              });
}

bool IsFolderPath(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

bool IsFilePath(const fs::path& path)
{
    std::error_code error;
    return fs::exists(path, error) && !fs::is_directory(path, error);
}

// Whether the file lies in the folder or below it, after "." and ".." are resolved.
bool IsInside(const fs::path& file, const std::string& folder)
{
    std::error_code error;
    std::string trimmed = folder;
    while (trimmed.size() > 1 && trimmed.back() == '/')
    {
        trimmed.pop_back();
    }
    const fs::path base = fs::absolute(fs::path(trimmed), error).lexically_normal();
    const fs::path relative = file.lexically_normal().lexically_relative(base);
    return !error && !relative.empty() && *relative.begin() != ".." && !relative.is_absolute();
}

const char* ConfirmLabel(FileRequest::Kind kind)
{
    switch (kind)
    {
    case FileRequest::Kind::Save:
        return "Save";
    case FileRequest::Kind::Folder:
        return "Select Folder";
    default:
        return "Open";
    }
}
} // namespace

FileBrowser::FileBrowser(const FileRequest& request) : mRequest(request), mName(request.name)
{
    std::error_code error;
    std::string start = request.folder;
    if (start.empty() || !IsFolderPath(start))
    {
        start = fs::current_path(error).string();
    }
    EnterFolder(start);
}

void FileBrowser::EnterFolder(const std::string& folder)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(fs::path(folder), error);
    mFolder = (error ? fs::path(folder) : absolute).lexically_normal().string();
    // A trailing separator is dropped, except for the root itself.
    while (mFolder.size() > 1 && mFolder.back() == '/')
    {
        mFolder.pop_back();
    }
    mMessage.clear();
    Refresh();
}

void FileBrowser::GoUp()
{
    const fs::path parent = fs::path(mFolder).parent_path();
    if (!parent.empty() && parent.string() != mFolder)
    {
        EnterFolder(parent.string());
    }
}

void FileBrowser::SetFilter(size_t index)
{
    if (index < mRequest.filters.size())
    {
        mFilter = index;
        Refresh();
    }
}

bool FileBrowser::Passes(const std::string& fileName) const
{
    if (mRequest.filters.empty())
    {
        return true;
    }
    const std::string& pattern = mRequest.filters[mFilter].second;
    if (pattern == "*.*" || pattern == "*")
    {
        return true;
    }
    if (pattern.size() > 1 && pattern[0] == '*')
    {
        const std::string ending = pattern.substr(1);
        return fileName.size() >= ending.size() &&
               EqualNoCase(fileName.substr(fileName.size() - ending.size()), ending);
    }
    return EqualNoCase(fileName, pattern);
}

void FileBrowser::Refresh()
{
    std::vector<std::string> folders;
    std::vector<std::string> files;
    std::error_code error;
    fs::directory_iterator it(mFolder, fs::directory_options::skip_permission_denied, error);
    const fs::directory_iterator end;
    // An unreadable folder shows empty; the user can still go up or type a path.
    for (; !error && it != end; it.increment(error))
    {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.')
        {
            continue;
        }
        std::error_code kindError;
        if (it->is_directory(kindError))
        {
            folders.push_back(name + "/");
        }
        else if (mRequest.kind != FileRequest::Kind::Folder && Passes(name))
        {
            files.push_back(name);
        }
    }
    std::sort(folders.begin(), folders.end(), NaturalLessNoCase);
    std::sort(files.begin(), files.end(), NaturalLessNoCase);
    mEntries = std::move(folders);
    mEntries.insert(mEntries.end(), files.begin(), files.end());
}

void FileBrowser::Pick(const std::string& entry)
{
    if (!entry.empty() && entry.back() == '/')
    {
        EnterFolder((fs::path(mFolder) / entry.substr(0, entry.size() - 1)).string());
        if (mRequest.kind == FileRequest::Kind::Folder)
        {
            mName.clear();
        }
        return;
    }
    mName = entry;
    mMessage.clear();
}

bool FileBrowser::Confirm()
{
    if (mClosed)
    {
        return !mChosen.empty();
    }
    const fs::path typed(mName);
    const fs::path path = mName.empty() ? fs::path(mFolder) : typed.is_absolute() ? typed : fs::path(mFolder) / typed;
    switch (mRequest.kind)
    {
    case FileRequest::Kind::Folder:
        if (IsFilePath(path))
        {
            mMessage = "A file of that name is there: choose another name.";
            return false;
        }
        if (!IsFolderPath(path) && !(mRequest.newFolder && !mName.empty() && IsFolderPath(path.parent_path())))
        {
            mMessage = "The folder does not exist.";
            return false;
        }
        mChosen = path.lexically_normal().string();
        while (mChosen.size() > 1 && mChosen.back() == '/')
        {
            mChosen.pop_back();
        }
        break;
    case FileRequest::Kind::Open:
    case FileRequest::Kind::Save:
    {
        if (mName.empty())
        {
            mMessage = mRequest.kind == FileRequest::Kind::Open ? "Choose a file." : "Enter a file name.";
            return false;
        }
        // A typed folder is entered, as a double click would.
        if (IsFolderPath(path))
        {
            EnterFolder(path.string());
            mName.clear();
            return false;
        }
        fs::path chosen = path;
        const std::string ending = "." + mRequest.defaultExtension;
        const bool otherExtension = mRequest.kind == FileRequest::Kind::Save && mRequest.requireExtension &&
                                    chosen.extension().string() != ending;
        if (!mRequest.defaultExtension.empty() &&
            (otherExtension ||
             (!chosen.has_extension() && (mRequest.kind == FileRequest::Kind::Save || !IsFilePath(chosen)))))
        {
            chosen += ending;
        }
        if (mRequest.kind == FileRequest::Kind::Open && !IsFilePath(chosen))
        {
            mMessage = "The file was not found.";
            return false;
        }
        if (mRequest.kind == FileRequest::Kind::Save && !IsFolderPath(chosen.parent_path()))
        {
            mMessage = "The folder does not exist.";
            return false;
        }
        if (mRequest.kind == FileRequest::Kind::Save && !mRequest.insideFolder.empty() &&
            !IsInside(chosen, mRequest.insideFolder))
        {
            mMessage = "Choose a place inside the project folder.";
            return false;
        }
        // Saving over a file replaces it: the browser says so and saves only when confirmed again.
        const std::string normal = chosen.lexically_normal().string();
        if (mRequest.kind == FileRequest::Kind::Save && IsFilePath(chosen) && mReplaceAsked != normal)
        {
            mReplaceAsked = normal;
            mMessage = "\"" + chosen.filename().string() + "\" already exists. Save again to replace it.";
            return false;
        }
        mChosen = normal;
        break;
    }
    }
    mClosed = true;
    return true;
}

void FileBrowser::Cancel()
{
    mChosen.clear();
    mClosed = true;
}

bool FileBrowser::Draw()
{
    if (mClosed)
    {
        return true;
    }
    const char* title = mRequest.title.empty() ? ConfirmLabel(mRequest.kind) : mRequest.title.c_str();
    if (!mOpened)
    {
        ImGui::OpenPopup(title);
        mOpened = true;
    }
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(
        ImVec2(viewport->Pos.x + viewport->Size.x * 0.5f, viewport->Pos.y + viewport->Size.y * 0.5f),
        ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(640.0f, 420.0f), ImGuiCond_Appearing);
    if (!ImGui::BeginPopupModal(title, nullptr, ImGuiWindowFlags_NoSavedSettings))
    {
        // Closed from outside (another modal took over): counted as cancelled.
        Cancel();
        return true;
    }
    if (ImGui::Button("Up"))
    {
        GoUp();
    }
    ImGui::SameLine();
    ImGui::TextUnformatted(mFolder.c_str());

    const float footer = ImGui::GetFrameHeightWithSpacing() * 2.0f + ImGui::GetTextLineHeightWithSpacing();
    std::string picked;
    bool confirmPick = false;
    if (ImGui::BeginChild("##entries", ImVec2(0.0f, -footer), true))
    {
        for (const std::string& entry : mEntries)
        {
            const bool folder = entry.back() == '/';
            const bool selected =
                folder ? mRequest.kind == FileRequest::Kind::Folder && entry == mName + "/" : entry == mName;
            if (ImGui::Selectable(entry.c_str(), selected, ImGuiSelectableFlags_AllowDoubleClick))
            {
                const bool twice = ImGui::IsMouseDoubleClicked(0);
                if (folder && !twice)
                {
                    // One click names a folder (what a folder dialog chooses); a double click enters it.
                    if (mRequest.kind == FileRequest::Kind::Folder)
                    {
                        mName = entry.substr(0, entry.size() - 1);
                    }
                }
                else
                {
                    picked = entry;
                    confirmPick = !folder && twice;
                }
            }
        }
    }
    ImGui::EndChild();
    // Entering a folder changes the list, so it happens after the list was drawn.
    if (!picked.empty())
    {
        Pick(picked);
    }

    ImGui::SetNextItemWidth(-200.0f);
    const bool entered = ImGui::InputText("##name", &mName, ImGuiInputTextFlags_EnterReturnsTrue);
    if (!mRequest.filters.empty())
    {
        ImGui::SameLine();
        ImGui::SetNextItemWidth(-1.0f);
        if (ImGui::BeginCombo("##filter", mRequest.filters[mFilter].first.c_str()))
        {
            for (size_t i = 0; i < mRequest.filters.size(); ++i)
            {
                if (ImGui::Selectable(mRequest.filters[i].first.c_str(), i == mFilter))
                {
                    SetFilter(i);
                }
            }
            ImGui::EndCombo();
        }
    }
    if (!mMessage.empty())
    {
        ImGui::TextColored(ImVec4(1.0f, 0.45f, 0.4f, 1.0f), "%s", mMessage.c_str());
    }
    else
    {
        ImGui::NewLine();
    }
    const bool pressed = ImGui::Button(ConfirmLabel(mRequest.kind));
    bool confirm = entered || confirmPick || pressed;
    ImGui::SameLine();
    if (ImGui::Button("Cancel") || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
    {
        Cancel();
        confirm = false;
    }
    if (confirm)
    {
        Confirm();
    }
    if (mClosed)
    {
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
    return mClosed;
}
