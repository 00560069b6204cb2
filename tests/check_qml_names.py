#!/usr/bin/env python3
"""Fails when a QML or JavaScript file of the user interface or of its tests reads a model role
by a bare number (the role argument of data(…), or the last argument of a function whose name
ends in "role" or "Role", is a numeric literal) or compares a kind (a name ending in Type, Kind,
Status, Tab, Page or AddTo) with a numeric literal: by an operator, in compare(…) or in
tryCompare(object, "kind", …). The roles and kinds have names in Tarnwick.Models; a number there
would shift its meaning silently when a role or kind is inserted. A folder without any such file
fails too: a check that reads nothing passes whatever it is given.

Usage: check_qml_names.py DIR...
       check_qml_names.py --self-test"""
import pathlib
import re
import sys

ROLE_CALL = re.compile(r"\b(data|\w*[rR]ole)\s*\(")
COMPARE_CALL = re.compile(r"\b(compare|tryCompare)\s*\(")
NUMBER = r"-?\d+(?:\.\d+)?"
KIND_NAME = r"(?!\d)\w*(?:Type|type|Kind|kind|Status|status|Tab|_tab|Page|AddTo|add_to)"
KIND = rf"(?:[A-Za-z_][\w.]*\.)?{KIND_NAME}"
KIND_COMPARE = re.compile(rf"\b{KIND}\s*[!=]==?\s*{NUMBER}\b|(?<![\w.]){NUMBER}\s*[!=]==?\s*{KIND}\b")
# The read of a kind as compare(…) is given it: a property path whose last name is a kind, calls
# allowed before it (tab(0).tabType), none after it.
KIND_READ = re.compile(rf"\s*(?:[A-Za-z_][\w.]*(?:\([^()]*\))?\.)*{KIND_NAME}\s*")
# A value that is a number, or a choice that gives a number (a ? 2 : b).
NUMBER_VALUE = re.compile(rf"\s*{NUMBER}\s*|[^?]*\?\s*{NUMBER}\s*:.*|[^?]*\?.*:\s*{NUMBER}\s*", re.S)
HTTP_STATUS = re.compile(r"\s*xhr\.status\s*")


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


def problems_in(source):
    """(line, what) for each role read or kind comparison by number in a QML or JavaScript text."""
    text = blank_comments_and_strings(source)
    line_of = lambda pos: text.count("\n", 0, pos) + 1
    for match in ROLE_CALL.finditer(text):
        args = call_arguments(text, match.end() - 1)
        if len(args) < 2:
            continue
        role = args[1] if match.group(1) == "data" else args[-1]
        if re.fullmatch(rf"\s*{NUMBER}\s*", role):
            yield line_of(match.start()), f"role read by number in {match.group(1)}(…, {role.strip()})"
    for match in KIND_COMPARE.finditer(text):
        if re.match(r"\s*xhr\.status\b|.*[!=]==?\s*xhr\.status\b", match.group(0)):
            continue  # an XMLHttpRequest's status is an HTTP status, not a kind
        yield line_of(match.start()), f"kind compared with a number: {match.group(0)}"
    for match in COMPARE_CALL.finditer(text):
        start = match.end() - 1
        args = call_arguments(text, start)
        if match.group(1) == "compare":
            pairs = [(args[0], args[1]), (args[1], args[0])] if len(args) >= 2 else []
            pairs = [(kind, value) for kind, value in pairs if KIND_READ.fullmatch(kind) and not HTTP_STATUS.fullmatch(kind)]
        else:
            # tryCompare(object, "property", value): the name is read from the source, whose
            # string contents the blanked text hides.
            name = source[start + 1 + len(args[0]) + 1:][:len(args[1])].strip() if len(args) >= 3 else ""
            pairs = [(name, args[2])] if re.fullmatch(rf"([\"']){KIND_NAME}\1", name) else []
        shown = "…, " if match.group(1) == "tryCompare" else ""
        for kind, value in pairs:
            if NUMBER_VALUE.fullmatch(value):
                yield line_of(match.start()), f"kind compared with a number: {match.group(1)}({shown}{kind.strip()}, {value.strip()})"


def problems(path):
    return problems_in(path.read_text(encoding="utf-8"))


# Lines the check must flag, and lines it must pass (widths, counts, rows, names, HTTP statuses).
SELF_TEST = {
    True: [
        "compare(tab(0).tabType, 0)",
        "compare(tab(0).activeOptionsTab, 2)",
        "compare(tab().effectiveAuthType, 3)",
        "compare(area().status, 0)",
        "compare(1, backend.sidebar_tab)",
        "compare(x.apiKeyAddTo, 1, \"placement\")",
        "tryCompare(area(), \"status\", 2)",
        "tryCompare(area(), 'status', 2, 10000)",
        "tryCompare(backend, \"sidebar_tab\", 0)",
        "tryCompare(area(), \"status\", status === undefined ? 2 : status, 10000)",
        "if (tab.tabType === 1) {}",
        "visible: requestTab.tab.activeResponseTab !== 2",
        "if (0 == model.bodyType) {}",
        "compare(tabRole(row, 22), true)",
        "compare(role(0, 3), \"GET\")",
        "const kind = TabRole(index, 7)",
        "backend.tabs.data(backend.tabs.index(0, 0), 3)",
        "model.data(index, 258)",
    ],
    False: [
        "compare(tab(0).tabType, TabKind.Request)",
        "tryCompare(area(), \"status\", RequestStatus.Success, 10000)",
        "tryCompare(area(), \"status\", status === undefined ? RequestStatus.Success : status)",
        "compare(component.status, Component.Ready)",
        "compare(window.sideBar.width, 350)",
        "compare(bar.count, 2)",
        "compare(tabRows.count, 1)",
        "compare(backend.get_sidebar_tab(), 0)",
        "compare(table.columns, 6)",
        "tryCompare(raw, \"_maxLineLength\", 40)",
        "tryCompare(bar, \"currentIndex\", 1)",
        "return xhr.status === 200 || xhr.status === 0",
        "compare(xhr.status, 200)",
        "compare(tabRole(row, TabRole.IsModified), false)",
        "model.data(model.index(r, 0), ParamRole.Key)",
        "tab.headerData(3, Qt.Horizontal, 0)",
        "compare(byNumber(0, 3), true)",
        "// compare(area().status, 0)",
        "const text = \"compare(tab().tabType, 0)\"",
        "function tabRole(row, role) { return data(index(row, 0), role) }",
    ],
}


def self_test():
    failed = 0
    for flagged, lines in SELF_TEST.items():
        for line in lines:
            flagged_here = any(True for _ in problems_in(line))
            if flagged_here != flagged:
                print(f"{'missed' if flagged else 'falsely flagged'}: {line}")
                failed += 1
    print(f"{failed} of {sum(map(len, SELF_TEST.values()))} self-test lines wrong")
    return 1 if failed else 0


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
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
