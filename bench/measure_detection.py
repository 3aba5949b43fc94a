#!/usr/bin/env python3
"""Measures how well uchardet and enca recognise the code page of real text.

The text is the translations in the message catalogues (.mo) installed under /usr/share/locale: for each
language, each catalogue's messages (msgunfmt) form one sample, in UTF-8 as installed and re-encoded with
iconv into the language's ANSI and OEM code pages. Each library is asked for the encoding of each sample,
whole (up to 64 KiB) and of its first 1 KiB, through its C interface (libuchardet, libenca).

Per encoding and sample size: "exact", the share of samples named with their true encoding; "refused", the
share that a guard taking every answer at its word would wrongly refuse to convert as the source of a
conversion (taken for UTF-8 or for the other code page of the pair); "guard", the same for the converter's
guard, which lets ASCII through, takes other well-formed UTF-8 for UTF-8 whatever the answer, and believes an
answer of the other code page only where uchardet can name the sample's own code page too; and "caught", the
share the converter's guard refuses when the sample is the target of the conversion (already converted). A
sample in a code page with two partners (1252 with 437 and with 850) counts once per pair.

Usage: bash scripts/install-deps.sh gettext libenca0 && bench/measure_detection.py [LOCALE_DIR]
"""

import codecs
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
# The code pages the converter's guard trusts uchardet to tell apart (converter/EncodingGuess.cpp).
RECOGNISED = {852, 866, 1250, 1251, 1252, 1253, 1255, 1256, 1257, 1258}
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


def well_formed_utf8(data, cut_short):
    """True for well-formed UTF-8; a sequence cut off at the end of a sample cut short counts too."""
    try:
        codecs.getincrementaldecoder("utf-8")().decode(data, final=not cut_short)
    except UnicodeDecodeError:
        return False
    return True


def reencode(text, code_page):
    return subprocess.run(["iconv", "-c", "-f", "UTF-8", "-t", f"CP{code_page}"], input=text.encode(),
                          capture_output=True).stdout


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "/usr/share/locale")
    detectors = [Uchardet(), Enca()]
    # (detector, size, encoding) -> [exact, refused, samples]
    # (detector, size, encoding) -> [exact, samples] and [refused, guard, caught, conversions]
    exacts = collections.defaultdict(lambda: [0, 0])
    guards = collections.defaultdict(lambda: [0, 0, 0, 0])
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
                            entry = guards[key]
                            entry[0] += utf8 or as_other
                            sample = data[:size]
                            guard_utf8 = not sample.isascii() and well_formed_utf8(sample, len(data) > size)
                            entry[1] += guard_utf8 or (as_other and encoding in RECOGNISED)
                            entry[2] += exact and other in RECOGNISED
                            entry[3] += 1

    print(f"{'library':9} {'sample':6} {'encoding':8} {'samples':>7} {'exact':>7} {'refused':>7} {'guard':>7} "
          f"{'caught':>7}  commonest wrong answers")
    for key in sorted(exacts, key=str):
        (name, size_name, encoding), (exact, count) = key, exacts[key]
        refused, guard, caught, conversions = guards[key]
        shares = "".join(f" {100 * n / conversions:6.1f}%" if conversions else "       -"
                         for n in (refused, guard, caught))
        wrong = ", ".join(f"{g} {n}" for g, n in confusions[key].most_common(3))
        print(f"{name:9} {size_name:6} {str(encoding):8} {count:7} {100 * exact / count:6.1f}%{shares}  {wrong}")

if __name__ == "__main__":
    main()
