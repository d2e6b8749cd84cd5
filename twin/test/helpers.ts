// What the twin's tests share: a mosquitto of their own on 127.0.0.1, a model built from a few
// lines, the twin started as the command line starts it, and an OPC UA client. Loopback only.

import { ChildProcess, spawn, execFileSync } from "child_process";
import { mkdtempSync, rmSync, writeFileSync } from "fs";
import { Server, Socket, connect, createServer } from "net";
import { tmpdir, userInfo } from "os";
import { join } from "path";
import mqtt, { IClientOptions, MqttClient } from "mqtt";
import { OPCUACertificateManager, OPCUAClient, OPCUAClientOptions, ClientSession } from "node-opcua";

import { Model, PublishRule, SubscribeRule, Variable } from "../src/model";

export const ENTRY = join(__dirname, "..", "src", "main.js");

export function tempDir(): string {
  return mkdtempSync(join(tmpdir(), "cfr117-twin-test-"));
}

export function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      const port = typeof address === "object" && address ? address.port : 0;
      server.close(() => resolve(port));
    });
  });
}

export function delay(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

export async function waitFor<T>(what: string, probe: () => T | undefined, timeoutMs = 10000): Promise<T> {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = probe();
    if (value !== undefined && value !== false) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await delay(10);
  }
}

export interface Tls {
  dir: string;
  ca: string;
  clientCert: string;
  clientKey: string;
}

// A CA, a server certificate for 127.0.0.1 and a client certificate, made with openssl.
export function makeCertificates(dir: string): Tls & { serverCert: string; serverKey: string } {
  // node-opcua may point OPENSSL_CONF at a configuration of its own; openssl gets the system's.
  const env = { ...process.env };
  delete env.OPENSSL_CONF;
  const run = (...args: string[]) => execFileSync("openssl", args, { cwd: dir, stdio: "ignore", env });
  run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
    "-subj", "/CN=cfr117 test CA");
  for (const name of ["server", "client"]) {
    run("req", "-newkey", "rsa:2048", "-nodes", "-keyout", `${name}.key`, "-out", `${name}.csr`,
      "-subj", `/CN=${name === "server" ? "127.0.0.1" : "twin-client"}`);
    writeFileSync(join(dir, `${name}.ext`), name === "server" ? "subjectAltName=IP:127.0.0.1\n" : "extendedKeyUsage=clientAuth\n");
    run("x509", "-req", "-in", `${name}.csr`, "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
      `${name}.pem`, "-days", "2", "-extfile", `${name}.ext`);
  }
  return { dir, ca: join(dir, "ca.pem"), serverCert: join(dir, "server.pem"), serverKey: join(dir, "server.key"),
    clientCert: join(dir, "client.pem"), clientKey: join(dir, "client.key") };
}

export class Broker {
  process?: ChildProcess;
  port = 0;
  readonly dir = tempDir();

  get url(): string {
    return `mqtt://127.0.0.1:${this.port}`;
  }

  async stop(): Promise<void> {
    if (this.process) await ended(this.process, "SIGTERM", "mosquitto");
    rmSync(this.dir, { recursive: true, force: true });
  }
}

// Sends the signal and waits for the process to end, at most `timeoutMs`: a process that is still
// there then is killed and the wait fails, so that no test hangs on it.
export async function ended(child: ChildProcess, signal: NodeJS.Signals | undefined, what: string,
  timeoutMs = 15000): Promise<number | null> {
  if (child.exitCode !== null || child.signalCode !== null) return child.exitCode;
  const exited = new Promise<number | null>((resolve) => child.once("exit", (code) => resolve(code)));
  if (signal) child.kill(signal);
  let timer: NodeJS.Timeout | undefined;
  const late = new Promise<"late">((resolve) => { timer = setTimeout(() => resolve("late"), timeoutMs); });
  const result = await Promise.race([exited, late]);
  clearTimeout(timer);
  if (result !== "late") return result;
  child.kill("SIGKILL");
  await exited;
  throw new Error(`${what} did not end within ${timeoutMs} ms${signal ? ` of ${signal}` : ""}`);
}

// Resolves when something accepts TCP connections at the port.
export async function waitForPort(port: number, timeoutMs = 10000): Promise<void> {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const ok = await new Promise<boolean>((resolve) => {
      const socket = connect(port, "127.0.0.1");
      socket.once("connect", () => { socket.destroy(); resolve(true); });
      socket.once("error", () => resolve(false));
    });
    if (ok) return;
    if (Date.now() > end) throw new Error(`nothing listens at 127.0.0.1:${port}`);
    await delay(20);
  }
}

export async function startBroker(tls?: ReturnType<typeof makeCertificates>): Promise<Broker> {
  const broker = new Broker();
  broker.port = await freePort();
  // Run as root, the broker would switch to the user "mosquitto", who cannot read these files.
  const lines = [`user ${userInfo().username}`, `listener ${broker.port} 127.0.0.1`, "allow_anonymous true",
    "persistence false"];
  if (tls) lines.push(`cafile ${tls.ca}`, `certfile ${tls.serverCert}`, `keyfile ${tls.serverKey}`,
    "require_certificate true");
  writeFileSync(join(broker.dir, "mosquitto.conf"), lines.join("\n") + "\n");
  broker.process = spawn("mosquitto", ["-c", join(broker.dir, "mosquitto.conf")], { stdio: "ignore" });
  await waitForPort(broker.port);
  return broker;
}

export function variable(name: string, type_code: number, position: number, length: number, writable = true): Variable {
  return { name, type_code, type: "", position, length, writable };
}

export function publishRule(topic: string, format: PublishRule["format"], position: number, length: number,
  extra: Partial<PublishRule> = {}): PublishRule {
  return { description: topic, topic, retained: false, qos: 0, position, length, format_code: 0, format, on_change: true,
    on_timer: false, timer_ms: 0, template: "$VALUE$", ...extra };
}

export function subscribeRule(topic: string, format: SubscribeRule["format"], position: number, length: number,
  extra: Partial<SubscribeRule> = {}): SubscribeRule {
  return { topic, qos: 0, position, length, format_code: 0, format, template: "$VALUE$", ...extra };
}

export function makeModel(parts: { variables?: Variable[]; publish?: PublishRule[]; subscribe?: SubscribeRule[];
  clientId?: string; deviceName?: string; mqtt?: Partial<Model["mqtt"]> }): Model {
  return {
    format: 1,
    folder: "test",
    device_name: parts.deviceName ?? "Desk-GW",
    data_array_bytes: 2000,
    opcua: { port: 4840, variables: parts.variables ?? [] },
    mqtt: {
      server: "broker.invalid",
      port: 1883,
      protocol_version: 4,
      client_id: parts.clientId ?? "gw",
      keep_alive: 30,
      clean_session: true,
      will: { flag: false, topic: "", message: "", retained: false, qos: 0 },
      username: "",
      password: "",
      tls: { enabled: false, server_authentication: false, server_certificate: "", client_authentication: false,
        client_certificate: "", client_key: "", client_key_password: "" },
      on_connect: { flag: false, topic: "", message: "", retained: false, qos: 0 },
      subscribe: parts.subscribe ?? [],
      publish: parts.publish ?? [],
      ...parts.mqtt,
    },
  };
}

export interface LogLine {
  event: string;
  twin: number;
  text: string;
  [key: string]: unknown;
}

// The twin run as cfr117-cli runs it: node on the entry, the model in a file, JSON lines.
export interface StartOptions {
  readyCount?: number; // twins of a fleet
  readyTimeoutMs?: number;
  waitForMqtt?: boolean; // false: ready when the OPC UA side is
  pki?: string;
  configuredPorts?: boolean; // no --opcua-port: the twins listen at the ports of their models
}

// One JSON object per line of standard output; standard error is kept as text.
function splitLines(stream: NodeJS.ReadableStream | null | undefined, take: (line: string) => void): void {
  let buffer = "";
  stream?.on("data", (chunk: Buffer) => {
    buffer += chunk.toString("utf8");
    let newline;
    while ((newline = buffer.indexOf("\n")) >= 0) {
      take(buffer.slice(0, newline));
      buffer = buffer.slice(newline + 1);
    }
  });
}

export class RunningTwin {
  readonly lines: LogLine[] = [];
  readonly notJson: string[] = []; // lines of standard output that are not one JSON object
  readonly errors: string[] = []; // lines of standard error
  readonly dir = tempDir();
  process?: ChildProcess;
  opcuaPort = 0;

  async start(model: Model, broker: string, extra: string[] = [], options: StartOptions = {}): Promise<void> {
    const { readyCount = 1, readyTimeoutMs = 60000, waitForMqtt = true, pki = join(sharedPki(), "pki") } = options;
    this.opcuaPort = options.configuredPorts ? model.opcua.port : await freePort();
    const port = options.configuredPorts ? [] : ["--opcua-port", String(this.opcuaPort)];
    const modelFile = join(this.dir, "model.json");
    writeFileSync(modelFile, JSON.stringify(model));
    this.process = spawn(process.execPath, [ENTRY, "--model", modelFile, "--pki", pki, "--json",
      "--broker", broker, ...port, ...extra], { stdio: ["ignore", "pipe", "pipe"] });
    splitLines(this.process.stdout, (line) => {
      try {
        const value = JSON.parse(line) as unknown;
        if (value !== null && typeof value === "object" && !Array.isArray(value)) return void this.lines.push(value as LogLine);
      } catch {
        // not JSON
      }
      this.notJson.push(line);
    });
    splitLines(this.process.stderr, (line) => this.errors.push(line));
    await waitFor("the twin to be ready", () => {
      if (this.process?.exitCode !== null) throw new Error(`the twin ended: ${JSON.stringify(this.lines)} ${this.errors.join("\n")}`);
      return this.readyCount("opcua") >= readyCount ? true : undefined;
    }, readyTimeoutMs);
    if (!waitForMqtt) return;
    await waitFor("the MQTT connection", () => (this.readyCount("mqtt") >= readyCount ? true : undefined), 10000);
  }

  // The twins whose side has said "ready".
  readyCount(side: "opcua" | "mqtt"): number {
    return this.lines.filter((l) => l.event === "ready" && l.twin > 0 && l.side === side).length;
  }

  events(kind: string): LogLine[] {
    return this.lines.filter((l) => l.event === kind);
  }

  endpoint(port = this.opcuaPort): string {
    return `opc.tcp://127.0.0.1:${port}`;
  }

  async stop(): Promise<number | null> {
    try {
      return this.process ? await ended(this.process, "SIGINT", "the twin") : null;
    } finally {
      rmSync(this.dir, { recursive: true, force: true });
    }
  }
}

// One PKI folder for the whole test run, so that the server certificate is made once.
let pkiRoot: string | undefined;
export function sharedPki(): string {
  pkiRoot ??= process.env.CFR117_TWIN_TEST_PKI ?? tempDir();
  return pkiRoot;
}

export async function opcuaSession(endpoint: string, dir: string, security: Partial<OPCUAClientOptions> = {}):
  Promise<{ client: OPCUAClient; session: ClientSession }> {
  const client = OPCUAClient.create({
    ...security,
    endpointMustExist: false,
    connectionStrategy: { maxRetry: 2, initialDelay: 100, maxDelay: 500 },
    clientCertificateManager: new OPCUACertificateManager({ rootFolder: join(dir, "client-pki"),
      automaticallyAcceptUnknownCertificate: true }),
  });
  await client.connect(endpoint);
  const session = await client.createSession();
  return { client, session };
}

export async function closeSession(opcua: { client: OPCUAClient; session: ClientSession }): Promise<void> {
  await opcua.session.close();
  await opcua.client.disconnect();
}

export async function mqttClient(url: string, options: IClientOptions = {}): Promise<MqttClient> {
  const client = mqtt.connect(url, { reconnectPeriod: 0, connectTimeout: 10000, ...options });
  await new Promise<void>((resolve, reject) => {
    client.once("connect", () => resolve());
    client.once("error", reject);
    client.once("close", () => reject(new Error(`no MQTT connection to ${url}`)));
  });
  return client;
}

// Collects every message on the topics the client subscribes to.
export class Inbox {
  readonly messages: { topic: string; payload: string; retain: boolean; qos: number; at: number }[] = [];
  constructor(readonly client: MqttClient) {
    client.on("message", (topic, payload, packet) =>
      this.messages.push({ topic, payload: payload.toString("utf8"), retain: packet.retain, qos: packet.qos, at: Date.now() }));
  }
  async subscribe(filter: string, qos: 0 | 1 | 2 = 0): Promise<void> {
    await this.client.subscribeAsync(filter, { qos });
  }
  next(topic: string, after = 0, timeoutMs = 5000) {
    return waitFor(`a message on ${topic}`, () =>
      this.messages.slice(after).find((m) => m.topic === topic), timeoutMs);
  }
}

// A TCP relay on 127.0.0.1 in front of the broker: cut() drops every connection and stops
// listening, as a broker that goes away would; open() listens again at the same port.
export class Relay {
  port = 0;
  private server?: Server;
  private readonly sockets = new Set<Socket>();

  constructor(private readonly target: number) {}

  get url(): string {
    return `mqtt://127.0.0.1:${this.port}`;
  }

  async reserve(): Promise<void> {
    this.port = await freePort();
  }

  async open(): Promise<void> {
    if (!this.port) await this.reserve();
    const server = createServer((client) => {
      const upstream = connect(this.target, "127.0.0.1");
      for (const socket of [client, upstream]) {
        this.sockets.add(socket);
        socket.on("error", () => { client.destroy(); upstream.destroy(); });
        socket.on("close", () => { this.sockets.delete(socket); client.destroy(); upstream.destroy(); });
      }
      client.pipe(upstream).pipe(client);
    });
    this.server = server;
    await new Promise<void>((resolve, reject) => {
      server.once("error", reject);
      server.listen(this.port, "127.0.0.1", () => resolve());
    });
  }

  async cut(): Promise<void> {
    const server = this.server;
    this.server = undefined;
    for (const socket of this.sockets) socket.destroy();
    this.sockets.clear();
    if (server) await new Promise<void>((resolve) => server.close(() => resolve()));
  }
}
