"""The README's sections on using the library run as written."""

import os
import pathlib
import re
import subprocess
import sys
import types

from conftest import DATA, readbarcodes_json

ROOT = pathlib.Path(__file__).resolve().parents[2]


def blocks(section, language):
    """The code blocks of one language in the README section with this title."""
    text = (ROOT / "README.md").read_text(encoding="utf-8")
    body = re.search(rf"^## {re.escape(section)}\n(.*?)(?=^## |\Z)", text, re.M | re.S).group(1)
    return re.findall(rf"^```{language}\n(.*?)^```", body, re.M | re.S)


def build_python_path():
    # The README's commands name the build folder `build`; the tests run in ctest's own.
    return os.environ["PYTHONPATH"]


def run_shell(command, tmp_path):
    command = command.replace("PYTHONPATH=build/python", f"PYTHONPATH={build_python_path()}")
    command = command.replace("> lines.json", f"> {tmp_path}/lines.json")
    return subprocess.run(["bash", "-c", command], cwd=ROOT, capture_output=True, text=True, timeout=300)


def test_cpp_section_shows_the_consumer_the_install_test_builds():
    consumer = ROOT / "tests" / "package" / "consumer"
    assert blocks("Use from C++", "cpp") == [(consumer / "consumer.cpp").read_text()]
    assert blocks("Use from C++", "cmake") == [(consumer / "CMakeLists.txt").read_text()]


def test_python_section_runs():
    env = dict(os.environ)
    for command in blocks("Use from Python", "sh")[0].splitlines():
        if command.startswith("PYTHONPATH="):
            run = run_shell(command, pathlib.Path("/tmp"))
            assert run.returncode == 0, run.stderr
            assert "Hello from readbarcode" in run.stdout
    [code] = blocks("Use from Python", "python")
    run = subprocess.run([sys.executable, "-c", code], cwd=ROOT, env=env, capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    lines = run.stdout.splitlines()
    assert lines[0].startswith("QR_CODE Hello from readbarcode [(")
    assert lines[1].startswith("[Symbol(format=Format.QR_CODE, text='Hello from readbarcode'")
    assert lines[2] == "cannot read: unknown picture kind"


def test_cluster_section_local_command_equals_readbarcodes_json(tmp_path):
    command = blocks("Many pictures on a cluster", "sh")[0].strip()
    run = run_shell(command, tmp_path)
    assert run.returncode == 0, run.stderr
    pictures = sorted((DATA / "package").iterdir())
    expected = [line.replace(str(DATA / "package"), "tests/data/package") for line in readbarcodes_json(pictures)]
    assert (tmp_path / "lines.json").read_text().splitlines() == expected


def test_cluster_section_spark_snippet_with_a_stand_in_spark(monkeypatch):
    """pyspark is not installed here: a stand-in with the three calls the snippet makes checks
    that the example's functions fit mapPartitions as shown."""

    class Rdd:
        def __init__(self, items, slices):
            self.parts = [items[i * len(items) // slices:(i + 1) * len(items) // slices] for i in range(slices)]

        def mapPartitions(self, function):
            rdd = Rdd([], 1)
            rdd.parts = [list(function(iter(part))) for part in self.parts]
            return rdd

        def collect(self):
            return [item for part in self.parts for item in part]

    context = types.SimpleNamespace(parallelize=lambda items, numSlices: Rdd(list(items), numSlices))
    session = types.SimpleNamespace(sparkContext=context)
    builder = types.SimpleNamespace(getOrCreate=lambda: session)
    sql = types.ModuleType("pyspark.sql")
    sql.SparkSession = types.SimpleNamespace(builder=builder)
    monkeypatch.setitem(sys.modules, "pyspark", types.ModuleType("pyspark"))
    monkeypatch.setitem(sys.modules, "pyspark.sql", sql)
    monkeypatch.syspath_prepend(str(ROOT / "examples"))

    [code] = blocks("Many pictures on a cluster", "python")
    code = code.replace('"/data/photos"', repr(str(DATA / "package")))
    printed = []
    exec(compile(code, "README.md", "exec"), {"print": printed.append})
    assert printed == readbarcodes_json(sorted((DATA / "package").iterdir()))
