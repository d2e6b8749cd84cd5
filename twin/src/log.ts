// One line per event: a sentence for people, or one JSON object per line (--json) for the
// configurator's window and the tests.

export type EventKind =
  | "starting"
  | "ready"
  | "opcua_write"
  | "mqtt_in"
  | "mqtt_out"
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
  constructor(
    private readonly json: boolean,
    private readonly out: (text: string) => void = (text) => process.stdout.write(text),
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
    if (this.json) {
      this.write(JSON.stringify({ time, event: kind, twin, text, ...fields }));
    } else {
      const who = twin > 0 ? `[${twin}] ` : "";
      this.write(`${time} ${who}${kind.replace("_", " ")}: ${text}`);
    }
  }
}

// A payload as a log shows it: text when it is printable UTF-8, else Base64.
export function shownPayload(payload: Buffer): string {
  const text = payload.toString("utf8");
  if (Buffer.from(text, "utf8").equals(payload) && !/[\u0000-\u0008\u000e-\u001f]/.test(text)) return text;
  return "base64:" + payload.toString("base64");
}
