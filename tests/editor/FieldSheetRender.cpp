#include "tests/editor/FieldSheetRender.h"

#include "editor/shell/EditorTheme.h"
#include "editor/shell/EditorWidgets.h"
#include "editor/shell/Pane.h"
#include "editor/windows/ImGui_BgFX.h"
#include "tests/support/HeadlessGpu.h"

#include <string>

namespace Tvr::Test
{
std::function<void()> PaneAlone(Pane& pane, int width, int height)
{
    return [&pane, width, height]
    {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(static_cast<float>(width), static_cast<float>(height)));
        ImGui::Begin(pane.title, nullptr,
                     ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoSavedSettings);
        pane.visible = true;
        pane.DrawContents(nullptr);
        ImGui::End();
    };
}

::testing::AssertionResult SheetMatchesGolden(int width, int height, bool dark, int frames,
                                              const std::function<void()>& draw, const char* name)
{
    ImGui_BgFX::destroy();
    ::testing::AssertionResult result = ::testing::AssertionFailure() << "no headless GPU";
    {
        HeadlessGpu gpu(width, height);
        if (gpu.Started())
        {
            ImGui_BgFX::create(1.0f);
            ImGui_BgFX::AddMergedFonts();
            ApplyEditorStyle(dark);
            EditorWidgets::ResetState();
            for (int frame = 0; frame < frames; ++frame)
            {
                ImGui_BgFX::BeginFrame(width, height, 0);
                draw();
                ImGui_BgFX::EndFrame();
                Gpu::frame();
            }
            result = MatchesGolden(gpu.Window(), std::string(TVR_SOURCE_DIR) + "/tests/editor/data", name);
            ImGui_BgFX::destroy();
        }
    }
    ImGui_BgFX::create(1.0f);
    ImGui_BgFX::AddMergedFonts();
    ApplyEditorStyle(false);
    return result;
}
} // namespace Tvr::Test
