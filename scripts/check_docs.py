#!/usr/bin/env python3
"""Checks the project's documents (run by ctest).

  check_docs.py links SOURCE_DIR          every relative link and picture of README.md and docs/*.md
                                          resolves, with its #anchor
  check_docs.py cli CFR117_CLI CLI_MD README
                                          CLI_MD is what `cfr117-cli --markdown` prints, every
                                          command of `cfr117-cli --help` has its full section there
                                          (exit codes and an example), and README's command table and
                                          the user guide's command list name it
  check_docs.py images SOURCE_DIR SCREENSHOTS
                                          every picture in docs/images is one that a document shows
                                          and that SCREENSHOTS (cfr117-screenshots, as `make
                                          docs-images` runs it) makes
  check_docs.py self-test                 the link checker finds the faults it is for
"""

import difflib
import os
import re
import subprocess
import sys
import tempfile
import unicodedata

FENCE = re.compile(r"^\s{0,3}(```|~~~)")
HEADING = re.compile(r"^\s{0,3}(#{1,6})\s+(.*?)\s*#*\s*$")
CODE_SPAN = re.compile(r"(`+)(.+?)\1")
# [text](target "title") and ![alt](target); the text may hold one level of brackets.
INLINE_LINK = re.compile(r"!?\[(?:[^\[\]]|\[[^\[\]]*\])*\]\(\s*<?([^)\s>]*)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE_DEFINITION = re.compile(r"^\s{0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s.*)?$")
HTML_TARGET = re.compile(r"<(?:a|img)\b[^>]*?\b(?:href|src)\s*=\s*\"([^\"]*)\"", re.IGNORECASE)
EXPLICIT_ANCHOR = re.compile(r"<a\s+(?:name|id)\s*=\s*\"([^\"]+)\"", re.IGNORECASE)


def Prose_Lines(text):
    """The lines outside fenced code blocks, with their line numbers."""
    fenced = None
    for number, line in enumerate(text.splitlines(), 1):
        match = FENCE.match(line)
        if match:
            if fenced is None:
                fenced = match.group(1)
            elif match.group(1) == fenced:
                fenced = None
            continue
        if fenced is None:
            yield number, line


def Slug(heading):
    """The anchor GitHub gives a heading: lower case, punctuation dropped, blanks to hyphens."""
    text = INLINE_LINK.sub(lambda m: re.sub(r"^!?\[(.*)\]\(.*\)$", r"\1", m.group(0)), heading)
    text = re.sub(r"<[^>]+>", "", text).lower()
    kept = []
    for char in text:
        if char in " -_" or char.isalnum() or unicodedata.category(char).startswith("M"):
            kept.append(char)
    return "".join(kept).replace(" ", "-")


def Anchors(text):
    anchors = set()
    counts = {}
    for _, line in Prose_Lines(text):
        match = HEADING.match(line)
        if match:
            slug = Slug(match.group(2))
            count = counts.get(slug, 0)
            counts[slug] = count + 1
            anchors.add(slug if count == 0 else f"{slug}-{count}")
        anchors.update(EXPLICIT_ANCHOR.findall(line))
    return anchors


def Targets(text):
    """(line number, target) of every link and picture outside code."""
    for number, line in Prose_Lines(text):
        line = CODE_SPAN.sub("", line)
        definition = REFERENCE_DEFINITION.match(line)
        if definition:
            yield number, definition.group(1)
            continue
        for match in INLINE_LINK.finditer(line):
            yield number, match.group(1)
        for target in HTML_TARGET.findall(line):
            yield number, target


def Is_External(target):
    return re.match(r"^[a-zA-Z][a-zA-Z0-9+.-]*:", target) is not None or target.startswith("//")


def Broken_Links(files, root):
    """Sentences naming each link that does not resolve."""
    anchor_cache = {}

    def Anchors_Of(path):
        if path not in anchor_cache:
            with open(path, encoding="utf-8") as document:
                anchor_cache[path] = Anchors(document.read())
        return anchor_cache[path]

    problems = []
    for path in files:
        with open(path, encoding="utf-8") as document:
            text = document.read()
        shown = os.path.relpath(path, root)
        for number, target in Targets(text):
            if not target:
                problems.append(f"{shown}:{number}: an empty link")
                continue
            if Is_External(target):
                continue
            file_part, _, anchor = target.partition("#")
            file_part = re.sub(r"%20", " ", file_part.split("?")[0])
            linked = os.path.normpath(os.path.join(os.path.dirname(path), file_part)) if file_part else path
            if not os.path.exists(linked):
                problems.append(f"{shown}:{number}: {target}: {os.path.relpath(linked, root)} does not exist")
                continue
            if os.path.commonpath([os.path.abspath(linked), os.path.abspath(root)]) != os.path.abspath(root):
                problems.append(f"{shown}:{number}: {target} points outside the project")
                continue
            if anchor and linked.endswith(".md") and anchor not in Anchors_Of(linked):
                problems.append(f"{shown}:{number}: {target}: no heading gives the anchor #{anchor}")
    return problems


def Documents(root):
    files = [os.path.join(root, "README.md")]
    docs = os.path.join(root, "docs")
    if os.path.isdir(docs):
        files += sorted(os.path.join(docs, name) for name in os.listdir(docs) if name.endswith(".md"))
    return files


def Check_Links(root):
    files = Documents(root)
    problems = Broken_Links(files, root)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"{len(problems)} broken links; fix the link or the file it names", file=sys.stderr)
        return 1
    print(f"every relative link of {len(files)} documents resolves")
    return 0


def Run(command):
    env = dict(os.environ, HOME=tempfile.gettempdir())
    return subprocess.run(command, capture_output=True, text=True, env=env, check=False)


def Check_Cli(cli, reference, readme):
    made = Run([cli, "--markdown"])
    if made.returncode != 0:
        print(f"{cli} --markdown failed: {made.stderr}", file=sys.stderr)
        return 1
    try:
        with open(reference, encoding="utf-8") as document:
            committed = document.read()
    except OSError as error:
        committed = ""
        print(f"{reference} cannot be read: {error}", file=sys.stderr)
    status = 0
    if committed != made.stdout:
        diff = difflib.unified_diff(committed.splitlines(), made.stdout.splitlines(), "docs/cli.md",
                                    "cfr117-cli --markdown", lineterm="", n=1)
        print("\n".join(list(diff)[:40]), file=sys.stderr)
        print("docs/cli.md is out of date with cfr117-cli: run `make docs` and commit docs/cli.md",
              file=sys.stderr)
        status = 1
    helped = Run([cli, "--help"])
    commands = []
    listing = False
    for line in helped.stdout.splitlines():
        if line == "Commands:":
            listing = True
        elif listing and not line.strip():
            break
        elif listing and re.match(r"^  \S", line):
            commands.append(line.split()[0])
    if not commands:
        print("cfr117-cli --help lists no commands", file=sys.stderr)
        return 1
    sections = set(re.findall(r"^## (\S+)$", committed, re.MULTILINE))
    missing = [command for command in commands if command not in sections]
    if missing:
        print(f"docs/cli.md has no section for: {', '.join(missing)}; run `make docs`", file=sys.stderr)
        status = 1
    bare = [command for command in commands if command in sections and not Full_Section(committed, command)]
    if bare:
        print(f"docs/cli.md gives no exit codes or no example for: {', '.join(bare)}; add them to Details() "
              "in src/cli/cli_reference.cpp", file=sys.stderr)
        status = 1
    with open(readme, encoding="utf-8") as document:
        front = document.read()
    unnamed = [command for command in commands if f"`cfr117-cli {command}" not in front]
    if unnamed:
        print(f"README.md's command table lacks: {', '.join(unnamed)}; add a row for each", file=sys.stderr)
        status = 1
    guide_path = os.path.join(os.path.dirname(reference), "user-guide.md")
    with open(guide_path, encoding="utf-8") as document:
        listing = Section(document.read(), "The command line")
    unlisted = [command for command in commands if f"`{command}`" not in listing]
    if unlisted:
        print(f"the user guide's section The command line does not name: {', '.join(unlisted)}", file=sys.stderr)
        status = 1
    if status == 0:
        print(f"docs/cli.md is up to date and describes all {len(commands)} commands of --help")
    return status


def Section(text, heading):
    """The lines under the heading `heading` (any level) up to the next heading of that level or above."""
    lines = text.splitlines()
    for start, line in enumerate(lines):
        match = HEADING.match(line)
        if match and match.group(2) == heading:
            level = len(match.group(1))
            body = []
            for following in lines[start + 1:]:
                other = HEADING.match(following)
                if other and len(other.group(1)) <= level:
                    break
                body.append(following)
            return "\n".join(body)
    return ""


def Full_Section(reference, command):
    """A command's section in docs/cli.md gives its exit codes and at least one example."""
    body = Section(reference, command)
    table = body.find("| Exit code | When |")
    after = body[table:] if table >= 0 else ""
    return after.count("```") >= 2 and after.rstrip().endswith("```")


def Check_Images(root, screenshots):
    """Every picture in docs/images is shown by a document and made by the screenshot tool."""
    images = os.path.join(root, "docs", "images")
    kept = sorted(name for name in os.listdir(images) if not name.startswith(".")) if os.path.isdir(images) else []
    shown = set()
    for path in Documents(root):
        with open(path, encoding="utf-8") as document:
            shown.update(re.findall(r"images/([A-Za-z0-9_-]+\.png)", document.read()))
    with tempfile.TemporaryDirectory() as made_dir:
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        made = subprocess.run([screenshots, made_dir], capture_output=True, text=True, env=env, check=False)
        if made.returncode != 0:
            print(f"{screenshots} failed ({made.returncode}): {made.stderr}", file=sys.stderr)
            return 1
        pictures = set(os.listdir(made_dir))
    problems = []
    for name in kept:
        if name not in pictures:
            problems.append(f"docs/images/{name}: make docs-images does not make it (no window picture of that "
                            "name in src/app/screenshots.cpp); remove it or add the picture there")
        elif name not in shown:
            problems.append(f"docs/images/{name}: no document shows it; run make docs-images")
    for name in sorted(shown - set(kept)):
        problems.append(f"docs/images/{name} is shown but missing; run make docs-images")
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        return 1
    print(f"every one of the {len(kept)} pictures in docs/images is shown and made by make docs-images")
    return 0


def Self_Test():
    """Each case: the documents of a small project, and the number of broken links in them."""
    cases = [
        ("a link to a file that exists", {"README.md": "[guide](docs/guide.md)", "docs/guide.md": "# G\n"}, 0),
        ("a link to a missing file", {"README.md": "[guide](docs/gone.md)"}, 1),
        ("a missing picture", {"README.md": "![main](docs/images/main.png)"}, 1),
        ("a picture in HTML", {"README.md": '<img src="docs/images/main.png">'}, 1),
        ("an anchor that a heading gives",
         {"README.md": "[x](docs/g.md#where-configurations-are-kept)",
          "docs/g.md": "# Guide\n## Where configurations are kept\n"}, 0),
        ("an anchor with punctuation and code",
         {"README.md": "[x](docs/g.md#the-ok-button-and-pargenxml)",
          "docs/g.md": "## The *OK* button, and `ParGen.xml`\n"}, 0),
        ("a second heading of the same name", {"README.md": "[x](#steps-1)", "docs/a.md": ""}, 1),
        ("the second heading's anchor", {"README.md": "# Steps\n## Steps\n[x](#steps-1)"}, 0),
        ("an anchor no heading gives", {"README.md": "[x](docs/g.md#nowhere)", "docs/g.md": "# Guide\n"}, 1),
        ("an anchor in the same file", {"README.md": "# Top\n[x](#top) [y](#bottom)"}, 1),
        ("links in code are examples", {"README.md": "```\n[x](gone.md)\n```\n`[y](gone.md)`"}, 0),
        ("web addresses are not checked", {"README.md": "[x](https://example.org/a.md) [m](mailto:a@b)"}, 0),
        ("a reference definition", {"README.md": "[x][1]\n\n[1]: docs/gone.md"}, 1),
        ("a link out of the project", {"README.md": "[x](../outside.md)", "../outside.md": ""}, 1),
        ("a link from docs back to the README", {"README.md": "", "docs/g.md": "[r](../README.md#a)\n"}, 1),
    ]
    failures = 0
    for name, files, expected in cases:
        with tempfile.TemporaryDirectory() as top:
            root = os.path.join(top, "project")
            for relative, text in files.items():
                path = os.path.normpath(os.path.join(root, relative))
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as document:
                    document.write(text)
            if not os.path.exists(os.path.join(root, "README.md")):
                open(os.path.join(root, "README.md"), "w").close()
            found = Broken_Links(Documents(root), root)
            if len(found) != expected:
                failures += 1
                print(f"{name}: expected {expected} broken links, found {len(found)}: {found}", file=sys.stderr)
    section_cases = [
        ("a full section", "## lang\n\n| Exit code | When |\n|---|---|\n| 0 | ok |\n\n```\ncfr117-cli lang x\n```\n", True),
        ("no exit codes", "## lang\n\n```\ncfr117-cli lang\n```\n\nWrites.\n", False),
        ("no example", "## lang\n\n| Exit code | When |\n|---|---|\n| 0 | ok |\n", False),
        ("the next section's example is not this one's",
         "## lang\n\n```\nlang\n```\n| Exit code | When |\n## twin\n\n```\nx\n```\n", False),
    ]
    for name, text, expected in section_cases:
        if Full_Section(text, "lang") != expected:
            failures += 1
            print(f"{name}: expected a full section {expected}", file=sys.stderr)
    cases += section_cases
    print(f"{len(cases) - failures} of {len(cases)} cases pass")
    return 1 if failures else 0


def main(argv):
    if len(argv) == 3 and argv[1] == "links":
        return Check_Links(argv[2])
    if len(argv) == 5 and argv[1] == "cli":
        return Check_Cli(argv[2], argv[3], argv[4])
    if len(argv) == 4 and argv[1] == "images":
        return Check_Images(argv[2], argv[3])
    if len(argv) == 2 and argv[1] == "self-test":
        return Self_Test()
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
