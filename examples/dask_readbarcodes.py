#!/usr/bin/env python3
"""Reads every picture under folders, or in a list of paths, on a Dask cluster.

    dask_readbarcodes.py [--scheduler ADDRESS] [--workers N] [--partition-size N]
                         [--fast] [--formats qr,ean13] [--list FILE] [PATH ...]

Writes one JSON line per picture on standard output, as `readbarcodes --json` does (same keys,
same order of pictures); Dask's progress bar goes to standard error. Without --scheduler, a
LocalCluster of --workers processes runs on this machine; with it, the pictures are read by the
workers of that cluster, which must see the same paths (a shared file system) and have the
readbarcode module installed.

The work is two plain functions, so any engine that maps a function over partitions runs it:
`list_pictures` gives the paths in order, `read_partition` turns an iterable of paths into JSON
lines. Dask's bag does the partitioning, scheduling and progress here.
"""

import argparse
import base64
import contextlib
import json
import os
import sys


def list_pictures(paths):
    """The picture files under each folder and each file, in the order given: the files that
    `readbarcodes` reads of the same paths, by the library's own rule (picture extensions, searched
    recursively, sorted by path)."""
    import readbarcode

    pictures = []
    for path in paths:
        if os.path.isdir(path):
            pictures.extend(readbarcode.list_pictures(path))
        else:
            pictures.append(path)
    return pictures


def symbol_json(symbol):
    """One symbol as `readbarcodes --json` writes it (a picture read here is its first page)."""
    entry = {"format": symbol.format.name, "text": symbol.text, "points": [list(p) for p in symbol.points],
             "orientation": symbol.orientation, "page": 1}
    if symbol.bytes:
        entry["bytes"] = base64.b64encode(bytes(symbol.bytes)).decode("ascii")
    if symbol.ec_level:
        entry["ec_level"] = symbol.ec_level
    metadata = symbol.metadata
    for key in ("symbology_identifier", "addon"):
        if metadata.get(key):
            entry[key] = metadata[key]
    if symbol.gs1:
        entry["gs1"] = {"text": symbol.gs1_text,
                        "elements": [{"ai": ai, "value": value} for ai, value in symbol.gs1_elements]}
        if symbol.gs1_error:
            entry["gs1"]["error"] = symbol.gs1_error
    return entry


def json_line(line):
    # readbarcodes writes compact JSON with sorted keys and every non-ASCII character escaped.
    return json.dumps(line, sort_keys=True, separators=(",", ":"), ensure_ascii=True)


def read_partition(paths, options=None):
    """The JSON line of each picture in `paths`; runs on a worker."""
    import readbarcode

    options = options or {}
    lines = []
    for path in paths:
        line = {"path": path}
        try:
            line["symbols"] = [symbol_json(s) for s in readbarcode.read(path, **options)]
        except (readbarcode.PictureError, readbarcode.ScanTimeout, ValueError) as error:
            line["error"] = str(error)
        lines.append(json_line(line))
    return lines


def read_on_cluster(pictures, client, partition_size=16, options=None, progress=True):
    """Yields the JSON line of every picture, in order, read in partitions by the client's cluster."""
    import dask.bag
    from distributed import progress as show_progress

    if not pictures:
        return
    bag = dask.bag.from_sequence(pictures, partition_size=partition_size)
    partitions = client.compute(bag.map_partitions(read_partition, options).to_delayed())
    if progress:
        # The console progress bar draws on standard output; keep that for the JSON lines.
        with contextlib.redirect_stdout(sys.stderr):
            show_progress(partitions)
    for partition in partitions:
        yield from partition.result()
        partition.release()


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("paths", nargs="*", help="Picture files and folders")
    parser.add_argument("--list", help="A file of picture paths, one per line ('-': standard input)")
    parser.add_argument("--scheduler", help="Address of a running Dask scheduler, e.g. tcp://10.0.0.5:8786")
    parser.add_argument("--workers", type=int, default=None, help="LocalCluster workers (default: one per core)")
    parser.add_argument("--partition-size", type=int, default=16, help="Pictures per task (default 16)")
    parser.add_argument("--fast", action="store_true", help="Only the fast one-pass scan")
    parser.add_argument("--formats", help="Comma-separated formats, e.g. qr,ean13")
    parser.add_argument("--no-progress", action="store_true", help="No progress bar")
    args = parser.parse_args(argv)

    paths = list(args.paths)
    if args.list:
        with (sys.stdin if args.list == "-" else open(args.list, encoding="utf-8")) as listing:
            paths.extend(line.rstrip("\n") for line in listing if line.strip())
    if not paths:
        parser.error("give picture files, folders or --list")
    options = {"mode": "fast" if args.fast else "thorough"}
    if args.formats:
        import readbarcode

        try:
            # Names travel to the workers; read() takes them as well as Format values.
            options["formats"] = [readbarcode.Format.parse(name).name for name in args.formats.split(",")]
        except ValueError as error:
            parser.error(str(error))

    from distributed import Client, LocalCluster

    pictures = list_pictures(paths)
    with contextlib.ExitStack() as stack:
        if args.scheduler:
            client = stack.enter_context(Client(args.scheduler))
        else:
            cluster = stack.enter_context(LocalCluster(n_workers=args.workers, threads_per_worker=1,
                                                       dashboard_address=None))
            client = stack.enter_context(Client(cluster))
        for line in read_on_cluster(pictures, client, args.partition_size, options, not args.no_progress):
            print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
