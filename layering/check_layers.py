#!/usr/bin/env python3
"""Holds every #include and every target_link_libraries of Tonvale against the
table of allowed arrows in layering/layers.txt, and fails on the first reading
that crosses one. Run by the build (target layering_check) on every change."""

import argparse
import fnmatch
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
# Folders of the project that hold no C++ of the product or its tests.
IGNORED_TOP = {"build", "out", "layering", "scripts", ".ci", ".git"}
# base/ holds the numeric rules every layer shares.
SHARED_WITH_ALL = "base"

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

# Outside libraries by the headers they bring. ALSA's headers come with the
# PortAudio backend: its error handlers. JACK's and PulseAudio's are libraries
# of their own: the JACK and PulseAudio backends play on them (and the window
# asks the sound server for its outputs' names).
OUTSIDE_HEADERS = [
    ("cli11", re.compile(r"^CLI/")),
    ("sndfile", re.compile(r"^sndfile\.hh?$")),
    ("portaudio", re.compile(r"^(portaudio\.h|pa_[a-z_]+\.h|alsa/)")),
    ("jack", re.compile(r"^jack/")),
    ("libpulse", re.compile(r"^pulse/")),
    ("nlohmann-json", re.compile(r"^nlohmann/")),
    ("qt", re.compile(r"^(Q[A-Z]\w*|Qt\w*/.*|Qt\w*)$")),
    ("gtest", re.compile(r"^(gtest|gmock)/")),
    ("benchmark", re.compile(r"^benchmark/")),
    ("fftw", re.compile(r"^fftw3\.h$")),
    ("sleef", re.compile(r"^sleef\.h$")),
    ("sd-bus", re.compile(r"^systemd/sd-bus\.h$")),
]

# Outside libraries by the CMake targets that link them. Threads and the
# C library are for every layer.
OUTSIDE_TARGETS = [
    ("cli11", re.compile(r"^CLI11::")),
    ("sndfile", re.compile(r"^PkgConfig::SNDFILE$")),
    ("portaudio", re.compile(r"^(PkgConfig::(PORTAUDIO|ALSA)|portaudio|asound)$")),
    ("jack", re.compile(r"^(PkgConfig::JACK|jack)$")),
    ("libpulse", re.compile(r"^(PkgConfig::PULSE|pulse)$")),
    ("nlohmann-json", re.compile(r"^nlohmann_json::")),
    ("qt", re.compile(r"^Qt6?::")),
    ("gtest", re.compile(r"^GTest::")),
    ("benchmark", re.compile(r"^benchmark::")),
    ("fftw", re.compile(r"^PkgConfig::FFTW3F?$")),
    ("sleef", re.compile(r"^(PkgConfig::SLEEF|sleef)$")),
    ("sd-bus", re.compile(r"^(PkgConfig::SYSTEMD|systemd)$")),
    (None, re.compile(r"^(Threads::Threads|m|dl|rt|pthread)$")),
]


class Table:
    def __init__(self, path):
        self.rules = []  # (folder pattern, [allowed patterns])
        with open(path, encoding="utf-8") as table:
            for number, line in enumerate(table, 1):
                line = line.split("#", 1)[0].strip()
                if not line:
                    continue
                folder, sep, allowed = line.partition(":")
                if not sep:
                    sys.exit(f"{path}:{number}: expected 'folder: allowed...'")
                self.rules.append((folder.strip(), allowed.split()))

    def rule_for(self, folder):
        for pattern, allowed in self.rules:
            if matches(pattern, folder):
                return allowed
        return None

    def allows(self, folder, used):
        """Whether code in `folder` may use `used` (a folder or a library)."""
        if used in (folder, SHARED_WITH_ALL):
            return True
        allowed = self.rule_for(folder) or []
        return any(matches(pattern, used) for pattern in allowed)


def matches(pattern, name):
    if pattern == "**":
        return True
    if pattern.endswith("/**"):
        stem = pattern[:-3]
        return name == stem or name.startswith(stem + "/")
    return fnmatch.fnmatchcase(name, pattern)


def outside_library(name, table):
    for library, pattern in table:
        if pattern.search(name):
            return library, True
    return None, False


def source_folders(root):
    for here, dirs, files in os.walk(root):
        relative = os.path.relpath(here, root)
        if relative == ".":
            dirs[:] = [d for d in dirs if d not in IGNORED_TOP and not d.startswith(".")]
            continue
        dirs[:] = [d for d in dirs if not d.startswith(".")]
        sources = sorted(f for f in files if f.endswith(SOURCE_SUFFIXES))
        if sources:
            yield relative, sources


def check_includes(root, table, findings):
    for folder, sources in source_folders(root):
        if table.rule_for(folder) is None:
            findings.append(f"{folder}/: a source folder missing from layering/layers.txt")
            continue
        for name in sources:
            path = os.path.join(root, folder, name)
            with open(path, encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    found = INCLUDE.match(line)
                    if found:
                        check_include(root, table, folder, f"{folder}/{name}:{number}",
                                      found.group(1), found.group(2), findings)


def check_include(root, table, folder, where, quote, header, findings):
    if quote == "<":
        library, known = outside_library(header, OUTSIDE_HEADERS)
        if known and not table.allows(folder, library):
            findings.append(f"{where}: {folder}/ may not use {library} (<{header}>)")
        return
    used = os.path.dirname(header)
    if not used:
        # A header beside the file, or one the build generates there (Qt's
        # ui_*.h from a .ui layout, its meta-object code NAME.moc).
        generated = header.startswith("ui_") or header.endswith(".moc")
        if not (os.path.exists(os.path.join(root, folder, header)) or generated):
            findings.append(f'{where}: "{header}" names no folder; include it by its path '
                            "from the project root")
        return
    if not os.path.isdir(os.path.join(root, used)):
        findings.append(f'{where}: "{header}" is in no folder of the project')
        return
    if not table.allows(folder, used):
        findings.append(f'{where}: {folder}/ may not include {used}/ ("{header}")')


def check_links(targets_path, table, findings):
    targets = {}
    with open(targets_path, encoding="utf-8") as listing:
        for line in listing:
            name, home, folders, links = (line.rstrip("\n").split("\t") + ["", "", ""])[:4]
            targets[name] = (home, [f for f in folders.split(";") if f] or [home],
                             [l for l in links.split(";") if l])
    for name, (home, folders, links) in sorted(targets.items()):
        for link in links:
            link = re.sub(r"^\$<LINK_ONLY:(.*)>$", r"\1", link)
            if link.startswith("$<") or link.startswith("-"):
                continue
            if link in targets:
                used = targets[link][0]
            else:
                used, known = outside_library(link, OUTSIDE_TARGETS)
                if not known:
                    findings.append(f"{name}: links {link}, which layering/check_layers.py "
                                    "does not know; name its library there")
                    continue
                if used is None:
                    continue
            if not any(table.allows(folder, used) for folder in folders):
                findings.append(f"{name} ({', '.join(f + '/' for f in folders)}) may not "
                                f"link {link} ({used})")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--root", required=True)
    parser.add_argument("--table", required=True)
    parser.add_argument("--targets", help="the build's list of targets, sources and links")
    parser.add_argument("--stamp", help="touched when every arrow holds")
    arguments = parser.parse_args()

    table = Table(arguments.table)
    findings = []
    check_includes(arguments.root, table, findings)
    if arguments.targets:
        check_links(arguments.targets, table, findings)
    for finding in findings:
        print(f"layering: {finding}", file=sys.stderr)
    if findings:
        return 1
    if arguments.stamp:
        with open(arguments.stamp, "w", encoding="utf-8"):
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
