#pragma once
// The Inspector: whichever the user chose last, the selected game object (its name, flags and transform,
// then one closable section per component, six kinds with editors of their own) or the file selected in
// the Project pane (a preview, its name and its import settings). It holds no project data: every frame it
// reads through the editor interface and every change goes back through it, which records the undo step.
// Main thread only.

#include "editor/shell/FieldEditors.h"
#include "editor/shell/Pane.h"

#include <cstdint>
#include <string>

struct FileDescription;
struct StructDescription;
struct FieldInstance;

class InspectorPane : public Pane
{
public:
    InspectorPane();

    void BeginWindow(const uint16_t* stageTextures) override;
    void DrawContents(const uint16_t* stageTextures) override;

    // The ImGui frame at which the selected object last changed or the stage, an object row or a channel
    // cell was clicked: the panes that offer objects write it to bring the object view back.
    static int32_t sObjectChosenFrame;
    // The ImGui frame at which a file was last chosen in the Project pane (the same file again included).
    static int32_t sFileChosenFrame;

    /* Queries */
    // What the pane showed in its last frame: 0 nothing, 1 the object view, 2 the file view.
    int32_t GetShownView() const { return mShownView; }
    uint64_t GetShownObject() const { return mLastSelectedObject; }
    // The warning under the last Button drawn whose state objects are unset; empty when none showed.
    std::string buttonWarning;

private:
    void DrawObjectView(uint64_t object);
    void DrawHeader(uint64_t object);
    FieldChange DrawComponent(uint64_t object, int32_t index, const StructDescription* description,
                              FieldInstance* fields);
    void DrawImageButtons(uint64_t object, int32_t index);
    void DrawButtonWarning(const StructDescription& description, const FieldInstance* fields);
    void DrawFileView(const FileDescription& file, bool chosenThisFrame);
    bool DrawImportSettings(const char* path);
    void DrawCompressionRow(const char* path);

    int32_t mFileChosenFrame = 0;
    uint64_t mLastSelectedObject = ~uint64_t{0};
    std::string mLastFilePath;
    float mCompression = -1.0f;
    int32_t mShownView = 0;
    char mNameBuffer[256] = {};
};
