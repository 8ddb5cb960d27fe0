// The project's own data made through the server, as an SDK client against a running headless editor on the
// sample game: project variables and lists reach the project file when the scene is saved (as the editor's
// File > Save writes it), and opening another project first writes what the file does not hold yet; a new
// text box emptied gets a key of its own holding "", as a box given a text does.
//
//   node McpProjectDataSdkTest.mjs <tavrel-editor> <tvr-mcp-project-switch> <sample game folder> <work folder>
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { freePort, programOutput } from "./McpEditorHarness.mjs";
import { runEditorTest } from "./McpEditorProcess.mjs";

const [editorPath, switchPath, sampleFolder, workFolder] = process.argv.slice(2);
const name = "McpProjectDataSdkTest";
let session = null;

const textOf = (result) => result.content.map((item) => item.text).join("\n");
async function ok(tool, args = {}) {
    const result = await session.client.callTool({ name: tool, arguments: args });
    assert.equal(result.isError, false, `${tool} ${JSON.stringify(args)}: ${textOf(result)}`);
    return textOf(result);
}
const json = async (tool, args = {}) => JSON.parse(await ok(tool, args));
const projectFile = () => path.join(session.projectFolder, "sample-game.tvp");
const holds = (word) => fs.readFileSync(projectFile()).includes(Buffer.from(word));

// save_scene writes the project's variables and lists with the scene; removing them and saving again gives
// the project file's bytes back.
async function saveWritesProjectData() {
    const original = fs.readFileSync(projectFile());
    const variable = (await ok("create_variable", { name: "PV1", source: "project" })).match(/identifier: (\d+)/)[1];
    const list = (await ok("create_list", { name: "PL1", source: "project" })).match(/identifier: (\d+)/)[1];
    assert.equal(await ok("save_scene", { filename: "p.sne" }), "OK");
    assert.ok(holds("PV1") && holds("PL1"), "the saved project file holds the new variable and list");

    await ok("delete_variable", { identifier: variable, source: "project" });
    await ok("delete_list", { listIdentifier: list, source: "project" });
    assert.equal(await ok("save_scene", { filename: "p.sne" }), "OK");
    assert.ok(fs.readFileSync(projectFile()).equals(original), "the project file is as it was");
}

// A new box shows the placeholder every new box shares; "" and a text both go under a key of the box's own.
async function emptiedTextBox() {
    const text = (await json("get_component_list", { name: "Text" })).items.find((item) => item.name === "Text");
    const field = (fieldName) => text.fields.find((entry) => entry.name === fieldName).id;
    for (const value of ["", "Ahoy"]) {
        const [box] = (await json("add_to_scene", { items: [{ type: "font", path: "__Internal/KleeOne-SemiBold.ttf", name: `Box${value}` }] })).map((entry) => entry.persistentIdentifier);
        const written = await ok("update_components", {
            persistentIdentifier: box,
            components: { items: [{ typeID: text.typeID, fields: [{ fieldID: field("Text"), value }] }] },
        });
        const key = written.match(/a key of its own, '([^']+)'/)?.[1];
        assert.ok(key, `${JSON.stringify(value)}: ${written}`);
        assert.equal((await json("get_text_database_value", { key })).value, value);
        const fields = (await json("get_game_object_components_list", { persistentIdentifier: box })).find((component) => component.typeID === text.typeID).fields;
        assert.equal(fields.find((entry) => (entry.id ?? entry.fieldID) === field("Text")).value, value, JSON.stringify(fields));
    }
}

// A key an item does not declare is refused by name and item index, before anything is made.
async function unknownItemKeys() {
    const cases = [
        ["add_to_scene", { items: [{ type: "image", path: "crate.png" }, { type: "image", path: "crate.png", parentID: "123" }] }, "items[1]", "parentID"],
        ["add_actions", { items: [{ actionID: "1", gameObjectID: "1", actions: { items: [] }, bogus: 2 }] }, "items[0]", "bogus"],
    ];
    const objects = JSON.parse(await ok("get_game_object_list")).totalMatches;
    for (const [tool, args, item, key] of cases) {
        const result = await session.client.callTool({ name: tool, arguments: args });
        assert.equal(result.isError, true, `${tool}: ${textOf(result)}`);
        assert.match(textOf(result), new RegExp(`^USER_ERROR: '${tool}' argument '${item.replace(/[[\]]/g, "\\$&")}' has no key '${key}'\.\n`));
    }
    assert.equal(JSON.parse(await ok("get_game_object_list")).totalMatches, objects, "nothing was made");
}

// A null argument reads as not given, whatever the tool.
async function nullsReadAsNotGiven() {
    for (const args of [{ limit: null }, { text: null }, { beforeIndex: null }, { tags: null }]) {
        await ok("get_log", args);
    }
    assert.match(await ok("create_list", { name: "N", source: null }), /^Created list 'N' with identifier: \d+$/);
    const scene = JSON.parse(await ok("get_list_names", { source: "scene" }));
    assert.ok(JSON.stringify(scene).includes('"N"'), "a null source is the default, the scene");
}

// A variable made after the last save is written before the switch, and the answer says so.
async function openProjectKeepsUnsavedData() {
    await ok("create_variable", { name: "PV2", source: "project" });
    assert.ok(!holds("PV2"));
    const other = path.join(workFolder, "other", "sample-game");
    fs.cpSync(session.harness.sampleFolder, other, { recursive: true });
    const port = await freePort();
    await programOutput(session.harness.switchPath, [path.join(other, "sample-game.tvp"), String(port)]);
    assert.match(await ok("open_project", { filename: other }), /were first written to its project file\.$/);
    assert.ok(holds("PV2"), "the variable made before the switch is in the project file");
    session.harness.base = `http://127.0.0.1:${port}`;
    await session.harness.waitForServer(60);
}

await runEditorTest({ name, editorPath, switchPath, sampleFolder, workFolder }, async (started) => {
    session = started;
    await saveWritesProjectData();
    await emptiedTextBox();
    await unknownItemKeys();
    await nullsReadAsNotGiven();
    await openProjectKeepsUnsavedData();
});
