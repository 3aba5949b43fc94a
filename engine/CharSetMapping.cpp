#include "engine/CharSetMapping.h"

#include <algorithm>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <map>
#include <mutex>

namespace {

constexpr std::uint64_t HighBits = 0x8080808080808080u;

// True when the eight bytes at `in` are all ASCII.
bool AsciiWord(const unsigned char* in)
{
    std::uint64_t word;
    std::memcpy(&word, in, 8);
    return (word & HighBits) == 0;
}

// True when the eight bytes at `in`, the first of which begins a character, hold only whole characters of
// one or two bytes of UTF-8 (the last one may end on the ninth byte). Bit operations on the eight bytes as
// one word, byte k in bits 8k to 8k + 7, so that no byte is looked at by itself.
bool ShortCharactersOnly(const unsigned char* in)
{
    if (__BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__)
        return false;
    constexpr std::uint64_t Ones = 0x0101010101010101u;
    std::uint64_t word;
    std::memcpy(&word, in, 8);
    // Top bit of each byte 10xxxxxx (a second byte), 110xxxxx (a first of two), 111xxxxx (a first of more).
    const std::uint64_t second = word & ~(word << 1) & HighBits;
    const std::uint64_t firstOfTwo = word & (word << 1) & ~(word << 2) & HighBits;
    const std::uint64_t firstOfMore = word & (word << 1) & (word << 2) & HighBits;
    // 0xC0 and 0xC1 begin only overlong forms: a byte of (word & ~0x01) equal to 0xC0 is found as a zero.
    const std::uint64_t overlong = (word & ~Ones) ^ (0xC0 * Ones);
    const bool hasOverlong = ((overlong - Ones) & ~overlong & HighBits) != 0;
    // Every second byte follows a first one, whose own second byte may be the ninth.
    const std::uint64_t lastFirst = firstOfTwo >> 56;
    return firstOfMore == 0 && !hasOverlong && second == firstOfTwo << 8 &&
           (lastFirst == 0 || (in[8] & 0xC0) == 0x80);
}

// The character of one byte, `lead`, or with `twoBytes` of two, `lead` and `next`. Masks rather than a
// choice, which the compiler would make a branch, mispredicted as ASCII and letters alternate in running
// text.
unsigned ShortCharacter(unsigned lead, unsigned next, bool twoBytes)
{
    const unsigned mask = 0u - static_cast<unsigned>(twoBytes);
    return (lead & ~mask) | (((lead & 0x1F) << 6 | (next & 0x3F)) & mask);
}

// What the fast loop of Decode needs of a byte that stands in a run of characters of one or two bytes of
// UTF-8, looked up by that byte and the next read as one little-endian word: the page's byte of the
// character it begins, a ShortFormStart flag when it begins one (it is not a second byte), a
// ShortFormUnmapped flag when the page lacks that character, and a ShortFormSpecial flag when the fast loops
// leave it to DecodeCharacter: several bytes write it, or it is a mark that may compose (as
// PageBytesOfCharacters gives them).
constexpr std::uint16_t ShortFormStart = 0x100;
constexpr std::uint16_t ShortFormUnmapped = 0x2000;
constexpr std::uint16_t ShortFormSpecial = 0x4000;

const std::uint16_t* ShortForms(const std::uint16_t* pageBytes)
{
    static std::mutex lock;
    static std::map<const std::uint16_t*, std::unique_ptr<std::uint16_t[]>> tables;
    const std::lock_guard<std::mutex> guard(lock);
    std::unique_ptr<std::uint16_t[]>& table = tables[pageBytes];
    if (!table) {
        table.reset(new std::uint16_t[0x10000]);
        for (unsigned next = 0; next < 256; ++next)
            for (unsigned lead = 0; lead < 256; ++lead) {
                const std::uint16_t mapped = pageBytes[ShortCharacter(lead, next, lead >= 0x80)];
                const bool second = (lead & 0xC0) == 0x80;
                table[lead | next << 8] =
                    second ? 0
                           : static_cast<std::uint16_t>(
                                 (mapped & 0xFF) | ShortFormStart |
                                 ((mapped & UnmappedCharacter) != 0 ? ShortFormUnmapped : 0) |
                                 ((mapped & SpecialCharacter) != 0 ? ShortFormSpecial : 0));
            }
    }
    return table.get();
}

#if defined(__x86_64__)
// For each set of starts among eight bytes (bit k for byte k), the positions of those bytes in order: a
// shuffle that packs the bytes that begin characters to the front.
constexpr std::array<std::uint64_t, 256> MakePackings()
{
    std::array<std::uint64_t, 256> packings{};
    for (unsigned starts = 0; starts < 256; ++starts) {
        unsigned count = 0;
        for (unsigned k = 0; k < 8; ++k)
            if (starts & (1u << k))
                packings[starts] |= static_cast<std::uint64_t>(k) << (8 * count++);
    }
    return packings;
}
constexpr std::array<std::uint64_t, 256> Packings = MakePackings();

// Decodes runs of characters of one or two bytes of UTF-8 sixteen bytes at a time, from `in`, while at
// least 17 bytes are left (a character may end on the seventeenth): the bytes are
// checked all at once, every byte is looked up in `shortForms` as in the loop of eight, and the looked-up
// bytes that begin characters are packed together. Returns the bytes taken; `out` and `substituted` move on.
__attribute__((target("avx2"))) std::size_t DecodeShortRuns(const unsigned char* in, std::size_t length,
                                                            unsigned char*& out,
                                                            const std::uint16_t* shortForms,
                                                            std::int64_t& substituted)
{
    const __m128i topTwo = _mm_set1_epi8(static_cast<char>(0xC0));
    const __m128i second = _mm_set1_epi8(static_cast<char>(0x80));
    std::size_t i = 0;
    while (length - i >= 17) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i following = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 1));
        // 0xC2 to 0xDF begin a character of two bytes: the byte less 0xC2 is at most 0x1D.
        const __m128i offset = _mm_sub_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xC2)));
        const unsigned firsts = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(0x1D)), offset)));
        const unsigned seconds =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(bytes, topTwo), second)));
        const unsigned secondsNext = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(following, topTwo), second)));
        const unsigned ascii = ~static_cast<unsigned>(_mm_movemask_epi8(bytes)) & 0xFFFF;
        // Every byte ASCII, a first or a second, and a second byte right after each first and nowhere else,
        // nor first: a stray one may follow bytes that were no UTF-8.
        if ((ascii | firsts | seconds) != 0xFFFF || firsts != secondsNext || (seconds & 1) != 0)
            break;
        alignas(16) unsigned char mapped[16];
        unsigned flags = 0;
        unsigned special = 0;
        for (unsigned k = 0; k < 16; ++k) {
            std::uint16_t firstTwo;
            std::memcpy(&firstTwo, in + i + k, 2);
            const std::uint16_t entry = shortForms[firstTwo];
            mapped[k] = static_cast<unsigned char>(entry);
            flags += entry;
            special |= entry;
        }
        if ((special & ShortFormSpecial) != 0)
            break;
        const __m128i looked = _mm_load_si128(reinterpret_cast<const __m128i*>(mapped));
        const unsigned starts = ~seconds & 0xFFFF;
        const __m128i low =
            _mm_shuffle_epi8(looked, _mm_cvtsi64_si128(static_cast<long long>(Packings[starts & 0xFF])));
        const __m128i high = _mm_shuffle_epi8(
            looked,
            _mm_add_epi8(_mm_cvtsi64_si128(static_cast<long long>(Packings[starts >> 8])), _mm_set1_epi8(8)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), low);
        out += __builtin_popcount(starts & 0xFF);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), high);
        out += __builtin_popcount(starts >> 8);
        substituted += flags / ShortFormUnmapped;
        i += 16 + (firsts >> 15);
    }
    return i;
}
#endif

AnsiString MapString(const AnsiString& s, const TCodePagePair& pair, bool ansiToOem)
{
    TCharSetMapper mapper(pair, ansiToOem);
    AnsiString result(mapper.Map(s.data(), s.size()));
    result += mapper.Finish(false);
    return result;
}

} // namespace

TCharSetMapper::TCharSetMapper(const TCodePagePair& pair, bool ansiToOem, bool countSubstituted)
    : FPair(pair), FAnsiToOem(ansiToOem), FKind(!IsUtf8(pair)                 ? TKind::Bytes
                                                : IsUtf8Side(pair, ansiToOem) ? TKind::FromUtf8
                                                                              : TKind::ToUtf8),
      FCountSubstituted(countSubstituted)
{
    if (FKind == TKind::FromUtf8) {
        FPageBytes = PageBytesOfCharacters(pair);
        FShortForms = ShortForms(FPageBytes);
    }
    if (FKind != TKind::ToUtf8)
        return;
    // Of the page's own characters, those PageBytesOfCharacters marks special are marks that compose.
    const std::uint16_t* pageBytes = PageBytesOfCharacters(pair);
    for (std::size_t byte = 0; byte < 256; ++byte) {
        const char16_t c = pair.PageCharacters->Characters[byte];
        FUtf8Forms[byte] = Utf8Form(c);
        if ((pageBytes[c] & SpecialCharacter) != 0) {
            FMarkBytes[byte / 64] |= std::uint64_t{1} << (byte % 64);
            FComposes = true;
        }
    }
}

TCharSetMapper::TUtf8Form TCharSetMapper::Utf8Form(char16_t c)
{
    if (c < 0x80)
        return {{static_cast<unsigned char>(c)}, 1};
    if (c < 0x800)
        return {{static_cast<unsigned char>(0xC0 | c >> 6), static_cast<unsigned char>(0x80 | (c & 0x3F))},
                2};
    return {{static_cast<unsigned char>(0xE0 | c >> 12), static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F)),
             static_cast<unsigned char>(0x80 | (c & 0x3F))},
            3};
}

char* TCharSetMapper::Room(std::size_t size)
{
    if (size > FCapacity) {
        FBuffer.reset(new char[size]);
        FCapacity = size;
    }
    return FBuffer.get();
}

std::string_view TCharSetMapper::Given(char* out, std::size_t count)
{
    if (count >= 2) {
        FLastTwo[0] = out[count - 2];
        FLastTwo[1] = out[count - 1];
    } else if (count == 1) {
        FLastTwo[0] = FLastTwo[1];
        FLastTwo[1] = out[0];
    }
    FWritten += static_cast<std::int64_t>(count);
    return std::string_view(out, count);
}

std::string_view TCharSetMapper::Map(const char* piece, std::size_t length)
{
    const auto* in = reinterpret_cast<const unsigned char*>(piece);
    switch (FKind) {
    case TKind::Bytes: {
        char* out = Room(length);
        if (FAnsiToOem)
            CharToOemBuff(piece, out, length, FPair);
        else
            OemToCharBuff(piece, out, length, FPair);
        if (FCountSubstituted) {
            const TByteSet& inexact = FAnsiToOem ? FPair.AnsiToOemInexact : FPair.OemToAnsiInexact;
            for (std::size_t i = 0; i < length; ++i)
                FSubstituted += ByteSetContains(inexact, in[i]);
        }
        return Given(out, length);
    }
    case TKind::FromUtf8: {
        // One byte at most for each byte read (a form of several bytes is never longer than its character
        // in UTF-8), one for a character that the last piece began, and the character held back.
        char* out = Room(length + 1 + sizeof FHeld);
        return Given(out, Decode(in, length, reinterpret_cast<unsigned char*>(out)));
    }
    case TKind::ToUtf8: {
        // Three bytes at most for each byte, room for the last one to be stored four bytes wide, and the
        // character held back.
        char* out = Room(3 * length + 1 + sizeof FHeld);
        auto* bytes = reinterpret_cast<unsigned char*>(out);
        return Given(out, FComposes ? EncodeComposing(in, length, bytes) : Encode(in, length, bytes));
    }
    }
    return {};
}

std::string_view TCharSetMapper::Finish(bool closeLastLine)
{
    char* out = Room(sizeof FHeld + 3);
    std::memcpy(out, FHeld, FHeldCount);
    std::size_t count = FHeldCount;
    FHeldCount = 0;
    if (FPendingCount > 0) {
        out[count++] = '?';
        ++FSubstituted;
        FPendingCount = 0;
    }
    const char lastTwo[2] = {count >= 2   ? out[count - 2]
                             : count == 1 ? FLastTwo[1]
                                          : FLastTwo[0],
                             count >= 1 ? out[count - 1] : FLastTwo[1]};
    const bool endsWithLineEnd = lastTwo[0] == '\r' && lastTwo[1] == '\n';
    if (closeLastLine && FWritten + static_cast<std::int64_t>(count) > 0 && !endsWithLineEnd) {
        out[count++] = '\r';
        out[count++] = '\n';
    }
    return Given(out, count);
}

std::size_t TCharSetMapper::Encode(const unsigned char* in, std::size_t length, unsigned char* out) const
{
    unsigned char* const start = out;
    const auto encode = [this, &out](unsigned char byte) {
        const TUtf8Form& form = FUtf8Forms[byte];
        std::memcpy(out, &form, 4);
        out += form.Length;
    };
    // Eight bytes of ASCII are copied at once; eight with a letter among them are all looked up, as the
    // letters of most languages seldom leave eight bytes in a row to ASCII.
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        if (AsciiWord(in + i)) {
            std::memcpy(out, in + i, 8);
            out += 8;
            continue;
        }
        for (std::size_t k = 0; k < 8; ++k)
            encode(in[i + k]);
    }
    for (; i < length; ++i)
        encode(in[i]);
    return static_cast<std::size_t>(out - start);
}

// Where the page has combining marks that compose (1258's tones), each byte is looked at: a mark after a
// character it composes with writes their composition (NFC, as iconv writes it) over that character. The
// last character is held back, as a mark that begins the next piece may compose with it.
std::size_t TCharSetMapper::EncodeComposing(const unsigned char* in, std::size_t length, unsigned char* out)
{
    unsigned char* const start = out;
    std::memcpy(out, FHeld, FHeldCount);
    out += FHeldCount;
    FHeldCount = 0;
    std::size_t lastStart = 0;
    const std::array<char16_t, 256>& characters = FPair.PageCharacters->Characters;
    for (std::size_t i = 0; i < length; ++i) {
        const char16_t character = characters[in[i]];
        const char16_t composed = ByteSetContains(FMarkBytes, in[i]) && FLast.Character != 0
                                      ? ComposedCharacter(FLast.Character, character)
                                      : 0;
        if (composed == 0)
            lastStart = static_cast<std::size_t>(out - start);
        else
            out = start + lastStart;
        const TUtf8Form form = composed != 0 ? Utf8Form(composed) : FUtf8Forms[in[i]];
        std::memcpy(out, &form, 4);
        out += form.Length;
        FLast.Character = composed != 0 ? composed : character;
    }
    FHeldCount = static_cast<std::size_t>(out - start) - lastStart;
    std::memcpy(FHeld, start + lastStart, FHeldCount);
    return lastStart;
}

std::size_t TCharSetMapper::Decode(const unsigned char* in, std::size_t length, unsigned char* out)
{
    unsigned char* const start = out;
    // The character held back from the last piece comes first: a mark that begins this one composes with it.
    std::memcpy(out, FHeld, FHeldCount);
    out += FHeldCount;
    FHeldCount = 0;
    FLast.OutStart = 0;
    FLast.InEnd = 0;
    std::size_t i = 0;
    if (FPendingCount > 0) {
        // The character's first bytes came with the last piece: join them with the first of this one.
        unsigned char joined[8];
        std::memcpy(joined, FPending, FPendingCount);
        const std::size_t taken = std::min(4 - FPendingCount, length);
        std::memcpy(joined + FPendingCount, in, taken);
        const TDecoded decoded = DecodeCharacter(joined, FPendingCount + taken);
        if (decoded.Used == 0) {
            // Still cut short: this piece was all of it, and nothing of it is decoded.
            std::memcpy(FPending, joined, FPendingCount + taken);
            FPendingCount += taken;
        } else {
            // A start that turned out not to be UTF-8 is never shorter than the bytes kept.
            i = decoded.Used - FPendingCount;
            FPendingCount = 0;
            out = Put(decoded.Character, in, 0, i, out, start);
        }
    }
    // Only a character that begins with 0xEF can be a byte-order mark.
    if (FAtStart && FPendingCount == 0 && i < length && in[i] != 0xEF)
        FAtStart = false;
    // Locals, as the stores through `out` could otherwise change the members for all the compiler knows.
    const std::uint16_t* const pageBytes = FPageBytes;
    const std::uint16_t* const shortForms = FShortForms;
    std::int64_t substituted = 0;
    while (i < length && FPendingCount == 0) {
#if defined(__x86_64__)
        static const bool avx2 = __builtin_cpu_supports("avx2");
        if (avx2 && length - i >= 17) {
            const std::size_t taken = DecodeShortRuns(in + i, length - i, out, shortForms, substituted);
            i += taken;
            if (taken > 0)
                continue;
        }
#endif
        // Eight bytes of ASCII and two-byte characters (Latin, Greek, Cyrillic letters) at once.
        if (length - i > 8 && ShortCharactersOnly(in + i)) {
            // Every byte is looked up, a second byte's lookup being overwritten by the next character's:
            // no branch, and no position waits for the byte before it. The flags of the eight add up
            // without carrying into each other: starts in the low five bits, unmapped ones above. A
            // character left to DecodeCharacter takes the eight back.
            unsigned char* const from = out;
            unsigned flags = 0;
            unsigned special = 0;
            for (unsigned k = 0; k < 8; ++k) {
                std::uint16_t firstTwo;
                std::memcpy(&firstTwo, in + i + k, 2);
                const std::uint16_t mapped = shortForms[firstTwo];
                *out = static_cast<unsigned char>(mapped);
                out += (mapped >> 8) & 1;
                flags += (mapped >> 8) & 0x3F;
                special |= mapped;
            }
            if ((special & ShortFormSpecial) == 0) {
                substituted += flags >> 5;
                i += 8 + (in[i + 7] >= 0xC2); // a character that begins on the eighth byte ends on the ninth
                continue;
            }
            out = from;
        }
        const unsigned lead = in[i];
        const unsigned next = i + 1 < length ? in[i + 1] : 0;
        const bool twoBytes = lead - 0xC2 <= 0xDF - 0xC2 && (next & 0xC0) == 0x80;
        if (lead < 0x80 || twoBytes) {
            const std::uint16_t mapped = pageBytes[ShortCharacter(lead, next, twoBytes)];
            if ((mapped & SpecialCharacter) == 0) {
                *out++ = static_cast<unsigned char>(mapped);
                substituted += mapped >> 8;
                i += 1 + twoBytes;
                continue;
            }
        }
        const TDecoded decoded = DecodeCharacter(in + i, length - i);
        if (decoded.Used == 0) {
            FPendingCount = length - i;
            std::memcpy(FPending, in + i, FPendingCount);
            break;
        }
        out = Put(decoded.Character, in, i, i + decoded.Used, out, start);
        i += decoded.Used;
    }
    FSubstituted += substituted;
    // The last character is held back, as a mark that begins the next piece may compose with it. Decoding
    // stopped at `i`, where a character cut short by the end of the piece begins.
    const TLastCharacter last = LastBefore(in, i, out, start);
    FHeldCount = static_cast<std::size_t>(out - start) - last.OutStart;
    std::memcpy(FHeld, start + last.OutStart, FHeldCount);
    FLast = last;
    return last.OutStart;
}

// The character that ends at `inEnd` in the input of this piece, where the fast loops wrote it: one byte,
// of a character of one or two bytes of UTF-8; else the one DecodeCharacter or the last piece left.
TCharSetMapper::TLastCharacter TCharSetMapper::LastBefore(const unsigned char* in, std::size_t inEnd,
                                                          const unsigned char* out,
                                                          const unsigned char* start) const
{
    if (FLast.InEnd == inEnd)
        return FLast;
    const unsigned last = in[inEnd - 1];
    const char32_t character = last < 0x80 ? last : ShortCharacter(in[inEnd - 2], last, true);
    return {character, static_cast<std::size_t>(out - start) - 1, inEnd,
            (FPageBytes[character] & UnmappedCharacter) != 0};
}

// Writes the character that DecodeCharacter read from `in` between `inStart` and `inEnd`: a combining mark
// that composes with the character before it (NFC) writes their composition over that one.
unsigned char* TCharSetMapper::Put(char32_t character, const unsigned char* in, std::size_t inStart,
                                   std::size_t inEnd, unsigned char* out, unsigned char* start)
{
    if (character == DroppedCharacter || character == InvalidCharacter) {
        const bool invalid = character == InvalidCharacter;
        FLast = {0, static_cast<std::size_t>(out - start), inEnd, invalid};
        FSubstituted += invalid;
        if (invalid)
            *out++ = '?';
        return out;
    }
    if (character < 0x10000 && (FPageBytes[character] & SpecialCharacter) != 0) {
        const TLastCharacter before = LastBefore(in, inStart, out, start);
        if (const char16_t composed =
                before.Character != 0 ? ComposedCharacter(before.Character, character) : 0) {
            FSubstituted -= before.Substituted;
            return Write(composed, inEnd, start + before.OutStart, start);
        }
    }
    return Write(character, inEnd, out, start);
}

// Writes one character: its byte, its form of several bytes, or its look-alike or "?".
unsigned char* TCharSetMapper::Write(char32_t character, std::size_t inEnd, unsigned char* out,
                                     unsigned char* start)
{
    const std::uint16_t mapped = character < 0x10000 ? FPageBytes[character] : UnmappedCharacter | '?';
    const TPageForm* form = (mapped & SpecialCharacter) != 0 ? PageForm(FPair, character) : nullptr;
    const bool substituted = form != nullptr ? !form->Exact : (mapped & UnmappedCharacter) != 0;
    FLast = {character, static_cast<std::size_t>(out - start), inEnd, substituted};
    FSubstituted += substituted;
    if (form == nullptr) {
        *out = static_cast<unsigned char>(mapped);
        return out + 1;
    }
    std::memcpy(out, form->Bytes, form->Length);
    return out + form->Length;
}

// Decodes the character at `in`. Returns the bytes it took: those of the character, or of the longest start
// of one that is not completed (InvalidCharacter); 0 when the bytes available are the start of a character
// and end before it does.
TCharSetMapper::TDecoded TCharSetMapper::DecodeCharacter(const unsigned char* in, std::size_t available)
{
    const unsigned lead = in[0];
    std::size_t length = 1;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    char32_t character = lead;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        character = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        character = lead & 0x0F;
        // The second byte's range rules out overlong forms and surrogates.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        character = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    const bool valid = length > 1 || lead < 0x80;
    std::size_t k = 1;
    for (; valid && k < length; ++k) {
        if (k == available)
            return {0, 0};
        const unsigned byte = in[k];
        if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF))
            break;
        character = character << 6 | (byte & 0x3F);
    }
    const bool atStart = FAtStart;
    FAtStart = false;
    if (!valid || k < length)
        return {k, InvalidCharacter};
    return {k, atStart && character == 0xFEFF ? DroppedCharacter : character};
}

AnsiString AnsiToOemStr(const AnsiString& s, const TCodePagePair& pair)
{
    return MapString(s, pair, true);
}

AnsiString OemToAnsiStr(const AnsiString& s, const TCodePagePair& pair)
{
    return MapString(s, pair, false);
}
