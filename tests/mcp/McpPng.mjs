// The pixels of an 8-bit RGB or RGBA PNG that is not interlaced (what the player and the screenshot tool
// write, and the sample's pictures are), for tests that measure pictures.
import assert from "node:assert/strict";
import zlib from "node:zlib";

// width, height and at(x, y): the pixel's red, green and blue.
export function decodePng(data, what = "the picture") {
    const width = data.readUInt32BE(16);
    const height = data.readUInt32BE(20);
    assert.ok(data[24] === 8 && (data[25] === 6 || data[25] === 2) && data[28] === 0, `${what} is not 8-bit RGB(A) without interlacing`);
    const channels = data[25] === 6 ? 4 : 3;
    const parts = [];
    for (let at = 8; at < data.length; ) {
        const length = data.readUInt32BE(at);
        if (data.toString("latin1", at + 4, at + 8) === "IDAT") {
            parts.push(data.subarray(at + 8, at + 8 + length));
        }
        at += 12 + length;
    }
    const raw = zlib.inflateSync(Buffer.concat(parts));
    const stride = width * channels;
    const pixels = Buffer.alloc(stride * height);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        for (let x = 0; x < stride; ++x) {
            const byte = raw[y * (stride + 1) + 1 + x];
            const left = x >= channels ? pixels[y * stride + x - channels] : 0;
            const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
            const corner = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
            const guess = left + up - corner;
            const near = [left, up, corner].map((value) => Math.abs(guess - value));
            const paeth = near[0] <= near[1] && near[0] <= near[2] ? left : near[1] <= near[2] ? up : corner;
            const add = [0, left, up, (left + up) >> 1, paeth][filter];
            pixels[y * stride + x] = (byte + add) & 0xff;
        }
    }
    const at = (x, y) => [...pixels.subarray((y * width + x) * channels, (y * width + x) * channels + 3)];
    return { width, height, at };
}

// The pixels whose colour differs by more than the tolerance in any channel, between two pictures of one size.
export function differingPixels(a, b, tolerance = 8) {
    assert.deepEqual([a.width, a.height], [b.width, b.height], "pictures of one size");
    let count = 0;
    for (let y = 0; y < a.height; ++y) {
        for (let x = 0; x < a.width; ++x) {
            const p = a.at(x, y);
            const q = b.at(x, y);
            count += p.some((value, i) => Math.abs(value - q[i]) > tolerance) ? 1 : 0;
        }
    }
    return count;
}
