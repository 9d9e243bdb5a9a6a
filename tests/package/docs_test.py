# SPDX-License-Identifier: MIT
"""What each place that tells users about oova promises: the manual page as
man renders it, the README's tables and the usage that oova --help prints.
Each must list every key and button of the design, none besides, each beside
the words that say what it does, and the exit statuses of Escape and of
closing a window; and every option of the design, none besides, each beside
the words of what it does and of the condition it states (the README's
table leaves out oova's own). The manual page gives every cause of each exit
status beside it. A row for several keys, such as "w / s: move the word one
unit up / down", pairs its keys with the words of its list of alternatives
in order."""
import os
import re
import subprocess
import sys
import unittest
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(SOURCE / "tests" / "design"))
from design import BUTTONS, EXIT_CAUSES, EXIT_STATUS, KEYS, OPTIONS  # noqa: E402

OOVA = os.environ.get("OOVA_BIN", "oova")
# What each key or button is called in the docs, and the words that say what it does.
SAYS = {k["key"]: k["says"] for k in KEYS} | {b["button"]: b["says"] for b in BUTTONS}
ESCAPE, = (k for k in KEYS if "exit" in k)
# Each option by its name, and its names as a row lists them, short first.
OPTION = {o["option"]: o for o in OPTIONS}
NAMES = {o["option"]: [o["short"], o["option"]] if "short" in o else [o["option"]]
         for o in OPTIONS}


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


def option_names(tag):
    """The names an option's row gives it: "-h, --help", "-display DISPLAY"."""
    return [name.split()[0] for name in tag.strip("`").split(", ")]


def manual_page():
    """The manual page as man renders it: {section title: its items}, each
    item the (tag, text) of a tagged paragraph, its lines joined. Kept in
    bold by overstriking, an item's tag tells itself from its text however
    little room stands between them."""
    env = dict(os.environ, MANWIDTH="200", MANPAGER="cat", PAGER="cat", LANG="C.UTF-8",
               MAN_KEEP_FORMATTING="1", GROFF_NO_SGR="1")
    page = subprocess.run(["man", "--nj", "--nh", "-l", str(SOURCE / "data/oova.6")],
                          env=env, check=True, capture_output=True, text=True).stdout
    bold = r"(?:[^\x08]\x08[^\x08])+"
    item = re.compile(rf"(?P<indent> +)(?P<tag>{bold}(?:,? {bold})*)(?: +(?P<text>.*))?")
    sections, items, indent = {}, None, None
    for line in page.splitlines():
        plain = re.sub(r".\x08", "", line)
        if plain[:1].strip():
            items, indent = sections.setdefault(plain, []), None
            continue
        if items is None or not plain.strip():
            continue
        found = item.fullmatch(line)
        if found and (indent is None or len(found["indent"]) == indent):
            indent = len(found["indent"])
            items.append((re.sub(r".\x08", "", found["tag"]),
                          re.sub(r".\x08", "", found["text"] or "")))
        elif items and len(plain) - len(plain.lstrip()) > indent:
            tag, text = items[-1]
            items[-1] = (tag, f"{text} {plain.strip()}".strip())
    return sections


def usage_rows(block):
    """The (name, text) rows of a two-column list of the usage, a row with
    no name going on with the row before it."""
    rows = []
    for line in block.splitlines():
        named = re.fullmatch(r"  (\S.*?)  +(\S.*)", line)
        if named:
            rows.append(named.groups())
        else:
            name, text = rows[-1]
            rows[-1] = (name, f"{text} {line.strip()}")
    return rows


def markdown_table(text, heading):
    """The (first, second) cells of each row of the table in text whose
    first column is headed heading."""
    for table in re.findall(r"(?m)(?:^\|.*\n)+", text):
        lines = table.splitlines()
        if lines[0].split("|")[1].strip() == heading:
            return [tuple(cell.strip() for cell in line.split("|")[1:3]) for line in lines[2:]]
    raise LookupError(f"no table headed {heading!r}")


def key_names(tag, separator):
    """The keys a row's first column names: "`a` / `d`", "a, d", "left button"."""
    names = [name.strip().strip("`") for name in tag.split(separator)]
    return [re.sub(r" button$", "", name) for name in names]


class DocsTest(unittest.TestCase):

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

    def check_options(self, rows, where, own=True):
        """rows: (tag, text) for every option row; own: whether oova's own
        options are among them."""
        listed = [option_names(tag) for tag, _ in rows]
        expected = [NAMES[o["option"]] for o in OPTIONS if own or not o.get("own")]
        self.assertCountEqual(listed, expected, f"{where} lists other options than the design")
        for names, (_, text) in zip(listed, rows):
            option = OPTION[names[-1]]
            with self.subTest(where=where, option=names[-1]):
                for words in option["says"] + option.get("needs", []):
                    self.assertTrue(has_words(text, words), f"{text!r} lacks {words!r}")

    def test_manual_page(self):
        sections = manual_page()
        self.check_rows([(key_names(tag, ","), text) for section in ("KEYS", "MOUSE")
                         for tag, text in sections[section]], "the manual page")
        self.check_options(sections["OPTIONS"], "the manual page")
        statuses = dict(sections["EXIT STATUS"])
        self.assertCountEqual(statuses, {str(status) for status in EXIT_STATUS.values()})
        for cause, says in EXIT_CAUSES.items():
            text = statuses[str(EXIT_STATUS[cause])]
            with self.subTest(status=EXIT_STATUS[cause], cause=cause):
                for words in says:
                    self.assertTrue(has_words(text, words), f"{text!r} lacks {words!r}")

    def test_readme_tables(self):
        readme = (SOURCE / "README.md").read_text()
        keys = re.search(r"(?ms)^## Keys and mouse$(.*?)^## ", readme).group(1)
        rows = markdown_table(keys, "key or button")
        self.check_rows([(key_names(tag, "/"), text) for tag, text in rows], "the README")
        self.assertRegex(keys, rf"closing a window quits with status "
                               rf"{EXIT_STATUS['window_closed']}\b")
        self.check_options(markdown_table(keys, "option"), "the README", own=False)

    def test_usage_of_help(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        usage = subprocess.run([OOVA, "--help"], env=env, check=True, capture_output=True,
                               text=True).stdout
        keys = re.search(r"(?m)^Keys and mouse buttons.*\n((?:  .*\n)+)(.*)", usage)
        self.check_rows([(key_names(tag, "/"), text) for tag, text in usage_rows(keys.group(1))],
                        "oova --help")
        self.assertRegex(keys.group(2), rf"(?i)^closing a window quits with exit status "
                                        rf"{EXIT_STATUS['window_closed']}\b")
        # The options come first, before the keys.
        options = re.search(r"(?m)(?:^  .*\n)+", usage).group(0)
        self.check_options(usage_rows(options), "oova --help")


if __name__ == "__main__":
    unittest.main()
