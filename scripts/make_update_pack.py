#!/usr/bin/env python3
"""Makes a content pack for the update service and its version record.

The pack is the engine's resource pack ("GDPC", format 2): every file below SOURCE_DIR becomes
res://<its path relative to SOURCE_DIR>. The record is the JSON the service serves as
/update/version.json; its "sha256" is the pack's SHA-256 in lowercase hex, which the game checks
before it installs the pack and again before it loads it at start-up.

  scripts/make_update_pack.py SOURCE_DIR patch.pck --version 0.2.2 --code 202 \
      --url https://updates.example.org/update/patch.pck --changelog "..." --record version.json
"""

import argparse
import hashlib
import json
import os
import struct
import sys

ALIGNMENT = 32
PACK_REL_FILEBASE = 1 << 1


def pad(position, alignment):
    return (alignment - position % alignment) % alignment


def write_pack(source_dir, out_path):
    files = []
    for root, _, names in os.walk(source_dir):
        for name in sorted(names):
            full = os.path.join(root, name)
            rel = os.path.relpath(full, source_dir).replace(os.sep, "/")
            with open(full, "rb") as f:
                files.append(("res://" + rel, f.read()))
    files.sort()

    directory = b""
    offset = 0
    for path, data in files:
        encoded = path.encode("utf-8")
        padded = encoded + b"\0" * pad(len(encoded), 4)
        directory += struct.pack("<I", len(padded)) + padded
        directory += struct.pack("<QQ", offset, len(data)) + hashlib.md5(data).digest() + struct.pack("<I", 0)
        offset += len(data) + pad(len(data), ALIGNMENT)

    header_len = 4 * 6 + 8 + 16 * 4 + 4
    file_base = header_len + len(directory)
    file_base += pad(file_base, ALIGNMENT)
    header = struct.pack("<IIIIII", 0x43504447, 2, 4, 3, 0, PACK_REL_FILEBASE)
    header += struct.pack("<Q", file_base) + b"\0" * 64 + struct.pack("<I", len(files))

    body = b""
    for _, data in files:
        body += data + b"\0" * pad(len(data), ALIGNMENT)
    blob = header + directory
    blob += b"\0" * (file_base - len(blob)) + body
    tmp = out_path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(blob)
    os.replace(tmp, out_path)
    return blob


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("source_dir")
    parser.add_argument("pack")
    parser.add_argument("--version", required=True, help='version text, e.g. "0.2.2"')
    parser.add_argument("--code", type=int, required=True, help="version code, above the game's 201")
    parser.add_argument("--url", required=True, help="https:// address the pack will be served from")
    parser.add_argument("--title")
    parser.add_argument("--changelog", action="append", default=[])
    parser.add_argument("--full-download-url")
    parser.add_argument("--record", help="where to write the record (default: standard output)")
    args = parser.parse_args()
    if not args.url.startswith("https://"):
        sys.exit("the game only fetches https:// addresses")

    blob = write_pack(args.source_dir, args.pack)
    record = {
        "version": args.version,
        "version_code": args.code,
        "patch_url": args.url,
        "size": len(blob),
        "sha256": hashlib.sha256(blob).hexdigest(),
        "changelog": args.changelog,
    }
    if args.title:
        record["title"] = args.title
    if args.full_download_url:
        record["full_download_url"] = args.full_download_url
    text = json.dumps(record, ensure_ascii=False, indent="\t", sort_keys=True)
    if args.record:
        with open(args.record, "w", encoding="utf-8") as f:
            f.write(text + "\n")
    else:
        print(text)


if __name__ == "__main__":
    main()
