#pragma once
// The Lists pane: the list databases of the selected object, the scene, the project and the network session,
// each a folder table with one row per list showing its row count and whether it is linked to a text asset.
// Lists are created, renamed, deleted, reordered and filed into folders here, opened in their own editor
// window, and made from a text or CSV file dragged in from the project pane (linked to the file, or copied
// from it once). Everything goes through the editor interface, which records the undo steps. Main thread
// only.

#include "editor/panes/DataFolderPane.h"
#include "editor/shell/Alert.h"

#include <cstdint>
#include <string>
#include <vector>

class ListEditorPane;

class ListsPane : public DataFolderPane
{
public:
    ListsPane();
    void DrawContents(const uint16_t* stageTextures) override;

    // The file dropped on an add field, kept until the question about it is answered.
    struct FileDrop
    {
        bool pending = false;
        std::string path;
        std::string name;
        int32_t source = 0;
        uint64_t owner = 0;
    };
    const FileDrop& PendingDrop() const { return mDrop; }
    // The question's answer: button 1 links the list to the file, any other copies it once; the first check
    // box takes the first row as a header.
    void AnswerFileDrop(const ModalDialogResult& result);

    static const char* SectionTitle(int32_t source);
    // Brings the list's open editor window forward, else opens one.
    static void OpenListEditor(uint64_t list, int32_t source, uint64_t owner);

protected:
    void DrawEntryCells(int32_t row, int32_t depth) override;
    void DragHead(int32_t row, std::vector<char>& head) override;
    void DrawContextItems(int32_t row) override;

private:
    void DrawSection(int32_t source);
    // The add field, which also takes a text file dropped from the project pane.
    void DrawFileDropField(int32_t source, bool disabled);
    static void OnFileDropAnswer(const ModalDialogResult& result);

    uint64_t mOwner = 0;
    std::vector<Entry> mSectionEntries;
    FileDrop mDrop;
};
