#pragma once
// The stage pane: the picture an engine instance rendered (the edited scene, or the game while the editor
// plays, in the main stage; an additional player in each player stage) drawn at the pane's size. It asks
// the host for a render target of its own pixel size once that size has settled, tells the engine whether
// the mouse is over the stage, turns project files dropped on it into scene objects, counts frames while
// a game plays and frames the stage while a snapshot is being edited. Main thread only.

#include "editor/shell/Pane.h"

#include <cstdint>

class StageViewPane : public StagePane
{
public:
    explicit StageViewPane(int32_t playerIndex);
    ~StageViewPane() override;

    void BeginWindow(const uint16_t* stageTextures) override;
    void DrawContents(const uint16_t* stageTextures) override;
    void EndWindow(const uint16_t* stageTextures) override;

    /* Queries (tests and the frame-rate text) */
    float GetFramesPerSecond() const { return mFramesPerSecond; }
    void GetAppliedSize(float& width, float& height) const
    {
        width = mAppliedWidth;
        height = mAppliedHeight;
    }

    // The pixel size a float size gives: the most negative integer for what an int32 cannot hold.
    static int32_t ToPixels(float value);

private:
    void SizeTarget(float width, float height);
    void AcceptDrops(float imageX, float imageY, float imageHeight);
    void DrawFrameRate(float x, float y);

    float mAppliedWidth = 0.0f;
    float mAppliedHeight = 0.0f;
    float mCandidateWidth = 0.0f;
    float mCandidateHeight = 0.0f;
    int32_t mStableFrames = 0;
    uint64_t mLastFrameTime = 0;
    float mFrameCount = 0.0f;
    float mWindowSeconds = 0.0f;
    float mFramesPerSecond = 0.0f;
    bool mPlaced = false;
    bool mPaddingPushed = false;
};
