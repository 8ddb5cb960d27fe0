// Where a scene's file is, through the official SDK client against a running headless editor on the sample
// game: a refused Save As leaves the scene its own file, and a link in the project to a scene outside it
// is neither opened nor made the first scene.
//
//   node McpScenePathsSdkTest.mjs <tavrel-editor> <tvr-mcp-project-switch> <sample game folder> <work folder>
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { runEditorTest, sleep } from "./McpEditorProcess.mjs";

const [editorPath, switchPath, sampleFolder, workFolder] = process.argv.slice(2);
const name = "McpScenePathsSdkTest";
let session = null;

const textOf = (result) => result.content.map((item) => item.text).join("\n");
async function ok(tool, args = {}) {
    const result = await session.client.callTool({ name: tool, arguments: args });
    assert.equal(result.isError, false, `${tool} ${JSON.stringify(args)}: ${textOf(result)}`);
    return textOf(result);
}
async function error(tool, args = {}) {
    const result = await session.client.callTool({ name: tool, arguments: args });
    assert.equal(result.isError, true, `${tool} ${JSON.stringify(args)} should fail: ${textOf(result)}`);
    return textOf(result);
}

async function refusedSaveAsKeepsTheScenesFile() {
    assert.equal(await ok("open_scene", { filename: "Shore.sne" }), "OK");
    const file = path.join(session.projectFolder, "Shore.sne");
    const before = fs.readFileSync(file);
    await ok("create_game_object", { name: "Saved After Refusal" });
    for (const filename of ["nofolder/s.sne", "Keeper.txt/s.sne"]) {
        assert.match(await error("save_scene", { filename }), /^USER_ERROR: The scene could not be (saved|written) to /, filename);
        assert.equal(await ok("get_scene_path"), "Shore.sne", `after the refused ${filename}`);
    }
    assert.ok(!fs.existsSync(path.join(session.projectFolder, "nofolder")));
    assert.equal(await ok("save_scene"), "OK");
    const after = fs.readFileSync(file);
    assert.ok(!after.equals(before), "the scene's own file was written");
    assert.ok(after.includes(Buffer.from("Saved After Refusal")), "with the change made before the refusals");
}

async function linkOutOfTheProjectIsRefused() {
    const outside = path.join(workFolder, "outside");
    fs.mkdirSync(outside, { recursive: true });
    fs.copyFileSync(path.join(session.projectFolder, "Title.sne"), path.join(outside, "Away.sne"));
    fs.symlinkSync(path.join(outside, "Away.sne"), path.join(session.projectFolder, "Away.sne"));
    fs.mkdirSync(path.join(outside, "Folder"));
    fs.copyFileSync(path.join(session.projectFolder, "Title.sne"), path.join(outside, "Folder", "Far.sne"));
    fs.symlinkSync(path.join(outside, "Folder"), path.join(session.projectFolder, "Linked Folder"));
    // A link inside the project, made last: once it is listed, the tree has seen the others.
    fs.symlinkSync("Title.sne", path.join(session.projectFolder, "Title Link.sne"));
    const deadline = Date.now() + 20_000;
    while (!JSON.parse(await ok("get_project_files", { glob: "Title Link.sne" })).files.length) {
        assert.ok(Date.now() < deadline, "the new link was not seen");
        await sleep(50);
    }
    const open = await ok("get_scene_path");
    // A linked folder's scenes are not in the tree at all; a linked file is, and its link is named.
    const refusals = [
        ["Away.sne", /^USER_ERROR: 'Away\.sne' is a link to a scene outside the project folder\.\nWhy: /],
        ["Linked Folder/Far.sne", /^USER_ERROR: 'Linked Folder\/Far\.sne' is not a scene in this project\./],
    ];
    for (const [filename, refusal] of refusals) {
        assert.match(await error("open_scene", { filename }), refusal);
        assert.equal(await ok("get_scene_path"), open);
        assert.match(await error("set_project_settings", { firstScene: filename }), refusal);
    }
    assert.notEqual(JSON.parse(await ok("get_project_settings")).firstScene, "Away.sne");
    assert.equal(await ok("open_scene", { filename: "Title Link.sne" }), "OK", "a link inside the project opens");
}

await runEditorTest({ name, editorPath, switchPath, sampleFolder, workFolder }, async (started) => {
    session = started;
    await refusedSaveAsKeepsTheScenesFile();
    await linkOutOfTheProjectIsRefused();
});
