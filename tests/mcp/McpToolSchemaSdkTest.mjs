// Every tool the running editor lists has an input schema that a strict JSON Schema validator compiles and
// that the server's own schema check (run when the server starts) did not complain about.
//
//   node McpToolSchemaSdkTest.mjs <tavrel-editor> <tvr-mcp-project-switch> <sample game folder> <work folder>
import Ajv from "ajv";
import assert from "node:assert/strict";
import { EditorHarness } from "./McpEditorHarness.mjs";

const harness = new EditorHarness("McpToolSchemaSdkTest", process.argv.slice(2));
const overall = setTimeout(() => harness.fail("the test took longer than 240 s"), 240_000);

async function main() {
    await harness.start();
    const client = await harness.connect();
    const { tools } = await client.listTools();
    assert.ok(tools.length > 2, `only ${tools.length} tools`);
    const ajv = new Ajv({ strict: true });
    for (const tool of tools) {
        assert.equal(tool.inputSchema.type, "object", tool.name);
        assert.ok(typeof tool.description === "string" && tool.description.length > 0, `${tool.name} has a description`);
        try {
            ajv.compile(tool.inputSchema);
        } catch (error) {
            harness.fail(`${tool.name}: ${error.message}\n${JSON.stringify(tool.inputSchema)}`);
        }
        for (const required of tool.inputSchema.required ?? []) {
            assert.ok(required in tool.inputSchema.properties, `${tool.name} requires the undeclared ${required}`);
        }
    }
    await client.close();
    await harness.stop();
    assert.ok(!/has an invalid input schema|has a non-object 'properties'/.test(harness.log), "the server's schema check passed");
    clearTimeout(overall);
    console.log(`McpToolSchemaSdkTest: passed (${tools.length} tools)`);
}

main().catch((error) => harness.fail(error.stack || String(error)));
