// export_package through the official MCP SDK client against a running headless tavrel-editor on a copy of the
// sample game: a game whose first scene is renamed away or cut short is refused before anything is made, one
// that changes to a scene cut short is not exported, and a target's own first scene is packed and started by the
// exported program. Needs the player build beside the editor.
//
//   node McpExportSdkTest.mjs <tavrel-editor> <tvr-mcp-project-switch> <sample game folder> <work folder>
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { EditorHarness, runProgram, textOf } from "./McpEditorHarness.mjs";

const harness = new EditorHarness("McpExportSdkTest", process.argv.slice(2));
const overall = setTimeout(() => harness.fail("the test took longer than 280 s"), 280_000);
const game = "The Lighthouse Keeper";
let client = null;

async function call(name, args) {
    const result = await client.callTool({ name, arguments: args }, undefined, { timeout: 240_000 });
    return { error: result.isError === true, text: textOf(result) };
}

async function ok(name, args = {}) {
    const { error, text } = await call(name, args);
    assert.equal(error, false, `${name} ${JSON.stringify(args)}: ${text}`);
    return text;
}

async function error(name, args = {}) {
    const { error: failed, text } = await call(name, args);
    assert.equal(failed, true, `${name} ${JSON.stringify(args)} should fail: ${text}`);
    return text;
}

// A folder of its own for each export: an existing game folder is never replaced.
function exportFolder(name) {
    const folder = path.join(harness.workFolder, "exports", name);
    fs.mkdirSync(folder, { recursive: true });
    return folder;
}

async function refusedGames(target) {
    const project = harness.projectFolder;
    const title = path.join(project, "Title.sne");
    const whole = fs.readFileSync(title);
    const rows = [
        ["the first scene renamed away", () => fs.renameSync(title, path.join(project, "Opening.sne")), "is not in the project folder"],
        ["the first scene cut short", () => fs.writeFileSync(title, whole.subarray(0, whole.length / 2)), "is damaged \\(cut short or corrupt, or not a scene file\\)"],
    ];
    for (const [name, damage, why] of rows) {
        damage();
        const folder = exportFolder(name.replaceAll(" ", "-"));
        const text = await error("export_package", { identifier: target, folder });
        assert.match(text, new RegExp(`^STATE_ERROR: The game cannot be exported: its first scene, Title\\.sne, ${why}\\. `), `${name}: ${text}`);
        assert.deepEqual(fs.readdirSync(folder), [], `${name}: nothing was made`);
        fs.rmSync(path.join(project, "Opening.sne"), { force: true });
        fs.writeFileSync(title, whole);
    }

    // A scene the game changes to, cut short: found while the package is built, and the game is not exported.
    const lamp = path.join(project, "Lamp Room.sne");
    fs.writeFileSync(lamp, fs.readFileSync(lamp).subarray(0, 300));
    const folder = exportFolder("lamp-room-cut");
    const text = await error("export_package", { identifier: target, folder });
    assert.match(text, /^STATE_ERROR: The game was not exported: it needs scenes that cannot be read\. Lamp Room\.sne is damaged /);
    assert.ok(!fs.existsSync(path.join(folder, game, game)), "no game program was made");
    assert.ok(!fs.existsSync(path.join(folder, game, "Assets", "data.tvk")), "no package was left");
    fs.copyFileSync(path.join(harness.sampleFolder, "Lamp Room.sne"), lamp);
}

async function targetsOwnFirstScene(target) {
    await ok("save_scene", { filename: "Cove.sne" });
    const updated = JSON.parse(await ok("update_export_target", { identifier: target, firstScene: "Cove.sne" }));
    assert.equal(updated.firstScene, "Cove.sne");
    const folder = exportFolder("cove");
    const answer = await ok("export_package", { identifier: target, folder });
    assert.ok(answer.endsWith(`Exported the game to ${path.join(folder, game)}`), answer);

    const run = await runProgram(path.join(folder, game, game), ["--headless", "--frames", "3", "--report"], {
        cwd: path.join(folder, game),
        env: { ...process.env, SDL_AUDIODRIVER: "dummy", XDG_DATA_HOME: path.join(harness.workFolder, "game-data") },
        timeout: 120_000,
    });
    assert.equal(run.status, 0, run.stderr);
    assert.match(run.stdout, /^scene: Cove\.sne$/m, run.stdout);
}

async function main() {
    await harness.start();
    client = await harness.connect();
    const target = JSON.parse(await ok("create_export_target", { name: "Linux", type: "Linux" })).identifier;
    // A project edit marks the open scene changed; a scene from its file has nothing to save.
    await ok("open_scene", { filename: "Shore.sne" });
    await refusedGames(target);
    await targetsOwnFirstScene(target);
    await client.close();
    await harness.stop();
    clearTimeout(overall);
    console.log("McpExportSdkTest: passed");
}

main().catch((failure) => harness.fail(failure.stack || String(failure)));
