#!/usr/bin/env python3
"""Makes the entries of window_thread_exceptions.cpp from the window-thread
statement watch's listing of a run of the suite:

    CORVANE_WINDOW_THREAD_LOG=/tmp/window-thread.log ctest ...
    python3 tests/support/window_thread_exceptions.py /tmp/window-thread.log

Each line of the listing: the program, the test, the window, the kind of call,
the statement. A statement that differs with what the user typed or with the
shop's tables is kept as one entry of its family; the others as they stand.
A statement that changes rows (or draws an id or a document's number) is a
save's; any other a read's. The statements a test marks as its own never
reach the listing."""
import collections
import re
import sys

FAMILIES = [
    (r"select b\.RDB\$FIELD_PRECISION, b\.RDB\$FIELD_SCALE, b\.RDB\$FIELD_LENGTH, a\.RDB\$NULL_FLAG "
     r"FROM RDB\$RELATION_FIELDS a, RDB\$FIELDS b WHERE .*",
     "the database driver's column details of a dataset the window opens or posts on its thread",
     "w110r with the dataset's opening, w110w with its post"),
    (r"select cast\(.*RDB\$(RELATION_NAME|INDEX_NAME|GENERATOR_NAME|RELATION_FIELDS).*",
     "the catalogue's names and column lengths (Catalogue_Of) where nothing read them off the thread first",
     None),
    (r"select count\(\*\), sum\(KU_CUN_SHU_LIANG\) from \(.*\) L",
     "the item list's totals (TListWindow::List_Totals)", None),
    (r"Select GEN_ID\(S_\w+_ID,1\) as ID from RDB\$DATABASE", "the id a save draws", None),
    (r"Select Q_\w+ from YUAN_GONG_BIAO Where UPPER\(DAI_MA\)=UPPER\(\?\)",
     "the employee's right asked as a command starts", None),
    (r"select \* (from|FROM) \w+_SHE_ZHI_BIAO", "the shop's settings read as a window opens", None),
]
WRITE = re.compile(r"^(insert|update|delete|alter|merge|execute|commit|recreate|create|drop)\b"
                   r"|GEN_ID\(\w+, ?1\)|DAN_JU_BIAO_JI_BIAO|DAN_JU_PAI_DUI_BIAO", re.I)
NO_WINDOW = {"QThread", "QTimer", "QObject", "QApplication", "QMdiArea"}
SAVE = "w110w: the window's save goes off its thread"
READ = "w110r: the read goes off the window's thread"


def literal(text):
    return "".join("\\" + ch if ch in "\\.^$*+?()[]{}|" else ch for ch in text)


def main(path):
    entries = collections.OrderedDict()
    for line in open(path, encoding="utf-8", errors="replace"):
        fields = line.rstrip("\n").split("\t")
        if len(fields) < 5 or fields[4] in ("", "none"):
            continue
        program, _test, window, _kind, statement = fields[:5]
        key = None
        for pattern, what, owner in FAMILIES:
            if re.fullmatch(pattern, statement, re.I | re.S):
                key = (pattern, what, owner)
                break
        if key is None:
            key = (literal(statement), None, None)
        e = entries.setdefault(key, {"windows": set(), "programs": set(), "save": False})
        if window and window not in NO_WINDOW and not window.startswith("Test"):
            e["windows"].add(window)
        e["programs"].add(program)
        e["save"] = e["save"] or bool(WRITE.search(statement))
    rows = []
    for (pattern, what, owner), e in entries.items():
        where = ", ".join(sorted(e["windows"])) or (
            "reached from a timer or a finished read in " + ", ".join(sorted(e["programs"])))
        if what:
            where += " (" + what + ")"
        rows.append((owner or (SAVE if e["save"] else READ), where, pattern))
    rows.sort(key=lambda r: (r[0], r[1].lower(), r[2].lower()))
    for owner, where, pattern in rows:
        print('        {R"re(' + pattern + ')re",')
        print('         "' + where.replace('"', '\\"') + '",')
        print('         "' + owner + '"},')
    print(len(rows), "entries", file=sys.stderr)


if __name__ == "__main__":
    main(sys.argv[1])
