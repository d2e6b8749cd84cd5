// The desk twin's entry: `cfr117-cli twin` runs it with the model of a compiled configuration.
// SIGINT and SIGTERM stop it cleanly: MQTT DISCONNECT (so the will is not sent), OPC UA server shut down.

import { Options, isLoopback, parseArgs } from "./args";
import { Log, captureLibraryOutput } from "./log";
import { loadModel } from "./model";
import { preparePki } from "./pki";
import type { Twin } from "./twin";

async function run(options: Options, log: Log): Promise<number> {
  // Several models: a fleet of different gateways, each twin its own (client ID and topics as
  // configured). One model: --count copies of it, told apart by a suffix of the client ID.
  const models = options.models.map(loadModel);
  const fleetOfModels = models.length > 1;
  const count = fleetOfModels ? models.length : options.count;
  const model = models[0];
  preparePki(options.pki);
  // Loaded only now: node-opcua prints on load, and its lines have to go through the log.
  const { Twin } = await import("./twin");
  if (!isLoopback(options.listen)) {
    log.event("warning", 0, `the OPC UA server listens on ${options.listen}: the twin is reachable from the network`);
  }
  const firstPort = options.opcuaPort ?? model.opcua.port;
  if (firstPort + count - 1 > 65535) throw new Error("the OPC UA ports of the twins go past 65535");
  const twins: Twin[] = [];
  let stopping: Promise<void> | undefined;
  const stop = () => {
    stopping ??= (async () => {
      await Promise.allSettled(twins.map((twin) => twin.stop()));
      log.event("stopped", 0, "the twin has stopped");
    })();
    return stopping;
  };
  const finished = new Promise<number>((resolve) => {
    for (const signal of ["SIGINT", "SIGTERM", "SIGHUP"] as const) {
      process.on(signal, () => void stop().then(() => resolve(0)));
    }
  });
  try {
    for (let i = 1; i <= count && !stopping; ++i) {
      const twin = new Twin({ twin: i, fleet: !fleetOfModels && count > 1, model: fleetOfModels ? models[i - 1] : model,
        broker: options.broker, host: options.listen, port: firstPort + i - 1, pki: options.pki,
        sameClientId: options.sameClientId, queueLimit: options.queueLimit, log });
      twins.push(twin);
      // The first twin makes the server certificate; the others share it.
      await twin.start();
      // A stop that came while this twin started has to stop it too.
      if (stopping) await twin.stop();
    }
  } catch (err) {
    log.event("error", 0, (err as Error).message);
    await stop();
    return 1;
  }
  if (count > 1) {
    log.event("ready", 0, `the OPC UA servers of ${count} twins are ready; each MQTT side says when it connects`,
      { side: "opcua" });
  }
  return finished;
}

function main(): void {
  let options: Options;
  try {
    options = parseArgs(process.argv.slice(2));
  } catch (err) {
    process.stderr.write(`cfr117 twin: ${(err as Error).message}\n`);
    process.exit(2);
  }
  const log = new Log(options.json);
  captureLibraryOutput(log, options.json);
  // The last lines go out before the process ends (writes to files and pipes are synchronous on Linux).
  const exit = (code: number) => {
    log.flush();
    process.exit(code);
  };
  run(options, log).then(exit, (err: Error) => {
    log.event("error", 0, err.message);
    exit(1);
  });
}

main();
