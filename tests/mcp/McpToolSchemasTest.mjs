// Every tool the running editor lists has an input schema that a strict JSON Schema validator compiles.
//
//   node McpToolSchemasTest.mjs <tavrel-editor> <tvr-mcp-project-switch> <sample game folder> <work folder>
import Ajv from "ajv";
import assert from "node:assert/strict";
import { startEditor, stopEditor } from "./McpEditorProcess.mjs";

const [editorPath, switchPath, sampleFolder, workFolder] = process.argv.slice(2);
const name = "McpToolSchemasTest";
let session = null;
const overall = setTimeout(() => (session ? session.fail("took longer than 200 s") : process.exit(1)), 200_000);

async function main() {
    session = await startEditor({ name, editorPath, switchPath, sampleFolder, workFolder });
    const { tools } = await session.client.listTools();
    assert.ok(tools.length >= 28, `${tools.length} tools`);
    const ajv = new Ajv({ strict: true, allErrors: true });
    for (const tool of tools) {
        assert.equal(tool.inputSchema.type, "object", tool.name);
        try {
            ajv.compile(tool.inputSchema);
        } catch (error) {
            throw new Error(`${tool.name}: ${error.message}`);
        }
        for (const required of tool.inputSchema.required ?? []) {
            assert.ok(required in (tool.inputSchema.properties ?? {}), `${tool.name} requires undeclared ${required}`);
        }
    }
    await stopEditor(session);
    clearTimeout(overall);
    console.log(`${name}: passed (${tools.length} tools)`);
}

main().catch((error) => session.fail(error.stack || String(error)));
