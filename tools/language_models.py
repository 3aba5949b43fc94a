"""The language models of the encoding guard, trained on the translations of the installed message catalogues
(/usr/share/locale/*/LC_MESSAGES/*.mo, read with msgunfmt) and written as engine/LanguageModelTables.inc by
tools/gen_codepage_tables.py.

A model is a group of languages written in the same code pages (Cyrillic, Western, Central European...). Its
text is a sequence of symbols: each letter of its alphabet (the letters outside ASCII that its text commonly
holds, small and capital as one), each ASCII letter, and classes for the rest: a word boundary (ASCII space
and controls), other ASCII, punctuation and symbols outside ASCII (each apart after a letter, where quotes and
box drawing hardly ever stand inside a word), spaces outside ASCII, undefined bytes and control characters,
and letters outside the alphabet; a boundary after an ASCII letter and after another letter stand apart too,
as a word of another script hardly ever follows a Latin word or comes before one. Its tables are the cost, in thirds of a nat, of each symbol after each
other one (a letter-pair model), of each letter case after the one before it (the case pattern of words), and
of each character of a class as one of the class (a box-drawing line, which the text never has, costs much more
than a quotation mark).

A page reads a model's languages where it holds nearly all of the letters of one of them; for each such page
and model the file gives the symbol, case and cost of every byte, so that the guard scores a text by table
lookups alone.

Catalogues are split by their name (the package), the same in every language: one half trains the models,
the other (HeldOut) is what bench/measure_detection.py measures the guard on.
"""

import collections
import math
import pathlib
import re
import subprocess
import unicodedata
import zlib

# (model, its languages, the page whose text trains it besides the catalogues' own): the languages of the
# Windows pairs, and a few more written the same way.
MODELS = [
    ("Cyrillic", "ru uk be bg sr mk kk", "CP1251"),
    ("Romance", "fr it es pt ca gl eu", "CP1252"),
    ("Germanic", "de nl af", "CP1252"),
    ("Nordic", "sv da nb nn is fi", "CP1252"),
    ("Celtic", "ga cy", "CP1252"),
    ("WestSlavic", "pl cs sk", "CP1250"),
    ("Hungarian", "hu", "CP1250"),
    ("Romanian", "ro", "CP1250"),
    ("SouthSlavic", "sl hr bs sq", "CP1250"),
    ("Greek", "el", "CP1253"),
    ("Turkish", "tr az", "CP1254"),
    ("Hebrew", "he", "CP1255"),
    ("Arabic", "ar fa ur", "CP1256"),
    ("Baltic", "lt lv", "CP1257"),
    ("Estonian", "et", "CP1257"),
    ("Vietnamese", "vi", "CP1258"),
    ("Thai", "th", "CP874"),
]

# The fixed symbols, then the ASCII letters a to z, then the model's alphabet.
BOUNDARY, ASCII_OTHER = 0, 1
FIRST_ASCII_LETTER = 2
PUNCTUATION, PUNCTUATION_AFTER_LETTER, SYMBOL, SYMBOL_AFTER_LETTER = 28, 29, 30, 31
SPACE, UNDEFINED, OTHER_LETTER = 32, 33, 34
# A word boundary after a word of ASCII letters and after one of other letters: one word of another script
# amid Latin words is rare.
BOUNDARY_AFTER_ASCII_LETTER, BOUNDARY_AFTER_OTHER_LETTER = 35, 36
FIRST_LETTER = 37
MAX_ALPHABET = 92
# The classes whose characters each cost as often as the model's text has them within the class.
EMITTED = (PUNCTUATION, SYMBOL, SPACE, OTHER_LETTER)
# How many characters a class may hold, to smooth those the text never has.
CLASS_ROOM = 256
# Letter case: none (no letter), small, capital, a letter of a script without case.
NO_CASE, SMALL, CAPITAL, CASELESS = 0, 1, 2, 3
# Costs are whole thirds of a nat, at most MAX_COST.
COST_UNIT = 3
MAX_COST = 93
# The share of a model's letters outside ASCII that a page must hold to read its languages.
COVERAGE = 0.95


def held_out(catalogue):
    """Whether a catalogue is kept out of training, to measure on: by its name, the same in every language."""
    return zlib.crc32(pathlib.Path(catalogue).name.encode()) % 2 == 1


def messages(catalogue):
    """The translated messages of a .mo file, in UTF-8."""
    text = subprocess.run(["msgunfmt", "--no-wrap", str(catalogue)], capture_output=True, check=True).stdout
    out = []
    for line in text.decode("utf-8", "replace").splitlines():
        if line.startswith("msgstr") and '"' in line:
            body = line[line.index('"') + 1:-1]
            out.append(bytes(body, "utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8", "replace"))
    return "\n".join(m for m in out if m)


def catalogues(root, language):
    return sorted((pathlib.Path(root) / language / "LC_MESSAGES").glob("*.mo"))


def is_letter(char):
    category = unicodedata.category(char)
    return category[0] == "L" or category in ("Mn", "Mc")


# Letters that text writes either way: Romanian s and t with a comma below or a cedilla.
SAME_LETTERS = {"\u0219": "\u015f", "\u021b": "\u0163"}


def fold(char):
    small = char.lower()
    small = small if len(small) == 1 else char
    return SAME_LETTERS.get(small, small)


def case_of(char):
    if not is_letter(char):
        return NO_CASE
    if char.isupper() or unicodedata.category(char) == "Lt":
        return CAPITAL
    if char.islower():
        return SMALL
    return CASELESS


def base_symbol(char, alphabet):
    """The symbol of a character (None for a byte a page leaves undefined), before the position after a
    letter is told apart."""
    if char is None:
        return UNDEFINED
    if ord(char) < 0x80:
        if char.isascii() and char.isalpha():
            return FIRST_ASCII_LETTER + ord(char.lower()) - ord("a")
        return BOUNDARY if char.isspace() or unicodedata.category(char) == "Cc" else ASCII_OTHER
    if is_letter(char):
        return alphabet.get(fold(char), OTHER_LETTER)
    category = unicodedata.category(char)
    if category == "Cc":
        return UNDEFINED
    if category in ("Zs", "Zl", "Zp", "Cf"):
        return SPACE
    if category[0] == "P":
        return PUNCTUATION
    if category[0] in "SN" or category == "Co":
        return SYMBOL
    return UNDEFINED


def letter_kind(symbol):
    """0 for no letter, 1 for an ASCII letter, 2 for another."""
    if FIRST_ASCII_LETTER <= symbol < PUNCTUATION:
        return 1
    return 2 if symbol >= FIRST_LETTER or symbol == OTHER_LETTER else 0


def after(symbol, previous_kind):
    """A symbol as it stands after a letter of that kind (punctuation and symbols, boundaries) or after
    anything else."""
    if symbol in (PUNCTUATION, SYMBOL) and previous_kind:
        return symbol + 1
    if symbol == BOUNDARY and previous_kind:
        return BOUNDARY_AFTER_ASCII_LETTER if previous_kind == 1 else BOUNDARY_AFTER_OTHER_LETTER
    return symbol


def symbols(text, alphabet):
    """The model's symbols and cases of a text."""
    previous_kind = 0
    for char in text:
        symbol = base_symbol(char, alphabet)
        yield after(symbol, previous_kind), case_of(char)
        previous_kind = letter_kind(symbol)


def iconv_round_trip(text, encoding):
    """The text as it reads once written in `encoding` by iconv (which decomposes Vietnamese for 1258), read
    back byte by byte as the guard reads it (iconv would compose it again)."""
    encoded = subprocess.run(["iconv", "-c", "-f", "UTF-8", "-t", encoding], input=text.encode(),
                             capture_output=True).stdout
    return encoded.decode(encoding.lower(), errors="replace")


# A printf directive of a message ("%s", "%1$d", "%lu"): no word of the language, but one that stands for
# a number or a name.
DIRECTIVE = re.compile(r"%(\d+\$)?[-+ #0']*\d*(\.\d+)?(hh|h|ll|l|L|z|j|t|q)?[diouxXeEfgGcsSpn]")


def training_texts(root, languages, page):
    """Per language, its training text: the catalogues' own and as the model's page writes it, with printf
    directives as numbers."""
    for language in languages.split():
        text = "\n".join(DIRECTIVE.sub("0", messages(c)) for c in catalogues(root, language) if not held_out(c))
        yield language, text + "\n" + iconv_round_trip(text, page)


def costs(counts, size):
    """The cost of each symbol after each other one, from the pair counts, smoothed towards the symbols'
    own frequencies."""
    totals = [sum(row) for row in counts]
    grand = sum(totals)
    unigram = [(totals[s] + 0.5) / (grand + 0.5 * size) for s in range(size)]
    table = []
    for a in range(size):
        for b in range(size):
            p = (counts[a][b] + 2 * unigram[b]) / (totals[a] + 2)
            cost = -math.log(p)
            table.append(max(0, min(MAX_COST, round(cost * COST_UNIT))))
    return table


def letter_frequencies(text):
    letters = collections.Counter(fold(c) for c in text if ord(c) >= 0x80 and is_letter(c))
    total = sum(letters.values()) or 1
    return {c: n / total for c, n in letters.items()}


def train(root, languages, page):
    """(alphabet as its letters in order, letter-pair costs, case costs, the frequencies of each language's
    letters outside ASCII)."""
    texts = dict(training_texts(root, languages, page))
    frequencies = {language: letter_frequencies(text) for language, text in texts.items()}
    overall = letter_frequencies("".join(texts.values()))
    common = sorted((c for c, f in overall.items() if f >= 0.0002), key=lambda c: -overall[c])[:MAX_ALPHABET]
    alphabet = {c: FIRST_LETTER + i for i, c in enumerate(common)}
    size = FIRST_LETTER + len(common)
    pairs = [[0] * size for _ in range(size)]
    cases = [[0] * 4 for _ in range(4)]
    for text in texts.values():
        previous, previous_case = BOUNDARY, NO_CASE
        for symbol, case in symbols(text, alphabet):
            pairs[previous][symbol] += 1
            cases[previous_case][case] += 1
            previous, previous_case = symbol, case
    members = collections.defaultdict(collections.Counter)  # class -> its characters in the text
    for text in texts.values():
        for char, n in collections.Counter(text).items():
            symbol = base_symbol(char, alphabet)
            if symbol in EMITTED and ord(char) >= 0x80:
                members[symbol][fold(char) if symbol == OTHER_LETTER else char] += n
    case_costs = []
    for a in range(4):
        row_total = sum(cases[a])
        for b in range(4):
            p = (cases[a][b] + 1) / (row_total + 4)
            case_costs.append(max(0, min(MAX_COST, round(-math.log(p) * COST_UNIT))))
    return common, costs(pairs, size), case_costs, frequencies, members


def emission(char, symbol, members):
    """The cost of a character of a class, as one of the class's characters."""
    if symbol not in EMITTED or ord(char) < 0x80:
        return 0
    counts = members[symbol]
    key = fold(char) if symbol == OTHER_LETTER else char
    p = (counts[key] + 0.5) / (sum(counts.values()) + 0.5 * CLASS_ROOM)
    return max(0, min(MAX_COST, round(-math.log(p) * COST_UNIT)))


def page_reads(frequencies, characters):
    """Whether a page (its character per byte, 0 for none) holds nearly all of the letters of one of a
    model's languages, a letter also as its base letter and marks (Vietnamese in 1258)."""
    held = {fold(chr(c)) for c in characters if c}

    def holds(letter):
        """The letter, or its base with some of its marks and the other marks after it (1258's tones)."""
        base, *marks = unicodedata.normalize("NFD", letter)
        return letter in held or any(fold(unicodedata.normalize("NFC", base + "".join(marks[:k]))) in held and
                                     all(m in held for m in marks[k:]) for k in range(len(marks) + 1))

    return any(sum(f for c, f in language.items() if holds(c)) >= COVERAGE for language in frequencies.values())


def c_string(values, width=100):
    """Values of 0 to 93 as a C string literal of printable characters (value + 33), cut into lines."""
    text = "".join(chr(33 + v) for v in values).replace("\\", "\\\\").replace('"', '\\"').replace("?", "\\?")
    lines, line = [], ""
    i = 0
    while i < len(text):
        step = 2 if text[i] == "\\" else 1
        if len(line) + step > width:
            lines.append(line)
            line = ""
        line += text[i:i + step]
        i += step
    lines.append(line)
    return "\n".join(f'        "{line}"' for line in lines)


def write(output, pages, root="/usr/share/locale"):
    """Writes the models' tables; `pages` is (name, character per byte) of every single-byte page."""
    lines = [
        "// Generated by tools/gen_codepage_tables.py (tools/language_models.py) from the translations of the",
        "// message catalogues of one half of the packages. Do not edit. Each model: its name, the page it is",
        "// trained for, its number of symbols, the cost of each symbol after each other one and of each letter case after the one before",
        "// (thirds of a nat, as characters from '!'); each reading: a page, a model, the symbol and case of",
        "// each byte of the page (case in the two high bits), and the cost of each byte's character within its",
        "// class (punctuation, symbols, spaces and letters outside the alphabet; 0 for the rest).",
        "",
        "const TLanguageModel LanguageModelTable[] = {",
    ]
    readings = []
    for index, (name, languages, page) in enumerate(MODELS):
        alphabet, pair_costs, case_costs, frequencies, members = train(root, languages, page)
        size = FIRST_LETTER + len(alphabet)
        lines.append(f'    {{"{name}", "WINDOWS-{page[2:]}", {size},')
        lines.append(c_string(pair_costs) + ",")
        lines.append(c_string(case_costs) + "},")
        letters = {c: FIRST_LETTER + i for i, c in enumerate(alphabet)}
        for page_name, characters in pages:
            if not page_reads(frequencies, characters):
                continue
            codes, costs_of_bytes = [], []
            for byte in range(256):
                char = chr(characters[byte]) if characters[byte] or byte == 0 else None
                symbol = base_symbol(char, letters)
                codes.append(symbol | case_of(char) << 7 if char is not None else UNDEFINED)
                costs_of_bytes.append(emission(char, symbol, members) if char is not None else 0)
            readings.append((page_name, index, codes, costs_of_bytes))
    lines.append("};")
    lines.append("")
    lines.append("const TModelReading ModelReadingTable[] = {")
    for page_name, index, codes, costs_of_bytes in readings:
        lines.append(f'    {{"{page_name}", {index},')
        lines.append("     {{")
        for start in range(0, 256, 16):
            lines.append("         " + ", ".join(f"0x{c:03X}" for c in codes[start:start + 16]) + ",")
        lines.append("     }},")
        lines.append(c_string(costs_of_bytes) + "},")
    lines.append("};")
    pathlib.Path(output).write_text("\n".join(lines) + "\n", encoding="ascii")
