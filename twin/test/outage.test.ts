// The twin while its broker is away: the OPC UA side is ready at once, the MQTT side says when it
// connects, and on-change messages wait in a bounded queue until the broker is back. The broker sits
// behind a relay on 127.0.0.1 that the test cuts and opens again.

import { test } from "node:test";
import assert from "node:assert/strict";
import { rmSync } from "fs";
import { AttributeIds, DataType } from "node-opcua";

import {
  Inbox, Relay, RunningTwin, closeSession, makeModel, mqttClient, opcuaSession, publishRule, startBroker, tempDir,
  variable, waitFor,
} from "./helpers";

const model = makeModel({ clientId: "away", variables: [variable("Level", 3, 0, 2)],
  publish: [publishRule("away/level", "INT", 0, 2, { qos: 1 })] });

test("while the broker is away, messages wait in a bounded queue and go out when it is back", { timeout: 180000 }, async () => {
  const broker = await startBroker();
  const relay = new Relay(broker.port);
  const twin = new RunningTwin();
  const dir = tempDir();
  const watcher = await mqttClient(broker.url);
  try {
    const inbox = new Inbox(watcher);
    await inbox.subscribe("away/#", 1);
    await relay.reserve();
    await twin.start(model, relay.url, ["--queue-limit", "2"], { waitForMqtt: false });

    // Only the OPC UA side is ready, and it says so.
    const [ready] = twin.events("ready");
    assert.equal(ready.side, "opcua");
    assert.match(ready.text, /^OPC UA ready at opc\.tcp:\/\/127\.0\.0\.1:\d+; MQTT connecting to mqtt:\/\//);
    assert.equal(twin.readyCount("mqtt"), 0);

    const opcua = await opcuaSession(twin.endpoint(), dir);
    const write = async (value: number) => {
      const status = await opcua.session.write({ nodeId: "ns=1;s=Level", attributeId: AttributeIds.Value,
        value: { value: { dataType: DataType.Int16, value } } });
      assert.equal(status.name, "Good");
    };
    for (const value of [1, 2, 3]) await write(value);
    await waitFor("three queued messages", () => (twin.events("mqtt_queued").length === 3 ? true : undefined));
    assert.deepEqual(twin.events("mqtt_queued").map((e) => [e.payload, e.waiting]), [["1", 1], ["2", 2], ["3", 2]]);
    assert.deepEqual(twin.events("mqtt_dropped").map((e) => [e.payload, e.reason]), [["1", "queue_full"]]);
    assert.equal(twin.events("mqtt_out").length, 0, "nothing is logged as sent while the broker is away");

    // The broker is back: the MQTT side says it is ready, and the two newest values go out in order.
    await relay.open();
    await waitFor("the MQTT side", () => (twin.readyCount("mqtt") === 1 ? true : undefined), 20000);
    await waitFor("two messages", () => (inbox.messages.length >= 2 ? true : undefined));
    assert.deepEqual(inbox.messages.map((m) => m.payload), ["2", "3"]);
    await waitFor("two sent lines", () => (twin.events("mqtt_out").length === 2 ? true : undefined));
    assert.deepEqual(twin.events("mqtt_out").map((e) => [e.payload, e.queued]), [["2", true], ["3", true]]);
    const at = (line: object) => twin.lines.indexOf(line as (typeof twin.lines)[number]);
    assert.ok(at(twin.events("mqtt_out")[0]) > at(twin.events("ready").find((e) => e.side === "mqtt") ?? {}));

    // The broker goes away while the twin runs: the same again.
    const offline = twin.events("connection").filter((e) => e.state === "offline").length;
    await relay.cut();
    await waitFor("the twin to see the broker gone", () =>
      (twin.events("connection").filter((e) => e.state === "offline").length > offline ? true : undefined));
    await write(4);
    await waitFor("a fourth queued message", () => (twin.events("mqtt_queued").length === 4 ? true : undefined));
    await relay.open();
    await waitFor("the fourth message", () => (inbox.messages.length >= 3 ? true : undefined), 20000);
    assert.deepEqual(inbox.messages.map((m) => m.payload), ["2", "3", "4"]);
    await waitFor("a third sent line", () => (twin.events("mqtt_out").length === 3 ? true : undefined));
    assert.equal(twin.readyCount("mqtt"), 1, "ready is said once; reconnections are connection lines");
    await closeSession(opcua);
  } finally {
    await twin.stop();
    await relay.cut();
    await watcher.endAsync();
    await broker.stop();
    rmSync(dir, { recursive: true, force: true });
  }
});
