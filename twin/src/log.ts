// One line per event: a sentence for people, or one JSON object per line (--json) for the
// configurator's window and the tests. Errors go to standard error, everything else to standard
// output; under --json standard output carries nothing but these objects.

import { format } from "util";

export type EventKind =
  | "starting"
  | "ready"
  | "opcua_write"
  | "mqtt_in"
  | "mqtt_out"
  | "mqtt_queued"
  | "mqtt_dropped"
  | "rejected"
  | "connection"
  | "warning"
  | "error"
  | "stopped";

export type Fields = Record<string, string | number | boolean>;

export class Log {
  private pending: string[] = [];
  private flushing = false;

  // Lines go out together once per turn of the event loop: a thousand timer rules make thousands of
  // lines a second, and one write per line would cost more than the publishing itself.
  // The streams are taken when the log is made: under --json the process's own stdout.write is
  // turned away to standard error afterwards (see captureLibraryOutput).
  constructor(
    private readonly json: boolean,
    private readonly out: (text: string) => void = bound(process.stdout),
    private readonly errors: (text: string) => void = bound(process.stderr),
  ) {}

  flush(): void {
    if (this.pending.length === 0) return;
    const text = this.pending.join("\n") + "\n";
    this.pending = [];
    this.out(text);
  }

  private write(line: string): void {
    this.pending.push(line);
    if (this.flushing) return;
    this.flushing = true;
    setImmediate(() => {
      this.flushing = false;
      this.flush();
    });
  }

  event(kind: EventKind, twin: number, text: string, fields: Fields = {}): void {
    const time = new Date().toISOString();
    let line: string;
    if (this.json) {
      line = JSON.stringify({ time, event: kind, twin, text, ...fields });
    } else {
      const who = twin > 0 ? `[${twin}] ` : "";
      line = `${time} ${who}${kind.replace("_", " ")}: ${text}`;
    }
    if (kind !== "error") return this.write(line);
    // What came before the error goes out first, so that the two streams read in order.
    this.flush();
    this.errors(line + "\n");
  }

  // One line that a library printed through the console, as a warning of the process. node-opcua
  // starts its lines with the time, its source file and line (in colours on a terminal); that
  // prefix and the colours are dropped.
  library(line: string): void {
    const text = line
      .replace(/\u001b\[[0-9;]*m/g, "")
      .replace(/^\d\d:\d\d:\d\d\.\d+Z\s+:\S+\s+:\d+\s+/, "")
      .trim();
    if (!text) return;
    const note = libraryNote(text);
    if (note === null) return;
    this.event("warning", 0, note ?? text, { source: "library" });
  }
}

function bound(stream: NodeJS.WriteStream): (text: string) => void {
  const write = stream.write.bind(stream);
  return (text) => void write(text);
}

// node-opcua checks at load whether this Node.js can still decrypt RSA PKCS#1 v1.5 and, on Node 20
// after the fix for CVE-2023-46809, warns [NODE-OPCUA-W27] and advises --security-revert. The twin's
// policies (None and Basic256Sha256, which encrypts with RSA-OAEP and signs with PKCS#1 v1.5
// signatures that the fix leaves alone) never decrypt PKCS#1 v1.5, so the warning is explained
// instead, and the advice, which would switch a known weakness back on, is not passed on.
// undefined: the line as it is; null: nothing.
export function libraryNote(text: string): string | null | undefined {
  if (text.includes("[NODE-OPCUA-W27]")) {
    return `node-opcua warns [NODE-OPCUA-W27]: Node.js ${process.version} no longer decrypts RSA PKCS#1 v1.5 ` +
      "(CVE-2023-46809). The twin does not need it: its security policies None and Basic256Sha256 encrypt with " +
      "RSA-OAEP. Do not start node with --security-revert=CVE-2023-46809.";
  }
  if (text.includes("--security-revert=CVE-2023-46809")) return null;
  return undefined;
}

// Whatever the libraries print through the console becomes warning lines of the log. Under --json
// anything else written straight to standard output goes to standard error, so that standard output
// holds JSON objects only. Called before the libraries are loaded.
export function captureLibraryOutput(log: Log, json: boolean): void {
  const take = (...args: unknown[]) => {
    for (const line of format(...args).split("\n")) log.library(line);
  };
  for (const name of ["log", "info", "debug", "warn", "error", "trace"] as const) console[name] = take;
  if (json) {
    const toErrors = process.stderr.write.bind(process.stderr);
    process.stdout.write = toErrors as typeof process.stdout.write;
  }
}

// A payload as a log shows it: text when it is printable UTF-8, else Base64.
export function shownPayload(payload: Buffer): string {
  const text = payload.toString("utf8");
  if (Buffer.from(text, "utf8").equals(payload) && !/[\u0000-\u0008\u000e-\u001f]/.test(text)) return text;
  return "base64:" + payload.toString("base64");
}
