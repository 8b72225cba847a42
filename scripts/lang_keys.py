#!/usr/bin/env python3
"""Lists the language keys the program uses and which of them lack a text.

Keys are taken from:
  - the code tables in src/data/*.cpp (every string literal shaped like a key),
  - resources/DefaultData/*.json and *.config (members that name a key, e.g. "LightName"),
  - the layouts under resources/skin/ (text and tooltip of controls with resourcetext="true"),
  - with --src, also literals ending in _text/_tip/_txt anywhere under src/.

A key lacks a text when lan_en.xml or lan_cn.xml has no entry for it or an empty one.
Exit status: 0 when every key has both texts, 1 otherwise.

Usage: scripts/lang_keys.py [--src] [--list] [ROOT]
"""

import json
import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

LANGUAGE_FILES = ["resources/skin/lan_en.xml", "resources/skin/lan_cn.xml"]

# A string literal, with escapes.
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
# Code-table names: "keyboard_key_" + anything, or lower-case words joined by underscores.
TABLE_KEY = re.compile(r"^(keyboard_key_.+|[a-z][A-Za-z0-9]*(_[A-Za-z0-9]+)+)$")
# Keys elsewhere in the code: only the clearly textual suffixes.
CODE_KEY = re.compile(r"^[A-Za-z][A-Za-z0-9]*(_[A-Za-z0-9]+)*_(text|tip|txt)(_[0-9]+)?$")
# JSON members of the default data whose string values are language keys.
JSON_KEY_MEMBERS = {"LightName", "Language_text", "nStyleName1", "nStyleName2",
                    "nStyleName3", "nStyleName4"}


def code_lines(path):
    """Lines of a C++ file without whole-line comments."""
    for line in path.read_text(encoding="utf-8").splitlines():
        stripped = line.strip()
        if not stripped.startswith(("//", "*", "/*")):
            yield line


def literals(path, pattern):
    found = set()
    for line in code_lines(path):
        if line.lstrip().startswith("#include"):
            continue
        for text in LITERAL.findall(line):
            if pattern.match(text):
                found.add(text)
    return found


def table_keys(root):
    keys = {}
    for path in sorted((root / "src/data").glob("*.cpp")):
        for key in literals(path, TABLE_KEY):
            keys.setdefault(key, str(path.relative_to(root)))
    return keys


def source_keys(root):
    keys = {}
    for path in sorted((root / "src").rglob("*")):
        if path.suffix in (".cpp", ".h") and not path.name.endswith("_test.cpp"):
            for key in literals(path, CODE_KEY):
                keys.setdefault(key, str(path.relative_to(root)))
    return keys


def json_strings(value, member=None):
    """(member name, string) pairs of a JSON document."""
    if isinstance(value, dict):
        for name, item in value.items():
            yield from json_strings(item, name)
    elif isinstance(value, list):
        for item in value:
            yield from json_strings(item, member)
    elif isinstance(value, str):
        yield member, value


def default_data_keys(root):
    keys = {}
    for path in sorted((root / "resources/DefaultData").iterdir()):
        if path.suffix.lower() not in (".json", ".config"):
            continue
        try:
            document = json.loads(path.read_text(encoding="utf-8-sig"))
        except (ValueError, UnicodeDecodeError) as error:
            print(f"warning: {path}: {error}", file=sys.stderr)
            continue
        for member, text in json_strings(document):
            if member in JSON_KEY_MEMBERS and text:
                keys.setdefault(text, str(path.relative_to(root)))
    return keys


def layout_keys(root):
    keys = {}
    skin = root / "resources/skin"
    for path in sorted(skin.rglob("*.xml")):
        if path.name.startswith("lan_"):
            continue
        try:
            tree = ET.parse(path)
        except ET.ParseError as error:
            print(f"warning: {path}: {error}", file=sys.stderr)
            continue
        for element in tree.iter():
            if element.get("resourcetext") != "true":
                continue
            for attribute in ("text", "tooltip"):
                key = element.get(attribute)
                if key:
                    keys.setdefault(key, str(path.relative_to(root)))
    return keys


def language_texts(path):
    """key -> text of one language file."""
    texts = {}
    for entry in ET.parse(path).getroot().iter("Text"):
        key = entry.get("key")
        if key:
            value = entry.get("value")
            texts[key] = value if value is not None else (entry.text or "")
    return texts


def main(argv):
    with_src = "--src" in argv
    list_all = "--list" in argv
    rest = [a for a in argv if not a.startswith("--")]
    root = Path(rest[0] if rest else Path(__file__).resolve().parent.parent)

    used = {}
    sources = [table_keys, default_data_keys, layout_keys] + ([source_keys] if with_src else [])
    for source in sources:
        for key, where in source(root).items():
            used.setdefault(key, where)

    if list_all:
        for key in sorted(used):
            print(f"{key}\t{used[key]}")
        return 0

    missing = 0
    for language_file in LANGUAGE_FILES:
        texts = language_texts(root / language_file)
        lacking = sorted(key for key in used if not texts.get(key, "").strip())
        for key in lacking:
            print(f"{language_file}: no text for '{key}' (used in {used[key]})")
        missing += len(lacking)
    print(f"{len(used)} keys, {missing} missing texts", file=sys.stderr)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
