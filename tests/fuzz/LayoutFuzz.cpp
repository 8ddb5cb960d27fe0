// Arbitrary bytes as the editor's layout.ini: read by the interface library with the editor's dock layout
// handler installed (as the editor reads it before its first frame), a frame drawn with a window, and the
// settings written back out. A damaged layout is said on standard error: run with -close_fd_mask=2.
#include "editor/shell/DockHost.h"
#include "tests/fuzz/FuzzSupport.h"

#include <imgui/imgui.h>
#include <imgui/imgui_internal.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
    {
        return 0;
    }
    // One context for every input (its font atlas takes long to build); each input starts from no settings.
    static ImGuiContext* sContext = []
    {
        ImGuiContext* context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(640, 480);
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
        return context;
    }();
    ImGui::SetCurrentContext(sContext);
    ImGui::ClearIniSettings();
    DockHost& host = DockHost::Get();
    host.Clear();
    host.InstallSettingsHandler();
    // As the editor hands it over: the file's text, terminated.
    const std::string text(reinterpret_cast<const char*>(data), size);
    ImGui::LoadIniSettingsFromMemory(text.c_str(), text.size());
    ImGui::NewFrame();
    ImGui::Begin("Inspector");
    ImGui::Text("fuzz");
    ImGui::End();
    ImGui::Render();
    size_t written = 0;
    ImGui::SaveIniSettingsToMemory(&written);
    host.Clear();
    return written == 1 ? 1 : 0;
}
