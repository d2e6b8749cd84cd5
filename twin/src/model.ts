// The JSON model that `cfr117-cli twin-model` writes from the decoded banks. The twin never reads the
// project's XML files: it runs exactly what the gateway would find in its memory.

import { readFileSync } from "fs";

export const MODEL_FORMAT = 1;

export interface Variable {
  name: string;
  type_code: number;
  type: string;
  position: number;
  length: number;
  writable: boolean;
  row?: number; // the row of the configuration's variable list, when cfr117-cli could tell
}

export type Format = "STRING" | "INT" | "FLOAT" | "BASE64";

export interface SubscribeRule {
  topic: string;
  qos: number;
  position: number;
  length: number;
  format_code: number;
  format: Format;
  template: string;
}

export interface PublishRule {
  description: string;
  topic: string;
  retained: boolean;
  qos: number;
  position: number;
  length: number;
  format_code: number;
  format: Format;
  on_change: boolean;
  on_timer: boolean;
  timer_ms: number;
  template: string;
}

export interface Model {
  format: number;
  folder: string;
  device_name: string;
  fleet_device?: string; // the device of the fleet table this model was compiled for
  data_array_bytes: number;
  opcua: { port: number; variables: Variable[] };
  mqtt: {
    server: string;
    port: number;
    protocol_version: number;
    client_id: string;
    keep_alive: number;
    clean_session: boolean;
    will: { flag: boolean; topic: string; message: string; retained: boolean; qos: number };
    username: string;
    password: string;
    tls: {
      enabled: boolean;
      server_authentication: boolean;
      server_certificate: string;
      client_authentication: boolean;
      client_certificate: string;
      client_key: string;
      client_key_password: string;
    };
    on_connect: { flag: boolean; topic: string; message: string; retained: boolean; qos: number };
    subscribe: SubscribeRule[];
    publish: PublishRule[];
  };
}

// How messages name a variable: by its row of the configuration when known (the device image
// holds the enabled rows only, so their count is no row number), else by its name.
export function variableLabel(variable: Variable, index: number): string {
  if (variable.row !== undefined) return `row ${variable.row} "${variable.name}"`;
  return variable.name ? `variable "${variable.name}"` : `the variable without name (number ${index + 1} in the device image)`;
}

export function parseModel(text: string): Model {
  const model = JSON.parse(text) as Model;
  if (typeof model !== "object" || model === null || model.format !== MODEL_FORMAT) {
    throw new Error(`the model is not of format ${MODEL_FORMAT}; the twin and cfr117-cli come from different versions`);
  }
  if (!model.opcua || !Array.isArray(model.opcua.variables) || !model.mqtt || !Array.isArray(model.mqtt.publish) ||
      !Array.isArray(model.mqtt.subscribe)) {
    throw new Error("the model lacks its opcua or mqtt section");
  }
  return model;
}

export function loadModel(path: string): Model {
  return parseModel(readFileSync(path, "utf8"));
}
