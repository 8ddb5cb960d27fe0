// The editor's data and project tools through the official MCP SDK client against a running headless
// tavrel-editor on a copy of the sample game: variables, lists and their contents, text databases, project
// settings and clocks, virtual buttons and axes, achievements and export targets, scene files, a key renamed
// that closed scenes name, the project's files as resources, and a text database damaged while the editor runs.
//
//   node McpProjectToolsSdkTest.mjs <tavrel-editor> <tvr-mcp-project-switch> <sample game folder> <work folder>
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { EditorHarness, notFound, textOf } from "./McpEditorHarness.mjs";

const harness = new EditorHarness("McpProjectToolsSdkTest", process.argv.slice(2));
const overall = setTimeout(() => harness.fail("the test took longer than 240 s"), 240_000);
let client = null;

// The result's text; asserts the call succeeded.
async function ok(name, args = {}) {
    const result = await client.callTool({ name, arguments: args });
    assert.equal(result.isError, false, `${name} ${JSON.stringify(args)}: ${textOf(result)}`);
    return textOf(result);
}

async function json(name, args = {}) {
    return JSON.parse(await ok(name, args));
}

// The error text; asserts the call failed.
async function error(name, args = {}) {
    const result = await client.callTool({ name, arguments: args });
    assert.equal(result.isError, true, `${name} ${JSON.stringify(args)} should fail: ${textOf(result)}`);
    return textOf(result);
}

async function variables() {
    // A value of the wrong type is refused, never stored as something else.
    const wrong = await client.callTool({ name: "create_variable", arguments: { name: "Combat/Health", initialValue: "x" } });
    assert.equal(wrong.isError, true);
    assert.match(wrong.content[0].text, /^USER_ERROR: 'create_variable' argument 'initialValue' must be a number/);
    const created = await ok("create_variable", { name: "Combat/Health", value: 5 });
    const id = created.match(/^Created variable 'Combat\/Health' with identifier: (\d+)$/)[1];
    const listed = await json("get_variable_list", { source: "scene", name: "health" });
    assert.deepEqual(listed.items, [{ name: "Combat/Health", identifier: id, source: "scene", value: 5 }]);
    assert.equal(listed.totalMatches, 1);
    // The same name again reuses the variable, reset to 0.
    assert.equal(await ok("create_variable", { name: "Combat/Health" }), created);
    assert.equal((await json("get_variable_list", { name: "Combat/Health" })).items[0].value, 0);

    assert.equal(await ok("update_variable", { identifier: id, source: "scene", value: 7, name: "Combat/HP" }), "OK");
    assert.equal(await ok("update_variable", { identifier: `${id}abc`, source: "scene" }), "No changes made");
    assert.deepEqual((await json("get_variable_list", { name: "combat/hp" })).items.map((v) => v.value), [7]);

    const batch = await ok("create_variable", {
        variables: [{ name: "A1", source: "project" }, { name: "A2", source: "project", value: 2 }, { name: "A3" }],
    });
    const lines = batch.split("\n");
    assert.equal(lines.length, 3);
    assert.ok(lines.every((line) => /^Created variable 'A\d' with identifier: \d+$/.test(line)), batch);
    const a1 = lines[0].split(": ")[1];
    assert.equal(
        await error("delete_variable", { variables: [{ identifier: a1, source: "project" }, { identifier: a1 }] }),
        "USER_ERROR: variables[1]: Missing 'source' parameter (earlier entries were applied)",
    );
    assert.equal((await json("get_variable_list", { source: "project", name: "A1" })).totalMatches, 0);

    const rows = [
        ["create_variable", { name: "S", source: "system" }, "USER_ERROR: Cannot create a system variable. Use 'scene', 'project', or 'game_object'."],
        ["create_variable", { name: "S", source: "Scene" }, "USER_ERROR: Invalid source 'Scene'. Must be 'scene', 'project', 'system', 'game_object', or 'network'."],
        ["create_variable", { source: "scene" }, "USER_ERROR: Missing 'name' parameter"],
        ["create_variable", { name: "G", source: "game_object" }, "USER_ERROR: 'persistentIdentifier' is required when source is 'game_object'"],
        ["create_variable", { name: "G", source: "game_object", persistentIdentifier: "0" }, notFound("0")],
        ["update_variable", { identifier: "Health", source: "scene" }, "USER_ERROR: 'identifier' must be a numeric variable ID (e.g. '12345678'), not a variable name. Call get_variable_list first to obtain the correct identifier."],
        ["update_variable", { source: "scene" }, "USER_ERROR: Missing 'identifier' parameter"],
        ["delete_variable", { variables: [] }, "USER_ERROR: 'variables' must be a non-empty array."],
        ["delete_variable", { variables: [3] }, "USER_ERROR: variables[0] must be an object."],
        ["get_variable_list", { persistentIdentifier: "99" }, notFound("99")],
        ["get_variable_list", { source: "local" }, "USER_ERROR: Invalid source 'local'. Must be 'scene', 'project', 'system', 'game_object', or 'network'."],
    ];
    for (const [name, args, text] of rows) {
        assert.equal(await error(name, args), text, `${name} ${JSON.stringify(args)}`);
    }
    // A wrong word fails only when something passed the name filter; paging answers the page.
    assert.deepEqual(await json("get_variable_list", { source: "local", name: "no such variable" }), { totalMatches: 0, offset: 0, items: [] });
    const paged = await json("get_variable_list", { limit: 1 });
    assert.equal(paged.items.length, 1);
    assert.equal(paged.nextOffset, 1);
    return id;
}

async function lists(variableId) {
    const created = await ok("create_list", { name: "Inventory" });
    const id = created.match(/^Created list 'Inventory' with identifier: (\d+)$/)[1];
    assert.equal(await ok("add_list_row", { listIdentifier: id, value: 1 }), "OK");
    assert.equal(await ok("add_list_row", { listIdentifier: id, value: 2.5, beforeRow: 0 }), "OK");
    assert.equal(await ok("add_list_column", { listIdentifier: id, name: "Count" }), "OK");
    assert.equal(await ok("add_list_column", { listIdentifier: id }), "OK");
    assert.equal(await ok("add_list_column", { listIdentifier: id }), "OK");
    // A batch is checked whole first: the second cell fails and neither is written.
    assert.equal(
        await error("set_list_entry", { listIdentifier: id, entries: [{ row: 0, column: 0, value: 9 }, { row: 1 }] }),
        "USER_ERROR: entries[1] is missing a numeric 'column'.",
    );
    assert.equal(
        await ok("set_list_entry", {
            listIdentifier: id,
            entries: [
                { row: 0, column: 0, entryType: "string", stringValue: "Key" },
                { row: 1, column: 1, value: 3 },
                { row: 1, column: 3, entryType: "variable", variableIdentifier: variableId, variableSource: "scene" },
            ],
        }),
        "Set 3 list entries.",
    );
    assert.equal(await ok("set_list_column_name", { listIdentifier: id, column: 2, name: "Third" }), "OK");
    const contents = await json("get_list_contents", { listIdentifier: id });
    assert.deepEqual(contents, {
        name: "Inventory",
        identifier: id,
        columnNames: ["1", "Count", "Third", ""],
        rows: [
            [{ type: "string", value: "Key" }, { type: "value", value: 0 }, { type: "value", value: 0 }, { type: "value", value: 0 }],
            [
                { type: "value", value: 1 },
                { type: "value", value: 3 },
                { type: "value", value: 0 },
                { type: "variable", name: "Combat/HP", identifier: variableId, variableSource: "scene" },
            ],
        ],
    });
    assert.deepEqual(await json("get_list_names"), [{ name: "Inventory", identifier: id, rows: 2, columns: 4 }]);
    assert.equal(await ok("rename_list", { listIdentifier: id, name: "Bag" }), "OK");
    assert.equal(await ok("remove_list_row", { listIdentifier: id, row: 0 }), "OK");
    assert.deepEqual(await json("get_list_names"), [{ name: "Bag", identifier: id, rows: 1, columns: 4 }]);

    const rows = [
        ["get_list_names", { source: "Scene" }, "USER_ERROR: Invalid list source 'Scene'. Must be 'scene', 'project', or 'game_object'."],
        ["rename_list", {}, "USER_ERROR: Missing 'listIdentifier' parameter"],
        ["create_list", { name: "" }, "USER_ERROR: Missing 'name' parameter"],
        ["get_list_contents", { listIdentifier: id, source: "game_object" }, "USER_ERROR: 'persistentIdentifier' is required when source is 'game_object'"],
        ["delete_list", { listIdentifier: id, source: "game_object", persistentIdentifier: "0" }, notFound("0")],
        ["remove_list_row", { listIdentifier: id, row: "1" }, "USER_ERROR: 'remove_list_row' argument 'row' must be a whole number, got a string.\nFix: pass a whole number for 'row' (see the tool's input schema in tools/list)."],
        ["remove_list_row", { listIdentifier: id, row: 4294967296 }, "USER_ERROR: 'remove_list_row' argument 'row' must be a number from 0 to 2147483647, got 4294967296.\nFix: pass a number from 0 to 2147483647 for 'row' (see the tool's input schema in tools/list)."],
        ["set_list_column_name", { listIdentifier: id }, "USER_ERROR: Missing or invalid 'column' parameter"],
        ["set_list_entry", { listIdentifier: id, row: 1, column: 0, value: 1 }, "USER_ERROR: 'row' (1) is not in the list.\nWhy: the list has 1 row, numbered from 0 to 0.\nFix: pass a row from 0 to 0, or add one with add_list_row first."],
        ["set_list_entry", { listIdentifier: id, row: 0, column: 4, value: 1 }, "USER_ERROR: 'column' (4) is not in the list.\nWhy: the list has 4 columns, numbered from 0 to 3.\nFix: pass a column from 0 to 3, or add one with add_list_column first."],
        ["set_list_entry", { listIdentifier: id, entries: [] }, "USER_ERROR: 'entries' must be a non-empty array."],
        ["set_list_entry", { listIdentifier: id, row: 0, column: 0, entryType: "string" }, "USER_ERROR: The entry is missing 'stringValue' for entry type 'string'."],
        ["set_list_entry", { listIdentifier: id, row: 0, column: 0 }, "USER_ERROR: The entry is missing a numeric 'value' for entry type 'value'."],
        // A member of the wrong type is said as that, not as missing.
        ["set_list_entry", { listIdentifier: id, entries: [{ row: 0, column: 0, value: "6" }] }, "USER_ERROR: entries[0] has 'value' as a string; it must be a number for entry type 'value'."],
        ["set_list_entry", { listIdentifier: id, entries: [{ row: 0, column: 0, entryType: "string", stringValue: 7 }] }, "USER_ERROR: entries[0] has 'stringValue' as a whole number; it must be a string for entry type 'string'."],
        ["set_list_entry", { listIdentifier: id, row: 0, column: 0, entryType: "variable", variableIdentifier: "1" }, "USER_ERROR: The entry is missing 'variableIdentifier' and/or 'variableSource' for entry type 'variable'."],
        ["set_list_entry", { listIdentifier: id, row: 0, column: 0, entryType: "variable", variableIdentifier: "1", variableSource: "local" }, "USER_ERROR: Invalid source 'local'. Must be 'scene', 'project', 'system', 'game_object', or 'network'."],
        ["set_list_entry", { listIdentifier: id, row: 0, column: 0, entryType: "text" }, "USER_ERROR: The entry has invalid 'entryType' 'text'.\nWhy: A cell holds a number, a string, or a reference to a variable.\nFix: Use 'value', 'string', or 'variable'."],
        ["set_list_entry", { listIdentifier: id, entries: [{ row: 0, column: 0, value: 1 }], row: 0 }, "USER_ERROR: Pass either 'entries' or a single row/column, not both.\nWhy: 'entries' already carries the row and column of every cell it writes.\nFix: Drop the top-level 'row'/'column' when using 'entries'."],
    ];
    for (const [name, args, text] of rows) {
        assert.equal(await error(name, args), text, `${name} ${JSON.stringify(args)}`);
    }
    assert.equal(await ok("delete_list", { listIdentifier: id }), "OK");
    assert.deepEqual(await json("get_list_names"), []);
    // Project lists are a database of their own.
    const project = (await ok("create_list", { name: "Scores", source: "project" })).split(": ")[1];
    assert.deepEqual((await json("get_list_names", { source: "project" })).map((list) => list.identifier), [project]);
}

async function textDatabases() {
    const databases = await json("get_text_database_list");
    assert.deepEqual(databases.map((database) => database.name), ["Default", "Japanese"]);
    assert.ok(databases[0].keyCount > 10, JSON.stringify(databases));
    assert.deepEqual(await json("get_text_database_value", { key: "Title Start" }), { key: "Title Start", database: "Default", value: "Start" });
    assert.equal((await json("get_text_database_value", { key: "Title Start", databaseName: "Japanese" })).value, "はじめから");
    assert.equal(
        await ok("set_text_database_value", { entries: [{ key: "New Key", value: "Hello" }, { key: "Title Start", value: "Begin" }] }),
        "Set 2 key(s) in database 'Default'",
    );
    assert.equal(await ok("set_text_database_value", { databaseName: "Japanese", key: "New Key", value: "こんにちは" }), "Set 1 key(s) in database 'Japanese'");
    assert.equal(await ok("set_text_database_comment", { key: "New Key", comment: "greeting" }), "Set comment on key 'New Key' in database 'Default'");
    assert.deepEqual(await json("get_text_database_value", { key: "New Key" }), { key: "New Key", database: "Default", value: "Hello", comment: "greeting" });
    // A rename in Default renames the key in every translation too.
    assert.equal(await ok("rename_text_database_key", { oldKey: "New Key", newKey: "Greeting" }), "Renamed key 'New Key' to 'Greeting' in database 'Default'");
    assert.equal((await json("get_text_database_value", { key: "Greeting", databaseName: "Japanese" })).value, "こんにちは");
    const entries = await json("get_text_database_entries");
    assert.deepEqual(entries.find((entry) => entry.entry === "Greeting"), { index: entries.length - 1, isFolder: false, entry: "Greeting", value: "Hello", comment: "greeting" });
    // An unknown database starts empty and is listed from then on.
    assert.deepEqual(await json("get_text_database_entries", { databaseName: "French" }), []);
    assert.deepEqual((await json("get_text_database_list")).at(-1), { name: "French", keyCount: 0, entryCount: 0 });

    const rows = [
        ["get_text_database_value", { key: "Title Start", databaseName: "French" }, "USER_ERROR: Key 'Title Start' not found in database 'French'"],
        ["get_text_database_value", {}, "USER_ERROR: Missing required 'key' parameter"],
        ["set_text_database_value", { key: "K", value: 3 }, "USER_ERROR: 'set_text_database_value' argument 'value' must be a string, got 3.\nFix: pass a string for 'value' (see the tool's input schema in tools/list)."],
        ["set_text_database_value", { entries: [{ key: "Fresh", value: "a" }, { key: "" }] }, "USER_ERROR: entries[1] is missing a non-empty string 'key'."],
        ["set_text_database_value", { entries: [{ key: "Fresh" }], key: "x" }, "USER_ERROR: Pass either 'entries' or a single 'key', not both.\nWhy: 'entries' already carries the key of every value it writes.\nFix: Drop the top-level 'key'/'value' when using 'entries'."],
        ["set_text_database_value", { entries: [] }, "USER_ERROR: 'entries' must be a non-empty array."],
        ["set_text_database_comment", { key: "Nope" }, "USER_ERROR: Key 'Nope' not found in database 'Default'"],
        ["rename_text_database_key", {}, "USER_ERROR: Missing required 'oldKey' parameter"],
        ["rename_text_database_key", { oldKey: "Greeting" }, "USER_ERROR: Missing required 'newKey' parameter"],
        ["rename_text_database_key", { oldKey: "Greeting", newKey: "Greeting" }, "USER_ERROR: Key 'Greeting' already exists in database 'Default'"],
        ["remove_text_database_key", { key: "Nope", databaseName: "Japanese" }, "USER_ERROR: Key 'Nope' not found in database 'Japanese'"],
    ];
    for (const [name, args, text] of rows) {
        assert.equal(await error(name, args), text, `${name} ${JSON.stringify(args)}`);
    }
    assert.equal((await json("get_text_database_list")).find((d) => d.name === "Default").keyCount, databases[0].keyCount + 1, "the failed batch wrote nothing");
    assert.equal(await ok("remove_text_database_key", { key: "Greeting" }), "Removed key 'Greeting' from all text databases");
    assert.match(await error("get_text_database_value", { key: "Greeting", databaseName: "Japanese" }), /not found/);
}

async function projectSettings() {
    const before = await json("get_project_settings");
    assert.deepEqual(Object.keys(before), [
        "title", "company", "copyright", "firstScene", "stageWidth", "stageHeight", "originLocation", "resizeBehavior",
        "gridUnits", "rulerUnits", "antiAliasing", "clocks", "virtualButtons", "virtualAxes", "achievements",
        "exportTargets", "signingIdentities",
    ]);
    assert.deepEqual(before.signingIdentities, []);
    const after = await json("set_project_settings", { title: "Night Sea", stageHeight: 720, originLocation: "center", gridUnits: -3 });
    assert.equal(after.title, "Night Sea");
    assert.equal(after.stageHeight, 720);
    assert.equal(after.stageWidth, before.stageWidth);
    assert.equal(after.originLocation, "Center");
    assert.equal(after.gridUnits, -3);
    const saved = fs.readFileSync(path.join(harness.projectFolder, "sample-game.tvp"));
    assert.ok(saved.includes("Night Sea"), "the project file was saved");

    const typeError = (name, word) =>
        `USER_ERROR: '${name}' must be ${word}.\nWhy: Each project setting has a fixed type, shown by get_project_settings.\nFix: Pass the value in the form get_project_settings returns it.`;
    const rows = [
        ["set_project_settings", { stageWidth: 0, title: "Changed" }, "USER_ERROR: The stage size must be positive.\nWhy: stageWidth and stageHeight are the game's resolution in pixels.\nFix: Pass positive integers, e.g. stageWidth 1920 and stageHeight 1080."],
        ["set_project_settings", { stageWidth: 1280.5 }, typeError("stageWidth", "an integer")],
        ["set_project_settings", { originLocation: "Middle" }, "USER_ERROR: 'Middle' is not a valid originLocation.\nWhy: originLocation is one of a fixed set of choices.\nFix: Use one of: \"Bottom Left\", \"Center\"."],
        ["set_project_settings", { firstScene: "Title.SNE" }, "USER_ERROR: 'Title.SNE' is not a scene in this project.\nWhy: Scenes are .sne files, given as project-local paths.\nFix: Pass a scene path from get_project_files, e.g. \"Lamp Room.sne\"."],
        ["create_clock", { name: "" }, "USER_ERROR: A new clock needs a 'name'."],
        ["create_clock", { name: "Slow", timeScale: "2" }, typeError("timeScale", "a number")],
        ["delete_clock", { index: 1.5 }, typeError("index", "an integer")],
    ];
    for (const [name, args, text] of rows) {
        const answer = await error(name, args);
        // A value of another type than the schema's is refused before the tool runs, naming the argument.
        const generic = /^USER_ERROR: '(\w+)' must be (an integer|a number|a boolean|a string)\./.exec(text);
        if (generic !== null && answer.startsWith(`USER_ERROR: '${name}' argument '${generic[1]}' must be `)) {
            continue;
        }
        assert.equal(answer, text, `${name} ${JSON.stringify(args)}`);
    }
    assert.equal((await json("get_project_settings")).title, "Night Sea", "a failed call changes nothing");

    const clockCount = before.clocks.length;
    let clocks = (await json("create_clock", { name: "Slow", timeScale: 0.5 })).clocks;
    clocks = (await json("create_clock", { name: "Fast" })).clocks;
    assert.deepEqual(clocks.slice(-2), [{ index: clockCount, name: "Slow", timeScale: 0.5 }, { index: clockCount + 1, name: "Fast", timeScale: 1 }]);
    const indexError = "USER_ERROR: 'index' must name a clock other than the default one.\nWhy: Clock 0 is the default clock and cannot be changed or removed. Other clocks are numbered from 1 and renumber when one is removed.\nFix: Read the current clock indexes with get_project_settings.";
    for (const index of [0, clocks.length, undefined]) {
        assert.equal(await error("update_clock", index === undefined ? {} : { index }), indexError, `index ${index}`);
    }
    assert.equal(await error("update_clock", { index: clockCount, name: "" }), "USER_ERROR: A clock's 'name' cannot be empty.");
    clocks = (await json("update_clock", { index: clockCount, timeScale: -2 })).clocks;
    assert.equal(clocks[clockCount].timeScale, -2);
    clocks = (await json("delete_clock", { index: clockCount })).clocks;
    assert.deepEqual(clocks.at(-1), { index: clockCount, name: "Fast", timeScale: 1 });
}

async function bindings() {
    const jump = await json("create_virtual_button", { name: "Jump", keys: ["space", "W", "w"], buttons: ["dpad right"], controller: 2 });
    assert.deepEqual(jump, { identifier: jump.identifier, name: "Jump", controller: 2, buttons: ["Dpad Right"], keys: ["W", "Space"], mouseButtons: [], requireAllButtons: false });
    const cleared = await json("update_virtual_button", { identifier: jump.identifier, keys: [] });
    assert.deepEqual(cleared, { ...jump, keys: [] });
    const axis = await json("create_virtual_axis", { name: "Steer", axes: ["left stick x"] });
    assert.deepEqual(axis, { identifier: axis.identifier, name: "Steer", controller: 1, axes: ["Left Stick X"] });
    const buttonFix = ["A", "B", "X", "Y", "Left Thumbstick Button", "Right Thumbstick Button", "Left Shoulder", "Right Shoulder", "DPad Up", "DPad Down", "DPad Left", "Dpad Right", "Dpad Start", "Dpad Back"].map((n) => `"${n}"`).join(", ");
    const controllerError = "USER_ERROR: 'controller' must be 1 to 4.\nWhy: Virtual buttons and axes read one of four controllers, numbered from 1.\nFix: Pass 1, 2, 3 or 4.";
    const rows = [
        ["create_virtual_button", { name: "B", buttons: ["Start"] }, `USER_ERROR: 'Start' is not a valid entry for 'buttons'.\nWhy: 'buttons' is a list of names from a fixed set. It replaces the whole list.\nFix: Use names from: ${buttonFix}.`],
        ["create_virtual_button", { name: "B", controller: 5 }, controllerError],
        ["create_virtual_axis", { controller: 9 }, controllerError],
        ["create_virtual_axis", {}, "USER_ERROR: A virtual axis needs a non-empty 'name'."],
        ["update_virtual_button", { identifier: jump.identifier, name: "" }, "USER_ERROR: A virtual button needs a non-empty 'name'."],
        ["update_virtual_axis", { identifier: jump.identifier }, `USER_ERROR: '${jump.identifier}' is not a virtual axis identifier.\nWhy: Project items are addressed by the 64-bit identifier get_project_settings returns, passed as a string.\nFix: Read the current identifiers with get_project_settings.`],
    ];
    for (const [name, args, text] of rows) {
        assert.equal(await error(name, args), text, `${name} ${JSON.stringify(args)}`);
    }
    assert.match(await error("create_virtual_button", { name: "B", controller: 2.5 }), /^USER_ERROR: 'create_virtual_button' argument 'controller' must be a whole number/);
    assert.equal(await ok("delete_virtual_axis", { identifier: axis.identifier }), "OK");
    assert.match(await error("delete_virtual_axis", { identifier: axis.identifier }), /is not a virtual axis identifier/);
    const settings = await json("get_project_settings");
    assert.deepEqual(settings.virtualButtons.at(-1), cleared);
    assert.ok(!settings.virtualAxes.some((item) => item.identifier === axis.identifier));
}

async function achievementsAndTargets() {
    const explorer = await json("create_achievement", { name: "Explorer" });
    assert.deepEqual(Object.keys(explorer), ["identifier", "name", "type", "variable"]);
    assert.equal(explorer.type, "All or Nothing");
    // The same name in other letter case addresses the same achievement.
    const again = await json("create_achievement", { name: "EXPLORER", type: "percentage" });
    assert.equal(again.identifier, explorer.identifier);
    assert.equal(again.type, "Percentage");
    assert.equal(again.name, "EXPLORER");
    assert.equal(await error("update_achievement", { identifier: explorer.identifier, name: "" }), "USER_ERROR: An achievement needs a non-empty 'name'.");

    const target = await json("create_export_target", {});
    assert.deepEqual(target, { identifier: target.identifier, name: "", type: "Windows", firstScene: "", clampImages: false, maxImageDimension: 0, steamAppID: 0 });
    const web = await json("update_export_target", { identifier: target.identifier, type: "web", steamAppID: 480, firstScene: "Shore.sne", maxImageDimension: 2048 });
    assert.deepEqual(web, { identifier: target.identifier, name: "", type: "Web", firstScene: "Shore.sne", clampImages: false, maxImageDimension: 2048 });
    assert.equal((await json("update_export_target", { identifier: target.identifier, type: "Windows" })).steamAppID, 480);
    const noCertificates = "USER_ERROR: '' is not a Developer ID certificate in this Mac's keychain.\nWhy: Signing needs a Developer ID certificate from the keychain.\nFix: No Developer ID certificates were found. Install one, or leave signing off.";
    const rows = [
        ["create_export_target", { maxImageDimension: 0 }, "USER_ERROR: 'maxImageDimension' must be a positive number of pixels."],
        ["create_export_target", { steamAppID: -1 }, "USER_ERROR: 'steamAppID' cannot be negative."],
        ["create_export_target", { signEnabled: true }, noCertificates],
        ["create_export_target", { firstScene: "Missing.sne" }, "USER_ERROR: 'Missing.sne' is not a scene in this project.\nWhy: Scenes are .sne files, given as project-local paths.\nFix: Pass a scene path from get_project_files, e.g. \"Lamp Room.sne\"."],
        ["delete_export_target", { identifier: explorer.identifier }, `USER_ERROR: '${explorer.identifier}' is not an export target identifier.\nWhy: Project items are addressed by the 64-bit identifier get_project_settings returns, passed as a string.\nFix: Read the current identifiers with get_project_settings.`],
    ];
    for (const [name, args, text] of rows) {
        assert.equal(await error(name, args), text, `${name} ${JSON.stringify(args)}`);
    }
    for (const projectName of ["My-Game", "-game", "my_game", "", "a".repeat(64)]) {
        assert.match(await error("create_export_target", { projectName }), /^USER_ERROR: '.*' is not a valid project name\.\nWhy: The project name becomes the game's permanent .+ URL\./, projectName);
    }
    assert.match(await error("create_export_target", { type: "Steam" }), /^USER_ERROR: 'Steam' is not a valid type\.\nWhy: type is one of a fixed set of choices\.\nFix: Use one of: "macOS", "Windows", "Web", "Console", ".+"/);
    const before = (await json("get_project_settings")).exportTargets.length;
    assert.equal(await ok("delete_export_target", { identifier: target.identifier }), "OK");
    assert.equal(await ok("delete_achievement", { identifier: explorer.identifier }), "OK");
    const settings = await json("get_project_settings");
    assert.equal(settings.exportTargets.length, before - 1);
    assert.ok(!settings.achievements.some((item) => item.identifier === explorer.identifier));
}

async function sceneFiles() {
    assert.equal(await error("save_scene"), "USER_ERROR: This scene has never been saved, so it has no file yet.\nWhy: A scene is saved to a project-local .sne file.\nFix: Pass 'filename' as a project-local path ending in .sne, e.g. \"Intro.sne\" (save_scene makes no folders: a path in a folder needs the folder to be there).");
    assert.match(await error("save_scene", { filename: "New.txt" }), /^USER_ERROR: 'New\.txt' does not end in \.sne\.\nWhy: /);
    for (const filename of ["/tmp/Outside.sne", "../Outside.sne", "Scenes/../../Outside.sne", "a\\..\\..\\Outside.sne"]) {
        assert.match(await error("save_scene", { filename }), /is not a project-local path/, filename);
    }
    assert.ok(!fs.existsSync(path.join(harness.workFolder, "Outside.sne")));
    assert.equal(await ok("save_scene", { filename: "Saved.SNE" }), "OK");
    assert.ok(fs.existsSync(path.join(harness.projectFolder, "Saved.SNE")), "the scene was written into the project folder");
    assert.equal(await ok("get_scene_path"), "Saved.SNE");
    assert.equal(await ok("save_scene"), "OK", "saved again to its own file");

    assert.equal(await ok("open_scene", { filename: "Shore.sne" }), "OK");
    assert.equal(await ok("get_scene_path"), "Shore.sne");
    for (const filename of ["Missing.sne", "Title.SNE", "title.png"]) {
        assert.match(await error("open_scene", { filename }), /^USER_ERROR: '.*' is not a scene in this project\./, filename);
    }
    assert.equal(await error("open_scene"), "USER_ERROR: Missing 'filename' parameter");
    assert.equal(await ok("new_scene"), "OK");
    assert.match(await ok("get_scene_path"), /^New Scene \d+ \(a new scene that has not been saved, so it has no file yet; /);

    const all = await json("get_project_files");
    assert.ok(all.files.some((file) => file.uri === "file:///Shore.sne" && file.name === "Shore.sne" && file.mimeType === "application/octet-stream"));
    const images = await json("get_project_files", { mimeType: "image", glob: "*.png", limit: 2.9 });
    assert.equal(images.files.length, 2);
    assert.ok(images.files.every((file) => file.mimeType === "image/png"));
    assert.equal(images.nextOffset, 2);
    const texts = await json("get_project_files", { mimeType: "text/" });
    assert.deepEqual(texts.files.map((file) => file.name).sort(), ["Keeper.txt", "Text Database (Japanese).txt", "Text Database.txt"]);
    assert.deepEqual(await json("get_project_files", { glob: "?.sne" }), { totalMatches: 0, offset: 0, files: [] });
    assert.match(await error("get_project_files", { limit: "10" }), /^USER_ERROR: 'get_project_files' argument 'limit' must be a number/);
    const last = await json("get_project_files", { offset: all.totalMatches - 1, limit: 10 });
    assert.equal(last.files.length, 1);
    assert.ok(!("nextOffset" in last));
}

// A key renamed through the server while no scene that names it is open: the closed scene's file names the new
// key, as do both databases' files, and the scene opens naming nothing missing.
async function keyRenames() {
    const title = path.join(harness.projectFolder, "Title.sne");
    assert.ok(fs.readFileSync(title).includes("Title Start\0"));
    assert.equal(
        await ok("rename_text_database_key", { oldKey: "Title Start", newKey: "Title Begin" }),
        "Renamed key 'Title Start' to 'Title Begin' in database 'Default'",
    );
    const bytes = fs.readFileSync(title);
    assert.ok(bytes.includes("Title Begin\0") && !bytes.includes("Title Start\0"), "the closed scene follows the key");
    for (const file of ["Text Database.txt", "Text Database (Japanese).txt"]) {
        const text = fs.readFileSync(path.join(harness.projectFolder, file), "utf8");
        assert.match(text, /^Title Begin=/m, file);
        assert.doesNotMatch(text, /^Title Start=/m, file);
    }
    assert.equal(await ok("open_scene", { filename: "Title.sne" }), "OK");
    assert.equal(await ok("rename_text_database_key", { oldKey: "Title Begin", newKey: "Title Start" }), "Renamed key 'Title Begin' to 'Title Start' in database 'Default'");
    assert.ok(fs.readFileSync(title).includes("Title Start\0"), "the open scene's own file follows too");
    assert.equal(await ok("new_scene"), "OK");
}

async function resources() {
    fs.writeFileSync(path.join(harness.projectFolder, "abc.bin"), "abc");
    fs.writeFileSync(path.join(harness.projectFolder, "broken.txt"), Buffer.from([0x61, 0xed, 0xa0, 0x80]));
    fs.mkdirSync(path.join(harness.projectFolder, "Notes"));
    fs.writeFileSync(path.join(harness.projectFolder, "Notes", "gone.csv"), "x,y\n");
    fs.writeFileSync(path.join(harness.projectFolder, "Notes", "Lamp Room.txt"), "lamp");
    // The project tree picks the new files up within a few frames.
    let listed = [];
    for (let i = 0; i < 100 && !listed.some((resource) => resource.uri === "file:///Notes/Lamp%20Room.txt"); ++i) {
        listed = (await client.listResources()).resources;
        await new Promise((resolve) => setTimeout(resolve, 100));
    }
    assert.ok(listed.some((resource) => resource.uri === "file:///Notes/gone.csv" && resource.mimeType === "text/csv"), JSON.stringify(listed.slice(-5)));
    assert.ok(!listed.some((resource) => resource.uri.startsWith("file:///Notes") && !resource.uri.startsWith("file:///Notes/")), "folders are no resources");
    // Every URI listed is a valid URI with an empty host, whose path decodes to the file's own.
    for (const resource of listed) {
        const url = new URL(resource.uri);
        assert.equal(url.protocol, "file:", resource.uri);
        assert.equal(url.host, "", resource.uri);
        assert.equal(url.href, resource.uri, "already in the URL standard's own form");
        assert.ok(decodeURIComponent(url.pathname).endsWith("/" + resource.name), resource.uri);
    }
    // The listed spelling, and the one older listings gave, read the same file.
    for (const uri of ["file:///Notes/Lamp%20Room.txt", "file://Notes/Lamp Room.txt"]) {
        assert.deepEqual(await (async () => (await client.readResource({ uri })).contents[0])(), { uri, mimeType: "text/plain", text: "lamp" });
    }

    const read = async (uri) => (await client.readResource({ uri })).contents[0];
    assert.deepEqual(await read("file://abc.bin"), { uri: "file://abc.bin", mimeType: "application/octet-stream", blob: "YWJj" });
    assert.deepEqual(await read("broken.txt"), { uri: "broken.txt", mimeType: "text/plain", blob: "Ye2ggA==" });
    const keeper = await read("file://Keeper.txt");
    assert.equal(keeper.text, fs.readFileSync(path.join(harness.projectFolder, "Keeper.txt"), "utf8"));
    const image = await read("file://key.png");
    assert.deepEqual(Buffer.from(image.blob, "base64"), fs.readFileSync(path.join(harness.projectFolder, "key.png")));

    fs.rmSync(path.join(harness.projectFolder, "Notes", "gone.csv"));
    const rejects = [
        ["file://Notes", -32602, "USER_ERROR: Resource not found: file://Notes"],
        ["FILE://Keeper.txt", -32602, "USER_ERROR: Resource not found: FILE://Keeper.txt"],
        ["file:///Notes/%2E%2E/Keeper.txt", -32602, "USER_ERROR: Resource not found: file:///Notes/%2E%2E/Keeper.txt"],
    ];
    for (const [uri, code, message] of rejects) {
        await assert.rejects(client.readResource({ uri }), (e) => e.code === code && e.message.includes(message), uri);
    }
    // Deleted after the listing: until the tree drops it the file cannot be opened.
    await assert.rejects(client.readResource({ uri: "file://Notes/gone.csv" }), (e) =>
        (e.code === -32603 && e.message.includes("INTERNAL_ERROR: Failed to open resource: file://Notes/gone.csv")) ||
        (e.code === -32602 && e.message.includes("Resource not found")));
    const raw = await fetch(`${harness.base}/mcp`, {
        method: "POST",
        headers: { "Content-Type": "application/json", Accept: "application/json, text/event-stream", "Mcp-Session-Id": client.transport.sessionId, "Mcp-Protocol-Version": "2025-06-18" },
        body: JSON.stringify({ jsonrpc: "2.0", id: 5, method: "resources/read", params: {} }),
    });
    assert.match(await raw.text(), /USER_ERROR: Missing 'uri' parameter/);
    const templates = await client.listResourceTemplates();
    assert.deepEqual(templates.resourceTemplates, []);
    const cursor = await client.listResources({ cursor: "abc" });
    assert.equal(cursor.nextCursor, "");
}

async function actions() {
    const changeScene = 1096041299; // 'ATCS'
    const one = await json("get_action_list", { typeID: changeScene });
    assert.equal(one.totalMatches, 1);
    assert.equal(one.items[0].typeID, changeScene);
    assert.deepEqual(Object.keys(one.items[0]).slice(0, 5), ["name", "typeID", "description", "fields", "waitType"]);
    assert.match(await error("get_action_list", { typeID: String(changeScene) }), /^USER_ERROR: 'get_action_list' argument 'typeID' must be a whole number/);
    const unfiltered = await json("get_action_list", {});
    assert.ok(unfiltered.totalMatches > 25 && unfiltered.items.length === 25 && unfiltered.nextOffset === 25);
    const configurable = (await json("get_action_list", { limit: 1000 })).items.filter((item) => item.waitType === "configurable");
    assert.ok(configurable.length > 0);
    for (const item of configurable) {
        assert.deepEqual(item.fields.filter((field) => field.id === 1463896404), [{ name: "Wait for completion", id: 1463896404, type: "BOOLEAN" }], item.name);
    }
    const notASequence = (value) =>
        `USER_ERROR: 'actionID' ${value} is not an action sequence.\nWhy: Action-sequence ids are their own kind of identifier: they are not game object persistent identifiers, and they are transient -- they change across a save/load and whenever an object is rebuilt.\nFix: Read the current id from get_game_object_components_list (an Event component's sequence) or from get_action_sequence, and re-query rather than caching it.`;
    assert.equal(await error("get_action_sequence", { actionID: "abc", gameObjectID: "1" }), notASequence("abc"));
    assert.equal(await error("get_action_sequence", { gameObjectID: "1" }), "USER_ERROR: Missing 'actionID' parameter");
    // An edit refused says that nothing was changed; in a batch, which items were applied and which not.
    const nothing = (text) => text.replace(".\nWhy:", ". Nothing was changed by this call.\nWhy:");
    assert.equal(await error("add_actions", { actionID: "12", actions: { items: [] } }), "USER_ERROR: Missing 'gameObjectID' parameter. Nothing was changed by this call.");
    assert.equal(await error("update_action_sequence", { actionID: "12", gameObjectID: "1" }), nothing(notASequence("12")));
    assert.match(
        await error("remove_actions", { items: [{ actionID: "12", actions: [0] }, { actionID: "13" }] }),
        /^USER_ERROR: items\[0\]: 'actionID' 12 is not an action sequence\. \(Nothing was changed by this call: items\[0\] was refused and taken back whole, and items\[1\] was not tried\.\)\nWhy: /,
    );
}

// A game object with an Event component: its sequence, edited through the action tools.
async function actionSequence() {
    const created = await ok("create_game_object", { name: "Scripted" });
    const owner = created.match(/persistent ID: (\d+)$/)[1];
    await ok("add_components", { persistentIdentifier: owner, components: { items: [{ typeID: 1163284052 }] } }); // 'EVNT'
    const components = await json("get_game_object_components_list", { persistentIdentifier: owner });
    const event = components.find((component) => component.typeID === 1163284052);
    const sequenceField = event.fields.find((field) => field.type === "ACTION_OBJECT");
    const sequence = String(sequenceField.value);
    const [wait, quit, repeat] = [1096046420, 1364543828, 1096045136]; // 'ATWT', 'QUIT', 'ATRP'
    const edit = (actions, extra = {}) => ({ actionID: sequence, gameObjectID: owner, actions: { items: actions }, ...extra });
    const listing = async (getSubActions = false) =>
        (await json("get_action_sequence", { actionID: sequence, gameObjectID: owner, getSubActions })).map(([id, text]) => [
            id,
            JSON.parse(text).map((action) => Object.keys(action)[0]),
        ]);

    assert.deepEqual(await json("get_action_sequence", { actionID: sequence, gameObjectID: owner }), []);
    assert.deepEqual(await json("add_actions", edit([{ typeID: wait }, { typeID: quit }, { typeID: repeat }])), ["Added 3 actions."]);
    assert.deepEqual(await json("add_actions", edit([{ typeID: quit }], { atIndex: 0 })), ["Added 1 actions."]);
    const top = await listing();
    assert.equal(top.length, 1);
    assert.equal(top[0][0], sequence);
    assert.equal(top[0][1].length, 4);
    assert.equal(top[0][1][0], top[0][1][2], "the Quit added at 0 leads");
    // The Repeat's own sub-sequence: listed after its parent once it holds an action.
    assert.equal((await listing(true)).length, 1, "an empty sub-sequence adds no entry");
    const [[, text]] = await json("get_action_sequence", { actionID: sequence, gameObjectID: owner });
    const repeatAction = Object.values(JSON.parse(text)[3])[0][0];
    const inner = String(repeatAction.fields.find((field) => field.type === "ACTION_OBJECT").value);
    assert.deepEqual(await json("add_actions", { actionID: inner, gameObjectID: owner, actions: { items: [{ typeID: wait }] } }), ["Added 1 actions."]);
    const deep = await listing(true);
    assert.deepEqual(deep.map(([id]) => id), [sequence, inner]);
    assert.equal(deep[1][1].length, 1);

    const waitFields = (await json("get_action_list", { typeID: wait })).items[0].fields;
    const seconds = waitFields.find((field) => field.type === "FLOAT");
    // An item naming no action refuses the whole edit: the good item is not applied either.
    assert.match(await error("update_action_sequence", edit([{ index: 1, fields: [{ fieldID: seconds.id, value: "2.5" }] }, { index: 99 }])), /^USER_ERROR: 'actions\.items\[1\]\.index' 99 is not an action of the sequence\. Nothing was changed by this call\./);
    assert.deepEqual(await json("update_action_sequence", edit([{ index: 1, fields: [{ fieldID: seconds.id, value: "2.5" }] }])), ["Updated 1 actions."]);
    const [[, updated]] = await json("get_action_sequence", { actionID: sequence, gameObjectID: owner });
    assert.equal(Object.values(JSON.parse(updated)[1])[0][0].fields.find((field) => field.id === seconds.id).value, 2.5);

    assert.match(await error("remove_actions", { actionID: sequence, actions: [4] }), /^USER_ERROR: Action index 4 is out of range\. Nothing was changed by this call\.\nWhy: The sequence has 4 action\(s\)/);
    assert.deepEqual(await json("remove_actions", { actionID: sequence, actions: [0, 0, 3] }), ["Removed 2 actions."]);
    assert.equal((await listing())[0][1].length, 2);
    assert.equal(await error("add_actions", edit([{ typeID: wait }, { typeID: 42 }])), "USER_ERROR: '42' is not a valid action ID: actions.items[1].typeID names no kind of action. Use a typeID that get_action_list gives. Nothing was changed by this call.");
    assert.equal((await listing())[0][1].length, 2, "a batch with a bad kind adds nothing");
}

// A text database damaged by another program is read again up to the damage; a tool cannot be asked whether
// to write what was read over it, so a save keeps the file and answers an error, the scene saved all the same.
async function damagedTextDatabase() {
    const file = path.join(harness.projectFolder, "Text Database (Japanese).txt");
    const whole = fs.readFileSync(file);
    const cut = whole.subarray(0, whole.indexOf("Title Tagline=") + "Title Tagline=".length + 1);
    fs.writeFileSync(file, cut);
    // The folder watch reads the file again within a few frames; the deadline only bounds a failure.
    const deadline = Date.now() + 60_000;
    // Every line is read, the broken character of the last one as U+FFFD.
    while ((await json("get_text_database_list")).find((d) => d.name === "Japanese").entryCount !== 2) {
        assert.ok(Date.now() < deadline, "the damaged file was not read again");
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
    await ok("set_text_database_value", { databaseName: "Japanese", key: "Fresh", value: "新" });
    const text = await error("save_scene", { filename: "Damaged.sne" });
    assert.match(text, /^STATE_ERROR: .*Text Database \(Japanese\)\.txt is damaged: line 2 holds a byte that is not UTF-8 text, read as \uFFFD \(U\+FFFD\): not written over\.\nWhy: /);
    assert.ok(fs.existsSync(path.join(harness.projectFolder, "Damaged.sne")), "the rest of the call was applied");
    assert.deepEqual(fs.readFileSync(file), cut);
}

async function main() {
    await harness.start();
    client = await harness.connect();
    const variableId = await variables();
    await lists(variableId);
    await actions();
    await actionSequence();
    await textDatabases();
    await projectSettings();
    await bindings();
    await achievementsAndTargets();
    await sceneFiles();
    await keyRenames();
    await resources();
    await damagedTextDatabase();
    await client.close();
    await harness.stop();
    clearTimeout(overall);
    console.log("McpProjectToolsSdkTest: passed");
}

main().catch((error) => harness.fail(error.stack || String(error)));
