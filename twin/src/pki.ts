// The twin's PKI folder: the OPC UA server's own certificate, its trust lists and those of its users.
//
// The folders are made here, one level at a time, before node-opcua looks at them. Two reasons:
// - node's recursive mkdir does not return on some paths (under /proc on Node 20 it spins for ever);
//   one plain mkdir per level ends with an error at the first level that cannot be made.
// - node-opcua makes each folder after checking that it is missing; two twins started at the same
//   moment on a fresh folder both see it missing and one of them fails with EEXIST. A folder that
//   another process made in the meantime is fine here.

import { mkdirSync, statSync } from "fs";
import { isAbsolute, join, resolve, sep } from "path";

// The folders node-opcua's certificate manager keeps under each of its roots.
const MANAGER_FOLDERS = ["own", "own/certs", "own/private", "rejected", "trusted", "trusted/certs", "trusted/crl",
  "issuers", "issuers/certs", "issuers/crl"];
// The roots the twin gives its certificate managers.
export const PKI_ROOTS = ["server", "user"];

export class PkiError extends Error {}

function describe(err: NodeJS.ErrnoException): string {
  const reason = err.message.replace(/^[A-Z]+: /, "").replace(/, mkdir .*$/, "");
  return err.code ? `${reason} (${err.code})` : reason;
}

// Makes `folder` and every missing parent. Throws a PkiError that names the folder that cannot be made.
export function makeFolder(folder: string, mode = 0o700): void {
  const path = resolve(folder);
  const parts = path.split(sep).filter((part) => part !== "");
  let current = isAbsolute(path) ? sep : "";
  for (const part of parts) {
    current = join(current, part);
    try {
      mkdirSync(current, { mode });
      continue;
    } catch (err) {
      const error = err as NodeJS.ErrnoException;
      if (error.code === "EEXIST") {
        let isFolder = false;
        try {
          isFolder = statSync(current).isDirectory();
        } catch {
          // a dangling link or a file that went away: not a folder
        }
        if (isFolder) continue;
        throw new PkiError(`the PKI folder ${folder} cannot be made: ${current} is not a folder`);
      }
      const where = current === path ? "" : `${current}: `;
      throw new PkiError(`the PKI folder ${folder} cannot be made: ${where}${describe(error)}`);
    }
  }
}

// The whole tree node-opcua expects under the PKI folder.
export function preparePki(pki: string): void {
  makeFolder(pki);
  for (const root of PKI_ROOTS) {
    for (const folder of MANAGER_FOLDERS) makeFolder(join(pki, root, folder));
  }
}
