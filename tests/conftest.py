import json
import os
import pathlib
import subprocess

import pytest

DATA = pathlib.Path(__file__).resolve().parent / "data"
SAMPLE = DATA.parent.parent / "samples" / "sample_qr.png"
# A few corpus pictures of every family, and one without a symbol.
CORPUS = sorted((DATA / "package").iterdir())


def readbarcodes_json(paths, *options):
    """The JSON lines of the readbarcodes program (READBARCODES, set by ctest) on the paths."""
    program = os.environ.get("READBARCODES")
    if not program:
        pytest.skip("READBARCODES is not set")
    run = subprocess.run([program, "--json", *options, *map(str, paths)], capture_output=True, text=True)
    assert run.returncode in (0, 1, 2), run.stderr
    return run.stdout.splitlines()


def readbarcodes_parsed(paths, *options):
    return [json.loads(line) for line in readbarcodes_json(paths, *options)]
