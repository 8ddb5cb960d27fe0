#pragma once

#include "editor/services/FlipbookLoaderJob.h"
#include "engine/assets/AsepriteFile.h"

#include <string>
#include <vector>

namespace Tvr
{
// The frames of one Aseprite file as a flipbook's pictures: the file is read once when the build is set
// up, and each frame is composited over its visible layers when the job asks for it.
class AsepriteFrameSource : public FlipbookFrameSource
{
public:
    // Whether a build of these input files reads them as one Aseprite file.
    static bool Handles(const std::vector<Handle<StringObject>>& files);

    bool Prepare(const Handle<FlipbookAsset>& flipbook, const std::vector<Handle<StringObject>>& files) override;
    size_t GetFrameCount() const override { return mDocument.frames.size(); }
    const char* GetFrameName(size_t index) const override { return mNames[index].c_str(); }
    uint8_t* ReadFrame(size_t index, int& width, int& height) override;
    // Frames composite from the document read once, so several may be read at once.
    size_t FramesPerStep() const override { return kFramesPerStep; }

private:
    static constexpr size_t kFramesPerStep = 8;

    AsepriteFile mDocument;
    std::vector<std::string> mNames;
};
} // namespace Tvr
