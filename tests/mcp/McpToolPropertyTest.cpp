// Ten thousand random tool calls, well formed and not, through the server and the editor's pump: the
// editor answers every one (a result or a categorized error), and the scene they leave saves and reads
// back with every object.
#include "editor/interface/EditorInterface.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Fields.h"
#include "engine/scene/SceneAsset.h"
#include "mcp/McpToolUtilities.h"
#include "tests/mcp/McpToolFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>

namespace
{
using McpTest::McpToolTest;

// Draws random tool arguments, choosing their shape by property name: ArgumentValue uses
// Components for component lists, which fills its items through FieldEntries, Value and
// Identifier. Every draw comes from mRandom, so one extra draw anywhere changes all the calls
// after it.
class McpToolPropertyTest : public McpToolTest
{
protected:
    void SetUp() override
    {
        McpToolTest::SetUp();
        // The root exists only after the base SetUp. Of the paths drawn later, key.png is the one
        // put here on purpose and missing.png is left absent.
        mRoot->GetAssetDatabase()->SetAssetDirectory((mFolder.string() + "/").c_str());
        std::filesystem::copy_file(TVR_SOURCE_DIR "/examples/sample-game/key.png", mFolder / "key.png");
        // A screenshot call gives up after a millisecond instead of slowing the run. The setting
        // lives outside the fixture, so TearDown has to set a long timeout again for the tests
        // that follow.
        SetScreenshotTimeout(std::chrono::milliseconds(1));
        Tvr::ComponentCatalogue catalogue;
        Tvr::GetComponentTypeList(catalogue);
        for (int32_t i = 0; i < catalogue.count; ++i)
        {
            mKinds.push_back(catalogue.typeIdentifiers[i]);
        }
    }
    void TearDown() override
    {
        // A failed assertion can end the test between play_start and play_stop, so play mode is
        // left here before the base fixture goes.
        if (EditorShell::Get().playing)
        {
            EditorShell::Get().StopPlayMode();
        }
        SetScreenshotTimeout(std::chrono::milliseconds(10000));
        McpToolTest::TearDown();
    }

    // Both bounds are inclusive, hence count - 1. A count of zero would wrap round to the largest
    // size_t, so callers must pass at least one.
    size_t Pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(mRandom); }
    // Pick(100) gives 0 to 99, so Chance(70) holds for the 70 values 0 to 69.
    bool Chance(int percent) { return static_cast<int>(Pick(100)) < percent; }

    // An identifier: mostly of a live object, else a stale one, a wrong kind or junk.
    McpJson Identifier()
    {
        // The list is read afresh for each draw, yet an identifier can still go stale when another
        // call of the same batch deletes its object first.
        const std::vector<uint64_t> objects = ListSceneObjectIds();
        if (!objects.empty() && Chance(70))
        {
            return PersistentIdText(objects[Pick(objects.size())]);
        }
        // Once both lists have entries, the shares are 70% live, 15% from mDeleted and 15% junk,
        // as the remaining 30% is halved here.
        if (!mDeleted.empty() && Chance(50))
        {
            return mDeleted[Pick(mDeleted.size())];
        }
        const McpJson junk[] = {"0", "abc", " 12", "18446744073709551615", 7, nullptr, true, McpJson::array()};
        return junk[Pick(std::size(junk))];
    }
    McpJson Value()
    {
        // Cases 0 to 5 each take one draw in eight; 6 and 7 both fall to the default, so a quarter
        // of the values come from its texts.
        switch (Pick(8))
        {
        case 0:
            return Identifier();
        case 1:
            return Chance(50);
        case 2:
            // The range is -20 to 179, so negative numbers and zero turn up too.
            return static_cast<int>(Pick(200)) - 20;
        case 3:
            return nullptr;
        case 4:
            return McpJson::array({"a", "", "3"});
        case 5:
            return {{"variable", Chance(50) ? "speed" : ""}, {"variableIdentifier", "1"}};
        default:
        {
            const char* texts[] = {"",
                                   "1",
                                   "-1",
                                   "0",
                                   "abc",
                                   "(none)",
                                   "(this object)",
                                   "channel:Red",
                                   "channel:Nope",
                                   "true",
                                   "(1, 0, 0, 1)",
                                   "99999999999",
                                   "center",
                                   "Loop",
                                   "speed",
                                   "../x.snip",
                                   "/tmp/x.snip"};
            return texts[Pick(std::size(texts))];
        }
        }
    }
    McpJson FieldEntries(uint32_t type)
    {
        McpJson entries = McpJson::array();
        const StructDescription* description = Tvr::GetComponentTypeDescription(type);
        for (size_t n = Pick(4); n > 0; --n)
        {
            McpJson id = static_cast<int>(Pick(100000));
            // A type number without a description keeps the random id. The fieldCount check also
            // keeps Pick from being called with zero.
            if (description != nullptr && description->fieldCount > 0 && Chance(80))
            {
                id = description->fields[Pick(static_cast<size_t>(description->fieldCount))].id;
            }
            McpJson entry = {{"fieldID", id}, {"value", Value()}};
            if (Chance(5))
            {
                entry.erase(Chance(50) ? "fieldID" : "value");
            }
            entries.push_back(std::move(entry));
        }
        return entries;
    }
    McpJson Components()
    {
        McpJson items = McpJson::array();
        for (size_t n = Pick(3) + 1; n > 0; --n)
        {
            const uint32_t type = Chance(90) ? mKinds[Pick(mKinds.size())] : static_cast<uint32_t>(Pick(1000));
            // The index runs from -1 to 4, so it covers a negative position and ones past the end
            // of a short component list.
            McpJson item = {{"typeID", type}, {"index", static_cast<int>(Pick(6)) - 1}, {"fields", FieldEntries(type)}};
            if (Chance(5))
            {
                item.erase("typeID");
            }
            items.push_back(std::move(item));
        }
        // One time in twenty the bare array is sent without its items wrapper.
        return Chance(95) ? McpJson{{"items", items}} : items;
    }
    McpJson ArgumentValue(const std::string& key)
    {
        if (key == "components")
        {
            return Chance(70) ? Components() : McpJson::array({mKinds[Pick(mKinds.size())], "x"});
        }
        if (key == "objects" || key == "items")
        {
            McpJson list = McpJson::array();
            for (size_t n = Pick(3); n > 0; --n)
            {
                // The entries mix keys that different tools read, so one tool may meet names,
                // parents, types and paths it does not expect.
                const char* types[] = {"image", "button", "region", "clip_view", "sound", "nothing"};
                const char* paths[] = {"key.png", "missing.png", "../key.png", "/etc/passwd", ""};
                list.push_back({{"name", Value()},
                                {"persistentIdentifier", Identifier()},
                                {"parentIdentifier", Chance(50) ? Identifier() : McpJson("")},
                                {"type", types[Pick(std::size(types))]},
                                {"path", paths[Pick(std::size(paths))]},
                                {"x", Value()}});
            }
            return list;
        }
        if (key == "persistentIdentifiers")
        {
            return McpJson::array({Identifier(), Identifier()});
        }
        // Leaving out the first letter matches both "identifier" and "Identifier". The test for
        // persistentIdentifiers must stay above this one, or that key would get a single value
        // instead of an array.
        if (key.find("dentifier") != std::string::npos)
        {
            return Identifier();
        }
        if (key == "sequences" || key == "sequenceUpdates")
        {
            return McpJson::array(
                {{{"index", static_cast<int>(Pick(3))},
                  {"name", Value()},
                  {"mode", Chance(50) ? McpJson("Loop") : Value()},
                  {"frames",
                   {{{"holdTime", 0.1},
                     {"rect", {{"topLeftX", 0}, {"topLeftY", 0}, {"bottomRightX", 4}, {"bottomRightY", Value()}}}}}}}});
        }
        return Value();
    }

    // The fixed seed repeats the same draws with the same standard library and scene history, but
    // the four calls of a batch may still reach the server in a different order.
    std::mt19937 mRandom{20261219};
    std::vector<uint32_t> mKinds;
    // Identifiers are noted when a deletion is drawn, not when it succeeds, so live objects and
    // junk can be among them.
    std::vector<McpJson> mDeleted;
};
} // namespace

TEST_F(McpToolPropertyTest, RandomCallsNeverBreakTheEditorOrTheScene)
{
    std::vector<McpTool> tools;
    for (const McpTool& tool : mServer->listTools())
    {
        // Opening a project would leave the test's instance; play mode is entered and left sparingly below.
        if (tool.name != "open_project" && tool.name != "play_start" && tool.name != "play_stop")
        {
            tools.push_back(tool);
        }
    }
    for (int i = 0; i < 20; ++i)
    {
        Ok("create_game_object", {{"name", "Seed " + std::to_string(i)}});
    }
    // Four clients at a time, as several waiting calls share an editor frame; each call still runs alone.
    constexpr int kClients = 4;
    std::vector<std::unique_ptr<McpTest::TestClient>> clients;
    for (int c = 0; c < kClients; ++c)
    {
        clients.push_back(std::make_unique<McpTest::TestClient>(mServer->boundPort()));
        clients.back()->Handshake();
    }
    int answered = 0;
    for (int call = 0; call < 10000; call += kClients)
    {
        // The counter moves in steps of four, and 1248, 1500 and 2500 are all multiples of four,
        // so both remainders are hit exactly. Play runs from call 1248 to 1500, then from 3748 to
        // 4000, and so on, four times in all. Another kClients must divide these numbers too, or
        // play mode is skipped or not left on time.
        if (call % 2500 == 1248)
        {
            Ok("play_start");
        }
        else if (call % 2500 == 1500)
        {
            Ok("play_stop");
        }
        // Deletions would empty the scene: it is topped up so that the calls keep finding objects.
        if (!EditorShell::Get().playing && ListSceneObjectIds().size() < 10)
        {
            Ok("create_game_object", {{"objects", {{{"name", "Again"}}, {{"name", "More"}}, {{"name", "Most"}}}}});
        }
        // All arguments are drawn on the test thread before a worker starts, because mRandom and
        // the scene are read without a lock.
        std::vector<std::pair<std::string, McpJson>> batch;
        for (int c = 0; c < kClients; ++c)
        {
            const McpTool& tool = tools[Pick(tools.size())];
            McpJson arguments = McpJson::object();
            if (tool.inputSchema.contains("properties"))
            {
                for (const auto& property : tool.inputSchema["properties"].items())
                {
                    // Required properties are skipped as readily as optional ones, so many calls
                    // lack something the schema demands.
                    if (Chance(60))
                    {
                        arguments[property.key()] = ArgumentValue(property.key());
                    }
                }
            }
            if (Chance(3))
            {
                arguments["undeclared"] = 1;
            }
            if (tool.name == "delete_game_object" && arguments.contains("persistentIdentifiers"))
            {
                for (const McpJson& id : arguments["persistentIdentifiers"])
                {
                    mDeleted.push_back(id);
                }
            }
            batch.emplace_back(tool.name, std::move(arguments));
        }
        std::vector<std::future<McpJson>> replies;
        for (int c = 0; c < kClients; ++c)
        {
            // The loop index is captured by value because it moves on while the worker runs. The
            // batch is captured by reference and must not change until its four replies are in.
            replies.push_back(std::async(std::launch::async,
                                         [&, c] { return clients[c]->CallTool(batch[c].first, batch[c].second); }));
        }
        for (int c = 0; c < kClients; ++c)
        {
            // Pumping for one reply also runs the queued calls of the other clients, so the order
            // of collection does not block them.
            while (replies[c].wait_for(std::chrono::microseconds(100)) != std::future_status::ready)
            {
                Pump();
            }
            const McpJson reply = replies[c].get();
            // Bad arguments must come back as a tool result with isError set; a bare JSON-RPC
            // error has no result and stops the test.
            ASSERT_TRUE(reply.contains("result"))
                << batch[c].first << " " << batch[c].second.dump() << ": " << reply.dump();
            const McpJson& result = reply["result"];
            ASSERT_FALSE(result.value("content", McpJson::array()).empty()) << batch[c].first;
            const McpJson& item = result["content"][0];
            if (result.value("isError", false))
            {
                const std::string text = item.value("text", "");
                // The timeout message is let through without a category because SetUp makes
                // timeouts likely. Searching backwards from position 0 means "starts with".
                EXPECT_TRUE(HasToolErrorCategory(text) || text.rfind("Screenshot timed out", 0) == 0)
                    << batch[c].first << " " << batch[c].second.dump() << ": " << text;
            }
            ++answered;
        }
    }
    EXPECT_EQ(answered, 10000);

    // The scene saves, and its file reads back with every object.
    const int objects = mScene->GetObjectCount();
    const std::string bytes = Saved();
    ASSERT_FALSE(bytes.empty());
    uint8_t* copy = new uint8_t[bytes.size()];
    std::memcpy(copy, bytes.data(), bytes.size());
    Tvr::Handle<Tvr::SceneAsset> asset(Tvr::ObjectTracker::CreateObject<Tvr::SceneAsset>(mRoot->GetPool()));
    // The buffer is freed here only when the decoder returns true; otherwise it stays with the
    // asset, so freeing it in both cases would pull it from under the asset.
    if (asset->DecodeRawData(copy, static_cast<int>(bytes.size())))
    {
        delete[] copy;
    }
    asset->ConstructScene();
    ASSERT_TRUE(asset->GetScene().Valid());
    EXPECT_EQ(asset->GetScene()->GetObjectCount(), objects);
    // Two empty scenes would also have equal counts, so the comparison above needs at least one
    // object to mean anything.
    EXPECT_GT(objects, 0);
}
