#include "platform/runtime/CodePages.h"
#include "tests/support/CaseTables.h"
#include "tests/support/Iconv.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cwctype>
#include <optional>
#include <string>
#include <vector>

namespace {

using CaseTables::operator<<;

struct TLocaleCase
{
    const char* Locale;
    unsigned short Ansi;
    unsigned short Oem;
};

using LocalePairTest = testing::TestWithParam<TLocaleCase>;

TEST_P(LocalePairTest, PairOfTheLocale)
{
    const TLocaleCase& c = GetParam();
    const TCodePagePair& pair = CodePagePairForLocale(c.Locale);
    EXPECT_EQ(pair.Ansi, c.Ansi) << c.Locale;
    EXPECT_EQ(pair.Oem, c.Oem) << c.Locale;
}

// One locale for every language the table knows, plus the forms a locale name can take.
INSTANTIATE_TEST_SUITE_P(
    Languages, LocalePairTest,
    testing::Values(
        TLocaleCase{"ru_RU.UTF-8", 1251, 866}, TLocaleCase{"ru_RU.CP1251", 1251, 866},
        TLocaleCase{"ru", 1251, 866}, TLocaleCase{"uk_UA.UTF-8", 1251, 866},
        TLocaleCase{"be_BY.UTF-8", 1251, 866}, TLocaleCase{"bg_BG.UTF-8", 1251, 866},
        TLocaleCase{"mk_MK.UTF-8", 1251, 866}, TLocaleCase{"kk_KZ.UTF-8", 1251, 866},
        TLocaleCase{"ky_KG.UTF-8", 1251, 866}, TLocaleCase{"tt_RU.UTF-8", 1251, 866},
        TLocaleCase{"ba_RU.UTF-8", 1251, 866}, TLocaleCase{"mn_MN.UTF-8", 1251, 866},
        TLocaleCase{"tg_TJ.UTF-8", 1251, 866}, TLocaleCase{"uz_UZ.UTF-8@cyrillic", 1251, 866},
        TLocaleCase{"uz_UZ.UTF-8", 1254, 857}, TLocaleCase{"sr_RS.UTF-8", 1251, 855},
        TLocaleCase{"sr_RS.UTF-8@latin", 1250, 852}, TLocaleCase{"en_US.UTF-8", 1252, 437},
        TLocaleCase{"en", 1252, 437}, TLocaleCase{"en_IN", 1252, 437}, TLocaleCase{"en_MY.UTF-8", 1252, 437},
        TLocaleCase{"en_PH.UTF-8", 1252, 437}, TLocaleCase{"en_SG.UTF-8", 1252, 437},
        TLocaleCase{"en_ZA.UTF-8", 1252, 437}, TLocaleCase{"en_ZW.UTF-8", 1252, 437},
        TLocaleCase{"en_GB.UTF-8", 1252, 850}, TLocaleCase{"en_AU.UTF-8", 1252, 850},
        TLocaleCase{"en_CA", 1252, 850}, TLocaleCase{"af_ZA", 1252, 850}, TLocaleCase{"br_FR", 1252, 850},
        TLocaleCase{"ca_ES", 1252, 850}, TLocaleCase{"co_FR", 1252, 850}, TLocaleCase{"cy_GB", 1252, 850},
        TLocaleCase{"da_DK", 1252, 850}, TLocaleCase{"de_DE.UTF-8", 1252, 850},
        TLocaleCase{"de_AT.ISO-8859-15@euro", 1252, 850}, TLocaleCase{"es_ES", 1252, 850},
        TLocaleCase{"eu_ES", 1252, 850}, TLocaleCase{"fi_FI", 1252, 850}, TLocaleCase{"fo_FO", 1252, 850},
        TLocaleCase{"fr_FR", 1252, 850}, TLocaleCase{"fr_CA", 1252, 850}, TLocaleCase{"fy_NL", 1252, 850},
        TLocaleCase{"ga_IE", 1252, 850}, TLocaleCase{"gd_GB", 1252, 850}, TLocaleCase{"gl_ES", 1252, 850},
        TLocaleCase{"id_ID", 1252, 850}, TLocaleCase{"is_IS", 1252, 850}, TLocaleCase{"it_IT", 1252, 850},
        TLocaleCase{"lb_LU", 1252, 850}, TLocaleCase{"ms_MY", 1252, 850}, TLocaleCase{"nb_NO", 1252, 850},
        TLocaleCase{"nl_NL", 1252, 850}, TLocaleCase{"nn_NO", 1252, 850}, TLocaleCase{"no_NO", 1252, 850},
        TLocaleCase{"oc_FR", 1252, 850}, TLocaleCase{"pt_BR", 1252, 850}, TLocaleCase{"rm_CH", 1252, 850},
        TLocaleCase{"sv_SE", 1252, 850}, TLocaleCase{"bs_BA", 1250, 852}, TLocaleCase{"cs_CZ", 1250, 852},
        TLocaleCase{"dsb_DE", 1250, 852}, TLocaleCase{"hr_HR", 1250, 852}, TLocaleCase{"hsb_DE", 1250, 852},
        TLocaleCase{"hu_HU", 1250, 852}, TLocaleCase{"pl_PL.UTF-8", 1250, 852},
        TLocaleCase{"ro_RO", 1250, 852}, TLocaleCase{"sk_SK", 1250, 852}, TLocaleCase{"sl_SI", 1250, 852},
        TLocaleCase{"sq_AL", 1250, 852}, TLocaleCase{"el_GR.UTF-8", 1253, 737},
        TLocaleCase{"tr_TR.UTF-8", 1254, 857}, TLocaleCase{"az_AZ", 1254, 857},
        TLocaleCase{"he_IL.UTF-8", 1255, 862}, TLocaleCase{"iw_IL", 1255, 862},
        TLocaleCase{"ar_EG.UTF-8", 1256, 720}, TLocaleCase{"fa_IR", 1256, 720},
        TLocaleCase{"ur_PK", 1256, 720}, TLocaleCase{"et_EE", 1257, 775},
        TLocaleCase{"lt_LT.UTF-8", 1257, 775}, TLocaleCase{"lv_LV", 1257, 775},
        TLocaleCase{"vi_VN", 1258, 1258}, TLocaleCase{"th_TH.UTF-8", 874, 874},
        TLocaleCase{"RU_ru", 1251, 866}, TLocaleCase{"C", 1252, 437}, TLocaleCase{"C.UTF-8", 1252, 437},
        TLocaleCase{"POSIX", 1252, 437}, TLocaleCase{"", 1252, 437}, TLocaleCase{"ja_JP.UTF-8", 1252, 437}),
    CaseTables::CaseName());

// Sets or unsets the three variables for one test and puts them back afterwards.
class LocaleEnvironmentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : Variables) {
            const char* value = std::getenv(name);
            FSaved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override
    {
        for (std::size_t i = 0; i < Variables.size(); ++i)
            Set(Variables[i], FSaved[i] ? FSaved[i]->c_str() : nullptr);
    }
    static void Set(const char* name, const char* value)
    {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    static void SetAll(const char* lcAll, const char* lcCtype, const char* lang)
    {
        Set("LC_ALL", lcAll);
        Set("LC_CTYPE", lcCtype);
        Set("LANG", lang);
    }
    static constexpr std::array<const char*, 4> Variables = {"LC_ALL", "LC_CTYPE", "LANG", "ZQV_CODE_PAGES"};
    std::vector<std::optional<std::string>> FSaved;
};

TEST_F(LocaleEnvironmentTest, LcAllThenLcCtypeThenLang)
{
    SetAll("tr_TR.UTF-8", "el_GR.UTF-8", "ru_RU.UTF-8");
    EXPECT_EQ(CodePagePairFromEnvironment().Oem, 857);
    SetAll(nullptr, "el_GR.UTF-8", "ru_RU.UTF-8");
    EXPECT_EQ(CodePagePairFromEnvironment().Oem, 737);
    SetAll("", "", "ru_RU.UTF-8");
    EXPECT_EQ(CodePagePairFromEnvironment().Oem, 866);
    SetAll(nullptr, nullptr, nullptr);
    EXPECT_EQ(CodePagePairFromEnvironment().Oem, 437);
}

// The option wins over the variable, the variable over the locale; an empty value does not count.
TEST_F(LocaleEnvironmentTest, OptionThenVariableThenLocale)
{
    struct TPrecedenceCase
    {
        const char* Option;
        const char* Variable;
        unsigned short Ansi, Oem;
    };
    const TPrecedenceCase Cases[] = {
        {"1250/852", "1251/866", 1250, 852},
        {"", "1251/866", 1251, 866},
        {"", "", 1253, 737},
        {"", nullptr, 1253, 737},
        {"1252/850", nullptr, 1252, 850},
        {"", "UTF-8/866", 65001, 866},
        {"65001/437", "1251/866", 65001, 437},
    };
    SetAll(nullptr, nullptr, "el_GR.UTF-8");
    for (const TPrecedenceCase& c : Cases) {
        Set("ZQV_CODE_PAGES", c.Variable);
        const TCodePagePair& pair = ChooseCodePagePair(c.Option);
        EXPECT_EQ(pair.Ansi, c.Ansi) << c.Option << " " << (c.Variable ? c.Variable : "(unset)");
        EXPECT_EQ(pair.Oem, c.Oem) << c.Option << " " << (c.Variable ? c.Variable : "(unset)");
    }
}

TEST_F(LocaleEnvironmentTest, RefusedValueFromOptionOrVariableNamesTheAcceptedPairs)
{
    Set("ZQV_CODE_PAGES", "1251/437");
    try {
        ChooseCodePagePair("");
        FAIL() << "1251/437 was accepted";
    } catch (const ECodePageError& e) {
        EXPECT_EQ(e.Message(), "Unknown code pages \"1251/437\": ANSI/OEM must be one of 874/874, 1250/852, "
                               "1251/855, 1251/866, 1252/437, 1252/850, 1253/737, 1254/857, 1255/862, "
                               "1256/720, 1257/775, 1258/1258, or UTF-8/OEM with OEM one of 437, 720, 737, "
                               "775, 850, 852, 855, 857, 862, 866, 874, 1258, or ANSI/UTF-8 with ANSI one of "
                               "874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258");
    }
    // A bad variable does not matter when the option names a pair.
    EXPECT_EQ(ChooseCodePagePair("1251/866").Oem, 866);
}

TEST(CodePagePairTest, EveryPairIsAcceptedByItsNameAndNothingElse)
{
    for (const TCodePagePair& pair : CodePagePairs()) {
        const AnsiString name = std::to_string(pair.Ansi) + "/" + std::to_string(pair.Oem);
        EXPECT_EQ(&ParseCodePagePair(name), &pair) << name;
        EXPECT_EQ(FindCodePagePair(pair.Ansi, pair.Oem), &pair) << name;
    }
    for (const char* refused :
         {"",          "1251",         "1251/",      "/866",       "1251-866",   "1251/866/",
          " 1251/866", "1251/866 ",    "+1251/866",  "1251/0866x", "65537/866",  "99999999999999999999/866",
          "866/1251",  "cp1251/cp866", "UTF8/866",   "UTF-8",      "UTF-8/1251", "UTF-8/65001",
          "866/UTF-8", "UTF-8 /866",   "65001/65001"})
        EXPECT_THROW(ParseCodePagePair(refused), ECodePageError) << refused;
    EXPECT_EQ(FindCodePagePair(1251, 437), nullptr);
}

// UTF-8 pairs with every page of a pair, on the side where that page stands in its pair (and UTF-8 on the
// other), under Windows' number for UTF-8 or its name.
TEST(CodePagePairTest, Utf8WithEveryPageOnItsOwnSide)
{
    for (const TCodePagePair& pair : CodePagePairs()) {
        if (IsUtf8(pair))
            continue;
        const std::string oem = std::to_string(pair.Oem);
        const std::string ansi = std::to_string(pair.Ansi);
        const TCodePagePair* utf8Ansi = FindCodePagePair(Utf8CodePage, pair.Oem);
        const TCodePagePair* utf8Oem = FindCodePagePair(pair.Ansi, Utf8CodePage);
        ASSERT_NE(utf8Ansi, nullptr) << oem;
        ASSERT_NE(utf8Oem, nullptr) << ansi;
        EXPECT_TRUE(IsUtf8(*utf8Ansi) && IsUtf8Side(*utf8Ansi, true) && !IsUtf8Side(*utf8Ansi, false));
        EXPECT_TRUE(IsUtf8(*utf8Oem) && IsUtf8Side(*utf8Oem, false) && !IsUtf8Side(*utf8Oem, true));
        for (const std::string utf8 : {"UTF-8", "utf-8", "Utf-8", "65001"}) {
            EXPECT_EQ(&ParseCodePagePair(utf8 + "/" + oem), utf8Ansi) << utf8 << "/" << oem;
            EXPECT_EQ(&ParseCodePagePair(ansi + "/" + utf8), utf8Oem) << ansi << "/" << utf8;
        }
        EXPECT_EQ(AnsiCodePageName(*utf8Ansi), "UTF-8");
        EXPECT_EQ(OemCodePageName(*utf8Ansi), "DOS " + oem);
        EXPECT_EQ(CodePagePairText(*utf8Ansi), "UTF-8/" + oem);
        EXPECT_EQ(AnsiCodePageName(*utf8Oem), "Windows-" + ansi);
        EXPECT_EQ(OemCodePageName(*utf8Oem), "UTF-8");
        EXPECT_EQ(CodePagePairText(*utf8Oem), ansi + "/UTF-8");
        EXPECT_EQ(utf8Ansi->PageCharacters->CodePage, pair.Oem);
        EXPECT_EQ(utf8Oem->PageCharacters->CodePage, pair.Ansi);
    }
}

// iconv's names choose the pair and its direction; a page of both sides of its pairs (874, 1258) takes the
// first pair that holds the two, and a page with itself converts nothing.
TEST(CodePagePairTest, EncodingsChooseThePairAndTheDirection)
{
    struct TEncodingsCase
    {
        const char* From;
        const char* To;
        const char* Pair;
        bool AnsiToOem;
    };
    const TEncodingsCase Cases[] = {
        {"CP1251", "UTF-8", "1251/UTF-8", true},      {"utf8", "windows-1251", "1251/UTF-8", false},
        {"1251", "IBM866", "1251/866", true},         {"cp866", "MS-CYRL", "1251/866", false},
        {"UTF-8", "866", "UTF-8/866", true},          {"ibm437", "Utf-8", "UTF-8/437", false},
        {"CP874", "UTF-8", "UTF-8/874", false},       {"WINDOWS-874", "874", "874/874", true},
        {"65001", "winbaltrim", "1257/UTF-8", false}, {"MS-ANSI", "CP850", "1252/850", true},
    };
    for (const TEncodingsCase& c : Cases) {
        const TPairDirection chosen = ChooseCodePagesByEncodings(c.From, c.To);
        EXPECT_EQ(chosen.Pair, &ParseCodePagePair(c.Pair)) << c.From << " " << c.To;
        EXPECT_EQ(chosen.AnsiToOem, c.AnsiToOem) << c.From << " " << c.To;
    }
    for (const auto& [from, to] :
         {std::pair("KOI8-R", "UTF-8"), std::pair("UTF-8", "CP1251 "), std::pair("CP1251", "CP437"),
          std::pair("UTF-8", "UTF-8"), std::pair("WINDOWS-866", "UTF-8"), std::pair("IBM1251", "UTF-8"),
          std::pair("", "")})
        EXPECT_THROW(ChooseCodePagesByEncodings(from, to), ECodePageError) << from << " " << to;
}

TEST(CodePagePairTest, NamesAsUsersKnowThem)
{
    const TCodePagePair& russian = ParseCodePagePair("1251/866");
    EXPECT_EQ(AnsiCodePageName(russian), "Windows-1251");
    EXPECT_EQ(OemCodePageName(russian), "DOS 866");
}

// Every byte whose character exists in the other code page maps to that character's byte; the others
// map to "?" or to a printable character of the other code page (a look-alike) and are in `inexact`.
void ExpectTableAgreesWithIconv(const TCodePageTable& table, const TByteSet& inexact, unsigned short from,
                                unsigned short to)
{
    TIconv decoder("UTF-32LE", IconvName(from));
    TIconv encoder(IconvName(to), "UTF-32LE");
    TIconv targetDecoder("UTF-32LE", IconvName(to));
    if (!decoder.Known() || !encoder.Known()) {
        GTEST_LOG_(INFO) << "iconv does not know " << IconvName(from) << " or " << IconvName(to);
        return;
    }
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(testing::Message() << IconvName(from) << " -> " << IconvName(to) << " byte " << byte);
        const std::optional<std::string> character = decoder.Convert(std::string(1, static_cast<char>(byte)));
        const std::optional<std::string> exact = character ? encoder.Convert(*character) : std::nullopt;
        const unsigned char mapped = table[byte];
        const bool mapsExactly = exact && exact->size() == 1;
        EXPECT_EQ(ByteSetContains(inexact, static_cast<unsigned char>(byte)), !mapsExactly);
        if (mapsExactly) {
            EXPECT_EQ(mapped, static_cast<unsigned char>((*exact)[0]));
        } else if (mapped != '?') {
            const std::optional<std::string> shown =
                targetDecoder.Convert(std::string(1, static_cast<char>(mapped)));
            ASSERT_TRUE(shown && shown->size() == 4);
            const auto codePoint = static_cast<wint_t>(static_cast<unsigned char>((*shown)[0]) |
                                                       static_cast<unsigned char>((*shown)[1]) << 8);
            EXPECT_TRUE(std::iswprint(codePoint) || codePoint >= 0x80) << "code point " << codePoint;
            EXPECT_GE(codePoint, 0x20u);
        }
    }
}

TEST(CodePageTablesTest, AgreeWithTheSystemCodePageData)
{
    for (const TCodePagePair& pair : CodePagePairs()) {
        if (IsUtf8(pair))
            continue;
        if (pair.Ansi == pair.Oem) {
            for (int byte = 0; byte < 256; ++byte) {
                EXPECT_EQ(pair.AnsiToOem[byte], byte);
                EXPECT_EQ(pair.OemToAnsi[byte], byte);
            }
            EXPECT_EQ(pair.AnsiToOemInexact, TByteSet{});
            EXPECT_EQ(pair.OemToAnsiInexact, TByteSet{});
            continue;
        }
        ExpectTableAgreesWithIconv(pair.AnsiToOem, pair.AnsiToOemInexact, pair.Ansi, pair.Oem);
        ExpectTableAgreesWithIconv(pair.OemToAnsi, pair.OemToAnsiInexact, pair.Oem, pair.Ansi);
    }
}

// The model's pages: both pages of every pair are there, and each byte table maps a byte to the byte of
// the same character in the other page where it is exact; every page reads as the system's data reads it.
TEST(CodePageModelTest, HoldsThePagesOfEveryPairAsTheSystemReadsThem)
{
    for (const TCodePagePair& pair : CodePagePairs()) {
        if (IsUtf8(pair)) {
            // The single-byte side reads as its page does, where the page defines the byte.
            const bool ansiUtf8 = IsUtf8Side(pair, true);
            EXPECT_EQ(FindCodePage(ansiUtf8 ? pair.Ansi : pair.Oem), nullptr);
            const TCodePage* page = FindCodePage(ansiUtf8 ? pair.Oem : pair.Ansi);
            ASSERT_NE(page, nullptr) << CodePagePairText(pair);
            for (int byte = 0; byte < 256; ++byte)
                if (page->Characters[byte] != 0) {
                    EXPECT_EQ(pair.PageCharacters->Characters[byte], page->Characters[byte])
                        << CodePagePairText(pair) << " " << byte;
                }
            continue;
        }
        const TCodePage* ansi = FindCodePage(pair.Ansi);
        const TCodePage* oem = FindCodePage(pair.Oem);
        ASSERT_TRUE(ansi && oem) << pair.Ansi << "/" << pair.Oem;
        for (int byte = 0; byte < 256; ++byte) {
            const auto b = static_cast<unsigned char>(byte);
            if (!ByteSetContains(pair.AnsiToOemInexact, b)) {
                EXPECT_EQ(oem->Characters[pair.AnsiToOem[b]], ansi->Characters[b])
                    << pair.Ansi << " " << byte;
            }
            if (!ByteSetContains(pair.OemToAnsiInexact, b)) {
                EXPECT_EQ(ansi->Characters[pair.OemToAnsi[b]], oem->Characters[b]) << pair.Oem << " " << byte;
            }
        }
    }
    for (const TCodePage& page : CodePages()) {
        EXPECT_EQ(FindCodePage(AnsiString(page.Name)), &page);
        TIconv decoder("UTF-32LE", page.Name);
        if (!decoder.Known()) {
            GTEST_LOG_(INFO) << "iconv does not know " << page.Name;
            continue;
        }
        for (int byte = 0; byte < 256; ++byte) {
            const std::optional<std::string> character =
                decoder.Convert(std::string(1, static_cast<char>(byte)));
            // A byte the system leaves undefined, or reads as more than one character, has none here.
            const std::uint32_t expected =
                character && character->size() == 4
                    ? static_cast<std::uint32_t>(static_cast<unsigned char>((*character)[0]) |
                                                 static_cast<unsigned char>((*character)[1]) << 8)
                    : 0;
            EXPECT_EQ(page.Characters[byte], expected) << page.Name << " byte " << byte;
        }
    }
    EXPECT_EQ(FindCodePage(AnsiString("koi8-r")), FindCodePage(AnsiString("KOI8-R")));
    EXPECT_EQ(FindCodePage(AnsiString("UTF-8")), nullptr);
}

std::uint32_t CodePoint(const std::string& utf32)
{
    std::uint32_t c = 0;
    for (int k = 3; k >= 0; --k)
        c = c << 8 | static_cast<unsigned char>(utf32[k]);
    return c;
}

std::string Utf32(std::uint32_t c)
{
    std::string utf32;
    for (int k = 0; k < 4; ++k)
        utf32 += static_cast<char>(c >> 8 * k & 0xFF);
    return utf32;
}

// For UTF-8, every byte of the single-byte page of a pair stands for its character in the system's data, and
// a byte the data leaves undefined for a character of its own. The look-alikes are only for characters the
// code page lacks, and are printable characters of it.
TEST(CodePageTablesTest, Utf8PairsAgreeWithTheSystemCodePageData)
{
    for (const TCodePagePair& pair : CodePagePairs()) {
        if (!IsUtf8(pair))
            continue;
        const TPageCharacters& page = *pair.PageCharacters;
        const unsigned short number = page.CodePage;
        ASSERT_EQ(number, IsUtf8Side(pair, true) ? pair.Oem : pair.Ansi);
        const std::uint16_t* bytes = PageBytesOfCharacters(pair);
        for (int byte = 0; byte < 256; ++byte) {
            SCOPED_TRACE(testing::Message() << "page " << number << " byte " << byte);
            EXPECT_EQ(bytes[page.Characters[byte]] & ~SpecialCharacter, byte);
        }
        TIconv decoder("UTF-32LE", IconvName(number));
        TIconv encoder(IconvName(number), "UTF-32LE");
        if (!decoder.Known() || !encoder.Known()) {
            GTEST_LOG_(INFO) << "iconv does not know " << IconvName(number);
            continue;
        }
        for (int byte = 0; byte < 256; ++byte) {
            SCOPED_TRACE(testing::Message() << "page " << number << " byte " << byte);
            const std::optional<std::string> character =
                decoder.Convert(std::string(1, static_cast<char>(byte)));
            const std::uint32_t own = byte >= 0x80 && byte < 0xA0 ? byte : 0xF700 + byte;
            EXPECT_EQ(page.Characters[byte], character ? CodePoint(*character) : own);
        }
        for (std::size_t k = 0; k < page.LookAlikeCount; ++k) {
            const TLookAlike& lookAlike = page.LookAlikes[k];
            SCOPED_TRACE(testing::Message() << "page " << number << " character " << lookAlike.Character);
            if (k > 0) {
                EXPECT_LT(page.LookAlikes[k - 1].Character, lookAlike.Character);
            }
            // No byte of its own (iconv spells some letters of DOS 1258 as a letter and a combining mark).
            const std::optional<std::string> own = encoder.Convert(Utf32(lookAlike.Character));
            EXPECT_FALSE(own && own->size() == 1);
            EXPECT_EQ(bytes[lookAlike.Character], UnmappedCharacter | lookAlike.Byte);
            const std::optional<std::string> shown =
                decoder.Convert(std::string(1, static_cast<char>(lookAlike.Byte)));
            ASSERT_TRUE(shown);
            EXPECT_GE(CodePoint(*shown), 0x20u);
        }
        // A character of no code page and without a look-alike.
        EXPECT_EQ(bytes[0x4E2D], UnmappedCharacter | '?');
    }
}

// A character of an ANSI code page becomes in UTF-8's pair the OEM byte that it becomes in the ANSI code
// page's own pair: the same character, or the same look-alike or "?".
TEST(CodePageTablesTest, Utf8PairsMapTheCharactersOfAnsiCodePagesAsTheirPairsDo)
{
    for (const TCodePagePair& pair : CodePagePairs()) {
        if (IsUtf8(pair) || pair.Ansi == pair.Oem)
            continue;
        TIconv decoder("UTF-32LE", IconvName(pair.Ansi));
        if (!decoder.Known())
            continue;
        const std::uint16_t* bytes = PageBytesOfCharacters(*FindCodePagePair(Utf8CodePage, pair.Oem));
        for (int byte = 0; byte < 256; ++byte) {
            const std::optional<std::string> character =
                decoder.Convert(std::string(1, static_cast<char>(byte)));
            if (!character)
                continue;
            const std::uint16_t mapped = bytes[CodePoint(*character)];
            // Several bytes write it from UTF-8 (CodePageFormsTest).
            if ((mapped & SpecialCharacter) != 0 &&
                PageForm(*FindCodePagePair(Utf8CodePage, pair.Oem), CodePoint(*character)) != nullptr)
                continue;
            EXPECT_EQ(mapped & 0xFF, pair.AnsiToOem[byte])
                << pair.Ansi << "/" << pair.Oem << " byte " << byte;
            EXPECT_EQ((mapped & UnmappedCharacter) != 0, ByteSetContains(pair.AnsiToOemInexact, byte))
                << pair.Ansi << "/" << pair.Oem << " byte " << byte;
        }
    }
}

// A character that several bytes write from UTF-8 is written as iconv writes it where the bytes are the same
// text (1258's tone marks, 1255's points), else as ASCII that says the same ("!=" for "≠"); never in more
// bytes than UTF-8 takes, and never where the page has a byte of its own.
TEST(CodePageFormsTest, ExactAsIconvElseAsciiAndNeverLonger)
{
    for (const TCodePagePair& pair : CodePagePairs()) {
        if (!IsUtf8(pair))
            continue;
        const TPageCharacters& page = *pair.PageCharacters;
        TIconv encoder(IconvName(page.CodePage), "UTF-32LE");
        for (std::size_t k = 0; k < page.FormCount; ++k) {
            const TPageForm& form = page.Forms[k];
            SCOPED_TRACE(testing::Message() << page.CodePage << " character " << form.Character);
            EXPECT_EQ(PageForm(pair, form.Character), &form);
            EXPECT_LE(form.Length, form.Character < 0x800 ? 2 : 3);
            EXPECT_GE(form.Length, 2);
            const std::string bytes(reinterpret_cast<const char*>(form.Bytes), form.Length);
            // Of three bytes, iconv writes some with two marks of one class swapped (Ṍ as Ó and a tilde),
            // which is another text.
            if (form.Exact) {
                if (encoder.Known() && form.Length == 2) {
                    EXPECT_EQ(encoder.Convert(Utf32(form.Character)), bytes);
                }
            } else {
                for (const char c : bytes)
                    EXPECT_TRUE(c > ' ' && c < 0x7F) << c;
            }
            EXPECT_NE(PageBytesOfCharacters(pair)[form.Character] & SpecialCharacter, 0);
        }
    }
    // Negated symbols keep their negation, or become "?", and comparisons keep equality.
    const TCodePagePair& russian = *FindCodePagePair(Utf8CodePage, 866);
    ASSERT_NE(PageForm(russian, U'≠'), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(PageForm(russian, U'≠')->Bytes), 2), "!=");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(PageForm(russian, U'≤')->Bytes), 2), "<=");
    EXPECT_EQ(PageForm(russian, U'≮'), nullptr);
    EXPECT_EQ(PageBytesOfCharacters(russian)[U'≮'], UnmappedCharacter | '?');
}

// Between two single-byte pages a character the target lacks never becomes a look-alike that says
// something else: "≤≥" and negated symbols become "?".
TEST(CodePageFormsTest, BytePairsNeverChangeMeaning)
{
    const TCodePagePair& western = *FindCodePagePair(1252, 437);
    EXPECT_EQ(western.OemToAnsi[0xF3], '?'); // ≤
    EXPECT_EQ(western.OemToAnsi[0xF2], '?'); // ≥
    EXPECT_TRUE(ByteSetContains(western.OemToAnsiInexact, 0xF3));
}

// NFC's compositions: a base and a mark, also a base composed already and a mark it comes before in NFD.
TEST(CodePageFormsTest, ComposesAsNfc)
{
    EXPECT_EQ(ComposedCharacter(U'e', 0x301), U'é');
    EXPECT_EQ(ComposedCharacter(U'ê', 0x323), U'ệ');
    EXPECT_EQ(ComposedCharacter(U'и', 0x306), U'й');
    EXPECT_EQ(ComposedCharacter(U'=', 0x338), U'≠');
    EXPECT_EQ(ComposedCharacter(U'q', 0x301), 0);
    EXPECT_EQ(ComposedCharacter(U'é', 0x301), 0);
}

struct TLookAlikeCase
{
    const char* Locale;
    bool AnsiToOem;
    unsigned char From;
    unsigned char To;
};

using LookAlikeTest = testing::TestWithParam<TLookAlikeCase>;

TEST_P(LookAlikeTest, MissingCharacterBecomesALookAlike)
{
    const TLookAlikeCase& c = GetParam();
    const TCodePagePair& pair = CodePagePairForLocale(c.Locale);
    EXPECT_EQ((c.AnsiToOem ? pair.AnsiToOem : pair.OemToAnsi)[c.From], c.To);
}

INSTANTIATE_TEST_SUITE_P(Russian, LookAlikeTest,
                         testing::Values(TLookAlikeCase{"ru_RU", true, 0x93, '"'},  // left double quote
                                         TLookAlikeCase{"ru_RU", true, 0xAB, '"'},  // guillemet
                                         TLookAlikeCase{"ru_RU", true, 0x92, '\''}, // right single quote
                                         TLookAlikeCase{"ru_RU", true, 0x97, '-'},  // em dash
                                         TLookAlikeCase{"ru_RU", true, 0xA5, 0x83}, // Ghe with upturn -> Ghe
                                         TLookAlikeCase{"ru_RU", true, 0xB2, 'I'}, // Byelorussian-Ukrainian I
                                         TLookAlikeCase{"ru_RU", true, 0x88, '?'}, // euro sign
                                         TLookAlikeCase{"ru_RU", true, 0x98, '?'}, // undefined in 1251
                                         TLookAlikeCase{"ru_RU", false, 0xC4, '-'}, // light horizontal
                                         TLookAlikeCase{"ru_RU", false, 0xBA, '|'}, // double vertical
                                         TLookAlikeCase{"ru_RU", false, 0xC9, '+'}, // double down and right
                                         TLookAlikeCase{"ru_RU", false, 0xB0, '#'}, // light shade
                                         TLookAlikeCase{"en_US", true, 0xC0, 'A'},  // A grave
                                         TLookAlikeCase{"en_US", true, 0x85, '.'}),
                         CaseTables::CaseName()); // ellipsis

TEST(CodePageMappingTest, EveryByteIsMappedNulIncludedAndInPlace)
{
    const TCodePagePair& russian = CodePagePairForLocale("ru_RU.UTF-8");
    const std::string ansi("\xC0\0\xE0z\xB8", 5); // A, NUL, a, z, yo
    std::string oem(ansi.size(), 'x');
    CharToOemBuff(ansi.data(), oem.data(), ansi.size(), russian);
    EXPECT_EQ(oem, std::string("\x80\0\xA0z\xF1", 5));

    std::string inPlace = oem;
    OemToCharBuff(inPlace.data(), inPlace.data(), inPlace.size(), russian);
    EXPECT_EQ(inPlace, ansi);

    for (const TCodePagePair& pair : CodePagePairs()) {
        if (IsUtf8(pair))
            continue;
        EXPECT_EQ(pair.AnsiToOem[0], 0);
        EXPECT_EQ(pair.OemToAnsi[0], 0);
    }
}

// Long runs are mapped many bytes at a time: every byte value, at every offset from the start of a run and
// in every length of tail, must come out as the table gives it, into another buffer or in place.
TEST(CodePageMappingTest, RunsOfEveryLengthMapAsTheTableSays)
{
    std::string text;
    for (int round = 0; round < 3; ++round)
        for (unsigned b = 0; b < 256; ++b)
            text += static_cast<char>((b * 167 + round * 61) % 256);
    for (const TCodePagePair& pair : CodePagePairs()) {
        if (IsUtf8(pair))
            continue;
        for (const bool ansiToOem : {true, false}) {
            const TCodePageTable& table = ansiToOem ? pair.AnsiToOem : pair.OemToAnsi;
            for (std::size_t start = 0; start < 40; start += 13)
                for (std::size_t length = 0; length + start <= text.size(); length += length < 80 ? 1 : 97) {
                    const std::string run = text.substr(start, length);
                    std::string expected = run;
                    for (char& c : expected)
                        c = static_cast<char>(table[static_cast<unsigned char>(c)]);
                    std::string mapped(length, 'x');
                    std::string inPlace = run;
                    if (ansiToOem) {
                        CharToOemBuff(run.data(), mapped.data(), length, pair);
                        CharToOemBuff(inPlace.data(), inPlace.data(), length, pair);
                    } else {
                        OemToCharBuff(run.data(), mapped.data(), length, pair);
                        OemToCharBuff(inPlace.data(), inPlace.data(), length, pair);
                    }
                    ASSERT_EQ(mapped, expected)
                        << pair.Ansi << "/" << pair.Oem << " from " << start << ", " << length << " bytes";
                    ASSERT_EQ(inPlace, expected) << pair.Ansi << "/" << pair.Oem << " in place";
                }
        }
    }
}

} // namespace
