#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

The seeds are made here from the sentence lines, identity lines and image
layouts that the tests use; run it again after the tests gain new lines.
Each seed is a small file named after a hash of its content.
"""
import hashlib
import pathlib
import re
import struct

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS = ROOT / "fuzz" / "corpus"
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')
SENTENCE_CALL = re.compile(r'Sentence\("((?:[^"\\]|\\.)*)"')


def unescape(text):
    return text.encode("latin-1").decode("unicode_escape").encode("latin-1")


def checksummed(body):
    """'$' or '!' + body, closed with its check sum and CR LF."""
    start = b""
    if body[:1] in (b"$", b"!"):
        start, body = body[:1], body[1:]
    else:
        start = b"$"
    total = 0
    for byte in body:
        total ^= byte
    return start + body + b"*%02X\r\n" % total


def test_sources(*folders):
    for folder in folders:
        yield from sorted((ROOT / "tests" / folder).glob("*.cpp"))
        yield from sorted((ROOT / "tests" / folder).glob("*.h"))


def sentence_lines():
    """Every sentence line written out in the tests, and every body they close with a check sum."""
    lines = set()
    for source in test_sources("sentence", "catalogue", "engine", "wizard", "nmeadump"):
        text = source.read_text(encoding="utf-8", errors="replace")
        for match in SENTENCE_CALL.finditer(text):
            lines.add(checksummed(unescape(match.group(1))))
        for match in LITERAL.finditer(text):
            literal = unescape(match.group(1))
            if re.match(rb"^[$!][A-Z]{2,}", literal) and len(literal) <= 120:
                lines.add(literal if literal.endswith(b"\n") else literal + b"\r\n")
            elif re.match(rb"^[A-Z][A-Z0-9]{2,5},", literal) and len(literal) <= 100:
                # A body that a test frames itself ("GPGGA,...").
                start = b"!" if literal[2:5] in (b"VDM", b"VDO", b"ABM", b"BBM") else b"$"
                lines.add(checksummed(start + literal))
    return sorted(lines)


def write(target, content):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / hashlib.sha1(content).hexdigest()[:16]).write_bytes(content)


def firmware(size, seed):
    state = seed * 2654435761 % 2**32 or 1
    out = bytearray()
    for _ in range(size):
        state = (state * 1103515245 + 12345) % 2**31
        out.append(state >> 16 & 0xFF)
    return bytes(out)


def block(data, tag=b"C0DE", length=None, check=None):
    length = len(data) if length is None else length
    check_byte = 0
    for byte in data:
        check_byte ^= byte
    body = data.ljust(256, b"\0")
    return tag + struct.pack("<H", length) + body + bytes([check_byte if check is None else check])


def image(data, per_block=256):
    blocks = [block(data[at:at + per_block]) for at in range(0, len(data), per_block)]
    return b"".join(blocks) + block(b"")


IDENTITY = [b"[STATIC DATA]\r\n", b"Firmware V1.0\r\n", b"S/N:(AB123)\r\n", b"[ClassA]=1\r\n",
            b"[MKD]Language=1,2,3,6\r\n", b"[DEVICE DATA END]\r\n"]
BOOT_LINES = [b"KERNEL BOOTLOADER VERSION=1.02*\r\n", b"DISPLAY BOOTLOADER VERSION=2.01*\r\n"]


def device_info_lines():
    lines = set()
    text = (ROOT / "tests" / "engine" / "device_info_test.cpp").read_text(encoding="utf-8")
    for match in LITERAL.finditer(text):
        literal = unescape(match.group(1))
        if literal.endswith(b"\r\n"):
            lines.add(literal)
    return sorted(lines)


def payloads(lines):
    """(fill bits, payload) of every VDM and VDO line."""
    found = set()
    for line in lines:
        fields = line.split(b"*")[0].split(b",")
        if fields[0][3:6] in (b"VDM", b"VDO") and len(fields) >= 7 and fields[6][:1].isdigit():
            found.add((int(fields[6][:1]), fields[5]))
    return sorted(found)


def main():
    lines = sentence_lines()
    for line in lines:
        write("sentence", line)
    encapsulated = [line for line in lines if line[3:6] in (b"VDM", b"VDO")]
    write("sentence", b"".join(encapsulated))
    write("sentence", checksummed(b"!AIVDM,2,1,3,A,55NBX2P00001L@K;?H4pT4t0000000000000,0") +
          checksummed(b"!AIVDM,2,2,3,A,88888888880,2"))

    for fill, payload in payloads(lines):
        write("ais_message", bytes([fill]) + payload)
        write("ais_message", bytes([0x08 | 0x10 | fill]) + payload)
    for message_type in range(0, 28):
        for bits in (38, 72, 168, 424, 1008):
            data = bytes([message_type << 2]) + firmware(bits // 8, message_type)
            write("ais_message", bytes([0x80 | (message_type & 0x78)]) + struct.pack(">H", bits) + data)

    for size, per_block in ((0, 256), (300, 256), (700, 200), (256, 256), (40, 16)):
        write("image", image(firmware(size, size), per_block))
    good = image(firmware(300, 1))
    write("image", good[:-263])                                  # no end block
    write("image", good[:263] + good[263:300])                   # cut inside a block
    write("image", block(firmware(10, 2), length=300))           # length above capacity
    write("image", block(firmware(10, 3), check=0x55) + block(b""))
    write("image", block(firmware(10, 4), tag=b"C0DF") + block(b""))
    write("image", block(firmware(10, 5), length=0xF00A) + block(b""))

    lines_by_edition = ((0, IDENTITY), (1, IDENTITY[:2] + BOOT_LINES + IDENTITY[2:]))
    for edition, identity in lines_by_edition:
        write("device_info", bytes([edition]) + b"".join(identity * 2))
        write("device_info", bytes([edition]) + b"".join(BOOT_LINES))
    write("device_info", b"\0" + b"".join(device_info_lines()))
    write("device_info", b"\0" + b"[STATIC DATA]\r\n" + b"".join(b"line %d\r\n" % i for i in range(300)) +
          b"[DEVICE DATA END]\r\n")
    write("device_info", b"\0" + b"Bin\\App_700.SBIN,V1.0\r\n" + b"Bin\\App_703.SBIN,,V2.4.1\r\n")

    dbg = [checksummed(b"$PQXN,R,DBG,104,%d,,,,,," % value) for value in (1, 2, -1, -10, -8889, -8888, -4444)]
    wires = [
        b"[END OF STATIC DATA]\r\n",
        b"".join(IDENTITY),
        b"".join(BOOT_LINES),
        b"".join(dbg),
        checksummed(b"$PQXN,R,DBG,107,2,,,,,,"),
        b"".join(encapsulated[:4]),
        b"".join(lines[:12]),
        b"x" * 100 + b"\r\n" + b"\0\r\r\n",
    ]
    for level in range(16):
        for edition in (0, 1):
            for number, wire in enumerate(wires):
                control = level | edition << 4 | (number % 4) << 5 | (0x80 if number % 3 == 0 else 0)
                write("receive", bytes([control, number + level, (0, 1, 7, 64)[number % 4]]) + wire)


if __name__ == "__main__":
    main()
