// The OPC UA server's own certificate. node-opcua makes one that names the host name only, and a
// client that checks the address it connected to against the certificate refuses it when it
// connects to 127.0.0.1 or localhost. The twin's certificate names the host name, localhost,
// 127.0.0.1 and the listen address; one made before (or for another listen address) that lacks one
// of them is made again, keeping the names it had.

import { X509Certificate } from "crypto";
import { existsSync, readFileSync, renameSync, rmSync } from "fs";
import { isIP } from "net";
import { hostname } from "os";
import { join } from "path";
import { OPCUACertificateManager } from "node-opcua";

import { serverCertificateFile } from "./opcua_side";

export const APPLICATION_URI = "urn:cfr117:desk-twin";

export interface CertificateNames {
  dns: string[];
  ip: string[];
}

// The names the certificate must carry for this listen address.
export function wantedNames(listen: string): CertificateNames {
  const dns = new Set([hostname(), "localhost"]);
  const ip = new Set(["127.0.0.1"]);
  const address = listen.replace(/^\[(.*)\]$/, "$1");
  if (isIP(address)) ip.add(address);
  else if (address) dns.add(address);
  return { dns: [...dns], ip: [...ip] };
}

// The names a certificate carries in its subjectAltName ("DNS:a, IP Address:127.0.0.1").
export function certificateNames(pem: string): CertificateNames & { uri: string[] } {
  const names = { dns: [] as string[], ip: [] as string[], uri: [] as string[] };
  const text = new X509Certificate(pem).subjectAltName ?? "";
  for (const part of text.split(/,\s*/)) {
    const colon = part.indexOf(":");
    const kind = part.slice(0, colon);
    const value = part.slice(colon + 1);
    if (kind === "DNS") names.dns.push(value);
    else if (kind === "IP Address") names.ip.push(value.toLowerCase());
    else if (kind === "URI") names.uri.push(value);
  }
  return names;
}

function normalIp(address: string): string {
  return address.toLowerCase();
}

export async function prepareServerCertificate(pki: string, listen: string): Promise<"kept" | "made"> {
  const file = serverCertificateFile(pki);
  const wanted = wantedNames(listen);
  let had: CertificateNames = { dns: [], ip: [] };
  if (existsSync(file)) {
    try {
      const names = certificateNames(readFileSync(file, "utf8"));
      const missing = wanted.dns.some((n) => !names.dns.includes(n)) ||
        wanted.ip.some((n) => !names.ip.some((m) => sameIp(m, n))) || !names.uri.includes(APPLICATION_URI);
      if (!missing) return "kept";
      had = names;
    } catch {
      // not a certificate: made again
    }
  }
  const manager = new OPCUACertificateManager({ rootFolder: join(pki, "server"), automaticallyAcceptUnknownCertificate: true });
  await manager.initialize();
  // Written beside and renamed: twins that start at the same moment each find a whole file, made
  // with the one private key of the folder.
  const temporary = `${file}.${process.pid}.tmp`;
  try {
    await manager.createSelfSignedCertificate({
      applicationUri: APPLICATION_URI,
      dns: [...new Set([...wanted.dns, ...had.dns])],
      ip: [...new Set([...wanted.ip, ...had.ip.filter((a) => isIP(a))].map(normalIp))],
      outputFile: temporary,
      subject: `/CN=CFR117 desk twin@${hostname()}`,
      startDate: new Date(),
      validity: 365 * 10,
    });
    renameSync(temporary, file);
  } finally {
    rmSync(temporary, { force: true });
  }
  return "made";
}

// "::1" and "0:0:0:0:0:0:0:1" are one address.
function sameIp(a: string, b: string): boolean {
  if (a === b) return true;
  const expand = (ip: string) => (isIP(ip) === 6 ? ip.split("::").length : 0);
  return expand(a) > 0 && expand(b) > 0 && Buffer.compare(ipv6Bytes(a), ipv6Bytes(b)) === 0;
}

function ipv6Bytes(ip: string): Buffer {
  const [head, tail] = ip.includes("::") ? ip.split("::") : [ip, undefined];
  const left = head ? head.split(":") : [];
  const right = tail ? tail.split(":") : [];
  const groups = tail === undefined ? left : [...left, ...Array(8 - left.length - right.length).fill("0"), ...right];
  const out = Buffer.alloc(16);
  groups.forEach((g, i) => out.writeUInt16BE(parseInt(g || "0", 16), i * 2));
  return out;
}
