// Runs the conformance suite unchanged on Node 20: the suite imports fs.globSync (Node 22 and later). Loaded
// with `node --import`, this file registers itself as a module hook that hands the suite's own modules an
// "fs" with globSync added (from the glob package); every other module gets the real fs. Only the suite's
// reports over result folders call it, never a scenario.
import { register } from "node:module";

const kShim = "tavrel-conformance:fs";

if (!process.env.TVR_CONFORMANCE_HOOKS) {
    process.env.TVR_CONFORMANCE_HOOKS = "1";
    register(import.meta.url);
}

export async function resolve(specifier, context, nextResolve) {
    const fromSuite = context.parentURL !== undefined && context.parentURL.includes("/@modelcontextprotocol/conformance/");
    if (fromSuite && (specifier === "fs" || specifier === "node:fs")) {
        return { url: kShim, shortCircuit: true };
    }
    return nextResolve(specifier, context);
}

export async function load(url, context, nextLoad) {
    if (url !== kShim) {
        return nextLoad(url, context);
    }
    const source = [
        'import fs from "node:fs";',
        'import { createRequire } from "node:module";',
        'export * from "node:fs";',
        "export default fs;",
        `const { globSync: glob } = createRequire(${JSON.stringify(import.meta.url)})("glob");`,
        "export const globSync = fs.globSync ?? ((pattern, options = {}) => glob(pattern, { cwd: options.cwd }));",
    ].join("\n");
    return { format: "module", source, shortCircuit: true };
}
