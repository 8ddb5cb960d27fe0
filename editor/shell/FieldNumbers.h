#pragma once
// Editors of values that are a literal or a reference: number fields with their cascading variable picker
// (and its keyboard type-ahead), the object-reference picker with its choice lists, the channel picker, the
// list-reference picker and the list editor's cell editor. Each draws one field for one frame, label first,
// and answers a FieldChange. Main thread only, inside an ImGui window.

#include "editor/shell/FieldEditors.h"

#include <cstdint>
#include <string>
#include <vector>

class FolderTree;

namespace Tvr
{
struct VariableList;
}

// Special object references: the complement of the engine's indirect reference code.
inline constexpr int64_t kNoObjectReference = -1;
inline constexpr int64_t kThisObjectReference = -2;
inline constexpr int64_t kCurrentObjectReference = -3;
inline constexpr int64_t kParentObjectReference = -4;
inline constexpr int64_t kThisLayerFolderReference = -5;

struct NumberFieldOptions
{
    int32_t valueMode = 0; // 1 literal only, 0 literal or variable, 3 never the action's parameters
    bool showLabel = true;
    float minimum = 0.0f;
    float maximum = 0.0f;
    float step = 0.0f;
    bool allowActionParameters = false;
    float boxWidth = 90.0f; // the number's box, left of the variable picker's arrow
};

struct VariablePickerState
{
    std::vector<std::string> openPath; // the labels chosen so far, one per menu level
    ImVec2 anchor = ImVec2(0, 0);
    bool closeAll = false;
    int32_t itemCount = 0;
};

struct ObjectReferenceChoice
{
    std::string label;
    int64_t value = 0;
    ImVec4 colour = ImVec4(0, 0, 0, 1);
    int32_t style = 0; // 0 plain, 2 pill
};
struct ObjectReferenceLists
{
    std::vector<ObjectReferenceChoice> all;
    std::vector<ObjectReferenceChoice> layerFolder;
    std::vector<ObjectReferenceChoice> channelTarget;
    std::vector<ObjectReferenceChoice> restricted;
};

struct ListCellValue
{
    int32_t kind = 1; // 0 a variable reference, 1 a number, 2 a text
    uint64_t variableId = 0;
    uint64_t objectId = 0;
    std::string text;
    float number = 0.0f;
    bool allowActionParameters = false;
};

// "%.0f" when the fractional part is below 0.0001, else "%.5g".
std::string FormatNumber(double value);

FieldChange IntValueField(const char* label, float value, const FieldRowContext& context, uint64_t* variableId,
                          uint64_t* objectId, std::string& out, const NumberFieldOptions& options);
FieldChange SliderValueField(const char* label, float value, const FieldRowContext& context, uint64_t* variableId,
                             uint64_t* objectId, std::string& out, const NumberFieldOptions& options);
FieldChange NumberValueField(bool isFloat, const char* label, float value, const FieldRowContext& context,
                             uint64_t* variableId, uint64_t* objectId, std::string& out,
                             const NumberFieldOptions& options);

void VariablePickerCombo(FolderTree& tree, VariablePickerState& state, const std::string& folderPath, int32_t level,
                         const FieldRowContext& context, uint64_t* variableId, uint64_t* objectId,
                         const Tvr::VariableList& variables, bool* picked, uint64_t currentVariable,
                         std::string& outPath);
void VariablePickerMenu(FolderTree& tree, VariablePickerState& state, const std::string& folderPath, int32_t level,
                        const FieldRowContext& context, uint64_t* variableId, uint64_t* objectId,
                        const Tvr::VariableList& variables, bool* picked, uint64_t currentVariable,
                        std::string& outPath);
// The state of a picker id ("##_%d_path"); created on first use and kept.
VariablePickerState& GetVariablePickerState(const std::string& id);
int32_t PickerTypeAheadMatch(const char* levelId, const char* const* labels, int32_t count);
// Forgets the picker states and the type-ahead text (tests, and a new ImGui context).
void ResetPickerState();

ObjectReferenceLists ObjectReferenceChoices();
FieldChange ObjectReferenceFieldEditor(const char* label, const char* shownText, const FieldRowContext& context,
                                       int32_t referenceKind, int32_t* byName, int64_t* value, const char** valueText,
                                       bool comboMode, bool show, float width = -1.0f);
FieldChange ChannelFieldEditor(const char* label, int64_t* value, const FieldRowContext& context, bool show);
FieldChange ListReferenceFieldEditor(const char* label, const char* currentName, const FieldRowContext& context,
                                     uint64_t* listId, int32_t* source, int64_t* owner, bool show);
FieldChange ListCellEditor(const char* label, ListCellValue* cell, const FieldRowContext& context, bool show,
                           const char* dragAddress);
