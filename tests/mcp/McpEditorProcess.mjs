// The tool tests' form of the editor harness (McpEditorHarness.mjs): one call starts the editor on a copy of
// the sample game and connects an SDK client; `fail(message)` ends the test with the editor's log.
import { EditorHarness } from "./McpEditorHarness.mjs";

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// windowed: the editor opens its window on the DISPLAY set (startVirtualDisplay) instead of running headless.
export async function startEditor({ name, editorPath, switchPath, sampleFolder, workFolder, windowed = false }) {
    const harness = new EditorHarness(name, [editorPath, switchPath, sampleFolder, workFolder]);
    harness.headless = !windowed;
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

// Runs a test's steps against an editor of its own: starts it, runs the steps with the session, ends the
// editor cleanly and says "ok"; any failure (or 280 s passing) ends the test with the editor's log.
export async function runEditorTest(options, steps) {
    let session = null;
    const overall = setTimeout(() => (session ? session.fail("took longer than 280 s") : process.exit(1)), 280_000);
    try {
        session = await startEditor(options);
        await steps(session);
        await stopEditor(session);
        clearTimeout(overall);
        console.log(`${options.name}: ok`);
    } catch (error) {
        session ? session.fail(error.stack) : console.error(error);
        process.exit(1);
    }
}
