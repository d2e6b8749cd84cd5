// The twins of a fleet of different gateways in one process: each its own client ID on a real
// broker and its own configured OPC UA port.

import { test } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync } from "fs";
import { join } from "path";

import { twinPorts } from "../src/args";
import { fleetClientIds } from "../src/mqtt_side";
import { RunningTwin, delay, freePort, makeModel, publishRule, startBroker, variable } from "./helpers";

const device = (name: string, clientId: string, port: number) => ({
  ...makeModel({ clientId, deviceName: "Gateway", variables: [variable("Level", 3, 0, 2)],
    publish: [publishRule(`plant/${name}/level`, "INT", 0, 2)] }),
  fleet_device: name,
  opcua: { port, variables: [variable("Level", 3, 0, 2)] },
});

test("client IDs of a fleet: empty ones are named by their device, none repeats", () => {
  const cases: [string, [string, string][], string[]][] = [
    ["empty IDs", [["line1", ""], ["line2", ""]], ["line1-cfr117-twin", "line2-cfr117-twin"]],
    ["configured IDs", [["line1", "gw-a"], ["line2", "gw-b"]], ["gw-a-cfr117-twin", "gw-b-cfr117-twin"]],
    ["one ID twice", [["line1", "gw"], ["line2", "gw"]], ["gw-cfr117-twin", "gw-cfr117-twin-2"]],
  ];
  for (const [what, devices, ids] of cases) {
    assert.deepEqual(fleetClientIds(devices.map(([name, id]) => device(name, id, 4840))), ids, what);
  }
});

test("OPC UA ports of a fleet: the configured ones, or counting up from --opcua-port; a shared one is refused", () => {
  const fleet = [device("line1", "", 4841), device("line2", "", 4842)];
  assert.deepEqual(twinPorts(fleet, 2), [4841, 4842]);
  assert.deepEqual(twinPorts(fleet, 2, 5000), [5000, 5001]);
  assert.throws(() => twinPorts([device("line1", "", 4840), device("line2", "", 4840)], 2),
    /"line1" and "line2" both have OPC UA port 4840; give --opcua-port N/);
  const copies = [makeModel({})];
  assert.deepEqual(twinPorts(copies, 3, 6000), [6000, 6001, 6002]);
  assert.throws(() => twinPorts(copies, 2, 65535), /past 65535/);
});

test("two devices without client ID stay connected to one broker, each at its own port", { timeout: 180000 }, async () => {
  const broker = await startBroker();
  const twin = new RunningTwin();
  const ports = [await freePort(), await freePort()];
  const models = [device("line1", "", ports[0]), device("line2", "", ports[1])];
  const file = join(twin.dir, "model2.json");
  writeFileSync(file, JSON.stringify(models[1]));
  try {
    await twin.start(models[0], broker.url, ["--model", file], { readyCount: 2, configuredPorts: true });
    const ready = twin.events("ready").filter((e) => e.twin > 0 && e.side === "mqtt");
    assert.deepEqual(ready.map((e) => e.client_id).sort(), ["line1-cfr117-twin", "line2-cfr117-twin"]);
    const endpoints = twin.events("ready").filter((e) => e.side === "opcua" && e.twin > 0).map((e) => e.endpoint).sort();
    assert.deepEqual(endpoints, ports.map((p) => twin.endpoint(p)).sort());
    // Twins that share an ID throw each other off at once, and reconnect every 2 s.
    await delay(3000);
    const lost = twin.events("connection").filter((e) => e.side === "mqtt" && e.state !== "connected");
    assert.deepEqual(lost.map((e) => `${e.twin}: ${e.text}`), []);
  } finally {
    await twin.stop();
    await broker.stop();
  }
});
