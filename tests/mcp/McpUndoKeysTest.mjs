// Edits made through the MCP server of a windowed tavrel-editor (on a virtual X display) and undone with the
// editor's own shortcut, Ctrl+Z, as real key events (xdotool): after each undo the saved scene is the file
// saved before the edit, byte for byte, and Ctrl+Shift+Z brings back the file saved after it. Each call of a
// settings tool is one step as well, and its undo and redo write the project file as it was before and after.
//
//   node McpUndoKeysTest.mjs <tavrel-editor> <tvr-mcp-project-switch> <sample game folder> <work folder>
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { freePort, programOutput, serverAnswers } from "./McpEditorHarness.mjs";

const [editorPath, switchPath, sampleFolder, workFolder] = process.argv.slice(2);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
let xvfb = null;
let editor = null;
let log = "";

function fail(message) {
    console.error(`McpUndoKeysTest: ${message}`);
    console.error(log.split("\n").slice(-40).join("\n"));
    editor?.kill("SIGKILL");
    xvfb?.kill();
    process.exit(1);
}
setTimeout(() => fail("took longer than 280 s"), 280_000).unref();

async function xdotool(...args) {
    return (await programOutput("xdotool", args, { env: process.env, timeout: 30_000 })).trim();
}

// Waits for the condition with a deadline; false when it never held.
async function until(condition, seconds) {
    const deadline = Date.now() + seconds * 1000;
    while (Date.now() < deadline) {
        if (await condition()) {
            return true;
        }
        await sleep(50);
    }
    return false;
}

async function startDisplay() {
    // Xvfb takes the first display number no other server holds and writes it once it listens: choosing a
    // number by its lock file races with the window tests starting beside this one.
    xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x900x24", "-nolisten", "tcp"], {
        stdio: ["ignore", "ignore", "ignore", "pipe"],
    });
    let written = "";
    xvfb.stdio[3].on("data", (chunk) => {
        written += chunk.toString();
    });
    const up = await until(() => written.endsWith("\n"), 30);
    if (!up) {
        fail("the virtual display did not come up");
    }
    process.env.DISPLAY = `:${written.trim()}`;
}

const projectFolder = path.join(workFolder, "sample-game");
const sceneFile = path.join(projectFolder, "Shore.sne");
const projectFile = path.join(projectFolder, "sample-game.tvp");

await startDisplay();
fs.rmSync(workFolder, { recursive: true, force: true });
fs.cpSync(sampleFolder, projectFolder, { recursive: true });
const port = await freePort();
execFileSync(switchPath, [path.join(projectFolder, "sample-game.tvp"), String(port)], { stdio: "inherit" });
editor = spawn(editorPath, [projectFolder, "--scene", "Shore.sne"], {
    env: {
        ...process.env,
        XDG_CONFIG_HOME: path.join(workFolder, "config"),
        SDL_AUDIODRIVER: "dummy",
        // The X11 and GLX libraries keep allocations until exit that the sanitizer cannot attribute.
        ASAN_OPTIONS: `${process.env.ASAN_OPTIONS ? process.env.ASAN_OPTIONS + ":" : ""}detect_leaks=0`,
    },
    stdio: ["ignore", "ignore", "pipe"],
});
editor.stderr.on("data", (chunk) => (log += chunk.toString()));
const base = `http://127.0.0.1:${port}/mcp`;
if (!(await serverAnswers(base, 120))) {
    fail("no MCP server answered");
}
const window = (await xdotool("search", "--sync", "--onlyvisible", "--name", "Shore.sne")).split("\n")[0];
const client = new Client({ name: "McpUndoKeysTest", version: "1.0.0" });
await client.connect(new StreamableHTTPClientTransport(new URL(base)));

async function ok(tool, args = {}) {
    const result = await client.callTool({ name: tool, arguments: args });
    if (result.isError) {
        fail(`${tool} ${JSON.stringify(args)}: ${result.content?.[0]?.text}`);
    }
    return result.content[0].text;
}
const lastWord = (text) => text.slice(text.lastIndexOf(" ") + 1);

async function saved() {
    await ok("save_scene");
    return fs.readFileSync(sceneFile);
}
// A quick press and release, as xdotool's key gives it, into the focused editor window.
async function keys(combination) {
    // Without a window manager the keyboard follows the pointer: the pointer rests on the stage, as a hand's.
    await xdotool("mousemove", "--window", window, "496", "396");
    await xdotool("mousemove", "--window", window, "500", "400");
    await xdotool("windowfocus", "--sync", window);
    // Held in turn and let go in the other order, each for longer than a frame, as a hand presses them.
    const held = combination.split("+");
    for (const key of held) {
        await xdotool("keydown", key);
        await xdotool("sleep", "0.1");
    }
    for (const key of held.reverse()) {
        await xdotool("keyup", key);
        await xdotool("sleep", "0.1");
    }
}
// Presses the shortcut once (one step) and waits until the file read is the one expected, with a deadline.
async function expectAfterKeys(combination, expected, what, other, read = saved) {
    await keys(combination);
    let last = null;
    const reached = await until(async () => {
        last = await read();
        return last.equals(expected);
    }, 20);
    if (!reached) {
        fail(`${what}: the file is not the expected one (${last?.length} bytes, expected ${expected.length}; ` +
             `${last?.equals(other) ? "unchanged by the keys" : "changed by them"})`);
    }
}

// Each edit is one step: undone by one Ctrl+Z and redone by one Ctrl+Shift+Z, compared byte for byte.
const parent = lastWord(await ok("create_game_object", { name: "Gate" }));
const child = lastWord(await ok("create_game_object", { name: "Latch" }));
await ok("set_game_object_parent", { persistentIdentifier: child, parentIdentifier: parent });
const list = (await ok("create_list", { name: "Keys" })).split(": ")[1];
await ok("add_list_row", { listIdentifier: list });
const edits = [
    ["disable the parent", "set_game_object_enabled", { persistentIdentifier: parent, enabled: false }],
    ["disable its child", "set_game_object_enabled", { persistentIdentifier: child, enabled: false }],
    ["duplicate", "duplicate_game_object", { persistentIdentifier: parent }],
    ["a named column", "add_list_column", { listIdentifier: list, name: "Count" }],
    ["a column name", "set_list_column_name", { listIdentifier: list, column: 0, name: "first" }],
];
for (const [what, tool, args] of edits) {
    const before = await saved();
    await ok(tool, args);
    const after = await saved();
    if (before.equals(after)) {
        fail(`${what}: the edit changed nothing`);
    }
    await expectAfterKeys("ctrl+z", before, `undo of ${what}`, after);
    await expectAfterKeys("ctrl+shift+z", after, `redo of ${what}`, before);
}

// The settings tools write the project file at once: one Ctrl+Z gives back the whole call, in the file too.
const projectBytes = async () => fs.readFileSync(projectFile);
let button = null;
let target = null;
const settingsEdits = [
    ["four general settings", "set_project_settings",
     () => ({ title: "Hand", company: "Hand Co", copyright: "2026 Hand", gridUnits: 24 })],
    ["the stage width alone", "set_project_settings", () => ({ stageWidth: 1000 })],
    ["a button with its keys", "create_virtual_button", () => ({ name: "Jump", keys: ["Z"] })],
    ["a button renamed", "update_virtual_button", () => ({ identifier: button, name: "Leap" })],
    ["an axis with its axes", "create_virtual_axis", () => ({ name: "Walk", axes: ["Left Stick X"] })],
    ["an achievement with its type", "create_achievement", () => ({ name: "Lit", type: "Percentage" })],
    ["a target with its name", "create_export_target", () => ({ name: "Lin", type: "Linux" })],
    ["a clock", "create_clock", () => ({ name: "Slow", timeScale: 0.5 })],
    ["a clock's name and scale", "update_clock", () => ({ index: 1, name: "Tide", timeScale: 2 })],
    ["a target deleted", "delete_export_target", () => ({ identifier: target })],
    ["a button deleted", "delete_virtual_button", () => ({ identifier: button })],
];
for (const [what, tool, args] of settingsEdits) {
    const before = await projectBytes();
    const text = await ok(tool, args());
    if (tool === "create_virtual_button") {
        button = JSON.parse(text).identifier;
    } else if (tool === "create_export_target") {
        target = JSON.parse(text).identifier;
    }
    const after = await projectBytes();
    if (before.equals(after)) {
        fail(`${what}: the call did not write the project file`);
    }
    await expectAfterKeys("ctrl+z", before, `undo of ${what}`, after, projectBytes);
    await expectAfterKeys("ctrl+shift+z", after, `redo of ${what}`, before, projectBytes);
}

await client.close();
editor.kill("SIGTERM");
await until(() => editor.exitCode !== null || editor.signalCode !== null, 60);
xvfb.kill();
console.log("McpUndoKeysTest: every edit undone and redone by its shortcut to the saved bytes");
process.exit(0);
