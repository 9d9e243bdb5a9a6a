# SPDX-License-Identifier: MIT
"""The keys and buttons as each place that tells users about them lists
them: the manual page as man renders it, the README's table and the usage
that oova --help prints. Each must list every key and button of the design,
none besides, each beside the words that say what it does, and the exit
statuses of Escape and of closing a window. A row for several keys, such as
"w / s: move the word one unit up / down", pairs its keys with the words of
its list of alternatives in order."""
import os
import re
import subprocess
import sys
import unittest
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(SOURCE / "tests" / "design"))
from design import BUTTONS, EXIT_STATUS, KEYS  # noqa: E402

OOVA = os.environ.get("OOVA_BIN", "oova")
# What each key or button is called in the docs, and the words that say what it does.
SAYS = {k["key"]: k["says"] for k in KEYS} | {b["button"]: b["says"] for b in BUTTONS}
ESCAPE, = (k for k in KEYS if "exit" in k)


def alternatives(text, count):
    """Every list of count one-word alternatives in text, as "a / b / c" or
    "a, b or c" writes it, taken whole: [("up", "down"), ...]."""
    word = r"(\w[\w.-]*)"
    slashed = rf"(?<![/,] )\b{word}" + rf" / {word}" * (count - 1) + r"\b(?! /)"
    spoken = (rf"(?<![/,] )\b{word}" + rf", {word}" * (count - 2) +
              (r",?" if count > 2 else "") + rf" or {word}\b(?! or)")
    return [m.groups() for pattern in (slashed, spoken) for m in re.finditer(pattern, text)]


def has_words(text, words):
    return re.search(rf"(?i)(?<!\w){re.escape(words)}(?!\w)", text) is not None


def key_names(tag, separator):
    """The keys a row's first column names: "`a` / `d`", "a, d", "left button"."""
    names = [name.strip().strip("`") for name in tag.split(separator)]
    return [re.sub(r" button$", "", name) for name in names]


class KeyListTest(unittest.TestCase):

    def check_rows(self, rows, where):
        """rows: (key names, what the row says) for every key or button row."""
        listed = [name for names, _ in rows for name in names]
        self.assertCountEqual(listed, SAYS, f"{where} lists other keys than the design")
        for names, text in rows:
            with self.subTest(where=where, keys=names):
                if len(names) == 1:
                    for words in SAYS[names[0]]:
                        self.assertTrue(has_words(text, words), f"{text!r} lacks {words!r}")
                    continue
                lists = alternatives(text, len(names))
                self.assertEqual(len(lists), 1, f"{text!r} has not one list of {len(names)}")
                for name, alternative in zip(names, lists[0]):
                    says = SAYS[name]
                    self.assertIn(alternative.lower(), [w.lower() for w in says],
                                  f"{name} stands with {alternative!r}, not one of {says}")
                    for words in says:
                        self.assertTrue(has_words(text, words), f"{text!r} lacks {words!r}")
        text = dict((names[0], text) for names, text in rows)[ESCAPE["key"]]
        self.assertRegex(text, rf"\bstatus {ESCAPE['exit']}\b")

    def test_manual_page(self):
        # Kept in bold by overstriking, an item's tag tells itself from its text
        # however little room stands between them.
        env = dict(os.environ, MANWIDTH="200", MANPAGER="cat", PAGER="cat", LANG="C.UTF-8",
                   MAN_KEEP_FORMATTING="1", GROFF_NO_SGR="1")
        page = subprocess.run(["man", "--nj", "--nh", "-l", str(SOURCE / "data/oova.6")],
                              env=env, check=True, capture_output=True, text=True).stdout
        bold = r"(?:[^\x08]\x08[^\x08])+"
        item = re.compile(rf"(?P<indent> +)(?P<tag>{bold}(?:,? {bold})*)(?: +(?P<text>.*))?")
        rows, sections, title, indent = [], {}, None, None
        for line in page.splitlines():
            plain = re.sub(r".\x08", "", line)
            if plain[:1].strip():
                title = plain
                sections[title] = []
                continue
            if title is not None:
                sections[title].append(plain)
            if title not in ("KEYS", "MOUSE") or not plain.strip():
                continue
            found = item.fullmatch(line)
            if found and (indent is None or len(found["indent"]) == indent):
                indent = len(found["indent"])
                tag = re.sub(r".\x08", "", found["tag"])
                rows.append((key_names(tag, ","), re.sub(r".\x08", "", found["text"] or "")))
            elif rows and len(plain) - len(plain.lstrip()) > indent:
                names, text = rows[-1]
                rows[-1] = (names, f"{text} {plain.strip()}".strip())
        self.check_rows(rows, "the manual page")
        status = dict(re.findall(r"(?m)^\s+(\d+)\s+(.*)$", "\n".join(sections["EXIT STATUS"])))
        self.assertRegex(status[str(EXIT_STATUS["window_closed"])], r"\bwindow was closed\b")
        self.assertRegex(status[str(ESCAPE["exit"])], r"^Escape was pressed\b")

    def test_readme_table(self):
        readme = (SOURCE / "README.md").read_text()
        keys = re.search(r"(?ms)^## Keys and mouse$(.*?)^## ", readme).group(1)
        table = re.search(r"(?m)(^\|.*\n)+", keys).group(0).splitlines()
        self.assertEqual(table[0].split("|")[1].strip(), "key or button")
        rows = [line.split("|")[1:3] for line in table[2:]]
        self.check_rows([(key_names(tag, "/"), text.strip()) for tag, text in rows], "the README")
        self.assertRegex(keys, rf"closing a window quits with status "
                               rf"{EXIT_STATUS['window_closed']}\b")

    def test_usage_of_help(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        usage = subprocess.run([OOVA, "--help"], env=env, check=True, capture_output=True,
                               text=True).stdout
        keys = re.search(r"(?m)^Keys and mouse buttons.*\n((?:  .*\n)+)(.*)", usage)
        rows = [re.fullmatch(r"  (\S.*?)  +(\S.*)", line).groups()
                for line in keys.group(1).splitlines()]
        self.check_rows([(key_names(tag, "/"), text) for tag, text in rows], "oova --help")
        self.assertRegex(keys.group(2), rf"(?i)^closing a window quits with exit status "
                                        rf"{EXIT_STATUS['window_closed']}\b")


if __name__ == "__main__":
    unittest.main()
