#!/usr/bin/env python3
"""Writes Resources/item.txt (the shop editor's item list) and ToolUpdate/list.json (the updater's
tool list). Release addresses are left empty: the updater then reports that none is configured."""

import json
import sys

from factsheets import out_path, read_tsv, write_json, write_text


def item_txt():
    rows = read_tsv("items.tsv")
    names = [r["name"] for r in rows]
    if len(names) != len(set(names)):
        sys.exit("item names must be unique")
    for name in names:
        if "<" in name or "\n" in name or not name.isascii():
            # read with the platform's default encoding and split at '<': keep names plain ASCII
            sys.exit("item name %r cannot be stored in item.txt" % name)
    lines = ["%02X<%s" % (int(r["id"]), r["name"]) for r in rows]
    write_text(out_path("Resources", "item.txt"), "\n".join(lines))


TOOLS = ["BraskGui", "Vintor", "Melsk", "Pardle", "Hollin", "Fenwold", "Lurvin", "Ostrik", "OstrikCli"]


def tool_list():
    tools = {}
    for name in TOOLS:
        path = "Quillane/fs/OstrikCli" if name == "OstrikCli" else "ExternalTools/" + name
        tools[name] = {"link": "", "asset_name": [], "install_path": path, "ignore_first_folder": False}
    hosts = {
        "web": "github.com",
        "api": "api.github.com",
        "note": "Web and API hosts of the release service; a tool's link must be on the web host. "
                "Only https is used (plain http only for loopback addresses).",
    }
    write_json(out_path("ToolUpdate", "list.json"),
               {"Hosts": hosts, "ExternalTools": tools, "SelfUpdate": {"link": ""}})


def main():
    item_txt()
    tool_list()
    print("item.txt and list.json written")


if __name__ == "__main__":
    main()
