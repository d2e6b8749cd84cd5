// The log's two streams and the lines libraries print, without a process of their own.

import { test } from "node:test";
import assert from "node:assert/strict";

import { Log } from "../src/log";

function capture(json: boolean) {
  const out: string[] = [];
  const errors: string[] = [];
  const log = new Log(json, (text) => out.push(text), (text) => errors.push(text));
  const lines = (chunks: string[]) => chunks.join("").split("\n").filter((line) => line !== "");
  return { log, out: () => lines(out), errors: () => lines(errors) };
}

test("errors go to standard error after what was logged before them, in both modes", () => {
  for (const json of [true, false]) {
    const { log, out, errors } = capture(json);
    log.event("starting", 1, "first");
    log.event("error", 0, "the model cannot be read");
    assert.equal(out().length, 1, "the line before the error has gone out already");
    assert.equal(errors().length, 1);
    assert.ok(errors()[0].includes("the model cannot be read"));
    if (json) assert.equal(JSON.parse(errors()[0]).event, "error");
    log.flush();
    assert.equal(out().length, 1);
  }
});

test("library lines become warnings without node-opcua's prefix; W27 is explained, its advice not passed on", () => {
  const { log, out } = capture(true);
  log.library("11:18:56.186Z :verify_pcks1                  :54    [NODE-OPCUA-W27] node version v20.20.2");
  log.library("\u001b[36m11:18:56.187Z :verify_pcks1 :55\u001b[0m      you need to use node flag " +
    "--security-revert=CVE-2023-46809 if you have issue with RSA PKCS#1 v1.5");
  log.library("12:00:00.000Z :some_file :10    something else happened");
  log.library("   ");
  log.flush();
  const lines = out().map((line) => JSON.parse(line));
  assert.deepEqual(lines.map((line) => [line.event, line.source]), [["warning", "library"], ["warning", "library"]]);
  assert.match(lines[0].text, /\[NODE-OPCUA-W27\].*CVE-2023-46809.*Basic256Sha256.*RSA-OAEP/);
  assert.equal(lines[1].text, "something else happened");
});
