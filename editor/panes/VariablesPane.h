#pragma once
// The Variables pane: every variable visible from the selection, in one folder table per data source
// (object, scene, project, system, network), where variables are created, renamed, re-valued, deleted,
// reordered and filed into folders, and the project's clocks. While a play-in-editor player is the current
// instance it shows and edits that player's live values. Everything goes through the editor interface,
// which records the undo steps. Main thread only.

#include "editor/panes/DataFolderPane.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tvr
{
struct VariableRecord;
}

class VariablesPane : public DataFolderPane
{
public:
    VariablesPane();
    void DrawContents(const uint16_t* stageTextures) override;

    static const char* SectionTitle(int32_t source);

protected:
    void DrawEntryCells(int32_t row, int32_t depth) override;
    void DragHead(int32_t row, std::vector<char>& head) override;
    void ReportFolderRow(const std::string& folderPath) override;

private:
    void DrawSection(int32_t source, const Tvr::VariableRecord* records, int32_t count);
    void DrawClocks();

    std::string mFilter;
    uint64_t mObject = 0;
    std::vector<Entry> mSectionEntries;
    std::vector<const Tvr::VariableRecord*> mRowTable;
};
