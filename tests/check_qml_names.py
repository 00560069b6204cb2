#!/usr/bin/env python3
"""Fails when a QML or JavaScript file of the user interface or of its tests reads a model role
by a bare number (the role argument of data(…), role(…) or tabRole(…) is a numeric literal) or
compares a kind (a name ending in Type, Kind, Status, Tab, Page or AddTo) with a numeric
literal. The roles and kinds have names in Tarnwick.Models; a number there would shift its
meaning silently when a role or kind is inserted. A folder without any such file fails too: a
check that reads nothing passes whatever it is given.

Usage: check_qml_names.py DIR..."""
import pathlib
import re
import sys

ROLE_CALL = re.compile(r"\b(data|role|tabRole)\s*\(")
NUMBER = r"-?\d+(?:\.\d+)?"
KIND = r"[A-Za-z_][\w.]*(?:Type|type|Kind|kind|Status|status|Tab|_tab|Page|AddTo|add_to)"
KIND_COMPARE = re.compile(rf"\b{KIND}\s*[!=]==?\s*{NUMBER}\b|(?<![\w.]){NUMBER}\s*[!=]==?\s*{KIND}\b")


def blank_comments_and_strings(text):
    """The text with comments and string contents replaced by blanks (line breaks kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'`":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + re.sub(r"[^\n]", " ", text[i + 1:j]) + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def call_arguments(text, start):
    """The top-level arguments of the call whose "(" is at `start`."""
    depth, args, begin = 0, [], start + 1
    for i in range(start, len(text)):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append(text[begin:i])
                return args
        elif c == "," and depth == 1:
            args.append(text[begin:i])
            begin = i + 1
    return args


def problems(path):
    text = blank_comments_and_strings(path.read_text(encoding="utf-8"))
    line_of = lambda pos: text.count("\n", 0, pos) + 1
    for match in ROLE_CALL.finditer(text):
        args = call_arguments(text, match.end() - 1)
        if len(args) >= 2 and re.fullmatch(rf"\s*{NUMBER}\s*", args[1]):
            yield line_of(match.start()), f"role read by number in {match.group(1)}(…, {args[1].strip()})"
    for match in KIND_COMPARE.finditer(text):
        if re.match(r"\s*xhr\.status\b|.*[!=]==?\s*xhr\.status\b", match.group(0)):
            continue  # an XMLHttpRequest's status is an HTTP status, not a kind
        yield line_of(match.start()), f"kind compared with a number: {match.group(0)}"


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    found = 0
    for root in map(pathlib.Path, sys.argv[1:]):
        paths = sorted(list(root.rglob("*.qml")) + list(root.rglob("*.js")))
        if not paths:
            print(f"{root}: no QML or JavaScript file to check")
            found += 1
        for path in paths:
            for line, what in problems(path):
                print(f"{path}:{line}: {what}; use the names of Tarnwick.Models")
                found += 1
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
