"""Shared helpers for the resource generators: locating and reading the game fact sheets."""

import csv
import json
import os
import sys

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def facts_dir():
    """Folder of the game fact sheets: $KELVORN_GAMEFACTS, else ../shared/gamefacts beside the repo."""
    path = os.environ.get("KELVORN_GAMEFACTS") or os.path.join(os.path.dirname(REPO), "shared", "gamefacts")
    if not os.path.isdir(path):
        sys.exit("fact sheets not found at %s (set KELVORN_GAMEFACTS)" % path)
    return path


def read_tsv(name):
    """Rows of a fact sheet TSV as dicts. Lines starting with '#' are comments; cells are not trimmed
    because some glyphs are (or contain) spaces."""
    with open(os.path.join(facts_dir(), name), encoding="utf-8", newline="") as f:
        lines = [line for line in f.read().split("\n") if line and not line.startswith("#")]
    header = lines[0].rstrip("\r").split("\t")
    rows = []
    for line in lines[1:]:
        cells = line.rstrip("\r").split("\t")
        cells += [""] * (len(header) - len(cells))
        rows.append(dict(zip(header, cells)))
    return rows


def out_path(*parts):
    return os.path.join(REPO, *parts)


def write_text(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="") as f:
        f.write(text)
    os.replace(tmp, path)


def write_json(path, data):
    write_text(path, json.dumps(data, ensure_ascii=False, indent=2) + "\n")
