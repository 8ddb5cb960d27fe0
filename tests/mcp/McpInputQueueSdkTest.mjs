// Taps sent through submit_input one right after another, as an AI client sends them, each counted by the
// running game: two buttons whose clicks add one to a variable of their own, driven by the official MCP SDK
// client against a running headless tavrel-editor on the sample game.
//
//   node McpInputQueueSdkTest.mjs <tavrel-editor> <tvr-mcp-project-switch> <sample game folder> <work folder>
import assert from "node:assert/strict";
import { runEditorTest, sleep } from "./McpEditorProcess.mjs";

const [editorPath, switchPath, sampleFolder, workFolder] = process.argv.slice(2);
const name = "McpInputQueueSdkTest";

await runEditorTest({ name, editorPath, switchPath, sampleFolder, workFolder }, async (session) => {
    const call = (tool, args = {}) => session.client.callTool({ name: tool, arguments: args });
    const ok = async (tool, args = {}) => {
        const result = await call(tool, args);
        assert.equal(result.isError, false, `${tool} ${JSON.stringify(args)}: ${result.content?.[0]?.text}`);
        return result.content[0].text;
    };
    const json = async (tool, args = {}) => JSON.parse(await ok(tool, args));
    const catalogueEntry = async (tool, entry) => {
        const found = await json(tool, { name: entry });
        const item = found.items.find((candidate) => candidate.name === entry);
        assert.ok(item, `${tool} lists no "${entry}"`);
        return item;
    };
    const fieldOf = (item, field) => item.fields.find((candidate) => candidate.name === field).id;

    // The schema offers the fixed choices as lists.
    const { tools } = await session.client.listTools();
    const schema = tools.find((tool) => tool.name === "submit_input").inputSchema.properties;
    assert.deepEqual(schema.type.enum, ["key", "mouse", "virtual_button"]);
    assert.deepEqual(schema.action.enum, ["press", "release", "tap"]);
    assert.deepEqual(schema.button.enum, ["left", "right"]);
    assert.ok(schema.key.enum.includes("Space") && schema.key.enum.includes("Left Arrow"), JSON.stringify(schema.key));

    await ok("new_scene");
    const setVariable = await catalogueEntry("get_action_list", "Set Variable");
    // A button at x whose picture is its idle, hover and down picture and whose click adds one to the variable.
    const counter = async (variable, x) => {
        await ok("create_variable", { name: variable, value: 0 });
        const [button] = (await json("add_to_scene", { items: [{ type: "button", name: variable }] })).map(
            (entry) => entry.persistentIdentifier,
        );
        const [picture] = (
            await json("add_to_scene", { items: [{ type: "image", path: "button.png", parentIdentifier: button }] })
        ).map((entry) => entry.persistentIdentifier);
        await ok("set_game_object_transform", { persistentIdentifier: picture, x: 0, y: 0 });
        await ok("set_game_object_transform", { persistentIdentifier: button, x, y: 0 });
        const components = await json("get_game_object_components_list", { persistentIdentifier: button });
        const component = components.find((entry) => entry.name === "Button");
        await ok("update_components", {
            persistentIdentifier: button,
            components: {
                items: [
                    {
                        typeID: component.typeID,
                        fields: ["Idle Object", "Hover Object", "Down Object"].map((field) => ({
                            fieldID: component.fields.find((entry) => entry.name === field).id,
                            value: picture,
                        })),
                    },
                ],
            },
        });
        await ok("add_actions", {
            actionID: String(component.fields.find((field) => field.name === "Action").value),
            gameObjectID: button,
            actions: {
                items: [
                    {
                        typeID: setVariable.typeID,
                        fields: [
                            { fieldID: fieldOf(setVariable, "Target Variable"), value: variable },
                            { fieldID: fieldOf(setVariable, "Expression"), value: `${variable} + 1` },
                        ],
                    },
                ],
            },
        });
    };
    await counter("Taps", 0);
    await counter("Others", 200);

    const values = async () => {
        const list = await json("get_variable_list", {});
        const value = (variable) => list.items.find((item) => item.name === variable)?.value;
        return { taps: value("Taps"), others: value("Others") };
    };
    const waitFor = async (what, wanted) => {
        const deadline = Date.now() + 60_000;
        let seen = await values();
        while (!wanted(seen) && Date.now() < deadline) {
            await sleep(50);
            seen = await values();
        }
        assert.ok(wanted(seen), `${what}: ${JSON.stringify(seen)}`);
        return seen;
    };

    assert.equal(await ok("play_start"), "Play mode started.");
    // A first tap shows the game is taking input before the count starts.
    await ok("submit_input", { type: "mouse", action: "tap", x: 0, y: 0 });
    await waitFor("the first tap is counted", (seen) => seen.taps === 1);

    // Five taps sent back to back, then a tap on the other button right after the last.
    for (let i = 0; i < 5; ++i) {
        assert.equal(await ok("submit_input", { type: "mouse", action: "tap", x: 0, y: 0 }), "OK");
    }
    assert.equal(await ok("submit_input", { type: "mouse", action: "tap", x: 200, y: 0 }), "OK");
    await waitFor("every tap is counted", (seen) => seen.taps === 6 && seen.others === 1);
    // Nothing more arrives later: each tap was counted once.
    await ok("submit_input", { type: "key", action: "tap", key: "Space" });
    await sleep(300);
    assert.deepEqual(await values(), { taps: 6, others: 1 });
    assert.equal(await ok("play_stop"), "Play mode stopped.");
});
