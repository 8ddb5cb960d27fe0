// MCP tools/call latency against a windowed tavrel-editor that sleeps while idle, through the official SDK's
// client on the streamable endpoint (scripts/measure-mcp starts it on a virtual display):
//   idle:        one client, each call after a pause long enough for the editor to have gone back to sleep
//                (its hand-off must wake the main loop at once);
//   one client:  calls back to back, the editor awake from the call before;
//   8 x 1000:    eight clients at once, each making its calls one after another.
// Each prints p50, p99, p99.9 and the slowest call in milliseconds. MCP_LATENCY_HEADLESS=1 runs the editor
// headless instead, drawing every frame as fast as it can: the same calls beside an editor that never sleeps.
//   node McpLatency.mjs EDITOR MCP_SWITCH SAMPLE_FOLDER WORK_FOLDER [IDLE_CALLS] [CLIENTS] [CALLS]
import { freePort, serverAnswers } from "../../tests/mcp/McpEditorHarness.mjs";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

const [editorPath, switchPath, sampleFolder, workFolder, idleArg, clientsArg, callsArg] = process.argv.slice(2);
if (!workFolder) {
    console.error("usage: node McpLatency.mjs EDITOR MCP_SWITCH SAMPLE_FOLDER WORK_FOLDER [IDLE_CALLS] [CLIENTS] [CALLS]");
    process.exit(2);
}
const idleCalls = Number(idleArg ?? 200);
const clientCount = Number(clientsArg ?? 8);
const callsEach = Number(callsArg ?? 1000);
// Longer than the editor's settle frames after a call (three at the display's rate) and its pacing.
const idlePauseMs = 150;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const project = path.join(workFolder, "sample-game");
fs.rmSync(workFolder, { recursive: true, force: true });
fs.cpSync(sampleFolder, project, { recursive: true });
const port = await freePort();
execFileSync(switchPath, [path.join(project, "sample-game.tvp"), String(port)], { stdio: "inherit" });
const headless = process.env.MCP_LATENCY_HEADLESS === "1";
const editor = spawn(editorPath, [...(headless ? ["--headless"] : []), project], {
    env: { ...process.env, XDG_CONFIG_HOME: path.join(workFolder, "config"), SDL_AUDIODRIVER: "dummy" },
    stdio: ["ignore", "ignore", "pipe"],
});
let log = "";
editor.stderr.on("data", (chunk) => (log += chunk.toString()));
const fail = (message) => {
    console.error(`McpLatency: ${message}\n${log.split("\n").slice(-30).join("\n")}`);
    editor.kill("SIGKILL");
    process.exit(1);
};
const url = new URL(`http://127.0.0.1:${port}/mcp`);
if (!(await serverAnswers(url.href, 120))) {
    fail("no MCP server answered within 120 s");
}
const connect = async () => {
    const client = new Client({ name: "mcp-latency", version: "1.0.0" });
    await client.connect(new StreamableHTTPClientTransport(url));
    return client;
};
const timedCall = async (client, times) => {
    const begin = performance.now();
    const result = await client.callTool({ name: "get_play_state", arguments: {} });
    times.push(performance.now() - begin);
    if (result.isError) {
        fail(`get_play_state failed: ${result.content[0].text}`);
    }
};
const report = (name, times) => {
    times.sort((a, b) => a - b);
    const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))].toFixed(2);
    console.log(`${name.padEnd(28)} ${String(times.length).padStart(5)} calls: p50 ${at(0.5)} ms, p99 ${at(0.99)} ms, ` +
        `p99.9 ${at(0.999)} ms, max ${at(1)} ms`);
};

const first = await connect();
// The project's thumbnails and start-up work done: the editor asleep before anything is timed.
for (let i = 0; i < 20; ++i) {
    await timedCall(first, []);
}
await sleep(3000);

const idle = [];
for (let i = 0; i < idleCalls; ++i) {
    await sleep(idlePauseMs);
    await timedCall(first, idle);
}
report("idle, one client", idle);

const backToBack = [];
for (let i = 0; i < idleCalls; ++i) {
    await timedCall(first, backToBack);
}
report("one client, back to back", backToBack);

const others = await Promise.all(Array.from({ length: clientCount - 1 }, connect));
const all = [first, ...others];
const concurrent = [];
await Promise.all(all.map(async (client) => {
    for (let i = 0; i < callsEach; ++i) {
        await timedCall(client, concurrent);
    }
}));
report(`${clientCount} clients x ${callsEach}`, concurrent);

await Promise.all(all.map((client) => client.close()));
editor.kill("SIGTERM");
const code = await new Promise((resolve) => editor.on("exit", (exitCode) => resolve(exitCode)));
if (code !== 0) {
    fail(`the editor ended with ${code}`);
}
