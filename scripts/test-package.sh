#!/usr/bin/env bash
# Checks the Debian package as a user's machine would see it: unpacked into a temporary root, its
# programs run from there, its desktop entry validated, and the configurator started with a home
# of its own, where its program folder must appear; nothing may be written beside the executable.
set -euo pipefail

build=${1:-build}
deb=$(ls "$build"/cfr117_1.001_amd64.deb)
work=$(mktemp -d)
app=""
twin=""
cleanup() {
    if [ -n "$app" ]; then kill "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true; fi
    if [ -n "$twin" ]; then kill -9 "$twin" 2>/dev/null || true; wait "$twin" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "test-package: $*" >&2
    exit 1
}

# The dependencies come from what the programs link, not from a list.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libpugixml1v5 libstdc++6 nodejs; do
    [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

# Debian's own check of the package: an error fails, the warnings are shown.
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors in $(basename "$deb")"

root=$work/root
dpkg-deb -x "$deb" "$root"
# What the package holds of the twin's modules: their code and licences, nothing of their development
# (dotfiles, tests, documents, type declarations), with the modes of a Debian package.
modules=$root/usr/lib/cfr117/twin/node_modules
unwanted=$(cd "$modules" && find . -mindepth 1 \( -name '.*' -o -name '*.ts' -o -name '*.map' \
    -o \( -name '*.md' ! -iname 'licen*' ! -iname 'authors*' \) -o -type d \( -name test -o -name tests -o -name docs -o -name examples \) \) \
    -printf '%p\n' | head -n 5)
[ -z "$unwanted" ] || fail "the twin's modules hold files it never runs: $unwanted"
odd_modes=$(find "$root" -mindepth 1 \( \( -type d ! -perm 0755 \) -o \( -type f ! -perm 0644 ! -perm 0755 \) \) \
    -printf '%m %P\n' | head -n 5)
[ -z "$odd_modes" ] || fail "files or folders with unusual modes: $odd_modes"
# The copyright file is machine-readable and names every bundled module with a licence.
python3 - "$root" <<'END' || fail "the copyright file does not list every bundled module with its licence"
import os, sys
root = sys.argv[1]
text = open(f"{root}/usr/share/doc/cfr117/copyright", encoding="utf-8").read()
paragraphs = [p for p in text.split("\n\n") if p.strip()]
assert paragraphs[0].startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
listed = {}
for paragraph in paragraphs:
    fields = dict(line.split(": ", 1) for line in paragraph.splitlines() if not line.startswith(" ") and ": " in line)
    if "Files" in fields:
        assert fields.get("License") and fields.get("Copyright"), paragraph
        listed[fields["Files"]] = fields["License"]
modules = os.path.join(root, "usr/lib/cfr117/twin/node_modules")
def is_module(folder):
    parent = os.path.dirname(folder)
    if os.path.basename(parent).startswith("@"):
        parent = os.path.dirname(parent)
    return os.path.basename(parent) == "node_modules" and os.path.isfile(os.path.join(folder, "package.json"))
missing = []
for folder, dirs, files in os.walk(modules):
    if folder != modules and is_module(folder):
        key = "usr/lib/cfr117/twin/node_modules/" + os.path.relpath(folder, modules) + "/*"
        if key not in listed:
            missing.append(key)
assert not missing, missing[:5]
print(f"copyright: {len(listed)} paragraphs, every one of the bundled modules listed")
END
zcat "$root/usr/share/doc/cfr117/changelog.Debian.gz" | head -n 1 | grep -q '^cfr117 (1\.001) ' ||
    fail "changelog.Debian.gz does not start with this version"
id=example.kelvor.CFR117
for file in usr/bin/cfr117 usr/bin/cfr117-cli "usr/share/applications/$id.desktop" \
    "usr/share/icons/hicolor/scalable/apps/$id.svg" "usr/share/icons/hicolor/48x48/apps/$id.png" \
    "usr/share/icons/hicolor/256x256/apps/$id.png" usr/share/man/man1/cfr117-cli.1.gz \
    usr/share/man/man1/cfr117.1.gz usr/share/doc/cfr117/README.md usr/share/doc/cfr117/docs/user-guide.md \
    usr/share/doc/cfr117/docs/cli.md usr/share/doc/cfr117/copyright usr/lib/cfr117/twin/dist/src/main.js \
    usr/lib/cfr117/twin/package-lock.json usr/lib/cfr117/twin/node_modules/node-opcua/package.json \
    usr/lib/cfr117/twin/node_modules/mqtt/package.json; do
    [ -s "$root/$file" ] || fail "the package lacks $file"
done

version=$("$root/usr/bin/cfr117-cli" --version)
[ "$version" = "CFR117 1.001" ] || fail "cfr117-cli --version printed '$version'"
desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "the desktop entry is not valid"
python3 - "$root/usr/share/icons/hicolor" "$id" <<'END' || fail "an icon is not what its folder says"
import struct, sys, xml.dom.minidom
icons, name = sys.argv[1], sys.argv[2]
for size in (48, 256):
    with open(f"{icons}/{size}x{size}/apps/{name}.png", "rb") as png:
        head = png.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    assert struct.unpack(">II", head[16:24]) == (size, size), f"{size} px icon has another size"
xml.dom.minidom.parse(f"{icons}/scalable/apps/{name}.svg")
END
# The languages that come with the program, each with its flag, and the default flag; every
# language passes the translators' check as installed.
languages=$root/usr/share/cfr117/LANGUAGE
for language in English Deutsch Italiano Français; do
    for file in "$language.lng" "$language.bmp"; do
        [ -s "$languages/$file" ] || fail "the package lacks usr/share/cfr117/LANGUAGE/$file"
    done
    "$root/usr/bin/cfr117-cli" lang check "$languages/$language.lng" >/dev/null ||
        fail "$language.lng does not pass cfr117-cli lang check"
done
[ -s "$languages/DefaultFlag.bmp" ] || fail "the package lacks usr/share/cfr117/LANGUAGE/DefaultFlag.bmp"
python3 - "$languages" <<'END' || fail "a flag is not a 48 x 48 BMP"
import struct, sys, os
for name in ("English", "Deutsch", "Italiano", "Français", "DefaultFlag"):
    with open(os.path.join(sys.argv[1], name + ".bmp"), "rb") as bmp:
        head = bmp.read(26)
    assert head[:2] == b"BM", name
    assert struct.unpack("<ii", head[18:26]) == (48, 48), name
END

# The desk twin: its production modules only, and they load (the entry refuses to run without a model).
[ ! -e "$root/usr/lib/cfr117/twin/node_modules/typescript" ] || fail "the twin's build tools are in the package"
twin_out=$(node "$root/usr/lib/cfr117/twin/dist/src/main.js" 2>&1) && fail "the twin ran without a model"
[[ "$twin_out" == *"--model FILE is missing"* ]] || fail "the installed twin does not load: $twin_out"
# The trimmed modules run: the packaged twin serves a compiled default configuration over OPC UA on
# 127.0.0.1 (its broker is a closed port there: the MQTT side only retries).
project=$work/project
mkdir -p "$project"
"$root/usr/bin/cfr117-cli" compile "$project" >/dev/null || fail "cfr117-cli could not compile a default configuration"
read -r opcua_port closed_port < <(python3 -c '
import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(*[x.getsockname()[1] for x in s])')
"$root/usr/bin/cfr117-cli" twin "$project" --broker "mqtt://127.0.0.1:$closed_port" --opcua-port "$opcua_port" \
    --pki "$work/twin-pki" >"$work/twin.log" 2>&1 &
twin=$!
python3 - "$opcua_port" "$twin" <<'END' || { cat "$work/twin.log" >&2; fail "the packaged twin does not serve OPC UA"; }
import os, socket, sys, time
deadline = time.time() + 120
while time.time() < deadline:
    with open(f"/proc/{sys.argv[2]}/stat") as stat:  # ended (gone or a zombie): fail at once
        if stat.read().rsplit(")", 1)[1].split()[0] == "Z":
            sys.exit(1)
    try:
        socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=1).close()
        sys.exit(0)
    except OSError:
        time.sleep(0.2)
sys.exit(1)
END
kill "$twin"
for _ in $(seq 1 50); do kill -0 "$twin" 2>/dev/null || break; sleep 0.1; done
kill -9 "$twin" 2>/dev/null || true
wait "$twin" 2>/dev/null || true
twin=""
zcat "$root/usr/share/man/man1/cfr117-cli.1.gz" | grep -q '^\.TH CFR117\\-CLI 1' || fail "the manual page has no title line"
zcat "$root/usr/share/man/man1/cfr117.1.gz" | grep -q '^\.TH CFR117 1' || fail "cfr117(1) has no title line"
for option in program update help version; do
    zcat "$root/usr/share/man/man1/cfr117.1.gz" | grep -q "^\.BI\? \"\?\\\\-\\\\-$option" ||
        fail "cfr117(1) does not describe --$option"
done
version=$("$root/usr/bin/cfr117" --version)
[ "$version" = "CFR117 1.001" ] || fail "cfr117 --version printed '$version'"
# The README's links to the guides and their pictures work where it is installed.
python3 "$(dirname "$0")/check_docs.py" links "$root/usr/share/doc/cfr117" >/dev/null ||
    fail "the installed documents have broken links"

# A first start with an empty home: the program folder appears there, and the unpacked tree stays
# as it was.
home=$work/home
mkdir -p "$home"
before=$(cd "$root" && find . | sort)
HOME=$home XDG_DATA_HOME='' QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work "$root/usr/bin/cfr117" \
    >"$work/cfr117.log" 2>&1 &
app=$!
folder=$home/.local/share/CFR117
for _ in $(seq 1 200); do
    [ -d "$folder/PROJECTS" ] && [ -d "$folder/LANGUAGE" ] && [ -d "$folder/MASTER" ] && break
    kill -0 "$app" 2>/dev/null || { cat "$work/cfr117.log" >&2; fail "cfr117 ended at its start"; }
    sleep 0.1
done
[ -d "$folder/PROJECTS" ] || fail "no program folder under the home after 20 s"
kill "$app"
wait "$app" 2>/dev/null || true
app=""
after=$(cd "$root" && find . | sort)
[ "$before" = "$after" ] || fail "cfr117 wrote into its installation: $(diff <(echo "$before") <(echo "$after"))"
[ "$(stat -c %a "$folder")" = 700 ] || fail "the program folder is not private to the user"

echo "test-package: $(basename "$deb") unpacks, runs and keeps its data under the home ($(du -h "$deb" | cut -f1))"
