#!/usr/bin/env python3
"""Checks that every source file of the build also compiles with clang.

Reads the build's compile_commands.json (the GCC build, every file compiled
on its own) and runs each source file's own command through clang++ with
-fsyntax-only, in parallel: clang parses and checks the file completely
(with every header it includes) but writes no object. The Qt headers are
parsed into one precompiled header per set of macros and language flags
(a handful for the whole build, not one per target: the targets differ
only in their include folders, which the Qt headers do not depend on), so
a file costs only its own code. That the files name their own headers is
what the GCC build itself shows; this checks what the other compiler
refuses.

  tools/clang_check.py BUILD_DIR [JOBS] [FILE_FILTER]

FILE_FILTER (a substring of the path) limits the run to matching files.
Exits 1 naming every file clang refuses, with its first errors.
"""
import concurrent.futures
import hashlib
import json
import os
import shlex
import subprocess
import sys
import time

QT_MODULES = ["QtCore", "QtGui", "QtWidgets", "QtSql", "QtNetwork", "QtPrintSupport"]


def clang_flags(entry):
    """The entry's flags for a syntax-only run: no output, no optimisation."""
    if "arguments" in entry:
        args = list(entry["arguments"])
    else:
        args = shlex.split(entry["command"])
    out = []
    skip = False
    for a in args[1:]:
        if skip:
            skip = False
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a in ("-c", "-MD", "-MMD", "-g") or a.startswith("-O") or a == entry["file"]:
            continue
        out.append(a)
    return out


def main():
    build = os.path.abspath(sys.argv[1])
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count() or 2
    only = sys.argv[3] if len(sys.argv) > 3 else ""
    entries = json.load(open(os.path.join(build, "compile_commands.json")))
    # Moc's generated files are Qt's own code.
    entries = [e for e in entries if "_autogen/" not in e["file"] and only in e["file"]]
    work = os.path.join(build, "clang_check")
    os.makedirs(work, exist_ok=True)

    # One precompiled header per set of flags but the include folders (the
    # defines and language flags must match the header's; the folders of the
    # targets' own headers and generated files do not reach Qt's headers).
    groups = {}
    for e in entries:
        flags = clang_flags(e)
        key_flags = [a for a in flags if not a.startswith("-I")]
        key = hashlib.sha1("\0".join(key_flags).encode()).hexdigest()[:12]
        groups.setdefault(key, (flags, []))[1].append(e)

    started = time.time()

    def build_pch(key):
        flags, _ = groups[key]
        pch = os.path.join(work, key + ".pch")
        # The Qt modules the files of this set of flags may include.
        modules = [m for m in QT_MODULES if any(a.endswith("/" + m) for a in flags)]
        if not modules:
            return key, None, ""
        header = os.path.join(work, key + ".h")
        with open(header, "w") as f:
            f.write("".join("#include <%s>\n" % m for m in modules))
        cmd = ["clang++", "-x", "c++-header"] + flags + [header, "-o", pch]
        p = subprocess.run(cmd, cwd=build, capture_output=True, text=True)
        return key, (pch if p.returncode == 0 else None), p.stderr

    pchs = {}
    errors = {}
    with concurrent.futures.ThreadPoolExecutor(jobs) as ex:
        for key, pch, err in ex.map(build_pch, list(groups)):
            pchs[key] = pch
            errors[key] = err

    for key, pch in pchs.items():
        if pch is None and errors.get(key):
            print("no precompiled header for %d files (checked without one):\n%s"
                  % (len(groups[key][1]), "\n".join(errors[key].splitlines()[:10])), flush=True)

    def check(item):
        key, entry = item
        flags = clang_flags(entry)
        pch = pchs.get(key)
        cmd = ["clang++", "-fsyntax-only"] + (["-include-pch", pch] if pch else []) + flags + [entry["file"]]
        p = subprocess.run(cmd, cwd=entry["directory"], capture_output=True, text=True)
        return entry["file"], p.returncode, p.stderr

    items = [(k, e) for k, (_, es) in groups.items() for e in es]
    failed = []
    with concurrent.futures.ThreadPoolExecutor(jobs) as ex:
        for name, rc, err in ex.map(check, items):
            if rc != 0:
                failed.append(name)
                print("clang refuses " + name + ":\n" + "\n".join(err.splitlines()[:20]), flush=True)
    print("clang checked %d files (%d sets of flags, one precompiled header each) in %.0f s with %d jobs: %d refused"
          % (len(items), len(groups), time.time() - started, jobs, len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
