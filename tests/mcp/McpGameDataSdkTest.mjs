// A game's lists, list actions, stepping and snippet instances made through the server alone, as an AI
// client makes them: Manipulate List actions added with add_actions on the lists create_list made change
// those lists in play, a tap sent while paused reaches the game through play_step, a batch that fails
// leaves the sequence as it was, a named snippet instance keeps its name when the scene is opened again, and
// a text written into a new text box goes under a key of its own.
// Driven by the official MCP SDK client against a running headless tavrel-editor on the sample game.
//
//   node McpGameDataSdkTest.mjs <tavrel-editor> <tvr-mcp-project-switch> <sample game folder> <work folder>
import assert from "node:assert/strict";
import { runEditorTest } from "./McpEditorProcess.mjs";

const [editorPath, switchPath, sampleFolder, workFolder] = process.argv.slice(2);
const name = "McpGameDataSdkTest";

await runEditorTest({ name, editorPath, switchPath, sampleFolder, workFolder }, async (session) => {
    const call = (tool, args = {}) => session.client.callTool({ name: tool, arguments: args });
    const ok = async (tool, args = {}) => {
        const result = await call(tool, args);
        assert.equal(result.isError, false, `${tool} ${JSON.stringify(args)}: ${result.content?.[0]?.text}`);
        return result.content[0].text;
    };
    const error = async (tool, args = {}) => {
        const result = await call(tool, args);
        assert.equal(result.isError, true, `${tool} ${JSON.stringify(args)} should fail: ${result.content?.[0]?.text}`);
        return result.content[0].text;
    };
    const json = async (tool, args = {}) => JSON.parse(await ok(tool, args));
    const catalogueEntry = async (entry) => {
        const found = await json("get_action_list", { name: entry });
        const item = found.items.find((candidate) => candidate.name === entry);
        assert.ok(item, `get_action_list lists no "${entry}"`);
        return item;
    };
    const fieldOf = (item, field) => {
        const found = item.fields.find((candidate) => candidate.name === field);
        assert.ok(found, `"${item.name}" has no field "${field}": ${item.fields.map((one) => one.name).join(", ")}`);
        return found.id;
    };

    await ok("new_scene");
    const setVariable = await catalogueEntry("Set Variable");
    const manipulate = await catalogueEntry("Manipulate List");
    // Every field of the kind has a name of its own, so that a client can tell them apart.
    const names = manipulate.fields.map((field) => field.name);
    assert.equal(new Set(names).size, names.length, `field names repeat: ${names.join(", ")}`);
    const listField = fieldOf(manipulate, "List");
    const operation = fieldOf(manipulate, "Operation");
    const value = fieldOf(manipulate, "Value to insert");
    const destination = fieldOf(manipulate, "Destination variable");
    const copyTo = fieldOf(manipulate, "Copy to list");
    const column = fieldOf(manipulate, "Column by name");

    // A project list and a scene list, named by the identifiers create_list gives.
    const created = async (args) => (await ok("create_list", args)).match(/identifier: (\d+)$/)[1];
    const stock = await created({ name: "Stock", source: "project" });
    const shelf = await created({ name: "Shelf", source: "scene" });
    await ok("create_variable", { name: "Taps", value: 0 });
    await ok("create_variable", { name: "Rows", value: -1 });

    // A button whose click counts itself, adds a row to the project list, copies it into the scene list
    // and stores the scene list's row count in a variable.
    const [button] = (await json("add_to_scene", { items: [{ type: "button", name: "Stocker" }] })).map(
        (entry) => entry.persistentIdentifier,
    );
    const [picture] = (
        await json("add_to_scene", { items: [{ type: "image", path: "button.png", parentIdentifier: button }] })
    ).map((entry) => entry.persistentIdentifier);
    await ok("set_game_object_transform", { persistentIdentifier: picture, x: 0, y: 0 });
    await ok("set_game_object_transform", { persistentIdentifier: button, x: 0, y: 0 });
    const component = (await json("get_game_object_components_list", { persistentIdentifier: button })).find(
        (entry) => entry.name === "Button",
    );
    await ok("update_components", {
        persistentIdentifier: button,
        components: {
            items: [
                {
                    typeID: component.typeID,
                    fields: ["Idle Object", "Hover Object", "Down Object"].map((field) => ({
                        fieldID: component.fields.find((entry) => entry.name === field).id,
                        value: picture,
                    })),
                },
            ],
        },
    });
    const sequence = String(component.fields.find((field) => field.name === "Action").value);
    const edit = (items, extra = {}) => ({ actionID: sequence, gameObjectID: button, actions: { items }, ...extra });
    const readBack = async () => json("get_action_sequence", { actionID: sequence, gameObjectID: button });

    // A batch whose second action is refused while it is written changes nothing: no action of it stays,
    // neither the first nor a blank one.
    const addRow = { typeID: manipulate.typeID, fields: [{ fieldID: listField, value: stock }, { fieldID: value, value: 7 }] };
    const before = await readBack();
    const refused = await error(
        "add_actions",
        edit([addRow, { typeID: manipulate.typeID, fields: [{ fieldID: operation, value: "Remove Cell" }, { fieldID: column, value: "No such column" }] }]),
    );
    assert.match(refused, /^USER_ERROR: 'No such column' is not one of the choices for 'Column by name' \(fieldID \d+, DYNAMIC_STRINGLIST\)\. Nothing was changed by this call\.\n/);
    assert.deepEqual(await readBack(), before);
    // In a batch of sequences the answer says what was applied: here nothing.
    const batch = await error("add_actions", {
        items: [edit([{ typeID: manipulate.typeID, fields: [{ fieldID: listField, value: "424242" }] }]), edit([addRow])],
    });
    assert.match(batch, /^USER_ERROR: items\[0\]: actions\.items\[0\]: No list has the identifier 424242 .*\. \(Nothing was changed by this call: items\[0\] was refused and taken back whole, and items\[1\] was not tried\.\)\nWhy: /);
    assert.deepEqual(await readBack(), before);

    const copyRow = {
        typeID: manipulate.typeID,
        fields: [
            { fieldID: listField, value: stock },
            { fieldID: operation, value: "Copy Row to List" },
            { fieldID: copyTo, value: shelf },
        ],
    };
    const countRows = {
        typeID: manipulate.typeID,
        fields: [
            { fieldID: listField, value: shelf },
            { fieldID: operation, value: "Set Variable to Number of Rows" },
            { fieldID: destination, value: "Rows" },
        ],
    };
    const countTaps = {
        typeID: setVariable.typeID,
        fields: [
            { fieldID: fieldOf(setVariable, "Target Variable"), value: "Taps" },
            { fieldID: fieldOf(setVariable, "Expression"), value: "Taps + 1" },
        ],
    };
    assert.equal(await ok("add_actions", edit([countTaps, addRow, copyRow, countRows])), '["Added 4 actions."]');
    // The read-back says which database each list field names, and the destination is linked by name.
    const listed = (await readBack())[0][1];
    const actions = JSON.parse(listed);
    const fieldsOf = (index) => Object.values(actions[index])[0][0].fields;
    const record = (index, id) => fieldsOf(index).find((field) => field.id === id);
    assert.equal(record(1, listField).listSource, "project");
    assert.equal(record(1, listField).requires64BitString, true);
    // A JavaScript number cannot hold every 64-bit identifier: it reads as its decimal text.
    assert.equal(record(1, listField).value, stock);
    assert.equal(record(2, copyTo).value, shelf);
    assert.equal(record(2, copyTo).listSource, "scene");
    assert.equal(record(3, destination).value.variable, "Rows");

    // An object's own list is named with its owner. remove_actions takes the owner as its siblings do.
    const pocket = await created({ name: "Pocket", source: "game_object", persistentIdentifier: button });
    assert.equal(
        await ok("add_actions", edit([{ typeID: manipulate.typeID, fields: [{ fieldID: listField, value: pocket }] }])),
        '["Added 1 actions."]',
    );
    const own = Object.values(JSON.parse((await readBack())[0][1])[4])[0][0].fields.find((field) => field.id === listField);
    assert.equal(own.listSource, "game_object");
    assert.equal(own.listOwner, button);
    assert.equal(await ok("remove_actions", { actionID: sequence, gameObjectID: button, actions: [4] }), '["Removed 1 actions."]');
    assert.match(
        await error("remove_actions", { actionID: sequence, gameObjectID: "12345", actions: [0] }),
        /no such object/,
    );

    // Paused, a tap waits for the steps: each step is a frame, so the tap is in within a few of them.
    const variable = async (wanted) => (await json("get_variable_list", {})).items.find((item) => item.name === wanted)?.value;
    assert.equal(await ok("play_start"), "Play mode started.");
    assert.equal(await ok("play_pause"), "Player paused.");
    assert.equal(await ok("submit_input", { type: "mouse", action: "tap", x: 0, y: 0 }), "OK");
    let steps = 0;
    while ((await variable("Taps")) !== 1 && steps < 12) {
        await ok("play_step");
        ++steps;
    }
    assert.equal(await variable("Taps"), 1, `the tap had not reached the game after ${steps} steps`);
    assert.equal(await variable("Rows"), 1, "the click's list actions ran on the lists they name");
    const shelfRows = await json("get_list_contents", { listIdentifier: shelf, source: "scene" });
    assert.deepEqual(
        shelfRows.rows.map((row) => row.map((cell) => cell.value)),
        [[7]],
    );
    assert.ok(!session.log.includes("missing a valid list"), "no list action was skipped");
    assert.equal(await ok("play_stop"), "Play mode stopped.");

    // A named snippet instance keeps its name when the scene is opened again.
    const [candle] = (await json("add_to_scene", { items: [{ type: "image", path: "lamp.png", name: "Candle" }] })).map(
        (entry) => entry.persistentIdentifier,
    );
    await ok("create_snippet", { persistentIdentifier: candle, filename: "Candle.snip" });
    await json("add_to_scene", { items: [{ type: "snippet", path: "Candle.snip", name: "Candle2" }] });
    await ok("save_scene", { filename: "Candles.sne" });
    await ok("open_scene", { filename: "Shore.sne" });
    await ok("open_scene", { filename: "Candles.sne" });
    const objects = await json("get_game_object_list", {});
    const named = JSON.stringify(objects);
    assert.ok(named.includes('"Candle2"'), `no instance named Candle2 after reopening: ${named}`);
    assert.ok(named.includes('"Candle"'), `no instance named Candle after reopening: ${named}`);

    // Text boxes made from a font share the new box key, and so its placeholder text, until a text is
    // written into one: that one gets a key of its own, which the answer names, and the other keeps the
    // placeholder.
    const [title, caption] = (
        await json("add_to_scene", {
            items: ["Title", "Caption"].map((box) => ({ type: "font", path: "__Internal/KleeOne-SemiBold.ttf", name: box })),
        })
    ).map((entry) => entry.persistentIdentifier);
    const textOf = async (object) => {
        const box = (await json("get_game_object_components_list", { persistentIdentifier: object })).find(
            (entry) => entry.name === "Text",
        );
        return { typeID: box.typeID, text: box.fields.find((field) => field.name === "Text") };
    };
    const { typeID, text } = await textOf(title);
    assert.match(text.value, /^Lorem ipsum/);
    const answer = await ok("update_components", {
        persistentIdentifier: title,
        components: { items: [{ typeID, fields: [{ fieldID: text.id, value: "Harbour at dusk" }] }] },
    });
    assert.match(answer, /Updated 1 components\. The text box of 'Title' now has a key of its own, 'Title', in the text database 'Default'/);
    assert.equal((await textOf(title)).text.value, "Harbour at dusk");
    assert.match((await textOf(caption)).text.value, /^Lorem ipsum/, "the other new box keeps the placeholder");
    assert.match(await ok("get_text_database_value", { key: "Title" }), /Harbour at dusk/);
    const entries = await ok("get_text_database_entries", {});
    assert.ok(!entries.includes("Lorem Ipsum"), `the shared key was written: ${entries}`);
});
