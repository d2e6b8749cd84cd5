// The gateway's internal data array: every variable and rule reads and writes its bytes here. A
// writer that changes bytes tells the readers of those bytes, once per write.

export type Writer = "opcua" | "mqtt" | "start";

interface Watch {
  start: number;
  end: number; // exclusive
  notify: (by: Writer) => void;
}

export class DataArray {
  readonly bytes: Buffer;
  private watches: Watch[] = [];

  constructor(size: number) {
    this.bytes = Buffer.alloc(size);
  }

  // Bytes past the end of the array read as 0.
  read(position: number, length: number): Buffer {
    const out = Buffer.alloc(Math.max(0, length));
    if (position < this.bytes.length) this.bytes.copy(out, 0, position, Math.min(this.bytes.length, position + length));
    return out;
  }

  // Writes `data` at `position` (bytes past the end are dropped) and tells every watch that covers a
  // changed byte. Returns whether any byte changed.
  write(position: number, data: Buffer, by: Writer): boolean {
    let first = -1;
    let last = -1;
    const end = Math.min(this.bytes.length, position + data.length);
    const changed: number[] = [];
    for (let i = position; i < end; ++i) {
      const value = data[i - position];
      if (this.bytes[i] !== value) {
        this.bytes[i] = value;
        if (first < 0) first = i;
        last = i;
        changed.push(i);
      }
    }
    if (first < 0) return false;
    for (const watch of this.watches) {
      if (watch.end <= first || watch.start > last) continue;
      if (changed.some((i) => i >= watch.start && i < watch.end)) watch.notify(by);
    }
    return true;
  }

  watch(position: number, length: number, notify: (by: Writer) => void): void {
    this.watches.push({ start: position, end: position + length, notify });
  }
}
