// The twin end to end: a mosquitto on 127.0.0.1, the twin started as cfr117-cli starts it, an
// OPC UA client and MQTT clients. One twin serves most cases; TLS and the fleet start their own.

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { rmSync, writeFileSync } from "fs";
import { join } from "path";
import {
  AttributeIds, BrowseDirection, DataType, MessageSecurityMode, NodeClassMask, SecurityPolicy, StatusCodes, TimestampsToReturn,
} from "node-opcua";

import {
  Broker, Inbox, RunningTwin, closeSession, delay, makeCertificates, makeModel, mqttClient, opcuaSession,
  publishRule, startBroker, subscribeRule, tempDir, variable, waitFor,
} from "./helpers";

const TYPES: [string, number, DataType, number, number][] = [
  // name, type code, OPC UA type, position, length
  ["Flag", 0, DataType.Boolean, 0, 1], ["Small", 1, DataType.SByte, 1, 1], ["Octet", 2, DataType.Byte, 2, 1],
  ["Level", 3, DataType.Int16, 4, 2], ["Count16", 4, DataType.UInt16, 6, 2], ["Count32s", 5, DataType.Int32, 8, 4],
  ["Count32", 6, DataType.UInt32, 12, 4], ["Big", 7, DataType.Int64, 16, 8], ["BigU", 8, DataType.UInt64, 24, 8],
  ["Temp", 9, DataType.Float, 32, 4], ["Precise", 10, DataType.Double, 40, 8], ["Label", 11, DataType.String, 48, 8],
  ["Raw", 14, DataType.ByteString, 56, 4],
];

const model = makeModel({
  clientId: "gw",
  variables: [...TYPES.map(([name, code, , position, length]) => variable(name, code, position, length)),
    variable("Fixed", 3, 100, 2, false)],
  publish: [
    publishRule("out/level", "INT", 4, 2, { template: "v=$VALUE$;t=$TIME$" }),
    publishRule("out/temp", "FLOAT", 32, 4),
    publishRule("out/label", "STRING", 48, 8),
    publishRule("out/raw", "BASE64", 56, 4, { qos: 1, retained: true }),
    publishRule("out/tick", "INT", 200, 1, { on_change: false, on_timer: true, timer_ms: 200 }),
    publishRule("out/same/int", "INT", 300, 4),
    publishRule("out/same/b64", "BASE64", 300, 4),
  ],
  subscribe: [
    subscribeRule("in/level", "INT", 4, 2, { template: '{"v":$VALUE$,"at":"$TIME$"}' }),
    subscribeRule("in/+/temp", "FLOAT", 32, 4),
    subscribeRule("in/label/#", "STRING", 48, 8),
    subscribeRule("in/raw", "BASE64", 56, 4),
    subscribeRule("in/small", "INT", 1, 1),
    subscribeRule("in/same", "INT", 300, 4, { qos: 1 }),
  ],
  mqtt: { will: { flag: true, topic: "gw/will", message: "gone", retained: false, qos: 0 } },
});

const nodeId = (name: string) => `ns=1;s=${name}`;

describe("one twin", () => {
  let broker: Broker;
  const twin = new RunningTwin();
  let opcua: Awaited<ReturnType<typeof opcuaSession>>;
  let plain: Awaited<ReturnType<typeof mqttClient>>;
  let inbox: Inbox;
  const dir = tempDir();

  const read = async (name: string) => (await opcua.session.read({ nodeId: nodeId(name), attributeId: AttributeIds.Value })).value.value;
  const write = (name: string, dataType: DataType, value: unknown) =>
    opcua.session.write({ nodeId: nodeId(name), attributeId: AttributeIds.Value, value: { value: { dataType, value } } });
  const publish = (topic: string, payload: string) => plain.publishAsync(topic, payload, { qos: 1 });

  before(async () => {
    broker = await startBroker();
    // A client with the configured ID, as a real gateway would be connected already.
    plain = await mqttClient(broker.url, { clientId: "gw" });
    inbox = new Inbox(plain);
    await inbox.subscribe("out/#", 1);
    await inbox.subscribe("gw/will");
    await twin.start(model, broker.url);
    opcua = await opcuaSession(twin.endpoint(), dir);
  });

  after(async () => {
    await closeSession(opcua);
    await twin.stop();
    await plain.endAsync();
    await broker.stop();
    rmSync(dir, { recursive: true, force: true });
  });

  test("browse names and data types for every type code", async () => {
    const result = await opcua.session.browse({ nodeId: nodeId("Desk-GW"), browseDirection: BrowseDirection.Forward,
      nodeClassMask: NodeClassMask.Variable, resultMask: 63 });
    const names = (result.references ?? []).map((r) => r.browseName.name);
    assert.deepEqual(names.sort(), [...TYPES.map(([name]) => name), "Fixed"].sort());
    for (const [name, , dataType] of TYPES) {
      const type = await opcua.session.read({ nodeId: nodeId(name), attributeId: AttributeIds.DataType });
      assert.equal(type.value.value.value, dataType, name);
    }
    const access = await opcua.session.read({ nodeId: nodeId("Fixed"), attributeId: AttributeIds.AccessLevel });
    assert.equal(access.value.value & 2, 0, "read-only has no CurrentWrite");
  });

  test("the client-ID suffix keeps the plain client connected", async () => {
    assert.equal(twin.events("ready")[0].client_id, "gw-cfr117-twin");
    await delay(200);
    assert.equal(plain.connected, true);
  });

  test("an MQTT message with text around $VALUE$ is read by OPC UA and published back with its template", async () => {
    const seen = inbox.messages.length;
    await publish("in/level", '{"v":-1234,"at":"noon"}');
    assert.equal((await inbox.next("out/level", seen)).payload, "v=-1234;t=$TIME$");
    assert.equal(await read("Level"), -1234);
  });

  test("a write through OPC UA is published with its template", async () => {
    const seen = inbox.messages.length;
    assert.equal((await write("Level", DataType.Int16, 4321)).name, "Good");
    assert.equal((await inbox.next("out/level", seen)).payload, "v=4321;t=$TIME$");
    assert.equal((await write("Temp", DataType.Float, 0.1)).name, "Good");
    assert.equal((await inbox.next("out/temp", seen)).payload, "0.1");
    assert.equal((await write("Label", DataType.String, "hello wörld")).name, "GoodClamped", "cut to its slot");
    assert.equal((await inbox.next("out/label", seen)).payload, "hello w", "cut to 8 bytes without half a character");
    assert.equal(await read("Label"), "hello w");
    assert.ok(twin.events("opcua_write").some((e) => e.variable === "Level"));
  });

  test("read-only and wrong-type writes are refused and change nothing", async () => {
    const seen = inbox.messages.length;
    assert.equal((await write("Fixed", DataType.Int16, 5)).value, StatusCodes.BadNotWritable.value);
    assert.equal((await write("Level", DataType.String, "5")).value, StatusCodes.BadTypeMismatch.value);
    assert.equal((await write("Level", DataType.Double, 1.5)).value, StatusCodes.BadTypeMismatch.value);
    assert.equal(await read("Fixed"), 0);
    assert.equal(await read("Level"), 4321);
    await delay(200);
    assert.equal(inbox.messages.slice(seen).filter((m) => m.topic === "out/level").length, 0);
  });

  test("a payload that does not match, or is out of range, changes nothing and is logged", async () => {
    const rejected = twin.events("rejected").length;
    await publish("in/level", "v=7");
    await publish("in/small", "200");
    await waitFor("two rejections", () => (twin.events("rejected").length >= rejected + 2 ? true : undefined));
    assert.equal(await read("Level"), 4321);
    assert.equal(await read("Small"), 0);
  });

  test("wildcard filters, String and Base64 in, QoS and retained out", async () => {
    const seen = inbox.messages.length;
    await publish("in/boiler/temp", "2.5");
    await publish("in/label/a/b", "abc");
    await publish("in/raw", "AQIDBA==");
    const raw = await inbox.next("out/raw", seen);
    assert.equal(raw.payload, "AQIDBA==");
    assert.equal(raw.qos, 1);
    assert.equal(await read("Temp"), 2.5);
    assert.equal(await read("Label"), "abc");
    assert.deepEqual(await read("Raw"), Buffer.from([1, 2, 3, 4]));
    // A client that comes later gets the retained message, flagged as retained.
    const late = await mqttClient(`mqtt://127.0.0.1:${broker.port}`);
    const lateInbox = new Inbox(late);
    await lateInbox.subscribe("out/raw", 1);
    const kept = await lateInbox.next("out/raw");
    assert.equal(kept.retain, true);
    assert.equal(kept.payload, "AQIDBA==");
    await late.endAsync();
  });

  test("two rules on the same bytes both publish", async () => {
    const seen = inbox.messages.length;
    await publish("in/same", "16909060");
    assert.equal((await inbox.next("out/same/int", seen)).payload, "16909060");
    assert.equal((await inbox.next("out/same/b64", seen)).payload, "BAMCAQ==");
  });

  test("the timer publishes every period", async () => {
    const start = inbox.messages.length;
    await delay(1100);
    const ticks = inbox.messages.slice(start).filter((m) => m.topic === "out/tick").map((m) => m.at);
    assert.ok(ticks.length >= 4 && ticks.length <= 7, `${ticks.length} ticks in 1.1 s`);
    const gaps = ticks.slice(1).map((t, i) => t - ticks[i]).sort((a, b) => a - b);
    const median = gaps[Math.floor(gaps.length / 2)];
    assert.ok(median >= 150 && median <= 260, `median gap ${median} ms`);
  });

  test("a monitored item sees an MQTT change", async () => {
    const subscription = await opcua.session.createSubscription2({ requestedPublishingInterval: 50, publishingEnabled: true,
      requestedMaxKeepAliveCount: 10, requestedLifetimeCount: 100 });
    const item = await subscription.monitor({ nodeId: nodeId("Count32s"), attributeId: AttributeIds.Value },
      { samplingInterval: 0, queueSize: 10, discardOldest: true }, TimestampsToReturn.Both);
    const values: unknown[] = [];
    item.on("changed", (dataValue) => values.push(dataValue.value.value));
    await waitFor("the first notification", () => (values.length > 0 ? true : undefined));
    await write("Count32s", DataType.Int32, -7);
    await waitFor("the change", () => (values.includes(-7) ? true : undefined));
    await subscription.terminate();
  });

  test("Basic256Sha256 Sign & Encrypt works on this Node.js, whatever node-opcua's W27 says", async () => {
    const secure = await opcuaSession(twin.endpoint(), dir, { securityMode: MessageSecurityMode.SignAndEncrypt,
      securityPolicy: SecurityPolicy.Basic256Sha256 });
    try {
      assert.equal((await secure.session.read({ nodeId: nodeId("Fixed"), attributeId: AttributeIds.Value })).value.value, 0);
    } finally {
      await closeSession(secure);
    }
  });

  test("standard output holds one JSON object per line, library warnings included", () => {
    assert.deepEqual(twin.notJson, []);
    assert.deepEqual(twin.errors.filter((line) => line.includes("NODE-OPCUA")), []);
    for (const warning of twin.events("warning").filter((e) => e.source === "library")) {
      assert.doesNotMatch(warning.text, /^you need to use node flag/);
    }
  });

  test("Ctrl+C disconnects cleanly: the will is not sent", async () => {
    const seen = inbox.messages.length;
    const code = await twin.stop();
    assert.equal(code, 0);
    assert.ok(twin.events("stopped").length === 1);
    await delay(300);
    assert.equal(inbox.messages.slice(seen).filter((m) => m.topic === "gw/will").length, 0);
  });
});

test("TLS with a client certificate", async () => {
  const dir = tempDir();
  const tls = makeCertificates(dir);
  const { readFileSync } = await import("fs");
  const broker = await startBroker(tls);
  const twin = new RunningTwin();
  try {
    const tlsModel = makeModel({ clientId: "tls-gw", publish: [publishRule("secure/level", "INT", 0, 2)],
      variables: [variable("Level", 3, 0, 2)],
      mqtt: { tls: { enabled: true, server_authentication: true, server_certificate: readFileSync(tls.ca, "utf8"),
        client_authentication: true, client_certificate: readFileSync(tls.clientCert, "utf8"),
        client_key: readFileSync(tls.clientKey, "utf8"), client_key_password: "" } } });
    await twin.start(tlsModel, `mqtt://127.0.0.1:${broker.port}`);
    assert.match(String(twin.events("ready")[0].broker), /^mqtts:\/\/127\.0\.0\.1:/);
    const watcher = await mqttClient(`mqtts://127.0.0.1:${broker.port}`, { ca: readFileSync(tls.ca),
      cert: readFileSync(tls.clientCert), key: readFileSync(tls.clientKey) });
    const inbox = new Inbox(watcher);
    await inbox.subscribe("secure/#");
    const opcua = await opcuaSession(twin.endpoint(), dir);
    await opcua.session.write({ nodeId: "ns=1;s=Level", attributeId: AttributeIds.Value,
      value: { value: { dataType: DataType.Int16, value: 77 } } });
    assert.equal((await inbox.next("secure/level")).payload, "77");
    await closeSession(opcua);
    await watcher.endAsync();
  } finally {
    await twin.stop();
    await broker.stop();
    rmSync(dir, { recursive: true, force: true });
  }
});

test("--count 3 starts three twins with their own ports and client IDs", async () => {
  const broker = await startBroker();
  const twin = new RunningTwin();
  const dir = tempDir();
  try {
    await twin.start(makeModel({ clientId: "fleet", variables: [variable("Level", 3, 0, 2)],
      publish: [publishRule("fleet/level", "INT", 0, 2)] }), broker.url, ["--count", "3"], { readyCount: 3 });
    const ready = twin.events("ready").filter((e) => e.twin > 0 && e.side === "opcua");
    assert.deepEqual(ready.map((e) => e.client_id).sort(), ["fleet-cfr117-twin-1", "fleet-cfr117-twin-2", "fleet-cfr117-twin-3"]);
    assert.deepEqual(ready.map((e) => e.endpoint).sort(), [0, 1, 2].map((i) => twin.endpoint(twin.opcuaPort + i)));
    // Each twin has its own data array.
    const third = await opcuaSession(twin.endpoint(twin.opcuaPort + 2), dir);
    await third.session.write({ nodeId: "ns=1;s=Level", attributeId: AttributeIds.Value,
      value: { value: { dataType: DataType.Int16, value: 3 } } });
    const first = await opcuaSession(twin.endpoint(twin.opcuaPort), dir);
    assert.equal((await first.session.read({ nodeId: "ns=1;s=Level", attributeId: AttributeIds.Value })).value.value, 0);
    assert.equal((await third.session.read({ nodeId: "ns=1;s=Level", attributeId: AttributeIds.Value })).value.value, 3);
    await closeSession(first);
    await closeSession(third);
  } finally {
    await twin.stop();
    await broker.stop();
    rmSync(dir, { recursive: true, force: true });
  }
});

test("several models run one twin each, with the client ID and topics of its own model", async () => {
  const broker = await startBroker();
  const twin = new RunningTwin();
  const models = ["line1", "line2", "line3"].map((line) => makeModel({ clientId: `gw-${line}`,
    variables: [variable("Level", 3, 0, 2)], publish: [publishRule(`plant/${line}/level`, "INT", 0, 2)] }));
  const extra: string[] = [];
  models.slice(1).forEach((model, i) => {
    const file = join(twin.dir, `model${i + 2}.json`);
    writeFileSync(file, JSON.stringify(model));
    extra.push("--model", file);
  });
  try {
    await twin.start(models[0], broker.url, extra, { readyCount: 3 });
    const ready = twin.events("ready").filter((e) => e.twin > 0 && e.side === "opcua");
    assert.deepEqual(ready.map((e) => e.client_id).sort(),
      ["gw-line1-cfr117-twin", "gw-line2-cfr117-twin", "gw-line3-cfr117-twin"]);
    assert.deepEqual(ready.map((e) => e.endpoint).sort(), [0, 1, 2].map((i) => twin.endpoint(twin.opcuaPort + i)));
  } finally {
    await twin.stop();
    await broker.stop();
  }
});
