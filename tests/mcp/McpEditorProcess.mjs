// The tool tests' form of the editor harness (McpEditorHarness.mjs): one call starts the editor on a copy of
// the sample game and connects an SDK client; `fail(message)` ends the test with the editor's log.
import { EditorHarness } from "./McpEditorHarness.mjs";

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function startEditor({ name, editorPath, switchPath, sampleFolder, workFolder }) {
    const harness = new EditorHarness(name, [editorPath, switchPath, sampleFolder, workFolder]);
    await harness.start();
    const client = await harness.connect();
    return {
        harness,
        client,
        projectFolder: harness.projectFolder,
        get log() {
            return harness.log;
        },
        fail: (message) => harness.fail(message),
    };
}

// Closes the client and ends the editor with SIGTERM; the editor must end cleanly.
export async function stopEditor(session) {
    await session.client.close();
    await session.harness.stop();
}
