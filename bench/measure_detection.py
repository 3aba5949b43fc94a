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


def messages(catalogue):
    """The translated messages of a .mo file, in UTF-8."""
    text = subprocess.run(["msgunfmt", "--no-wrap", str(catalogue)], capture_output=True, check=True).stdout
    out = []
    for line in text.decode("utf-8", "replace").splitlines():
        if line.startswith("msgstr") and '"' in line:
            body = line[line.index('"') + 1:-1]
            out.append(bytes(body, "utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8", "replace"))
    return "\n".join(m for m in out if m)


def reencode(text, code_page):
    encoding = code_page if isinstance(code_page, str) else f"CP{code_page}"
    return subprocess.run(["iconv", "-c", "-f", "UTF-8", "-t", encoding], input=text.encode(),
                          capture_output=True).stdout


# The languages of each Windows pair, and the encodings outside the pairs that their text is also found in.
GUARD_LANGUAGES = [
    ([(1251, 866), (1251, 855)], "ru uk be bg sr", ["KOI8-R", "ISO-8859-5", "MAC-CYRILLIC"]),
    ([(1252, 437), (1252, 850)], "de fr es it pt nl sv da fi", []),
    ([(1250, 852)], "pl cs hu sk sl hr ro", ["ISO-8859-2"]),
    ([(1253, 737)], "el", ["ISO-8859-7"]),
    ([(1254, 857)], "tr", []),
    ([(1255, 862)], "he", []),
    ([(1256, 720)], "ar fa", []),
    ([(1257, 775)], "lt lv et", ["ISO-8859-13"]),
    ([(1258, 1258)], "vi", []),
    ([(874, 874)], "th", []),
]
WIDE = {"UTF-16 with BOM": "UTF-16", "UTF-16BE": "UTF-16BE", "UTF-32LE": "UTF-32LE"}
# The pairs of the C locale and of Russian: what a user gets without choosing, and the commonest choice.
COMMON_PAIRS = [(1252, 437), (1251, 866)]


def guard_kind(encoding, source, target):
    """What an input in `encoding` is to the conversion from `source` to `target`."""
    if encoding == source:
        return "right code page"
    if encoding == target:
        return "converted already"
    if isinstance(encoding, int):
        return "code page of another pair"
    if encoding == "UTF-8":
        return "UTF-8"
    if encoding in WIDE:
        return "UTF-16 and UTF-32"
    if encoding == "binary":
        return "binary (ELF programs)"
    return "KOI8-R, ISO-8859-x, Mac"



def measure_guard(zqv_convert, root, work):
    """Runs the guard over every sample for every conversion of interest; returns the counts per kind."""
    checks = collections.defaultdict(lambda: [0, 0])  # (kind, size) -> [refused, checks]
    wrongly = collections.Counter()  # (source, size, what it was taken for) of right inputs refused
    files = collections.defaultdict(list)  # (pair, ansi_to_oem) -> [(path, kind, size)]
    names = {}  # path -> the catalogue or program it holds
    programs = sorted(p for p in pathlib.Path("/usr/bin").iterdir() if p.is_file() and not p.is_symlink())
    elves = [p for p in programs if p.open("rb").read(4) == b"\x7fELF"][:20 * len(GUARD_LANGUAGES)]
    for index, (pairs, languages, foreign) in enumerate(GUARD_LANGUAGES):
        conversions = set(pairs) | set(COMMON_PAIRS)
        samples = []
        for language in languages.split():
            for catalogue in sorted((root / language / "LC_MESSAGES").glob("*.mo")):
                text = messages(catalogue)
                if sum(1 for c in text if ord(c) > 127) < 20:
                    continue
                encodings = {page for pair in pairs for page in pair} | {"UTF-8"} | set(foreign) | set(WIDE)
                samples += [(enc, f"{language}/{catalogue.name}", reencode(text, WIDE.get(enc, enc)))
                            for enc in sorted(encodings, key=str)]
        samples += [("binary", str(path), path.read_bytes()[:64 * 1024]) for path in elves[index::len(GUARD_LANGUAGES)]]
        for number, (encoding, origin, data) in enumerate(samples):
            for size_name, size in SIZES.items():
                if data[:size].isascii() and encoding != "binary":
                    continue  # the same in every code page: nothing to tell
                path = work / f"{index}-{number}-{size}.txt"
                path.write_bytes(data[:size])
                names[path] = origin
                for ansi, oem in conversions:
                    for ansi_to_oem in (True, False):
                        source, target = (ansi, oem) if ansi_to_oem else (oem, ansi)
                        files[(ansi, oem), ansi_to_oem].append((path, guard_kind(encoding, source, target),
                                                                size_name, source))
    for ((ansi, oem), ansi_to_oem), entries in files.items():
        for start in range(0, len(entries), 500):
            batch = entries[start:start + 500]
            run = subprocess.run([zqv_convert, "--dry-run", "--code-pages", f"{ansi}/{oem}",
                                  "--ansi-to-oem" if ansi_to_oem else "--oem-to-ansi"] +
                                 [str(path) for path, *_ in batch], capture_output=True)
            verdicts = {}
            for line in run.stdout.decode("utf-8", "replace").splitlines():
                name, _, rest = line.partition(": backup ")
                verdicts[name] = rest
            for path, kind, size_name, source in batch:
                verdict = verdicts.get(str(path), "")
                refused = "would be refused" in verdict
                checks[kind, size_name][0] += refused
                checks[kind, size_name][1] += 1
                if refused and kind == "right code page":
                    wrongly[source, size_name, names[path], verdict.split("would be refused: ")[-1]] += 1
    return checks, wrongly


def guard_main(zqv_convert, root):
    import tempfile
    with tempfile.TemporaryDirectory() as work:
        checks, wrongly = measure_guard(zqv_convert, root, pathlib.Path(work))
    print(f"{'input':28} {'sample':6} {'checks':>7} {'refused':>8}")
    for (kind, size_name), (refused, count) in sorted(checks.items()):
        print(f"{kind:28} {size_name:6} {count:7} {100 * refused / count:7.1f}%")
    for (source, size_name, origin, why), count in sorted(wrongly.items(), key=str):
        print(f"right code page {source} refused ({size_name}, {origin}, {count}x): {why}")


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
