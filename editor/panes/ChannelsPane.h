#pragma once
// The colour channels: the ten built-in ones and the project's custom channels, each with the object the
// current scene assigns to it. Objects dropped from the Objects or Layers pane are assigned; clicking an
// object selects it (and brings the Inspector back to it); custom channels are added, renamed, recoloured
// and deleted here. The assignments live in the scene and the custom channels in the project: the pane
// keeps nothing between frames. Main thread only.

#include "editor/shell/Pane.h"

#include <cstdint>
#include <string>

class ChannelsPane : public Pane
{
public:
    ChannelsPane();
    void DrawContents(const uint16_t* stageTextures) override;

private:
    // What the rows asked for, carried out after them.
    struct Requests
    {
        int32_t assignChannel = -1;
        uint64_t assignObject = 0;
        int32_t clearChannel = -1;
        bool select = false;
        uint64_t selectObject = 0;
        int32_t renameSlot = -1;
        std::string newName;
        int32_t recolourSlot = -1;
        float colour[4] = {0, 0, 0, 0};
        int32_t deleteSlot = -1;
        bool add = false;
    };
    void DrawBuiltInSection(Requests& requests);
    void DrawCustomSection(Requests& requests);
    // The assigned object's name (a click selects it), the clear button and the drop target of one cell.
    void DrawObjectCell(int32_t channel, int32_t buttonIndex, bool centreButton, Requests& requests);
    static void Apply(const Requests& requests);

    // The custom channel name being edited.
    std::string mNameBuffer;
};
