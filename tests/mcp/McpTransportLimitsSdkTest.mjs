// What one client (or a crowd of connections) can do to the running editor's server without keeping the
// others out, through raw sockets and the official SDK client: idle event streams and idle sockets, a crowd
// trickling requests in (a flood of sessions is McpSessionBoundSdkTest's); and the HTTP edges (a header line
// too long, an unknown session, DELETE without a session, an empty Host, a large multipart body, an id past 64 bits),
// each answered with a JSON-RPC error; and a link in the project to a file outside it, neither listed nor
// read.
//
//   node McpTransportLimitsSdkTest.mjs <tavrel-editor> <tvr-mcp-project-switch> <sample game folder> <work folder>
import assert from "node:assert/strict";
import fs from "node:fs";
import net from "node:net";
import path from "node:path";
import { runEditorTest, sleep } from "./McpEditorProcess.mjs";

const [editorPath, switchPath, sampleFolder, workFolder] = process.argv.slice(2);
const name = "McpTransportLimitsSdkTest";
let session = null;
// Idle connections would otherwise be closed after 5 s: long enough here that only the server's room-making
// can have closed them.
process.env.TVR_MCP_CONNECTION_IDLE_SECONDS = "120";

const port = () => Number(new URL(session.harness.base).port);

// Waits until the condition holds, polling; false when the seconds pass first.
async function until(condition, seconds) {
    const deadline = Date.now() + seconds * 1000;
    while (!condition()) {
        if (Date.now() > deadline) {
            return false;
        }
        await sleep(20);
    }
    return true;
}

// A raw connection that keeps what it reads and whether the server has closed it.
function connection(text = "") {
    const socket = net.connect(port(), "127.0.0.1");
    const record = { socket, answer: "", closed: false, connected: false };
    socket.on("connect", () => {
        record.connected = true;
        if (text) {
            socket.write(text);
        }
    });
    socket.on("data", (chunk) => (record.answer += chunk.toString("latin1")));
    socket.on("close", () => (record.closed = true));
    socket.on("error", () => {});
    return record;
}

// Writes the text and reads until the server closes (or the seconds pass).
async function exchange(text, seconds = 20, writeMore = null) {
    const record = connection(text);
    if (writeMore) {
        record.socket.on("connect", () => writeMore(record));
    }
    await until(() => record.closed, seconds);
    record.socket.destroy();
    return record;
}

// The JSON-RPC error of an answer holding one response.
function errorOf(answer) {
    const body = answer.slice(answer.indexOf("\r\n\r\n") + 4);
    const json = JSON.parse(body);
    assert.equal(json.jsonrpc, "2.0", body);
    return json;
}

// Sends the head and a body of the size, all of it, and only then reads the answer; the error a write met,
// if any.
function sendAllThenRead(head, size) {
    return new Promise((resolve) => {
        const socket = net.connect(port(), "127.0.0.1");
        let answer = "";
        let error = null;
        const timer = setTimeout(() => socket.destroy(), 30_000);
        socket.on("error", (e) => (error = error ?? e.code));
        socket.on("close", () => {
            clearTimeout(timer);
            resolve({ answer, error });
        });
        socket.on("connect", () => {
            socket.write(`${head}Content-Length: ${size}\r\n\r\n`);
            const chunk = Buffer.alloc(1 << 16, 0x61);
            let sent = 0;
            const more = () => {
                while (sent < size) {
                    sent += chunk.length;
                    if (!socket.write(chunk)) {
                        socket.once("drain", more);
                        return;
                    }
                }
                socket.write(Buffer.alloc(0), () => socket.on("data", (data) => (answer += data.toString("latin1"))));
            };
            more();
        });
    });
}

async function post(pathName, body, headers = {}) {
    const reply = await fetch(`${session.harness.base}${pathName}`, {
        method: "POST",
        headers: { "Content-Type": "application/json", Accept: "application/json, text/event-stream", ...headers },
        body,
    });
    return { status: reply.status, text: await reply.text() };
}

const call = () => session.client.callTool({ name: "get_play_state", arguments: {} });

// The SDK client's calls reuse a kept-alive connection, which the server may close as idle to make room for
// new ones (as it must beside hundreds of others) just as a call goes out on it: the request never reached the
// server, and an HTTP client sends it again on a new connection, once. Any other failure is the server's.
let keepAliveRetries = 0;
async function callOverAClosedKeepAlive() {
    try {
        return await call();
    } catch (error) {
        const code = error?.cause?.code ?? "";
        if (!["UND_ERR_SOCKET", "ECONNRESET", "EPIPE"].includes(code)) {
            throw error;
        }
        ++keepAliveRetries;
        return await call();
    }
}

// A client that never used the server before: connects and calls a tool.
async function newClientServed() {
    const begin = performance.now();
    const client = await session.harness.connect();
    assert.equal((await client.callTool({ name: "get_play_state", arguments: {} })).isError, false);
    await client.close();
    return performance.now() - begin;
}

async function idleStreams() {
    const request = `GET /sse HTTP/1.1\r\nHost: 127.0.0.1:${port()}\r\n\r\n`;
    const streams = Array.from({ length: 300 }, () => connection(request));
    // Each stream was answered, or refused past the bound (streams only just opened are not closed for
    // newer ones), saying why.
    assert.ok(await until(() => streams.every((s) => s.closed || s.answer.includes("event: endpoint") || s.answer.includes("HTTP/1.1 503")), 120), "every stream answered");
    const refused = streams.filter((s) => s.answer.includes("HTTP/1.1 503"));
    assert.ok(refused.every((s) => s.answer.includes("sessions are open and each was used within")), refused[0]?.answer);
    const open = streams.filter((s) => !s.closed && s.answer.includes("event: endpoint")).length;
    // Once left alone for the server's grace (3 s), the streams make room for a new client (before the
    // client in use, which called since they opened).
    assert.equal((await call()).isError, false);
    await sleep(3200);
    const took = await newClientServed();
    console.log(`${name}: 300 event streams: ${open} kept open; a new client served in ${took.toFixed(0)} ms`);
    assert.ok(open <= 64, `${open} streams open`);
    assert.equal((await call()).isError, false, "the client in use keeps its session");
    streams.forEach((s) => s.socket.destroy());
}

async function idleSockets() {
    const sockets = Array.from({ length: 300 }, () => connection());
    assert.ok(await until(() => sockets.every((s) => s.connected || s.closed), 60));
    // The server has taken them all once it closed those past its bound (the client's own kept-alive
    // connections may go first).
    assert.ok(await until(() => sockets.filter((s) => s.closed).length >= 300 - 256 - 4, 60), "the server closed some to make room");
    const took = await newClientServed();
    const open = sockets.filter((s) => !s.closed).length;
    console.log(`${name}: 300 idle sockets: a new client served in ${took.toFixed(0)} ms with ${open} still open`);
    assert.ok(open >= 200, `${open} idle sockets were still open: the client was served while they waited`);
    assert.ok(!sockets.some((s) => s.answer.includes("HTTP/1.1 503")), "none was refused");
    sockets.forEach((s) => s.socket.destroy());
}

// 300 connections that each trickle a request head in, a byte every quarter second (never a stall), and
// connect again whenever closed: a client beside them is served every time.
async function drippingConnections() {
    let running = true;
    let reconnects = 0;
    const head = `POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:${port()}\r\nContent-Type: application/json\r\nX-Pad: ${"a".repeat(4000)}`;
    const drip = () => {
        const record = connection();
        let at = 0;
        const timer = setInterval(() => {
            if (record.connected && !record.closed) {
                record.socket.write(head[at++ % head.length]);
            }
        }, 250);
        record.socket.on("close", () => {
            clearInterval(timer);
            if (running) {
                ++reconnects;
                setTimeout(drip, 20);
            }
        });
        return record;
    };
    const drippers = Array.from({ length: 300 }, drip);
    await until(() => drippers.every((d) => d.connected || d.closed), 60);
    // Each request on a connection of its own (as a client without keep-alive makes them), and the SDK
    // client's calls between them.
    const ping = '{"jsonrpc":"2.0","id":1,"method":"ping"}';
    const request = `POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:${port()}\r\nContent-Type: application/json\r\n` +
        `Mcp-Session-Id: ${session.client.transport.sessionId}\r\nContent-Length: ${ping.length}\r\nConnection: close\r\n\r\n${ping}`;
    const times = [];
    let failures = 0;
    for (let i = 0; i < 100; ++i) {
        const begin = performance.now();
        try {
            if (i % 5 === 0) {
                assert.equal((await callOverAClosedKeepAlive()).isError, false);
            } else {
                const answer = (await exchange(request, 20)).answer;
                assert.match(answer, /^HTTP\/1\.1 200 /, answer.slice(0, 200));
            }
        } catch (error) {
            ++failures;
            console.log(`${name}: request ${i} failed: ${error.message} ${error?.cause?.code ?? ""} ${error?.cause?.message ?? ""}`);
        }
        times.push(performance.now() - begin);
    }
    running = false;
    drippers.forEach((d) => d.socket.destroy());
    times.sort((a, b) => a - b);
    console.log(`${name}: beside 300 dripping connections (${reconnects} reconnects): 100 requests, ${failures} failed (${keepAliveRetries} sent again after their kept-alive connection was closed as idle), p50 ${times[50].toFixed(1)} ms, max ${times[99].toFixed(1)} ms`);
    assert.equal(failures, 0);
}

// Sessions opened and never closed: up to the count (or as many as about a minute allows on a busy
// machine, thousands at the least), each initialize pipelined on a connection of a thousand.
async function httpEdges() {
    const host = `Host: 127.0.0.1:${port()}\r\n`;
    const ping = '{"jsonrpc":"2.0","id":1,"method":"ping"}';
    const good = `POST /mcp HTTP/1.1\r\n${host}Content-Type: application/json\r\nContent-Length: ${ping.length}\r\nConnection: close\r\n\r\n${ping}`;

    // A header line too long: 431, and the connection closed (the request after it is never read).
    const long = await exchange(`POST /mcp HTTP/1.1\r\n${host}X-Long: ${"a".repeat(9000)}\r\n\r\n${good}`);
    assert.ok(long.closed);
    assert.match(long.answer, /^HTTP\/1\.1 431 /, long.answer.slice(0, 200));
    assert.equal(long.answer.split("HTTP/1.1 ").length, 2, long.answer);
    assert.equal(errorOf(long.answer).error.code, -32600);

    // An unknown session: 404 with a JSON-RPC error, on either transport; DELETE without a session: 400.
    for (const [pathName, headers] of [["/mcp", { "Mcp-Session-Id": "gone" }], ["/message?session_id=gone", {}]]) {
        const reply = await post(pathName, ping, headers);
        assert.equal(reply.status, 404, pathName);
        assert.deepEqual(JSON.parse(reply.text).error.code, -32001, reply.text);
        assert.equal(JSON.parse(reply.text).id, 1);
    }
    const deleted = async (headers) => {
        const reply = await fetch(`${session.harness.base}/mcp`, { method: "DELETE", headers });
        return { status: reply.status, json: JSON.parse(await reply.text()) };
    };
    const unnamed = await deleted({});
    assert.equal(unnamed.status, 400);
    assert.equal(unnamed.json.error.code, -32600);
    assert.match(unnamed.json.error.message, /Mcp-Session-Id header is required/);
    const unknown = await deleted({ "Mcp-Session-Id": "gone" });
    assert.equal(unknown.status, 404);
    assert.equal(unknown.json.error.code, -32001);

    // An empty Host, or one that is not this machine's: refused, whatever the request.
    for (const [line, status] of [["Host:\r\n", 400], ["Host: tavrel.example\r\n", 403]]) {
        const refused = await exchange(`POST /mcp HTTP/1.1\r\n${line}Content-Type: application/json\r\nContent-Length: ${ping.length}\r\n\r\n${ping}`);
        assert.match(refused.answer, new RegExp(`^HTTP/1\\.1 ${status} `), refused.answer.slice(0, 200));
        assert.ok(errorOf(refused.answer).error.message.includes("Host"), refused.answer);
    }

    // A large multipart body: 415 before the body is read, and a client that sends all of it before it reads
    // anything (as most do) gets the answer, not a reset connection.
    const multipart = await sendAllThenRead(`POST /mcp HTTP/1.1\r\n${host}Content-Type: multipart/form-data; boundary=b\r\n`, 12 << 20);
    assert.equal(multipart.error, null, "the body was sent whole");
    assert.match(multipart.answer, /^HTTP\/1\.1 415 /, multipart.answer.slice(0, 200));
    assert.match(errorOf(multipart.answer).error.message, /must be application\/json/);

    // Ids past 64 bits would come back as another number: refused; the largest that fit are echoed exactly.
    const sessionId = session.client.transport.sessionId;
    for (const [id, status] of [["99999999999999999999", 400], ["18446744073709551615", 200], ["-9223372036854775808", 200]]) {
        const reply = await post("/mcp", `{"jsonrpc":"2.0","id":${id},"method":"ping"}`, { "Mcp-Session-Id": sessionId });
        assert.equal(reply.status, status, reply.text);
        assert.ok(reply.text.startsWith(status === 200 ? `{"jsonrpc":"2.0","id":${id},` : '{"jsonrpc":"2.0","id":null,"error":{"code":-32600'), reply.text);
    }
}

// Links in the project: to a file inside it they are project files; to a file outside they are neither
// listed nor read, and no tool takes their path.
async function linksOutOfTheProject() {
    const outside = path.join(workFolder, "outside");
    fs.mkdirSync(outside, { recursive: true });
    fs.writeFileSync(path.join(outside, "secret.txt"), "secret");
    fs.copyFileSync(path.join(session.projectFolder, "key.png"), path.join(outside, "secret.png"));
    fs.symlinkSync(path.join(outside, "secret.txt"), path.join(session.projectFolder, "Secret.txt"));
    fs.symlinkSync(path.join(outside, "secret.png"), path.join(session.projectFolder, "Secret.png"));
    fs.symlinkSync("Keeper.txt", path.join(session.projectFolder, "Keeper Link.txt"));
    // The project tree picks the new entries up within a few frames.
    let listed = [];
    for (let i = 0; i < 100 && !listed.some((resource) => resource.name === "Keeper Link.txt"); ++i) {
        listed = (await session.client.listResources()).resources;
        await sleep(100);
    }
    assert.ok(listed.some((resource) => resource.name === "Keeper Link.txt"), "a link inside the project is listed");
    assert.ok(!listed.some((resource) => resource.name.startsWith("Secret")), "a link out of the project is not listed");
    const keeper = (await session.client.readResource({ uri: "file:///Keeper%20Link.txt" })).contents[0];
    assert.equal(keeper.text, fs.readFileSync(path.join(session.projectFolder, "Keeper.txt"), "utf8"));
    for (const uri of ["file:///Secret.txt", "Secret.png"]) {
        await assert.rejects(session.client.readResource({ uri }), (e) => e.message.includes(`Resource not found: ${uri}`), uri);
    }
    const files = JSON.parse((await session.client.callTool({ name: "get_project_files", arguments: { glob: "Secret*" } })).content[0].text);
    assert.equal(files.totalMatches, 0, JSON.stringify(files));
    const added = await session.client.callTool({ name: "add_to_scene", arguments: { items: [{ type: "image", path: "Secret.png" }] } });
    assert.equal(added.isError, true, added.content[0].text);
    assert.match(added.content[0].text, /outside the project/);
}

await runEditorTest({ name, editorPath, switchPath, sampleFolder, workFolder }, async (started) => {
    session = started;
    await httpEdges();
    await linksOutOfTheProject();
    await idleSockets();
    await idleStreams();
    await drippingConnections();
    assert.equal((await call()).isError, false);
});
