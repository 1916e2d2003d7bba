#!/usr/bin/env python3
"""Writes a compile database of the sources themselves.

The build compiles copies of the sources that carry the patch guards (build/reflect/<lib>/patched/),
so the build's own database names those copies, and its commands use the precompiled header of the
compiler that built it. Tools that read sources (clang-tidy, an editor's language server) want the
sources: this names them, and includes the precompiled header's text instead of its binary.

    source_compile_db.py BUILD_DIR OUT_DIR    reads BUILD_DIR/compile_commands.json,
                                              writes OUT_DIR/compile_commands.json
"""
import json
import os
import re
import shlex
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    build, out = (os.path.abspath(a) for a in sys.argv[1:])
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    patched = re.compile(re.escape(os.path.join(build, "reflect")) + r"/[^/]+/patched/")
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    seen = set()
    written = []
    for entry in entries:
        source = patched.sub(root + "/", entry["file"])
        if source in seen or not os.path.exists(source):
            continue
        seen.add(source)
        args = shlex.split(entry["command"])
        kept = []
        i = 0
        while i < len(args):
            arg = args[i]
            # "-Xclang -include-pch -Xclang X" and "-Xclang -include -Xclang X.hxx": the header's text.
            if arg == "-Xclang" and i + 3 < len(args) and args[i + 1] in ("-include-pch", "-include"):
                if args[i + 1] == "-include":
                    kept += ["-include", os.path.join(root, "src", "pch.h")]
                i += 4
                continue
            if arg in ("-Winvalid-pch", "-fcolor-diagnostics"):
                i += 1
                continue
            kept.append(patched.sub(root + "/", arg))
            i += 1
        written.append({"directory": entry["directory"], "file": source,
                        "command": shlex.join(kept)})
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "compile_commands.json"), "w") as f:
        json.dump(written, f, indent=1)
    print(f"{len(written)} sources in {os.path.join(out, 'compile_commands.json')}")


if __name__ == "__main__":
    main()
