#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Reads the resources back from a built brldoppel.exe: the version information that Explorer
shows and the embedded manifest. Exits non-zero with a line per fault."""

import argparse
import re
import struct
import sys

RT_VERSION = 16
RT_MANIFEST = 24


def resources(data):
    """Maps (type id, name id) to the bytes of the first language of each resource."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    rsrc_rva, _ = struct.unpack_from("<II", data, directories + 2 * 8)
    table = optional + optional_size
    spans = []
    for i in range(sections):
        size, rva, _, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
        spans.append((rva, size, raw))

    def offset(rva):
        for start, size, raw in spans:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError(f"RVA {rva:#x} outside every section")

    base = offset(rsrc_rva)

    def entries(at):
        named, ids = struct.unpack_from("<HH", data, base + at + 12)
        for k in range(named + ids):
            name, target = struct.unpack_from("<II", data, base + at + 16 + 8 * k)
            yield name, target

    found = {}
    for type_id, type_target in entries(0):
        for name_id, name_target in entries(type_target & 0x7FFFFFFF):
            for _, leaf in entries(name_target & 0x7FFFFFFF):
                rva, size = struct.unpack_from("<II", data, base + leaf)
                found.setdefault((type_id, name_id), data[offset(rva):offset(rva) + size])
                break
    return found


def version_strings(blob):
    """The StringFileInfo values of a VS_VERSIONINFO, by key."""
    text = blob.decode("utf-16-le", errors="replace")
    values = {}
    for key in ["CompanyName", "FileDescription", "FileVersion", "LegalCopyright",
                "OriginalFilename", "ProductName", "ProductVersion"]:
        m = re.search(key + "\0+([^\0]*)\0", text)
        if m:
            values[key] = m.group(1)
    return values


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("exe")
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    with open(args.exe, "rb") as f:
        data = f.read()
    found = resources(data)
    faults = []

    version = next((v for (t, _), v in found.items() if t == RT_VERSION), None)
    if version is None:
        faults.append("no version resource")
    else:
        want = {
            "FileVersion": args.version,
            "ProductVersion": args.version,
            "ProductName": "brldoppel",
            "CompanyName": "Das brldoppel-Projekt",
            "FileDescription": "Verdoppelt Brailleseiten",
            "OriginalFilename": "brldoppel.exe",
        }
        got = version_strings(version)
        for key, value in want.items():
            if got.get(key) != value:
                faults.append(f"{key}: {got.get(key)!r}, expected {value!r}")
        if "MIT" not in got.get("LegalCopyright", ""):
            faults.append(f"LegalCopyright does not name MIT: {got.get('LegalCopyright')!r}")
        fixed = version.find(struct.pack("<I", 0xFEEF04BD))
        major, minor = args.version.split(".")
        if fixed < 0:
            faults.append("no fixed file information")
        else:
            ms, ls = struct.unpack_from("<II", version, fixed + 8)
            if (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF) != (int(major), int(minor), 0, 0):
                faults.append(f"numeric file version {ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}")

    manifest = found.get((RT_MANIFEST, 1))
    if manifest is None:
        faults.append("no manifest with id 1")
    else:
        text = manifest.decode("utf-8")
        if 'requestedExecutionLevel level="asInvoker"' not in text:
            faults.append("the manifest does not run as invoker")
        windows_7_to_11 = ["35138b9a-5d96-4fbd-8e2d-a2440225f93a", "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38",
                           "1f676c76-80e1-4239-95bb-83d0f6d0da78", "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"]
        for guid in windows_7_to_11:
            if guid not in text:
                faults.append(f"supportedOS {guid} missing")
        if "activeCodePage" in text:
            faults.append("the manifest declares an active code page")

    for fault in faults:
        print(fault)
    print("resources ok" if not faults else f"{len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
