#pragma once
// The editor's own open, save and folder dialogs, drawn with the interface: the desktop offers no file
// dialog through the window layer, and shelling out to a helper program would let a path from outside
// steer a command. One browser is shown at a time as a modal window; its answer is handed over when the
// user confirms or cancels.

#include <string>
#include <utility>
#include <vector>

struct FileRequest
{
    enum class Kind
    {
        // An existing file.
        Open,
        // A file name in an existing folder; the default extension is added to a name without one.
        Save,
        // An existing folder.
        Folder,
    };
    Kind kind = Kind::Open;
    // The window's title.
    std::string title;
    // Where the browser starts; the current folder when empty or missing.
    std::string folder;
    // Label and pattern ("*.*" for every file, "*.sne" or "*.TXT" for one extension, compared without
    // case); the first is chosen at start. No filter shows every file.
    std::vector<std::pair<std::string, std::string>> filters;
    // Without the dot.
    std::string defaultExtension;
    // Save: the name field's text at start.
    std::string name;
    // Save: a name ending in another extension gets the default one added as well, so that the file is
    // always of the asked-for kind.
    bool requireExtension = false;
    // Save: when set, a path outside this folder is refused (a file the project cannot reach).
    std::string insideFolder;
    // Folder: a name typed for a folder that does not exist yet is chosen too, when its parent folder exists
    // (the caller makes it: a new project's folder).
    bool newFolder = false;
};

class FileBrowser
{
public:
    explicit FileBrowser(const FileRequest& request);

    // Once a frame inside an interface frame. True once the browser closed; then Chosen() holds the
    // answer.
    bool Draw();
    // The chosen path, empty when cancelled.
    const std::string& Chosen() const { return mChosen; }

    /* The browser's state and actions without the interface (drawing uses the same steps) */
    const std::string& GetFolder() const { return mFolder; }
    // Folders first (each ending in '/'), then the files the filter lets through, each in natural order.
    const std::vector<std::string>& GetEntries() const { return mEntries; }
    void EnterFolder(const std::string& folder);
    void GoUp();
    void SetFilter(size_t index);
    void SetName(const std::string& name) { mName = name; }
    // An entry chosen: a folder is entered, a file's name becomes the name.
    void Pick(const std::string& entry);
    // Checks the name against the request; true when the browser closed with a path. Otherwise the
    // reason is in GetMessage() and the browser stays open.
    bool Confirm();
    void Cancel();
    bool IsClosed() const { return mClosed; }
    const std::string& GetMessage() const { return mMessage; }

private:
    void Refresh();
    bool Passes(const std::string& fileName) const;

    FileRequest mRequest;
    std::string mFolder;
    std::vector<std::string> mEntries;
    size_t mFilter = 0;
    std::string mName;
    std::string mMessage;
    std::string mChosen;
    // A save onto an existing file asks first: the path the question was asked for.
    std::string mReplaceAsked;
    bool mClosed = false;
    bool mOpened = false;
};
