#!/usr/bin/env python3
"""Writes a compile database of the sources themselves.

The build compiles copies of the sources that carry the patch guards (build/reflect/<lib>/patched/),
so the build's own database names those copies. Tools that read sources (clang-tidy, an editor's
language server) want the sources: this names them. A command keeps the build's precompiled header
once that is built (tools of the compiler's own version read it, and it saves parsing the standard
headers in every file), and includes the header's text until then.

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
        pch_kept = False
        i = 0
        while i < len(args):
            arg = args[i]
            # "-Xclang -include-pch -Xclang X" and "-Xclang -include -Xclang X.hxx": kept while X is
            # built, else the header's text.
            if arg == "-Xclang" and i + 3 < len(args) and args[i + 1] in ("-include-pch", "-include"):
                if args[i + 1] == "-include-pch":
                    pch = os.path.join(entry["directory"], args[i + 3])
                    if os.path.exists(pch):
                        kept += args[i:i + 4]
                        pch_kept = True
                elif pch_kept:
                    kept += args[i:i + 4]
                else:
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
