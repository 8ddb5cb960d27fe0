// Text keys written through the server, as an SDK client against a running headless editor on the sample
// game: keys and texts that both end in ".xyz" (which the file format reads as two paths) are still keys a
// box can show, listed with the rest and chosen by name, and every letter of their texts is drawn (a
// picture of the box is the same before and after a listed key with the same letters adds them).
//
//   node McpTextKeysSdkTest.mjs <tavrel-editor> <tvr-mcp-project-switch> <sample game folder> <work folder>
import assert from "node:assert/strict";
import { runEditorTest } from "./McpEditorProcess.mjs";
import { decodePng, differingPixels } from "./McpPng.mjs";

const [editorPath, switchPath, sampleFolder, workFolder] = process.argv.slice(2);
const name = "McpTextKeysSdkTest";
let session = null;

const textOf = (result) => result.content.map((item) => item.text).join("\n");
async function ok(tool, args = {}) {
    const result = await session.client.callTool({ name: tool, arguments: args });
    assert.equal(result.isError, false, `${tool} ${JSON.stringify(args)}: ${textOf(result)}`);
    return result;
}
const json = async (tool, args = {}) => JSON.parse(textOf(await ok(tool, args)));
const defaults = async () => (await json("get_text_database_list")).find((database) => database.name === "Default");

// The picture of the stage.
async function shot() {
    const image = (await ok("take_screenshot")).content.find((item) => item.type === "image");
    return decodePng(Buffer.from(image.data, "base64"));
}

await runEditorTest({ name, editorPath, switchPath, sampleFolder, workFolder }, async (started) => {
    session = started;
    assert.equal(textOf(await ok("open_scene", { filename: "Shore.sne" })), "OK");
    const before = await defaults();
    // Letters the sample's texts do not use, so that only these keys can bring their glyphs.
    const entries = [
        { key: "Menu.Play", value: "JUMP QUIZ 0345." },
        { key: "Menu.Vex", value: "MY VEX 689." },
        { key: "menu/ok.txt", value: "Quit.%" },
    ];
    await ok("set_text_database_value", { entries });
    await ok("rename_text_database_key", { oldKey: "Menu.Vex", newKey: "Menu.Vexed" });
    const after = await defaults();
    assert.equal(after.keyCount - before.keyCount, 3, JSON.stringify([before, after]));
    assert.equal(after.entryCount - before.entryCount, 3, JSON.stringify([before, after]));

    const empty = await shot();
    const [box] = (await json("add_to_scene", { items: [{ type: "font", path: "__Internal/KleeOne-SemiBold.ttf", name: "Sign" }] })).map((entry) => entry.persistentIdentifier);
    await ok("set_game_object_transform", { persistentIdentifier: box, x: 0, y: 0 });
    const text = (await json("get_component_list", { name: "Text" })).items.find((item) => item.name === "Text");
    const field = (fieldName) => text.fields.find((entry) => entry.name === fieldName).id;
    // Each key is a choice of the box's "Text Name".
    for (const key of ["Menu.Vexed", "menu/ok.txt", "Menu.Play"]) {
        await ok("update_components", {
            persistentIdentifier: box,
            components: { items: [{ typeID: text.typeID, fields: [{ fieldID: field("Text Name"), value: key }, { fieldID: field("Size"), value: "48" }, { fieldID: field("Text Box Width"), value: "900" }] }] },
        });
    }
    const drawn = await shot();
    assert.ok(differingPixels(empty, drawn) > 200, "the box draws its text");
    // A listed key holding the same letters: had the box's letters been missing from the atlas, they would be
    // drawn only now.
    await ok("set_text_database_value", { key: "Glyph Source", value: "JUMP QUIZ 0345. MY VEX 689. Quit.%" });
    assert.equal(differingPixels(drawn, await shot()), 0, "every letter was drawn before the listed key added it");
});
