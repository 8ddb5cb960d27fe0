// The official MCP conformance suite (@modelcontextprotocol/conformance, every scenario: --suite all) against
// a headless editor on a copy of the sample game. Every scenario that applies to this server must pass with
// no failed check. The others need what only the suite's reference server has (its fixture tools, prompts
// and test:// resources) or a capability this server does not claim; each is listed below with why, and must
// fail only for that reason, so that a real fault hidden behind one is still seen.
//
//   node McpConformanceTest.mjs <tavrel-editor> <tvr-mcp-project-switch> <sample game folder> <work folder>
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { EditorHarness } from "./McpEditorHarness.mjs";

const name = "McpConformanceTest";
const here = path.dirname(fileURLToPath(import.meta.url));
const suite = path.join(here, "..", "..", "node_modules", "@modelcontextprotocol", "conformance", "dist", "index.js");
const harness = new EditorHarness(name, process.argv.slice(2));
const overall = setTimeout(() => harness.fail("took longer than 280 s"), 280_000);

const fixtureTool = /Tool not found: (test_|json_schema_2020_12_tool)/;
const notClaimed = /Method not found: /;
// Why each scenario does not apply, and the failure text that shows it is that reason.
const notApplicable = {
    "logging-set-level": ["the server claims no 'logging' capability", notClaimed],
    "completion-complete": ["the server claims no 'completions' capability", notClaimed],
    "tools-call-simple-text": ["the reference server's fixture tool test_simple_text", fixtureTool],
    "tools-call-image": ["the reference server's fixture tool test_image_content", fixtureTool],
    "tools-call-audio": ["the reference server's fixture tool test_audio_content", fixtureTool],
    "tools-call-embedded-resource": ["the reference server's fixture tool test_embedded_resource", fixtureTool],
    "tools-call-mixed-content": ["the reference server's fixture tool test_multiple_content_types", fixtureTool],
    "tools-call-with-logging": ["a fixture tool that logs, and the 'logging' capability, not claimed", notClaimed],
    "tools-call-error": ["the reference server's fixture tool test_error_handling", fixtureTool],
    "tools-call-with-progress": ["the reference server's fixture tool test_tool_with_progress", fixtureTool],
    "tools-call-sampling": ["the reference server's fixture tool test_sampling (the server never asks for sampling)", fixtureTool],
    "tools-call-elicitation": ["the reference server's fixture tool test_elicitation (the server never elicits)", fixtureTool],
    "json-schema-2020-12": ["the reference server's fixture tool json_schema_2020_12_tool", /Tool 'json_schema_2020_12_tool' not found/],
    "elicitation-sep1034-defaults": ["the reference server's elicitation fixture tool", fixtureTool],
    "elicitation-sep1330-enums": ["the reference server's elicitation fixture tool", fixtureTool],
    "server-sse-polling": ["the fixture tool test_reconnection; tool calls are answered as JSON, not an event stream", null],
    "resources-read-text": ["the reference server's fixture resource test://static-text", /Resource not found: test:\/\//],
    "resources-read-binary": ["the reference server's fixture resource test://static-binary", /Resource not found: test:\/\//],
    "resources-templates-read": ["a resource template; the server offers none", /Resource not found: test:\/\//],
    "resources-subscribe": ["the server claims no resources 'subscribe' capability", notClaimed],
    "resources-unsubscribe": ["the server claims no resources 'subscribe' capability", notClaimed],
    "prompts-list": ["the server claims no 'prompts' capability", notClaimed],
    "prompts-get-simple": ["the server claims no 'prompts' capability", notClaimed],
    "prompts-get-with-args": ["the server claims no 'prompts' capability", notClaimed],
    "prompts-get-embedded-resource": ["the server claims no 'prompts' capability", notClaimed],
    "prompts-get-with-image": ["the server claims no 'prompts' capability", notClaimed],
};

// The suite with Node 20's missing fs.globSync supplied (conformance-node20.mjs); its output is read as it
// comes so that it never blocks.
function runSuite(url, outputFolder) {
    return new Promise((resolve) => {
        const child = spawn(
            process.execPath,
            ["--import", path.join(here, "conformance-node20.mjs"), suite, "server", "--url", url, "--suite", "all", "-o", outputFolder],
            { stdio: ["ignore", "pipe", "pipe"] },
        );
        let output = "";
        child.stdout.on("data", (chunk) => (output += chunk.toString()));
        child.stderr.on("data", (chunk) => (output += chunk.toString()));
        child.on("exit", (code) => resolve({ code, output }));
    });
}

// Scenario name -> its checks, from the per-scenario folders the suite writes ("server-<name>-<time>").
function readResults(outputFolder) {
    const results = new Map();
    for (const folder of fs.readdirSync(outputFolder)) {
        const match = folder.match(/^server-(.+)-\d{4}-\d\d-\d\dT/);
        const file = path.join(outputFolder, folder, "checks.json");
        if (match && fs.existsSync(file)) {
            results.set(match[1], JSON.parse(fs.readFileSync(file, "utf8")));
        }
    }
    return results;
}

try {
    await harness.start();
    const outputFolder = path.join(harness.workFolder, "conformance");
    const { output } = await runSuite(`${harness.base}/mcp`, outputFolder);
    const listed = [...output.matchAll(/=== Running scenario: (\S+) ===/g)].map((found) => found[1]);
    assert.ok(listed.length >= 30, `the suite ran its scenarios:\n${output.slice(-3000)}`);
    const results = readResults(outputFolder);
    const problems = [];
    const applicable = [];
    for (const scenario of listed) {
        const checks = results.get(scenario);
        if (checks === undefined) {
            problems.push(`${scenario}: no results written`);
            continue;
        }
        const failed = checks.filter((check) => check.status === "FAILURE");
        const reason = notApplicable[scenario];
        if (reason === undefined) {
            applicable.push(scenario);
            for (const check of failed) {
                problems.push(`${scenario}: ${check.id} failed: ${check.errorMessage ?? ""}`);
            }
            continue;
        }
        const [, expected] = reason;
        for (const check of failed) {
            if (expected === null || !expected.test(check.errorMessage ?? "")) {
                problems.push(`${scenario} (not applicable: ${reason[0]}) failed otherwise: ${check.id}: ${check.errorMessage ?? ""}`);
            }
        }
    }
    // A scenario named in the table that the suite no longer has would hide nothing, but says the table is stale.
    for (const scenario of Object.keys(notApplicable)) {
        if (!listed.includes(scenario)) {
            problems.push(`${scenario}: listed as not applicable but the suite has no such scenario`);
        }
    }
    assert.deepEqual(problems, [], problems.join("\n"));
    // The core of the protocol is among what applies: the handshake, ping, listing tools and resources, several
    // streams at once, and the refusal of rebinding hosts.
    for (const scenario of ["server-initialize", "ping", "tools-list", "resources-list", "server-sse-multiple-streams", "dns-rebinding-protection"]) {
        assert.ok(applicable.includes(scenario), `${scenario} ran and applies: ${applicable.join(", ")}`);
    }
    await harness.stop();
    clearTimeout(overall);
    console.log(`${name}: ${applicable.length} applicable scenarios passed (${applicable.join(", ")}); not applicable:`);
    for (const [scenario, [why]] of Object.entries(notApplicable)) {
        console.log(`  ${scenario}: ${why}`);
    }
} catch (error) {
    harness.fail(error.stack);
}
