// The game of tests/game/README.md made by an AI tool through the editor's MCP server alone: a headless
// tavrel-editor on an empty project, every object, component, sprite animation, action sequence, setting and
// export target made by tool calls, the scenes saved and the game exported; then the exported program plays
// tests/game/playthrough.txt and its reports must equal tests/game/expected/.
//
//   node AiGame.mjs <tavrel-editor> <tvr-mcp-project-switch> <sample game folder> <work folder>
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { EditorHarness, freePort, textOf } from "./McpEditorHarness.mjs";
import { decodePng } from "./McpPng.mjs";

const [editorPath, switchPath, sampleFolder, workFolder] = process.argv.slice(2);
const gameFolder = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "game");
const projectFolder = path.join(workFolder, "Tide");
const exportFolder = path.join(workFolder, "export");

// The editor on a new project in an empty folder: the one step an author takes by hand before any AI tool
// can connect (the server runs only while a project with its MCP switch on is open).
class NewProjectHarness extends EditorHarness {
    async start() {
        const port = await freePort();
        fs.rmSync(this.workFolder, { recursive: true, force: true });
        fs.mkdirSync(this.projectFolder, { recursive: true });
        execFileSync(this.switchPath, ["--new", path.join(this.projectFolder, "Tide.tvp"), String(port)], {
            stdio: "inherit",
        });
        await this.launch(port, [this.projectFolder]);
    }
}

const harness = new NewProjectHarness("AiGame", [editorPath, switchPath, sampleFolder, workFolder]);
harness.projectFolder = projectFolder;
const overall = setTimeout(() => harness.fail("the game took longer than 280 s"), 280_000);
let client = null;

async function ok(name, args = {}) {
    const result = await client.callTool({ name, arguments: args });
    if (result.isError) {
        harness.fail(`${name} ${JSON.stringify(args)}: ${textOf(result)}`);
    }
    return textOf(result);
}
const json = async (name, args = {}) => JSON.parse(await ok(name, args));

// One entry per item: the new objects' persistent identifiers, in order.
async function addToScene(items) {
    const answer = await json("add_to_scene", { items });
    return answer.map((entry) => entry.persistentIdentifier);
}

// The catalogue entry (get_component_list, get_action_list) of the kind with this name.
async function catalogueEntry(tool, name) {
    const found = await json(tool, { name });
    const item = found.items.find((entry) => entry.name === name);
    assert.ok(item, `${tool} lists no "${name}"`);
    return item;
}
const fieldOf = (item, name) => item.fields.find((field) => field.name === name).id;

// The sky, as the image put on the stage, placed and scaled.
async function sky() {
    const [id] = await addToScene([{ type: "image", path: "shore-sky.png", name: "Sky" }]);
    await ok("set_game_object_transform", { persistentIdentifier: id, x: 0, y: 100, scaleX: 2, scaleY: 2 });
}

async function title() {
    await sky();
    const [hero, start] = await addToScene([
        { type: "image", path: "hero-walk.png", name: "Hero" },
        { type: "button", name: "Start" },
    ]);
    await ok("set_game_object_transform", {
        objects: [
            { persistentIdentifier: hero, x: -400, y: -200 },
            { persistentIdentifier: start, x: 0, y: -200 },
        ],
    });

    // Add > Sprite Animation, then one clip cut from the sheet in a 48 x 96 grid.
    const animation = await catalogueEntry("get_component_list", "Sprite Animation");
    await ok("add_components", { persistentIdentifier: hero, components: { items: [{ typeID: animation.typeID }] } });
    const frames = [0, 1, 2, 3].map((column) => ({
        holdTime: 0.15,
        rect: { topLeftX: column * 48, topLeftY: 0, bottomRightX: column * 48 + 48, bottomRightY: 96 },
    }));
    await ok("set_frame_animation", {
        persistentIdentifier: hero,
        sequences: [{ name: "Walk", mode: "Loop", frames }],
        playOnStartSequence: 0,
    });

    // A button is clicked through its pictures, and its sequence runs when it is let go while down: the image
    // put on the stage as the button's child is its idle, hover and down picture.
    const [picture] = await addToScene([{ type: "image", path: "button.png", parentIdentifier: start }]);
    await ok("set_game_object_transform", { persistentIdentifier: picture, x: 0, y: 0 });
    const components = await json("get_game_object_components_list", { persistentIdentifier: start });
    const button = components.find((component) => component.name === "Button");
    await ok("update_components", {
        persistentIdentifier: start,
        components: {
            items: [
                {
                    typeID: button.typeID,
                    fields: ["Idle Object", "Hover Object", "Down Object"].map((name) => ({
                        fieldID: button.fields.find((field) => field.name === name).id,
                        value: picture,
                    })),
                },
            ],
        },
    });

    // Its label, as Add > Button Object makes it: a text box on the picture, the picture's size, the word
    // centred in it, shown at once and shrunk to fit, under a key of its own that holds "Button".
    const [label] = await addToScene([
        { type: "font", path: "__Internal/KleeOne-SemiBold.ttf", name: "Label", parentIdentifier: start, x: 0, y: 0 },
    ]);
    await ok("set_text_database_value", { key: "Button", value: "Button" });
    const text = await catalogueEntry("get_component_list", "Text");
    const labelFields = [
        ["Text Name", "Button"],
        ["Size", "24"],
        ["Text Box Width", "64"],
        ["Text Box Height", "64"],
        ["Justification", "Center"],
        ["Vertical Alignment", "Middle"],
        ["Type Out Text", "false"],
        ["Shrink Text to Fit", "true"],
        ["Padding", "6"],
    ];
    await ok("update_components", {
        persistentIdentifier: label,
        components: {
            items: [
                {
                    typeID: text.typeID,
                    fields: labelFields.map(([name, value]) => ({ fieldID: fieldOf(text, name), value })),
                },
            ],
        },
    });

    // Its click sequence: the click, then the shore.
    const sequence = String(button.fields.find((field) => field.name === "Action").value);
    const playSound = await catalogueEntry("get_action_list", "Play Sound");
    const changeScene = await catalogueEntry("get_action_list", "Change Scene");
    await ok("add_actions", {
        actionID: sequence,
        gameObjectID: start,
        actions: {
            items: [
                { typeID: playSound.typeID, fields: [{ fieldID: fieldOf(playSound, "Sound to play"), value: "click.wav" }] },
                { typeID: changeScene.typeID, fields: [{ fieldID: fieldOf(changeScene, "New Scene"), value: "Shore.sne" }] },
            ],
        },
    });
}

async function shore() {
    await sky();
    const [dialog] = await addToScene([{ type: "font", path: "__Internal/KleeOne-SemiBold.ttf", name: "Dialog" }]);
    await ok("set_game_object_transform", { persistentIdentifier: dialog, x: 0, y: -250 });
    // A text box's text lives in the text database under the box's key.
    await ok("set_text_database_value", { key: "Dialog", value: "The tide is out.\nThe boat waits at the pier." });
    const text = await catalogueEntry("get_component_list", "Text");
    await ok("update_components", {
        persistentIdentifier: dialog,
        components: { items: [{ typeID: text.typeID, fields: [{ fieldID: fieldOf(text, "Text Name"), value: "Dialog" }] }] },
    });
}

// The pixels of a PNG file the exported program wrote.
const readPng = (file) => decodePng(fs.readFileSync(file), file);

const near = (a, b, tolerance) => a.every((value, i) => Math.abs(value - b[i]) <= tolerance);

// The exported program's report, which must equal the expected one.
function play(program, args, expectedFile) {
    const run = spawnSync(program, ["--headless", ...args, "--report"], {
        env: { ...process.env, SDL_AUDIODRIVER: "dummy" },
        encoding: "utf8",
        timeout: 60_000,
    });
    if (run.status !== 0) {
        harness.fail(`${path.basename(program)} ${args.join(" ")} ended with ${run.status}:\n${run.stderr}`);
    }
    assert.equal(run.stdout, fs.readFileSync(path.join(gameFolder, "expected", expectedFile), "utf8"));
}

// The pictures: the sky where the stage shows it, the title's button and hero, the shore's dialog in their
// place. A stage point (x, y) is the window's pixel (640 + x, 360 - y); the sky's image, twice its size
// around (0, 100), shows its pixel ((px - 640) / 2 + 320, (py + 30) / 2) there.
function checkPictures(shots) {
    const title = readPng(path.join(shots, "title.png"));
    const shore = readPng(path.join(shots, "shore.png"));
    const sky = readPng(path.join(sampleFolder, "shore-sky.png"));
    assert.deepEqual([title.width, title.height], [1280, 720]);
    for (const [x, y] of [[640, 100], [200, 400], [1100, 300]]) {
        const expected = sky.at((x - 640) / 2 + 320, (y + 30) / 2);
        assert.ok(near(title.at(x, y), expected, 8), `title sky at ${x},${y}: ${title.at(x, y)} for ${expected}`);
        assert.ok(near(shore.at(x, y), expected, 8), `shore sky at ${x},${y}: ${shore.at(x, y)} for ${expected}`);
    }
    const black = [0, 0, 0];
    // Below the sky the stage is empty: the button (0, -200) and the hero's feet (-400, -200) on the title only.
    assert.ok(!near(title.at(640, 560), black, 8), "the title shows no button");
    assert.ok(near(shore.at(640, 560), black, 8), "the shore still shows the button");
    const inked = (picture, left, top, right, bottom) => {
        let count = 0;
        for (let y = top; y < bottom; ++y) {
            for (let x = left; x < right; ++x) {
                const [r, g, b] = picture.at(x, y);
                count += r > 200 && g > 200 && b > 200 ? 1 : 0;
            }
        }
        return count;
    };
    // The dialog's two lines, white, at the top of its box (its top-left corner at stage (-350, -100)).
    assert.ok(inked(shore, 290, 460, 640, 530) > 500, "the shore shows no dialog");
    assert.equal(inked(title, 290, 460, 640, 530), 0, "the title shows a dialog");
}

async function main() {
    await harness.start();
    client = await harness.connect();
    // The author brings the assets into the project folder; the editor picks them up.
    for (const file of ["shore-sky.png", "hero-walk.png", "button.png", "click.wav"]) {
        fs.copyFileSync(path.join(sampleFolder, file), path.join(projectFolder, file));
    }
    await ok("set_project_settings", { title: "Tide", stageWidth: 1280, stageHeight: 720 });
    // The shore first, so that the title's button can name it.
    await shore();
    await ok("save_scene", { filename: "Shore.sne" });
    await ok("new_scene");
    await title();
    await ok("save_scene", { filename: "Title.sne" });
    await ok("set_project_settings", { firstScene: "Title.sne" });
    const target = JSON.parse(
        await ok("create_export_target", { name: "Linux", type: "Linux", firstScene: "Title.sne" }),
    ).identifier;
    fs.mkdirSync(exportFolder, { recursive: true });
    // Project edits made through the tools mark the open scene changed: the export saves it first and says so.
    const exported = await ok("export_package", { identifier: target, folder: exportFolder });
    assert.ok(exported.endsWith(`Exported the game to ${path.join(exportFolder, "Tide")}`), exported);
    await client.close();
    await harness.stop();

    const program = path.join(exportFolder, "Tide", "Tide");
    const shots = path.join(workFolder, "screenshots");
    fs.mkdirSync(shots, { recursive: true });
    play(program, ["--frames", "30"], "title.txt");
    play(program, ["--script", path.join(gameFolder, "playthrough.txt"), "--screenshots", shots], "shore.txt");
    checkPictures(shots);
    clearTimeout(overall);
    console.log("AiGame: passed");
}

try {
    await main();
} catch (error) {
    harness.fail(error.stack ?? String(error));
}
