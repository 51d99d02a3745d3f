#!/usr/bin/env python3
"""Fails when two sources that a library compiles in one batch could change each other.

The libraries compile their sources in batches, one translation unit per batch
(cmake/Toolchain.cmake). A name a source keeps to itself (static, or in an unnamed
namespace) then meets every other source of the batch: the same name twice stops the build,
but two functions of one name and different parameters become overloads, and a call may
silently go to the other source's. A macro left defined, or a using-directive outside a
function, reaches the sources after it. So, over each library's batched sources (its
sources less Main.cpp and those listed in cmake/UnitySolo.txt, which compile alone):
  - no name kept to one source is defined in another;
  - every macro a source defines is undefined again in it;
  - no using-directive stands outside a function.
Needs Universal Ctags. Run as: CheckUnityNames.py <tree> <solo list> <library folder>...
"""
import json
import os
import re
import shutil
import subprocess
import sys

# Kinds that define a name at namespace scope.
DEFINING = {"function", "variable", "class", "struct", "union", "enum", "typedef", "macro"}


def solo_list(path):
    entries = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                entries.append(line)
    return entries


def tags(tree, files):
    out = subprocess.run(
        [shutil.which("ctags-universal") or "ctags", "--output-format=json", "--language-force=C++", "--kinds-C++=+U", "--fields=+nsSKfE",
         "--extras=-q", "-f", "-"] + files,
        cwd=tree, capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        tag = json.loads(line)
        if tag.get("_type") == "tag":
            yield tag


def check_library(tree, lib, solo, faults):
    folder = os.path.join(tree, lib)
    if not os.path.isdir(folder):
        return
    names = sorted(n for n in os.listdir(folder) if n.endswith(".cpp") and n != "Main.cpp")
    batched = [f"{lib}/{n}" for n in names if f"{lib}/{n}" not in solo]
    if len(batched) < 2:
        return
    local = {}      # name -> sources keeping it to themselves
    defined = {}    # name -> sources defining it at namespace scope
    for tag in tags(tree, batched):
        name, path, kind = tag["name"], tag["path"], tag.get("kind")
        scope_kind = tag.get("scopeKind", "")
        scope = tag.get("scope", "")
        if kind == "using":
            if scope_kind != "function":
                faults.append(f"{path}:{tag.get('line')}: using namespace {name} outside a function")
            continue
        # Members, locals and enumerators belong to their class, function or enumeration.
        if kind not in DEFINING or scope_kind in ("class", "struct", "union", "function", "enum"):
            continue
        if kind == "macro":
            with open(os.path.join(tree, path), encoding="utf-8", errors="replace") as f:
                if not re.search(r"^\s*#\s*undef\s+" + re.escape(name) + r"\b", f.read(), re.M):
                    faults.append(f"{path}:{tag.get('line')}: macro {name} is left defined (no #undef in its source)")
            local.setdefault(name, set()).add(path)
        elif tag.get("file") or "__anon" in scope:
            local.setdefault(name, set()).add(path)
        defined.setdefault(name, set()).add(path)
    for name in sorted(local):
        if len(defined[name]) > 1:
            faults.append(f"{lib}: {name} is defined in {', '.join(sorted(defined[name]))}")


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    tree, solo_path, libs = sys.argv[1], sys.argv[2], sys.argv[3:]
    solo = solo_list(solo_path)
    faults = []
    for entry in solo:
        if not os.path.isfile(os.path.join(tree, entry)):
            faults.append(f"{solo_path}: {entry} is not a source")
    solo = set(solo)
    for lib in libs:
        check_library(tree, lib, solo, faults)
    if faults:
        print("sources that would change each other in one batch (rename the name, or list one of "
              "the sources in cmake/UnitySolo.txt):")
        print("\n".join("  " + f for f in faults))
        sys.exit(1)
    print("no batched source reaches into another")


if __name__ == "__main__":
    main()
