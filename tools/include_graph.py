#!/usr/bin/env python3
"""Folder-to-folder include graph of the engine and the game, checked against the layer order.

Reads every `#include "..."` of src/ (and of app/ and bench/, shown for reference only), maps each
file to its folder (src/core/<layer> is "core/<layer>", src/<folder>/... is "<folder>", the files
directly in src/ are "root") and prints:
  - how many includes run from each folder to each other folder,
  - the pairs of folders that include each other both ways,
  - the includes that run against the layer order of tools/include_layers.txt.

With --check it exits 1 if an include runs against the order and tools/include_allowlist.txt does not
list it, printing each as `FILE:LINE includes HEADER: FOLDER may not include FOLDER`. A core folder
including a game folder is never allowed, whatever the allowlist says. docs/architecture.md explains
the order and how calls against it should go.
"""

import argparse
import os
import re
import sys
from collections import defaultdict

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE_EXTS = (".h", ".hpp", ".inl", ".cpp", ".cc")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ROOT_FOLDER = "root"


def folder_of(rel):
    """The folder a repository-relative path belongs to, or None outside src/, app/ and bench/."""
    parts = rel.split("/")
    if parts[0] == "src":
        if len(parts) == 2:
            return ROOT_FOLDER
        if parts[1] == "core" and len(parts) >= 4:
            return "core/" + parts[2]
        return parts[1]
    if parts[0] in ("app", "bench"):
        return parts[0]
    return None


def is_core(folder):
    return folder.startswith("core/")


def source_files(root):
    for top in ("src", "app", "bench"):
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith(SOURCE_EXTS):
                    yield os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")


def resolve(root, including, header):
    """The repository-relative path an include names: beside the including file first, then src/
    (bench/ also includes the drive session of tools/, which has no folder here)."""
    for base in (os.path.dirname(including), "src", "tools"):
        candidate = os.path.normpath(os.path.join(base, header)).replace(os.sep, "/")
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def read_includes(root):
    """Each quoted include as (file, line, header as written, resolved path or None)."""
    for rel in source_files(root):
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE_RE.match(line)
                if m:
                    yield rel, number, m.group(1), resolve(root, rel, m.group(1))


def strip_comment(line):
    return line.split("#", 1)[0].strip()


def read_layers(path):
    """Folder -> rank. One line per rank, lowest first; folders on one line are peers."""
    rank = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            text = strip_comment(line)
            if not text:
                continue
            for folder in text.split():
                if folder in rank:
                    sys.exit(f"{path}:{number}: {folder} is placed twice")
                rank[folder] = number
    return rank


def read_allowlist(path):
    """Allowed folder pairs and allowed file:header pairs, each with the line that allows it."""
    pairs, files = {}, {}
    if not os.path.exists(path):
        return pairs, files
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            text = strip_comment(line)
            if not text:
                continue
            if "->" in text:
                a, b = (s.strip() for s in text.split("->", 1))
                if not a or not b or " " in a or " " in b:
                    sys.exit(f"{path}:{number}: expected `FROM_FOLDER -> TO_FOLDER`, got `{text}`")
                if is_core(a) and not is_core(b):
                    sys.exit(f"{path}:{number}: {a} -> {b}: core never includes a game folder; that rule has no exceptions")
                pairs[(a, b)] = number
            elif ":" in text and " " not in text:
                file, header = text.split(":", 1)
                if file.startswith("core/") and not header.startswith("core/"):
                    sys.exit(f"{path}:{number}: {text}: core never includes a game folder; that rule has no exceptions")
                files[(file, header)] = number
            else:
                sys.exit(f"{path}:{number}: expected `FROM_FOLDER -> TO_FOLDER` or `file:header`, got `{text}`")
    return pairs, files


def violation(rank, src, dst):
    """Why src may not include dst, or None if it may."""
    if src == dst or src in ("app", "bench"):
        return None
    if is_core(src) and not is_core(dst):
        return "core"
    if src not in rank or dst not in rank:
        return None  # reported apart as unplaced folders
    if rank[dst] >= rank[src]:
        return "order"
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true",
                        help="exit 1 on an include against the layer order that the allowlist does not list")
    parser.add_argument("--root", default=ROOT, help="the repository (default: the one holding this script)")
    parser.add_argument("--layers", help="the layer order (default: ROOT/tools/include_layers.txt)")
    parser.add_argument("--allowlist", help="the exceptions (default: ROOT/tools/include_allowlist.txt)")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    layers_path = args.layers or os.path.join(root, "tools", "include_layers.txt")
    allow_path = args.allowlist or os.path.join(root, "tools", "include_allowlist.txt")
    rank = read_layers(layers_path)
    allowed_pairs, allowed_files = read_allowlist(allow_path)

    counts = defaultdict(int)
    folders = set()
    unresolved = []
    against = []  # (file, line, header, src, dst, kind)
    for rel, number, header, target in read_includes(root):
        src = folder_of(rel)
        folders.add(src)
        if target is None:
            unresolved.append((rel, number, header))
            continue
        dst = folder_of(target)
        if dst is None:
            continue
        folders.add(dst)
        if src != dst:
            counts[(src, dst)] += 1
        kind = violation(rank, src, dst)
        if kind:
            against.append((rel, number, target[len("src/"):], src, dst, kind))

    src_folders = sorted(f for f in folders if f not in ("app", "bench"))
    unplaced = [f for f in src_folders if f not in rank]

    if not args.check:
        print("Includes from folder to folder (app and bench for reference):")
        for (a, b), n in sorted(counts.items()):
            print(f"  {a:18} -> {b:18} {n:4}")
        print()
        two_way = sorted((a, b) for (a, b) in counts if a < b and (b, a) in counts
                         and a not in ("app", "bench") and b not in ("app", "bench"))
        game_two_way = [(a, b) for a, b in two_way
                        if not is_core(a) and not is_core(b) and ROOT_FOLDER not in (a, b)]
        print(f"Folders that include each other ({len(two_way)}, {len(game_two_way)} among the game folders "
              f"without {ROOT_FOLDER}):")
        for a, b in two_way:
            print(f"  {a}-{b}  ({counts[(a, b)]} / {counts[(b, a)]})")
        print()
        print("Includes against the layer order:")
        by_pair = defaultdict(list)
        for item in against:
            by_pair[(item[3], item[4])].append(item)
        for (a, b), items in sorted(by_pair.items()):
            listed = "allowlisted" if (a, b) in allowed_pairs else "NOT allowlisted"
            print(f"  {a} -> {b}: {len(items)} ({listed})")
            for rel, number, header, *_ in items:
                mark = " (file allowlisted)" if (rel[len('src/'):], header) in allowed_files else ""
                print(f"      {rel}:{number} includes {header}{mark}")
        print()
        if unresolved:
            print(f"Includes naming no file in the tree ({len(unresolved)}; generated headers or typos):")
            for rel, number, header in unresolved:
                print(f"  {rel}:{number} includes {header}")
            print()

    failures = []
    used_pairs, used_files = set(), set()
    for rel, number, header, src, dst, kind in against:
        file_key = (rel[len("src/"):], header)
        if kind != "core":
            if file_key in allowed_files:
                used_files.add(file_key)
                continue
            if (src, dst) in allowed_pairs:
                used_pairs.add((src, dst))
                continue
        failures.append(f"{rel}:{number} includes {header}: {src} may not include {dst}")

    for folder in unplaced:
        failures.append(f"{os.path.relpath(layers_path, root)}: the folder {folder} has no place in the layer order")
    for pair, number in sorted(allowed_pairs.items(), key=lambda kv: kv[1]):
        if pair not in used_pairs:
            print(f"note: {os.path.relpath(allow_path, root)}:{number}: {pair[0]} -> {pair[1]} "
                  f"is no longer needed; remove it", file=sys.stderr)
    for key, number in sorted(allowed_files.items(), key=lambda kv: kv[1]):
        if key not in used_files:
            print(f"note: {os.path.relpath(allow_path, root)}:{number}: {key[0]}:{key[1]} "
                  f"is no longer needed; remove it", file=sys.stderr)

    if args.check:
        for line in failures:
            print(line)
        if failures:
            print(f"{len(failures)} include(s) against the layer order: see docs/architecture.md for how "
                  f"such a call should go", file=sys.stderr)
            return 1
        print(f"include graph: {len(src_folders)} folders, every include follows the layer order "
              f"({len(allowed_pairs)} folder pairs and {len(allowed_files)} files allowlisted)")
    elif unplaced:
        print("Folders with no place in the layer order: " + ", ".join(unplaced))
    return 0


if __name__ == "__main__":
    sys.exit(main())
