#include "engine/CharSetMapping.h"

#include <algorithm>
#include <cstdio>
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

#if defined(__x86_64__)
// CountInSet 32 bytes at a time: the set as two rows of 16 bytes, one for the bytes below 0x80 and one for
// the rest, each looked up by a byte's low four bits, whose bit for the byte's high four bits says whether
// it is in the set. Returns the bytes counted, which is all but fewer than 32; `count` grows.
__attribute__((target("avx2"))) std::size_t CountInSetAvx2(const TByteSet& set, const unsigned char* in,
                                                           std::size_t length, std::int64_t& count)
{
    alignas(16) unsigned char rows[2][16] = {};
    for (unsigned byte = 0; byte < 256; ++byte)
        if (ByteSetContains(set, static_cast<unsigned char>(byte)))
            rows[byte >> 7][byte & 0x0F] |= static_cast<unsigned char>(1u << (byte >> 4 & 7));
    const __m256i low =
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(rows[0])));
    const __m256i high =
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(rows[1])));
    const __m256i bits = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4,
                                          8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    const __m256i lowBits = _mm256_set1_epi8(0x0F);
    std::size_t i = 0;
    for (; i + 32 <= length; i += 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i column = _mm256_and_si256(bytes, lowBits);
        const __m256i row =
            _mm256_blendv_epi8(_mm256_shuffle_epi8(low, column), _mm256_shuffle_epi8(high, column), bytes);
        const __m256i bit = _mm256_shuffle_epi8(bits, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), lowBits));
        const __m256i inSet = _mm256_cmpeq_epi8(_mm256_and_si256(row, bit), bit);
        count += __builtin_popcount(static_cast<unsigned>(_mm256_movemask_epi8(inSet)));
    }
    return i;
}
#endif

// How many of the `length` bytes at `in` the set holds.
std::int64_t CountInSet(const TByteSet& set, const unsigned char* in, std::size_t length)
{
    std::int64_t count = 0;
    std::size_t i = 0;
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        i = CountInSetAvx2(set, in, length, count);
#endif
    for (; i < length; ++i)
        count += ByteSetContains(set, in[i]);
    return count;
}

#if defined(__x86_64__)
// For a CR LF whose CR is byte k of sixteen, the shuffle that leaves that byte out; for none (k = 16),
// the one that keeps them all.
constexpr std::array<std::array<char, 16>, 17> MakeDroppings()
{
    std::array<std::array<char, 16>, 17> droppings{};
    for (int dropped = 0; dropped <= 16; ++dropped)
        for (int k = 0; k < 16; ++k)
            droppings[dropped][k] = static_cast<char>(k < dropped ? k : k < 15 ? k + 1 : 0x80);
    return droppings;
}
constexpr std::array<std::array<char, 16>, 17> Droppings = MakeDroppings();

// JoinLineEnds 32 bytes at a time, in place, while 33 can be read (the byte after them tells whether a CR
// that ends them goes): each sixteen are stored without the CR of a CR LF among them. No branch on whether
// there is one, a toss-up in running text that costs more than the work. Returns the bytes taken; `to`
// moves on, never past the bytes taken.
__attribute__((target("avx2"))) std::size_t JoinLineEndsFast(const char* in, std::size_t length, char*& to)
{
    const __m256i carriageReturn = _mm256_set1_epi8('\r');
    const __m256i lineFeed = _mm256_set1_epi8('\n');
    char* out = to;
    std::size_t i = 0;
    for (; i + 33 <= length; i += 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 1));
        const unsigned pairs = static_cast<unsigned>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(bytes, carriageReturn), _mm256_cmpeq_epi8(next, lineFeed))));
        const unsigned low = pairs & 0xFFFF;
        const unsigned high = pairs >> 16;
        if ((low & (low - 1)) != 0 || (high & (high - 1)) != 0)
            break; // two CR LF among sixteen, as in empty lines: left to the caller
        // Byte 16 stands for none, and then all sixteen are kept.
        const unsigned lowDropped = static_cast<unsigned>(__builtin_ctz(low | 0x10000));
        const unsigned highDropped = static_cast<unsigned>(__builtin_ctz(high | 0x10000));
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(out),
            _mm_shuffle_epi8(_mm256_castsi256_si128(bytes), _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                                                Droppings[lowDropped].data()))));
        out += 15 + (lowDropped >> 4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_shuffle_epi8(_mm256_extracti128_si256(bytes, 1),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                              Droppings[highDropped].data()))));
        out += 15 + (highDropped >> 4);
    }
    to = out;
    return i;
}
#endif

// Writes the one to four bytes of `c` in UTF-8 at `out` and returns how many.
std::size_t EncodeUtf8(char32_t c, unsigned char* out)
{
    if (c < 0x80) {
        out[0] = static_cast<unsigned char>(c);
        return 1;
    }
    const std::size_t length = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    for (std::size_t k = length - 1; k > 0; --k, c >>= 6)
        out[k] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    out[0] = static_cast<unsigned char>((0xF00 >> length) | c);
    return length;
}

AnsiString MapString(const AnsiString& s, const TCodePagePair& pair, bool ansiToOem)
{
    TCharSetMapper mapper(pair, ansiToOem);
    AnsiString result(mapper.Map(s.data(), s.size()));
    result += mapper.Finish(false);
    return result;
}

} // namespace

TCharSetMapper::TCharSetMapper(const TCodePagePair& pair, bool ansiToOem, const TMappingOptions& options)
    : FPair(pair), FAnsiToOem(ansiToOem), FKind(!IsUtf8(pair)                 ? TKind::Bytes
                                                : IsUtf8Side(pair, ansiToOem) ? TKind::FromUtf8
                                                                              : TKind::ToUtf8),
      FOptions(options)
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
    TUtf8Form form{};
    form.Length = static_cast<unsigned char>(EncodeUtf8(c, form.Bytes));
    return form;
}

char* TCharSetMapper::Room(std::size_t size)
{
    if (size + 1 > FCapacity) {
        FBuffer.reset(new char[size + 1]);
        FCapacity = size + 1;
    }
    return FBuffer.get() + 1;
}

std::size_t TCharSetMapper::JoinLineEnds(char*& out, std::size_t count, bool last)
{
    const char* const in = out;
    char* to = out;
    // The held CR goes before the piece (Room left a byte for it), unless the piece begins with its LF.
    if (FHeldCarriageReturn && (count > 0 || last)) {
        FHeldCarriageReturn = false;
        if (count == 0 || *in != '\n')
            *--out = '\r';
    }
    std::size_t i = 0;
    while (i < count) {
#if defined(__x86_64__)
        static const bool avx2 = __builtin_cpu_supports("avx2");
        if (avx2)
            i += JoinLineEndsFast(in + i, count - i, to);
#endif
        const char* const cr = static_cast<const char*>(std::memchr(in + i, '\r', count - i));
        const std::size_t at = cr == nullptr ? count : static_cast<std::size_t>(cr - in);
        // Up to a CR that goes (before an LF, or held back at the end) or past one that stays.
        std::size_t kept = at - i;
        if (cr != nullptr && at + 1 == count && !last)
            FHeldCarriageReturn = true;
        else if (cr != nullptr && !(at + 1 < count && in[at + 1] == '\n'))
            ++kept;
        std::memmove(to, in + i, kept);
        to += kept;
        i = at + 1;
    }
    return static_cast<std::size_t>(to - out);
}

std::string_view TCharSetMapper::Given(char* out, std::size_t count, bool last)
{
    if (FOptions.LineEnds == TLineEnds::Lf)
        count = JoinLineEnds(out, count, last);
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
    const bool finding = FOptions.Strict && !FFirst;
    const std::int64_t substitutedBefore = FSubstituted;
    switch (FKind) {
    case TKind::Bytes: {
        char* out = Room(length);
        if (FAnsiToOem)
            CharToOemBuff(piece, out, length, FPair);
        else
            OemToCharBuff(piece, out, length, FPair);
        FSubstituted += CountInSet(FAnsiToOem ? FPair.AnsiToOemInexact : FPair.OemToAnsiInexact, in, length);
        if (finding && FSubstituted != substitutedBefore)
            FindFirstSubstitution(in, length, {});
        CountLines(piece, length);
        return Given(out, length);
    }
    case TKind::FromUtf8: {
        // One byte at most for each byte read (a form of several bytes is never longer than its character
        // in UTF-8), one for a character that the last piece began, and the character held back.
        char* out = Room(length + 1 + sizeof FHeld);
        unsigned char pending[sizeof FPending];
        const std::size_t pendingCount = FPendingCount;
        const TLastCharacter lastBefore = FLast;
        const bool atStart = FAtStart;
        if (finding)
            std::memcpy(pending, FPending, pendingCount);
        const std::size_t count = Decode(in, length, reinterpret_cast<unsigned char*>(out));
        if (finding && FSubstituted != substitutedBefore)
            FindFirstSubstitution(in, length, {pending, pendingCount, lastBefore, atStart});
        CountLines(piece, length);
        return Given(out, count);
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
        if (FOptions.Strict && !FFirst)
            FFirst = TSubstitution{FLineEndsBefore + 1, FPending[0], 0};
        FPendingCount = 0;
    }
    const char lastTwo[2] = {count >= 2   ? out[count - 2]
                             : count == 1 ? FLastTwo[1]
                                          : FLastTwo[0],
                             count >= 1 ? out[count - 1] : FLastTwo[1]};
    const bool endsWithLineEnd = lastTwo[0] == '\r' && lastTwo[1] == '\n';
    if (closeLastLine && FOptions.LineEnds == TLineEnds::CrLf &&
        FWritten + static_cast<std::int64_t>(count) > 0 && !endsWithLineEnd) {
        out[count++] = '\r';
        out[count++] = '\n';
    }
    return Given(out, count, true);
}

void TCharSetMapper::CountLines(const char* piece, std::size_t length)
{
    if (!FOptions.Strict || FFirst)
        return;
    const char* const end = piece + length;
    for (const char* at = piece; (at = static_cast<const char*>(std::memchr(at, '\n', end - at))) != nullptr;
         ++at)
        ++FLineEndsBefore;
}

void TCharSetMapper::FindFirstSubstitution(const unsigned char* in, std::size_t length,
                                           const TPieceStart& start)
{
    const auto lineAt = [&](std::size_t position) {
        const auto* at = reinterpret_cast<const char*>(in);
        return FLineEndsBefore + 1 + std::count(at, at + position, '\n');
    };
    if (FKind == TKind::Bytes) {
        const TByteSet& inexact = FAnsiToOem ? FPair.AnsiToOemInexact : FPair.OemToAnsiInexact;
        const std::size_t i = static_cast<std::size_t>(
            std::find_if(in, in + length,
                         [&](unsigned char byte) { return ByteSetContains(inexact, byte); }) -
            in);
        if (i == length)
            return;
        const TCodePage* source = FindCodePage(FAnsiToOem ? FPair.Ansi : FPair.Oem);
        FFirst = TSubstitution{lineAt(i), in[i], source != nullptr ? char32_t{source->Characters[in[i]]} : 0};
        return;
    }
    // The piece is decoded again a character at a time, from the bytes the last piece cut off and the
    // character it held back, as the mapping decoded it. A character the page lacks counts once the next
    // shows that no mark composes it into one the page has.
    std::string joined(reinterpret_cast<const char*>(start.Pending), start.PendingCount);
    joined.append(reinterpret_cast<const char*>(in), length);
    const auto* text = reinterpret_cast<const unsigned char*>(joined.data());
    const auto lineOf = [&](std::size_t at) {
        return lineAt(at < start.PendingCount ? 0 : at - start.PendingCount);
    };
    const bool atStartNow = FAtStart;
    FAtStart = start.AtStart;
    char32_t last = start.Last.Character;
    bool lastSubstituted = start.Last.Substituted;
    std::size_t lastAt = 0;
    for (std::size_t i = 0; i < joined.size();) {
        const TDecoded decoded = DecodeCharacter(text + i, joined.size() - i);
        if (decoded.Used == 0)
            break;
        const char32_t character = decoded.Character;
        const char16_t composed =
            character < 0x10000 && last != 0 && (FPageBytes[character] & SpecialCharacter) != 0
                ? ComposedCharacter(last, character)
                : 0;
        if (composed != 0) {
            last = composed;
            lastSubstituted = MappingOf(composed).Substituted;
        } else if (lastSubstituted) {
            break;
        } else if (character == InvalidCharacter) {
            FFirst = TSubstitution{lineOf(i), text[i], 0};
            break;
        } else {
            last = character == DroppedCharacter ? 0 : character;
            lastSubstituted = last != 0 && MappingOf(last).Substituted;
            lastAt = i;
        }
        i += decoded.Used;
    }
    if (!FFirst && lastSubstituted)
        FFirst = TSubstitution{lineOf(lastAt), -1, last};
    FAtStart = atStartNow;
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
    const TMapping mapping = MappingOf(character);
    FLast = {character, static_cast<std::size_t>(out - start), inEnd, mapping.Substituted};
    FSubstituted += mapping.Substituted;
    if (mapping.Form == nullptr) {
        *out = mapping.Byte;
        return out + 1;
    }
    std::memcpy(out, mapping.Form->Bytes, mapping.Form->Length);
    return out + mapping.Form->Length;
}

TCharSetMapper::TMapping TCharSetMapper::MappingOf(char32_t character) const
{
    const std::uint16_t mapped = character < 0x10000 ? FPageBytes[character] : UnmappedCharacter | '?';
    const TPageForm* form = (mapped & SpecialCharacter) != 0 ? PageForm(FPair, character) : nullptr;
    return {static_cast<unsigned char>(mapped), form,
            form != nullptr ? !form->Exact : (mapped & UnmappedCharacter) != 0};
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

AnsiString TCharSetMapper::DescribeFirstSubstitution() const
{
    const AnsiString target = FAnsiToOem ? OemCodePageName(FPair) : AnsiCodePageName(FPair);
    if (!FFirst)
        return "a character has no counterpart in " + target;
    const TSubstitution& first = *FFirst;
    char number[16];
    // The character itself in UTF-8, where it shows as a sign of its own.
    const auto shown = [&number](char32_t c) {
        std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(c));
        const AnsiString code = number;
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0xE000 && c < 0xF900))
            return code;
        unsigned char utf8[4];
        const std::size_t length = EncodeUtf8(c, utf8);
        return code + " '" + AnsiString(reinterpret_cast<const char*>(utf8), length) + "'";
    };
    const AnsiString line = " on line " + std::to_string(first.Line);
    if (first.Byte < 0)
        return "character " + shown(first.Character) + line + " has no counterpart in " + target;
    std::snprintf(number, sizeof number, "0x%02X", static_cast<unsigned>(first.Byte));
    const AnsiString byte = number;
    if (FKind != TKind::Bytes)
        return "byte " + byte + line + " is not UTF-8";
    const AnsiString source = FAnsiToOem ? AnsiCodePageName(FPair) : OemCodePageName(FPair);
    return "byte " + byte + " of " + source + " (" +
           (first.Character != 0 ? "character " + shown(first.Character) : AnsiString("undefined there")) +
           ")" + line + " has no counterpart in " + target;
}

AnsiString AnsiToOemStr(const AnsiString& s, const TCodePagePair& pair)
{
    return MapString(s, pair, true);
}

AnsiString OemToAnsiStr(const AnsiString& s, const TCodePagePair& pair)
{
    return MapString(s, pair, false);
}
