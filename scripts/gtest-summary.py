#!/usr/bin/env python3
"""Prints each test program's cases from GoogleTest's XML results: one line per failing case,
a count per program, then the closing line 'N passed, N failed'. Exits 1 when a case failed
or no case ran at all."""
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

passed = failed = 0
for path in sorted(Path(sys.argv[1]).glob("*.xml")):
    root = ET.parse(path).getroot()
    ok = bad = skipped = 0
    for case in root.iter("testcase"):
        name = f"{case.get('classname')}.{case.get('name')}"
        if case.find("failure") is not None:
            bad += 1
            print(f"   FAILED {path.stem}: {name}")
        elif case.find("skipped") is not None or case.get("result") == "skipped":
            skipped += 1
        else:
            ok += 1
    print(f"   {path.stem}: {ok} passed, {bad} failed, {skipped} skipped")
    passed += ok
    failed += bad
print(f"{passed} passed, {failed} failed")
sys.exit(1 if failed or passed == 0 else 0)
