// `make bench` for the desk twin: each figure beside its floor, measured in the same run on
// 127.0.0.1 (a mosquitto of its own, the twin started as cfr117-cli starts it).

import { spawn } from "child_process";
import { readFileSync, rmSync, writeFileSync } from "fs";
import { join } from "path";
import { AttributeIds, DataType } from "node-opcua";

import {
  Inbox, RunningTwin, closeSession, makeModel, mqttClient, opcuaSession, publishRule, startBroker, subscribeRule,
  tempDir, variable, waitFor,
} from "../test/helpers";

const percentile = (values: number[], p: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
};
const ms = (v: number) => `${v.toFixed(1)} ms`;
const line = (figure: string, value: string, target: string, floor: string) =>
  console.log(`${figure.padEnd(44)} ${value.padEnd(22)} target ${target.padEnd(16)} floor ${floor}`);

function cpuSeconds(pid: number): number {
  const fields = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
  return (Number(fields[11]) + Number(fields[12])) / 100; // utime + stime in clock ticks
}
function rssMb(pid: number): number {
  const match = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, "utf8"));
  return match ? Number(match[1]) / 1024 : NaN;
}

// mosquitto_pub to mosquitto_sub, one message at a time.
async function clientRoundTrips(port: number, rounds: number): Promise<number[]> {
  // mosquitto_sub buffers its output into a pipe: line buffering shows each message as it comes.
  const sub = spawn("stdbuf", ["-oL", "mosquitto_sub", "-h", "127.0.0.1", "-p", String(port), "-t", "floor/rt"], { stdio: ["ignore", "pipe", "ignore"] });
  const arrivals: number[] = [];
  sub.stdout.on("data", (chunk: Buffer) => { for (const c of chunk.toString()) if (c === "\n") arrivals.push(performance.now()); });
  await new Promise((r) => setTimeout(r, 300));
  const times: number[] = [];
  for (let i = 0; i < rounds; ++i) {
    const start = performance.now();
    const pub = spawn("mosquitto_pub", ["-h", "127.0.0.1", "-p", String(port), "-t", "floor/rt", "-m", String(i)], { stdio: "ignore" });
    const exited = new Promise((r) => pub.once("exit", r));
    await waitFor("the floor message", () => (arrivals.length > i ? true : undefined));
    times.push(arrivals[i] - start);
    await exited;
  }
  sub.kill();
  return times;
}

// The floor of the start time: node starting an empty node-opcua server, in a process of its own.
async function emptyServerStart(dir: string): Promise<number> {
  const script = `
    const { OPCUAServer, OPCUACertificateManager } = require(${JSON.stringify(require.resolve("node-opcua"))});
    const root = ${JSON.stringify(join(dir, "empty-pki"))};
    const server = new OPCUAServer({ port: 0, host: "127.0.0.1", hostname: "127.0.0.1",
      serverCertificateManager: new OPCUACertificateManager({ rootFolder: root + "/server" }),
      userCertificateManager: new OPCUACertificateManager({ rootFolder: root + "/user" }) });
    server.initialize().then(() => server.start()).then(() => { console.log("READY"); return server.shutdown(0); })
      .then(() => process.exit(0));`;
  const run = async () => {
    const start = performance.now();
    const child = spawn(process.execPath, ["-e", script], { stdio: ["ignore", "pipe", "ignore"] });
    const exited = new Promise((r) => child.once("exit", r));
    let out = "";
    child.stdout.on("data", (chunk: Buffer) => (out += chunk.toString()));
    await waitFor("the empty server", () => (out.includes("READY") ? true : undefined), 60000);
    const took = performance.now() - start;
    await exited;
    return took;
  };
  await run(); // the first start makes the certificate; the twin's was made before it was timed, too
  return run();
}

async function main(): Promise<void> {
  const dir = tempDir();
  const broker = await startBroker();
  try {
    const floor = await clientRoundTrips(broker.port, 50);
    const floorText = `p50 ${ms(percentile(floor, 50))} / p99 ${ms(percentile(floor, 99))} (mosquitto_pub -> mosquitto_sub)`;

    // One twin: start time, latencies both ways, memory.
    const warm = new RunningTwin();
    const model = makeModel({ variables: [variable("Level", 5, 0, 4), variable("Input", 5, 8, 4)],
      publish: [publishRule("bench/level", "INT", 0, 4)], subscribe: [subscribeRule("bench/input", "INT", 8, 4)] });
    await warm.start(model, broker.url); // makes the server certificate
    await warm.stop();
    const twin = new RunningTwin();
    const started = performance.now();
    await twin.start(model, broker.url);
    const startTime = performance.now() - started;
    const emptyStart = await emptyServerStart(dir);
    line("start to both sides ready", ms(startTime), "< 2000 ms", `${ms(emptyStart)} (node-opcua empty server start, own process)`);

    const opcua = await opcuaSession(twin.endpoint(), dir);
    const watcher = await mqttClient(broker.url);
    const inbox = new Inbox(watcher);
    await inbox.subscribe("bench/level");
    const writeTimes: number[] = [];
    for (let i = 1; i <= 200; ++i) {
      const seen = inbox.messages.length;
      const start = performance.now();
      await opcua.session.write({ nodeId: "ns=1;s=Level", attributeId: AttributeIds.Value,
        value: { value: { dataType: DataType.Int32, value: i } } });
      await inbox.next("bench/level", seen);
      writeTimes.push(performance.now() - start);
    }
    line("OPC UA write to MQTT message, p50 / p99", `${ms(percentile(writeTimes, 50))} / ${ms(percentile(writeTimes, 99))}`,
      "< 10 / < 50 ms", floorText);

    const readTimes: number[] = [];
    for (let i = 1; i <= 100; ++i) {
      const start = performance.now();
      await watcher.publishAsync("bench/input", String(i));
      for (;;) {
        const value = (await opcua.session.read({ nodeId: "ns=1;s=Input", attributeId: AttributeIds.Value })).value.value;
        if (value === i) break;
      }
      readTimes.push(performance.now() - start);
    }
    line("MQTT message to new value read by OPC UA, p50", ms(percentile(readTimes, 50)), "< 10 ms", floorText);
    const oneTwinMb = rssMb(twin.process?.pid ?? 0);
    line("memory, one twin", `${oneTwinMb.toFixed(0)} MB`, "< 150 MB", "-");
    await closeSession(opcua);
    await twin.stop();

    // 1024 publish rules on a 100 ms timer.
    const many = new RunningTwin();
    const rules = Array.from({ length: 1024 }, (_, i) => publishRule(`bench/timer/${i}`, "INT", i, 1,
      { on_change: false, on_timer: true, timer_ms: 100 }));
    await many.start(makeModel({ publish: rules }), broker.url);
    const timerInbox = new Inbox(await mqttClient(broker.url));
    await timerInbox.subscribe("bench/timer/#");
    await new Promise((r) => setTimeout(r, 500));
    const pid = many.process?.pid ?? 0;
    const before = timerInbox.messages.length;
    const cpuBefore = cpuSeconds(pid);
    const window = 3000;
    await new Promise((r) => setTimeout(r, window));
    const cpu = (cpuSeconds(pid) - cpuBefore) / (window / 1000);
    const received = timerInbox.messages.length - before;
    const expected = 1024 * (window / 100);
    line("1024 publish rules on a 100 ms timer", `${received}/${expected} msgs, CPU ${cpu.toFixed(2)} core`,
      "all, < 1 core", "-");
    await timerInbox.client.endAsync();
    await many.stop();

    // 50 twins in one process.
    const fleet = new RunningTwin();
    const fleetStart = performance.now();
    await fleet.start(makeModel({ variables: [variable("Level", 5, 0, 4)], publish: [publishRule("fleet/level", "INT", 0, 4)] }),
      broker.url, ["--count", "50"], { readyCount: 50, readyTimeoutMs: 600000 });
    line("memory, 50 twins with --count", `${rssMb(fleet.process?.pid ?? 0).toFixed(0)} MB`, "< 2048 MB",
      `started in ${ms(performance.now() - fleetStart)}`);
    await fleet.stop();

    // A fleet of 100 different gateways (cfr117-cli fleet twin): one model each, its own client ID
    // and topics. All must be connected; memory per gateway beside one twin alone.
    const hundred = new RunningTwin();
    const models = Array.from({ length: 100 }, (_, i) => makeModel({ clientId: `line${i + 1}`,
      variables: [variable("Level", 5, 0, 4)], publish: [publishRule(`plant/line${i + 1}/level`, "INT", 0, 4)] }));
    const extra: string[] = [];
    models.slice(1).forEach((model, i) => {
      const file = join(hundred.dir, `model${i + 2}.json`);
      writeFileSync(file, JSON.stringify(model));
      extra.push("--model", file);
    });
    const hundredStart = performance.now();
    await hundred.start(models[0], broker.url, extra, { readyCount: 100, readyTimeoutMs: 900000, waitForMqtt: false });
    const readyTime = performance.now() - hundredStart;
    await waitFor("100 MQTT connections", () => (hundred.readyCount("mqtt") >= 100 ? true : undefined), 60000);
    const connected = hundred.lines.filter((l) => l.event === "connection" && l.state === "connected").length;
    const fleetCpu = cpuSeconds(hundred.process?.pid ?? 0);
    const perFurther = (rssMb(hundred.process?.pid ?? 0) - oneTwinMb) / 99;
    line("fleet of 100 gateways: OPC UA sides ready", ms(readyTime), "< 30000 ms",
      `${fleetCpu.toFixed(1)} s CPU in the twin's one thread; one twin alone above`);
    line("fleet of 100 gateways: connected, each its own ID", `${connected}/100`, "all, once each", "-");
    line("fleet of 100 gateways: memory per further gateway", `${perFurther.toFixed(1)} MB`, "<= 12 MB",
      `one twin alone ${oneTwinMb.toFixed(0)} MB`);
    await hundred.stop();
    await watcher.endAsync();
  } finally {
    await broker.stop();
    rmSync(dir, { recursive: true, force: true });
  }
}

main().then(() => process.exit(0), (err: Error) => {
  console.error(`twin bench: ${err.message}`);
  process.exit(1);
});
