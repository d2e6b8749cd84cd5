// The desk twin's entry: `cfr117-cli twin` runs it with the model of a compiled configuration.
// SIGINT and SIGTERM stop it cleanly: MQTT DISCONNECT (so the will is not sent), OPC UA server shut down.

import { Options, isLoopback, parseArgs, twinPorts } from "./args";
import { serverLimits } from "./limits";
import { Log, captureLibraryOutput } from "./log";
import { loadModel } from "./model";
import { preparePki } from "./pki";
import type { Twin } from "./twin";

// How many twins of a fleet start at the same time.
const START_AT_ONCE = 4;

async function run(options: Options, log: Log): Promise<number> {
  // Several models: a fleet of different gateways, each twin its own (client ID and topics as
  // configured). One model: --count copies of it, told apart by a suffix of the client ID.
  const models = options.models.map(loadModel);
  // A model compiled for a device of a fleet table is a fleet of its own even when it runs alone.
  const fleetOfModels = models.length > 1 || models.some((m) => m.fleet_device !== undefined);
  const count = fleetOfModels ? models.length : options.count;
  const model = models[0];
  preparePki(options.pki);
  // Loaded only now: node-opcua prints on load, and its lines have to go through the log.
  const { Twin } = await import("./twin");
  const { prepareServerCertificate } = await import("./certificate");
  const { fleetClientIds } = await import("./mqtt_side");
  if (!isLoopback(options.listen)) {
    log.event("warning", 0, `the OPC UA server listens on ${options.listen}: the twin is reachable from the network`);
  }
  const ports = twinPorts(models, count, options.opcuaPort);
  const clientIds = fleetOfModels ? fleetClientIds(models) : undefined;
  const limits = serverLimits(options.maxSessions, options.channelLifetimeMs);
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
    // One certificate for every twin, made before any of them starts.
    if (await prepareServerCertificate(options.pki, options.listen) === "made") {
      log.event("warning", 0, "the OPC UA server's certificate was made (anew): clients that trusted an earlier one " +
        "have to trust this one");
    }
    for (let i = 1; i <= count; ++i) {
      twins.push(new Twin({ twin: i, fleet: !fleetOfModels && count > 1, model: fleetOfModels ? models[i - 1] : model,
        broker: options.broker, host: options.listen, port: ports[i - 1], pki: options.pki,
        sameClientId: options.sameClientId, clientId: clientIds?.[i - 1], queueLimit: options.queueLimit, limits, log }));
    }
    // Side by side, a few at a time: building a server's address space keeps node's one thread
    // busy, so more at once would only hold more half-built servers in memory.
    let next = 0;
    const errors: unknown[] = [];
    await Promise.all(Array.from({ length: Math.min(START_AT_ONCE, twins.length) }, async () => {
      while (next < twins.length && errors.length === 0) {
        const twin = twins[next++];
        await twin.start().catch((err: unknown) => void errors.push(err));
      }
    }));
    if (errors.length > 0) throw errors[0];
    // A stop that came while the twins started has stopped them too.
    if (stopping) return finished;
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
