#!/usr/bin/env python3
"""Fails on an include that points up a layer: each layer includes only the layers below it
(app -> game -> framework -> sdk -> engine).

    tools/check_layers.py [ROOT]       checks the tracked sources of ROOT (the checkout by default)
    tools/check_layers.py --self-test  shows that a planted upward include is found
"""
import os
import re
import subprocess
import sys
import tempfile

LAYERS = ["engine", "sdk", "framework", "game", "app"]  # lowest first
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/[^"]*"')


def sources(root):
    try:
        out = subprocess.run(["git", "-C", root, "ls-files", "--", *LAYERS], capture_output=True, text=True,
                             check=True).stdout.split()
    except (OSError, subprocess.CalledProcessError):
        out = [os.path.relpath(os.path.join(d, f), root) for layer in LAYERS
               for d, _, files in os.walk(os.path.join(root, layer)) for f in files]
    return [p for p in out if p.endswith((".h", ".hpp", ".cpp", ".cc", ".inl"))]


def violations(root):
    found = []
    for path in sources(root):
        own = LAYERS.index(path.split("/", 1)[0])
        try:
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                lines = f.readlines()
        except OSError:
            continue
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if m and m.group(1) in LAYERS and LAYERS.index(m.group(1)) > own:
                found.append(f"{path}:{number}: includes {m.group(1)}/ from {LAYERS[own]}/ ({line.strip()})")
    return found


def self_test():
    with tempfile.TemporaryDirectory() as root:
        planted = {
            "engine/core/Up.h": '#include "sdk/common/Services.h"\n',        # up a layer: found
            "framework/core/Down.h": '#include "engine/core/Log.h"\n',       # down: fine
            "game/play/Up.cpp": '  #  include "app/GameScene.h"\n',          # up, spaced: found
            "sdk/common/Same.h": '#include "sdk/common/Other.h"\n#include <game/x.h>\n',  # fine
        }
        for path, text in planted.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        found = sorted(v.split(":", 1)[0] for v in violations(root))
        if found != ["engine/core/Up.h", "game/play/Up.cpp"]:
            print("the layer check missed or invented an upward include:", found)
            return 1
    print("the layer check finds an upward include")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    found = violations(root)
    if found:
        print("includes that point up a layer (app -> game -> framework -> sdk -> engine):")
        print("\n".join(found))
        return 1
    print("no include points up a layer")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
