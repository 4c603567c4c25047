#!/usr/bin/env python3
"""Checks nmeadump's output against docs/nmeadump.schema.json.

Validate:  validate_schema.py --nmeadump BIN --schema SCHEMA [--corpus DIR] LOG...
    Runs BIN --targets over every LOG and every file in DIR (an absent LOG or
    DIR is skipped and said so) and validates every output line. A line that
    fails is told as "LOG: output line N (input line M): at PATH: message".
Self-check:  validate_schema.py --nmeadump BIN --schema SCHEMA --check-bad-lines
    Shows the validator catches what it is there for: lines of nmeadump's own
    output, each spoilt in one way (a sentinel instead of null, a member too
    many ...), must fail at the path named, and the unspoilt lines must pass.

Exit status: 0 all as expected, 1 a line was not, 2 usage or a program that
failed, 77 python3's jsonschema module is missing (the test is skipped).
The references between the schema files are relative; a resolver with the
schema file's file:// address as its base finds them in docs/nmeadump/.
"""

import argparse
import copy
import json
import os
import pathlib
import subprocess
import sys
import time
import warnings

SKIPPED = 77

try:
    import jsonschema
except ImportError:
    print("skipped: python3's jsonschema module is missing (Debian: python3-jsonschema)")
    sys.exit(SKIPPED)

# Newer jsonschema releases deprecate RefResolver in favour of another
# library; Debian 12's 4.10 has only RefResolver, which both still run.
warnings.filterwarnings("ignore", category=DeprecationWarning)

MAX_TOLD = 20  # failing lines told per log; the rest are counted


def load_validator(schema_path):
    path = pathlib.Path(schema_path).resolve()
    with open(path, encoding="utf-8") as file:
        schema = json.load(file)
    # Every schema file must itself be a valid draft-07 schema.
    for part in [path] + sorted((path.parent / "nmeadump").glob("*.schema.json")):
        with open(part, encoding="utf-8") as file:
            jsonschema.Draft7Validator.check_schema(json.load(file))
    resolver = jsonschema.RefResolver(base_uri=path.as_uri(), referrer=schema)
    return jsonschema.Draft7Validator(schema, resolver=resolver)


def error_path(error):
    return "/".join(str(part) for part in error.absolute_path) or "(the line)"


def errors_of(validator, instance):
    return sorted(validator.iter_errors(instance), key=lambda e: list(map(str, e.absolute_path)))


def run_nmeadump(binary, arguments, text=None):
    """The output lines of nmeadump, or None when it failed."""
    run = subprocess.run([binary] + arguments, input=text, capture_output=True, text=True,
                         encoding="utf-8", errors="replace")
    if run.returncode != 0:
        print(f"{binary} {' '.join(arguments)}: exit status {run.returncode}: {run.stderr}")
        return None
    return run.stdout.splitlines()


def validate_log(validator, binary, log):
    """(lines checked, lines failed); lines failed is None when nmeadump failed."""
    process = subprocess.Popen([binary, "--targets", log], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True, encoding="utf-8",
                               errors="replace")
    checked = 0
    failed = 0
    for number, text in enumerate(process.stdout, start=1):
        checked += 1
        try:
            instance = json.loads(text)
        except ValueError as error:
            failed += 1
            if failed <= MAX_TOLD:
                print(f"{log}: output line {number}: not JSON: {error}")
            continue
        if next(validator.iter_errors(instance), None) is None:
            continue
        failed += 1
        if failed > MAX_TOLD:
            continue
        where = f"output line {number}"
        if isinstance(instance, dict) and "line" in instance:
            where += f" (input line {instance['line']})"
        for error in errors_of(validator, instance)[:5]:
            print(f"{log}: {where}: at {error_path(error)}: {error.message}")
    errors = process.stderr.read()
    if process.wait() != 0:
        print(f"{binary} --targets {log}: exit status {process.returncode}: {errors}")
        return checked, None
    return checked, failed


def validate(arguments):
    validator = load_validator(arguments.schema)
    logs = []
    for log in arguments.logs:
        if os.path.isfile(log):
            logs.append(log)
        else:
            print(f"{log}: absent, skipped")
    if arguments.corpus:
        if os.path.isdir(arguments.corpus):
            for name in sorted(os.listdir(arguments.corpus)):
                path = os.path.join(arguments.corpus, name)
                if os.path.isfile(path):
                    logs.append(path)
        else:
            print(f"{arguments.corpus}: absent, its files skipped")
    if not logs:
        print("no log to check")
        return 2
    status = 0
    for log in logs:
        started = time.monotonic()
        checked, failed = validate_log(validator, arguments.nmeadump, log)
        seconds = time.monotonic() - started
        if failed is None:
            status = 2
        elif failed:
            print(f"{log}: {failed} of {checked} lines do not follow the schema")
            status = max(status, 1)
        elif checked == 0:
            print(f"{log}: nmeadump wrote nothing")
            status = max(status, 1)
        else:
            print(f"{log}: {checked} lines follow the schema ({seconds:.1f} s)")
    return status


def set_member(path, value):
    def spoil(instance):
        parent = instance
        for key in path[:-1]:
            parent = parent[key]
        parent[path[-1]] = value
    return spoil


def drop_member(path):
    def spoil(instance):
        parent = instance
        for key in path[:-1]:
            parent = parent[key]
        del parent[path[-1]]
    return spoil


def framed(sentence):
    """The sentence ("$GPGGA,...") closed with its check sum."""
    checksum = 0
    for character in sentence[1:]:
        checksum ^= ord(character)
    return f"{sentence}*{checksum:02X}"


GGA = framed("$GPGGA,101530.67,5419.1234,N,01008.5678,E,2,12,0.9,12.3,M,40.1,M,2.5,0031")
RMC = framed("$GPRMC,101530.25,A,5419.1234,N,01008.5678,W,5.5,181.0,311299,1.5,E,A")
GNS = framed("$GNGNS,123519.00,4807.038,N,01131.000,E,AA,14,0.9,545.4,46.9,1.5,0031")
VTG = framed("$GPVTG,181.0,T,,M,5.5,N,10.2,K,A")
DSE = framed("$CDDSE,1,1,A,3380400790,00,46504437")
TXT = framed("$GPTXT,01,01,02,ANTENNA OK")

# legend, line, spoiling, the path the validator must name
BAD_LINES = [
    ("a satellite count as its sentinel -128, not null", GGA,
     set_member(["body", "satellitesUsed"], -128), "body/satellitesUsed"),
    ("a real number as its sentinel -100000.0, not null", GGA,
     set_member(["body", "altitude"], -100000.0), "body/altitude"),
    ("a DGPS station as -1, not null", GGA,
     set_member(["body", "dgpsStation"], -1), "body/dgpsStation"),
    ("a latitude of 91 for not available", GGA,
     set_member(["body", "position", "latitude"], 91.0), "body/position/latitude"),
    ("a time of 24:60:60 for not available", GGA,
     set_member(["body", "utcTime"], {"hour": 24, "minute": 60, "second": 60, "hundredths": 0}),
     "body/utcTime/hour"),
    ("an empty letter as -128", VTG,
     set_member(["body", "magneticMark"], -128), "body/magneticMark"),
    ("GNS satellites as text where GGA has a number", GNS,
     set_member(["body", "satellitesUsed"], "14"), "body/satellitesUsed"),
    ("the year 2099 for a two-digit 99", RMC,
     set_member(["body", "date", "year"], 2099), "body/date/year"),
    ("a member the body does not have", RMC,
     set_member(["body", "hundredths"], 67), "body"),
    ("a member of the body missing", RMC,
     drop_member(["body", "courseTrue"]), "body"),
    ("an MMSI as the ten digits sent", DSE,
     set_member(["body", "mmsi"], "3380400790"), "body/mmsi"),
    ("a text with its trailing blanks", TXT,
     set_member(["body", "text"], "ANTENNA OK  "), "body/text"),
    ("a text of blanks for an empty field", TXT,
     set_member(["body", "text"], " "), "body/text"),
    ("a result word nmeadump does not write", VTG,
     set_member(["result"], "ok"), "result"),
    ("a formatter without a body", VTG,
     set_member(["header", "formatter"], "XYZ"), "header/formatter"),
    ("a sentence read but not decoded", VTG,
     set_member(["decoded"], False), "decoded"),
]


def check_bad_lines(arguments):
    validator = load_validator(arguments.schema)
    lines = sorted({line for _, line, _, _ in BAD_LINES})
    output = run_nmeadump(arguments.nmeadump, ["-"], "\n".join(lines) + "\n")
    if output is None or len(output) != len(lines):
        return 2
    good = {}
    status = 0
    for line, text in zip(lines, output):
        instance = json.loads(text)
        errors = errors_of(validator, instance)
        if errors or instance.get("result") != "read":
            print(f"the unspoilt line {line} should be read and valid: {text}")
            for error in errors:
                print(f"  at {error_path(error)}: {error.message}")
            status = 1
        good[line] = instance
    for legend, line, spoil, path in BAD_LINES:
        instance = copy.deepcopy(good[line])
        spoil(instance)
        paths = [error_path(error) for error in errors_of(validator, instance)]
        if path in paths:
            print(f"caught: {legend}: at {path}")
        else:
            print(f"NOT CAUGHT at {path}: {legend}; errors at {paths or 'none'}")
            status = 1
    # The raw form keeps the sentinels: lines of it with values not available
    # must fail as a whole.
    raw = run_nmeadump(arguments.nmeadump, ["--raw", "-"], framed("$GPGGA,,,,,,,,,,,,,,") + "\n")
    if raw is None:
        return 2
    raw_paths = [error_path(error) for error in errors_of(validator, json.loads(raw[0]))]
    if raw_paths:
        print(f"caught: a raw line of empty fields, at {len(raw_paths)} places")
    else:
        print("NOT CAUGHT: a raw line of empty fields passed")
        status = 1
    return status


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--nmeadump", required=True, help="the nmeadump program")
    parser.add_argument("--schema", required=True, help="docs/nmeadump.schema.json")
    parser.add_argument("--corpus", help="a folder of captured traffic, every file checked")
    parser.add_argument("--check-bad-lines", action="store_true",
                        help="check that spoilt lines fail instead")
    parser.add_argument("logs", nargs="*", help="logs to run nmeadump over")
    arguments = parser.parse_args()
    if arguments.check_bad_lines:
        return check_bad_lines(arguments)
    return validate(arguments)


if __name__ == "__main__":
    sys.exit(main())
