#!/usr/bin/env python3
"""The browser build's fonts cut down to the characters the game can show.

The characters come from lists (one file per language, e.g. src/platform/web/charsets/en.txt:
every line that does not start with '#' adds its characters). Before anything is cut, every text
the game can draw is checked against them: each screen template's "text" values, each level's
"Name", and every string literal in the game's code outside src/platform/. A character that is
in none of the lists stops the build, naming where it is used; add it to a list.

The string tables (--tables: one flat JSON object a language, e.g. assets/lang/de.json, whose
values are strings or plural objects {"one": ..., "other": ...}) add every character of every
value. The fonts are cut to the union of the lists and the tables; a table's character that
none of the fonts given has stops the build, naming the table and the key.

  fontsubset.py --charset LIST... --screens DIR --levels DIR --code DIR [--tables DIR]
                [--out DIR] [FONT...]

Without --out it only checks (the tables' characters against the fonts when fonts are given).
Exit status: 0 done, 1 a character missing or a font that cannot be cut, 2 a wrong command
line or an unreadable input.
"""
import argparse
import json
import os
import re
import subprocess
import sys

# A C++ string literal, with its escapes; raw strings are rare here and checked as written.
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
ESCAPE = re.compile(r'\\(x[0-9a-fA-F]+|u[0-9a-fA-F]{4}|U[0-9a-fA-F]{8}|[0-7]{1,3}|.)')


def read_text(path):
    try:
        with open(path, encoding='utf-8') as f:
            return f.read()
    except (OSError, UnicodeDecodeError) as e:
        print(f'fontsubset: {path}: {e}', file=sys.stderr)
        sys.exit(2)


def charset(paths):
    chars = set()
    for path in paths:
        for line in read_text(path).split('\n'):
            if not line.startswith('#'):
                chars.update(line)
    chars.discard('\r')
    return chars


def unescape(body):
    def one(m):
        e = m.group(1)
        if e[0] in 'xuU':
            return chr(int(e[1:], 16))
        if e[0].isdigit():
            return chr(int(e, 8))
        return {'n': '\n', 't': '\t', 'r': '\r', '0': '\0'}.get(e, e)
    return ESCAPE.sub(one, body)


def json_texts(path, keys):
    """(place, text) for each string under one of `keys` anywhere in the document."""
    try:
        doc = json.loads(read_text(path))
    except json.JSONDecodeError as e:
        print(f'fontsubset: {path}: not JSON: {e}', file=sys.stderr)
        sys.exit(2)
    found = []

    def walk(node, where):
        if isinstance(node, dict):
            for k, v in node.items():
                if k in keys and isinstance(v, str):
                    found.append((f'{path} ({where}{k})', v))
                else:
                    walk(v, f'{where}{k}.')
        elif isinstance(node, list):
            for i, v in enumerate(node):
                walk(v, f'{where}{i}.')
    walk(doc, '')
    return found


def files_under(folder, suffixes):
    if not os.path.isdir(folder):
        print(f'fontsubset: {folder}: not a folder', file=sys.stderr)
        sys.exit(2)
    for base, dirs, names in os.walk(folder):
        dirs.sort()
        for name in sorted(names):
            if name.endswith(suffixes):
                yield os.path.join(base, name)


def table_texts(folder):
    """(table, key, text) for each value of each string table in the folder."""
    for path in files_under(folder, ('.json',)):
        try:
            doc = json.loads(read_text(path))
        except json.JSONDecodeError as e:
            print(f'fontsubset: {path}: not JSON: {e}', file=sys.stderr)
            sys.exit(2)
        if not isinstance(doc, dict):
            print(f'fontsubset: {path}: a string table is one JSON object of keys', file=sys.stderr)
            sys.exit(2)
        for key, value in doc.items():
            forms = value.items() if isinstance(value, dict) else [(None, value)]
            for form, text in forms:
                if not isinstance(text, str):
                    print(f'fontsubset: {path}: "{key}" is neither a string nor a plural object of strings', file=sys.stderr)
                    sys.exit(2)
                yield path, key if form is None else f'{key}.{form}', text


def covered(fonts):
    """The code points the fonts have between them, read from their character maps."""
    try:
        from fontTools.ttLib import TTFont
    except ImportError as e:
        print(f'fontsubset: cannot read the fonts ({e}); tools/web.sh setup installs python3-fonttools', file=sys.stderr)
        sys.exit(1)
    have = set()
    for font in fonts:
        try:
            have.update(TTFont(font, lazy=True).getBestCmap() or {})
        except Exception as e:  # fontTools raises many kinds on a damaged file
            print(f'fontsubset: {font}: not a font it can read: {e}', file=sys.stderr)
            sys.exit(2)
    return have


def texts(args):
    for path in files_under(args.screens, ('.json',)):
        yield from json_texts(path, {'text'})
    for path in files_under(args.levels, ('.json',)):
        yield from json_texts(path, {'Name'})
    platform = os.path.join(os.path.normpath(args.code), 'platform') + os.sep
    for path in files_under(args.code, ('.cpp', '.h')):
        if os.path.normpath(path).startswith(platform):
            continue
        for number, line in enumerate(read_text(path).split('\n'), 1):
            if line.lstrip().startswith(('//', '#include')):
                continue
            for m in LITERAL.finditer(line):
                yield f'{path}:{number}', unescape(m.group(1))


def main():
    parser = argparse.ArgumentParser(description='Check the game\'s texts against the character lists and cut the fonts to them.')
    parser.add_argument('--charset', nargs='+', required=True, help='character lists, one per language')
    parser.add_argument('--screens', required=True, help='the screen templates')
    parser.add_argument('--levels', required=True, help='the level packs')
    parser.add_argument('--code', required=True, help="the game's sources (src/)")
    parser.add_argument('--tables', help='the string tables, one JSON file a language')
    parser.add_argument('--out', help='where the cut fonts go; without it only the check runs')
    parser.add_argument('fonts', nargs='*')
    args = parser.parse_args()
    if args.out and not args.fonts:
        parser.error('--out needs the fonts to cut')

    allowed = charset(args.charset)
    if args.tables:
        have = covered(args.fonts) if args.fonts else None
        uncovered = {}
        for path, key, text in table_texts(args.tables):
            for c in text:
                if c < ' ' or c == '\x7f':
                    continue
                allowed.add(c)
                if have is not None and ord(c) not in have:
                    uncovered.setdefault(c, (path, key))
        if uncovered:
            for c, (path, key) in sorted(uncovered.items()):
                print(f'fontsubset: {path}: "{key}" uses {c!r} (U+{ord(c):04X}), which none of the fonts has', file=sys.stderr)
            print(f'fontsubset: the fonts: {", ".join(args.fonts)}', file=sys.stderr)
            return 1
    missing = {}
    for place, text in texts(args):
        for c in text:
            if c >= ' ' and c != '\x7f' and c not in allowed:
                missing.setdefault(c, place)
    if missing:
        for c, place in sorted(missing.items()):
            print(f'fontsubset: {place} uses {c!r} (U+{ord(c):04X}), which no character list has', file=sys.stderr)
        print(f'fontsubset: add them to one of {", ".join(args.charset)}', file=sys.stderr)
        return 1
    if not args.out:
        return 0

    os.makedirs(args.out, exist_ok=True)
    unicodes = ','.join(f'U+{ord(c):04X}' for c in sorted(allowed))
    for font in args.fonts:
        # A face with none of the characters (the fallback, while every text is Latin) is cut
        # all the same, to little more than its missing-glyph box.
        out = os.path.join(args.out, os.path.basename(font))
        # Hinting stays: FreeType draws the game's small texts with it.
        cmd = [sys.executable, '-m', 'fontTools.subset', font, f'--unicodes={unicodes}', f'--output-file={out}',
               '--layout-features=kern,liga', '--name-IDs=*', '--notdef-outline']
        try:
            run = subprocess.run(cmd, capture_output=True, text=True)
        except OSError as e:
            print(f'fontsubset: cannot run fontTools.subset ({e}); tools/web.sh setup installs it', file=sys.stderr)
            return 1
        if run.returncode != 0:
            print(f'fontsubset: cutting {font} failed (python3-fonttools, installed by tools/web.sh setup):\n{run.stderr}', file=sys.stderr)
            return 1
        print(f'fontsubset: {os.path.basename(font)} {os.path.getsize(font)} -> {os.path.getsize(out)} bytes')
    return 0


if __name__ == '__main__':
    sys.exit(main())
