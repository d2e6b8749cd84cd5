// The desk twin's production modules as the package ships them.
//
//   node twin-modules.mjs prune NODE_MODULES
//       removes what the twin never runs (dotfiles, tests, examples, documents, TypeScript sources and
//       type declarations, source maps, npm's own bookkeeping, folders left empty) and gives every
//       folder mode 0755 and every file 0644, scripts that start with "#!" 0755.
//   node twin-modules.mjs copyright NODE_MODULES LICENSE_FILE INSTALL_DIR OUT
//       writes the package's copyright file in Debian's machine-readable form: the configurator under
//       LICENSE_FILE, then every module under NODE_MODULES (as installed in INSTALL_DIR) with its
//       version, the copyright lines of its licence file and the licence its package.json names.
//       A module whose licence has no text here stops the build: its terms must be read first.
import fs from "node:fs";
import path from "node:path";

// Folders of tests, examples, benchmarks and documents, wherever they are in a module.
const Unused_Folders = new Set(["test", "tests", "__tests__", "example", "examples", "bench",
    "benchmark", "benchmarks", "coverage", "doc", "docs", "fixture", "fixtures", "man"]);
// Files nothing loads: documents, sources and declarations of TypeScript, source maps, build leftovers.
const Unused_Files = [/\.(md|markdown|html|ts|mts|cts|map|tsbuildinfo|yml|yaml|1)$/i, /\.test\.[cm]?js$/i,
    /^(README|CHANGELOG|CHANGES|HISTORY)(\..*)?$/i, /^(Makefile|Gruntfile\.js|gulpfile\.js|bower\.json)$/];
// Licences and notices stay with their modules, whatever their form (LICENSE.md, NOTICE, ...).
const Kept_Files = /^(licen[cs]e|copying|notice|authors|copyrightnotice)/i;

function Prune(dir) {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
        const full = path.join(dir, entry.name);
        if (entry.name.startsWith(".")) {
            fs.rmSync(full, { recursive: true, force: true });
        } else if (entry.isDirectory()) {
            if (Unused_Folders.has(entry.name.toLowerCase())) {
                fs.rmSync(full, { recursive: true, force: true });
            } else {
                fs.chmodSync(full, 0o755);
                Prune(full);
                // A folder that held only what went (type declarations, say) goes with it.
                if (fs.readdirSync(full).length === 0) fs.rmdirSync(full);
            }
        } else if (entry.isSymbolicLink()) {
            fs.rmSync(full, { force: true });
        } else if (!Kept_Files.test(entry.name) && Unused_Files.some((pattern) => pattern.test(entry.name))) {
            fs.rmSync(full, { force: true });
        } else {
            fs.chmodSync(full, Starts_With_Shebang(full) ? 0o755 : 0o644);
        }
    }
}

function Starts_With_Shebang(file) {
    const head = Buffer.alloc(2);
    const fd = fs.openSync(file, "r");
    try {
        return fs.readSync(fd, head, 0, 2, 0) === 2 && head.toString("latin1") === "#!";
    } finally {
        fs.closeSync(fd);
    }
}

// Every module folder under node_modules, nested ones included, sorted by path.
function Modules(node_modules) {
    const found = [];
    const visit = (dir) => {
        if (!fs.existsSync(dir)) return;
        for (const name of fs.readdirSync(dir).sort()) {
            if (name.startsWith(".")) continue;
            const full = path.join(dir, name);
            if (name.startsWith("@")) {
                visit(full);
            } else if (fs.existsSync(path.join(full, "package.json"))) {
                found.push(full);
                visit(path.join(full, "node_modules"));
            }
        }
    };
    visit(node_modules);
    return found;
}

// A few modules name no licence in their package.json; their licence file (or README) does. Keyed by
// version: a new version is read again.
const Licence_Read_From_Files = {
    "cli-table@0.3.11": "MIT",
    "dequeue@1.0.5": "BSD-2-Clause",
    "humanize@0.0.9": "MIT",
    "precond@0.2.3": "MIT",
};

function Licence_Of(pkg) {
    let licence = pkg.license ?? pkg.licenses;
    if (Array.isArray(licence)) licence = licence.map((item) => item.type ?? item).join(" OR ");
    if (licence && typeof licence === "object") licence = licence.type;
    if (!licence) licence = Licence_Read_From_Files[`${pkg.name}@${pkg.version}`];
    if (!licence) throw new Error(`${pkg.name}@${pkg.version} names no licence: read its terms and add it`);
    // SPDX expressions become the copyright format's: "MIT or Apache-2.0".
    return licence.replace(/[()]/g, "").replace(/\s+OR\s+/g, " or ").replace(/\s+AND\s+/g, " and ").trim();
}

function Licence_File(dir) {
    const name = fs.readdirSync(dir).sort().find((file) => /^(licen[cs]e|copying)/i.test(file));
    return name ? fs.readFileSync(path.join(dir, name), "utf8") : "";
}

function Holders(pkg, licence_text) {
    const lines = licence_text.split(/\r?\n/).map((line) => line.trim())
        .filter((line) => /^(copyright\b|\(c\)|©)/i.test(line) && !/^copyright (notice|holders?\b)/i.test(line))
        .map((line) => line.replace(/^copyright\s*(\(c\)|©)?\s*/i, "").replace(/^(\(c\)|©)\s*/i, ""))
        .filter((line) => line.length > 0);
    const author = typeof pkg.author === "string" ? pkg.author.trim() : pkg.author?.name?.trim();
    const named = author || `the authors of ${pkg.name}`;
    if (!lines.length) return [named];
    // A line with years only ("Copyright (c) 2020") names its holder through the package.
    return [...new Set(lines.map((line) => (/[a-z]/i.test(line) ? line : `${line} ${named}`)))];
}

// The licences' own words, for the standalone paragraphs; the holders are in each module's paragraph.
const Licence_Texts = {
    "MIT": `Permission is hereby granted, free of charge, to any person obtaining a copy of this software
and associated documentation files (the "Software"), to deal in the Software without restriction,
including without limitation the rights to use, copy, modify, merge, publish, distribute,
sublicense, and/or sell copies of the Software, and to permit persons to whom the Software is
furnished to do so, subject to the following conditions:

The above copyright notice and this permission notice shall be included in all copies or
substantial portions of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT
NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND
NONINFRINGEMENT. IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES
OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN
CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.`,
    "ISC": `Permission to use, copy, modify, and/or distribute this software for any purpose with or without
fee is hereby granted, provided that the above copyright notice and this permission notice appear
in all copies.

THE SOFTWARE IS PROVIDED "AS IS" AND THE AUTHOR DISCLAIMS ALL WARRANTIES WITH REGARD TO THIS
SOFTWARE INCLUDING ALL IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS. IN NO EVENT SHALL THE
AUTHOR BE LIABLE FOR ANY SPECIAL, DIRECT, INDIRECT, OR CONSEQUENTIAL DAMAGES OR ANY DAMAGES
WHATSOEVER RESULTING FROM LOSS OF USE, DATA OR PROFITS, WHETHER IN AN ACTION OF CONTRACT,
NEGLIGENCE OR OTHER TORTIOUS ACTION, ARISING OUT OF OR IN CONNECTION WITH THE USE OR PERFORMANCE OF
THIS SOFTWARE.`,
    "0BSD": `Permission to use, copy, modify, and/or distribute this software for any purpose with or without
fee is hereby granted.

THE SOFTWARE IS PROVIDED "AS IS" AND THE AUTHOR DISCLAIMS ALL WARRANTIES WITH REGARD TO THIS
SOFTWARE INCLUDING ALL IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS. IN NO EVENT SHALL THE
AUTHOR BE LIABLE FOR ANY SPECIAL, DIRECT, INDIRECT, OR CONSEQUENTIAL DAMAGES OR ANY DAMAGES
WHATSOEVER RESULTING FROM LOSS OF USE, DATA OR PROFITS, WHETHER IN AN ACTION OF CONTRACT,
NEGLIGENCE OR OTHER TORTIOUS ACTION, ARISING OUT OF OR IN CONNECTION WITH THE USE OR PERFORMANCE OF
THIS SOFTWARE.`,
    "BSD-2-Clause": `Redistribution and use in source and binary forms, with or without modification, are permitted
provided that the following conditions are met:

1. Redistributions of source code must retain the above copyright notice, this list of conditions
   and the following disclaimer.
2. Redistributions in binary form must reproduce the above copyright notice, this list of
   conditions and the following disclaimer in the documentation and/or other materials provided
   with the distribution.

THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS "AS IS" AND ANY EXPRESS OR
IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE IMPLIED WARRANTIES OF MERCHANTABILITY AND
FITNESS FOR A PARTICULAR PURPOSE ARE DISCLAIMED. IN NO EVENT SHALL THE COPYRIGHT HOLDER OR
CONTRIBUTORS BE LIABLE FOR ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL, EXEMPLARY, OR CONSEQUENTIAL
DAMAGES (INCLUDING, BUT NOT LIMITED TO, PROCUREMENT OF SUBSTITUTE GOODS OR SERVICES; LOSS OF USE,
DATA, OR PROFITS; OR BUSINESS INTERRUPTION) HOWEVER CAUSED AND ON ANY THEORY OF LIABILITY, WHETHER
IN CONTRACT, STRICT LIABILITY, OR TORT (INCLUDING NEGLIGENCE OR OTHERWISE) ARISING IN ANY WAY OUT OF
THE USE OF THIS SOFTWARE, EVEN IF ADVISED OF THE POSSIBILITY OF SUCH DAMAGE.`,
    "BSD-3-Clause": `Redistribution and use in source and binary forms, with or without modification, are permitted
provided that the following conditions are met:

1. Redistributions of source code must retain the above copyright notice, this list of conditions
   and the following disclaimer.
2. Redistributions in binary form must reproduce the above copyright notice, this list of
   conditions and the following disclaimer in the documentation and/or other materials provided
   with the distribution.
3. Neither the name of the copyright holder nor the names of its contributors may be used to
   endorse or promote products derived from this software without specific prior written
   permission.

THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS "AS IS" AND ANY EXPRESS OR
IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE IMPLIED WARRANTIES OF MERCHANTABILITY AND
FITNESS FOR A PARTICULAR PURPOSE ARE DISCLAIMED. IN NO EVENT SHALL THE COPYRIGHT HOLDER OR
CONTRIBUTORS BE LIABLE FOR ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL, EXEMPLARY, OR CONSEQUENTIAL
DAMAGES (INCLUDING, BUT NOT LIMITED TO, PROCUREMENT OF SUBSTITUTE GOODS OR SERVICES; LOSS OF USE,
DATA, OR PROFITS; OR BUSINESS INTERRUPTION) HOWEVER CAUSED AND ON ANY THEORY OF LIABILITY, WHETHER
IN CONTRACT, STRICT LIABILITY, OR TORT (INCLUDING NEGLIGENCE OR OTHERWISE) ARISING IN ANY WAY OUT OF
THE USE OF THIS SOFTWARE, EVEN IF ADVISED OF THE POSSIBILITY OF SUCH DAMAGE.`,
    "Apache-2.0": `Licensed under the Apache License, Version 2.0 (the "License"); you may not use this file except
in compliance with the License. You may obtain a copy of the License at
http://www.apache.org/licenses/LICENSE-2.0

Unless required by applicable law or agreed to in writing, software distributed under the License
is distributed on an "AS IS" BASIS, WITHOUT WARRANTIES OR CONDITIONS OF ANY KIND, either express or
implied. See the License for the specific language governing permissions and limitations under the
License.

On Debian systems, the complete text of the Apache License, Version 2.0 can be found in
"/usr/share/common-licenses/Apache-2.0".`,
    "Unlicense": `This is free and unencumbered software released into the public domain.

Anyone is free to copy, modify, publish, use, compile, sell, or distribute this software, either in
source code form or as a compiled binary, for any purpose, commercial or non-commercial, and by any
means.

In jurisdictions that recognize copyright laws, the author or authors of this software dedicate any
and all copyright interest in the software to the public domain. We make this dedication for the
benefit of the public at large and to the detriment of our heirs and successors. We intend this
dedication to be an overt act of relinquishment in perpetuity of all present and future rights to
this software under copyright law.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT
NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND
NONINFRINGEMENT. IN NO EVENT SHALL THE AUTHORS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY,
WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE
SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.

For more information, please refer to <https://unlicense.org/>`,
};
// Licences whose text speaks of its holders in a way a standalone paragraph cannot: each module's own
// licence file is quoted in its paragraph instead.
const Quoted_Licences = new Set(["BlueOak-1.0.0"]);

// A field's continuation lines: one blank before each, an empty line as " .".
function Continuation(text) {
    return text.replace(/\r\n?/g, "\n").replace(/\s+$/, "").split("\n")
        .map((line) => (line.trim() === "" ? " ." : ` ${line.replace(/\t/g, "    ").trimEnd()}`)).join("\n");
}

function Copyright(node_modules, licence_file, install_dir, out) {
    const own = fs.readFileSync(licence_file, "utf8");
    const own_holders = Holders({ name: "cfr117" }, own);
    const paragraphs = [
        [
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
            "Upstream-Name: cfr117",
            "Comment: The desk twin under " + install_dir + " runs on Node.js with the npm modules",
            " listed below, each under its own licence; their licence files are installed with them.",
        ].join("\n"),
        ["Files: *", "Copyright: " + own_holders.join("\n "), "License: Kelvor"].join("\n"),
    ];
    const used = new Set();
    for (const dir of Modules(node_modules)) {
        const pkg = JSON.parse(fs.readFileSync(path.join(dir, "package.json"), "utf8"));
        const licence = Licence_Of(pkg);
        const licence_text = Licence_File(dir);
        const relative = path.relative(node_modules, dir).split(path.sep).join("/");
        const lines = [
            `Files: ${install_dir}/node_modules/${relative}/*`,
            `Copyright: ${Holders(pkg, licence_text).join("\n ")}`,
        ];
        const names = licence.split(/ (?:or|and) /);
        if (names.some((name) => Quoted_Licences.has(name))) {
            if (!licence_text) throw new Error(`${pkg.name}@${pkg.version}: ${licence} without its licence file`);
            lines.push(`License: ${licence}`, Continuation(licence_text));
        } else {
            for (const name of names) {
                if (!(name in Licence_Texts)) {
                    throw new Error(`${pkg.name}@${pkg.version} is under ${name}, which has no text here: read its ` +
                        "terms and add them");
                }
                used.add(name);
            }
            lines.push(`License: ${licence}`);
        }
        lines.push(`Comment: ${pkg.name} ${pkg.version}`);
        paragraphs.push(lines.join("\n"));
    }
    paragraphs.push(`License: Kelvor\n${Continuation(own)}`);
    for (const name of [...used].sort()) paragraphs.push(`License: ${name}\n${Continuation(Licence_Texts[name])}`);
    const text = paragraphs.join("\n\n") + "\n";
    fs.writeFileSync(out + ".tmp", text);
    fs.renameSync(out + ".tmp", out);
}

const [command, ...args] = process.argv.slice(2);
if (command === "prune" && args.length === 1) {
    Prune(args[0]);
} else if (command === "copyright" && args.length === 4) {
    Copyright(...args);
} else {
    console.error("usage: twin-modules.mjs prune NODE_MODULES | copyright NODE_MODULES LICENSE_FILE INSTALL_DIR OUT");
    process.exit(2);
}
