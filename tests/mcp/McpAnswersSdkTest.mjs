// Every answer says what happened, through the official SDK client against a running headless editor on the
// sample game: pictures from several sessions at once, each whole and at the geometry the window shows; a
// failure answered as an error with the editor's reason (never "OK", never a modal alert left in the
// editor); and a catalogue that names and describes everything it offers.
//
//   node McpAnswersSdkTest.mjs <tavrel-editor> <tvr-mcp-project-switch> <sample game folder> <work folder>
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { programOutput } from "./McpEditorHarness.mjs";
import { sleep, startEditor, stopEditor } from "./McpEditorProcess.mjs";

const [editorPath, switchPath, sampleFolder, workFolder] = process.argv.slice(2);
const name = "McpAnswersSdkTest";
let session = null;
const overall = setTimeout(() => (session ? session.fail("took longer than 280 s") : process.exit(1)), 280_000);

const call = (tool, args = {}, client = session.client) => client.callTool({ name: tool, arguments: args });
const textOf = (result) => result.content.map((item) => item.text).join("\n");
async function ok(tool, args = {}) {
    const result = await call(tool, args);
    assert.equal(result.isError, false, `${tool} ${JSON.stringify(args)}: ${textOf(result)}`);
    return textOf(result);
}
const json = async (tool, args = {}) => JSON.parse(await ok(tool, args));
async function error(tool, args = {}) {
    const result = await call(tool, args);
    assert.equal(result.isError, true, `${tool} ${JSON.stringify(args)} should fail: ${textOf(result)}`);
    return textOf(result);
}
const tag = (letters) => [...letters].reduce((value, letter) => value * 256 + letter.charCodeAt(0), 0);

// Size of the picture and the box of what is not the black around the game (the letterbox), through PIL.
// Each picture in a file of its own: pictures of calls made at once are measured at once.
let shots = 0;
async function measure(png) {
    const file = path.join(workFolder, `shot-${++shots}.png`);
    fs.writeFileSync(file, png);
    const script =
        "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGB')\n" +
        "mask = im.point(lambda v: 255 if v > 0 else 0).convert('L')\nbox = mask.getbbox() or (0, 0, 0, 0)\n" +
        "print(im.size[0], im.size[1], *box)\n";
    const python = fs.existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const [width, height, left, top, right, bottom] = (await programOutput(python, ["-c", script, file])).trim().split(" ").map(Number);
    return { width, height, aspect: (right - left) / Math.max(1, bottom - top), box: [left, top, right, bottom] };
}

async function shot(client = session.client) {
    const result = await call("take_screenshot", {}, client);
    assert.equal(result.isError, false, textOf(result));
    assert.equal(result.content.length, 1);
    assert.equal(result.content[0].type, "image");
    const png = Buffer.from(result.content[0].data, "base64");
    assert.ok(png.length > 100, "a picture, not an empty one");
    return measure(png);
}

// Two sessions at once: each gets its own whole picture, at the size a single call gets.
async function concurrentShots(single, label) {
    const second = await session.harness.connect();
    const pictures = await Promise.all([shot(), shot(second), shot()]);
    for (const picture of pictures) {
        assert.deepEqual([picture.width, picture.height], [single.width, single.height], `${label}: ${JSON.stringify(pictures)}`);
    }
    await second.close();
}

async function screenshots() {
    const edit = await shot();
    await concurrentShots(edit, "edit");
    // The game as its window shows it: letterboxed at the stage's aspect, the same in every play session,
    // and after a pause (when the editor's panes come back) at the pane's new size, not cut or stretched.
    const settings = await json("get_project_settings");
    const stageAspect = settings.stageWidth / settings.stageHeight;
    const near = (a, b) => Math.abs(a - b) / b < 0.03;
    let first = null;
    for (let play = 1; play <= 3; ++play) {
        assert.equal(await ok("open_scene", { filename: "Title.sne" }), "OK");
        assert.equal(await ok("play_start"), "Play mode started.");
        const playing = await shot();
        first = first ?? playing;
        assert.deepEqual([playing.width, playing.height], [first.width, first.height], `play session ${play}`);
        assert.ok(near(playing.aspect, stageAspect), `play session ${play}: ${JSON.stringify(playing)}, stage ${stageAspect}`);
        await concurrentShots(playing, `play session ${play}`);
        assert.equal(await ok("play_pause"), "Player paused.");
        const paused = await shot();
        assert.ok(near(paused.aspect, stageAspect), `paused ${play}: ${JSON.stringify(paused)}`);
        const again = await shot();
        assert.deepEqual([again.width, again.height], [paused.width, paused.height], `paused ${play}`);
        assert.equal(await ok("play_stop"), "Play mode stopped.");
    }
    const after = await shot();
    assert.deepEqual([after.width, after.height], [edit.width, edit.height]);
}

async function failuresAreErrors() {
    const project = session.projectFolder;
    const scene = async () => ok("get_scene_path");
    // A scene cut short: not opened, the scene before stays, and the answer says so.
    const title = fs.readFileSync(path.join(project, "Title.sne"));
    fs.writeFileSync(path.join(project, "Cut.sne"), title.subarray(0, title.length >> 1));
    // An Aseprite file whose header promises a frame that is not there.
    const header = Buffer.alloc(128);
    header.writeUInt32LE(4096, 0);
    header.writeUInt16LE(0xa5e0, 4);
    header.writeUInt16LE(1, 6);
    header.writeUInt16LE(8, 8);
    header.writeUInt16LE(8, 10);
    header.writeUInt16LE(32, 12);
    fs.writeFileSync(path.join(project, "cut.aseprite"), header);
    const deadline = Date.now() + 60_000;
    while (!(await json("get_project_files", { glob: "Cut.sne" })).files.length || !(await json("get_project_files", { glob: "cut.aseprite" })).files.length) {
        assert.ok(Date.now() < deadline, "the new files were not seen");
        await sleep(50);
    }
    assert.equal(await ok("open_scene", { filename: "Shore.sne" }), "OK");
    assert.match(await error("open_scene", { filename: "Cut.sne" }), /^USER_ERROR: The scene "Cut\.sne" could not be opened\.\nWhy: The file is there but cannot be read as a scene: it is cut short, corrupt or not a scene file\. The scene open before, 'Shore\.sne', is still open\./);
    assert.equal(await scene(), "Shore.sne");

    const objects = (await json("get_game_object_list")).totalMatches;
    const started = Date.now();
    assert.match(await error("add_to_scene", { items: [{ type: "image", path: "cut.aseprite" }] }), /^USER_ERROR: items\[0\] \(image 'cut\.aseprite'\) cannot be placed\. Nothing was created by this call\.\nWhy: Aseprite file is truncated or malformed\.\nFix: /);
    assert.ok(Date.now() - started < 2000, "refused at once, not after waiting for an import");
    assert.equal((await json("get_game_object_list")).totalMatches, objects, "nothing was made");

    assert.equal(await error("play_step"), "STATE_ERROR: Not in play mode.\nWhy: There is no running game to control.\nFix: Call play_start first.");

    // A file that is not there is refused where add_to_scene refuses it: nothing becomes the placeholder.
    const holder = (await ok("create_game_object", { name: "Holder" })).split(" ").pop();
    const image = tag("RDIM");
    await ok("add_components", { persistentIdentifier: holder, components: { items: [{ typeID: image }, { typeID: tag("TEXT") }] } });
    const read = await json("get_game_object_components_list", { persistentIdentifier: holder });
    assert.match(
        await error("update_components", { persistentIdentifier: holder, components: { items: [{ typeID: image, fields: [{ fieldID: tag("RDIP"), value: "missing.png" }] }] } }),
        /^USER_ERROR: 'missing\.png' for 'Image' \(fieldID \d+, ASSET_REFERENCE\) does not exist in the project\./,
    );
    assert.match(
        await error("update_components", { persistentIdentifier: holder, components: { items: [{ typeID: tag("TEXT"), fields: [{ fieldID: tag("TCSZ"), value: "huge" }] }] } }),
        /^USER_ERROR: 'huge' is not a value for 'Size' \(fieldID \d+, INTEGER\): it is not a number/,
    );
    assert.deepEqual(await json("get_game_object_components_list", { persistentIdentifier: holder }), read);
    await ok("add_components", { persistentIdentifier: holder, components: { items: [{ typeID: tag("EVNT") }] } });
    const event = (await json("get_game_object_components_list", { persistentIdentifier: holder })).find((component) => component.typeID === tag("EVNT"));
    const sequence = String(event.fields.find((field) => field.type === "ACTION_OBJECT").value);
    const playSound = { typeID: tag("ATPS"), fields: [{ fieldID: tag("SNDA"), value: "missing.ogg" }] };
    assert.match(await error("add_actions", { actionID: sequence, gameObjectID: holder, actions: { items: [playSound] } }), /^USER_ERROR: actions\.items\[0\]: 'missing\.ogg' for 'Sound to play' .* does not exist in the project\./);
    assert.deepEqual(await json("get_action_sequence", { actionID: sequence, gameObjectID: holder }), []);

    // The editor's own reason, and what to do, instead of an alert no client can see or close.
    const save = await error("save_scene", { filename: "Nowhere/Scene.sne" });
    assert.match(save, /^USER_ERROR: The scene could not be saved to .*Nowhere\/Scene\.sne \(its folder is not there: was it moved or deleted\?\)\. Its changes are still in the editor\.\nWhy: Its folder is not in the project, and save_scene makes no folders\.\nFix: .*e\.g\. "Scene\.sne"\.$/);
    assert.ok(!fs.existsSync(path.join(project, "Nowhere")));
    // The example a refusal gives is a path a tool can use: a scene of this project.
    const refusal = await error("open_scene", { filename: "Nope.sne" });
    const example = refusal.match(/e\.g\. "([^"]+)"/)[1];
    assert.ok(fs.existsSync(path.join(project, example)), refusal);
    assert.match(await error("save_scene", { filename: "Nope.txt" }), /e\.g\. "Intro\.sne" \(save_scene makes no folders/);
}

async function catalogue() {
    const all = async (tool) => {
        const items = [];
        for (let offset = 0; ; ) {
            const page = await json(tool, { limit: 100, offset });
            items.push(...page.items);
            if (page.nextOffset === undefined) {
                return items;
            }
            offset = page.nextOffset;
        }
    };
    // Every field named, and each once: a write names a field by its id.
    for (const action of await all("get_action_list")) {
        const ids = (action.fields ?? []).map((field) => field.id);
        assert.equal(new Set(ids).size, ids.length, `${action.name}: ${JSON.stringify(action.fields)}`);
        for (const field of action.fields ?? []) {
            assert.ok(field.name.length > 0, `${action.name}: ${JSON.stringify(field)}`);
        }
        if (action.waitType === "configurable") {
            assert.ok(action.fields.some((field) => field.name === "Wait for completion" && field.type === "BOOLEAN"), action.name);
        }
    }
    const components = await all("get_component_list");
    assert.ok(components.length >= 30);
    for (const component of components) {
        assert.ok(typeof component.description === "string" && component.description.length > 0, component.name);
        for (const field of component.fields ?? []) {
            assert.ok(field.name.length > 0, `${component.name}: ${JSON.stringify(field)}`);
        }
    }
    // Paging below one item takes one, as the limit's description says; a null filter filters nothing, as its
    // description says.
    for (const limit of [0, -7]) {
        assert.equal((await json("get_component_list", { limit })).items.length, 1, `limit ${limit}`);
    }
    assert.equal((await json("get_component_list", { name: null, limit: 1 })).totalMatches, components.length);

    // Fixed lists are enums in the schemas.
    const { tools } = await session.client.listTools();
    const schema = (tool) => tools.find((one) => one.name === tool).inputSchema.properties;
    assert.deepEqual(schema("set_project_settings").originLocation.enum, ["Bottom Left", "Center"]);
    assert.ok(schema("add_to_scene").items.items.properties.type.enum.includes("clip_view"));
    assert.ok(schema("get_log").tags.items.enum.includes("Click"));
    assert.deepEqual(schema("create_list").source.enum, ["scene", "project", "game_object"]);
    assert.ok(schema("set_frame_animation").sequences.items.properties.mode.enum.includes("Ping Pong"));
    assert.match(schema("get_component_list").name.description, /null/);
    // The tool still reads the choice by its own rules (any case) and says why another is refused.
    assert.equal(JSON.parse(await ok("set_project_settings", { originLocation: "center" })).originLocation, "Center");
    assert.match(await error("set_project_settings", { originLocation: "Middle" }), /^USER_ERROR: 'Middle' is not a valid originLocation\.\nWhy: /);
    // When a snippet instance's identifier changes is said where the identifier is given.
    assert.match(tools.find((one) => one.name === "create_snippet").description, /opened again/);
}

async function main() {
    session = await startEditor({ name, editorPath, switchPath, sampleFolder, workFolder });
    await screenshots();
    await failuresAreErrors();
    await catalogue();
    await stopEditor(session);
    clearTimeout(overall);
    console.log(`${name}: passed`);
}

main().catch((failure) => session.fail((failure.stack || String(failure)) + (failure.cause ? `\ncause: ${failure.cause}` : "")));
