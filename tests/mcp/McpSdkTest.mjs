// The editor's MCP server through the official MCP SDK's clients and curl, against a running headless
// tavrel-editor on a copy of the sample game whose MCP switch is on at a free port.
//
//   node McpSdkTest.mjs <tavrel-editor> <tvr-mcp-project-switch> <sample game folder> <work folder>
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { SSEClientTransport } from "@modelcontextprotocol/sdk/client/sse.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";
import Ajv from "ajv";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { freePort, serverAnswers, textOf } from "./McpEditorHarness.mjs";

const [editorPath, switchPath, sampleFolder, workFolder] = process.argv.slice(2);
const overall = setTimeout(() => fail("the test took longer than 240 s"), 240_000);
let editor = null;
let editorLog = "";

function fail(message) {
    console.error(`McpSdkTest: ${message}`);
    if (editor !== null) {
        editor.kill("SIGKILL");
    }
    console.error(editorLog.split("\n").slice(-60).join("\n"));
    process.exit(1);
}


const stopsLogged = () => editorLog.split("MCP server stopped").length - 1;

// Until the editor's log shows what the predicate looks for, or the test fails with the message.
async function waitForLog(predicate, seconds, message) {
    const deadline = Date.now() + seconds * 1000;
    while (!predicate()) {
        if (Date.now() > deadline) {
            fail(`${message} within ${seconds} s`);
        }
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
}

async function waitForServer(url, seconds) {
    if (!(await serverAnswers(url, seconds))) {
        fail(`no MCP server answered at ${url} within ${seconds} s`);
    }
}

async function streamableSession(base, projectFolder) {
    const transport = new StreamableHTTPClientTransport(new URL(`${base}/mcp`));
    const client = new Client({ name: "tavrel-sdk-test", version: "1.0.0" });
    await client.connect(transport);
    assert.equal(client.getServerVersion().name, "Tavrel MCP Server");
    assert.equal(client.getServerVersion().version, "1.0.0");
    assert.match(client.getInstructions(), /^Tavrel is a 2D game engine and editor\. You drive the EDITOR here\./);
    assert.deepEqual(Object.keys(client.getServerCapabilities()).sort(), ["resources", "tools"]);
    assert.ok(transport.sessionId && transport.sessionId.length === 36, "a session id of 36 characters");

    const { tools } = await client.listTools();
    const names = tools.map((tool) => tool.name);
    assert.deepEqual(names, [...names].sort(), "tools come sorted by name");
    assert.ok(names.includes("get_scene_path") && names.includes("open_project"), names.join(", "));
    // Every input schema compiles under a strict JSON Schema validator.
    const ajv = new Ajv({ strict: true });
    for (const tool of tools) {
        ajv.compile(tool.inputSchema);
    }

    const scene = await client.callTool({ name: "get_scene_path", arguments: {} });
    assert.equal(scene.isError, false);
    assert.match(textOf(scene), /^New Scene \d+ \(a new scene that has not been saved, so it has no file yet; /);
    const refused = await client.callTool({ name: "open_project", arguments: { filename: "/no/such/folder/" } });
    assert.equal(refused.isError, true);
    assert.equal(
        textOf(refused),
        "USER_ERROR: '/no/such/folder' is not a Tavrel project folder.\n" +
            "Why: A project folder holds a project file (.tvp), whatever its name; this one holds none (or does not exist).\n" +
            "Fix: Pass the absolute path of the project folder, or of the .tvp file inside it.",
    );
    const undeclared = await client.callTool({ name: "open_project", arguments: { folder: "/tmp" } });
    assert.equal(undeclared.isError, true);
    assert.match(textOf(undeclared), /^USER_ERROR: 'open_project' has no parameter 'folder'\.\n[^]*use one of: filename\.$/);
    await assert.rejects(client.callTool({ name: "no_such_tool", arguments: {} }), /Tool not found: no_such_tool/);

    // Closing the session: DELETE, after which its id names nothing.
    const sessionId = transport.sessionId;
    await transport.terminateSession();
    await client.close();
    const after = await fetch(`${base}/mcp`, {
        method: "POST",
        headers: { "Content-Type": "application/json", "Mcp-Session-Id": sessionId },
        body: JSON.stringify({ jsonrpc: "2.0", id: 9, method: "tools/list" }),
    });
    assert.equal(after.status, 404);
}

async function sseSession(base) {
    const transport = new SSEClientTransport(new URL(`${base}/sse`));
    const client = new Client({ name: "tavrel-sdk-sse-test", version: "1.0.0" });
    await client.connect(transport);
    assert.equal(client.getServerVersion().name, "Tavrel MCP Server");
    const { tools } = await client.listTools();
    assert.ok(tools.some((tool) => tool.name === "get_scene_path"));
    const scene = await client.callTool({ name: "get_scene_path", arguments: {} });
    assert.equal(scene.isError, false);
    assert.match(textOf(scene), /^New Scene \d+ \(a new scene that has not been saved, so it has no file yet; /);
    await client.close();
}

// open_project from inside a call: the call is answered, then the server restarts with the project.
async function openProjectRestartsAfterTheAnswer(base, projectFolder) {
    const transport = new StreamableHTTPClientTransport(new URL(`${base}/mcp`));
    const client = new Client({ name: "tavrel-sdk-open-test", version: "1.0.0" });
    await client.connect(transport);
    const before = textOf(await client.callTool({ name: "get_scene_path", arguments: {} }));
    const stopsBefore = stopsLogged();
    const opened = await client.callTool({ name: "open_project", arguments: { filename: `${projectFolder}/sample-game.TVP` } });
    assert.equal(opened.isError, false, JSON.stringify(opened));
    const port = new URL(base).port;
    assert.equal(textOf(opened), `OK. The project is open; its MCP server listens on port ${port} as this one does, but restarts with the project, so this session stops once this answer is sent: connect again to http://127.0.0.1:${port}/mcp (a new session) to go on.`);
    await client.close();
    // The old server still answers for a while after the answer: a ping now could reach it just before it
    // stops. Its stop is waited for first, then the new server.
    await waitForLog(() => stopsLogged() > stopsBefore, 60, "the old MCP server did not stop after open_project");
    await waitForServer(`${base}/mcp`, 60);
    const again = new Client({ name: "tavrel-sdk-open-test", version: "1.0.0" });
    await again.connect(new StreamableHTTPClientTransport(new URL(`${base}/mcp`)));
    const now = textOf(await again.callTool({ name: "get_scene_path", arguments: {} }));
    assert.match(now, /^New Scene \d+ \(a new scene that has not been saved, so it has no file yet; /);
    assert.notEqual(now, before, "the opened project starts a new scene");
    await again.close();
}

// curl -N sees the endpoint event and the first heartbeat. Run without blocking: a blocked event loop
// would miss the server closing idle connections and then reuse one of them.
function curlEventStream(base) {
    return new Promise((resolve) => {
        const curl = spawn("curl", ["-s", "-N", "--max-time", "7", `${base}/sse`], { stdio: ["ignore", "pipe", "ignore"] });
        let output = "";
        curl.stdout.on("data", (chunk) => (output += chunk.toString()));
        // curl ends with 28 (its time-out) by design.
        curl.on("exit", () => resolve(output));
    });
}

async function main() {
    const port = await freePort();
    fs.rmSync(workFolder, { recursive: true, force: true });
    const projectFolder = path.join(workFolder, "sample-game");
    fs.cpSync(sampleFolder, projectFolder, { recursive: true });
    execFileSync(switchPath, [path.join(projectFolder, "sample-game.tvp"), String(port)], { stdio: "inherit" });

    editor = spawn(editorPath, ["--headless", projectFolder], {
        env: { ...process.env, XDG_CONFIG_HOME: path.join(workFolder, "config"), SDL_AUDIODRIVER: "dummy" },
        stdio: ["ignore", "ignore", "pipe"],
    });
    editor.stderr.on("data", (chunk) => (editorLog += chunk.toString()));
    const exited = new Promise((resolve) => editor.on("exit", (code, signal) => resolve({ code, signal })));

    const base = `http://127.0.0.1:${port}`;
    await waitForServer(`${base}/mcp`, 120);
    await streamableSession(base, projectFolder);
    await sseSession(base);
    const sse = await curlEventStream(base);
    assert.match(sse, /^event: endpoint\r\ndata: \/message\?session_id=[0-9a-f-]{36}\r\n\r\n/, JSON.stringify(sse));
    assert.match(sse, /event: heartbeat\r\ndata: 0\r\n\r\n/, JSON.stringify(sse));
    const foreign = await fetch(`${base}/mcp`, {
        method: "POST",
        headers: { "Content-Type": "application/json", Origin: "https://example.com" },
        body: JSON.stringify({ jsonrpc: "2.0", id: 1, method: "ping" }),
    });
    assert.equal(foreign.status, 403, "a page of another origin is refused");
    await openProjectRestartsAfterTheAnswer(base, projectFolder);

    editor.kill("SIGTERM");
    const limit = setTimeout(() => fail("the editor did not end within 60 s of SIGTERM"), 60_000);
    const end = await exited;
    clearTimeout(limit);
    assert.equal(end.code, 0, `the editor ended with ${end.code} (${end.signal})`);
    assert.ok(editorLog.includes("MCP server stopped"), "the server stopped with the editor");
    assert.ok(!editorLog.includes("Failed to start server"), "the server started each time");
    editor = null;
    clearTimeout(overall);
    if (process.env.TVR_MCP_TEST_VERBOSE) {
        console.log(editorLog);
    }
    console.log("McpSdkTest: passed");
}

main().catch((error) => fail((error.stack || String(error)) + (error.cause ? `\ncause: ${error.cause.stack || error.cause}` : "")));
