#!/usr/bin/env python3
"""Counts what nmeadump made of a log: decoded AIS messages by type, and
lines by result (with the reasons of refused lines).

    nmeadump LOG | bench/nmeadump_counts.py
"""

import collections
import json
import sys


def main() -> int:
    by_type = collections.Counter()
    by_result = collections.Counter()
    reasons = collections.Counter()
    over_long = 0
    for text in sys.stdin:
        line = json.loads(text)
        if "target" in line:
            continue
        by_result[line["result"]] += 1
        if "reason" in line:
            reasons[line["reason"]] += 1
        if line.get("overLong"):
            over_long += 1
        if "ais" in line:
            by_type[line["ais"]["type"]] += 1
    print("messages by type:")
    for message_type in sorted(by_type):
        print(f"  {message_type:2d}: {by_type[message_type]}")
    print(f"  all: {sum(by_type.values())}")
    print("lines by result:")
    for result, count in by_result.most_common():
        print(f"  {result}: {count}")
    print(f"over-long lines read: {over_long}")
    print("reasons:")
    for reason, count in reasons.most_common():
        print(f"  {count:6d}  {reason}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
