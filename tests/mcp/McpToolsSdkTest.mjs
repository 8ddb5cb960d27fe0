// The game object, component, sprite animation, play, input, screenshot and add-to-scene tools driven end to
// end by the official MCP SDK client against a running headless tavrel-editor on the sample game.
//
//   node McpToolsSdkTest.mjs <tavrel-editor> <tvr-mcp-project-switch> <sample game folder> <work folder>
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { notFound, programOutput } from "./McpEditorHarness.mjs";
import { sleep, startEditor, stopEditor } from "./McpEditorProcess.mjs";

const [editorPath, switchPath, sampleFolder, workFolder] = process.argv.slice(2);
const name = "McpToolsSdkTest";
let session = null;
const overall = setTimeout(() => (session ? session.fail("took longer than 280 s") : process.exit(1)), 280_000);

async function call(tool, args = {}) {
    return session.client.callTool({ name: tool, arguments: args });
}
async function ok(tool, args = {}) {
    const result = await call(tool, args);
    assert.equal(result.isError, false, `${tool} ${JSON.stringify(args)}: ${result.content?.[0]?.text}`);
    return result.content[0].type === "text" ? result.content[0].text : result.content[0];
}
async function json(tool, args = {}) {
    return JSON.parse(await ok(tool, args));
}
async function error(tool, args = {}) {
    const result = await call(tool, args);
    assert.equal(result.isError, true, `${tool} ${JSON.stringify(args)} should fail`);
    return result.content[0].text;
}
const lastWord = (text) => text.slice(text.lastIndexOf(" ") + 1);

async function objectsAndArrangement() {
    const door = lastWord(await ok("create_game_object", { name: "Door" }));
    const created = await ok("create_game_object", {
        objects: [{ name: "Hinge", parentIdentifier: door }, { name: "Frame", enabled: false }],
    });
    const [hinge, frame] = JSON.parse(created.slice(created.indexOf("[")));
    const copies = await ok("duplicate_game_object", { items: [{ persistentIdentifier: door }, { persistentIdentifier: door, name: "Door B" }] });
    const [copyA, copyB] = JSON.parse(copies.slice(copies.indexOf("[")));
    assert.notEqual(copyA, copyB);
    assert.equal(await ok("set_game_object_parent", { persistentIdentifier: copyB, parentIdentifier: frame }), "Parent set.");
    assert.equal(await ok("set_game_object_transform", { objects: [{ persistentIdentifier: frame, x: 100, y: -20, rotation: 15 }] }), "Updated 1 transform(s).");
    assert.equal(await ok("set_game_object_draw_order", { persistentIdentifiers: [frame, door], layer: 0 }).then((t) => t.startsWith("Draw order updated; 2 objects")), true);
    const list = await json("get_game_object_list", { includeDetails: true, includeTransform: true, name: "Door B" });
    assert.equal(list.totalMatches, 1);
    const entry = list.items[0];
    assert.equal(entry.parentIdentifier, frame);
    assert.equal(entry.worldTransform.position.x, 100);
    const hingeEntry = (await json("get_game_object_list", { includeDetails: true, name: "Hinge" })).items;
    assert.ok(hingeEntry.some((item) => item.parentIdentifier === door));
    assert.equal(await ok("delete_game_object", { persistentIdentifiers: [copyA, copyA] }), "Deleted 1 game objects.");

    // Bad input: nothing changes and the call fails with its text.
    const before = await ok("get_game_object_list", { includeDetails: true, includeTransform: true });
    assert.equal(await error("set_game_object_parent", { persistentIdentifier: door, parentIdentifier: hinge }), "USER_ERROR: Failed to set parent (an object cannot be parented to its own descendant)");
    assert.equal(await error("set_game_object_parent", { persistentIdentifier: copyA }), notFound(copyA));
    assert.match(await error("set_game_object_draw_order", { persistentIdentifiers: [door, door], layer: 1 }), /^USER_ERROR: 'persistentIdentifiers' lists the same object more than once\./);
    assert.equal(await error("set_game_object_transform", { objects: [{ persistentIdentifier: door, x: 5 }, { persistentIdentifier: copyA, x: 6 }] }), notFound(copyA));
    assert.match(await error("create_snippet", { persistentIdentifier: door, filename: "/tmp/door.snip" }), /is not a path inside the project/);
    assert.match(await error("create_snippet", { persistentIdentifier: door, filename: "../door.snip" }), /is not a path inside the project/);
    assert.match(await error("create_game_object", { objects: [], name: "x" }), /^USER_ERROR: Pass either 'objects' or a single 'name', not both\./);
    assert.equal(await ok("get_game_object_list", { includeDetails: true, includeTransform: true }), before);
    fs.mkdirSync(path.join(session.projectFolder, "Snippets"));
    const saved = await ok("create_snippet", { persistentIdentifier: door, filename: "Snippets/" });
    assert.match(saved, /^Snippet saved\. The object is now an instance of it, persistent ID: \d+$/);
    const instance = lastWord(saved);
    assert.ok(fs.existsSync(path.join(session.projectFolder, "Snippets", "Door.snip")));
    // The project folder's watcher sees the new file and the editor takes it in (the project tree lists it in
    // the same frame); frames later the identifier answered still names the object, with its child.
    for (let i = 0; i < 300 && !(await session.client.listResources()).resources.some((r) => r.uri === "file:///Snippets/Door.snip"); ++i) {
        await sleep(50);
    }
    for (let frame = 0; frame < 5; ++frame) {
        await ok("get_play_state");
    }
    const named = async (wanted) => (await json("get_game_object_list", { includeDetails: true, name: wanted })).items.filter((item) => item.name === wanted);
    assert.deepEqual((await named("Door")).map((item) => item.persistentIdentifier), [instance]);
    const hinges = async () => (await named("Hinge")).filter((item) => item.parentIdentifier === instance);
    assert.equal((await hinges()).length, 1);
    assert.equal(await ok("delete_game_object", { persistentIdentifiers: [instance] }), "Deleted 1 game objects.");
    assert.deepEqual(await hinges(), [], "the child went with it");
    return instance;
}

async function componentsRoundTrip() {
    const probe = lastWord(await ok("create_game_object", { name: "Probe" }));
    const initial = await json("get_game_object_components_list", { persistentIdentifier: probe });
    const kinds = [];
    for (let offset = 0; ; ) {
        const page = await json("get_component_list", { limit: 10, offset });
        kinds.push(...page.items);
        if (page.nextOffset === undefined) {
            break;
        }
        offset = page.nextOffset;
    }
    assert.ok(kinds.length > 20, `${kinds.length} component kinds`);
    const insertable = kinds.filter((kind) => kind.directlyInsertable !== false);
    const added = await ok("add_components", { persistentIdentifier: probe, components: { items: insertable.map((kind) => ({ typeID: kind.typeID })) } });
    assert.equal(added, JSON.stringify([`Added ${insertable.length} components.`]));
    const read = await json("get_game_object_components_list", { persistentIdentifier: probe });
    const types = new Set(read.map((component) => component.typeID));
    // A kind without a description (no fields) is not listed with the object's components.
    for (const kind of insertable.filter((kind) => "fields" in kind)) {
        assert.ok(types.has(kind.typeID), `${kind.name} was added`);
    }
    // Every field of every kind, written back exactly as read: numbers as numbers, the identifiers as the
    // strings they read as.
    const items = [];
    for (const component of read) {
        const fields = (component.fields ?? [])
            .filter((field) => "value" in field && field.value !== null)
            .map((field) => ({ fieldID: field.id, value: field.value }));
        items.push({ typeID: component.typeID, index: component.index, fields });
    }
    assert.equal(await ok("update_components", { persistentIdentifier: probe, components: { items } }), JSON.stringify([`Updated ${items.length} components.`]));
    assert.deepEqual(await json("get_game_object_components_list", { persistentIdentifier: probe }), read);

    // Bad input changes nothing.
    const text = read.find((component) => component.typeID === 1413830740);
    assert.match(await error("update_components", { persistentIdentifier: probe, components: { items: [{ typeID: 1413830740, index: text.index, fields: [{ fieldID: 1413698394, value: "huge" }] }] } }), /^USER_ERROR: 'huge' is not a value for 'Size'/);
    assert.match(await error("update_components", { persistentIdentifier: probe, components: { items: [{ typeID: 1413830740, fields: [{ fieldID: 1, value: "x" }] }] } }), /^USER_ERROR: 'Text' has no field with fieldID 1\./);
    assert.match(await error("update_components", { persistentIdentifier: probe, components: { items: [{ typeID: 1413830740, index: 999, fields: [] }] } }), / at index 999\./);
    assert.match(await error("add_components", { persistentIdentifier: probe, components: { items: [{ typeID: 1112888404 }] } }), /^USER_ERROR: Component 'Button' cannot be added directly\./);
    assert.match(await error("remove_components", { persistentIdentifier: probe, components: ["1413830740"] }), /Each entry must be a typeID/);
    assert.equal(await error("add_components", { persistentIdentifier: "12", components: { items: [] } }), notFound("12"));
    assert.deepEqual(await json("get_game_object_components_list", { persistentIdentifier: probe }), read);

    const described = insertable.filter((kind) => "fields" in kind);
    const removed = await ok("remove_components", { persistentIdentifier: probe, components: described.map((kind) => kind.typeID) });
    assert.equal(removed, JSON.stringify([`Removed ${described.length} components.`]));
    // The first of each kind went, so what stays is what the new object had before, plus what has no description.
    assert.deepEqual(await json("get_game_object_components_list", { persistentIdentifier: probe }), initial);

    // The sprite animation, written and read whole.
    await ok("add_components", { persistentIdentifier: probe, components: { items: [{ typeID: 1179795790 }] } });
    assert.equal(
        await ok("set_frame_animation", { persistentIdentifier: probe, sequences: [{ name: "Blink", mode: "Loop", frames: [{ holdTime: 0.5, rect: { topLeftX: 0, topLeftY: 0, bottomRightX: 8, bottomRightY: 8 } }] }] }),
        "Replaced the animation with 1 sequence(s).",
    );
    const animation = await json("get_frame_animation", { persistentIdentifier: probe });
    assert.equal(animation.sequences[0].name, "Blink");
    assert.equal(animation.sequences[0].length, 0.5);
}

// Width, height, mode, the top-left pixel (as r,g,b,a) and the rows in which anything differs from it, through
// PIL.
async function inspectPng(file) {
    const script =
        "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGBA')\nw, h = im.size\npx = im.load()\n" +
        "bg = px[0, 0]\nrows = [y for y in range(h) if any(px[x, y] != bg for x in range(0, w, 2))]\n" +
        "print(w, h, Image.open(sys.argv[1]).mode, min(rows) if rows else -1, max(rows) if rows else -1, ','.join(map(str, bg)))\n";
    const python = fs.existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const [width, height, mode, first, last, corner] = (await programOutput(python, ["-c", script, file])).trim().split(" ");
    return { width: Number(width), height: Number(height), mode, first: Number(first), last: Number(last), corner, bytes: fs.readFileSync(file) };
}

async function screenshot(file) {
    const result = await call("take_screenshot");
    assert.equal(result.isError, false, result.content?.[0]?.text);
    assert.equal(result.content.length, 1);
    assert.equal(result.content[0].type, "image");
    assert.equal(result.content[0].mimeType, "image/png");
    fs.writeFileSync(file, Buffer.from(result.content[0].data, "base64"));
    return inspectPng(file);
}

async function sceneBuildPlayAndLook() {
    const entries = await json("add_to_scene", {
        items: [
            { type: "image", path: "lantern.png", y: 250, name: "Lantern" },
            { type: "sound", path: "chime.ogg" },
            { type: "flipbook", path: "waves.flip", x: -2000 },
            { type: "button", x: -2000 },
            { type: "region" },
            { type: "clip_view" },
        ],
    });
    assert.deepEqual(entries.map((entry) => entry.type), ["image", "sound", "flipbook", "button", "region", "clip_view"]);
    assert.equal(entries[0].name, "Lantern");
    assert.ok(entries.every((entry) => /^\d+$/.test(entry.persistentIdentifier) && entry.objectCount >= 1));
    assert.match(await error("add_to_scene", { items: [{ type: "image", path: "/etc/hostname" }] }), /has a path outside the project/);
    assert.match(await error("add_to_scene", { items: [{ type: "image", path: "../sample-game/lantern.png" }] }), /has a path outside the project/);
    assert.match(await error("add_to_scene", { items: [{ type: "image", path: "missing.png" }] }), /added no object to the scene\.[^]*Nothing was created by this call\.$/);

    const stage = await screenshot(path.join(workFolder, "edit.png"));
    // The host hands over the stage view as the stage pane shows it.
    assert.ok(stage.width > 0 && stage.height > 0 && stage.mode === "RGBA", JSON.stringify(stage));
    // Upright: the lantern stands high above the stage's middle, where the other objects are, so the first
    // row that shows anything lies well inside the upper half of the picture (a flipped picture starts at the
    // objects in the middle).
    assert.ok(stage.first >= 0 && stage.first < stage.height / 2 - 100, JSON.stringify(stage));

    assert.equal(await ok("play_start"), "Play mode started.");
    assert.equal(await ok("get_play_state"), JSON.stringify({ inPlayMode: true, paused: false }));
    assert.match(await error("create_game_object", { name: "x" }), /^STATE_ERROR: create_game_object is disabled in play mode\./);
    assert.equal(await ok("submit_input", { type: "mouse", action: "tap", x: 0, y: 250 }), "OK");
    assert.equal(await ok("submit_input", { type: "key", action: "tap", key: "Space" }), "OK");
    assert.match(await error("submit_input", { type: "key", action: "tap", key: "space" }), /^USER_ERROR: Unknown key 'space'\./);
    await sleep(500);
    const log = await json("get_log", { tags: ["Start", "Click", "Info", "Error", ""] });
    assert.ok(Number.isInteger(log.totalLog) && Array.isArray(log.entries), JSON.stringify(log));
    const around = await json("get_log", { aroundIndex: 0, radius: 2 });
    assert.ok(around.entries.length <= 3);
    const playing = await screenshot(path.join(workFolder, "play.png"));
    assert.ok(playing.width > 0 && playing.height > 0 && playing.mode === "RGBA", JSON.stringify(playing));
    // The running game's picture, not the edit-mode stage's: the game clears to black where the stage shows
    // the editor's grey, and draws the scene's lantern in it.
    const summary = (shot) => JSON.stringify({ ...shot, bytes: shot.bytes.length });
    assert.ok(!playing.bytes.equals(stage.bytes), "the play picture is not the edit picture");
    assert.notEqual(playing.corner, stage.corner, `${summary(playing)} ${summary(stage)}`);
    assert.equal(playing.corner, "0,0,0,255", summary(playing));
    assert.ok(playing.first >= 0 && playing.first < playing.height / 2, summary(playing));
    assert.equal(await ok("play_pause"), "Player paused.");
    // Paused, it is still the game's picture (by now at the size of the stage pane it is shown in).
    const paused = await screenshot(path.join(workFolder, "paused.png"));
    assert.ok(paused.corner === playing.corner && paused.first >= 0 && !paused.bytes.equals(stage.bytes), summary(paused));
    assert.equal(await ok("play_step"), "Advanced one frame.");
    assert.equal(await ok("play_stop"), "Play mode stopped.");
    // Back in edit mode the stage is what is captured again.
    const after = await screenshot(path.join(workFolder, "edit-after.png"));
    assert.equal(after.corner, stage.corner, `${summary(after)} ${summary(stage)}`);
    assert.equal(await ok("get_play_state"), JSON.stringify({ inPlayMode: false, paused: false }));
    assert.equal(await ok("get_log", { limit: 1 }).then((text) => "entries" in JSON.parse(text)), true);
}

async function main() {
    session = await startEditor({ name, editorPath, switchPath, sampleFolder, workFolder });
    await objectsAndArrangement();
    await componentsRoundTrip();
    await sceneBuildPlayAndLook();
    await stopEditor(session);
    clearTimeout(overall);
    console.log(`${name}: passed`);
}

main().catch((error) => session.fail((error.stack || String(error)) + (error.cause ? `\ncause: ${error.cause}` : "")));
