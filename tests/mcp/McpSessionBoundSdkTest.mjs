// The session bound as SDK clients meet it on the running editor: agents that call once and close without
// DELETE (as the SDK's close() does) make room for the next clients, all of them served; and a flood of
// bare initialize beside a client that keeps calling neither closes that client nor opens sessions only to
// drop them (each initialize gets a session or a refusal saying why).
//
//   node McpSessionBoundSdkTest.mjs <tavrel-editor> <tvr-mcp-project-switch> <sample game folder> <work folder>
import assert from "node:assert/strict";
import net from "node:net";
import { runEditorTest, sleep } from "./McpEditorProcess.mjs";

const [editorPath, switchPath, sampleFolder, workFolder] = process.argv.slice(2);
const name = "McpSessionBoundSdkTest";
// The server's bound and the time a session must have been left alone before it may make room.
const kMaxSessions = 64;
const kGraceMs = 3000;
let session = null;

const call = (client) => client.callTool({ name: "get_play_state", arguments: {} });

// Connects, calls once and closes without DELETE; the time of the call's answer.
async function agent() {
    const client = await session.harness.connect();
    assert.equal((await call(client)).isError, false);
    const answered = Date.now();
    await client.close();
    return answered;
}

async function agentsThatCloseWithoutDelete() {
    // The test's own client is in use too: with it, the bound is full.
    let lastAnswer = 0;
    for (let wave = 0; wave < (kMaxSessions - 1) / 9; ++wave) {
        const count = Math.min(9, kMaxSessions - 1 - wave * 9);
        const times = await Promise.all(Array.from({ length: count }, agent));
        lastAnswer = Math.max(lastAnswer, ...times);
        assert.equal((await call(session.client)).isError, false);
    }
    // The agents have been left alone long enough to make room; the test's client keeps calling.
    await sleep(Math.max(0, lastAnswer + kGraceMs + 200 - Date.now()));
    assert.equal((await call(session.client)).isError, false);
    const results = await Promise.allSettled(Array.from({ length: 8 }, agent));
    const failed = results.filter((result) => result.status === "rejected").map((result) => String(result.reason));
    assert.deepEqual(failed, [], "8 clients connecting at once after 63 that closed without DELETE");
    assert.equal((await call(session.client)).isError, false);
}

// Bare initialize pipelined on raw connections for the seconds given, while the test's client calls every
// 250 ms; every call must be answered.
async function floodBesideAWorkingClient(seconds) {
    const port = Number(new URL(session.harness.base).port);
    const body = JSON.stringify({ jsonrpc: "2.0", id: 1, method: "initialize", params: { protocolVersion: "2025-06-18", capabilities: {}, clientInfo: { name, version: "1" } } });
    const one = `POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nContent-Type: application/json\r\nContent-Length: ${body.length}\r\n\r\n${body}`;
    const last = one.replace("\r\n\r\n", "\r\nConnection: close\r\n\r\n");
    const end = Date.now() + seconds * 1000;
    const answers = { accepted: 0, refused: 0, other: [] };
    const burst = () =>
        new Promise((resolve) => {
            let text = "";
            const socket = net.connect(port, "127.0.0.1", () => socket.write(one.repeat(199) + last));
            socket.on("data", (chunk) => (text += chunk.toString("latin1")));
            socket.on("error", () => {});
            socket.on("close", () => {
                for (const answer of text.split(/(?=HTTP\/1\.1 )/).filter((part) => part.startsWith("HTTP/1.1 "))) {
                    if (answer.startsWith("HTTP/1.1 200") && /^Mcp-Session-Id: \S+\r$/im.test(answer)) {
                        ++answers.accepted;
                    } else if (answer.startsWith("HTTP/1.1 503") && answer.includes('"code":-32000') && answer.includes("sessions are open")) {
                        ++answers.refused;
                    } else {
                        answers.other.push(answer.slice(0, 200));
                    }
                }
                resolve();
            });
        });
    const flooding = Promise.all(
        Array.from({ length: 2 }, async () => {
            while (Date.now() < end) {
                await burst();
            }
        }),
    );
    let calls = 0;
    while (Date.now() < end) {
        assert.equal((await call(session.client)).isError, false, `call ${calls} beside the flood`);
        ++calls;
        await sleep(250);
    }
    await flooding;
    console.log(`${name}: ${seconds} s of bare initialize: ${answers.accepted} sessions, ${answers.refused} refused, beside ${calls} calls`);
    assert.deepEqual(answers.other, []);
    assert.ok(answers.refused > 0, "the flood met the bound");
    assert.equal((await call(session.client)).isError, false);
}

await runEditorTest({ name, editorPath, switchPath, sampleFolder, workFolder }, async (started) => {
    session = started;
    await agentsThatCloseWithoutDelete();
    await floodBesideAWorkingClient(2 * kGraceMs / 1000 + 1);
});
