#!/usr/bin/env python3
"""Fails when a file includes one of a higher layer, or when symbology families include each
other in a cycle. The layers, from the bottom, are described in ARCHITECTURE.md; a file may include
files of its own layer and of the layers below it."""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

FAMILIES = ["Gs1", "OneD", "QrCode", "Datamatrix", "Codabar", "DataBar", "MicroQr", "Rmqr", "Pdf417", "Aztec", "MaxiCode", "HanXin", "Linear", "Postal", "Composite"]

# (layer, name, path prefixes); the first prefix that matches a path decides its layer.
LAYERS = [
    (0, "public values", ["barcode/ReadBarcode.h"]),
    (0, "shared machinery", ["barcode/Common/"]),
    (1, "engine model", ["barcode/Model/"]),
    (2, "reader interfaces", ["barcode/ReaderInterface/"]),
    (3, "symbologies", [f"barcode/{family}/" for family in FAMILIES]),
    (4, "one-pass scan and stage parts", ["barcode/OnePass/", "barcode/Thorough/"]),
    (5, "registry", ["barcode/Registry/"]),
    (6, "stages", ["barcode/LineScan/", "barcode/MatrixScan/"]),
    (7, "public entry point", ["barcode/ReadBarcode.cpp"]),
    (8, "picture loading", ["picture/"]),
    (9, "programs and bindings", ["cli/", "python/", "web/"]),
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def layer_of(path):
    for layer, name, prefixes in LAYERS:
        if any(path == p or path.startswith(p) for p in prefixes):
            return layer, name
    return None


def family_of(path):
    parts = path.split("/")
    return parts[1] if len(parts) > 2 and parts[0] == "barcode" and parts[1] in FAMILIES else None


def main():
    errors = []
    family_edges = {}
    for file in sorted(ROOT.glob("*/**/*")):
        if file.suffix not in (".h", ".cpp", ".inc") or not file.is_file():
            continue
        path = file.relative_to(ROOT).as_posix()
        if path.startswith("build"):
            continue
        own = layer_of(path)
        if own is None:
            continue
        for included in INCLUDE.findall(file.read_text(encoding="utf-8", errors="replace")):
            if not (ROOT / included).is_file():
                continue  # a file of the same folder or a generated one
            theirs = layer_of(included)
            if theirs is None:
                errors.append(f"{path}: includes {included}, which is in no layer")
            elif theirs[0] > own[0]:
                errors.append(f"{path} ({own[1]}) includes {included} ({theirs[1]}), a higher layer")
            a, b = family_of(path), family_of(included)
            if a and b and a != b:
                family_edges.setdefault(a, set()).add(b)
    # Families may build on each other (Codabar on OneD, Micro QR on QR), never in a circle.
    state = {}

    def visit(family, trail):
        if state.get(family) == "done":
            return
        if state.get(family) == "open":
            errors.append("symbology folders include each other in a circle: " + " -> ".join(trail + [family]))
            return
        state[family] = "open"
        for other in sorted(family_edges.get(family, ())):
            visit(other, trail + [family])
        state[family] = "done"

    for family in sorted(family_edges):
        visit(family, [])
    for error in errors:
        print(error)
    if errors:
        print(f"{len(errors)} include(s) against the layers (ARCHITECTURE.md)")
        return 1
    print("layers: every include runs downwards")
    return 0


if __name__ == "__main__":
    sys.exit(main())
