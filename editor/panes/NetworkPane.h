#pragma once
// How play-in-editor multiplayer tests run: local game instances inside the editor, or a connection over
// the local network, for which the pane lists this machine's shareable IPv4 addresses (refreshed every five
// seconds) and keeps the address of the other player; below, player 0's session state. Main thread only.

#include "editor/shell/Pane.h"

#include <string>
#include <vector>

class NetworkPane : public Pane
{
public:
    NetworkPane();

    void DrawContents(const uint16_t* stageTextures) override;

    // This machine's IPv4 addresses of the adapters that are up, in dotted form.
    static std::vector<std::string> QueryAddresses();
    // Leaves out "127." and "169.254." addresses and sorts the rest in byte order.
    static void KeepShareable(std::vector<std::string>& addresses);

    std::vector<std::string> addresses;
    // Seconds of ImGui's clock at the last refresh; the first draw refreshes.
    double lastRefresh = -5.0;
    std::string peerEndpoint;
    // The session state the last frame showed: 0 none, 1 hosting, 2 joined.
    int32_t shownStatus = 0;
    // Tests give their own list of addresses; null asks the operating system.
    static std::vector<std::string> (*sAddressQuery)();
};
