#!/usr/bin/env bash
# Copies into docs/images/ the window pictures that README.md and docs/*.md show, from the folder
# `make screenshots` fills. A picture the documents name but no window makes is an error.
set -euo pipefail
cd "$(dirname "$0")/.."
shots=${1:-build/screenshots}
mkdir -p docs/images
names=$(grep -ho 'images/[A-Za-z0-9_-]*\.png' README.md docs/*.md | sed 's|images/||' | sort -u)
status=0
for name in $names; do
    if [ -f "$shots/$name" ]; then
        cp "$shots/$name" "docs/images/$name.tmp"
        mv "docs/images/$name.tmp" "docs/images/$name"
    else
        echo "docs-images: no window picture $name in $shots (see src/app/screenshots.cpp)" >&2
        status=1
    fi
done
# Pictures no document shows any more.
for file in docs/images/*.png; do
    [ -e "$file" ] || continue
    grep -qx "$(basename "$file")" <<<"$names" || { echo "docs-images: removing unused $file"; rm "$file"; }
done
echo "docs-images: $(wc -w <<<"$names") pictures, $(du -sh docs/images | cut -f1)"
exit $status
