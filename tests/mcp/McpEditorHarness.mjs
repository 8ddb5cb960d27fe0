// A headless tavrel-editor on a fresh copy of the sample game, with the project's MCP server on at a free
// loopback port, and an SDK client session on its streamable endpoint. Shared by the SDK tests of the
// editor's tools.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import path from "node:path";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Runs a program to its end, as spawnSync does (status, signal, stdout, stderr), without blocking the event
// loop: while it is blocked the client neither ends its idle kept-alive connections in time nor sees the
// server end them, and its next call goes out on one the server has closed ("other side closed"). A program
// that runs longer than options.timeout milliseconds is killed.
// The answer to an identifier that names no object of the edited scene.
export function notFound(identifier) {
    return `USER_ERROR: Game object not found: ${identifier}\nFix: Read the open scene's objects and their persistent identifiers with get_game_object_list, and pass one as the decimal string it gives.`;
}

export function runProgram(file, args, options = {}) {
    const { timeout = 0, input, ...spawnOptions } = options;
    return new Promise((resolve) => {
        const child = spawn(file, args, { ...spawnOptions, stdio: [input === undefined ? "ignore" : "pipe", "pipe", "pipe"] });
        let stdout = "";
        let stderr = "";
        child.stdout.on("data", (chunk) => (stdout += chunk.toString()));
        child.stderr.on("data", (chunk) => (stderr += chunk.toString()));
        if (input !== undefined) {
            child.stdin.end(input);
        }
        const limit = timeout > 0 ? setTimeout(() => child.kill("SIGKILL"), timeout) : null;
        child.on("error", (error) => {
            clearTimeout(limit);
            resolve({ status: null, signal: null, stdout, stderr: stderr + String(error), error });
        });
        child.on("close", (status, signal) => {
            clearTimeout(limit);
            resolve({ status, signal, stdout, stderr });
        });
    });
}

// runProgram's output, or an error when the program did not end with 0.
export async function programOutput(file, args, options = {}) {
    const run = await runProgram(file, args, options);
    if (run.status !== 0) {
        throw new Error(`${path.basename(file)} ${args.join(" ")} ended with ${run.status ?? run.signal}: ${run.stderr}`);
    }
    return run.stdout;
}

export function freePort() {
    return new Promise((resolve, reject) => {
        const server = net.createServer();
        server.once("error", reject);
        server.listen(0, "127.0.0.1", () => {
            const { port } = server.address();
            server.close(() => resolve(port));
        });
    });
}

// Polls with a ping until the server at the endpoint answers (the editor starts its server once the project
// is open); false when it has not within the seconds given.
export async function serverAnswers(url, seconds) {
    const deadline = Date.now() + seconds * 1000;
    while (Date.now() < deadline) {
        try {
            const reply = await fetch(url, {
                method: "POST",
                headers: { "Content-Type": "application/json" },
                body: JSON.stringify({ jsonrpc: "2.0", id: 1, method: "ping" }),
            });
            // A ping without a session is refused (400) with a JSON-RPC error: the server is up.
            if (reply.status === 200 || (reply.status === 400 && (await reply.json()).jsonrpc === "2.0")) {
                return true;
            }
        } catch {
            // not listening yet
        }
        await sleep(100);
    }
    return false;
}

// A virtual X display (Xvfb) for a windowed editor, set as DISPLAY; the process to end with the test.
// Xvfb takes the first display number no other server holds and writes it once it listens: choosing a
// number by its lock file races with the window tests starting beside this one.
export async function startVirtualDisplay(size = "1280x900") {
    const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", `${size}x24`, "-nolisten", "tcp"], {
        stdio: ["ignore", "ignore", "ignore", "pipe"],
    });
    let written = "";
    xvfb.stdio[3].on("data", (chunk) => (written += chunk.toString()));
    const deadline = Date.now() + 30_000;
    while (!written.endsWith("\n")) {
        if (Date.now() > deadline) {
            xvfb.kill();
            throw new Error("the virtual display did not come up");
        }
        await sleep(50);
    }
    process.env.DISPLAY = `:${written.trim()}`;
    return xvfb;
}

export class EditorHarness {
    constructor(name, [editorPath, switchPath, sampleFolder, workFolder]) {
        this.name = name;
        this.editorPath = editorPath;
        this.switchPath = switchPath;
        this.sampleFolder = sampleFolder;
        this.workFolder = workFolder;
        this.projectFolder = path.join(workFolder, "sample-game");
        this.editor = null;
        this.log = "";
        // False: the editor opens its window (on the DISPLAY set, e.g. by startVirtualDisplay).
        this.headless = true;
    }

    fail(message) {
        console.error(`${this.name}: ${message}`);
        if (this.editor !== null) {
            this.editor.kill("SIGKILL");
        }
        console.error(this.log.split("\n").slice(-60).join("\n"));
        process.exit(1);
    }

    // Copies the sample game, switches its server on, starts the editor and waits until the server answers.
    async start() {
        const port = await freePort();
        fs.rmSync(this.workFolder, { recursive: true, force: true });
        fs.cpSync(this.sampleFolder, this.projectFolder, { recursive: true });
        execFileSync(this.switchPath, [path.join(this.projectFolder, "sample-game.tvp"), String(port)], { stdio: "inherit" });
        await this.launch(port, [this.projectFolder]);
    }

    // Starts the editor headless with these arguments and waits until the server at the port answers.
    async launch(port, editorArguments) {
        // The X11 and GLX libraries of a windowed editor keep allocations until exit that the sanitizer cannot
        // attribute.
        const windowed = this.headless ? {} : { ASAN_OPTIONS: `${process.env.ASAN_OPTIONS ? process.env.ASAN_OPTIONS + ":" : ""}detect_leaks=0` };
        this.editor = spawn(this.editorPath, [...(this.headless ? ["--headless"] : []), ...editorArguments], {
            env: { ...process.env, XDG_CONFIG_HOME: path.join(this.workFolder, "config"), SDL_AUDIODRIVER: "dummy", ...windowed },
            stdio: ["ignore", "ignore", "pipe"],
        });
        this.editor.stderr.on("data", (chunk) => (this.log += chunk.toString()));
        this.exited = new Promise((resolve) => this.editor.on("exit", (code, signal) => resolve({ code, signal })));
        this.base = `http://127.0.0.1:${port}`;
        await this.waitForServer(120);
    }

    async waitForServer(seconds) {
        if (!(await serverAnswers(`${this.base}/mcp`, seconds))) {
            this.fail(`no MCP server answered at ${this.base} within ${seconds} s`);
        }
    }

    async connect() {
        const client = new Client({ name: this.name, version: "1.0.0" });
        await client.connect(new StreamableHTTPClientTransport(new URL(`${this.base}/mcp`)));
        return client;
    }

    // SIGTERM, then the editor must end cleanly.
    async stop() {
        this.editor.kill("SIGTERM");
        const limit = setTimeout(() => this.fail("the editor did not end within 60 s of SIGTERM"), 60_000);
        const end = await this.exited;
        clearTimeout(limit);
        if (end.code !== 0) {
            this.fail(`the editor ended with ${end.code} (${end.signal})`);
        }
        this.editor = null;
    }
}

// The text of a tool result's only item.
export const textOf = (result) => result.content[0].text;
