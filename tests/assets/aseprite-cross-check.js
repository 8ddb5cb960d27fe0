// Reads Aseprite files with the ase-parser package and compares what it finds with what the engine's
// reader makes of the same files (printed by tvr_aseprite_probe): canvas, colour depth, layers, frame
// durations, cels with their pixels, tags and palettes. The files are the probe's own fixtures (one per
// colour depth) and the indexed file that ships with ase-parser.
//   node aseprite-cross-check.js PROBE OUTPUT_DIR NODE_MODULES
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');

const [probe, outDir, nodeModules] = process.argv.slice(2);
const Aseprite = require(path.resolve(nodeModules, 'ase-parser'));
fs.mkdirSync(outDir, { recursive: true });
const shipped = path.join(nodeModules, 'ase-parser', 'indexed.aseprite');
const ours = JSON.parse(execFileSync(probe, ['dump', outDir, shipped], { maxBuffer: 64 << 20 }).toString());

let failures = 0;
function expect(file, what, actual, wanted) {
  if (JSON.stringify(actual) !== JSON.stringify(wanted)) {
    failures += 1;
    console.log(`${path.basename(file)}: ${what}: engine ${JSON.stringify(actual)}, ase-parser ${JSON.stringify(wanted)}`);
  }
}
const directions = ['Forward', 'Reverse', 'Ping-pong', 'Ping-pong Reverse'];

for (const doc of ours) {
  const ase = new Aseprite(fs.readFileSync(doc.file), path.basename(doc.file));
  ase.parse();
  expect(doc.file, 'read', doc.ok, true);
  expect(doc.file, 'size', [doc.width, doc.height], [ase.width, ase.height]);
  expect(doc.file, 'colour depth', doc.depth, ase.colorDepth);
  expect(doc.file, 'transparent index', doc.transparent, ase.paletteIndex);
  expect(doc.file, 'layer count', doc.layers.length, ase.layers.length);
  doc.layers.forEach((layer, i) => {
    const theirs = ase.layers[i] || {};
    expect(doc.file, `layer ${i}`, [layer.name, layer.type, layer.childLevel, layer.blendMode, layer.opacity],
           [theirs.name, theirs.type, theirs.layerChildLevel, theirs.blendMode, theirs.opacity]);
    expect(doc.file, `layer ${i} visible`, (layer.flags & 1) !== 0, !!(theirs.flags && theirs.flags.visible));
    expect(doc.file, `layer ${i} background`, (layer.flags & 8) !== 0, !!(theirs.flags && theirs.flags.background));
  });
  expect(doc.file, 'frame durations', doc.frames.map((f) => f.duration), ase.frames.map((f) => f.frameDuration));
  doc.frames.forEach((frame, i) => {
    const theirs = (ase.frames[i] || { cels: [] }).cels;
    expect(doc.file, `frame ${i} cel count`, frame.cels.length, theirs.length);
    frame.cels.forEach((cel, j) => {
      const t = theirs[j] || {};
      expect(doc.file, `frame ${i} cel ${j}`, [cel.layer, cel.x, cel.y, cel.opacity, cel.zIndex],
             [t.layerIndex, t.xpos, t.ypos, t.opacity, t.zIndex]);
      if (t.celType === 1) {
        // ase-parser copies the linked cel's pixels; the engine keeps the link.
        expect(doc.file, `frame ${i} cel ${j} link`, cel.linkedFrame, t.link);
      } else {
        expect(doc.file, `frame ${i} cel ${j} size`, [cel.width, cel.height, cel.linkedFrame], [t.w, t.h, -1]);
        expect(doc.file, `frame ${i} cel ${j} pixels`, cel.pixels, Buffer.from(t.rawCelData || []).toString('hex'));
      }
    });
  });
  expect(doc.file, 'tags', doc.tags.map((t) => [t.name, t.from, t.to, directions[t.direction], t.repeat]),
         ase.tags.map((t) => [t.name, t.from, t.to, t.animDirection, t.repeat]));
  if (ase.palette) {
    const colours = ase.palette.colors;
    const first = ase.palette.firstColor || 0;
    colours.forEach((c, k) => {
      if (c === undefined) {
        return;
      }
      // ase-parser lists a palette chunk's entries from its first index.
      const index = first + k;
      const packed = (c.red | (c.green << 8) | (c.blue << 16) | (c.alpha << 24)) >>> 0;
      expect(doc.file, `palette ${index}`, doc.palette[index], packed);
    });
  }
  if (doc.pivot !== null && ase.slices && ase.slices.length > 0) {
    const key = ase.slices[0].keys[0];
    expect(doc.file, 'pivot', doc.pivot, [key.x + key.pivot.x, key.y + key.pivot.y]);
  }
}

const checked = ours.map((d) => path.basename(d.file)).join(', ');
if (failures > 0) {
  console.log(`${failures} differences (${checked})`);
  process.exit(1);
}
console.log(`engine and ase-parser agree on ${checked}`);
