#!/usr/bin/env python3
"""Kills the engine with SIGKILL in the middle of a block compression and in the middle of a
copy into the transmit or sent directory, round after round, while products flow in three
priorities: plain files at priority 1, files zipped one by one at priority 3 and files
packed into block archives sent at priority 5. Then lets a last run send everything and
reads the serial line: every product must arrive whole, no name may be sent with two
different contents, and nothing may go on air under a temporary name or as a cut archive.

The engine runs headless on a station of its own (program directory, settings store, a
socat pseudo-terminal pair for serial port 1) in a temporary directory.

    scripts/crash-test.py [--build build] [--rounds 10] [--keep]
"""

import argparse
import io
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zipfile

PACKET_SIZE = 1116
DATA_SIZE = 1024
HEADER = re.compile(rb"/PF(\S+)\s*/PN (\d+)\s*/PT (\d+)\s*/CS (\d+)")
WORDS = ("ZONE WINDS NORTHWEST SEAS FEET TONIGHT RAIN SNOW GUSTS KNOTS CLOUDY SUNNY HIGH LOW "
         "WARNING ADVISORY COASTAL WATERS FORECAST TEMPERATURE HUMIDITY VISIBILITY").split()
BLOCK_FILES = 4


def text_product(size):
    words = []
    length = 0
    while length < size:
        word = random.choice(WORDS) + (" %d" % random.randint(0, 999) if random.random() < 0.3 else "")
        words.append(word)
        length += len(word) + 1
    return (" ".join(words) + "\r\n").encode()[:size]


def packets(stream):
    """The packets of a serial stream whose checksum holds: (name, block, total, data)."""
    start = b"\0" * 6 + b"/PF"
    at = stream.find(start)
    while at >= 0 and at + PACKET_SIZE <= len(stream):
        packet = stream[at:at + PACKET_SIZE]
        match = HEADER.match(packet[6:86])
        data = packet[86:86 + DATA_SIZE]
        if match and sum(data) == int(match.group(4)):
            yield match.group(1).decode("latin-1"), int(match.group(2)), int(match.group(3)), data
            at = stream.find(start, at + PACKET_SIZE)
        else:
            at = stream.find(start, at + 1)


class Station:
    def __init__(self, build, root):
        self.build = build
        self.root = root
        self.program_dir = os.path.join(root, "engine")
        self.data = os.path.join(self.program_dir, "QmData")
        self.capture_path = os.path.join(root, "line.bin")
        os.makedirs(os.path.join(self.data, "RxFiles"))
        self.tty = os.path.join(root, "ttyS0")
        registry = os.path.join(root, "registry.ini")
        settings = {
            "ComBaud": "115200", "TxDelay": "0", "FillFile": os.path.join(root, "no-fill-file"),
            "CompressPri2": "1", "CompressNbrFiles": str(BLOCK_FILES), "CompressBlockPri": "5",
            "CWIDText": "", "TxUpTime": "0",
        }
        with open(registry, "w") as store:
            store.write("[Software]\n")
            store.write("Quellmark\\Halvane\\Ports\\COM1=%s\n" % self.tty)
            for name, value in settings.items():
                store.write("Quellmark\\Kestrova\\Settings\\%s=%s\n" % (name, value))
        # Priority 1 takes A*, priority 3 (zipped one by one) C*, the compress list B*.
        for list_number, pattern in ((0, "A*"), (2, "C*"), (10, "B*")):
            with open(os.path.join(self.program_dir, "KvList%d.txt" % list_number), "w") as keywords:
                keywords.write(pattern + "\r\n")
        self.env = dict(os.environ, KESTROVA_DIR=self.program_dir, QUELLMARK_REGISTRY=registry,
                        QT_QPA_PLATFORM="offscreen")
        self.socat = subprocess.Popen(["socat", "pty,raw,echo=0,link=" + self.tty,
                                       "pty,raw,echo=0,link=" + self.tty + "-far"])
        while not os.path.exists(self.tty + "-far"):
            time.sleep(0.05)
        # Held open so that the line outlives each engine run.
        self.engine_end = os.open(self.tty, os.O_RDWR | os.O_NOCTTY)
        self.far = os.open(self.tty + "-far", os.O_RDONLY | os.O_NONBLOCK)
        self.line = bytearray()
        self.engine = None
        self.products = {}

    def read_line(self):
        while True:
            try:
                chunk = os.read(self.far, 65536)
            except BlockingIOError:
                return
            if not chunk:
                return
            self.line += chunk

    def start(self):
        self.engine = subprocess.Popen([os.path.join(self.build, "engine/core/Kestrova"), "--headless"],
                                       env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def kill(self):
        self.engine.send_signal(signal.SIGKILL)
        self.engine.wait()
        self.engine = None

    def stop(self):
        self.engine.terminate()
        self.engine.wait(timeout=60)
        self.engine = None

    def drop(self, name, data):
        staging = os.path.join(self.root, name)
        with open(staging, "wb") as product:
            product.write(data)
        os.rename(staging, os.path.join(self.data, "RxFiles", name))
        self.products[name] = data

    def temporaries(self, *directories):
        found = []
        for directory in directories:
            try:
                found += [os.path.join(directory, name) for name in os.listdir(os.path.join(self.data, directory))
                          if name.startswith(".kvtemp-")]
            except FileNotFoundError:
                pass
        return found

    def holds_copy(self, name):
        """True for a temporary file that a kill left holding part of a copied product:
        neither the archive library's file nor an archive's, which starts empty."""
        if re.search(r"\.[A-Za-z0-9]{6}$", name):
            return False
        try:
            with open(os.path.join(self.data, name), "rb") as temporary:
                start = temporary.read(2)
        except FileNotFoundError:
            return False
        return start not in (b"", b"PK")

    def waiting(self):
        """Files still on their way: in the ingest, priority, transmit or block directories."""
        count = 0
        for directory in ["RxFiles", "KvXmit"] + ["KvPri%d" % n for n in range(1, 12)]:
            path = os.path.join(self.data, directory)
            if os.path.isdir(path):
                count += len([name for name in os.listdir(path) if not name.startswith(".")])
        journal = os.path.join(self.data, "KvJournal.txt")
        if os.path.exists(journal):
            with open(journal) as lines:
                count += sum(1 for line in lines if line.startswith(("Q ", "S ")))
        return count


def seconds_to_quarter():
    now = time.time()
    return 15 - (now % 15)


def kill_during(station, kind, deadline):
    """Kills the engine as soon as a temporary file of the wanted kind shows. The kind
    seen, or None when none showed before the deadline."""
    while time.time() < deadline:
        station.read_line()
        near_quarter = seconds_to_quarter() < 0.5 or seconds_to_quarter() > 14.0
        if kind == "block" and not near_quarter:
            time.sleep(0.01)
            continue
        if kind == "copy" and near_quarter:
            time.sleep(0.05)
            continue
        directories = ("KvXmit",) if kind == "block" else ("KvXmit", "KvSent")
        seen = station.temporaries(*directories)
        if seen:
            station.kill()
            return seen
    return None


def check(station):
    problems = []
    blocks = {}
    for name, block, total, data in packets(bytes(station.line)):
        if name.startswith(".") or "KVTEMP" in name.upper() or re.search(r"\.ZIP(\.\d+)?\.[A-Za-z0-9]{6}$", name):
            problems.append("on air under a temporary name: %s" % name)
        contents = blocks.setdefault(name, {})
        contents.setdefault((total, block), set()).add(data)
    files = {}
    for name, contents in blocks.items():
        if any(len(seen) > 1 for seen in contents.values()):
            problems.append("two different files on air as %s" % name)
            continue
        totals = {total for total, _ in contents}
        total = max(totals)
        missing = [n for n in range(1, total + 1) if (total, n) not in contents]
        if missing:
            problems.append("%s: blocks %s never arrived whole" % (name, missing))
            continue
        files[name] = b"".join(next(iter(contents[(total, n)])) for n in range(1, total + 1))

    arrived = {}
    for name, data in files.items():
        if name.endswith(".ZIP"):
            end = data.rfind(b"PK\x05\x06")
            if end < 0:
                problems.append("%s is no whole archive" % name)
                continue
            comment = int.from_bytes(data[end + 20:end + 22], "little")
            try:
                with zipfile.ZipFile(io.BytesIO(data[:end + 22 + comment])) as archive:
                    bad = archive.testzip()
                    if bad:
                        problems.append("%s: member %s is damaged" % (name, bad))
                    for member in archive.namelist():
                        arrived.setdefault(member.upper(), []).append(archive.read(member))
            except zipfile.BadZipFile as error:
                problems.append("%s is no whole archive: %s" % (name, error))
        else:
            arrived.setdefault(name, []).append(data)
    for name, data in station.products.items():
        copies = arrived.get(name.upper(), [])
        # A plain file's last block is padded to the block size.
        if not any(copy == data or (copy[:len(data)] == data and not copy[len(data):].strip(b"\0"))
                   for copy in copies):
            problems.append("%s never arrived whole" % name)
    return problems, files


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--keep", action="store_true", help="keep the station's directory")
    arguments = parser.parse_args()
    root = tempfile.mkdtemp(prefix="kestrova-crash-", dir=os.path.expanduser("~"))
    station = Station(os.path.abspath(arguments.build), root)
    hits = {"block compression": 0, "copy": 0, "single-file compression": 0}
    leftovers_after_kill = 0
    sequence = 0
    attempts = 0
    try:
        while hits["block compression"] < arguments.rounds or hits["copy"] < arguments.rounds:
            attempts += 1
            if attempts > 6 * arguments.rounds:
                break
            kind = "block" if hits["block compression"] < arguments.rounds and (
                attempts % 2 or hits["copy"] >= arguments.rounds) else "copy"
            station.start()
            time.sleep(1.0)
            # Copies are caught at the promotion of fresh products into the transmit
            # directory or at the start of their sending; blocks at the quarter minute.
            if kind == "copy":
                for _ in range(2):
                    sequence += 1
                    station.drop("A%04d.TXT" % sequence, os.urandom(random.randint(10000, 20000)))
                    sequence += 1
                    station.drop("C%04d.TXT" % sequence, text_product(random.randint(20000, 40000)))
            else:
                for _ in range(BLOCK_FILES):
                    sequence += 1
                    station.drop("B%04d.TXT" % sequence, text_product(random.randint(60000, 100000)))
            seen = kill_during(station, kind, time.time() + 40)
            if seen is None:
                station.stop()
                print("attempt %d: no %s caught" % (attempts, kind), flush=True)
                continue
            left = station.temporaries("KvXmit", "KvSent")
            leftovers_after_kill += bool(left)
            caught = "block compression" if kind == "block" else (
                "copy" if any(station.holds_copy(name) for name in seen + left) else "single-file compression")
            hits[caught] += 1
            print("attempt %d: killed during a %s (%s)" % (attempts, caught, ", ".join(seen)), flush=True)
            station.read_line()

        station.start()
        quiet_since = time.time()
        last_size = len(station.line)
        while time.time() - quiet_since < 5 or station.waiting():
            time.sleep(0.5)
            station.read_line()
            if len(station.line) != last_size:
                last_size = len(station.line)
                quiet_since = time.time()
        station.stop()
        station.read_line()
        problems, files = check(station)
        print("kills during a block compression: %d, during a copy: %d, during a single-file compression: %d; "
              "kills that left temporary files: %d"
              % (hits["block compression"], hits["copy"], hits["single-file compression"], leftovers_after_kill))
        print("products dropped: %d; files on air: %d; line bytes: %d"
              % (len(station.products), len(files), len(station.line)))
        for problem in problems:
            print("PROBLEM: " + problem)
        print("every product arrived whole, none under a temporary name" if not problems else "FAILED")
        return 1 if problems else 0
    finally:
        if station.engine:
            station.kill()
        station.socat.terminate()
        if not arguments.keep:
            shutil.rmtree(root, ignore_errors=True)
        else:
            print("station kept in " + root)


if __name__ == "__main__":
    sys.exit(main())
