// The gateway's MQTT client: the bank 3 connection, the publish rules (on change and on timer) and the
// subscribe rules, over the data array.

import mqtt, { IClientOptions, MqttClient } from "mqtt";

import { BrokerAddress, parseBroker } from "./args";
import { TemplateMatcher, fillTemplate, formatValue, parseValue } from "./codec";
import { DataArray } from "./data_array";
import { Log, shownPayload } from "./log";
import { Model, PublishRule } from "./model";

export const CLIENT_ID_SUFFIX = "-cfr117-twin";

export interface MqttSideOptions {
  twin: number;
  fleet: boolean; // one of several twins: the client ID gets "-N"
  model: Model;
  broker?: string; // --broker URL, else the configured broker
  sameClientId: boolean;
  clientId?: string; // chosen by the fleet: used as it is
  queueLimit: number; // messages kept while the broker is away
  data: DataArray;
  log: Log;
}

type QoS = 0 | 1 | 2;
const qosOf = (n: number): QoS => (n === 1 || n === 2 ? n : 0);

export function twinClientId(configured: string, sameClientId: boolean, twin: number, fleet: boolean): string {
  return (sameClientId ? configured : configured + CLIENT_ID_SUFFIX) + (fleet ? `-${twin}` : "");
}

// The client IDs of a fleet of different gateways: each the configured one with the suffix; an
// empty one is named by its device ("<device>-cfr117-twin"), and an ID that another twin of the
// fleet has already gets "-<n>" (its place in the fleet), so that no two twins throw each other
// off the broker.
export function fleetClientIds(models: Model[]): string[] {
  const taken = new Set<string>();
  return models.map((model, i) => {
    const device = model.fleet_device || model.device_name || "R117";
    let id = (model.mqtt.client_id || device) + CLIENT_ID_SUFFIX;
    if (taken.has(id)) id = `${id}-${i + 1}`;
    taken.add(id);
    return id;
  });
}

// Where the twin connects: the address of --broker, or the configured server; the configured port
// unless the URL names one. --broker replaces the address only: TLS stays as configured, and an
// mqtts:// scheme turns it on for a configuration without it.
export function brokerTarget(model: Model, broker?: string): { host: string; port: number; tls: boolean; url: string } {
  const configured = model.mqtt;
  let address: BrokerAddress;
  if (broker !== undefined) {
    address = parseBroker(broker);
  } else {
    if (!configured.server.trim()) throw new Error("the configuration names no MQTT broker; give one with --broker URL");
    address = parseBroker(configured.server);
    address.port = undefined; // the device connects to the configured port
  }
  const tls = configured.tls.enabled || address.tls === true;
  const port = address.port ?? configured.port;
  const host = address.host;
  const url = `${tls ? "mqtts" : "mqtt"}://${host.includes(":") ? `[${host}]` : host}:${port}`;
  return { host, port, tls, url };
}

export class MqttSide {
  client?: MqttClient;
  readonly url: string;
  readonly clientId: string;
  private timers: NodeJS.Timeout[] = [];
  // On-change messages made while the broker is away, oldest first, at most queueLimit of them.
  private queue: { rule: PublishRule; payload: Buffer }[] = [];
  private connectedOnce = false;
  private readonly options: MqttSideOptions;
  private readonly connectOptions: IClientOptions & { passphrase?: string };

  constructor(options: MqttSideOptions) {
    this.options = options;
    const { model, broker, sameClientId, twin, fleet } = options;
    const m = model.mqtt;
    const target = brokerTarget(model, broker);
    this.url = target.url;
    this.clientId = options.clientId ?? twinClientId(m.client_id, sameClientId, twin, fleet);
    const connectOptions: IClientOptions & { passphrase?: string } = {
      host: target.host,
      port: target.port,
      protocol: target.tls ? "mqtts" : "mqtt",
      protocolVersion: 4,
      clientId: this.clientId,
      keepalive: m.keep_alive,
      clean: m.clean_session,
      reconnectPeriod: 2000,
      connectTimeout: 10000,
      // The twin keeps its own bounded queue while the broker is away (see publish).
      queueQoSZero: false,
    };
    if (m.username) connectOptions.username = m.username;
    if (m.password) connectOptions.password = m.password;
    if (m.will.flag) {
      connectOptions.will = { topic: m.will.topic, payload: Buffer.from(m.will.message, "utf8"),
        qos: qosOf(m.will.qos), retain: m.will.retained };
    }
    if (target.tls) {
      connectOptions.rejectUnauthorized = m.tls.server_authentication;
      if (m.tls.server_authentication && m.tls.server_certificate) connectOptions.ca = m.tls.server_certificate;
      if (m.tls.client_authentication) {
        connectOptions.cert = m.tls.client_certificate;
        connectOptions.key = m.tls.client_key;
        if (m.tls.client_key_password) connectOptions.passphrase = m.tls.client_key_password;
      }
    }
    this.connectOptions = connectOptions;
  }

  // The topics the twin will use, for the start-up line.
  describeTopics(): string {
    const m = this.options.model.mqtt;
    const publish = m.publish.map((rule) => rule.topic);
    const subscribe = m.subscribe.map((rule) => rule.topic);
    return `publishes ${publish.length ? publish.join(", ") : "nothing"}; subscribes ${subscribe.length ? subscribe.join(", ") : "nothing"}`;
  }

  start(): Promise<void> {
    const { model, data, log, twin } = this.options;
    const m = model.mqtt;
    const subscribe = m.subscribe.map((rule) => ({ rule, matcher: new TemplateMatcher(rule.template) }));
    const client = mqtt.connect(this.connectOptions);
    this.client = client;

    client.on("connect", () => {
      log.event("connection", twin, `connected to ${this.url} as ${this.clientId}`, { side: "mqtt", state: "connected",
        broker: this.url, client_id: this.clientId });
      if (!this.connectedOnce) {
        this.connectedOnce = true;
        log.event("ready", twin, `MQTT ready: connected to ${this.url} as ${this.clientId}`, { side: "mqtt",
          broker: this.url, client_id: this.clientId });
      }
      if (m.on_connect.flag && m.on_connect.topic) {
        client.publish(m.on_connect.topic, Buffer.from(m.on_connect.message, "utf8"),
          { qos: qosOf(m.on_connect.qos), retain: m.on_connect.retained });
      }
      // Subscriptions are sent on every connection: a clean session forgets them.
      for (const { rule } of subscribe) {
        client.subscribe(rule.topic, { qos: qosOf(rule.qos) }, (err, granted) => {
          if (err) log.event("error", twin, `subscription to ${rule.topic} failed: ${err.message}`);
          else if (granted && granted.some((g) => g.qos === 128)) log.event("error", twin, `the broker refused the subscription to ${rule.topic}`);
        });
      }
      this.sendQueue();
    });
    client.on("reconnect", () => log.event("connection", twin, `reconnecting to ${this.url}`, { side: "mqtt", state: "reconnecting" }));
    client.on("offline", () => log.event("connection", twin, `disconnected from ${this.url}`, { side: "mqtt", state: "offline" }));
    client.on("error", (err) => log.event("connection", twin, `MQTT error: ${err.message}`, { side: "mqtt", state: "error" }));

    client.on("message", (topic, payload) => {
      const rules = subscribe.filter(({ rule }) => topicMatches(rule.topic, topic));
      log.event("mqtt_in", twin, `${topic}: ${shownPayload(payload)}`, { topic, payload: shownPayload(payload) });
      for (const { rule, matcher } of rules) {
        const value = matcher.hasValue ? matcher.match(payload) : undefined;
        if (value === undefined) {
          log.event("rejected", twin, `${topic}: the payload does not match the template ${JSON.stringify(rule.template)}`,
            { topic, template: rule.template });
          continue;
        }
        const parsed = parseValue(rule.format, value, rule.length);
        if (!parsed.bytes) {
          log.event("rejected", twin, `${topic}: ${parsed.error}`, { topic });
          continue;
        }
        data.write(rule.position, parsed.bytes, "mqtt");
      }
    });

    // Publish rules: on change, whenever any writer changes one of their bytes; on timer, one timer
    // per period for all rules that share it.
    const periods = new Map<number, PublishRule[]>();
    for (const rule of m.publish) {
      if (formatValue(rule.format, Buffer.alloc(rule.length)) === undefined) {
        log.event("warning", twin, `publish rule ${rule.topic}: ${rule.format} of ${rule.length} bytes cannot be formatted; it publishes nothing`);
        continue;
      }
      if (rule.on_change) data.watch(rule.position, rule.length, () => this.publish(rule));
      if (rule.on_timer && rule.timer_ms > 0) {
        const list = periods.get(rule.timer_ms) ?? [];
        list.push(rule);
        periods.set(rule.timer_ms, list);
      }
    }
    for (const [period, rules] of periods) {
      this.timers.push(setInterval(() => {
        if (client.connected) for (const rule of rules) this.publish(rule);
      }, period));
    }
    return Promise.resolve();
  }

  publish(rule: PublishRule): void {
    const client = this.client;
    if (!client) return;
    const { data } = this.options;
    const value = formatValue(rule.format, data.read(rule.position, rule.length));
    if (value === undefined) return;
    const payload = fillTemplate(rule.template, value);
    if (client.connected) this.send(rule, payload, false);
    else this.enqueue(rule, payload);
  }

  // Logged as sent when it has gone: written to the connection (QoS 0) or acknowledged by the
  // broker (QoS 1 and 2).
  private send(rule: PublishRule, payload: Buffer, queued: boolean): void {
    const { log, twin } = this.options;
    const shown = shownPayload(payload);
    this.client?.publish(rule.topic, payload, { qos: qosOf(rule.qos), retain: rule.retained }, (err) => {
      if (err) {
        log.event("mqtt_dropped", twin, `${rule.topic}: ${shown} is dropped: ${err.message}`, { topic: rule.topic,
          payload: shown, reason: "error" });
      } else {
        log.event("mqtt_out", twin, `${rule.topic}: ${shown}${queued ? " (queued while the broker was away)" : ""}`,
          { topic: rule.topic, payload: shown, qos: rule.qos, retained: rule.retained, queued });
      }
    });
  }

  // While the broker is away: the message waits; when queueLimit messages wait already, the oldest
  // of them is dropped to make room, so that the newest values go out when the broker is back.
  private enqueue(rule: PublishRule, payload: Buffer): void {
    const { log, twin, queueLimit } = this.options;
    const shown = shownPayload(payload);
    if (queueLimit === 0) {
      log.event("mqtt_dropped", twin, `${rule.topic}: ${shown} is dropped: the broker is away and nothing is queued`,
        { topic: rule.topic, payload: shown, reason: "queue_full" });
      return;
    }
    if (this.queue.length >= queueLimit) {
      const oldest = this.queue.shift();
      if (oldest) {
        const old = shownPayload(oldest.payload);
        log.event("mqtt_dropped", twin, `${oldest.rule.topic}: ${old} is dropped: ${queueLimit} messages wait for the ` +
          "broker already; the oldest makes room", { topic: oldest.rule.topic, payload: old, reason: "queue_full" });
      }
    }
    this.queue.push({ rule, payload });
    log.event("mqtt_queued", twin, `${rule.topic}: ${shown} waits for the broker (${this.queue.length} of at most ` +
      `${queueLimit})`, { topic: rule.topic, payload: shown, waiting: this.queue.length });
  }

  private sendQueue(): void {
    const waiting = this.queue;
    this.queue = [];
    for (const { rule, payload } of waiting) this.send(rule, payload, true);
  }

  // A clean end: DISCONNECT is sent, so the broker does not publish the will.
  async stop(): Promise<void> {
    for (const timer of this.timers) clearInterval(timer);
    this.timers = [];
    if (this.queue.length > 0) {
      this.options.log.event("mqtt_dropped", this.options.twin, `${this.queue.length} queued messages are dropped: ` +
        "the twin stops before the broker is back", { count: this.queue.length, reason: "stopped" });
      this.queue = [];
    }
    if (this.client) await this.client.endAsync(false);
  }
}

// MQTT topic filter matching: "+" one level, "#" the rest (also the parent level).
export function topicMatches(filter: string, topic: string): boolean {
  const f = filter.split("/");
  const t = topic.split("/");
  if (topic.startsWith("$") && (f[0] === "+" || f[0] === "#")) return false;
  for (let i = 0; i < f.length; ++i) {
    if (f[i] === "#") return true;
    if (i >= t.length) return false;
    if (f[i] !== "+" && f[i] !== t[i]) return false;
  }
  return f.length === t.length;
}
