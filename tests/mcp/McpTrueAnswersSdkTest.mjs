// Each answer as the state is, through the official SDK client against a running headless editor on the
// sample game: a write that did not take is refused with its reason and leaves the field as it was; a file
// that cannot be placed is refused with the reader's reason and leaves nothing made; a small one-frame
// Aseprite sprite is placed at its size and draws; limits read as the tools describe them.
//
//   node McpTrueAnswersSdkTest.mjs <tavrel-editor> <tvr-mcp-project-switch> <sample game folder> <work folder>
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { freePort, notFound, programOutput } from "./McpEditorHarness.mjs";
import { runEditorTest, sleep } from "./McpEditorProcess.mjs";

const [editorPath, switchPath, sampleFolder, workFolder] = process.argv.slice(2);
const name = "McpTrueAnswersSdkTest";
let session = null;

const textOf = (result) => result.content.map((item) => item.text).join("\n");
const call = (tool, args = {}) => session.client.callTool({ name: tool, arguments: args });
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

// An Aseprite file (32-bit RGBA, one layer) of the given canvas, each frame one cel filled with one colour.
// `frames` is a list of [r, g, b, a]; `claimed` overrides the header's frame count; `cel` places a smaller
// cel ({ x, y, width, height }); `compressed` stores the cels' pixels deflated.
function aseprite(width, height, frames, { claimed = frames.length, cel = { x: 0, y: 0, width, height }, compressed = false, indexed = false } = {}) {
    const depth = indexed ? 1 : 4;
    const chunk = (type, body) => {
        const head = Buffer.alloc(6);
        head.writeUInt32LE(6 + body.length, 0);
        head.writeUInt16LE(type, 4);
        return Buffer.concat([head, body]);
    };
    const layer = Buffer.alloc(18 + 2 + 5);
    layer.writeUInt16LE(1, 0); // visible
    layer.writeUInt8(255, 12); // opacity
    layer.writeUInt16LE(5, 16);
    layer.write("Layer", 18, "latin1");
    const frameBlocks = frames.map((rgba, index) => {
        const pixels = Buffer.alloc(cel.width * cel.height * depth);
        for (let p = 0; p < cel.width * cel.height; ++p) {
            pixels.set(indexed ? [index + 1] : rgba, p * depth);
        }
        const head = Buffer.alloc(20);
        head.writeInt16LE(cel.x, 2);
        head.writeInt16LE(cel.y, 4);
        head.writeUInt8(255, 6); // opacity
        head.writeUInt16LE(compressed ? 2 : 0, 7);
        head.writeUInt16LE(cel.width, 16);
        head.writeUInt16LE(cel.height, 18);
        const body = chunk(0x2005, Buffer.concat([head, compressed ? zlib.deflateSync(pixels) : pixels]));
        const palette = Buffer.alloc(20 + 6 * (frames.length + 1));
        palette.writeUInt32LE(frames.length + 1, 0);
        palette.writeUInt32LE(frames.length, 8);
        frames.forEach((colour, entry) => palette.set(colour, 20 + 6 * (entry + 1) + 2));
        const first = indexed ? [chunk(0x2019, palette), chunk(0x2004, layer)] : [chunk(0x2004, layer)];
        const chunks = index === 0 ? [...first, body] : [body];
        const frame = Buffer.alloc(16);
        const joined = Buffer.concat(chunks);
        frame.writeUInt32LE(16 + joined.length, 0);
        frame.writeUInt16LE(0xf1fa, 4);
        frame.writeUInt16LE(chunks.length, 6);
        frame.writeUInt16LE(100, 8);
        frame.writeUInt32LE(chunks.length, 12);
        return Buffer.concat([frame, joined]);
    });
    const header = Buffer.alloc(128);
    header.writeUInt16LE(0xa5e0, 4);
    header.writeUInt16LE(claimed, 6);
    header.writeUInt16LE(width, 8);
    header.writeUInt16LE(height, 10);
    header.writeUInt16LE(indexed ? 8 : 32, 12);
    header.writeUInt32LE(1, 14);
    header.writeUInt16LE(100, 18);
    header.writeUInt8(1, 34);
    header.writeUInt8(1, 35);
    const file = Buffer.concat([header, ...frameBlocks]);
    file.writeUInt32LE(file.length, 0);
    return file;
}

async function waitForFiles(names) {
    const deadline = Date.now() + 60_000;
    for (const file of names) {
        while (!(await json("get_project_files", { glob: file })).files.length) {
            assert.ok(Date.now() < deadline, `the project did not see ${file}`);
            await sleep(50);
        }
    }
}

const componentsOf = async (object) => json("get_game_object_components_list", { persistentIdentifier: object });
const fieldOf = async (object, type, field) =>
    (await componentsOf(object)).find((component) => component.typeID === tag(type)).fields.find((one) => one.id === tag(field)).value;
const update = (object, type, fields) => ({ persistentIdentifier: object, components: { items: [{ typeID: tag(type), fields }] } });
const objectCount = async () => (await json("get_game_object_list")).totalMatches;

// The pixels of a screenshot through the server that are near the colour, as a count and a box.
async function pixelsOf(colour) {
    const result = await call("take_screenshot");
    assert.equal(result.isError, false, textOf(result));
    const file = path.join(workFolder, `shot-${Date.now()}.png`);
    fs.writeFileSync(file, Buffer.from(result.content[0].data, "base64"));
    const script =
        "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGB')\npx = im.load()\n" +
        "c = [int(v) for v in sys.argv[2:5]]\nhit = [(x, y) for x in range(im.size[0]) for y in range(im.size[1]) " +
        "if all(abs(px[x, y][i] - c[i]) < 40 for i in range(3))]\n" +
        "xs = [h[0] for h in hit] or [0]\nys = [h[1] for h in hit] or [0]\n" +
        "print(len(hit), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)\n";
    const python = fs.existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const [count, width, height] = (await programOutput(python, ["-c", script, file, ...colour.map(String)])).trim().split(" ").map(Number);
    return { count, width, height };
}

// Writes whose answer said "Updated" while the field kept its value, or kept another: each either done and
// read back, or refused with the reason and the field as it was.
async function writesThatDidNotTake() {
    const project = session.projectFolder;
    fs.writeFileSync(path.join(project, "one.aseprite"), aseprite(16, 16, [[255, 0, 0, 255]]));
    fs.writeFileSync(path.join(project, "cut.aseprite"), aseprite(8, 8, [[0, 255, 0, 255]], { claimed: 2 }));
    const huge = aseprite(1, 1, [[0, 0, 0, 255]]);
    huge.writeUInt16LE(16384, 8);
    huge.writeUInt16LE(16384, 10);
    fs.writeFileSync(path.join(project, "huge.aseprite"), huge);
    await waitForFiles(["one.aseprite", "cut.aseprite", "huge.aseprite"]);

    const holder = (await ok("create_game_object", { name: "Holder" })).split(" ").pop();
    const kinds = ["TEXT", "ACTL", "RDIM"].map((kind) => ({ typeID: tag(kind) }));
    await ok("add_components", { persistentIdentifier: holder, components: { items: kinds } });
    await ok("set_text_database_value", { key: "Greeting", value: "Hello" });
    await ok("update_components", update(holder, "TEXT", [{ fieldID: tag("TKEY"), value: "Greeting" }]));
    await ok("update_components", update(holder, "RDIM", [{ fieldID: tag("RDIP"), value: "one.aseprite" }]));
    assert.equal(await fieldOf(holder, "TEXT", "TCTX"), "Hello");
    const cases = [
        // [component, fields, refusal (null: done), field read back, value it reads]
        ["TEXT", [{ fieldID: tag("TCTX"), value: "" }], null, "TCTX", ""],
        ["TEXT", [{ fieldID: tag("TCSZ"), value: 12.5 }], /^USER_ERROR: '12\.5' is not a value for 'Size' .*INTEGER\): it has a fraction, which this field would cut toward zero\.\nWhy: [^]*\nFix: Pass a whole number/, "TCSZ", 0],
        ["TEXT", [{ fieldID: tag("TCSZ"), value: -0.5 }], /^USER_ERROR: '-0\.5' is not a value for 'Size' .*it has a fraction/, "TCSZ", 0],
        ["TEXT", [{ fieldID: tag("TCSZ"), value: "7.25" }], /it has a fraction/, "TCSZ", 0],
        ["TEXT", [{ fieldID: tag("TCSZ"), value: 12 }], null, "TCSZ", 12],
        // A number as text is the whole text, in decimal, and finite; not its first digits.
        ...["1e3", "5e2", "12abc", "0x10", "12 3"].map((text) => ["TEXT", [{ fieldID: tag("TCSZ"), value: text }], new RegExp(`^USER_ERROR: '${text}' is not a value for 'Size' .*INTEGER\\): it is not a number[^]*\\nWhy: [^]*in decimal digits, as the whole text`), "TCSZ", 12]),
        ["TEXT", [{ fieldID: tag("TCSZ"), value: " 7.0 " }], null, "TCSZ", 7],
        ["RDIM", [{ fieldID: tag("RDOP"), value: "0.25" }], null, "RDOP", 0.25],
        // A label is read-only: its own text is taken back, another refused.
        ["RDIM", [{ fieldID: tag("RDLB"), value: "16 x 16" }], null, "RDLB", "16 x 16"],
        ["RDIM", [{ fieldID: tag("RDLB"), value: "1 x 1" }], /^USER_ERROR: '1 x 1' is not a value for 'Dimensions' \(fieldID \d+, LABEL\): the field is read-only\.[^]*\nWhy: A LABEL shows [^]*"16 x 16"[^]*\nFix: Leave it out/, "RDLB", "16 x 16"],
        ...["NaN", "inf", "-Infinity", "0x10", "12abc", "1e3x"].map((text) => ["RDIM", [{ fieldID: tag("RDOP"), value: text }], new RegExp(`^USER_ERROR: '${text}' is not a value for 'Opacity' .*FLOAT\\): it is not a number[^]*\\nWhy: [^]*a finite number`), "RDOP", 0.25]),
        ["RDIM", [{ fieldID: tag("RDOP"), value: "1e39" }], /^USER_ERROR: '1e39' is not a value for 'Opacity' .*it is out of range/, "RDOP", 0.25],
        ["RDIM", [{ fieldID: tag("RDOP"), value: "5e-1" }], null, "RDOP", 0.5],
        ["ACTL", [{ fieldID: tag("NAME"), value: ["open", "close"] }], /^USER_ERROR: Not stored as given: 'Commands' .* kept 0 of the 2 entries given\.[^]*\nWhy: [^]*pair one to one with those of 'Actions'[^]*\nFix: Write the lists together in one call/, "NAME", []],
        ["ACTL", [{ fieldID: tag("NAME"), value: ["open", "close"] }, { fieldID: tag("ACTN"), value: ["0", "0"] }], null, "NAME", ["open", "close"]],
        ["RDIM", [{ fieldID: tag("RDIP"), value: "cut.aseprite" }], /^USER_ERROR: 'cut\.aseprite' for 'Image' .* cannot be shown: its Aseprite file cannot be read\. Nothing was changed by this call\.\nWhy: Aseprite file is truncated or malformed\.\nFix: /, "RDIP", "one.aseprite"],
        ["RDIM", [{ fieldID: tag("RDIP"), value: "huge.aseprite" }], /\nWhy: Aseprite file has a 16384x16384 canvas, larger than an image may be\.\n/, "RDIP", "one.aseprite"],
    ];
    for (const [kind, fields, refusal, field, expected] of cases) {
        const label = `${kind} ${JSON.stringify(fields)}`;
        if (refusal === null) {
            assert.equal(await ok("update_components", update(holder, kind, fields)), '["Updated 1 components."]', label);
        } else {
            assert.match(await error("update_components", update(holder, kind, fields)), refusal, label);
        }
        assert.deepEqual(await fieldOf(holder, kind, field), expected, label);
    }
    assert.equal(JSON.parse(await ok("get_text_database_value", { key: "Greeting" })).value, "", "the emptied text is the key's");
    // A component added with a list it cannot keep is said the same way; the component is there.
    const commands = { typeID: tag("ACTL"), fields: [{ fieldID: tag("NAME"), value: ["open"] }] };
    assert.match(await error("add_components", { persistentIdentifier: holder, components: { items: [commands] } }), /^USER_ERROR: Not stored as given: 'Commands' .* kept 0 of the 1 entries given\. Everything else in this call was applied\./);
    assert.equal((await componentsOf(holder)).filter((component) => component.typeID === tag("ACTL")).length, 2);
    return holder;
}

// Files add_to_scene cannot place are refused with their reader's reason, at once, and nothing is made; a
// one-frame sprite is placed at its size and draws.
async function placements() {
    const project = session.projectFolder;
    fs.writeFileSync(path.join(project, "broken.ttf"), Buffer.from("not a font at all, only some words"));
    // Sixteen frames of an 8192 x 8192 canvas: more than one image may hold, whatever the cels weigh.
    const frames = Array.from({ length: 16 }, () => [0, 0, 0, 255]);
    fs.writeFileSync(path.join(project, "tall.aseprite"), aseprite(8192, 8192, frames, { cel: { x: 0, y: 0, width: 1, height: 1 } }));
    await waitForFiles(["broken.ttf", "tall.aseprite"]);
    const cases = [
        ["image", "cut.aseprite", /\nWhy: Aseprite file is truncated or malformed\.\n/],
        ["flipbook", "cut.aseprite", /\nWhy: The file is damaged or not a flipbook file: not one of its frames could be read\. An Aseprite file is placed as type 'image'/],
        ["image", "huge.aseprite", /\nWhy: Aseprite file has a 16384x16384 canvas, larger than an image may be\.\n/],
        ["image", "tall.aseprite", /\nWhy: Aseprite file .*(more than one image may hold|larger than an image may be)\.\n/],
        ["font", "broken.ttf", /\nWhy: The font cannot be used: it is not a usable TrueType or OpenType font: /],
        ["font", "missing.ttf", /\nWhy: The file does not exist in the project\.\n/],
    ];
    const before = await objectCount();
    for (const [type, file, reason] of cases) {
        const started = Date.now();
        const refusal = await error("add_to_scene", { items: [{ type: "button" }, { type, path: file }] });
        assert.match(refusal, new RegExp(`^USER_ERROR: items\\[1\\] \\(${type} '${file.replace(".", "\\.")}'\\) cannot be placed\\. Nothing was created by this call\\.\\n`), refusal);
        assert.match(refusal, reason, refusal);
        assert.ok(Date.now() - started < 2000, `${type} ${file}: refused at once`);
        assert.equal(await objectCount(), before, `${type} ${file}: nothing was made`);
    }

    // A one-frame 16 x 16 sprite, alone in a new scene: its 256 pixels on the stage, again once the saved
    // scene is opened again.
    assert.equal(await ok("new_scene"), "OK");
    const [placed] = JSON.parse(await ok("add_to_scene", { items: [{ type: "image", path: "one.aseprite" }] }));
    assert.equal(placed.animationSequences, 1);
    const red = [255, 0, 0];
    assert.deepEqual(await pixelsOf(red), { count: 256, width: 16, height: 16 });
    assert.equal(await ok("save_scene", { filename: "Sprite.sne" }), "OK");
    assert.equal(await ok("open_scene", { filename: "Shore.sne" }), "OK");
    assert.equal(await ok("open_scene", { filename: "Sprite.sne" }), "OK");
    assert.deepEqual(await pixelsOf(red), { count: 256, width: 16, height: 16 });
}

async function snippets() {
    assert.equal(await ok("open_scene", { filename: "Shore.sne" }), "OK");
    const crate = (await ok("create_game_object", { name: "Crate" })).split(" ").pop();
    assert.match(await ok("duplicate_game_object", { persistentIdentifier: crate }), /^Duplicated; new root persistent ID: \d+$/);
    assert.equal(await ok("create_snippet", { persistentIdentifier: crate, filename: "Crate.snip" }), `Snippet saved. The object is now an instance of it, persistent ID: ${crate}`);
    const file = path.join(session.projectFolder, "Crate.snip");
    const whole = fs.readFileSync(file);
    // A snippet file cut short is not written over: the reason, and the file as it was.
    const cut = whole.subarray(0, whole.length >> 1);
    fs.writeFileSync(file, cut);
    const deadline = Date.now() + 60_000;
    let refusal = "";
    while (!refusal.includes("damaged")) {
        assert.ok(Date.now() < deadline, `the cut snippet was not seen as damaged: ${refusal}`);
        const other = (await ok("create_game_object", { name: "Crate" })).split(" ").pop();
        refusal = await error("create_snippet", { persistentIdentifier: other, filename: "Crate.snip" });
        await sleep(50);
    }
    assert.match(refusal, /^STATE_ERROR: The snippet was not saved: .*Crate\.snip is damaged[^]*: not written over\. Nothing was changed by this call\.\nWhy: [^]*\nFix: Restore the file/);
    assert.deepEqual(fs.readFileSync(file), cut);
}

async function limitsAndNames() {
    for (const limit of [0, -7]) {
        assert.equal((await json("get_component_list", { limit })).items.length, 1, `limit ${limit}`);
    }
    assert.ok((await json("get_log", { limit: 5000 })).entries.length <= 1000);
    // An index past the 32-bit range reads as the end of the log, not as a negative one.
    for (const index of [2147483648, 2 ** 53]) {
        assert.ok((await json("get_log", { beforeIndex: index, limit: 3 })).entries.length > 0, `beforeIndex ${index}`);
        assert.deepEqual((await json("get_log", { aroundIndex: index })).entries, [], `aroundIndex ${index}`);
    }
    assert.equal(await ok("new_scene"), "OK");
    assert.match(await ok("get_scene_path"), /^New Scene \d+ \(a new scene that has not been saved, so it has no file yet; save_scene with a 'filename'/);
    const { tools } = await session.client.listTools();
    for (const tool of tools) {
        assert.equal(tool.inputSchema.additionalProperties, false, tool.name);
    }
    // During play an identifier that names nothing says where the tools look.
    assert.equal(await ok("open_scene", { filename: "Shore.sne" }), "OK");
    assert.equal(await ok("play_start"), "Play mode started.");
    assert.match(await error("get_game_object_components_list", { persistentIdentifier: "12345" }), /^USER_ERROR: Game object not found: 12345\nWhy: During play the tools read the running copy of the game[^]*\nFix: While playing, read the running objects/);
    assert.equal(await ok("play_stop"), "Play mode stopped.");
    assert.equal(await error("get_game_object_components_list", { persistentIdentifier: "12345" }), notFound("12345"));
}

// A dialog script's problem found as the scene loads is an Error entry of the play's log, once.
async function problemsInThePlayLog() {
    const script = path.join(session.harness.projectFolder, "Keeper.txt");
    fs.writeFileSync(script, fs.readFileSync(script, "utf8").replace("<ref KeeperGreeting>", "<ref KeeperGreting>"));
    assert.equal(await ok("open_scene", { filename: "Lighthouse.sne" }), "OK");
    assert.equal(await ok("play_start"), "Play mode started.");
    const said = 'Keeper.txt, line 2: the text key "KeeperGreting" does not exist';
    const deadline = Date.now() + 60_000;
    let errors = [];
    while (errors.length === 0) {
        assert.ok(Date.now() < deadline, "the script's problem never reached the play's log");
        await sleep(50);
        errors = (await json("get_log", { tags: ["Error"] })).entries.filter((entry) => entry.message.includes(said));
    }
    // Each call waits for an editor frame: frames later it is still said once.
    for (let frame = 0; frame < 5; ++frame) {
        errors = (await json("get_log", { tags: ["Error"] })).entries.filter((entry) => entry.message.includes(said));
    }
    assert.equal(errors.length, 1, JSON.stringify(errors));
    assert.equal(errors[0].tag, "Error");
    assert.equal(await ok("play_stop"), "Play mode stopped.");
}

// Whatever a read answers for a field the matching write takes back unchanged, as a no-op: every field of
// the components of a few objects of the sample game (a text box, a new text box with no key chosen, an
// image, a Draggable with its sequences and region) and of the actions of their sequences, a Manipulate List
// on two lists among them. Identifiers read as decimal strings; the saved files keep their bytes.
async function readsWrittenBack() {
    assert.equal(await ok("open_scene", { filename: "Shore.sne" }), "OK");
    const key = "3704337";
    const created = async (args) => (await ok("create_list", args)).match(/identifier: (\d+)$/)[1];
    const stock = await created({ name: "Stock", source: "project" });
    const shelf = await created({ name: "Shelf", source: "scene" });
    const manipulate = (await json("get_action_list", { name: "Manipulate List" })).items.find((kind) => kind.name === "Manipulate List");
    const fieldId = (name) => manipulate.fields.find((field) => field.name === name).id;
    assert.deepEqual(["Row", "Row index"].map((name) => manipulate.fields.filter((field) => field.name === name).length), [1, 1]);
    const draggable = (await componentsOf(key)).find((component) => component.name === "Draggable");
    const dragStart = draggable.fields.find((field) => field.name === "Drag start action").value;
    assert.equal(typeof dragStart, "string", "a sequence identifier reads as a decimal string");
    // A refusal names the field as the catalogue does: the two rows apart.
    for (const name of ["Row", "Row index"]) {
        const refused = await error("add_actions", { actionID: dragStart, gameObjectID: key, actions: { items: [{ typeID: manipulate.typeID, fields: [{ fieldID: fieldId(name), value: "abc" }] }] } });
        assert.ok(refused.includes(`'abc' is not a value for '${name}' (fieldID ${fieldId(name)}, `), refused);
    }
    const copyRow = [
        { fieldID: fieldId("List"), value: stock },
        { fieldID: fieldId("Operation"), value: "Copy Row to List" },
        { fieldID: fieldId("Copy to list"), value: shelf },
    ];
    await ok("add_actions", { actionID: dragStart, gameObjectID: key, actions: { items: [{ typeID: manipulate.typeID, fields: copyRow }] } });
    const holder = (await ok("create_game_object", { name: "Fresh Box" })).split(" ").pop();
    await ok("add_components", { persistentIdentifier: holder, components: { items: [{ typeID: tag("TEXT") }] } });
    assert.equal(await fieldOf(holder, "TEXT", "TKEY"), -1, "a new text box has no key chosen");
    const objects = [key, holder, "3259819", "3613780", "2314253"];
    assert.equal(await ok("save_scene", { filename: "Shore.sne" }), "OK");
    const files = ["Shore.sne", "sample-game.tvp"].map((file) => path.join(session.projectFolder, file));
    const before = files.map((file) => fs.readFileSync(file));

    const asWritten = (fields) => fields.filter((field) => "value" in field).map((field) => ({ fieldID: field.id, value: field.value }));
    const sequences = [];
    for (const object of objects) {
        const components = (await componentsOf(object)).filter((component) => (component.fields ?? []).length > 0);
        for (const component of components) {
            for (const field of component.fields.filter((one) => one.requires64BitString && "value" in one)) {
                for (const value of [field.value].flat()) {
                    assert.equal(typeof value, "string", `${component.name} '${field.name}' reads ${JSON.stringify(field.value)}`);
                }
                if (field.type === "ACTION_OBJECT") {
                    sequences.push(...[field.value].flat().map((sequence) => [object, sequence]));
                }
            }
        }
        const items = components.map((component) => ({ typeID: component.typeID, index: component.index, fields: asWritten(component.fields) }));
        assert.equal(await ok("update_components", { persistentIdentifier: object, components: { items } }), JSON.stringify([`Updated ${items.length} components.`]), object);
    }
    let listFields = 0;
    for (const [object, sequence] of sequences) {
        for (const [, text] of await json("get_action_sequence", { actionID: sequence, gameObjectID: object })) {
            const actions = JSON.parse(text).map((action) => Object.values(action)[0][0].fields);
            for (const fields of actions) {
                listFields += fields.filter((field) => field.type === "LIST_REFERENCE" && [stock, shelf].includes(field.value)).length;
            }
            const items = actions.map((fields, index) => ({ index, fields: asWritten(fields) }));
            if (items.length > 0) {
                assert.equal(await ok("update_action_sequence", { actionID: sequence, gameObjectID: object, actions: { items } }), JSON.stringify([`Updated ${items.length} actions.`]), text);
            }
        }
    }
    assert.equal(listFields, 2, "the Manipulate List's two lists read as the identifiers create_list gave");
    assert.equal(await ok("save_scene", { filename: "Shore.sne" }), "OK");
    files.forEach((file, index) => assert.ok(fs.readFileSync(file).equals(before[index]), `${path.basename(file)} changed`));
}

// The snapshot an action selects, chosen among the scene's snapshots by name or place: taken and read back
// where the scene has them (the editor lives on), refused with the reason where it has none.
async function snapshotChoices() {
    const snapshotField = tag("SNTO");
    const firstAction = async (sequence, object) => JSON.parse((await json("get_action_sequence", { actionID: sequence, gameObjectID: object }))[0][1])[0]["Select Snapshot"][0].fields;
    const eventSequence = async (object) => (await componentsOf(object)).find((component) => component.typeID === tag("EVNT")).fields.find((field) => field.type === "ACTION_OBJECT").value;
    assert.equal(await ok("open_scene", { filename: "Lighthouse.sne" }), "OK");
    const keeper = "5363599";
    const sequence = await eventSequence(keeper);
    const write = (value) => ({ actionID: sequence, gameObjectID: keeper, actions: { items: [{ index: 0, fields: [{ fieldID: snapshotField, value }] }] } });
    for (const [value, expected] of [[1, 1], [0, 0], ["Dusk", 1], ["night", 0]]) {
        assert.equal(await ok("update_action_sequence", write(value)), '["Updated 1 actions."]', `${value}`);
        assert.equal((await firstAction(sequence, keeper)).find((field) => field.id === snapshotField).value, expected, `${value}`);
    }
    assert.match(await error("update_action_sequence", write(2)), /^USER_ERROR: actions\.items\[0\]: '2' is not one of the choices for 'Snapshot' [^]*\nFix: Use one of: "Night", "Dusk"\./);
    const added = { typeID: tag("SLSP"), fields: [{ fieldID: snapshotField, value: 1 }] };
    const lantern = (await ok("create_game_object", { name: "Lantern" })).split(" ").pop();
    await ok("add_components", { persistentIdentifier: lantern, components: { items: [{ typeID: tag("EVNT") }] } });
    const lanternSequence = await eventSequence(lantern);
    assert.equal(await ok("add_actions", { actionID: lanternSequence, gameObjectID: lantern, actions: { items: [added] } }), '["Added 1 actions."]');
    assert.equal((await firstAction(lanternSequence, lantern)).find((field) => field.id === snapshotField).value, 1);
    // An action is named by its place in the sequence: one that is not there is refused with the valid
    // places, and nothing of the call is applied; a place past the end appends, and the answer says where.
    const places = { actionID: lanternSequence, gameObjectID: lantern };
    const waits = async () => (await firstAction(lanternSequence, lantern)).find((field) => field.id === tag("WAIT")).value;
    const waited = await waits();
    const wait = (index) => ({ index, fields: [{ fieldID: tag("WAIT"), value: !waited }] });
    const placeCases = [
        [[wait(9)], /^USER_ERROR: 'actions\.items\[0\]\.index' 9 is not an action of the sequence\. Nothing was changed by this call\.\nWhy: [^]*the sequence has 1 action\(s\), so the valid indexes are 0 to 0\.\nFix: Read the places with get_action_sequence/],
        [[wait(0), wait(-1)], /^USER_ERROR: 'actions\.items\[1\]\.index' -1 is not an action of the sequence\.[^]*Nothing was changed by this call\./],
        [[wait(0), { fields: [] }], /^USER_ERROR: 'actions\.items\[1\]' has no 'index'\./],
        [[{ index: "0", fields: [] }], /^USER_ERROR: 'actions\.items\[0\]\.index' is not a number\./],
    ];
    for (const [items, refusal] of placeCases) {
        const refused = await error("update_action_sequence", { ...places, actions: { items } });
        assert.match(refused, refusal, refused);
        assert.equal(await waits(), waited, JSON.stringify(items));
    }
    assert.equal(await ok("add_actions", { ...places, atIndex: 50, actions: { items: [{ typeID: tag("SLSP") }, { typeID: tag("SLSP") }] } }), '["Added 2 actions. \'atIndex\' 50 is outside the sequence of 1 action(s), so they were appended at indexes 1 to 2."]');
    assert.equal(await ok("add_actions", { ...places, atIndex: 1, actions: { items: [{ typeID: tag("SLSP") }] } }), '["Added 1 actions."]');
    assert.equal(JSON.parse((await json("get_action_sequence", places))[0][1]).length, 4);
    // A key the component and action items do not declare is refused by its path, with the keys they take.
    const closedCases = [
        ["update_components", { persistentIdentifier: lantern, components: { items: [{ typeID: tag("EVNT"), fields: [{ fieldID: tag("ENTP"), value: 41, bogus: true }] }] } }, "components.items[0].fields[0]", "bogus", "fieldID, value"],
        ["add_components", { persistentIdentifier: lantern, components: { items: [{ typeID: tag("TEXT"), extra: 1 }] } }, "components.items[0]", "extra", "typeID, fields"],
        ["update_action_sequence", { ...places, actions: { items: [{ index: 0, fields: [], junk: 2 }] } }, "actions.items[0]", "junk", "index, fields"],
        ["add_actions", { ...places, actions: { items: [{ typeID: tag("SLSP"), fields: [{ fieldID: tag("WAIT"), value: true, extra: 1 }] }] } }, "actions.items[0].fields[0]", "extra", "fieldID, value"],
    ];
    const componentCount = (await componentsOf(lantern)).length;
    for (const [tool, args, where, key, keys] of closedCases) {
        const refused = await error(tool, args);
        assert.ok(refused.startsWith(`USER_ERROR: '${tool}' argument '${where}' has no key '${key}'.\nWhy: `) && refused.endsWith(`\nFix: use one of: ${keys}.`), refused);
    }
    assert.equal((await componentsOf(lantern)).length, componentCount);
    assert.equal(JSON.parse((await json("get_action_sequence", places))[0][1]).length, 4);
    // A scene without snapshots has nothing to choose: the place 0 is not one.
    assert.equal(await ok("open_scene", { filename: "Shore.sne" }), "OK");
    const buoy = (await ok("create_game_object", { name: "Buoy" })).split(" ").pop();
    await ok("add_components", { persistentIdentifier: buoy, components: { items: [{ typeID: tag("EVNT") }] } });
    const none = { typeID: tag("SLSP"), fields: [{ fieldID: snapshotField, value: 0 }] };
    assert.match(await error("add_actions", { actionID: await eventSequence(buoy), gameObjectID: buoy, actions: { items: [none] } }), /^USER_ERROR: '0' is not one of the choices for 'Snapshot' [^]*\nFix: This field has no choices right now/);
}

// Last: the answer names the port the opened project's server listens on, which is not this session's. The
// folder opens whatever its project file is called, as the editor opens it; one without a project file, with
// several, or a project file that is not there is refused, saying why.
async function openProjectOnAnotherPort() {
    const other = path.join(workFolder, "other", "game");
    fs.cpSync(session.harness.sampleFolder, other, { recursive: true });
    const empty = path.join(workFolder, "other", "empty");
    const twice = path.join(workFolder, "other", "twice");
    fs.mkdirSync(empty, { recursive: true });
    fs.cpSync(session.harness.sampleFolder, twice, { recursive: true });
    fs.copyFileSync(path.join(twice, "sample-game.tvp"), path.join(twice, "copy.tvp"));
    const refusals = [
        [empty, /^USER_ERROR: '[^']*empty' is not a Tavrel project folder\.\nWhy: A project folder holds a project file \(\.tvp\), whatever its name; this one holds none/],
        [path.join(workFolder, "other", "missing"), /is not a Tavrel project folder/],
        [twice, /^USER_ERROR: '[^']*twice' holds several project files: 'copy\.tvp', 'sample-game\.tvp'\. Nothing was opened\.\nWhy: [^]*\nFix: Open the folder in the editor/],
        [path.join(other, "game.tvp"), /^USER_ERROR: '[^']*game\.tvp' does not exist\. Nothing was opened\.\nWhy: Its folder's project file is 'sample-game\.tvp'\./],
    ];
    for (const [folder, refusal] of refusals) {
        assert.match(await error("open_project", { filename: folder }), refusal, folder);
    }
    const port = await freePort();
    await programOutput(session.harness.switchPath, [path.join(other, "sample-game.tvp"), String(port)]);
    const thisPort = new URL(session.harness.base).port;
    assert.equal(
        await ok("open_project", { filename: other }),
        `OK. The project is open; its MCP server listens on port ${port}, not on port ${thisPort} that this session uses, which stops once this answer is sent: connect to http://127.0.0.1:${port}/mcp to go on.`,
    );
    session.harness.base = `http://127.0.0.1:${port}`;
    await session.harness.waitForServer(60);
}

await runEditorTest({ name, editorPath, switchPath, sampleFolder, workFolder }, async (started) => {
    session = started;
    await snapshotChoices();
    await readsWrittenBack();
    await writesThatDidNotTake();
    await placements();
    await snippets();
    await limitsAndNames();
    await problemsInThePlayLog();
    await openProjectOnAnotherPort();
});
