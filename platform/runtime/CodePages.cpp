/*
 * Finds the pair of an ANSI and an OEM code page to work with and maps bytes between the two. A
 * pair is chosen from a written option, an environment variable, a locale name or two encoding
 * names, and each of these routes ends in a search of the same pair table. The results point into
 * function-local static vectors that are filled on first use and not changed afterwards, so
 * callers keep plain references. CharToOemBuff and OemToCharBuff then map with the tables of the
 * chosen pair; a pair with UTF-8 is refused there and has PageBytesOfCharacters, PageForm and
 * ComposedCharacter instead.
 */
#include "platform/runtime/CodePages.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <strings.h>

namespace {

// The pair of a language (and, where it differs, territory or script modifier) in Windows' locale data. The
// first matching row wins; a null territory or modifier matches any.
struct TLanguageRow
{
    const char* Language;
    const char* Territory;
    const char* Modifier;
    unsigned short Ansi;
    unsigned short Oem;
};

#include "platform/runtime/CodePageTables.inc"

// Stands in when no row matches. Only its two page numbers are read, as matching runs over
// LanguageRows alone.
const TLanguageRow DefaultLanguage = {"C", nullptr, nullptr, 1252, 437};

// The names iconv gives an ANSI page beside CPnnnn and WINDOWS-nnnn.
struct TEncodingAlias
{
    unsigned short CodePage;
    const char* Name;
};
constexpr TEncodingAlias EncodingAliases[] = {{1250, "MS-EE"},    {1251, "MS-CYRL"},   {1252, "MS-ANSI"},
                                              {1253, "MS-GREEK"}, {1254, "MS-TURK"},   {1255, "MS-HEBR"},
                                              {1256, "MS-ARAB"},  {1257, "WINBALTRIM"}};

// UTF-8 is left out although it stands on the ANSI side of pairs such as UTF-8/866. A number can
// be both an ANSI and an OEM page, as 874 is, so callers that must settle on one kind ask this
// function first.
bool IsAnsiPage(unsigned short codePage)
{
    const auto& pairs = CodePagePairs();
    return std::any_of(pairs.begin(), pairs.end(), [codePage](const TCodePagePair& p) {
        return p.Ansi == codePage && codePage != Utf8CodePage;
    });
}

bool IsOemPage(unsigned short codePage)
{
    const auto& pairs = CodePagePairs();
    return std::any_of(pairs.begin(), pairs.end(), [codePage](const TCodePagePair& p) {
        return p.Oem == codePage && codePage != Utf8CodePage;
    });
}

// The code page of an encoding name, 0 for none.
unsigned short CodePageOfEncoding(const AnsiString& name)
{
    // "cp1251" is compared with the names of each page in turn and meets "CP1251" in the list of
    // 1251. The name lists are built anew on each call, which suits a choice made once but not a
    // lookup per line of text.
    for (const unsigned short codePage : EncodingCodePages()) {
        const std::vector<AnsiString> names = EncodingNames(codePage);
        if (std::any_of(names.begin(), names.end(),
                        [&name](const AnsiString& n) { return strcasecmp(n.c_str(), name.c_str()) == 0; }))
            return codePage;
    }
    return 0;
}

// "UTF-8", "Windows-1251", "DOS 866": the page as a pair's side names it.
AnsiString PageName(unsigned short codePage)
{
    return codePage == Utf8CodePage ? AnsiString("UTF-8")
           : IsAnsiPage(codePage)   ? "Windows-" + std::to_string(codePage)
                                    : "DOS " + std::to_string(codePage);
}

// The parts of a locale name, empty where the name lacks them. The codeset is not kept:
// "sr_RS.UTF-8@latin" becomes "sr", "RS" and "latin".
struct TLocaleName
{
    std::string Language;
    std::string Territory;
    std::string Modifier;
};

TLocaleName ParseLocale(const AnsiString& locale)
{
    // The minimum turns npos into the length of the name, so a missing separator simply means that
    // the part runs to the end.
    const std::size_t languageEnd = std::min(locale.find_first_of("_.@"), locale.size());
    const std::size_t at = std::min(locale.find('@'), locale.size());
    TLocaleName name;
    name.Language = locale.substr(0, languageEnd);
    // The territory ends at the first '.' or at '@', whichever comes first. In "sr_RS@latin" the
    // '_' is at 2 and the '@' at 5, which leaves 5 - 2 - 1 = 2 characters, "RS". Both ends lie
    // behind the '_', since languageEnd is the first separator of all, so the subtraction cannot
    // wrap.
    if (languageEnd < locale.size() && locale[languageEnd] == '_')
        name.Territory = locale.substr(languageEnd + 1, std::min(locale.find('.'), at) - languageEnd - 1);
    if (at < locale.size())
        name.Modifier = locale.substr(at + 1);
    // Rows are compared exactly, so they must spell the language in lower case and the territory
    // in upper case. The modifier keeps its case. The lambdas take unsigned char because tolower
    // and toupper are undefined for negative values.
    std::transform(name.Language.begin(), name.Language.end(), name.Language.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::transform(name.Territory.begin(), name.Territory.end(), name.Territory.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name;
}

bool Matches(const TLanguageRow& row, const TLocaleName& name)
{
    // A name without a territory does not match a row that asks for one. As the first match wins,
    // a row with a territory or modifier has to stand before the general row of its language, or
    // it is never reached.
    return name.Language == row.Language && (row.Territory == nullptr || name.Territory == row.Territory) &&
           (row.Modifier == nullptr || name.Modifier == row.Modifier);
}

const TCodePagePair& FindPair(unsigned short ansi, unsigned short oem)
{
    // The numbers come from the program's own language rows, not from a user, so a miss means that
    // the tables disagree. Hence a logic_error and not the ECodePageError that bad input gets.
    if (const TCodePagePair* pair = FindCodePagePair(ansi, oem))
        return *pair;
    throw std::logic_error("No tables for code pages " + std::to_string(ansi) + "/" + std::to_string(oem));
}

// A code page number of one to five digits, or UTF-8 in any case, nothing else.
bool ParseCodePage(const AnsiString& text, unsigned short& codePage)
{
    if (strcasecmp(text.c_str(), "UTF-8") == 0) {
        codePage = Utf8CodePage;
        return true;
    }
    // Five digits at most keep stoul from overflowing; 65536 to 99999 still pass here and are
    // refused by the range check below. codePage is written only on success.
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return false;
    const unsigned long value = std::stoul(text);
    if (value > 0xFFFF)
        return false;
    codePage = static_cast<unsigned short>(value);
    return true;
}

// Eight bytes are looked up before any is stored: a store into the string being mapped would otherwise
// hold up the next load.
void MapBytesOneByOne(const TCodePageTable& table, const unsigned char* in, char* destination,
                      std::size_t length)
{
    std::size_t i = 0;
    // With a length of 20, two blocks cover bytes 0 to 15 and the loop after this one maps the
    // last four.
    for (; i + 8 <= length; i += 8) {
        unsigned char mapped[8];
        for (std::size_t k = 0; k < 8; ++k)
            mapped[k] = table[in[i + k]];
        std::memcpy(destination + i, mapped, 8);
    }
    for (; i < length; ++i)
        destination[i] = static_cast<char>(table[in[i]]);
}

bool KeepsAscii(const TCodePageTable& table)
{
    for (unsigned b = 0; b < 0x80; ++b)
        if (table[b] != b)
            return false;
    return true;
}

#if defined(__x86_64__)
// 32 bytes at a time where the table keeps ASCII as it is: each row of 16 entries of the upper half is
// looked up by the low four bits of every byte at once, and kept for the bytes whose high four bits name
// that row. Some three times faster than one byte at a time, which is most of a large file's conversion.
__attribute__((target("avx2"))) void MapBytesAvx2(const TCodePageTable& table, const unsigned char* in,
                                                  char* destination, std::size_t length)
{
    // Each row is held in both 128-bit halves, because the shuffle below looks up only within its
    // own half.
    __m256i rows[8];
    for (int row = 0; row < 8; ++row)
        rows[row] = _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data() + 0x80 + 16 * row)));
    const __m256i lowBits = _mm256_set1_epi8(0x0F);
    std::size_t i = 0;
    for (; i + 32 <= length; i += 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i low = _mm256_and_si256(bytes, lowBits);
        // There is no shift of single bytes, so 16-bit units are shifted and the mask drops the
        // bits that came in from the neighbouring byte.
        const __m256i high = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), lowBits);
        // Bytes below 0x80 have high bits 0 to 7, match none of the eight rows and keep this
        // value. That is why the table must leave ASCII alone.
        __m256i mapped = bytes;
        for (int row = 0; row < 8; ++row) {
            // Byte 0xE5 has high bits 14 and low bits 5: row 6 matches, and its entry 5 is
            // table[0x80 + 96 + 5], which is table[0xE5].
            const __m256i inRow = _mm256_cmpeq_epi8(high, _mm256_set1_epi8(static_cast<char>(8 + row)));
            mapped = _mm256_blendv_epi8(mapped, _mm256_shuffle_epi8(rows[row], low), inRow);
        }
        // All 32 bytes were loaded before this store, so mapping a buffer onto itself works.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + i), mapped);
    }
    MapBytesOneByOne(table, in + i, destination + i, length - i);
}
#endif

void MapBytes(const TCodePageTable& table, const char* source, char* destination, std::size_t length)
{
    const auto* in = reinterpret_cast<const unsigned char*>(source);
#if defined(__x86_64__)
    // The processor is asked once, on the first call, and the answer kept.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    // KeepsAscii is a condition of correctness, not of speed: the vector code never reads the
    // lower half of the table. Inputs under 32 bytes would not fill one block.
    if (avx2 && length >= 32 && KeepsAscii(table))
        return MapBytesAvx2(table, in, destination, length);
#endif
    MapBytesOneByOne(table, in, destination, length);
}

void RequireBytePair(const TCodePagePair& pair)
{
    // The byte tables of a UTF-8 pair are empty, so the call has to stop before the destination is
    // touched.
    if (IsUtf8(pair))
        throw std::logic_error("UTF-8 is not mapped byte for byte");
}

} // namespace

const std::vector<TCodePage>& CodePages()
{
    static const std::vector<TCodePage> pages(std::begin(CodePageTable), std::end(CodePageTable));
    return pages;
}

const TCodePage* FindCodePage(unsigned short number)
{
    const auto& pages = CodePages();
    const auto page = std::find_if(pages.begin(), pages.end(), [number](const TCodePage& p) {
        // 0 marks a page that belongs to no pair and may stand in many entries, so a search for 0
        // must find nothing.
        return number != 0 && p.Number == number;
    });
    return page == pages.end() ? nullptr : &*page;
}

const TCodePage* FindCodePage(const AnsiString& name)
{
    const auto& pages = CodePages();
    const auto page = std::find_if(pages.begin(), pages.end(), [&name](const TCodePage& p) {
        // Only the one name in the table counts here; aliases such as "MS-CYRL" are known to
        // EncodingNames alone.
        return strcasecmp(p.Name, name.c_str()) == 0;
    });
    return page == pages.end() ? nullptr : &*page;
}

const std::vector<TCodePagePair>& CodePagePairs()
{
    // The copies keep their PageCharacters pointers, which must go on pointing into
    // PageCharacterTable: PageBytesOfCharacters derives an index from them.
    static const std::vector<TCodePagePair> pairs(std::begin(CodePagePairTable), std::end(CodePagePairTable));
    return pairs;
}

const TCodePagePair* FindCodePagePair(unsigned short ansi, unsigned short oem)
{
    const auto& pairs = CodePagePairs();
    const auto pair = std::find_if(pairs.begin(), pairs.end(), [ansi, oem](const TCodePagePair& p) {
        // The sides are not interchangeable: 1251/866 is not found as 866/1251.
        return p.Ansi == ansi && p.Oem == oem;
    });
    return pair == pairs.end() ? nullptr : &*pair;
}

const TCodePagePair& ParseCodePagePair(const AnsiString& text)
{
    const std::size_t slash = text.find('/');
    unsigned short ansi = 0;
    unsigned short oem = 0;
    // The text is split at the first slash. A second one ends up in the OEM part and fails there,
    // as it is no digit.
    if (slash != AnsiString::npos && ParseCodePage(text.substr(0, slash), ansi) &&
        ParseCodePage(text.substr(slash + 1), oem))
        if (const TCodePagePair* pair = FindCodePagePair(ansi, oem))
            return *pair;
    // A missing slash, a malformed number and an unknown pair all arrive here and get the same
    // message.
    AnsiString accepted;
    AnsiString oemWithUtf8;
    AnsiString ansiWithUtf8;
    for (const TCodePagePair& pair : CodePagePairs()) {
        // 1251/866 is listed whole, UTF-8/866 adds "866" to the OEM list, and 1251/UTF-8 adds
        // "1251" to the ANSI list.
        AnsiString& list = !IsUtf8(pair) ? accepted : IsUtf8Side(pair, true) ? oemWithUtf8 : ansiWithUtf8;
        list += (list.empty() ? "" : ", ") + (!IsUtf8(pair)            ? CodePagePairText(pair)
                                              : IsUtf8Side(pair, true) ? std::to_string(pair.Oem)
                                                                       : std::to_string(pair.Ansi));
    }
    throw ECodePageError("Unknown code pages \"" + text + "\": ANSI/OEM must be one of " + accepted +
                         ", or UTF-8/OEM with OEM one of " + oemWithUtf8 +
                         ", or ANSI/UTF-8 with ANSI one of " + ansiWithUtf8);
}

const TCodePagePair& ChooseCodePagePair(const AnsiString& option)
{
    // An option that names no pair throws; it does not fall through to the variable or the locale.
    if (!option.empty())
        return ParseCodePagePair(option);
    const char* variable = std::getenv("ZQV_CODE_PAGES");
    if (variable != nullptr && *variable != '\0')
        return ParseCodePagePair(variable);
    return CodePagePairFromEnvironment();
}

const TCodePagePair& CodePagePairForLocale(const AnsiString& locale)
{
    const TLocaleName name = ParseLocale(locale);
    const auto row = std::find_if(std::begin(LanguageRows), std::end(LanguageRows),
                                  [&name](const TLanguageRow& r) { return Matches(r, name); });
    const TLanguageRow& chosen = row == std::end(LanguageRows) ? DefaultLanguage : *row;
    return FindPair(chosen.Ansi, chosen.Oem);
}

const TCodePagePair& CodePagePairFromEnvironment()
{
    // The first variable with a value decides alone. With LC_ALL=C and LANG=ru_RU.UTF-8 the result
    // is 1252/437, as LANG is not consulted.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return CodePagePairForLocale(value);
    }
    return CodePagePairForLocale(AnsiString());
}

AnsiString AnsiCodePageName(const TCodePagePair& pair)
{
    return IsUtf8Side(pair, true) ? AnsiString("UTF-8") : "Windows-" + std::to_string(pair.Ansi);
}

AnsiString OemCodePageName(const TCodePagePair& pair)
{
    // The side decides the wording here, unlike in PageName: 874 on the OEM side is "DOS 874",
    // while PageName calls it "Windows-874".
    return IsUtf8Side(pair, false) ? AnsiString("UTF-8") : "DOS " + std::to_string(pair.Oem);
}

std::vector<unsigned short> EncodingCodePages()
{
    std::vector<unsigned short> ansi;
    std::vector<unsigned short> oem;
    for (const TCodePagePair& pair : CodePagePairs()) {
        if (pair.Ansi != Utf8CodePage && std::find(ansi.begin(), ansi.end(), pair.Ansi) == ansi.end())
            ansi.push_back(pair.Ansi);
        // A page that stands on both sides is listed once, among the ANSI pages. Pages recur from
        // pair to pair, hence the search before each insertion.
        if (pair.Oem != Utf8CodePage && !IsAnsiPage(pair.Oem) &&
            std::find(oem.begin(), oem.end(), pair.Oem) == oem.end())
            oem.push_back(pair.Oem);
    }
    std::sort(ansi.begin(), ansi.end());
    std::sort(oem.begin(), oem.end());
    std::vector<unsigned short> pages{Utf8CodePage};
    pages.insert(pages.end(), ansi.begin(), ansi.end());
    pages.insert(pages.end(), oem.begin(), oem.end());
    return pages;
}

std::vector<AnsiString> EncodingNames(unsigned short codePage)
{
    const AnsiString number = std::to_string(codePage);
    // This has to come before the checks below, since IsAnsiPage and IsOemPage both deny 65001 and
    // the result would be empty.
    if (codePage == Utf8CodePage)
        return {"UTF-8", "UTF8", number};
    const bool ansi = IsAnsiPage(codePage);
    if (!ansi && !IsOemPage(codePage))
        return {};
    // The order matters: ChooseCodePagesByEncodings shows the first name of each page in its error
    // message.
    std::vector<AnsiString> names{"CP" + number};
    if (ansi)
        names.push_back("WINDOWS-" + number);
    for (const TEncodingAlias& alias : EncodingAliases)
        if (alias.CodePage == codePage)
            names.push_back(alias.Name);
    // IBM's numbers are DOS pages' (iconv's IBM874 is not Windows' 874).
    if (!ansi)
        names.push_back("IBM" + number);
    names.push_back(number);
    return names;
}

TPairDirection ChooseCodePagesByEncodings(const AnsiString& from, const AnsiString& to)
{
    const unsigned short source = CodePageOfEncoding(from);
    const unsigned short target = CodePageOfEncoding(to);
    // The source is checked first, so when both names are unknown the message names that one.
    for (const auto& [name, codePage] : {std::pair(from, source), std::pair(to, target)})
        if (codePage == 0) {
            AnsiString known;
            for (const unsigned short page : EncodingCodePages())
                known += (known.empty() ? "" : ", ") + EncodingNames(page).front();
            throw ECodePageError("Unknown encoding \"" + name + "\": the known ones are " + known);
        }
    // Partners of the source are gathered during the search itself, ready for the message if no
    // pair fits.
    std::vector<AnsiString> partners;
    for (const TCodePagePair& pair : CodePagePairs()) {
        if (pair.Ansi == source && pair.Oem == target)
            return {&pair, true};
        // From 866 to 1251, the pair 1251/866 has the source on its OEM side, so it is used
        // backwards.
        if (pair.Oem == source && pair.Ansi == target)
            return {&pair, false};
        // For a pair without the source this value is meaningless, and the condition below
        // discards it.
        const AnsiString partner = PageName(pair.Ansi == source ? pair.Oem : pair.Ansi);
        if ((pair.Ansi == source || pair.Oem == source) &&
            std::find(partners.begin(), partners.end(), partner) == partners.end())
            partners.push_back(partner);
    }
    AnsiString list;
    for (const AnsiString& partner : partners)
        list += (list.empty() ? "" : ", ") + partner;
    throw ECodePageError("No pair converts from " + PageName(source) + " to " + PageName(target) + ": " +
                         PageName(source) + " pairs with " + list);
}

AnsiString CodePagePairText(const TCodePagePair& pair)
{
    // The spelling is one that ParseCodePagePair reads back to the same pair.
    const auto side = [&pair](bool ansiSide) {
        return IsUtf8Side(pair, ansiSide) ? AnsiString("UTF-8")
                                          : std::to_string(ansiSide ? pair.Ansi : pair.Oem);
    };
    return side(true) + "/" + side(false);
}

const std::uint16_t* PageBytesOfCharacters(const TCodePagePair& pair)
{
    if (!IsUtf8(pair))
        throw std::logic_error("Code pages " + CodePagePairText(pair) + " are not a pair with UTF-8");
    constexpr std::size_t pages = std::size(PageCharacterTable);
    static std::once_flag made[pages];
    static std::unique_ptr<std::uint16_t[]> tables[pages];
    // One table serves every pair that points to the same page entry. The subtraction is valid
    // only for pointers into PageCharacterTable.
    const std::size_t index = static_cast<std::size_t>(pair.PageCharacters - PageCharacterTable);
    // Threads that ask for the same page at once wait until its table is complete. If building it
    // throws, the flag stays unset and the next call tries again. The table remains owned here;
    // callers must not free it.
    std::call_once(made[index], [&] {
        const TPageCharacters& page = PageCharacterTable[index];
        std::unique_ptr<std::uint16_t[]> table(new std::uint16_t[0x10000]);
        // The steps that follow build on one another and must keep their order. Every entry starts
        // as 0x100 | 0x3F = 0x13F, an unmapped "?". The table ends at U+FFFF, so callers must not
        // index it with a character beyond that.
        std::fill_n(table.get(), 0x10000, static_cast<std::uint16_t>(UnmappedCharacter | '?'));
        // This assigns whole entries and would wipe out the special mark if it ran after the next
        // two loops, which only add a bit.
        for (std::size_t k = 0; k < page.LookAlikeCount; ++k)
            table[page.LookAlikes[k].Character] = UnmappedCharacter | page.LookAlikes[k].Byte;
        for (std::size_t k = 0; k < page.FormCount; ++k)
            table[page.Forms[k].Character] |= SpecialCharacter;
        for (const TComposition& composition : CompositionTable)
            table[composition.Mark] |= SpecialCharacter;
        // The page's own characters come last, so a real byte replaces any "?" and clears
        // UnmappedCharacter while the special mark survives. A combining mark with byte 0xEC goes
        // from 0x33F to 0x2EC.
        for (unsigned byte = 0; byte < 256; ++byte)
            table[page.Characters[byte]] =
                static_cast<std::uint16_t>(byte | (table[page.Characters[byte]] & SpecialCharacter));
        tables[index] = std::move(table);
    });
    return tables[index].get();
}

const TPageForm* PageForm(const TCodePagePair& pair, char32_t character)
{
    // The pair must be one with UTF-8, as PageCharacters is null for all others.
    const TPageCharacters& page = *pair.PageCharacters;
    const TPageForm* end = page.Forms + page.FormCount;
    // The search relies on the ascending order of Forms. The character stays 32 bits wide, so one
    // above U+FFFF compares as greater than every entry and is not mistaken for another.
    const TPageForm* form = std::lower_bound(page.Forms, end, character,
                                             [](const TPageForm& f, char32_t c) { return f.Character < c; });
    return form != end && form->Character == character ? form : nullptr;
}

char16_t ComposedCharacter(char32_t base, char32_t mark)
{
    const auto key = std::pair(base, mark);
    const auto* end = std::end(CompositionTable);
    // CompositionTable must be sorted by base and then by mark, the order in which std::pair
    // compares; otherwise existing compositions are missed.
    const auto* found = std::lower_bound(std::begin(CompositionTable), end, key,
                                         [](const TComposition& c, const std::pair<char32_t, char32_t>& k) {
                                             return std::pair<char32_t, char32_t>(c.Base, c.Mark) < k;
                                         });
    // lower_bound gives the first entry that is not less than the key, which may be another
    // composition, so both parts are compared again.
    return found != end && found->Base == base && found->Mark == mark ? found->Composed : 0;
}

void CharToOemBuff(const char* source, char* destination, std::size_t length, const TCodePagePair& pair)
{
    // Throws for a UTF-8 pair even when length is 0, so a wrong pair shows on the first call,
    // whatever the data.
    RequireBytePair(pair);
    MapBytes(pair.AnsiToOem, source, destination, length);
}

void OemToCharBuff(const char* source, char* destination, std::size_t length, const TCodePagePair& pair)
{
    RequireBytePair(pair);
    MapBytes(pair.OemToAnsi, source, destination, length);
}
