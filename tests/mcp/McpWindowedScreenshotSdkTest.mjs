// Screenshots of a windowed editor on a virtual X display that no input reaches (the pointer never moves):
// after each open_scene and add_to_scene, every take_screenshot answers with the stage's picture, in far
// less than the tool's own 10 s limit. An editor that sleeps while idle must draw the frames a picture waits
// for by itself.
//
//   node McpWindowedScreenshotSdkTest.mjs <tavrel-editor> <tvr-mcp-project-switch> <sample game folder> <work folder>
import assert from "node:assert/strict";
import { startVirtualDisplay } from "./McpEditorHarness.mjs";
import { runEditorTest } from "./McpEditorProcess.mjs";

const [editorPath, switchPath, sampleFolder, workFolder] = process.argv.slice(2);
const name = "McpWindowedScreenshotSdkTest";
const xvfb = await startVirtualDisplay();
process.on("exit", () => xvfb.kill());

const textOf = (result) => result.content.map((item) => item.text ?? item.type).join("\n");

await runEditorTest({ name, editorPath, switchPath, sampleFolder, workFolder, windowed: true }, async (session) => {
    const call = async (tool, args = {}) => {
        const result = await session.client.callTool({ name: tool, arguments: args });
        assert.equal(result.isError, false, `${tool} ${JSON.stringify(args)}: ${textOf(result)}`);
        return result;
    };
    let slowest = 0;
    const shots = async (what) => {
        for (let i = 0; i < 3; ++i) {
            const begin = performance.now();
            const image = (await call("take_screenshot")).content.find((item) => item.type === "image");
            assert.ok(image && image.data.length > 1000, `a picture after ${what}`);
            slowest = Math.max(slowest, performance.now() - begin);
        }
    };
    for (const filename of ["Shore.sne", "Lighthouse.sne", "Lamp Room.sne", "Title.sne"]) {
        await call("open_scene", { filename });
        await shots(`open_scene ${filename}`);
        await call("add_to_scene", { items: [{ type: "image", path: "key.png", name: "Spare Key" }] });
        await shots(`add_to_scene in ${filename}`);
    }
    console.log(`${name}: 24 pictures, the slowest in ${slowest.toFixed(0)} ms`);
    assert.ok(slowest < 5000, `a picture took ${slowest.toFixed(0)} ms`);
});
xvfb.kill();
