// A seeded random walk of edits through the MCP server of a windowed tavrel-editor (on a virtual X display),
// drawn from every kind of edit tool the server offers, undone to the bottom with the editor's own Ctrl+Z and
// redone to the top with Ctrl+Shift+Z (real key events, xdotool): after every undo the files a save writes (the
// scene, the project file, the text databases, and every other file of the project) are byte for byte those
// saved before the edit it takes back, and after every redo those saved after it. Each seed runs on an editor
// of its own, on a fresh copy of the sample game. A failure names the seed, the step, its tool call and the
// first file and field that differ. Named cases first: the walks that once did not come back.
//
//   node McpUndoWalkSdkTest.mjs <tavrel-editor> <tvr-mcp-project-switch> <sample game folder> <work folder>
//                               <tavrel-x-frames>
// TVR_UNDO_WALK_SEEDS ("1-20" or "3,7"; "" for none) and TVR_UNDO_WALK_EDITS (edits per seed) make a longer run
// by hand; TVR_UNDO_WALK_CASES runs only the named cases whose label holds its text; TVR_UNDO_WALK_LOG prints
// each step.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { EditorHarness, freePort, programOutput, startVirtualDisplay } from "./McpEditorHarness.mjs";

const [editorPath, switchPath, sampleFolder, workFolder, framesPath] = process.argv.slice(2);
const name = "McpUndoWalkSdkTest";
// The default run is sized for a busy two-core machine (about two minutes quiet) and still reaches every kind
// of edit (checked at the end); the env vars make the long runs.
const seeds = (process.env.TVR_UNDO_WALK_SEEDS ?? "1-6").split(",").filter((part) => part !== "").flatMap((part) => {
    const [first, last = first] = part.split("-").map(Number);
    return Array.from({ length: last - first + 1 }, (_, i) => first + i);
});
const editsPerSeed = Number(process.env.TVR_UNDO_WALK_EDITS ?? 60);
const defaultRun = process.env.TVR_UNDO_WALK_SEEDS === undefined && process.env.TVR_UNDO_WALK_EDITS === undefined;
// The kinds of edit that made a step in some seed's walk.
const reached = new Set();
let kindNames = [];
let harness = null;
let xvfb = null;
const limit = setTimeout(() => finish(`took longer than ${Math.round(limitSeconds())} s`), limitSeconds() * 1000);
function limitSeconds() {
    return Math.max(600, seeds.length * editsPerSeed * 1.5);
}

function finish(message) {
    if (harness !== null && harness.editor !== null) {
        harness.fail(message);
    }
    console.error(`${name}: ${message}`);
    xvfb?.kill();
    process.exit(1);
}

// A small seeded generator (mulberry32): the same seed draws the same walk.
function random(seed) {
    let state = seed >>> 0;
    const next = () => {
        state = (state + 0x6d2b79f5) >>> 0;
        let t = state;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
    return {
        next,
        int: (low, high) => low + Math.floor(next() * (high - low + 1)),
        pick: (items) => items[Math.floor(next() * items.length)],
        // Two decimals, as a hand types a value.
        number: (low, high) => Math.round((low + next() * (high - low)) * 100) / 100,
    };
}

// One editor on a fresh copy of the sample game with the Shore open, its window, and a client.
class Session {
    async start(label) {
        harness = new EditorHarness(name, [editorPath, switchPath, sampleFolder, path.join(workFolder, label)]);
        harness.headless = false;
        const port = await freePort();
        fs.rmSync(harness.workFolder, { recursive: true, force: true });
        fs.cpSync(sampleFolder, harness.projectFolder, { recursive: true });
        await programOutput(switchPath, [path.join(harness.projectFolder, "sample-game.tvp"), String(port)]);
        await harness.launch(port, [harness.projectFolder, "--scene", "Shore.sne"]);
        this.folder = harness.projectFolder;
        this.window = (await this.xdotool("search", "--sync", "--onlyvisible", "--name", "Shore.sne")).split("\n")[0];
        this.client = await harness.connect();
        // Without a window manager the keyboard follows the pointer: it rests on the stage, as a hand's.
        await this.xdotool("mousemove", "--window", this.window, "500", "400");
        await this.xdotool("windowfocus", "--sync", this.window);
        await this.handled();
    }
    async stop() {
        await this.client.close();
        await harness.stop();
        harness = null;
    }
    async xdotool(...args) {
        return (await programOutput("xdotool", args, { env: process.env, timeout: 30_000 })).trim();
    }
    // Waits until the editor has handled the input given so far (its answer to an input mark).
    async handled() {
        // The X libraries keep allocations until exit that the sanitizer cannot attribute.
        const env = { ...process.env, ASAN_OPTIONS: `${process.env.ASAN_OPTIONS ? process.env.ASAN_OPTIONS + ":" : ""}detect_leaks=0` };
        await programOutput(framesPath, ["--handled", this.window, "1", "60"], { env, timeout: 70_000 });
    }
    // One quick press of the shortcut, as a hand taps it, handled before anything else is asked.
    async tap(combination) {
        await this.xdotool("key", "--clearmodifiers", combination);
        await this.handled();
    }
    async call(tool, args = {}) {
        const result = await this.client.callTool({ name: tool, arguments: args });
        return { ok: !result.isError, text: result.content.map((item) => item.text ?? "").join("\n") };
    }
    async ok(tool, args = {}) {
        const answer = await this.call(tool, args);
        if (!answer.ok) {
            throw new Error(`${tool} ${JSON.stringify(args)}: ${answer.text}`);
        }
        return answer.text;
    }
    async json(tool, args = {}) {
        return JSON.parse(await this.ok(tool, args));
    }
    // Saves through the tool and reads every file of the project.
    async saved() {
        await this.ok("save_scene");
        const files = new Map();
        const read = (folder) => {
            for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
                const file = path.join(folder, entry.name);
                if (entry.isDirectory()) {
                    read(file);
                } else if (entry.isFile()) {
                    files.set(path.relative(this.folder, file), fs.readFileSync(file));
                }
            }
        };
        read(this.folder);
        return files;
    }
}

// The first file that differs, and where: for a scene the byte and the four-letter tag before it, for a text
// file the line.
function firstDifference(expected, actual) {
    for (const file of new Set([...expected.keys(), ...actual.keys()])) {
        const want = expected.get(file);
        const have = actual.get(file);
        // A snippet's file stays when the step that made it is undone (an instance elsewhere may use it).
        if (want === undefined && file.endsWith(".snip")) {
            continue;
        }
        if (want === undefined || have === undefined) {
            return `${file} is ${want === undefined ? "there, and was not" : "gone"}`;
        }
        if (want.equals(have)) {
            continue;
        }
        let at = 0;
        while (at < want.length && at < have.length && want[at] === have[at]) {
            ++at;
        }
        if (file.endsWith(".txt")) {
            const line = want.subarray(0, at).toString().split("\n").length;
            const lineOf = (bytes) => bytes.toString().split("\n")[line - 1];
            return `${file} line ${line}: expected ${JSON.stringify(lineOf(want))}, read ${JSON.stringify(lineOf(have))}`;
        }
        const tag = want.subarray(Math.max(0, at - 64), at).toString("latin1").match(/[A-Z!]{4}(?=[^A-Z!]*$)/)?.[0];
        return `${file} byte ${at} of ${want.length} (read ${have.length}), after the field tagged ${tag ?? "?"}`;
    }
    return null;
}

// The actions of a sequence as get_action_sequence gives them: [[id, "[{kind: [{fields}]}, ...]"], ...].
function actionsOf(text, id) {
    const entry = JSON.parse(text).find(([sequence]) => sequence === id);
    // An empty sequence is not listed.
    if (entry === undefined) {
        return [];
    }
    return JSON.parse(entry[1]).map((action) => {
        const [kind] = Object.keys(action);
        return { kind, fields: action[kind][0].fields };
    });
}

// What the walk draws from: the scene's objects, components and action sequences as the editor reads them
// now, and what the walk made.
class Walk {
    constructor(session, seed) {
        this.session = session;
        this.rng = random(seed);
        this.seed = seed;
        this.step = 0;
        this.made = { variables: [], lists: [], keys: [], buttons: [], axes: [], achievements: [], targets: [] };
    }
    async objects() {
        return (await this.session.json("get_game_object_list", { limit: 500 })).items;
    }
    async components(object) {
        return this.session.json("get_game_object_components_list", { persistentIdentifier: object.persistentIdentifier });
    }
    // An object of the scene with its components, or null.
    async someObject(withComponents = true) {
        const objects = await this.objects();
        for (let tries = 0; tries < 8 && objects.length > 0; ++tries) {
            const object = this.rng.pick(objects);
            const components = await this.components(object);
            if (!withComponents || components.length > 0) {
                return { object, components };
            }
        }
        return null;
    }
    // A value the field takes: within its range, one of its choices, a colour, a project file.
    value(field) {
        const { rng } = this;
        switch (field.type) {
            case "FLOAT": {
                const low = field.range?.min ?? -50;
                const high = field.range?.max ?? 50;
                return rng.number(Math.max(low, -50), Math.min(high, 50));
            }
            case "INTEGER":
                return rng.int(Math.max(field.range?.min ?? 0, 0), Math.min(field.range?.max ?? 40, 40));
            case "BOOLEAN":
                return !field.value;
            case "STRINGLIST":
                return rng.int(0, field.valueNames.length - 1);
            case "COLOR":
                return `(${rng.number(0, 1)}, ${rng.number(0, 1)}, ${rng.number(0, 1)}, 1)`;
            default:
                return undefined;
        }
    }
    // The edit kinds, each drawing one tool call (or null when it finds nothing to edit).
    kinds() {
        const { rng } = this;
        const label = () => `W${this.seed}x${this.step}`;
        const images = ["gull.png", "crate.png", "barrel.png", "hero-walk.png", "key.png", "door.png", "lamp.png"];
        const editable = ["FLOAT", "INTEGER", "BOOLEAN", "STRINGLIST", "COLOR"];
        const last = (list) => (list.length > 0 ? rng.pick(list) : null);
        const kinds = {
            "component field": async () => {
                const found = await this.someObject();
                if (found === null) return null;
                const component = rng.pick(found.components);
                const fields = component.fields.filter((field) => editable.includes(field.type));
                if (fields.length === 0) return null;
                const field = rng.pick(fields);
                return ["update_components", { persistentIdentifier: found.object.persistentIdentifier,
                    components: { items: [{ typeID: component.typeID, index: component.index, fields: [{ fieldID: field.id, value: this.value(field) }] }] } }];
            },
            "component fields together": async () => {
                const found = await this.someObject();
                if (found === null) return null;
                const component = rng.pick(found.components);
                const fields = component.fields.filter((field) => editable.includes(field.type)).slice(0, 6);
                if (fields.length < 2) return null;
                return ["update_components", { persistentIdentifier: found.object.persistentIdentifier,
                    components: { items: [{ typeID: component.typeID, index: component.index,
                        fields: fields.filter(() => rng.next() < 0.6).map((field) => ({ fieldID: field.id, value: this.value(field) })) }] } }];
            },
            "image file": async () => {
                const objects = await this.objects();
                for (let tries = 0; tries < 8; ++tries) {
                    const object = rng.pick(objects);
                    const image = (await this.components(object)).find((component) => component.name === "Image");
                    if (image) {
                        const field = image.fields.find((entry) => entry.name === "Image");
                        return ["update_components", { persistentIdentifier: object.persistentIdentifier,
                            components: { items: [{ typeID: image.typeID, index: image.index, fields: [{ fieldID: field.id, value: rng.pick(images) }] }] } }];
                    }
                }
                return null;
            },
            "component added": async () => {
                const found = await this.someObject(false);
                if (found === null) return null;
                return ["add_components", { persistentIdentifier: found.object.persistentIdentifier,
                    components: { items: [{ typeID: rng.pick([1397638211, 1314149187, 1330992204]) }] } }];
            },
            "component removed": async () => {
                const found = await this.someObject();
                if (found === null) return null;
                return ["remove_components", { persistentIdentifier: found.object.persistentIdentifier, components: [rng.pick(found.components).typeID] }];
            },
            "action value": async () => {
                const sequence = await this.someSequence();
                if (sequence === null || sequence.actions.length === 0) return null;
                const index = rng.int(0, sequence.actions.length - 1);
                const fields = (sequence.actions[index].fields ?? []).filter((field) => ["FLOAT", "INTEGER", "BOOLEAN"].includes(field.type));
                if (fields.length === 0) return null;
                const field = rng.pick(fields);
                return ["update_action_sequence", { actionID: sequence.id, gameObjectID: sequence.owner,
                    actions: { items: [{ index, fields: [{ fieldID: field.id, value: this.value(field) }] }] } }];
            },
            "action added": async () => {
                const sequence = await this.someSequence();
                if (sequence === null) return null;
                // Wait and Set Variable: kinds every sequence takes.
                const kind = rng.pick(this.actionKinds);
                return ["add_actions", { actionID: sequence.id, gameObjectID: sequence.owner,
                    atIndex: rng.int(0, sequence.actions.length), actions: { items: [{ typeID: kind }] } }];
            },
            "action removed": async () => {
                const sequence = await this.someSequence();
                if (sequence === null || sequence.actions.length === 0) return null;
                return ["remove_actions", { actionID: sequence.id, gameObjectID: sequence.owner, actions: [rng.int(0, sequence.actions.length - 1)] }];
            },
            "object made": async () => ["create_game_object", { name: label() }],
            "object duplicated": async () => {
                const found = await this.someObject(false);
                return found && ["duplicate_game_object", { persistentIdentifier: found.object.persistentIdentifier, name: label() }];
            },
            "object deleted": async () => {
                const found = await this.someObject(false);
                return found && ["delete_game_object", { persistentIdentifiers: [found.object.persistentIdentifier] }];
            },
            "object moved": async () => {
                const found = await this.someObject(false);
                return found && ["set_game_object_transform", { persistentIdentifier: found.object.persistentIdentifier,
                    x: rng.number(-300, 300), y: rng.number(-200, 200), ...(rng.next() < 0.3 ? { rotation: rng.number(-90, 90) } : {}) }];
            },
            "object parent": async () => {
                const objects = await this.objects();
                const child = rng.pick(objects);
                const parent = rng.next() < 0.3 ? null : rng.pick(objects);
                return ["set_game_object_parent", { persistentIdentifier: child.persistentIdentifier,
                    ...(parent && parent !== child ? { parentIdentifier: parent.persistentIdentifier } : {}) }];
            },
            "object enabled": async () => {
                const found = await this.someObject(false);
                return found && ["set_game_object_enabled", { persistentIdentifier: found.object.persistentIdentifier, enabled: rng.next() < 0.5 }];
            },
            "layer": async () => {
                const found = await this.someObject(false);
                return found && ["set_game_object_draw_order", { persistentIdentifier: found.object.persistentIdentifier, layer: rng.int(0, 6) }];
            },
            "variable made": async () => ["create_variable", { name: label(), source: rng.pick(["scene", "project"]), initialValue: rng.number(-9, 9) }],
            "variable changed": async () => {
                const variable = last(this.made.variables);
                return variable && ["update_variable", { identifier: variable.id, source: variable.source,
                    ...(rng.next() < 0.5 ? { value: rng.number(-9, 9) } : { name: label() }) }];
            },
            "variable deleted": async () => {
                const variable = last(this.made.variables);
                return variable && ["delete_variable", { identifier: variable.id, source: variable.source }];
            },
            "list made": async () => ["create_list", { name: label(), source: rng.pick(["scene", "project"]) }],
            "list row": async () => {
                const list = last(this.made.lists);
                return list && ["add_list_row", { listIdentifier: list.id, source: list.source, value: rng.number(0, 9) }];
            },
            "list column": async () => {
                const list = last(this.made.lists);
                return list && ["add_list_column", { listIdentifier: list.id, source: list.source, ...(rng.next() < 0.5 ? { name: label() } : {}) }];
            },
            "list cell": async () => {
                const list = last(this.made.lists);
                return list && ["set_list_entry", { listIdentifier: list.id, source: list.source, row: 0, column: 0,
                    ...(rng.next() < 0.5 ? { entryType: "value", value: rng.number(0, 9) } : { entryType: "string", stringValue: label() }) }];
            },
            "list renamed": async () => {
                const list = last(this.made.lists);
                return list && ["rename_list", { listIdentifier: list.id, source: list.source, name: label() }];
            },
            "list deleted": async () => {
                const list = last(this.made.lists);
                return list && ["delete_list", { listIdentifier: list.id, source: list.source }];
            },
            "text value": async () => ["set_text_database_value", { key: rng.next() < 0.5 || this.made.keys.length === 0 ? label() : rng.pick(this.made.keys), value: `text ${label()}` }],
            "text comment": async () => {
                const key = last(this.made.keys);
                return key && ["set_text_database_comment", { key, comment: `note ${label()}` }];
            },
            "text key renamed": async () => {
                const key = last(this.made.keys);
                return key && ["rename_text_database_key", { oldKey: key, newKey: label() }];
            },
            "text key removed": async () => {
                const key = last(this.made.keys);
                return key && ["remove_text_database_key", { key }];
            },
            "snippet": async () => {
                const found = await this.someObject(false);
                return found && ["create_snippet", { persistentIdentifier: found.object.persistentIdentifier, filename: `${label()}.snip` }];
            },
            "project settings": async () => {
                const all = { title: `Title ${label()}`, company: `Co ${label()}`, copyright: label(), stageWidth: rng.int(640, 1600),
                    stageHeight: rng.int(360, 900), gridUnits: rng.int(8, 64), rulerUnits: rng.int(10, 200), antiAliasing: rng.next() < 0.5,
                    firstScene: rng.pick(["Title.sne", "Shore.sne"]) };
                all.originLocation = rng.pick(["Bottom Left", "Center"]);
                const chosen = Object.fromEntries(Object.entries(all).filter(() => rng.next() < 0.35));
                return ["set_project_settings", Object.keys(chosen).length > 0 ? chosen : { company: all.company }];
            },
            "button": async () => {
                const button = last(this.made.buttons);
                if (button && rng.next() < 0.5) {
                    return rng.next() < 0.7 ? ["update_virtual_button", { identifier: button, name: label(), keys: [rng.pick(["Z", "X", "C"])] }]
                                            : ["delete_virtual_button", { identifier: button }];
                }
                return ["create_virtual_button", { name: label(), keys: [rng.pick(["A", "B", "Z"])] }];
            },
            "axis": async () => {
                const axis = last(this.made.axes);
                if (axis && rng.next() < 0.5) {
                    return rng.next() < 0.7 ? ["update_virtual_axis", { identifier: axis, name: label(), axes: ["Left Stick Y"] }]
                                            : ["delete_virtual_axis", { identifier: axis }];
                }
                return ["create_virtual_axis", { name: label(), axes: ["Left Stick X"] }];
            },
            "achievement": async () => {
                const achievement = last(this.made.achievements);
                if (achievement && rng.next() < 0.5) {
                    return rng.next() < 0.7 ? ["update_achievement", { identifier: achievement, type: rng.pick(["Percentage", "Incremental"]) }]
                                            : ["delete_achievement", { identifier: achievement }];
                }
                return ["create_achievement", { name: label(), type: rng.pick(["All or Nothing", "Percentage"]) }];
            },
            "export target": async () => {
                const target = last(this.made.targets);
                if (target && rng.next() < 0.5) {
                    return rng.next() < 0.7 ? ["update_export_target", { identifier: target, name: label(), firstScene: "Shore.sne" }]
                                            : ["delete_export_target", { identifier: target }];
                }
                return ["create_export_target", { name: label(), type: rng.pick(["Linux", "Windows", "macOS"]) }];
            },
            "clock": async () => {
                const clocks = (await this.session.json("get_project_settings")).clocks;
                if (clocks.length > 1 && rng.next() < 0.6) {
                    const index = rng.int(1, clocks.length - 1);
                    return rng.next() < 0.7 ? ["update_clock", { index, name: label(), timeScale: rng.number(0.1, 3) }] : ["delete_clock", { index }];
                }
                return ["create_clock", { name: label(), timeScale: rng.number(0.1, 3) }];
            },
        };
        return kinds;
    }
    // An action sequence of an object's component, with its actions and their fields, or null.
    async someSequence() {
        const objects = await this.objects();
        for (let tries = 0; tries < 12; ++tries) {
            const object = this.rng.pick(objects);
            const sequences = (await this.components(object)).flatMap((component) =>
                component.fields.filter((field) => field.type === "ACTION_OBJECT" && String(field.value) !== "0"));
            if (sequences.length > 0) {
                const id = String(this.rng.pick(sequences).value);
                const answer = await this.session.call("get_action_sequence", { actionID: id, gameObjectID: object.persistentIdentifier });
                if (answer.ok) {
                    return { id, owner: object.persistentIdentifier, actions: actionsOf(answer.text, id) };
                }
            }
        }
        return null;
    }
    // Notes what a call made, for the edits of it that follow.
    remember(tool, args, text) {
        const identifier = () => text.match(/identifier: (\d+)/)?.[1] ?? JSON.parse(text).identifier;
        const { made } = this;
        const drop = (list, id) => list.splice(list.indexOf(id), 1);
        switch (tool) {
            case "create_variable": made.variables.push({ id: identifier(), source: args.source }); break;
            case "delete_variable": made.variables = made.variables.filter((entry) => entry.id !== args.identifier); break;
            case "create_list": made.lists.push({ id: identifier(), source: args.source }); break;
            case "delete_list": made.lists = made.lists.filter((entry) => entry.id !== args.listIdentifier); break;
            case "set_text_database_value": if (!made.keys.includes(args.key)) made.keys.push(args.key); break;
            case "rename_text_database_key": drop(made.keys, args.oldKey); made.keys.push(args.newKey); break;
            case "remove_text_database_key": drop(made.keys, args.key); break;
            case "create_virtual_button": made.buttons.push(identifier()); break;
            case "delete_virtual_button": drop(made.buttons, args.identifier); break;
            case "create_virtual_axis": made.axes.push(identifier()); break;
            case "delete_virtual_axis": drop(made.axes, args.identifier); break;
            case "create_achievement": made.achievements.push(identifier()); break;
            case "delete_achievement": drop(made.achievements, args.identifier); break;
            case "create_export_target": made.targets.push(identifier()); break;
            case "delete_export_target": drop(made.targets, args.identifier); break;
        }
    }
}

// Runs the edits (drawn by the seed, or the ones given), one step each, then undoes them one by one to the
// bottom and redoes them to the top, comparing every file with the bytes saved at that point.
async function walk(label, seed, { edits = editsPerSeed, script = null } = {}) {
    const session = new Session();
    await session.start(label);
    const where = (step, call) => `${label} (seed ${seed}), step ${step}: ${call[0]} ${JSON.stringify(call[1])}`;
    try {
        const state = new Walk(session, seed);
        const actions = await session.json("get_action_list", { limit: 100 });
        state.actionKinds = actions.items.filter((item) => ["Wait", "Set Variable", "Set Enabled"].includes(item.name)).map((item) => item.typeID);
        const kinds = state.kinds();
        const names = Object.keys(kinds);
        kindNames = names;
        const points = [await session.saved()];
        const calls = [];
        // A named case's calls come from its script, each given the answer of the one before.
        const planned = script ? script(session, state) : null;
        let answered = undefined;
        while (calls.length < edits) {
            state.step = calls.length + 1;
            const kind = planned ? null : state.rng.pick(names);
            const call = planned ? await planned.next(answered) : { value: await kinds[kind]() };
            if (planned && call.done) {
                break;
            }
            if (call.value === null) {
                continue;
            }
            const [tool, args] = call.value;
            const answer = await session.call(tool, args);
            answered = answer.text;
            // The window's title marks a step made since the last save ("Shore.sne*"), a step that changes no
            // saved byte too (an image a flipbook draws over).
            await session.handled();
            const marked = (await session.xdotool("getwindowname", session.window)).includes("*");
            if (!answer.ok) {
                if (marked) {
                    throw new Error(`${where(state.step, call.value)} was refused (${answer.text.split("\n")[0]}) but left a step`);
                }
                // A refusal makes no step and changes nothing: the files are as saved before it.
                const now = await session.saved();
                const difference = firstDifference(points.at(-1), now);
                if (difference !== null) {
                    throw new Error(`${where(state.step, call.value)} was refused (${answer.text.split("\n")[0]}) but changed ${difference}`);
                }
                continue;
            }
            state.remember(tool, args, answer.text);
            const now = await session.saved();
            // A call that changed nothing (an object enabled that was) leaves no step to undo.
            if (!marked && firstDifference(points.at(-1), now) === null) {
                continue;
            }
            calls.push(call.value);
            if (kind !== null) {
                reached.add(kind);
            }
            points.push(now);
            if (process.env.TVR_UNDO_WALK_LOG) {
                console.error(`${label} step ${calls.length}: ${tool} ${JSON.stringify(args)}`);
            }
        }
        // What the files are, said for a failure: unchanged by the key, or which other point they match.
        const matching = (now, expected, before) => {
            if (firstDifference(before, now) === null) {
                return "the key changed nothing";
            }
            const other = points.findIndex((point) => firstDifference(point, now) === null);
            return other >= 0 ? `the files are those after step ${other}` : "the files match no point of the walk";
        };
        for (let step = calls.length; step >= 1; --step) {
            await session.tap("ctrl+z");
            const now = await session.saved();
            const difference = firstDifference(points[step - 1], now);
            if (difference !== null) {
                throw new Error(`undo of ${where(step, calls[step - 1])}: ${difference} (${matching(now, points[step - 1], points[step])}; ` +
                                `the step after it: ${JSON.stringify(calls[step] ?? null)})`);
            }
        }
        for (let step = 1; step <= calls.length; ++step) {
            await session.tap("ctrl+shift+z");
            const now = await session.saved();
            const difference = firstDifference(points[step], now);
            if (difference !== null) {
                throw new Error(`redo of ${where(step, calls[step - 1])}: ${difference} (${matching(now, points[step], points[step - 1])})`);
            }
        }
        await session.stop();
        return calls.length;
    } catch (error) {
        finish(error.message);
    }
}

xvfb = await startVirtualDisplay();
const started = Date.now();

// The walks that once did not come back, each as the few calls that showed it.
const door = async (session) => {
    const objects = (await session.json("get_game_object_list", { name: "Doorway" })).items;
    const doorway = objects[0].persistentIdentifier;
    const clickable = (await session.json("get_game_object_components_list", { persistentIdentifier: doorway })).find((component) => component.name === "Clickable");
    const sequence = String(clickable.fields.find((field) => field.name === "Actions").value);
    const actions = actionsOf(await session.ok("get_action_sequence", { actionID: sequence, gameObjectID: doorway }), sequence);
    return { doorway, sequence, actions };
};
const cases = {
    // A variable made with its value: one step, not the variable and then its value. Found as the undo of the
    // variable that left it there after the undo of a settings edit.
    "a variable then a settings edit": () => (async function* () {
        yield ["create_variable", { name: "Tide", source: "scene", initialValue: -5.08 }];
        const axis = JSON.parse(yield ["create_virtual_axis", { name: "Swell", axes: ["Left Stick X"] }]).identifier;
        yield ["update_virtual_axis", { identifier: axis, name: "Surge", axes: ["Left Stick Y"] }];
        yield ["update_variable", { identifier: (yield ["create_variable", { name: "Ebb", source: "project" }]).match(/identifier: (\d+)/)[1], source: "project", value: 2.5, name: "Flood" }];
    })(),
    // An object made with its name: one step, not the object and then its rename.
    "an object made with its name": () => (async function* () {
        yield ["create_game_object", { name: "Buoy" }];
    })(),
    // A text edited again right after its save, before the folder watch has reported that save: the next
    // save writes it (the watch's report of the editor's own save no longer reloads the file over it).
    "a text edited after its save": () => (async function* () {
        for (const value of ["first", "second", "third"]) {
            yield ["set_text_database_value", { key: "Tide Note", value }];
        }
        yield ["set_text_database_comment", { key: "Title Start", comment: "the start" }];
    })(),
    // Two edits in a row of one action's value, each its own step.
    "an action value twice": (session) => (async function* () {
        const { doorway, sequence, actions } = await door(session);
        const index = actions.findIndex((action) => action.kind === "Check Variable");
        assert.ok(index >= 0, JSON.stringify(actions).slice(0, 400));
        const field = actions[index].fields.find((entry) => entry.name === "Value");
        for (const value of [24.28, -3.74]) {
            yield ["update_action_sequence", { actionID: sequence, gameObjectID: doorway, actions: { items: [{ index, fields: [{ fieldID: field.id, value }] }] } }];
        }
    })(),
    // The origin moved there and back, with objects moved between: each undo gives back the exact positions
    // (the content moves by float sums, which the opposite sums do not undo to the bit).
    "an origin moved": (session) => (async function* () {
        const hero = (await session.json("get_game_object_list", { name: "Hero" })).items[0].persistentIdentifier;
        yield ["set_project_settings", { originLocation: "Bottom Left" }];
        yield ["set_game_object_transform", { persistentIdentifier: hero, x: 123.47, y: -61.13 }];
        yield ["set_project_settings", { originLocation: "Center", company: "Tide Co" }];
        yield ["set_project_settings", { originLocation: "Bottom Left" }];
    })(),
    // The Brass Key's drag checks its overlap with the door, in layer order or not. With the door deleted the
    // toggle and its undo keep the check's reference to it (it comes back when the delete is undone), rather
    // than writing back the "no object" the field shows.
    "a layer order toggled": (session) => (async function* () {
        const key = (await session.json("get_game_object_list", { name: "Brass Key" })).items[0].persistentIdentifier;
        const draggable = (await session.json("get_game_object_components_list", { persistentIdentifier: key })).find((component) => component.name === "Draggable");
        // The check may sit in a sequence inside the Draggable's own: every sequence of the answer is looked at.
        const listed = await Promise.all(draggable.fields.filter((entry) => entry.type === "ACTION_OBJECT" && String(entry.value) !== "0")
            .map((field) => session.ok("get_action_sequence", { actionID: String(field.value), gameObjectID: key })));
        for (const [sequence, text] of listed.flatMap((answer) => JSON.parse(answer).map(([id]) => [id, answer]))) {
            const actions = actionsOf(text, sequence);
            const index = actions.findIndex((action) => action.kind === "Check If Objects Overlap");
            if (index < 0) continue;
            const order = actions[index].fields.find((entry) => entry.name === "Respect layer order");
            assert.ok(order, JSON.stringify(actions[index]).slice(0, 400));
            const second = actions[index].fields.find((entry) => entry.name === "Second object");
            yield ["delete_game_object", { persistentIdentifiers: [String(second.value)] }];
            for (const value of [!order.value, !!order.value]) {
                yield ["update_action_sequence", { actionID: sequence, gameObjectID: key, actions: { items: [{ index, fields: [{ fieldID: order.id, value }] }] } }];
            }
            return;
        }
        assert.fail(`the Brass Key has no overlap check: ${JSON.stringify(listed).slice(0, 1500)}`);
    })(),
    // The hero's sprite sheet changed for another image: its undo gives back the mapping it had.
    "an image file changed": (session) => (async function* () {
        const hero = (await session.json("get_game_object_list", { name: "Hero" })).items[0].persistentIdentifier;
        const image = (await session.json("get_game_object_components_list", { persistentIdentifier: hero })).find((component) => component.name === "Image");
        const field = image.fields.find((entry) => entry.name === "Image");
        yield ["update_components", { persistentIdentifier: hero, components: { items: [{ typeID: image.typeID, index: image.index, fields: [{ fieldID: field.id, value: "gull.png" }] }] } }];
    })(),
};
// TVR_UNDO_WALK_CASES: only the cases whose label holds that text ("none": no case).
const only = process.env.TVR_UNDO_WALK_CASES ?? "";
for (const [label, script] of Object.entries(cases).filter(([label]) => label.includes(only))) {
    await walk(label.replaceAll(" ", "-"), 0, { script, edits: Infinity });
}
let total = 0;
for (const seed of seeds) {
    total += await walk(`seed-${seed}`, seed);
}
clearTimeout(limit);
xvfb.kill();
const unreached = kindNames.filter((kind) => !reached.has(kind));
if (defaultRun && unreached.length > 0) {
    console.error(`${name}: the default walks no longer reach ${unreached.join(", ")}; give them more edits or seeds`);
    process.exit(1);
}
console.log(`${name}: ok (${Object.keys(cases).length} cases, ${seeds.length} seeds, ${total} edits undone and redone, ` +
            `${reached.size} of ${kindNames.length} kinds, ` +
            `${Math.round((Date.now() - started) / 1000)} s)`);
process.exit(0);
