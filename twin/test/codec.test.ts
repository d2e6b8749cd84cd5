// Formatting and parsing of values and templates, at every size the data formats know.

import { test } from "node:test";
import assert from "node:assert/strict";

import { TemplateMatcher, fillTemplate, fitText, formatValue, parseValue, shortestFloat32 } from "../src/codec";
import { topicMatches } from "../src/mqtt_side";

const text = (b: Buffer | undefined) => (b === undefined ? undefined : b.toString("utf8"));

test("INT is a signed little-endian integer of 1 to 8 bytes, both ways", () => {
  const cases: [number, string, string][] = [
    [1, "80", "-128"], [1, "7f", "127"], [1, "ff", "-1"],
    [2, "0080", "-32768"], [2, "ff7f", "32767"], [2, "3412", "4660"],
    [4, "00000080", "-2147483648"], [4, "ffffff7f", "2147483647"],
    [8, "0000000000000080", "-9223372036854775808"], [8, "ffffffffffffff7f", "9223372036854775807"],
    [3, "ffff7f", "8388607"],
  ];
  for (const [size, hex, shown] of cases) {
    assert.equal(text(formatValue("INT", Buffer.from(hex, "hex"))), shown, `${size} bytes ${hex}`);
    assert.equal(parseValue("INT", Buffer.from(shown), size).bytes?.toString("hex"), hex, `parse ${shown}`);
  }
  assert.equal(formatValue("INT", Buffer.alloc(9)), undefined);
});

test("INT out of range for its size, or not an integer, is refused", () => {
  const cases: [string, number][] = [["128", 1], ["-129", 1], ["65536", 2], ["2147483648", 4],
    ["9223372036854775808", 8], ["1.5", 2], ["12a", 2], ["", 2], ["0x10", 2]];
  for (const [value, size] of cases) {
    const parsed = parseValue("INT", Buffer.from(value), size);
    assert.equal(parsed.bytes, undefined, `${value} in ${size} bytes`);
    assert.ok(parsed.error);
  }
});

test("FLOAT is the shortest text that reads back the same value, 4 and 8 bytes", () => {
  const f32 = (v: number) => { const b = Buffer.alloc(4); b.writeFloatLE(v); return b; };
  const f64 = (v: number) => { const b = Buffer.alloc(8); b.writeDoubleLE(v); return b; };
  const cases: [Buffer, string][] = [[f32(0.1), "0.1"], [f32(1 / 3), "0.33333334"], [f32(-2.5), "-2.5"], [f32(1e30), "1e+30"],
    [f32(3.4028234663852886e38), "3.4028235e+38"], [f32(0), "0"],
    [f64(0.1), "0.1"], [f64(1 / 3), "0.3333333333333333"], [f64(-1e-300), "-1e-300"]];
  for (const [bytes, shown] of cases) {
    assert.equal(text(formatValue("FLOAT", bytes)), shown);
    const back = parseValue("FLOAT", Buffer.from(shown), bytes.length).bytes;
    assert.deepEqual(back, bytes, `${shown} reads back`);
  }
  assert.equal(shortestFloat32(Math.fround(16777217)), "16777216");
  assert.equal(formatValue("FLOAT", Buffer.alloc(2)), undefined);
  assert.ok(parseValue("FLOAT", Buffer.from("1e39"), 4).error, "past the 4-byte range");
  assert.ok(parseValue("FLOAT", Buffer.from("1e39"), 8).bytes);
  assert.ok(parseValue("FLOAT", Buffer.from("abc"), 4).error);
});

test("STRING stops at the first zero byte and is cut to its length without splitting a character", () => {
  assert.equal(text(formatValue("STRING", Buffer.from("ab\0cd"))), "ab");
  assert.equal(text(formatValue("STRING", Buffer.from("abcd"))), "abcd");
  assert.deepEqual(parseValue("STRING", Buffer.from("hi"), 4).bytes, Buffer.from("hi\0\0"));
  assert.deepEqual(fitText(Buffer.from("aé"), 2), Buffer.from("a\0"));
  assert.deepEqual(fitText(Buffer.from("aé"), 3), Buffer.from("aé"));
});

test("BASE64 carries the bytes as they are; too many bytes or bad text are refused", () => {
  assert.equal(text(formatValue("BASE64", Buffer.from([0, 1, 2, 255]))), "AAEC/w==");
  assert.deepEqual(parseValue("BASE64", Buffer.from("AAEC/w=="), 4).bytes, Buffer.from([0, 1, 2, 255]));
  assert.deepEqual(parseValue("BASE64", Buffer.from("AQ=="), 3).bytes, Buffer.from([1, 0, 0]));
  assert.ok(parseValue("BASE64", Buffer.from("AAEC/w=="), 3).error);
  assert.ok(parseValue("BASE64", Buffer.from("A*=="), 3).error);
});

test("templates: every $VALUE$ is replaced, other keywords stay; matching needs the literal text", () => {
  assert.equal(fillTemplate('{"v":$VALUE$,"t":"$TIME$"}', Buffer.from("12")).toString(), '{"v":12,"t":"$TIME$"}');
  assert.equal(fillTemplate("$VALUE$/$VALUE$", Buffer.from("x")).toString(), "x/x");
  const matcher = new TemplateMatcher('{"v":$VALUE$,"t":"$TIME$"}');
  assert.equal(matcher.match(Buffer.from('{"v":42,"t":"2026-01-01"}'))?.toString(), "42");
  assert.equal(matcher.match(Buffer.from('{"v":42}')), undefined);
  assert.equal(matcher.match(Buffer.from('{"w":42,"t":""}')), undefined);
  assert.equal(new TemplateMatcher("$VALUE$").match(Buffer.from("a.b(c)"))?.toString(), "a.b(c)");
  assert.equal(new TemplateMatcher("a.c=$VALUE$").match(Buffer.from("abc=1")), undefined, "a dot is literal");
  assert.equal(new TemplateMatcher("line1\n$VALUE$").match(Buffer.from("line1\nx"))?.toString(), "x");
  assert.equal(new TemplateMatcher("no keyword").hasValue, false);
});

test("topic filters: + is one level, # the rest", () => {
  const cases: [string, string, boolean][] = [["a/+/c", "a/b/c", true], ["a/+/c", "a/b/d", false], ["a/+", "a/b/c", false],
    ["a/#", "a", true], ["a/#", "a/b/c", true], ["#", "$SYS/x", false], ["a/b", "a/b", true]];
  for (const [filter, topic, matches] of cases) assert.equal(topicMatches(filter, topic), matches, `${filter} ${topic}`);
});
