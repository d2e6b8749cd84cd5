// The gateway's OPC UA server: one object named by the device, one variable per bank 2 record. The
// variables hold the bytes of the data array; a client's write goes to the array, and every change of
// the array reaches the variables that cover it, so subscriptions see it at once.

import {
  AccessLevelFlag,
  DataType,
  DataValue,
  MessageSecurityMode,
  NumericRange,
  OPCUACertificateManager,
  OPCUAServer,
  SecurityPolicy,
  StatusCode,
  StatusCodes,
  UAVariable,
  UserTokenType,
  Variant,
  VariantArrayType,
  makeAccessLevelFlag,
} from "node-opcua";
import { Server as NetServer } from "net";
import { join } from "path";

import { DataArray } from "./data_array";
import { ServerLimits } from "./limits";
import { fitText } from "./codec";
import { Log } from "./log";
import { Variable, variableLabel } from "./model";

interface TypeInfo {
  dataType: DataType;
  size?: number; // bytes of a number; texts and byte strings take the record's Length
  get(bytes: Buffer): unknown;
  put(value: unknown, length: number): Buffer | undefined; // undefined: not a value of this type
}

function fixed(size: number, write: (b: Buffer, v: number) => void, check: (v: number) => boolean) {
  return (value: unknown): Buffer | undefined => {
    if (typeof value !== "number" || !check(value)) return undefined;
    const bytes = Buffer.alloc(size);
    write(bytes, value);
    return bytes;
  };
}

const isInt = (lo: number, hi: number) => (v: number) => Number.isInteger(v) && v >= lo && v <= hi;

function int64Parts(value: unknown): [number, number] | undefined {
  if (Array.isArray(value) && value.length === 2 && value.every((v) => typeof v === "number")) {
    return [value[0] >>> 0, value[1] >>> 0];
  }
  return undefined;
}

function put64(value: unknown): Buffer | undefined {
  const parts = int64Parts(value);
  if (!parts) return undefined;
  const bytes = Buffer.alloc(8);
  bytes.writeUInt32LE(parts[1], 0);
  bytes.writeUInt32LE(parts[0], 4);
  return bytes;
}

// The OPC UA data types by bank 2 type code.
export const TYPES: Record<number, TypeInfo> = {
  0: { dataType: DataType.Boolean, size: 1, get: (b) => b[0] !== 0,
       put: (v) => (typeof v === "boolean" ? Buffer.from([v ? 1 : 0]) : undefined) },
  1: { dataType: DataType.SByte, size: 1, get: (b) => b.readInt8(0), put: fixed(1, (b, v) => b.writeInt8(v), isInt(-128, 127)) },
  2: { dataType: DataType.Byte, size: 1, get: (b) => b.readUInt8(0), put: fixed(1, (b, v) => b.writeUInt8(v), isInt(0, 255)) },
  3: { dataType: DataType.Int16, size: 2, get: (b) => b.readInt16LE(0), put: fixed(2, (b, v) => b.writeInt16LE(v), isInt(-32768, 32767)) },
  4: { dataType: DataType.UInt16, size: 2, get: (b) => b.readUInt16LE(0), put: fixed(2, (b, v) => b.writeUInt16LE(v), isInt(0, 65535)) },
  5: { dataType: DataType.Int32, size: 4, get: (b) => b.readInt32LE(0),
       put: fixed(4, (b, v) => b.writeInt32LE(v), isInt(-2147483648, 2147483647)) },
  6: { dataType: DataType.UInt32, size: 4, get: (b) => b.readUInt32LE(0),
       put: fixed(4, (b, v) => b.writeUInt32LE(v), isInt(0, 4294967295)) },
  7: { dataType: DataType.Int64, size: 8, get: (b) => [b.readUInt32LE(4), b.readUInt32LE(0)], put: put64 },
  8: { dataType: DataType.UInt64, size: 8, get: (b) => [b.readUInt32LE(4), b.readUInt32LE(0)], put: put64 },
  9: { dataType: DataType.Float, size: 4, get: (b) => b.readFloatLE(0),
       put: fixed(4, (b, v) => b.writeFloatLE(v), (v) => !Number.isFinite(v) || Number.isFinite(Math.fround(v))) },
  10: { dataType: DataType.Double, size: 8, get: (b) => b.readDoubleLE(0), put: fixed(8, (b, v) => b.writeDoubleLE(v), () => true) },
  11: {
    dataType: DataType.String,
    get: (b) => {
      const zero = b.indexOf(0);
      return (zero < 0 ? b : b.subarray(0, zero)).toString("utf8");
    },
    // A null String is a String without text.
    put: (v, length) => (typeof v === "string" || v === null ? fitText(Buffer.from(v ?? "", "utf8"), length) : undefined),
  },
  14: {
    dataType: DataType.ByteString,
    get: (b) => Buffer.from(b),
    put: (v, length) => {
      if (v !== null && !Buffer.isBuffer(v)) return undefined;
      const bytes = Buffer.alloc(length);
      if (v) v.copy(bytes, 0, 0, Math.min(v.length, length));
      return bytes;
    },
  },
};

export interface OpcUaSideOptions {
  twin: number;
  deviceName: string;
  variables: Variable[];
  data: DataArray;
  log: Log;
  host: string;
  port: number;
  pki: string;
  limits: ServerLimits;
}

type WriteCallback = (err: Error | null, statusCode?: StatusCode) => void;

export class OpcUaSide {
  server?: OPCUAServer;
  endpoint = "";

  constructor(private readonly options: OpcUaSideOptions) {}

  async start(): Promise<void> {
    const { pki, host, port, log, twin, limits } = this.options;
    const serverCertificateManager = new OPCUACertificateManager({
      rootFolder: join(pki, "server"),
      automaticallyAcceptUnknownCertificate: true,
    });
    const userCertificateManager = new OPCUACertificateManager({
      rootFolder: join(pki, "user"),
      automaticallyAcceptUnknownCertificate: true,
    });
    // The address in endpoint URLs: an IPv6 address goes in brackets ("opc.tcp://[::1]:4840").
    const urlHost = host.includes(":") ? `[${host}]` : host;
    const server = new OPCUAServer({
      port,
      host,
      hostname: urlHost,
      alternateHostname: [],
      serverCertificateManager,
      userCertificateManager,
      certificateFile: serverCertificateFile(pki),
      privateKeyFile: join(pki, "server", "own", "private", "private_key.pem"),
      securityModes: [MessageSecurityMode.None, MessageSecurityMode.Sign, MessageSecurityMode.SignAndEncrypt],
      securityPolicies: [SecurityPolicy.None, SecurityPolicy.Basic256Sha256],
      allowAnonymous: true,
      disableDiscovery: false,
      serverCapabilities: { maxSessions: limits.maxSessions },
      maxConnectionsPerEndpoint: limits.maxSessions + limits.spareConnections,
      defaultSecureTokenLifetime: limits.channelLifetimeMs,
      timeout: limits.idleTimeoutMs,
      buildInfo: { productName: "CFR117 desk twin", manufacturerName: "CFR117", softwareVersion: "1.001" },
      serverInfo: { applicationUri: "urn:cfr117:desk-twin", productUri: "urn:cfr117:desk-twin" },
    });
    this.server = server;
    this.limitSessionTimeout(server);
    await server.initialize();
    this.anonymousOnly(server);
    this.addVariables(server);
    await server.start();
    this.widenSocketLimit(server);
    this.endpoint = `opc.tcp://${urlHost}:${port}`;
    log.event("connection", twin, `OPC UA server listening at ${this.endpoint}`, { side: "opcua", state: "listening",
      endpoint: this.endpoint });
  }

  // The twin has no users: its endpoints offer the anonymous login only, so that a client is never
  // offered a login that every attempt fails.
  private anonymousOnly(server: OPCUAServer): void {
    for (const endpoint of server.endpoints) {
      for (const description of endpoint.endpointDescriptions()) {
        description.userIdentityTokens = (description.userIdentityTokens ?? []).filter(
          (token) => token.tokenType === UserTokenType.Anonymous);
      }
    }
  }

  // node-opcua grants up to 50 minutes; a session whose client went away holds its slot at most this long.
  private limitSessionTimeout(server: OPCUAServer): void {
    const { limits } = this.options;
    const hooks = server as unknown as Record<string, (message: { request: { requestedSessionTimeout: number } },
      channel: unknown) => Promise<void>>;
    const createSession = hooks._on_CreateSessionRequest.bind(server);
    hooks._on_CreateSessionRequest = (message, channel) => {
      const requested = message.request.requestedSessionTimeout || limits.defaultSessionTimeoutMs;
      message.request.requestedSessionTimeout = Math.min(requested, limits.maxSessionTimeoutMs);
      return createSession(message, channel);
    };
  }

  // node's own limit on the listening socket is node-opcua's limit plus one, and counts connections
  // still in their handshake or being closed: a burst of clients would be cut off without a word
  // before node-opcua could make room (it closes the oldest channel without a session) or answer
  // an extra session with BadTooManySessions. The socket takes twice as many.
  private widenSocketLimit(server: OPCUAServer): void {
    for (const endpoint of server.endpoints) {
      const inner = endpoint as unknown as { _server?: NetServer; maxConnections: number };
      if (inner._server) inner._server.maxConnections = inner.maxConnections * 2;
    }
  }

  private addVariables(server: OPCUAServer): void {
    const { variables, data, log, twin } = this.options;
    const addressSpace = server.engine.addressSpace;
    if (!addressSpace) throw new Error("the OPC UA server has no address space");
    const namespace = addressSpace.getOwnNamespace();
    const gateway = namespace.addObject({
      organizedBy: addressSpace.rootFolder.objects,
      browseName: this.options.deviceName || "R117",
      nodeId: `s=${this.options.deviceName || "R117"}`,
    });
    const used = new Set<string>([this.options.deviceName || "R117"]);
    variables.forEach((variable, index) => {
      const label = variableLabel(variable, index);
      const type = TYPES[variable.type_code];
      if (!type) {
        log.event("warning", twin, `${label} has type code ${variable.type_code}, which no OPC UA type matches; it is left out`);
        return;
      }
      let name = variable.name || `Variable_${index + 1}`;
      if (used.has(name)) {
        const unique = `${name}_${index + 1}`;
        log.event("warning", twin, `${label}: the name "${name}" is taken; its node id is "${unique}"`);
        name = unique;
      }
      used.add(name);
      const size = type.size ?? variable.length;
      if (type.size !== undefined && variable.length !== type.size) {
        log.event("warning", twin, `${label} is ${type.dataType === DataType.Boolean ? "a Boolean" :
          DataType[type.dataType]} of ${type.size} bytes but its Length is ${variable.length}; ${type.size} bytes are used`);
      }
      if (variable.position < 0 || variable.position + size > data.bytes.length) {
        log.event("warning", twin, `${label} takes bytes ${variable.position} to ${variable.position + size - 1}, past byte ` +
          `${data.bytes.length - 1} of the data array: it reads the missing bytes as 0 and writes to it are refused`);
      }
      const access = variable.writable ? "CurrentRead | CurrentWrite" : "CurrentRead";
      const uaVariable = namespace.addVariable({
        componentOf: gateway,
        browseName: variable.name || name,
        nodeId: `s=${name}`,
        dataType: type.dataType,
        accessLevel: makeAccessLevelFlag(access),
        userAccessLevel: makeAccessLevelFlag(access),
        minimumSamplingInterval: 0,
        value: new Variant({ dataType: type.dataType, arrayType: VariantArrayType.Scalar, value: type.get(data.read(variable.position, size)) }),
      });
      this.bind(uaVariable, variable, type, size, name);
    });
  }

  private bind(uaVariable: UAVariable, variable: Variable, type: TypeInfo, size: number, name: string): void {
    const { data, log, twin } = this.options;
    const current = () => new Variant({ dataType: type.dataType, arrayType: VariantArrayType.Scalar,
      value: type.get(data.read(variable.position, size)) });
    data.watch(variable.position, size, () => uaVariable.setValueFromSource(current(), StatusCodes.Good));
    // A read with maxAge 0 asks for a fresh value: the array is always current, so the value is
    // served as it stands, with the time of the read as its server timestamp.
    (uaVariable as unknown as { refreshFunc: unknown }).refreshFunc = (callback: (err: Error | null, value?: DataValue) => void) =>
      callback(null, new DataValue({ value: current(), statusCode: StatusCodes.Good,
        sourceTimestamp: uaVariable.readValue().sourceTimestamp, serverTimestamp: new Date() }));
    // A client's write: every check comes before anything is stored, so that a refused write leaves
    // the served value, the data array and the broker as they were. node-opcua's own write stores
    // the client's value whatever the hook answers, so it is not used.
    const inArray = variable.position >= 0 && variable.position + size <= data.bytes.length;
    (uaVariable as unknown as { writeValue: unknown }).writeValue = (_context: unknown, dataValue: DataValue, ...args: unknown[]) => {
      const callback = args[args.length - 1] as WriteCallback;
      const indexRange = args.length === 2 ? NumericRange.coerce(args[0] as NumericRange | string | null) : undefined;
      const checked = this.checkWrite(uaVariable, type, size, inArray, dataValue, indexRange);
      if (!checked.bytes) return callback(null, checked.status);
      const bytes = checked.bytes;
      const shown = type.dataType === DataType.ByteString ? bytes.toString("hex") : String(type.get(bytes));
      log.event("opcua_write", twin, `${name} := ${shown}`, { variable: name, value: shown, position: variable.position });
      data.write(variable.position, bytes, "opcua");
      callback(null, checked.status);
    };
  }

  // The bytes a write stores and the status it is answered with; no bytes when it is refused.
  private checkWrite(uaVariable: UAVariable, type: TypeInfo, size: number, inArray: boolean, dataValue: DataValue,
    indexRange: NumericRange | undefined): { bytes?: Buffer; status: StatusCode } {
    if ((uaVariable.accessLevel & AccessLevelFlag.CurrentWrite) === 0) return { status: StatusCodes.BadNotWritable };
    const variant = dataValue?.value;
    if (!(variant instanceof Variant)) return { status: StatusCodes.BadTypeMismatch };
    // The device takes whole values: part of a text or of bytes cannot be written.
    if (indexRange && !indexRange.isEmpty()) return { status: StatusCodes.BadIndexRangeInvalid };
    if (variant.arrayType !== VariantArrayType.Scalar || variant.dataType !== type.dataType) {
      return { status: StatusCodes.BadTypeMismatch };
    }
    const bytes = type.put(variant.value, size);
    if (!bytes) return { status: StatusCodes.BadTypeMismatch };
    if (!inArray) return { status: StatusCodes.BadOutOfRange };
    // A text or byte string longer than its slot is cut to it: the client is told.
    let clamped = false;
    if (type.dataType === DataType.String) clamped = type.get(bytes) !== (variant.value ?? "");
    else if (type.dataType === DataType.ByteString) clamped = Buffer.isBuffer(variant.value) && variant.value.length > size;
    return { bytes, status: clamped ? StatusCodes.GoodClamped : StatusCodes.Good };
  }

  async stop(): Promise<void> {
    if (this.server) await this.server.shutdown(0);
  }
}

// The server's own certificate, shared by every twin that uses the PKI folder.
export function serverCertificateFile(pki: string): string {
  return join(pki, "server", "own", "certs", "cfr117_twin.pem");
}
