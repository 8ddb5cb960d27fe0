#include "editor/windows/HostDialogs.h"

#include <imgui/imgui.h>
#include <imgui/imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>

namespace
{
// With TVR_EDITOR_REPORT_WINDOWS=1 the editor says on stderr where the question box and each of its buttons are,
// whenever that changes, as it says where its pane windows are ("Window at X Y W H floating question CAPTION",
// "... floating question button Yes"): the window tests that answer it by real input find them there.
void ReportPlace(const std::string& name, ImVec2 min, ImVec2 max, std::string& last)
{
    static const bool sReport = []
    {
        const char* report = std::getenv("TVR_EDITOR_REPORT_WINDOWS");
        return report != nullptr && std::strcmp(report, "1") == 0;
    }();
    if (!sReport)
    {
        return;
    }
    char line[64];
    std::snprintf(line, sizeof(line), "%d %d %d %d", static_cast<int>(min.x), static_cast<int>(min.y),
                  static_cast<int>(max.x - min.x), static_cast<int>(max.y - min.y));
    if (last != line)
    {
        last = line;
        std::fprintf(stderr, "Window at %s floating %s\n", line, name.c_str());
        std::fflush(stderr);
    }
}

// A Yes, No and Cancel question drawn as a modal window of the interface: in the editor's own font, inside the
// editor's window at any size, its text wrapped to the box. Enter answers Yes, Escape Cancel.
class QuestionBox
{
public:
    QuestionBox(const char* caption, const std::string& text) : mCaption(caption != nullptr ? caption : ""), mText(text)
    {
        // The popup's name is its title; what follows ## (not shown) keeps it apart from any pane's window.
        mTitle = mCaption + "##tvr_question";
    }

    // Once a frame inside an interface frame; true once answered (then Answer() holds it).
    bool Draw()
    {
        if (mAnswered)
        {
            return true;
        }
        if (mOpenedFrame < 0)
        {
            // Behind another modal window (an alert): shown once that one is answered, not in its place.
            if (ImGui::GetTopMostPopupModal() != nullptr)
            {
                return false;
            }
            // Opened from the frame's top level: a menu still open closes (menus are popups of their own).
            ImGui::OpenPopup(mTitle.c_str());
            mOpenedFrame = ImGui::GetFrameCount();
        }
        const ImGuiViewport* viewport = ImGui::GetMainViewport();
        const ImGuiStyle& style = ImGui::GetStyle();
        const float margin = HostDialogs::kQuestionMargin;
        const float width = std::max(1.0f, std::min(HostDialogs::kQuestionWidth, viewport->Size.x - 2.0f * margin));
        const float maxHeight = std::max(1.0f, viewport->Size.y - 2.0f * margin);
        const float wrapWidth = std::max(1.0f, width - 2.0f * style.WindowPadding.x);
        // The text scrolls when it is taller than the window leaves room for: the buttons are always in sight.
        const float chrome = ImGui::GetFrameHeight() + 2.0f * style.WindowPadding.y +
                             ImGui::GetFrameHeightWithSpacing() + style.ItemSpacing.y * 2.0f;
        const float textHeight = ImGui::CalcTextSize(mText.c_str(), nullptr, false, wrapWidth).y;
        const float shownText = std::max(ImGui::GetTextLineHeight(), std::min(textHeight, maxHeight - chrome));
        ImGui::SetNextWindowPos(
            ImVec2(viewport->Pos.x + viewport->Size.x * 0.5f, viewport->Pos.y + viewport->Size.y * 0.5f),
            ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0.0f), ImVec2(width, maxHeight));
        const ImGuiWindowFlags flags = ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoResize |
                                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                       ImGuiWindowFlags_AlwaysAutoResize;
        if (!ImGui::BeginPopupModal(mTitle.c_str(), nullptr, flags))
        {
            // Closed from outside (an alert took its place): asked again once that one is answered.
            mOpenedFrame = -1;
            for (std::string& reported : mReported)
            {
                reported.clear();
            }
            return false;
        }
        ImGui::BeginChild("##text", ImVec2(wrapWidth, shownText), false,
                          textHeight > shownText ? ImGuiWindowFlags_None : ImGuiWindowFlags_NoScrollbar);
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextUnformatted(mText.c_str());
        ImGui::PopTextWrapPos();
        ImGui::EndChild();
        ImGui::Spacing();
        // The buttons at the right, Cancel last.
        const float button =
            std::min(HostDialogs::kQuestionButtonWidth, (wrapWidth - 2.0f * style.ItemSpacing.x) / 3.0f);
        const float row = button * 3.0f + style.ItemSpacing.x * 2.0f;
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, wrapWidth - row));
        std::optional<HostDialogs::Answer> answer;
        // A box fitting itself to its contents has its size from its second frame on: said only then.
        const bool settled = ImGui::GetFrameCount() > mOpenedFrame + 1;
        const struct
        {
            const char* label;
            HostDialogs::Answer answer;
        } buttons[] = {{"Yes", HostDialogs::Answer::Yes},
                       {"No", HostDialogs::Answer::No},
                       {"Cancel", HostDialogs::Answer::Cancel}};
        for (size_t i = 0; i < std::size(buttons); ++i)
        {
            if (i > 0)
            {
                ImGui::SameLine();
            }
            if (ImGui::Button(buttons[i].label, ImVec2(button, 0.0f)))
            {
                answer = buttons[i].answer;
            }
            if (settled)
            {
                ReportPlace(std::string("question button ") + buttons[i].label, ImGui::GetItemRectMin(),
                            ImGui::GetItemRectMax(), mReported[i + 1]);
            }
        }
        if (settled)
        {
            ReportPlace("question " + mCaption, ImGui::GetWindowPos(),
                        ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowSize().x,
                               ImGui::GetWindowPos().y + ImGui::GetWindowSize().y),
                        mReported[0]);
        }
        // Keys from the frame after the one that opened it: the key that asked is not its answer.
        if (!answer.has_value() && ImGui::GetFrameCount() > mOpenedFrame)
        {
            if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false))
            {
                answer = HostDialogs::Answer::Yes;
            }
            else if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
            {
                answer = HostDialogs::Answer::Cancel;
            }
        }
        if (answer.has_value())
        {
            Give(*answer);
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
        return mAnswered;
    }
    HostDialogs::Answer Answer() const { return mAnswer; }

private:
    void Give(HostDialogs::Answer answer)
    {
        mAnswer = answer;
        mAnswered = true;
    }

    std::string mCaption;
    std::string mText;
    std::string mTitle;
    int mOpenedFrame = -1;
    bool mAnswered = false;
    // What was last said of the box and its three buttons: a question shown anew is said anew.
    std::string mReported[4];
    HostDialogs::Answer mAnswer = HostDialogs::Answer::Cancel;
};

class DesktopDialogs : public HostDialogs
{
public:
    explicit DesktopDialogs(bool interface) : mInterface(interface) {}

    void Ask(const char* caption, const std::string& text, Answered answer) override
    {
        if (!mInterface || IsChoosing())
        {
            answer(Answer::Cancel);
            return;
        }
        mQuestion.emplace(caption, text);
        mAnswered = std::move(answer);
    }

    void ChooseFile(const FileRequest& request, FileAnswer answer) override
    {
        // One dialog at a time, as a modal one would be; a second request while one shows is refused.
        if (!mInterface || IsChoosing())
        {
            answer(std::string());
            return;
        }
        mBrowser.emplace(request);
        mAnswer = std::move(answer);
    }

    void Draw() override
    {
        // The answer may ask for another dialog, so the finished one goes first.
        if (mQuestion.has_value() && mQuestion->Draw())
        {
            const Answer given = mQuestion->Answer();
            Answered answered = std::exchange(mAnswered, nullptr);
            mQuestion.reset();
            if (answered)
            {
                answered(given);
            }
            return;
        }
        if (!mBrowser.has_value() || !mBrowser->Draw())
        {
            return;
        }
        const std::string chosen = mBrowser->Chosen();
        FileAnswer answer = std::exchange(mAnswer, nullptr);
        mBrowser.reset();
        if (answer)
        {
            answer(chosen);
        }
    }

    bool IsChoosing() const override { return mBrowser.has_value() || mQuestion.has_value(); }

private:
    bool mInterface;
    std::optional<FileBrowser> mBrowser;
    FileAnswer mAnswer;
    std::optional<QuestionBox> mQuestion;
    Answered mAnswered;
};
} // namespace

std::unique_ptr<HostDialogs> HostDialogs::CreateDesktop(bool interface)
{
    return std::make_unique<DesktopDialogs>(interface);
}
