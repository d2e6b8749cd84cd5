#!/usr/bin/env bash
# Checks the Debian package as a user's machine would see it: unpacked into a temporary root, its
# programs run from there, its desktop entry validated, and the configurator started with a home
# of its own, where its program folder must appear; nothing may be written beside the executable.
set -euo pipefail

build=${1:-build}
deb=$(ls "$build"/cfr117_1.001_amd64.deb)
work=$(mktemp -d)
app=""
cleanup() {
    if [ -n "$app" ]; then kill "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true; fi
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

root=$work/root
dpkg-deb -x "$deb" "$root"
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
