// A headless tavrel-editor on a copy of the sample game whose MCP switch is on at a free loopback port, and
// an official SDK client connected to it over the streamable endpoint. Shared by the tool tests.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import path from "node:path";

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function freePort() {
    return new Promise((resolve, reject) => {
        const server = net.createServer();
        server.once("error", reject);
        server.listen(0, "127.0.0.1", () => {
            const { port } = server.address();
            server.close(() => resolve(port));
        });
    });
}

async function waitForServer(url, seconds) {
    const deadline = Date.now() + seconds * 1000;
    while (Date.now() < deadline) {
        try {
            const reply = await fetch(url, {
                method: "POST",
                headers: { "Content-Type": "application/json" },
                body: JSON.stringify({ jsonrpc: "2.0", id: 1, method: "ping" }),
            });
            if (reply.status === 200) {
                return true;
            }
        } catch {
            // not listening yet
        }
        await sleep(100);
    }
    return false;
}

// Starts the editor and connects; `fail(message)` ends the test (with the editor's log) on any failure.
export async function startEditor({ name, editorPath, switchPath, sampleFolder, workFolder }) {
    const port = await freePort();
    fs.rmSync(workFolder, { recursive: true, force: true });
    const projectFolder = path.join(workFolder, "sample-game");
    fs.cpSync(sampleFolder, projectFolder, { recursive: true });
    execFileSync(switchPath, [path.join(projectFolder, "sample-game.tvp"), String(port)], { stdio: "inherit" });
    const session = { projectFolder, log: "", process: null, client: null };
    session.process = spawn(editorPath, ["--headless", projectFolder], {
        env: { ...process.env, XDG_CONFIG_HOME: path.join(workFolder, "config"), SDL_AUDIODRIVER: "dummy" },
        stdio: ["ignore", "ignore", "pipe"],
    });
    session.process.stderr.on("data", (chunk) => (session.log += chunk.toString()));
    session.exited = new Promise((resolve) => session.process.on("exit", (code, signal) => resolve({ code, signal })));
    session.fail = (message) => {
        console.error(`${name}: ${message}`);
        session.process?.kill("SIGKILL");
        console.error(session.log.split("\n").slice(-60).join("\n"));
        process.exit(1);
    };
    const base = `http://127.0.0.1:${port}`;
    if (!(await waitForServer(`${base}/mcp`, 120))) {
        session.fail(`no MCP server answered at ${base}/mcp within 120 s`);
    }
    session.client = new Client({ name, version: "1.0.0" });
    await session.client.connect(new StreamableHTTPClientTransport(new URL(`${base}/mcp`)));
    return session;
}

// Closes the client and ends the editor with SIGTERM; the editor must end cleanly.
export async function stopEditor(session) {
    await session.client.close();
    session.process.kill("SIGTERM");
    const limit = setTimeout(() => session.fail("the editor did not end within 60 s of SIGTERM"), 60_000);
    const end = await session.exited;
    clearTimeout(limit);
    if (end.code !== 0) {
        session.fail(`the editor ended with ${end.code} (${end.signal})`);
    }
    session.process = null;
}
