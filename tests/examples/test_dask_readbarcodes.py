"""The Dask example on a LocalCluster of two workers writes the JSON lines of readbarcodes --json."""

import pathlib
import runpy
import subprocess
import sys

from conftest import CORPUS, readbarcodes_json

EXAMPLE = pathlib.Path(__file__).resolve().parents[2] / "examples" / "dask_readbarcodes.py"


def test_folder_on_two_workers_equals_readbarcodes_json(tmp_path):
    # A picture in a subfolder and files that are not pictures (skipped by both): order matches too.
    (tmp_path / "corpus" / "sub").mkdir(parents=True)
    for picture in CORPUS:
        (tmp_path / "corpus" / picture.name).write_bytes(picture.read_bytes())
    (tmp_path / "corpus" / "sub" / "again.png").write_bytes(CORPUS[0].read_bytes())
    (tmp_path / "corpus" / "notes.txt").write_text("not a picture")
    (tmp_path / "corpus" / "README.md").write_text("# not a picture either")
    folder = tmp_path / "corpus"

    run = subprocess.run([sys.executable, str(EXAMPLE), "--workers", "2", "--partition-size", "3", str(folder)],
                         capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stderr
    assert run.stdout.splitlines() == readbarcodes_json([folder])
    assert not any("notes.txt" in line or "README.md" in line for line in run.stdout.splitlines())
    assert "100% Completed" in run.stderr


def test_list_of_paths_and_options(tmp_path):
    listing = tmp_path / "pictures.txt"
    paths = [str(p) for p in reversed(CORPUS)]
    listing.write_text("\n".join(paths) + "\n")
    run = subprocess.run([sys.executable, str(EXAMPLE), "--workers", "2", "--no-progress", "--fast",
                          "--formats", "qr,ean13", "--list", str(listing)], capture_output=True, text=True,
                         timeout=300)
    assert run.returncode == 0, run.stderr
    assert run.stdout.splitlines() == readbarcodes_json(paths, "--fast", "--formats", "qr,ean13")


def test_read_partition_is_a_plain_function():
    # What a Spark mapPartitions would call: an iterable of paths in, JSON lines out.
    example = runpy.run_path(str(EXAMPLE))
    assert example["read_partition"](iter(map(str, CORPUS))) == readbarcodes_json(CORPUS)
