// How the gateway turns bytes of its data array into MQTT payloads and back, and how its templates
// are filled and matched. Plain functions over bytes, so the tests can cover every size.

import { Format } from "./model";

export const VALUE_KEYWORD = "$VALUE$";

// The value of `bytes` as text, by data format. Undefined when the size does not suit the format.
export function formatValue(format: Format, bytes: Buffer): Buffer | undefined {
  switch (format) {
    case "INT":
      if (bytes.length < 1 || bytes.length > 8) return undefined;
      return Buffer.from(readSigned(bytes).toString(), "latin1");
    case "FLOAT":
      if (bytes.length === 4) return Buffer.from(shortestFloat32(bytes.readFloatLE(0)), "latin1");
      if (bytes.length === 8) return Buffer.from(numberText(bytes.readDoubleLE(0)), "latin1");
      return undefined;
    case "STRING": {
      const zero = bytes.indexOf(0);
      return Buffer.from(zero < 0 ? bytes : bytes.subarray(0, zero));
    }
    case "BASE64":
      return Buffer.from(bytes.toString("base64"), "latin1");
  }
}

// The bytes to store for a value text, or the reason it cannot be stored.
export function parseValue(format: Format, text: Buffer, length: number): { bytes?: Buffer; error?: string } {
  switch (format) {
    case "INT": {
      if (length < 1 || length > 8) return { error: `an INT of ${length} bytes cannot be stored` };
      const textValue = text.toString("latin1").trim();
      if (!/^[+-]?\d+$/.test(textValue)) return { error: `"${textValue}" is not an integer` };
      const value = BigInt(textValue);
      const bits = BigInt(length * 8);
      const lowest = -(1n << (bits - 1n));
      const highest = (1n << (bits - 1n)) - 1n;
      if (value < lowest || value > highest) {
        return { error: `${textValue} is out of range for ${length} bytes (${lowest} to ${highest})` };
      }
      const bytes = Buffer.alloc(length);
      let rest = BigInt.asUintN(length * 8, value);
      for (let i = 0; i < length; ++i) {
        bytes[i] = Number(rest & 0xffn);
        rest >>= 8n;
      }
      return { bytes };
    }
    case "FLOAT": {
      if (length !== 4 && length !== 8) return { error: `a FLOAT of ${length} bytes cannot be stored` };
      const textValue = text.toString("latin1").trim();
      if (!/^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(textValue) && !/^[+-]?(Infinity|NaN)$/.test(textValue)) {
        return { error: `"${textValue}" is not a number` };
      }
      const value = Number(textValue);
      const bytes = Buffer.alloc(length);
      if (length === 4) {
        if (Number.isFinite(value) && !Number.isFinite(Math.fround(value))) {
          return { error: `${textValue} is out of range for a 4-byte FLOAT` };
        }
        bytes.writeFloatLE(value, 0);
      } else {
        bytes.writeDoubleLE(value, 0);
      }
      return { bytes };
    }
    case "STRING":
      return { bytes: fitText(text, length) };
    case "BASE64": {
      const textValue = text.toString("latin1").trim();
      if (!/^([A-Za-z0-9+/]{4})*([A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$/.test(textValue)) {
        return { error: `"${textValue}" is not Base64` };
      }
      const decoded = Buffer.from(textValue, "base64");
      if (decoded.length > length) return { error: `${decoded.length} bytes do not fit in ${length}` };
      const bytes = Buffer.alloc(length);
      decoded.copy(bytes);
      return { bytes };
    }
  }
}

// UTF-8 text cut to `length` bytes without splitting a character, the rest 0.
export function fitText(utf8: Buffer, length: number): Buffer {
  const bytes = Buffer.alloc(Math.max(0, length));
  let end = Math.min(utf8.length, length);
  // Back off to the start of a character when the cut falls inside one.
  if (end < utf8.length) while (end > 0 && (utf8[end] & 0xc0) === 0x80) --end;
  utf8.copy(bytes, 0, 0, end);
  return bytes;
}

export function readSigned(bytes: Buffer): bigint {
  let value = 0n;
  for (let i = bytes.length - 1; i >= 0; --i) value = (value << 8n) | BigInt(bytes[i]);
  return BigInt.asIntN(bytes.length * 8, value);
}

function numberText(value: number): string {
  return String(value); // JavaScript already writes the shortest text that reads back the same double
}

// The shortest decimal text that reads back as the same single-precision value.
export function shortestFloat32(value: number): string {
  if (!Number.isFinite(value)) return numberText(value);
  for (let digits = 1; digits <= 9; ++digits) {
    const text = Number(value.toPrecision(digits));
    if (Math.fround(text) === value) return numberText(text);
  }
  return numberText(value);
}

interface Piece {
  literal?: string; // bytes as latin1
  keyword?: string; // the name between the two "$"
}

// A template split into literal text and $KEYWORD$ pieces; a lone "$" stays literal.
function splitTemplate(template: string): Piece[] {
  const bytes = Buffer.from(template, "utf8").toString("latin1");
  const pieces: Piece[] = [];
  let i = 0;
  let literal = "";
  while (i < bytes.length) {
    const open = bytes.indexOf("$", i);
    const close = open < 0 ? -1 : bytes.indexOf("$", open + 1);
    if (open < 0 || close < 0) {
      literal += bytes.slice(i);
      break;
    }
    literal += bytes.slice(i, open);
    if (literal) pieces.push({ literal });
    literal = "";
    pieces.push({ keyword: bytes.slice(open + 1, close) });
    i = close + 1;
  }
  if (literal) pieces.push({ literal });
  return pieces;
}

// The payload of a publish rule: the template with every $VALUE$ replaced by the value.
export function fillTemplate(template: string, value: Buffer): Buffer {
  const parts = template.split(VALUE_KEYWORD);
  const out: Buffer[] = [];
  parts.forEach((part, index) => {
    if (index > 0) out.push(value);
    out.push(Buffer.from(part, "utf8"));
  });
  return Buffer.concat(out);
}

export class TemplateMatcher {
  private readonly pattern: RegExp;
  readonly hasValue: boolean;

  constructor(template: string) {
    let source = "^";
    let captured = false;
    for (const piece of splitTemplate(template)) {
      if (piece.literal !== undefined) {
        source += piece.literal.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
      } else if (piece.keyword === "VALUE") {
        source += captured ? "\\1" : "([\\s\\S]*?)";
        captured = true;
      } else {
        source += "[\\s\\S]*?";
      }
    }
    this.pattern = new RegExp(source + "$");
    this.hasValue = captured;
  }

  // The value text inside a payload, or undefined when the payload does not fit the template.
  match(payload: Buffer): Buffer | undefined {
    const found = this.pattern.exec(payload.toString("latin1"));
    if (!found) return undefined;
    return Buffer.from(found[1] ?? "", "latin1");
  }
}
