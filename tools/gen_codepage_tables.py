#!/usr/bin/env python3
"""Writes platform/runtime/CodePageTables.inc: for each ANSI/OEM code-page pair the byte tables of both
directions, made from Python's codecs, and for each page of a pair its characters, for the pairs of that
page with UTF-8 (UTF-8/866 with UTF-8 as the ANSI side, 1251/UTF-8 with UTF-8 as the OEM side); then the character of every byte of each single-byte code page that the program meets:
both pages of every pair and the encodings that an encoding detector names (KOI8-R, ISO-8859-x, Mac code
pages), which the encoding guard reads text through and file names are shown in. A pair is one line of
PAIRS; everything else follows from it.

A byte becomes the byte of the same character in the other code page. A character that the other code
page lacks becomes a close look-alike where one exists, else "?". Undefined bytes become "?"; a pair of
one code page with itself maps every byte to itself. Beside each table stands the set of its bytes that do
not map to the same character (a look-alike or "?"), as four 64-bit masks: bit b % 64 of mask b / 64.

For UTF-8, each page of a pair lists the character of every byte; a byte that the code page leaves
undefined stands for a character of its own, so that text goes to UTF-8 and back unchanged: the C1 control
of the same number for 0x80 to 0x9F (as Windows does), else the private-use character U+F700 + byte. Then
come the characters that the code page lacks and that have a look-alike in it, with the look-alike's byte:
those of the ANSI code pages, by the rules of the byte tables, and the characters of a few blocks that
text written in UTF-8 commonly holds (Latin letters with marks, typographic spaces, dashes and quotes,
box drawing). Every other character becomes "?".

Then tools/language_models.py trains the encoding guard's language models on the installed message
catalogues and writes them with the pages that read them.

Usage: tools/gen_codepage_tables.py [output [models]]
       (default: platform/runtime/CodePageTables.inc and engine/LanguageModelTables.inc)
"""

import codecs
import itertools
import pathlib
import subprocess
import sys
import unicodedata

import language_models

# (ANSI, OEM, languages) of the Windows locales: the pair of each language in Windows' locale data, a
# language written language, language_TERRITORY ("en_" for none) or language@modifier. A language with a
# territory or modifier is looked at before the language alone; C, POSIX and languages without an 8-bit
# Windows code page get 1252/437.
PAIRS = [
    (874, 874, "th"),
    (1250, 852, "sr@latin bs cs dsb hr hsb hu pl ro sk sl sq"),
    (1251, 855, "sr"),
    (1251, 866, "ru uk be bg mk kk ky tt ba mn tg uz@cyrillic"),
    (1252, 437, "en_ en_US en_IN en_MY en_PH en_SG en_ZA en_ZW"),
    (1252, 850, "en af br ca co cy da de es eu fi fo fr fy ga gd gl id is it lb ms nb nl nn no oc pt rm sv"),
    (1253, 737, "el"),
    (1254, 857, "tr az uz"),
    (1255, 862, "he iw"),
    (1256, 720, "ar fa ur"),
    (1257, 775, "et lt lv"),
    (1258, 1258, "vi"),
]

# The single-byte encodings that text is found in outside the pairs, which the encoding guard names, under
# the names encoding detectors give them; the pages of the pairs are added to them.
DETECTED = [
    "ISO-8859-1", "ISO-8859-2", "ISO-8859-3", "ISO-8859-4", "ISO-8859-5", "ISO-8859-6", "ISO-8859-7",
    "ISO-8859-8", "ISO-8859-9", "ISO-8859-10", "ISO-8859-11", "ISO-8859-13", "ISO-8859-14", "ISO-8859-15",
    "ISO-8859-16", "WINDOWS-1250", "WINDOWS-1251", "WINDOWS-1252", "WINDOWS-1253", "WINDOWS-1254",
    "WINDOWS-1255", "WINDOWS-1256", "WINDOWS-1257", "WINDOWS-1258", "KOI8-R", "KOI8-U", "IBM852", "IBM855",
    "IBM862", "IBM865", "IBM866", "CP737", "MAC-CENTRALEUROPE", "MAC-CYRILLIC", "TIS-620", "VISCII",
    "MACINTOSH", "MAC-TURKISH",
]

# Python's codec of an encoding whose name does not say it, for an encoding that is no page of a pair and
# that iconv (the system's data, which the guard was measured with) does not know.
CODECS = {"KOI8-R": "koi8_r", "KOI8-U": "koi8_u", "MAC-CENTRALEUROPE": "mac_latin2",
          "MAC-CYRILLIC": "mac_cyrillic", "TIS-620": "tis_620", "MACINTOSH": "mac_roman",
          "MAC-TURKISH": "mac_turkish"}

# The number of UTF-8 as a Windows code page.
UTF8 = 65001

# Look-alikes that Unicode decomposition does not give, each for the reason its group says. A look-alike never
# changes what the text says: a character that no look-alike renders faithfully becomes "?".
LOOK_ALIKES = {
    # Typographic quotes, primes and angle quotes are quotes still when straight.
    "\u2018": "'", "\u2019": "'", "\u201a": "'", "\u201b": "'", "\u2032": "'", "\u2039": "'", "\u203a": "'",
    "\u201c": '"', "\u201d": '"', "\u201e": '"', "\u201f": '"', "\u2033": '"', "\u00ab": '"', "\u00bb": '"',
    # Hyphens, dashes, the minus sign and the soft hyphen are typed as "-".
    "\u2010": "-", "\u2011": "-", "\u2012": "-", "\u2013": "-", "\u2014": "-", "\u2015": "-", "\u2212": "-",
    "\u00ad": "-",
    # Dots, bullets, daggers and the per-mille sign keep their place as the nearest ASCII mark.
    "\u2026": ".", "\u00b7": ".", "\u2219": ".", "\u2022": "*", "\u2020": "+", "\u2021": "+", "\u2030": "%",
    # Signs written with the letter or stroke they are drawn from, as plain text writes them.
    "\u00a6": "|", "\u00a9": "c", "\u00ae": "R", "\u00a2": "c", "\u00a5": "Y", "\u00b5": "u", "\u0192": "f",
    # "Approximately" is written "~" in plain text; the multiplication sign "x".
    "\u2248": "~", "\u00d7": "x",
    # Spacing accents, as ASCII draws them.
    "\u02dc": "~", "\u02c6": "^", "\u00b4": "'", "\u00a8": '"', "\u00af": "-", "\u00b8": ",",
    # Letters with a stroke, which Unicode does not decompose, as their letter.
    "\u00d8": "O", "\u00f8": "o", "\u00d0": "D", "\u0110": "D", "\u0111": "d", "\u0141": "L", "\u0142": "l",
    # Cyrillic letters drawn like Latin or like another Cyrillic letter.
    "\u0406": "I", "\u0456": "i", "\u0408": "J", "\u0458": "j", "\u0405": "S", "\u0455": "s",
    "\u0490": "\u0413", "\u0491": "\u0433",
    # Characters of UTF-8 text outside the ANSI code pages: fraction and division slashes, arrows as the
    # sign they point with, a hyphen bullet and a hyphenation point, reversed primes.
    "\u2044": "/", "\u2215": "/", "\u2190": "<", "\u2192": ">", "\u2191": "^", "\u2193": "v",
    "\u2043": "-", "\u2027": ".", "\u201b": "'", "\u2035": "'", "\u2036": '"',
}

# Characters that only several characters render faithfully. From UTF-8, where each of them takes two or
# three bytes, the form takes its place without making the text longer; between two single-byte pages,
# where a byte stays one byte, such a character becomes "?": "<" for "less than or equal to" would say
# something else.
MULTI_CHARACTER = {
    "\u2260": "!=",   # not equal to: "=" would say the opposite
    "\u2264": "<=",   # less than or equal to: "<" alone leaves equality out
    "\u2265": ">=",   # greater than or equal to
    "\u2026": "...",  # the ellipsis, as typed
    "\u2190": "<-",   # arrows as ASCII text draws them
    "\u2192": "->",
    "\u21d2": "=>",   # implies
    "\u2122": "TM",   # trade mark sign
}

# A negated symbol is its symbol with this overlay: dropping the overlay would turn "not less than" into
# "less than", so no look-alike comes from what it overlays.
NEGATION = "\u0338"

# The marks that NFC composes with the character before them, and the characters they compose with: ASCII,
# the Latin, Greek, Cyrillic and Arabic blocks, Latin and Greek Extended, arrows and mathematical operators
# (a negation overlay composes "=" to "≠").
COMPOSING_MARKS = [(0x0300, 0x036F), (0x0653, 0x0655)]
COMPOSED_BASES = [(0x0020, 0x007E), (0x00A0, 0x024F), (0x0370, 0x04FF), (0x0600, 0x06FF), (0x1E00, 0x1FFF),
                  (0x2190, 0x22FF)]

# The blocks whose characters UTF-8 text commonly holds beside those of the ANSI code pages: Latin-1 and
# Latin Extended-A and -B, Greek, Cyrillic, Latin Extended Additional, general punctuation, arrows and
# mathematical operators, box drawing, block elements and geometric shapes.
UNICODE_BLOCKS = [
    (0x00A0, 0x024F), (0x0370, 0x03FF), (0x0400, 0x04FF), (0x1E00, 0x1EFF), (0x2000, 0x206F),
    (0x2100, 0x214F), (0x2190, 0x21FF), (0x2200, 0x22FF), (0x2500, 0x25FF), (0xFB1D, 0xFB4F),
]


def decode(code_page, byte):
    try:
        return bytes([byte]).decode(f"cp{code_page}")
    except UnicodeDecodeError:
        return None


def encode(code_page, char):
    try:
        encoded = char.encode(f"cp{code_page}")
    except UnicodeEncodeError:
        return None
    return encoded[0] if len(encoded) == 1 else None


def drawing_look_alike(char):
    """Box-drawing lines become "-", "|" or "+"; blocks and shades become "#"."""
    name = unicodedata.name(char, "")
    if name.startswith("BOX DRAWINGS"):
        if " AND " in name:
            return "+"
        if "HORIZONTAL" in name:
            return "-"
        if "VERTICAL" in name:
            return "|"
        return "+"
    if "BLOCK" in name or "SHADE" in name or name == "BLACK SQUARE":
        return "#"
    return None


def candidates(char):
    yield char
    if char in LOOK_ALIKES:
        yield LOOK_ALIKES[char]
    decomposed = unicodedata.normalize("NFKD", char)
    if NEGATION in decomposed:
        return
    base = "".join(c for c in decomposed if not unicodedata.combining(c))
    # A spacing accent decomposes to a space and its mark: a space is no look-alike for it.
    if len(base) == 1 and (char.isspace() or not base.isspace()):
        yield base
    drawing = drawing_look_alike(char)
    if drawing:
        yield drawing


def table(source, target):
    if source == target:
        return list(range(256))
    result = []
    for byte in range(256):
        char = decode(source, byte)
        mapped = None
        if char is not None:
            mapped = next((b for b in map(lambda c: encode(target, c), candidates(char)) if b is not None), None)
        result.append(ord("?") if mapped is None else mapped)
    return result


def inexact_bytes(source, target):
    """The bytes of `source` whose character `target` lacks: undefined ones included."""
    if source == target:
        return []
    return [b for b in range(256) if (char := decode(source, b)) is None or encode(target, char) is None]


def oem_code_pages():
    return sorted({oem for _, oem, _ in PAIRS})


def ansi_code_pages():
    return sorted({ansi for ansi, _, _ in PAIRS})


def utf8_partner_pages():
    """The pages that pair with UTF-8: every page of a pair, on either side."""
    return sorted(set(oem_code_pages()) | set(ansi_code_pages()))


def page_character(code_page, byte):
    """The character of a byte for UTF-8: an undefined byte gets a character of its own."""
    char = decode(code_page, byte)
    if char is not None:
        return ord(char)
    return byte if 0x80 <= byte < 0xA0 else 0xF700 + byte


def utf8_characters(code_page):
    """The characters of the ANSI code pages and the common blocks that the code page lacks."""
    chars = {c for ansi in sorted({a for a, _, _ in PAIRS}) for b in range(0x80, 0x100)
             if (c := decode(ansi, b)) is not None}
    chars |= {chr(c) for first, last in UNICODE_BLOCKS for c in range(first, last + 1)}
    own = {page_character(code_page, b) for b in range(256)}
    return [c for c in sorted(chars) if ord(c) not in own and unicodedata.category(c) not in ("Cn", "Cc", "Mn")]


def exact_form(code_page, char):
    """The bytes of a sequence of the page's characters that is canonically equivalent to `char`, as iconv
    writes it: its NFC where that is several characters (a Hebrew letter with a point), else a composed base
    and the marks split off, fewest first (in 1258 "ệ" is "ê" and a dot below). None where there is none."""
    decomposed = unicodedata.normalize("NFD", char)
    sequences = [unicodedata.normalize("NFC", char)]
    for count in range(1, len(decomposed)):
        for removed in itertools.combinations(range(1, len(decomposed)), count):
            rest = "".join(c for i, c in enumerate(decomposed) if i not in removed)
            sequences.append(unicodedata.normalize("NFC", rest) + "".join(decomposed[i] for i in removed))
    for sequence in sequences:
        encoded = [encode(code_page, c) for c in sequence]
        if (len(sequence) > 1 and None not in encoded and
                unicodedata.normalize("NFD", sequence) == decomposed):
            return encoded
    return None


def forms(code_page):
    """(character, bytes, exact) for each character the page lacks that takes several of its bytes: a
    canonically equivalent sequence (exact), else a form of MULTI_CHARACTER; never more bytes than the
    character takes in UTF-8, so that mapping from UTF-8 never makes a text longer."""
    result = []
    for char in utf8_characters(code_page):
        room = len(char.encode("utf-8"))
        exact = exact_form(code_page, char)
        if exact is not None and len(exact) <= room:
            result.append((ord(char), exact, True))
            continue
        form = [encode(code_page, c) for c in MULTI_CHARACTER.get(char, "")]
        if form and None not in form and len(form) <= room:
            result.append((ord(char), form, False))
    return result


def compositions():
    """(base, mark, composed) for each character that NFC composes of a base and a mark, the base perhaps
    composed already ("ê" and a dot below compose to "ệ"), ordered by base and mark."""
    marks = [chr(c) for first, last in COMPOSING_MARKS for c in range(first, last + 1)]
    result = []
    for first, last in COMPOSED_BASES:
        for base in map(chr, range(first, last + 1)):
            for mark in marks:
                composed = unicodedata.normalize("NFC", base + mark)
                if len(composed) == 1 and ord(composed) < 0x10000:
                    result.append((ord(base), ord(mark), ord(composed)))
    return sorted(result)


def look_alikes(code_page):
    """(character, byte) for each character of the ANSI code pages and the common blocks that the code page
    lacks, has no form of several bytes in it, and has a look-alike there, in the order of the characters."""
    with_forms = {c for c, _, _ in forms(code_page)}
    result = []
    for char in utf8_characters(code_page):
        if ord(char) in with_forms:
            continue
        byte = next((b for b in map(lambda c: encode(code_page, c), list(candidates(char))[1:])
                     if b is not None), None)
        if byte is not None:
            result.append((ord(char), byte))
    return result


def page_name(code_page, ansi_side):
    """The name an encoding detector gives a page of a pair: "WINDOWS-1251", "IBM866", "CP737"."""
    if ansi_side or code_page in {a for a, _, _ in PAIRS}:
        return f"WINDOWS-{code_page}"
    return f"CP{code_page}" if code_page in (720, 737) else f"IBM{code_page}"


def page_characters(name, of_pair):
    """The character of each byte of the encoding, 0 where it leaves the byte undefined: for a page of a
    pair from Python's codecs, as the byte tables; for another from iconv where it knows the encoding."""
    if not of_pair:
        chars = iconv_characters(name)
        if any(chars[0x80:]):
            return chars
    number = next((name[len(p):] for p in ("WINDOWS-", "IBM", "CP") if name.startswith(p)), None)
    codec = CODECS.get(name) or (f"cp{number}" if number else name.lower().replace("iso-8859-", "iso8859_"))
    codecs.lookup(codec)
    return [ord(c) if (c := decode_codec(codec, b)) is not None else 0 for b in range(256)]


def decode_codec(codec, byte):
    try:
        char = bytes([byte]).decode(codec)
    except UnicodeDecodeError:
        return None
    return char if len(char) == 1 else None


def iconv_characters(name):
    result = []
    for byte in range(256):
        run = subprocess.run(["iconv", "-f", name, "-t", "UTF-32LE"], input=bytes([byte]), capture_output=True)
        chars = run.stdout.decode("utf-32-le") if run.returncode == 0 else ""
        result.append(ord(chars) if len(chars) == 1 else 0)
    return result


def single_byte_pages():
    """(name, Windows number or 0) of every page, pages of the pairs first."""
    pages = []
    for ansi, oem, _ in PAIRS:
        for number, ansi_side in ((ansi, True), (oem, False)):
            name = page_name(number, ansi_side)
            if all(name != n for n, _ in pages):
                pages.append((name, number))
    pages += [(name, 0) for name in DETECTED if all(name != n for n, _ in pages)]
    return pages


def language_rows():
    """(language, territory or None, modifier or None, ANSI, OEM), the specific ones first."""
    rows = []
    for ansi, oem, languages in PAIRS:
        for token in languages.split():
            language, _, modifier = token.partition("@")
            language, underscore, territory = language.partition("_")
            rows.append((language, territory if underscore else None, modifier or None, ansi, oem))
    return sorted(rows, key=lambda row: row[1] is None and row[2] is None)


def c_string(text):
    return "nullptr" if text is None else f'"{text}"'


def format_byte_set(byte_values, indent):
    masks = [0, 0, 0, 0]
    for b in byte_values:
        masks[b // 64] |= 1 << (b % 64)
    return indent + "{{" + ", ".join(f"0x{m:016X}" for m in masks) + "}},"


def format_table(values, indent):
    rows = []
    for start in range(0, 256, 16):
        rows.append(indent + ", ".join(f"0x{v:02X}" for v in values[start:start + 16]) + ",")
    return "\n".join(rows)


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    output = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "platform/runtime/CodePageTables.inc"
    lines = [
        "// Generated by tools/gen_codepage_tables.py from Python's codecs and iconv. Do not edit.",
        "// Each entry: ANSI code page, OEM code page, ANSI-to-OEM table, OEM-to-ANSI table, then the bytes",
        "// of each direction that become a look-alike or \"?\"; a pair of UTF-8 with a single-byte page has",
        "// no byte tables, but the characters of that page and its look-alikes.",
        "",
    ]
    for page in utf8_partner_pages():
        entries = [f"{{0x{c:04X}, 0x{b:02X}}}" for c, b in look_alikes(page)]
        lines.append(f"const TLookAlike Page{page}LookAlikes[] = {{")
        lines += ["    " + ", ".join(entries[i:i + 7]) + "," for i in range(0, len(entries), 7)]
        lines.append("};")
        entries = [f"{{0x{c:04X}, {len(b)}, {{{', '.join(f'0x{x:02X}' for x in b)}}}, {'true' if exact else 'false'}}}"
                   for c, b, exact in forms(page)]
        lines.append(f"const TPageForm Page{page}Forms[] = {{")
        lines += ["    " + ", ".join(entries[i:i + 3]) + "," for i in range(0, len(entries), 3)]
        lines.append("};")
    lines.append("")
    entries = [f"{{0x{b:04X}, 0x{m:04X}, 0x{c:04X}}}" for b, m, c in compositions()]
    lines.append("const TComposition CompositionTable[] = {")
    lines += ["    " + ", ".join(entries[i:i + 5]) + "," for i in range(0, len(entries), 5)]
    lines.append("};")
    lines.append("")
    lines.append("const TPageCharacters PageCharacterTable[] = {")
    for page in utf8_partner_pages():
        lines.append(f"    {{{page},")
        lines.append("     {{")
        chars = [page_character(page, b) for b in range(256)]
        for start in range(0, 256, 12):
            lines.append("         " + ", ".join(f"0x{c:04X}" for c in chars[start:start + 12]) + ",")
        lines.append("     }},")
        lines.append(f"     Page{page}LookAlikes, std::size(Page{page}LookAlikes), Page{page}Forms,")
        lines.append(f"     std::size(Page{page}Forms)}},")
    lines.append("};")
    lines.append("")
    lines.append("const TCodePagePair CodePagePairTable[] = {")
    for ansi, oem, _ in PAIRS:
        lines.append(f"    {{{ansi}, {oem},")
        lines.append("     {{")
        lines.append(format_table(table(ansi, oem), "         "))
        lines.append("     }},")
        lines.append("     {{")
        lines.append(format_table(table(oem, ansi), "         "))
        lines.append("     }},")
        lines.append(format_byte_set(inexact_bytes(ansi, oem), "     "))
        lines.append(format_byte_set(inexact_bytes(oem, ansi), "     "))
        lines.append("     nullptr},")
    partners = utf8_partner_pages()
    for oem in oem_code_pages():
        lines.append(f"    {{{UTF8}, {oem}, {{}}, {{}}, {{}}, {{}}, &PageCharacterTable[{partners.index(oem)}]}},")
    for ansi in ansi_code_pages():
        lines.append(f"    {{{ansi}, {UTF8}, {{}}, {{}}, {{}}, {{}}, &PageCharacterTable[{partners.index(ansi)}]}},")
    lines.append("};")
    lines.append("")
    lines.append("const TLanguageRow LanguageRows[] = {")
    for language, territory, modifier, ansi, oem in language_rows():
        lines.append(f"    {{{c_string(language)}, {c_string(territory)}, {c_string(modifier)}, {ansi}, {oem}}},")
    lines.append("};")
    lines.append("")
    lines.append("const TCodePage CodePageTable[] = {")
    pages = []
    for name, number in single_byte_pages():
        lines.append(f'    {{"{name}", {number},')
        lines.append("     {{")
        chars = page_characters(name, number != 0)
        pages.append((name, chars))
        for start in range(0, 256, 12):
            lines.append("         " + ", ".join(f"0x{c:04X}" for c in chars[start:start + 12]) + ",")
        lines.append("     }}},")
    lines.append("};")
    output.write_text("\n".join(lines) + "\n", encoding="ascii")
    models = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else root / "engine/LanguageModelTables.inc"
    language_models.write(models, pages)


if __name__ == "__main__":
    main()
