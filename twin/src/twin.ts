// One twin: the data array of a gateway with its OPC UA server and its MQTT client.

import { DataArray } from "./data_array";
import { ServerLimits } from "./limits";
import { Log } from "./log";
import { Model } from "./model";
import { MqttSide } from "./mqtt_side";
import { OpcUaSide } from "./opcua_side";

export interface TwinOptions {
  twin: number; // 1 .. count
  fleet: boolean;
  model: Model;
  broker?: string;
  host: string;
  port: number;
  pki: string;
  sameClientId: boolean;
  clientId?: string; // the client ID the fleet chose for this twin
  queueLimit: number;
  limits: ServerLimits;
  log: Log;
}

export class Twin {
  readonly data: DataArray;
  readonly opcua: OpcUaSide;
  readonly mqtt: MqttSide;

  constructor(private readonly options: TwinOptions) {
    const { model, log, twin } = options;
    this.data = new DataArray(model.data_array_bytes || 2000);
    this.mqtt = new MqttSide({ twin, fleet: options.fleet, model, broker: options.broker,
      sameClientId: options.sameClientId, clientId: options.clientId, queueLimit: options.queueLimit, data: this.data, log });
    this.opcua = new OpcUaSide({ twin, deviceName: model.device_name, variables: model.opcua.variables,
      data: this.data, log, host: options.host, port: options.port, pki: options.pki, limits: options.limits });
  }

  async start(): Promise<void> {
    const { log, twin } = this.options;
    log.event("starting", twin, `broker ${this.mqtt.url} as ${this.mqtt.clientId}; ${this.mqtt.describeTopics()}`,
      { broker: this.mqtt.url, client_id: this.mqtt.clientId });
    await this.opcua.start();
    // The OPC UA side is ready now; the MQTT side says "ready" itself once the broker has taken
    // the connection, which may be much later (or, while the broker is away, never).
    log.event("ready", twin, `OPC UA ready at ${this.opcua.endpoint}; MQTT connecting to ${this.mqtt.url}`,
      { side: "opcua", endpoint: this.opcua.endpoint, broker: this.mqtt.url, client_id: this.mqtt.clientId });
    await this.mqtt.start();
  }

  async stop(): Promise<void> {
    await Promise.allSettled([this.mqtt.stop(), this.opcua.stop()]);
  }
}
