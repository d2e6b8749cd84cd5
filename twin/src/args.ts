// The twin's own command line, as cfr117-cli hands it over.

export interface Options {
  model: string; // the first model
  models: string[]; // --model given once per gateway of a fleet: each twin runs its own

  broker?: string;
  opcuaPort?: number;
  listen: string;
  count: number;
  json: boolean;
  sameClientId: boolean;
  pki: string;
  queueLimit: number;
  maxSessions: number;
  channelLifetimeMs: number;
}

import type { Model } from "./model";
import { DEFAULT_CHANNEL_LIFETIME_MS, DEFAULT_MAX_SESSIONS } from "./limits";

// How many messages of the publish rules one twin keeps while its broker is away.
export const DEFAULT_QUEUE_LIMIT = 1000;

export function parseArgs(argv: string[]): Options {
  const options: Options = { model: "", models: [], listen: "127.0.0.1", count: 1, json: false, sameClientId: false,
    pki: "", queueLimit: DEFAULT_QUEUE_LIMIT, maxSessions: DEFAULT_MAX_SESSIONS, channelLifetimeMs: DEFAULT_CHANNEL_LIFETIME_MS };
  const value = (i: number, name: string): string => {
    const text = argv[i + 1];
    if (text === undefined) throw new Error(`${name} needs a value`);
    return text;
  };
  for (let i = 0; i < argv.length; ++i) {
    const arg = argv[i];
    switch (arg) {
      case "--model":
        options.models.push(value(i++, arg));
        break;
      case "--broker":
        options.broker = value(i++, arg);
        break;
      case "--opcua-port":
        options.opcuaPort = wholeNumber(value(i++, arg), 1, 65535, arg);
        break;
      case "--listen":
        options.listen = value(i++, arg);
        break;
      case "--count":
        options.count = wholeNumber(value(i++, arg), 1, 1000, arg);
        break;
      case "--json":
        options.json = true;
        break;
      case "--same-client-id":
        options.sameClientId = true;
        break;
      case "--pki":
        options.pki = value(i++, arg);
        break;
      case "--queue-limit":
        options.queueLimit = wholeNumber(value(i++, arg), 0, 1000000, arg);
        break;
      case "--max-sessions":
        options.maxSessions = wholeNumber(value(i++, arg), 1, 10000, arg);
        break;
      case "--channel-lifetime":
        options.channelLifetimeMs = wholeNumber(value(i++, arg), 2500, 3600000, arg);
        break;
      default:
        throw new Error(`unexpected argument '${arg}'`);
    }
  }
  if (options.models.length === 0) throw new Error("--model FILE is missing");
  if (options.models.length > 1 && options.count > 1) throw new Error("--count runs copies of one model, not of several");
  if (options.models.length > 1000) throw new Error("at most 1000 models");
  options.model = options.models[0];
  if (!options.pki) throw new Error("--pki DIR is missing");
  return options;
}

function wholeNumber(text: string, lowest: number, highest: number, name: string): number {
  if (!/^\d+$/.test(text) || Number(text) < lowest || Number(text) > highest) {
    throw new Error(`${name} needs a number from ${lowest} to ${highest}`);
  }
  return Number(text);
}

export function isLoopback(address: string): boolean {
  return address === "localhost" || address === "::1" || /^127\.\d{1,3}\.\d{1,3}\.\d{1,3}$/.test(address);
}

export interface BrokerAddress {
  host: string;
  port?: number;
  tls?: boolean; // what the scheme says, when it says anything
}

// "mqtt://host:1883", "mqtts://[::1]:8883", "tcp://host", "host" or "host:port".
export function parseBroker(text: string): BrokerAddress {
  let rest = text.trim();
  let tls: boolean | undefined;
  const scheme = /^([a-z]+):\/\//i.exec(rest);
  if (scheme) {
    const name = scheme[1].toLowerCase();
    if (name === "mqtts" || name === "ssl" || name === "tls") tls = true;
    else if (name === "mqtt" || name === "tcp") tls = false;
    else throw new Error(`the broker address ${text} has an unknown scheme ${name}://`);
    rest = rest.slice(scheme[0].length);
  }
  rest = rest.replace(/\/.*$/, "");
  let host = rest;
  let port: number | undefined;
  const bracket = /^\[([^\]]+)\](?::(\d+))?$/.exec(rest);
  const plain = /^([^:]+):(\d+)$/.exec(rest);
  if (bracket) {
    host = bracket[1];
    if (bracket[2]) port = Number(bracket[2]);
  } else if (plain) {
    host = plain[1];
    port = Number(plain[2]);
  }
  if (!host) throw new Error(`the broker address "${text}" names no host`);
  if (port !== undefined && (port < 1 || port > 65535)) throw new Error(`the broker port ${port} is not 1 to 65535`);
  return { host, port, tls };
}

// The OPC UA port of each twin: counting up from --opcua-port, else the configured one (copies of
// one model count up from it). Twins of a fleet that share a configured port cannot all listen.
export function twinPorts(models: Model[], count: number, opcuaPort?: number): number[] {
  const fleet = models.length > 1 || models.some((m) => m.fleet_device !== undefined);
  const first = opcuaPort ?? models[0].opcua.port;
  const ports = Array.from({ length: count }, (_, i) =>
    (opcuaPort === undefined && fleet ? models[i].opcua.port : first + i));
  if (ports.some((port) => port > 65535)) throw new Error("the OPC UA ports of the twins go past 65535");
  const seen = new Map<number, number>();
  ports.forEach((port, i) => {
    const other = seen.get(port);
    if (other !== undefined) {
      const name = (n: number) => JSON.stringify(models[n].fleet_device || models[n].device_name || `device ${n + 1}`);
      throw new Error(`${name(other)} and ${name(i)} both have OPC UA port ${port}; give --opcua-port N to number ` +
        "the twins' ports from N");
    }
    seen.set(port, i);
  });
  return ports;
}
