#pragma once
// The editors that forms draw for one field each (text, asset path, choice, switch, colour, label, multi-line
// text), the label column that lines them up, the text inputs that end undo merging when an edit ends, and
// the drag-and-drop payloads field editors accept. Each editor draws its label and its control for one
// frame and answers a FieldChange. Ids come from the row's fieldIndex ("##_%d_text"); array elements use
// index * 256 + element. Main thread only, inside an ImGui window.

#ifndef IMGUI_DEFINE_MATH_OPERATORS
#define IMGUI_DEFINE_MATH_OPERATORS
#endif
#include <imgui/imgui.h>

#include <cstdint>
#include <cstring>
#include <string>

enum class FieldChange : int32_t
{
    None = 0,
    Editing = 1,   // changed while the widget is still being worked
    Committed = 2, // a complete change
    Closed = 3,    // sections only: the close button was pressed
};

// The stronger of two row states (0 < 1 < 2).
inline FieldChange StrongerChange(FieldChange a, FieldChange b)
{
    return static_cast<int32_t>(a) >= static_cast<int32_t>(b) ? a : b;
}
// 2 when committed, else 1 when changed, else 0.
inline FieldChange CombineFieldChange(bool changed, bool committed)
{
    return committed ? FieldChange::Committed : changed ? FieldChange::Editing : FieldChange::None;
}

struct FieldRowContext
{
    uint64_t objectId = 0;           // the game object owning the edited component or action
    int32_t fieldIndex = 0;          // the row's identity inside the form
    const char* scopeText = nullptr; // makes multi-line ids unique across forms (the action's index)
    int32_t kind = 2;
    // The calling pane's action-parameters flag: number fields also offer the action's parameters.
    bool actionParameters = false;
};

// Drag-and-drop payload types. Text payloads carry a NUL-terminated text.
inline constexpr const char* kTextPayload = "TextDND_Payload";
inline constexpr const char* kTextDatabaseRowPayload = "DND_TDB_ROW";
inline constexpr const char* kProjectFilePayload = "DND_Payload";
inline constexpr const char* kVariableRowPayload = "VARIABLE_DB_ROW";
inline constexpr const char* kListReferencePayload = "DND_LIST_REFERENCE";
inline constexpr const char* kObjectPayload = "DND_OBJ_PARENT";
inline constexpr const char* kLayerPayload = "DND_FOLDER_LAYER";

// The payloads' records (the panes that create them fill these).
struct TextDatabaseRowPayload
{
    char key[256];
};
struct ProjectFilePayload
{
    char path[512];
};
struct VariableRowPayload
{
    uint64_t variableId;
    int32_t group;          // 0 scene, 1 project, 2 system, 3 object, 5 network
    uint64_t ownerObjectId; // the object whose variables the pane shows (object variables), else 0
    char path[256];
};
struct ListReferencePayload
{
    uint64_t listId;
    int32_t source;
    uint64_t owner;
};

// A delivered payload as its record; null for none, or for one too short to be that record.
template <typename T> const T* PayloadRecord(const ImGuiPayload* payload)
{
    if (payload == nullptr || payload->Data == nullptr || payload->DataSize < static_cast<int>(sizeof(T)))
    {
        return nullptr;
    }
    return static_cast<const T*>(payload->Data);
}
// A payload's text: bounded by its size, whether or not the sender ended it with a NUL.
inline std::string PayloadText(const ImGuiPayload* payload)
{
    if (payload == nullptr || payload->Data == nullptr || payload->DataSize <= 0)
    {
        return std::string();
    }
    const char* data = static_cast<const char*>(payload->Data);
    return std::string(data, strnlen(data, static_cast<size_t>(payload->DataSize)));
}
// A record's fixed text field up to its NUL, or all of it when it has none.
inline std::string RecordText(const char* text, size_t size)
{
    return std::string(text, strnlen(text, size));
}
// The project-relative path of a project file dropped on the current drag-and-drop target, when one was
// delivered this frame.
inline bool AcceptProjectFileDrop(std::string& path)
{
    const auto* file = PayloadRecord<ProjectFilePayload>(ImGui::AcceptDragDropPayload(kProjectFilePayload));
    if (file == nullptr)
    {
        return false;
    }
    path = RecordText(file->path, sizeof(file->path));
    return true;
}
struct ObjectPayload
{
    uint64_t objectId;
};
struct LayerPayload
{
    uint64_t layerId; // the layer's object identifier; ignored for a folder
    bool isFolder;
    char name[256]; // a folder's path
};

/* Label column. Widths live in the current window's state storage: the widest label of the previous frame
   sizes this frame's column. Every FieldLabel and PushLabelColumn pushes one indent; PopLabelColumn pops. */

bool FieldLabel(const char* text, bool show, bool columnMode);
void PushLabelColumn(float minimumEditorWidth);
void PopLabelColumn();
float GetLabelColumnWidth();
float GetNextLabelWidth();
void SetNextLabelWidth(float width);
void GrowNextLabelWidth(float width);
// Depth of the label indent stack (0 between frames when every editor is balanced).
int32_t LabelIndentDepth();

/* Tracked text inputs: mode 0 reports every change, 1 is plain (no tracking), 2 reports Enter or the end of
   an edit. While tracking, the first input call of a frame ends undo merging once the tracked input is no
   longer the active item. */

bool TrackedInputText(const char* label, int32_t mode, std::string* text, ImGuiInputTextFlags flags = 0);
bool TrackedInputBuffer(const char* label, int32_t mode, char* buffer, size_t size, ImGuiInputTextFlags flags = 0);
bool TrackedInputWithHint(const char* label, int32_t mode, const char* hint, std::string* text,
                          ImGuiInputTextFlags flags = 0);
bool TrackedReferenceInput(const char* label, int32_t mode, std::string* text, int32_t referenceClass,
                           const ImVec4& textColor, const ImVec4& pillColor, float rightInset);
// For inputs of their own: call before drawing the input (it ends merging once the tracked input let go),
// then TrackEditFocus with the input's result right after it.
void BeginEditTracking();
bool TrackEditFocus(int32_t mode, bool result);
bool IsEditCommitted();
// Forgets the tracked input (tests, and a new ImGui context).
void ResetEditTracking();

/* Field editors */

FieldChange StringFieldEditor(const char* label, const char* text, const FieldRowContext& context, std::string& out,
                              bool show);
FieldChange TextFieldEditor(const char* label, const char* text, const FieldRowContext& context, std::string& out,
                            bool show);
FieldChange AutocompleteFieldEditor(const char* label, const char* const* text, const FieldRowContext& context,
                                    const char* const* choices, int32_t choiceCount, std::string& out, bool show);
FieldChange LabelFieldView(const char* label, const char* text, const FieldRowContext& context, bool show);
FieldChange MultilineFieldEditor(const char* label, const char* text, const FieldRowContext& context, std::string& out,
                                 bool show, float width = 0.0f, int32_t referenceMode = 0);
// `unlisted` is shown while the index names none of the choices (a value the list does not hold).
FieldChange ChoiceFieldEditor(const char* label, int32_t* index, const FieldRowContext& context,
                              const char* const* choices, int32_t count, bool show, const char* unlisted = "");
FieldChange BoolFieldEditor(const char* label, bool* value, const FieldRowContext& context, bool show);
FieldChange ColorFieldEditor(const char* label, float* color, const FieldRowContext& context, bool hsv, bool show);

// A copy of the text that stays valid until the next ImGui frame (the field table stores edited texts so);
// the editor shell's per-frame scratch memory.
const char* FieldScratchCopy(const std::string& text);
