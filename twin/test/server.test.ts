// The OPC UA server as a strict client sees it: refused writes change nothing, the limits of sessions
// and connections, the logins offered, the certificate's names, timestamps and status codes.

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { X509Certificate } from "crypto";
import { rmSync } from "fs";
import { hostname } from "os";
import { join } from "path";
import {
  AttributeIds, ClientSession, DataType, MessageSecurityMode, NumericRange, OPCUACertificateManager, OPCUAClient, SecurityPolicy,
  StatusCodes, UserTokenType, VariantArrayType, WriteValueOptions,
} from "node-opcua";

import {
  Broker, Inbox, RunningTwin, closeSession, delay, makeModel, mqttClient, opcuaSession, publishRule, startBroker,
  tempDir, variable,
} from "./helpers";

const nodeId = (name: string) => `ns=1;s=${name}`;

const model = makeModel({
  variables: [
    variable("Count", 5, 0, 4), variable("Text", 11, 10, 6), variable("Tail", 5, 1998, 4),
    { ...variable("Late", 3, 1999, 2), row: 23 },
  ],
  publish: [publishRule("srv/count", "INT", 0, 4), publishRule("srv/text", "STRING", 10, 6),
    publishRule("srv/tail", "INT", 1996, 4)],
});

describe("one twin as a strict client sees it", () => {
  let broker: Broker;
  const twin = new RunningTwin();
  let opcua: Awaited<ReturnType<typeof opcuaSession>>;
  let inbox: Inbox;
  const dir = tempDir();

  const read = async (name: string) =>
    (await opcua.session.read({ nodeId: nodeId(name), attributeId: AttributeIds.Value })).value.value;
  const write = (value: WriteValueOptions) => opcua.session.write({ attributeId: AttributeIds.Value, ...value });

  before(async () => {
    broker = await startBroker();
    inbox = new Inbox(await mqttClient(broker.url));
    await inbox.subscribe("srv/#");
    await twin.start(model, broker.url);
    opcua = await opcuaSession(twin.endpoint(), dir);
    assert.equal((await write({ nodeId: nodeId("Count"), value: { value: { dataType: DataType.Int32, value: 7 } } })).name, "Good");
    assert.equal((await write({ nodeId: nodeId("Text"), value: { value: { dataType: DataType.String, value: "abcdef" } } })).name, "Good");
    await inbox.next("srv/text");
  });

  after(async () => {
    await closeSession(opcua);
    await twin.stop();
    await inbox.client.endAsync();
    await broker.stop();
    rmSync(dir, { recursive: true, force: true });
  });

  test("a refused write leaves the served value, the data array and the broker as they were", async () => {
    const cases: [string, WriteValueOptions, number][] = [
      ["an Int32 array to a scalar Int32", { nodeId: nodeId("Count"),
        value: { value: { dataType: DataType.Int32, arrayType: VariantArrayType.Array, value: [1, 2] } } },
      StatusCodes.BadTypeMismatch.value],
      ["a text with an IndexRange", { nodeId: nodeId("Text"), indexRange: new NumericRange("1"),
        value: { value: { dataType: DataType.String, value: "Z" } } }, StatusCodes.BadIndexRangeInvalid.value],
      ["a number with an IndexRange", { nodeId: nodeId("Count"), indexRange: new NumericRange("0:1"),
        value: { value: { dataType: DataType.Int32, value: 9 } } }, StatusCodes.BadIndexRangeInvalid.value],
      ["an Int32 whose bytes run past byte 1999", { nodeId: nodeId("Tail"),
        value: { value: { dataType: DataType.Int32, value: 305419896 } } }, StatusCodes.BadOutOfRange.value],
    ];
    const seen = inbox.messages.length;
    const writes = twin.events("opcua_write").length;
    for (const [what, value, status] of cases) {
      assert.equal((await write(value)).value, status, what);
    }
    assert.equal(await read("Count"), 7);
    assert.equal(await read("Text"), "abcdef");
    assert.equal(await read("Tail"), 0);
    await delay(300);
    assert.deepEqual(inbox.messages.slice(seen).map((m) => m.topic), []);
    assert.equal(twin.events("opcua_write").length, writes, "nothing is logged as written");
  });

  test("a null String is a String: it stores the empty text", async () => {
    const seen = inbox.messages.length;
    assert.equal((await write({ nodeId: nodeId("Text"), value: { value: { dataType: DataType.String, value: null } } })).name, "Good");
    assert.equal(await read("Text"), "");
    assert.equal((await inbox.next("srv/text", seen)).payload, "");
    assert.equal((await write({ nodeId: nodeId("Text"), value: { value: { dataType: DataType.String, value: "abcdef" } } })).name, "Good");
  });

  test("a text cut to its slot is answered GoodClamped and served as stored", async () => {
    const status = await write({ nodeId: nodeId("Text"), value: { value: { dataType: DataType.String, value: "abcdefgh" } } });
    assert.equal(status.value, StatusCodes.GoodClamped.value);
    assert.equal(await read("Text"), "abcdef");
    assert.equal((await write({ nodeId: nodeId("Text"), value: { value: { dataType: DataType.String, value: "abc" } } })).name, "Good");
  });

  test("a read with maxAge 0 carries the read's time as its server timestamp", async () => {
    await delay(1100);
    const before = Date.now();
    const value = await opcua.session.read({ nodeId: nodeId("Count"), attributeId: AttributeIds.Value }, 0);
    assert.equal(value.value.value, 7);
    assert.ok(value.serverTimestamp && value.serverTimestamp.getTime() >= before - 5, `${value.serverTimestamp?.toISOString()}`);
  });

  test("every endpoint offers the anonymous login only, and a user name is refused at once", async () => {
    const endpoints = await opcua.client.getEndpoints();
    assert.ok(endpoints.length >= 3);
    for (const endpoint of endpoints) {
      assert.deepEqual((endpoint.userIdentityTokens ?? []).map((t) => t.tokenType), [UserTokenType.Anonymous],
        endpoint.endpointUrl ?? "");
    }
    await assert.rejects(opcua.client.createSession({ type: UserTokenType.UserName, userName: "operator", password: "x" }));
  });

  test("the certificate names 127.0.0.1, localhost and the host name", async () => {
    const endpoints = await opcua.client.getEndpoints();
    const certificate = new X509Certificate(endpoints[0].serverCertificate);
    const names = certificate.subjectAltName ?? "";
    for (const name of ["IP Address:127.0.0.1", "DNS:localhost", `DNS:${hostname()}`]) assert.ok(names.includes(name), names);
    assert.ok(certificate.checkIP("127.0.0.1"));
    assert.ok(certificate.checkHost("localhost"));
  });

  test("a session asked for an hour is granted a minute at most", async () => {
    const client = OPCUAClient.create({ endpointMustExist: false, requestedSessionTimeout: 3600000,
      clientCertificateManager: new OPCUACertificateManager({ rootFolder: join(dir, "client-pki"),
        automaticallyAcceptUnknownCertificate: true }), connectionStrategy: { maxRetry: 2, initialDelay: 100, maxDelay: 500 } });
    await client.connect(twin.endpoint());
    const session = await client.createSession();
    const granted = (session as unknown as { timeout: number }).timeout;
    assert.ok(granted > 0 && granted <= 60000, `granted ${granted} ms`);
    await session.close();
    await client.disconnect();
  });

  test("messages name the configuration's row, and a variable past the array is warned about", () => {
    const warnings = twin.events("warning").map((w) => w.text);
    assert.ok(warnings.some((w) => w.includes('row 23 "Late"') && w.includes("past byte 1999")), warnings.join("\n"));
    assert.ok(warnings.some((w) => w.includes('variable "Tail"') && w.includes("past byte 1999")), warnings.join("\n"));
  });
});

// Clients made in this process; each connects and opens a session, or fails with the reason.
async function sessions(endpoint: string, dir: string, count: number): Promise<({ client: OPCUAClient; session?: ClientSession; error?: string })[]> {
  const certificateManager = new OPCUACertificateManager({ rootFolder: join(dir, "client-pki"), automaticallyAcceptUnknownCertificate: true });
  const open = async () => {
    const client = OPCUAClient.create({ endpointMustExist: false, clientCertificateManager: certificateManager,
      connectionStrategy: { maxRetry: 0, initialDelay: 100, maxDelay: 200 }, securityMode: MessageSecurityMode.None,
      securityPolicy: SecurityPolicy.None });
    try {
      await client.connect(endpoint);
      return { client, session: await client.createSession() };
    } catch (err) {
      return { client, error: (err as Error).message };
    }
  };
  // The first client makes the client certificate that the others share.
  const first = await open();
  return [first, ...await Promise.all(Array.from({ length: count - 1 }, open))];
}

test("50 sessions at once are served; the next one is answered BadTooManySessions", { timeout: 240000 }, async () => {
  const broker = await startBroker();
  const twin = new RunningTwin();
  const dir = tempDir();
  try {
    await twin.start(makeModel({ variables: [variable("Level", 3, 0, 2)] }), broker.url);
    const opened = await sessions(twin.endpoint(), dir, 50);
    assert.deepEqual(opened.filter((o) => !o.session).map((o) => o.error), []);
    const [extra] = await sessions(twin.endpoint(), dir, 1);
    assert.equal(extra.session, undefined);
    assert.match(extra.error ?? "", /BadTooManySessions/);
    for (const o of [...opened, extra]) {
      await o.session?.close().catch(() => undefined);
      await o.client.disconnect();
    }
  } finally {
    await twin.stop();
    await broker.stop();
    rmSync(dir, { recursive: true, force: true });
  }
});

test("--max-sessions sets the limit; an idle client keeps its channel past the granted lifetime", { timeout: 120000 }, async () => {
  const broker = await startBroker();
  const twin = new RunningTwin();
  const dir = tempDir();
  try {
    await twin.start(makeModel({ variables: [variable("Level", 3, 0, 2)] }), broker.url,
      ["--max-sessions", "2", "--channel-lifetime", "3000"]);
    const opened = await sessions(twin.endpoint(), dir, 3);
    assert.equal(opened.filter((o) => o.session).length, 2);
    assert.match(opened.find((o) => !o.session)?.error ?? "", /BadTooManySessions/);
    const idle = opened.find((o) => o.session);
    assert.ok(idle?.session);
    // The client renews its token at 75 % of the lifetime it was granted.
    const granted: number[] = [];
    (idle.client as unknown as { _secureChannel: { on(event: "lifetime_75", f: (token: { revisedLifetime: number }) => void): void } })
      ._secureChannel.on("lifetime_75", (token) => granted.push(token.revisedLifetime));
    // Silent for twice the lifetime: the client renews its token, and the server keeps the connection.
    let closed = false;
    idle.client.on("close", () => (closed = true));
    await delay(6500);
    assert.equal(closed, false);
    assert.equal(granted[0], 3000);
    assert.equal((await idle.session.read({ nodeId: nodeId("Level"), attributeId: AttributeIds.Value })).statusCode.name, "Good");
    for (const o of opened) {
      await o.session?.close().catch(() => undefined);
      await o.client.disconnect();
    }
  } finally {
    await twin.stop();
    await broker.stop();
    rmSync(dir, { recursive: true, force: true });
  }
});
