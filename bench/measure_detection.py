#!/usr/bin/env python3
"""Measures how well uchardet and enca recognise the code page of real text.

The text is the translations in the message catalogues (.mo) installed under /usr/share/locale: for each
language, each catalogue's messages (msgunfmt) form one sample, in UTF-8 as installed and re-encoded with
iconv into the language's ANSI and OEM code pages. Each library is asked for the encoding of each sample,
whole (up to 64 KiB) and of its first 1 KiB, through its C interface (libuchardet, libenca).

Per encoding and sample size: "exact", the share of samples named with their true encoding; "refused", the
share that a guard taking every answer at its word would wrongly refuse to convert as the source of a
conversion (taken for UTF-8 or for the other code page of the pair). A sample in a code page with two
partners (1252 with 437 and with 850) counts once per pair.

With --guard ZQV_CONVERT, measures the guard itself instead, through `zqv-convert --dry-run`: the messages
of every language with a Windows pair, whole and their first 1 KiB, re-encoded into each code page of the
language's pairs and into encodings the guard is to catch (UTF-8, UTF-16 and UTF-32, KOI8-R, ISO-8859-x,
Mac code pages), plus programs of /usr/bin as binary data, each checked as the source of a conversion by
the language's pairs and by the pairs of the C locale (1252/437) and of Russian (1251/866), both ways.
Prints, per kind of input, how many checks there were and the share refused: "right code page" must be 0
(a refusal there is a file the user cannot convert); the other rows are the shares caught.

Usage: bash scripts/install-deps.sh gettext libenca0 && bench/measure_detection.py [LOCALE_DIR]
       bench/measure_detection.py --guard build/converter/zqv-convert [LOCALE_DIR]
"""

import collections
import ctypes
import pathlib
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tools"))
from language_models import catalogues, held_out, messages  # noqa: E402  the split the models were trained on

CYRILLIC = [(1251, 866)]
WESTERN = [(1252, 437), (1252, 850)]
LANGUAGES = {
    "ru": CYRILLIC, "uk": CYRILLIC, "be": CYRILLIC, "bg": CYRILLIC,
    "de": WESTERN, "fr": WESTERN, "es": WESTERN, "it": WESTERN, "pt": WESTERN, "nl": WESTERN,
    "sv": WESTERN, "da": WESTERN, "fi": WESTERN,
}
# Enca knows a language's Cyrillic code pages but not the Western ones.
ENCA_LANGUAGE = {"ru": "ru", "uk": "uk", "be": "be", "bg": "bg"}
SIZES = {"whole": 64 * 1024, "1 KiB": 1024}
# Names the libraries answer for each code page (ISO-8859-1 agrees with 1252 on the letters).
NAMES = {
    "UTF-8": {"UTF-8"},
    1251: {"WINDOWS-1251", "CP1251"},
    866: {"IBM866", "CP866"},
    1252: {"WINDOWS-1252", "CP1252", "ISO-8859-1", "ISO_8859-1", "ISO-8859-15"},
    437: {"IBM437", "CP437"},
    850: {"IBM850", "CP850"},
}


class Uchardet:
    name = "uchardet"

    def __init__(self):
        lib = ctypes.CDLL("libuchardet.so.0")
        lib.uchardet_new.restype = ctypes.c_void_p
        lib.uchardet_handle_data.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
        lib.uchardet_data_end.argtypes = [ctypes.c_void_p]
        lib.uchardet_reset.argtypes = [ctypes.c_void_p]
        lib.uchardet_get_charset.argtypes = [ctypes.c_void_p]
        lib.uchardet_get_charset.restype = ctypes.c_char_p
        self.lib, self.handle = lib, lib.uchardet_new()

    def guess(self, data, language):
        self.lib.uchardet_reset(self.handle)
        self.lib.uchardet_handle_data(self.handle, data, len(data))
        self.lib.uchardet_data_end(self.handle)
        return self.lib.uchardet_get_charset(self.handle).decode().upper()


class EncaEncoding(ctypes.Structure):
    _fields_ = [("charset", ctypes.c_int), ("surface", ctypes.c_int)]


class Enca:
    name = "enca"
    ICONV_STYLE = 3

    def __init__(self):
        lib = ctypes.CDLL("libenca.so.0")
        lib.enca_analyser_alloc.restype = ctypes.c_void_p
        lib.enca_analyser_alloc.argtypes = [ctypes.c_char_p]
        lib.enca_analyse_const.restype = EncaEncoding
        lib.enca_analyse_const.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
        lib.enca_charset_name.restype = ctypes.c_char_p
        lib.enca_charset_name.argtypes = [ctypes.c_int, ctypes.c_int]
        self.lib, self.analysers = lib, {}

    def guess(self, data, language):
        code = ENCA_LANGUAGE.get(language, "__")  # "__": no language
        if code not in self.analysers:
            self.analysers[code] = self.lib.enca_analyser_alloc(code.encode())
        result = self.lib.enca_analyse_const(self.analysers[code], data, len(data))
        name = self.lib.enca_charset_name(result.charset, self.ICONV_STYLE)
        return (name or b"unknown").decode().upper()


def reencode(text, code_page):
    encoding = code_page if isinstance(code_page, str) else f"CP{code_page}"
    return subprocess.run(["iconv", "-c", "-f", "UTF-8", "-t", encoding], input=text.encode(),
                          capture_output=True).stdout


# The languages of each Windows pair, and the pages outside the pairs that their text is also found in.
GUARD_LANGUAGES = [
    ([(1251, 866), (1251, 855)], "ru uk be bg sr mk", ["KOI8-R", "ISO-8859-5", "MAC-CYRILLIC"]),
    ([(1252, 437), (1252, 850)], "de fr es it pt nl sv da fi", ["MACINTOSH", "ISO-8859-1"]),
    ([(1250, 852)], "pl cs hu sk sl hr ro", ["ISO-8859-2", "MAC-CENTRALEUROPE"]),
    ([(1253, 737)], "el", ["ISO-8859-7"]),
    ([(1254, 857)], "tr", ["ISO-8859-9", "MAC-TURKISH"]),
    ([(1255, 862)], "he", ["ISO-8859-8"]),
    ([(1256, 720)], "ar fa", ["ISO-8859-6"]),
    ([(1257, 775)], "lt lv et", ["ISO-8859-13", "ISO-8859-4"]),
    ([(1258, 1258)], "vi", ["VISCII"]),
    ([(874, 874)], "th", ["TIS-620"]),
]
WIDE = {"UTF-16 with BOM": "UTF-16", "UTF-16BE": "UTF-16BE", "UTF-32LE": "UTF-32LE"}
# The pairs of the C locale and of Russian: what a user gets without choosing, and the commonest choice.
COMMON_PAIRS = [(1252, 437), (1251, 866)]
# Python's codecs of the pages, to read a text's bytes as another page reads them; iconv for the rest.
PAGE_CODECS = {"KOI8-R": "koi8_r", "MAC-CYRILLIC": "mac_cyrillic", "MAC-CENTRALEUROPE": "mac_latin2",
               "MACINTOSH": "mac_roman", "MAC-TURKISH": "mac_turkish", "TIS-620": "tis_620"}
# A converted text, or one in another page, counts where at least this many of its letters outside ASCII
# read as other characters in the source page: else converting it loses nothing.
MISREAD_LETTERS = 2
SLICE = 2048
SLICES_PER_TEXT = 16


def page_codec(page):
    if isinstance(page, int):
        return f"cp{page}"
    if page in PAGE_CODECS:
        return PAGE_CODECS[page]
    if page.startswith("ISO-8859-"):
        return "iso8859_" + page[len("ISO-8859-"):]
    return None


def encode_page(text, page):
    """The text in a page, characters it lacks left out (iconv -c), or in UTF-8, UTF-16 or UTF-32."""
    if page in WIDE:
        return reencode(text, WIDE[page])
    codec = page_codec(page)
    if isinstance(page, int) and page != 720:  # iconv writes Vietnamese in 1258 as 1258 has it; it lacks 720
        return reencode(text, page)
    return text.encode(codec, errors="ignore") if codec is not None else reencode(text, page)


def decode_page(data, page):
    """A page's bytes as characters, one for each byte (U+FFFD where the page leaves the byte undefined)."""
    codec = page_codec(page)
    if codec is not None:
        return data.decode(codec, errors="replace")
    chars = subprocess.run(["iconv", "-f", page, "-t", "UTF-32LE"], input=data, capture_output=True).stdout
    return chars.decode("utf-32-le", errors="replace")


def misread_letters(data, page, source):
    """How many letters outside ASCII of a text in `page` read as other characters in `source`."""
    true, read = decode_page(data, page), decode_page(data, source)
    if len(true) != len(read):
        return 0
    return sum(1 for t, r in zip(true, read) if t != r and ord(t) >= 0x80 and t.isalpha())


def guard_kind(encoding, source, target):
    """What an input in `encoding` is to the conversion from `source` to `target`."""
    if encoding == source:
        return "right page"
    if encoding == "UTF-8":
        return "UTF-8"
    if encoding in WIDE:
        return "UTF-16 and UTF-32"
    if encoding == "binary":
        return "binary (ELF programs)"
    if encoding == target:
        return "converted already"
    return "another page"


def conversion_name(source, target, pair):
    return f"{pair[0]}/{pair[1]} {'>' if source == pair[0] else '<'}"


def measure_guard(zqv_convert, root, work):
    """Runs the guard over every held-out sample for every conversion of interest; returns the results."""
    # (language, kind, size, encoding, conversion) -> [refused, checks]
    results = collections.defaultdict(lambda: [0, 0])
    refusals = []  # (conversion, size, origin, verdict) of right inputs refused
    misses = collections.Counter()  # (encoding, conversion, what it was taken for) of texts not caught
    files = collections.defaultdict(list)  # (pair, ansi_to_oem) -> [(path, language, kind, size, encoding)]
    skipped = collections.Counter()  # texts that read alike in the source page, per kind
    programs = sorted(p for p in pathlib.Path("/usr/bin").iterdir() if p.is_file() and not p.is_symlink())
    elves = [p for p in programs if p.open("rb").read(4) == b"\x7fELF"][:20 * len(GUARD_LANGUAGES)]
    number = 0

    def add(data, origin, language, encoding, size_name, conversions):
        nonlocal number
        number += 1
        path = work / f"{number}.txt"
        path.write_bytes(data)
        for pair, ansi_to_oem in conversions:
            source, target = pair if ansi_to_oem else pair[::-1]
            kind = guard_kind(encoding, source, target)
            if kind in ("converted already", "another page") and \
                    misread_letters(data, encoding, source) < MISREAD_LETTERS:
                skipped[kind] += 1
                continue
            files[pair, ansi_to_oem].append((path, origin, language, kind, size_name, encoding))

    for index, (pairs, languages, foreign) in enumerate(GUARD_LANGUAGES):
        conversions = {(pair, ansi_to_oem) for pair in set(pairs) | set(COMMON_PAIRS)
                       for ansi_to_oem in ((True, False) if pair[0] != pair[1] else (True,))}
        pages = sorted({page for pair in pairs for page in pair}, key=str)
        for language in languages.split():
            for catalogue in catalogues(root, language):
                if not held_out(catalogue):
                    continue
                text = messages(catalogue)
                if sum(1 for c in text if ord(c) > 127) < 20:
                    continue
                origin = f"{language}/{catalogue.name}"
                for encoding in pages + ["UTF-8"] + foreign + list(WIDE):
                    data = encode_page(text, encoding)
                    own = {c for c in conversions if (c[0][0] if c[1] else c[0][1]) == encoding}
                    for size_name, size in SIZES.items():
                        if data[:size].isascii():
                            continue  # the same in every code page: nothing to tell
                        add(data[:size], origin, language, encoding, size_name, conversions)
                    if encoding in pages:
                        for start in range(0, min(len(data), SLICES_PER_TEXT * SLICE), SLICE):
                            piece = data[start:start + SLICE]
                            if len(piece) == SLICE and not piece.isascii():
                                add(piece, origin, language, encoding, "2 KiB", own)
        for path in elves[index::len(GUARD_LANGUAGES)]:
            add(path.read_bytes()[:64 * 1024], str(path), "-", "binary", "whole", conversions)

    for ((ansi, oem), ansi_to_oem), entries in files.items():
        for start in range(0, len(entries), 500):
            batch = entries[start:start + 500]
            run = subprocess.run([zqv_convert, "--dry-run", "--code-pages", f"{ansi}/{oem}",
                                  "--ansi-to-oem" if ansi_to_oem else "--oem-to-ansi"] +
                                 [str(entry[0]) for entry in batch], capture_output=True)
            verdicts = {}
            for line in run.stdout.decode("utf-8", "replace").splitlines():
                name, _, rest = line.partition(": backup ")
                verdicts[name] = rest
            source, target = (ansi, oem) if ansi_to_oem else (oem, ansi)
            conversion = conversion_name(source, target, (ansi, oem))
            for path, origin, language, kind, size_name, encoding in batch:
                verdict = verdicts.get(str(path), "")
                refused = "would be refused" in verdict
                result = results[language, kind, size_name, encoding, conversion]
                result[0] += refused
                result[1] += 1
                taken = verdict.split("would be refused: ")[-1] if refused else \
                    verdict.split("looks like ")[-1]
                if refused and kind == "right page":
                    refusals.append((conversion, size_name, origin, taken))
                elif not refused and kind != "right page":
                    misses[encoding, conversion, size_name, taken] += 1
    return results, refusals, misses, skipped


def print_rates(title, results, key):
    """Per group of `key` (a function of language, kind, encoding, conversion), the share refused per size."""
    table = collections.defaultdict(lambda: collections.defaultdict(lambda: [0, 0]))
    for (language, kind, size_name, encoding, conversion), (refused, count) in results.items():
        cell = table[key(language, kind, encoding, conversion)][size_name]
        cell[0] += refused
        cell[1] += count
    print(f"\n{title}")
    print(f"{'':58} " + " ".join(f"{size:>17}" for size in list(SIZES) + ["2 KiB"]))
    for group in sorted(table, key=str):
        cells = []
        for size_name in list(SIZES) + ["2 KiB"]:
            refused, count = table[group].get(size_name, (0, 0))
            cells.append(f"{refused:5}/{count:5} {100 * refused / count:5.1f}%" if count else f"{'-':>17}")
        print(f"{' '.join(map(str, group)):58} " + " ".join(cells))


def guard_main(zqv_convert, root):
    with tempfile.TemporaryDirectory() as work:
        results, refusals, misses, skipped = measure_guard(zqv_convert, root, pathlib.Path(work))
    print("Held-out catalogues (tools/language_models.py held_out), refused / checks per sample size; "
          "\"right page\" must be 0, the other rows are the shares caught.")
    print(f"Left out where at most {MISREAD_LETTERS - 1} letter reads otherwise in the source page: "
          + ", ".join(f"{kind} {count}" for kind, count in sorted(skipped.items())))
    print_rates("By kind of input", results, lambda language, kind, encoding, conversion: (kind,))
    print_rates("By language", results,
                lambda language, kind, encoding, conversion: (f"{language:3}", kind))
    languages = {language: " ".join(languages.split()[:3]) + ("..." if len(languages.split()) > 3 else "")
                 for _, languages, _ in GUARD_LANGUAGES for language in languages.split()}
    print_rates("By text page and conversion (the pages of other pairs and of none, and converted text)",
                {k: v for k, v in results.items() if k[1] in ("converted already", "another page")},
                lambda language, kind, encoding, conversion: (f"{languages.get(language, language):16}",
                                                              f"{encoding!s:18} under {conversion}"))
    for conversion, size_name, origin, why in sorted(refusals):
        print(f"right page refused under {conversion} ({size_name}, {origin}): {why}")
    print("\nCommonest misses (text page, conversion, sample, what it was taken for):")
    for (encoding, conversion, size_name, taken), count in misses.most_common(25):
        print(f"{count:6}  {encoding!s:18} under {conversion:11} {size_name:6} {taken}")


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "/usr/share/locale")
    detectors = [Uchardet(), Enca()]
    # (detector, size, encoding) -> [exact, samples] and [refused, conversions]
    exacts = collections.defaultdict(lambda: [0, 0])
    guards = collections.defaultdict(lambda: [0, 0])
    confusions = collections.defaultdict(collections.Counter)
    for language, pairs in LANGUAGES.items():
        # Each code page with the code pages it converts to and from.
        partners = collections.defaultdict(list)
        for ansi, oem in pairs:
            partners[ansi].append(oem)
            partners[oem].append(ansi)
        for catalogue in sorted((root / language / "LC_MESSAGES").glob("*.mo")):
            text = messages(catalogue)
            if sum(1 for c in text if ord(c) > 127) < 20:
                continue  # too few letters outside ASCII to tell code pages apart
            variants = {"UTF-8": text.encode()}
            variants.update({code_page: reencode(text, code_page) for code_page in partners})
            for encoding, data in variants.items():
                for size_name, size in SIZES.items():
                    for detector in detectors:
                        key = (detector.name, size_name, encoding)
                        guess = detector.guess(data[:size], language)
                        exact = guess in NAMES[encoding]
                        exacts[key][0] += exact
                        exacts[key][1] += 1
                        if not exact:
                            confusions[key][guess] += 1
                        for other in partners.get(encoding, []):
                            utf8 = guess in NAMES["UTF-8"]
                            as_other = guess in NAMES[other]
                            guards[key][0] += utf8 or as_other
                            guards[key][1] += 1

    print(f"{'library':9} {'sample':6} {'encoding':8} {'samples':>7} {'exact':>7} {'refused':>7}"
          f"  commonest wrong answers")
    for key in sorted(exacts, key=str):
        (name, size_name, encoding), (exact, count) = key, exacts[key]
        refused, conversions = guards[key]
        shares = f" {100 * refused / conversions:6.1f}%" if conversions else "       -"
        wrong = ", ".join(f"{g} {n}" for g, n in confusions[key].most_common(3))
        print(f"{name:9} {size_name:6} {str(encoding):8} {count:7} {100 * exact / count:6.1f}%{shares}  {wrong}")

if __name__ == "__main__":
    if len(sys.argv) > 2 and sys.argv[1] == "--guard":
        guard_main(sys.argv[2], pathlib.Path(sys.argv[3] if len(sys.argv) > 3 else "/usr/share/locale"))
    else:
        main()
