// How the twin starts and ends: PKI folders that cannot be made, two twins on one fresh folder,
// standard output and standard error, and the address an IPv6 listener advertises.

import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "child_process";
import { mkdirSync, rmSync, writeFileSync } from "fs";
import { join } from "path";
import { OPCUACertificateManager, OPCUAClient } from "node-opcua";

import { ENTRY, LogLine, RunningTwin, ended, freePort, makeModel, sharedPki, tempDir, variable } from "./helpers";

const model = makeModel({ variables: [variable("Level", 3, 0, 2)] });

// The twin run to its end (at most `timeoutMs`): its exit code and both streams as lines.
async function runToEnd(args: string[], timeoutMs = 10000): Promise<{ code: number | null; out: string[]; err: string[] }> {
  const dir = tempDir();
  try {
    const modelFile = join(dir, "model.json");
    writeFileSync(modelFile, JSON.stringify(model));
    const child = spawn(process.execPath, [ENTRY, "--model", modelFile, ...args], { stdio: ["ignore", "pipe", "pipe"] });
    let out = "";
    let err = "";
    child.stdout.on("data", (chunk: Buffer) => (out += chunk.toString("utf8")));
    child.stderr.on("data", (chunk: Buffer) => (err += chunk.toString("utf8")));
    const code = await ended(child, undefined, "the twin", timeoutMs);
    const lines = (text: string) => text.split("\n").filter((line) => line !== "");
    return { code, out: lines(out), err: lines(err) };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

describe("a PKI folder that cannot be made ends the twin at once, naming the folder", { timeout: 60000 }, () => {
  const dir = tempDir();
  const file = join(dir, "a-file");
  writeFileSync(file, "");
  const cases: [string, string, boolean][] = [
    // what, --pki, --json
    ["a folder under /proc", "/proc/nope", true],
    ["two levels under /proc", "/proc/nope/pki", true],
    ["a folder under /proc, sentences", "/proc/nope", false],
    ["a folder under a file", join(file, "pki"), true],
  ];
  for (const [what, pki, json] of cases) {
    test(what, async () => {
      const started = Date.now();
      const run = await runToEnd(["--pki", pki, "--broker", "mqtt://127.0.0.1:1", ...(json ? ["--json"] : [])]);
      assert.equal(run.code, 1);
      assert.ok(Date.now() - started < 8000, `ended after ${Date.now() - started} ms`);
      assert.equal(run.err.length, 1, run.err.join("\n"));
      const text = json ? (JSON.parse(run.err[0]) as LogLine).text : run.err[0];
      assert.ok(text.includes(`the PKI folder ${pki} cannot be made`), text);
      if (json) assert.equal((JSON.parse(run.err[0]) as LogLine).event, "error");
      // Errors go to standard error only.
      assert.deepEqual(run.out.filter((line) => line.includes("error")), []);
    });
  }
  test("clean up", () => rmSync(dir, { recursive: true, force: true }));
});

test("two twins started at the same moment on a fresh PKI folder both start", { timeout: 180000 }, async () => {
  const dir = tempDir();
  const pki = join(dir, "program", "twin-pki");
  const twins = [new RunningTwin(), new RunningTwin()];
  try {
    const broker = `mqtt://127.0.0.1:${await freePort()}`;
    await Promise.all(twins.map((twin) => twin.start(model, broker, [], { pki, waitForMqtt: false, readyTimeoutMs: 150000 })));
    for (const twin of twins) assert.equal(twin.readyCount("opcua"), 1);
  } finally {
    for (const twin of twins) await twin.stop();
    rmSync(dir, { recursive: true, force: true });
  }
});

test("with --listen ::1 the endpoints are advertised with the address in brackets", { timeout: 120000 }, async () => {
  const twin = new RunningTwin();
  const dir = tempDir();
  mkdirSync(join(dir, "client-pki"));
  try {
    await twin.start(model, `mqtt://127.0.0.1:${await freePort()}`, ["--listen", "::1"], { waitForMqtt: false });
    const endpoint = `opc.tcp://[::1]:${twin.opcuaPort}`;
    assert.equal(twin.events("ready")[0].endpoint, endpoint);
    const client = OPCUAClient.create({
      endpointMustExist: false,
      connectionStrategy: { maxRetry: 1, initialDelay: 100, maxDelay: 200 },
      clientCertificateManager: new OPCUACertificateManager({ rootFolder: join(sharedPki(), "ipv6-client-pki"),
        automaticallyAcceptUnknownCertificate: true }),
    });
    await client.connect(endpoint);
    try {
      const endpoints = await client.getEndpoints();
      assert.ok(endpoints.length > 0);
      assert.deepEqual([...new Set(endpoints.map((e) => e.endpointUrl))], [endpoint]);
    } finally {
      await client.disconnect();
    }
  } finally {
    await twin.stop();
    rmSync(dir, { recursive: true, force: true });
  }
});
