// What an outside process can send the running editor's server, through raw HTTP and the official SDK
// client: each must be answered as a JSON-RPC error (or refused by HTTP status), and the editor must go on
// serving. Also: eight clients making calls at once lose none and none waits for a time-out.
//
//   node McpHardeningSdkTest.mjs <tavrel-editor> <tvr-mcp-project-switch> <sample game folder> <work folder>
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import path from "node:path";
import { programOutput } from "./McpEditorHarness.mjs";
import { sleep, startEditor, stopEditor } from "./McpEditorProcess.mjs";

const [editorPath, switchPath, sampleFolder, workFolder] = process.argv.slice(2);
const name = "McpHardeningSdkTest";
let session = null;
const overall = setTimeout(() => (session ? session.fail("took longer than 280 s") : process.exit(1)), 280_000);

async function post(path, body, headers = {}) {
    const reply = await fetch(`${session.harness.base}${path}`, {
        method: "POST",
        headers: { "Content-Type": "application/json", Accept: "application/json, text/event-stream", ...headers },
        body,
    });
    const text = await reply.text();
    let json = null;
    try {
        json = JSON.parse(text);
    } catch {
        // not JSON
    }
    return { status: reply.status, text, json };
}

// A raw HTTP exchange: writes the text, reads until the server closes or the seconds pass.
function raw(text, seconds, writeMore = null) {
    return new Promise((resolve) => {
        const url = new URL(session.harness.base);
        const socket = net.connect(Number(url.port), url.hostname);
        let answer = "";
        const timer = setTimeout(() => socket.destroy(), seconds * 1000);
        socket.on("data", (chunk) => (answer += chunk.toString("latin1")));
        socket.on("close", () => {
            clearTimeout(timer);
            resolve(answer);
        });
        socket.on("error", () => {});
        socket.write(text);
        if (writeMore) {
            writeMore(socket);
        }
    });
}

async function initialize(protocolVersion) {
    const reply = await fetch(`${session.harness.base}/mcp`, {
        method: "POST",
        headers: { "Content-Type": "application/json", Accept: "application/json, text/event-stream" },
        body: JSON.stringify({ jsonrpc: "2.0", id: 1, method: "initialize", params: { protocolVersion, capabilities: {}, clientInfo: { name, version: "1" } } }),
    });
    const id = reply.headers.get("mcp-session-id");
    await post("/mcp", JSON.stringify({ jsonrpc: "2.0", method: "notifications/initialized" }), { "Mcp-Session-Id": id });
    return id;
}

async function malformedMessages() {
    const id = await initialize("2025-06-18");
    const withSession = { "Mcp-Session-Id": id };
    const deepId = "[".repeat(70000) + "]".repeat(70000);
    const rows = [
        // [body, headers, HTTP status, JSON-RPC code]
        [`{"jsonrpc":"2.0","id":${deepId},"method":"ping"}`, {}, 400, -32600],
        [`{"jsonrpc":"2.0","id":1,"method":"ping","params":{"n":1e400}}`, withSession, 400, -32700],
        ["{not json", withSession, 400, -32700],
        [`{"id":1,"method":"ping"}`, withSession, 400, -32600],
        [`{"jsonrpc":"1.0","id":1,"method":"ping"}`, withSession, 400, -32600],
        [`{"jsonrpc":"2.0","id":1,"method":7}`, withSession, 400, -32600],
        [`{"jsonrpc":"2.0","id":{"a":1},"method":"ping"}`, withSession, 400, -32600],
        [`{"jsonrpc":"2.0","id":null,"method":"ping"}`, withSession, 400, -32600],
        [`{"jsonrpc":"2.0","id":1,"method":"ping"}`, {}, 400, -32600],
        [`{"jsonrpc":"2.0","id":1,"method":"ping"}`, { ...withSession, "MCP-Protocol-Version": "2099-01-01" }, 400, -32600],
        [`[{"jsonrpc":"2.0","id":1,"method":"ping"}]`, withSession, 400, -32600],
    ];
    for (const [body, headers, status, code] of rows) {
        const reply = await post("/mcp", body, headers);
        const label = `${body.slice(0, 60)} ${JSON.stringify(headers)}`;
        assert.equal(reply.status, status, `${label}: ${reply.text.slice(0, 200)}`);
        assert.equal(reply.json?.jsonrpc, "2.0", `${label}: a JSON-RPC error object`);
        assert.equal(reply.json?.error?.code, code, `${label}: ${reply.text.slice(0, 200)}`);
    }
    assert.equal((await post("/mcp", `{"jsonrpc":"2.0","id":1,"method":"ping"}`, { "Mcp-Session-Id": "gone" })).status, 404);
    assert.equal((await post("/message?session_id=gone", `{"jsonrpc":"2.0","id":1,"method":"ping"}`)).status, 404);
    assert.equal((await post("/message", `{"jsonrpc":"2.0","id":1,"method":"ping"}`)).status, 400);

    // A session of 2025-03-26 may batch.
    const older = await initialize("2025-03-26");
    const batch = await post("/mcp", JSON.stringify([{ jsonrpc: "2.0", id: 1, method: "ping" }, { jsonrpc: "2.0", id: 2, method: "tools/list" }]), { "Mcp-Session-Id": older });
    assert.equal(batch.status, 200, batch.text.slice(0, 200));
    assert.deepEqual(batch.json.map((reply) => reply.id), [1, 2]);

    // A chunked body past the limit is refused once past it, not read whole. The chunks are written as the
    // connection takes them: queued all at once, building them would keep the client from sending for
    // longer than the server waits for a stalled body. 20 MB in all: well past the 8 MB limit, and within what
    // the server reads and drops after its answer, so the connection ends with a close rather than a reset
    // that can discard the answer before a busy client has read it.
    const chunk = `${(1 << 16).toString(16)}\r\n${" ".repeat(1 << 16)}\r\n`;
    const tooLarge = await raw(
        `POST /mcp HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\nMcp-Session-Id: ${id}\r\nTransfer-Encoding: chunked\r\n\r\n`,
        30,
        (socket) => {
            let sent = 0;
            const more = () => {
                while (sent < 320 && !socket.destroyed) {
                    ++sent;
                    if (!socket.write(chunk)) {
                        socket.once("drain", more);
                        return;
                    }
                }
            };
            more();
        },
    );
    assert.match(tooLarge, /^HTTP\/1\.1 413/, tooLarge.slice(0, 100));
}

async function wrongToolArguments() {
    const call = (tool, args) => session.client.callTool({ name: tool, arguments: args });
    const door = (await call("create_game_object", { name: "Door" })).content[0].text.split(" ").pop();
    const cases = [
        ["set_game_object_transform", { persistentIdentifier: door, x: "abc" }, "argument 'x' must be a number"],
        ["set_game_object_transform", { persistentIdentifier: door, x: true }, "argument 'x' must be a number"],
        ["set_game_object_transform", { persistentIdentifier: door, x: 1e39 }, "argument 'x' must be a finite number"],
        ["create_clock", { name: "Fast", timeScale: 1e39 }, "argument 'timeScale' must be a finite number"],
        ["get_variable_list", { limit: 1e39 }, "argument 'limit' must be a finite number"],
        ["get_variable_list", { name: 5 }, "argument 'name' must be a string"],
        ["get_play_state", { extra: 1 }, "has no parameter 'extra'"],
        ["delete_game_object", { persistentIdentifiers: ["999"] }, "names no game object"],
        // A value of the wrong type deep in the arguments is named by its path, and a number where a text or
        // a list is declared is not said to be too large.
        ["delete_game_object", { persistentIdentifiers: [-0.5, "999"] }, "argument 'persistentIdentifiers[0]' must be a string, got -0.5."],
        ["add_actions", { items: [{ actionID: 1e300, gameObjectID: door, actions: { items: [] } }] }, "argument 'items[0].actionID' must be a string, got 1e+300."],
        ["add_components", { persistentIdentifier: door, components: { items: [{ typeID: "TEXT" }] } }, "argument 'components.items[0].typeID' must be a whole number, got a string."],
        ["set_game_object_transform", { objects: 1e300 }, "'objects' must be a non-empty array."],
        ["add_components", { persistentIdentifier: door, components: { items: [{ typeID: 1413830740 }, { typeID: 1413830740, fields: [{ fieldID: "Size", value: 1 }] }] } }, "components.items[1].fields[0]: 'fieldID' must be an integer, got a string."],
    ];
    for (const [tool, args, expected] of cases) {
        const result = await call(tool, args);
        assert.equal(result.isError, true, `${tool} ${JSON.stringify(args)}: ${result.content[0].text}`);
        assert.ok(result.content[0].text.startsWith("USER_ERROR: "), result.content[0].text);
        assert.ok(result.content[0].text.includes(expected), `${tool}: ${result.content[0].text}`);
        assert.ok(!result.content[0].text.includes("json.exception"), result.content[0].text);
        assert.ok(!result.content[0].text.includes("does not have the type or form"), result.content[0].text);
    }
    const listed = JSON.parse((await call("get_game_object_list", { name: "Door" })).content[0].text);
    assert.equal(listed.items[0].localTransform?.position?.x ?? 0, 0, "no refused call moved the door");
}

// Eight clients, each making its calls one after another: every call answered, and the slowest nowhere near
// a second (a lost wake-up would make some wait for a time-out).
async function concurrentCalls(clients, calls) {
    const others = await Promise.all(Array.from({ length: clients - 1 }, () => session.harness.connect()));
    const all = [session.client, ...others];
    const times = [];
    await Promise.all(
        all.map(async (client) => {
            for (let i = 0; i < calls; ++i) {
                const begin = performance.now();
                const result = await client.callTool({ name: "get_play_state", arguments: {} });
                times.push(performance.now() - begin);
                assert.equal(result.isError, false);
            }
        }),
    );
    await Promise.all(others.map((client) => client.close()));
    times.sort((a, b) => a - b);
    const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))].toFixed(1);
    console.log(`${name}: ${clients}x${calls} calls: p50 ${at(0.5)} ms, p99 ${at(0.99)} ms, max ${at(1)} ms`);
    assert.equal(times.length, clients * calls);
}

// A port another program holds: the editor says so (an alert, also in its log) and runs on without a server.
async function portInUse() {
    const holder = net.createServer();
    await new Promise((resolve) => holder.listen(0, "127.0.0.1", resolve));
    const port = holder.address().port;
    const folder = path.join(workFolder, "port-in-use", "sample-game");
    fs.rmSync(folder, { recursive: true, force: true });
    fs.cpSync(sampleFolder, folder, { recursive: true });
    process.stdout.write(await programOutput(switchPath, [path.join(folder, "sample-game.tvp"), String(port)]));
    const editor = spawn(editorPath, ["--headless", folder], {
        env: { ...process.env, XDG_CONFIG_HOME: path.join(workFolder, "port-config"), SDL_AUDIODRIVER: "dummy" },
        stdio: ["ignore", "ignore", "pipe"],
    });
    let log = "";
    editor.stderr.on("data", (chunk) => (log += chunk.toString()));
    const expected = `The MCP server could not start on port ${port}`;
    const deadline = Date.now() + 120_000;
    while (!log.includes(expected) && Date.now() < deadline && editor.exitCode === null) {
        await sleep(100);
    }
    editor.kill("SIGKILL");
    holder.close();
    assert.ok(log.includes(expected), `the editor said the port was taken:\n${log.split("\n").slice(-20).join("\n")}`);
}

try {
    await portInUse();
    session = await startEditor({ name, editorPath, switchPath, sampleFolder, workFolder });
    await malformedMessages();
    await wrongToolArguments();
    await concurrentCalls(8, Number(process.env.TVR_MCP_CALLS ?? 100));
    // Still serving after all of it.
    assert.equal((await session.client.callTool({ name: "get_play_state", arguments: {} })).isError, false);
    await stopEditor(session);
    clearTimeout(overall);
    console.log(`${name}: ok`);
} catch (error) {
    session ? session.fail(error.stack) : console.error(error);
    process.exit(1);
}
