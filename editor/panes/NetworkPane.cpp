/*
 * Shows the multiplayer test settings and sends each change straight to the editor interface. In
 * LAN mode a timed query fills addresses, which are then filtered, sorted and freed of duplicates
 * before they are drawn. The other player's address is held both in peerEndpoint and in the
 * interface: typing sends it out, and an idle field takes the stored value back.
 */
#include "editor/panes/NetworkPane.h"

#include "editor/interface/EditorInterface.h"

#include <imgui/imgui.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

std::vector<std::string> (*NetworkPane::sAddressQuery)() = nullptr;

NetworkPane::NetworkPane() : Pane(PaneId("NETW"), "Network")
{
    mFirstUseWidth = 420.0f;
    mFirstUseHeight = 320.0f;
}

void NetworkPane::KeepShareable(std::vector<std::string>& list)
{
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const std::string& address)
                              { return address.rfind("127.", 0) == 0 || address.rfind("169.254.", 0) == 0; }),
               list.end());
    std::sort(list.begin(), list.end());
}

std::vector<std::string> NetworkPane::QueryAddresses()
{
    std::vector<std::string> list;
    ifaddrs* interfaces = nullptr;
    // On failure nothing was allocated, so there is nothing to free and the list is empty.
    if (getifaddrs(&interfaces) != 0)
    {
        return list;
    }
    for (const ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next)
    {
        // An entry may carry no address at all, so the null test has to come before the family is
        // read. The family in turn decides whether the cast below is valid.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_UP) == 0)
        {
            continue;
        }
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof(text)) != nullptr)
        {
            list.emplace_back(text);
        }
    }
    freeifaddrs(interfaces);
    return list;
}

void NetworkPane::DrawContents(const uint16_t*)
{
    if (!visible)
    {
        return;
    }
    ImGui::TextUnformatted("Multiplayer Testing");
    int mode = Tvr::GetMultiplayerTestMode();
    if (ImGui::RadioButton("Test Local Game Instances", &mode, 0))
    {
        Tvr::SetMultiplayerTestMode(0);
    }
    if (ImGui::RadioButton("Connect over LAN", &mode, 1))
    {
        Tvr::SetMultiplayerTestMode(1);
    }
    ImGui::TextDisabled("Takes effect the next time you start play.");

    if (Tvr::GetMultiplayerTestMode() == 1)
    {
        ImGui::Spacing();
        ImGui::Separator();
        ImGui::Spacing();
        ImGui::TextUnformatted("Your addresses (share one with the other player)");
        const double now = ImGui::GetTime();
        // With lastRefresh starting at -5, a first draw at 0.02 seconds gives 5.02 and queries at
        // once.
        if (now - lastRefresh > 5.0)
        {
            addresses = sAddressQuery != nullptr ? sAddressQuery() : QueryAddresses();
            KeepShareable(addresses);
            // Two adapters may share an address.
            addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
            lastRefresh = now;
        }
        if (addresses.empty())
        {
            ImGui::TextDisabled("  (no network addresses detected)");
        }
        for (size_t i = 0; i < addresses.size(); ++i)
        {
            // The "Copy" buttons share one label, so the index keeps their IDs apart.
            ImGui::PushID(static_cast<int>(i));
            ImGui::BulletText("%s", addresses[i].c_str());
            ImGui::SameLine();
            if (ImGui::SmallButton("Copy"))
            {
                ImGui::SetClipboardText(addresses[i].c_str());
            }
            ImGui::PopID();
        }
        ImGui::Spacing();
        ImGui::TextUnformatted("Address to join (ip:port of the other player)");
        char buffer[256];
        std::snprintf(buffer, sizeof(buffer), "%s", peerEndpoint.c_str());
        if (ImGui::InputText("##peerEndpoint", buffer, sizeof(buffer)))
        {
            peerEndpoint = buffer;
            Tvr::SetEditorPlaytestPeerEndpoint(buffer);
        }
        // While the user types, the stored value must not overwrite the field. Once it is idle, a
        // value set elsewhere shows up here.
        if (!ImGui::IsItemActive())
        {
            const char* stored = Tvr::GetEditorPlaytestPeerEndpoint();
            const std::string text = stored != nullptr ? stored : "";
            if (text != peerEndpoint)
            {
                peerEndpoint = text;
            }
        }
    }

    ImGui::Spacing();
    ImGui::Separator();
    ImGui::Spacing();
    const int32_t status = Tvr::GetPlayerSessionStatus();
    shownStatus = status;
    ImGui::Text("Status: %s", status == 1 ? "Hosting" : status == 2 ? "Joined" : "Not in session");
}
