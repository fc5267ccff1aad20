// The encoding table, the name lookups with ICU's alias scan, and the size
// helpers of EncodingInfo.
#include "Support/EncodingInfo.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/ICU/ICUUtils.h"

#include <gtest/gtest.h>

#include <unicode/ucnv.h>

#include <cctype>
#include <cstdint>
#include <limits>
#include <set>
#include <string>

using namespace Tavro::Support;

namespace
{

std::string KeyOf(const ErrorException& in_exception)
{
    return in_exception.GetMessageKeyOrText().GetAsUTF8();
}

// Runs in_call and returns the key of the ErrorException it raises ("" if none).
template <typename Call>
std::string RaisedKey(Call in_call)
{
    try
    {
        in_call();
    }
    catch (const ErrorException& e)
    {
        return KeyOf(e);
    }
    return std::string();
}

std::string Upper(std::string in_text)
{
    for (char& c : in_text)
    {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return in_text;
}

} // namespace

TEST(EncodingTable, NameMapHoldsEveryAcceptedNameOnceInUpperCase)
{
    const ICUUtils::EncodingNameMap& names = ICUUtils::s_encodingNameToEnumMap;
    EXPECT_EQ(153u, names.size());
    EXPECT_EQ(153u, ICUUtils::InitializeEncodingMap().size());

    std::set<EncodingType> valuesSeen;
    for (const auto& entry : names)
    {
        EXPECT_EQ(Upper(entry.first), entry.first);
        EXPECT_GE(entry.second, ENC_UTF_8);
        EXPECT_LE(entry.second, ENC_MAX);
        valuesSeen.insert(entry.second);
    }
    EXPECT_EQ(141u, valuesSeen.size()) << "every encoding has at least one accepted name";
}

TEST(EncodingTable, EnumeratorsAreNamedAfterTheirFirstAcceptedName)
{
    EXPECT_EQ(140, ENC_MAX);
    EXPECT_EQ(-1, ENC_INVALID);
    // Spot checks across the table; the whole table's shape is checked above
    // and by the converter names below.
    const struct
    {
        EncodingType value;
        int number;
        const char* converter;
    } cases[] = {
        {ENC_UTF_8, 0, "UTF-8"},
        {ENC_UTF_32BE, 4, "UTF-32BE"},
        {ENC_LATIN1, 5, "latin1"},
        {ENC_ISO_2022_JP_1, 17, "ISO_2022,locale=ja,version=1"},
        {ENC_ISO_646_IRV, 20, "ISO_646.irv:1991"},
        {ENC_WINDOWS_31J, 37, "Windows-31J"},
        {ENC_TIS_620, 90, "windows-874"},
        {ENC_IBM_1363, 112, "ibm-1363_P11B-1998"},
        {ENC_TD_KANJIEUC_0U, 119, "td_kanjieuc_0u"},
        {ENC_TD_TCHINESE950_8R0, 139, "td_tchinese950_8r0"},
        {ENC_CESU_8, 140, "CESU-8"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.number, static_cast<int>(c.value));
        EXPECT_STREQ(c.converter, ICUUtils::GetEncoding(c.value));
        EXPECT_STREQ(c.converter, EncodingInfo::GetEncodingName(c.value));
        EXPECT_STREQ(c.converter, ICUUtils::s_encodings[c.value]);
    }
}

TEST(EncodingTable, EveryConverterNameOpensInIcuExceptTheVendorOnes)
{
    // ICU 72 has no converters for the vendor "td_" encodings (119 to 139);
    // every other name must open, or conversions in that encoding fail.
    for (int value = 0; value <= ENC_MAX; ++value)
    {
        const char* name = ICUUtils::GetEncoding(static_cast<EncodingType>(value));
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open(name, &status);
        const bool opened = converter && U_SUCCESS(status);
        ucnv_close(converter);
        const bool vendor = value >= ENC_TD_KANJIEUC_0U && value <= ENC_TD_TCHINESE950_8R0;
        EXPECT_EQ(!vendor, opened) << value << " " << name;
    }
}

TEST(EncodingTable, FactsPerEncoding)
{
    for (int value = 0; value <= ENC_MAX; ++value)
    {
        const EncodingType e = static_cast<EncodingType>(value);
        const int unit = EncodingInfo::GetNumBytesInCodeUnit(e);
        const int expectedUnit = (e == ENC_UTF_16LE || e == ENC_UTF_16BE) ? 2
            : (e == ENC_UTF_32LE || e == ENC_UTF_32BE)                    ? 4
                                                                          : 1;
        EXPECT_EQ(expectedUnit, unit) << value;
        EXPECT_EQ(unit * EncodingInfo::GetMaxCodeUnitsInCodePoint(e), EncodingInfo::GetMaxBytesInCodePoint(e))
            << value;
        EXPECT_LE(EncodingInfo::GetMaxBytesInCodePoint(e), 8) << value;
    }

    // Rows that differ from their neighbours are part of the contract.
    EXPECT_EQ(2, EncodingInfo::GetMaxCodeUnitsInCodePoint(ENC_ISO_8859_10));
    EXPECT_EQ(1, EncodingInfo::GetMaxCodeUnitsInCodePoint(ENC_ISO_8859_9));
    for (EncodingType notAscii : {ENC_CP1253, ENC_KOI8_R, ENC_IBM862, ENC_IBM868, ENC_UTF_16LE, ENC_IBM037})
    {
        EXPECT_FALSE(EncodingInfo::IsAsciiCompatible(notAscii)) << notAscii;
    }
    for (EncodingType ascii : {ENC_CESU_8, ENC_UTF_8, ENC_CP1252, ENC_CP1254, ENC_IBM_5354, ENC_HP_ROMAN8})
    {
        EXPECT_TRUE(EncodingInfo::IsAsciiCompatible(ascii)) << ascii;
    }

    // Max bytes per code point, from the documented examples.
    const struct
    {
        EncodingType e;
        int bytes;
    } maxBytes[] = {
        {ENC_UTF_8, 4}, {ENC_UTF_16LE, 4}, {ENC_UTF_32BE, 4}, {ENC_CESU_8, 6},
        {ENC_ISO_2022_JP, 6}, {ENC_ISO_2022_JP_1, 6}, {ENC_ISO_2022_JP_2, 6},
        {ENC_ISO_2022_KR, 8}, {ENC_ISO_2022_CN, 8}, {ENC_ISO_2022_CN_EXT, 8},
        {ENC_LATIN1, 1}, {ENC_EUC_JP, 3}, {ENC_HZ_GB_2312, 4},
    };
    for (const auto& c : maxBytes)
    {
        EXPECT_EQ(c.bytes, EncodingInfo::GetMaxBytesInCodePoint(c.e)) << c.e;
    }
}

TEST(EncodingTable, ValuesOutsideTheTableGetDefaults)
{
    for (EncodingType outside : {ENC_INVALID, static_cast<EncodingType>(141), static_cast<EncodingType>(-7)})
    {
        EXPECT_EQ(1, EncodingInfo::GetNumBytesInCodeUnit(outside));
        EXPECT_EQ(2, EncodingInfo::GetMaxCodeUnitsInCodePoint(outside));
        EXPECT_EQ(2, EncodingInfo::GetMaxBytesInCodePoint(outside));
        EXPECT_FALSE(EncodingInfo::IsAsciiCompatible(outside));
    }
}

TEST(EncodingTableDeathTest, ConverterNameOfAnInvalidValueIsAProgrammingError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(ICUUtils::GetEncoding(static_cast<EncodingType>(141)), "ENC_MAX >= in_encType");
    EXPECT_DEATH(EncodingInfo::GetEncodingName(ENC_INVALID), "Assertion Failed");
}

TEST(EncodingNames, LookupsIgnoreLetterCase)
{
    const struct
    {
        const char* name;
        EncodingType expected;
    } cases[] = {
        {"UTF-8", ENC_UTF_8},
        {"utf-8", ENC_UTF_8},
        {"Utf-8", ENC_UTF_8},
        {"SJIS", ENC_SHIFT_JIS},
        {"sjis", ENC_SHIFT_JIS},
        {"Shift-JIS", ENC_SHIFT_JIS},
        {"windows-949", ENC_WINDOWS_949},
        {"WINDOWS-949-2000", ENC_WINDOWS_949},
        {"ISO_2022,locale=ja,version=1", ENC_ISO_2022_JP_1},
        {"jis_encoding", ENC_ISO_2022_JP_1},
        {"windows-874", ENC_TIS_620},
        {"cesu-8", ENC_CESU_8},
        {"td_latin1_0a", ENC_TD_LATIN1_0A},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.expected, ICUUtils::GetEncodingEnum_Internal(c.name)) << c.name;
        EXPECT_EQ(c.expected, ICUUtils::GetEncodingEnum(c.name)) << c.name;
    }
    EXPECT_EQ(ENC_INVALID, ICUUtils::GetEncodingEnum_Internal("utf8"));
    EXPECT_EQ(ENC_INVALID, ICUUtils::GetEncodingEnum_Internal(""));
}

namespace
{

// ICU's name for the converter a name denotes (its first alias).
std::string IcuConverterOf(const char* in_name)
{
    UErrorCode status = U_ZERO_ERROR;
    const char* name = ucnv_getAlias(in_name, 0, &status);
    return (U_SUCCESS(status) && name) ? name : "";
}

} // namespace

TEST(EncodingNames, IcuAliasesResolveThroughTheScan)
{
    // None of these is a key of the table; ICU knows each as another name of
    // a listed converter.
    const struct
    {
        const char* name;
        EncodingType expected;
    } unambiguous[] = {
        {"utf8", ENC_UTF_8},
        {"ISO-8859-1", ENC_LATIN1},
        {"ANSI_X3.4-1968", ENC_US_ASCII},
        {"ibm-1208", ENC_UTF_8},
        {"koi8", ENC_KOI8_R},
    };
    for (const auto& c : unambiguous)
    {
        ASSERT_EQ(ENC_INVALID, ICUUtils::GetEncodingEnum_Internal(c.name)) << c.name << " is a direct key";
        EXPECT_EQ(c.expected, ICUUtils::GetEncodingEnum(c.name)) << c.name;
    }

    // Where several rows name the same ICU converter (cp1252 and ibm-5348,
    // SJIS and Windows-31J), the first of ICU's aliases that is a key wins;
    // whichever it is, it names the same converter as the given name.
    for (const char* name : {"windows-1252", "csShiftJIS", "MS_Kanji", "x-sjis", "csISOLatin2", "cp367"})
    {
        ASSERT_EQ(ENC_INVALID, ICUUtils::GetEncodingEnum_Internal(name)) << name << " is a direct key";
        const EncodingType found = ICUUtils::GetEncodingEnum(name);
        EXPECT_EQ(IcuConverterOf(name), IcuConverterOf(ICUUtils::GetEncoding(found))) << name;
    }
}

TEST(EncodingNames, UnknownNamesRaiseEncodingNotRecog)
{
    for (const char* name : {"no-such-encoding", "", "UTF-9", "td_unknown"})
    {
        try
        {
            ICUUtils::GetEncodingEnum(name);
            ADD_FAILURE() << name << " resolved";
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ("EncodingNotRecog", KeyOf(e)) << name;
            EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetStateKey());
            EXPECT_EQ(3, e.GetComponentId());
        }
    }
}

TEST(EncodingNames, DefaultAnsiEncodingIsTheEncodingOfIcusDefaultConverter)
{
    const EncodingType ansi = ICUUtils::GetDefaultAnsiEncoding();
    EXPECT_EQ(ICUUtils::GetEncodingEnum(ucnv_getDefaultName()), ansi);
    EXPECT_NE(ENC_INVALID, ansi);
}

TEST(EncodingSizes, MaxBytesAfterConversion)
{
    constexpr uint64_t MAX = std::numeric_limits<uint64_t>::max();
    const struct
    {
        uint64_t count;
        EncodingType source;
        EncodingType target;
        uint64_t expected;
    } cases[] = {
        {10, ENC_UTF_16LE, ENC_UTF_8, 20},
        {7, ENC_UTF_8, ENC_UTF_16LE, 28},
        {5, ENC_LATIN1, ENC_UTF_32LE, 20},
        {12345, ENC_CP1252, ENC_CP1252, 12345},
        {MAX, ENC_UTF_8, ENC_UTF_8, MAX},
        {0, ENC_LATIN1, ENC_UTF_8, 0},
        {3, ENC_UTF_32LE, ENC_LATIN1, 1},   // 3 * 1/4 rounds up
        {6, ENC_UTF_32LE, ENC_UTF_16BE, 6}, // 6 * 4/4
        {uint64_t(1) << 63, ENC_LATIN1, ENC_UTF_8, MAX},
        {uint64_t(1) << 62, ENC_LATIN1, ENC_UTF_8, MAX}, // exactly 2^64: does not fit
        {(uint64_t(1) << 62) - 4096, ENC_LATIN1, ENC_UTF_8, MAX - 16383},
        {MAX, ENC_UTF_32LE, ENC_LATIN1, uint64_t(1) << 62}, // ratio 1/4
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.expected, EncodingInfo::GetMaxBytesAfterConversion(c.count, c.source, c.target))
            << c.count << " " << c.source << " -> " << c.target;
    }
}

TEST(EncodingSizes, NullTerminatedStringLength)
{
    EXPECT_EQ(3, EncodingInfo::GetNullTerminatedStringLength("abc", ENC_UTF_8));
    EXPECT_EQ(0, EncodingInfo::GetNullTerminatedStringLength("", ENC_LATIN1));
    // A single-byte encoding stops at the first zero byte.
    EXPECT_EQ(2, EncodingInfo::GetNullTerminatedStringLength("ab\0cd", ENC_CP1252));

    const char16_t utf16[] = {u'a', u'b', 0, u'c', 0};
    EXPECT_EQ(4, EncodingInfo::GetNullTerminatedStringLength(utf16, ENC_UTF_16LE));
    // In UTF-16 a zero byte inside a unit does not end the text.
    const char16_t highByteZero[] = {0x0100, 0x4100, 0};
    EXPECT_EQ(4, EncodingInfo::GetNullTerminatedStringLength(highByteZero, ENC_UTF_16LE));

    EXPECT_EQ(8, EncodingInfo::GetNullTerminatedStringLength(L"ab", ENC_UTF_32LE));

    // Big-endian text: the terminator is a whole zero unit.
    const unsigned char utf16be[] = {0x00, 0x61, 0x01, 0x00, 0x00, 0x62, 0x00, 0x00};
    EXPECT_EQ(6, EncodingInfo::GetNullTerminatedStringLength(utf16be, ENC_UTF_16BE));
    const unsigned char utf32be[] = {0, 0, 0, 0x61, 0, 0, 0x01, 0x00, 0, 0, 0, 0};
    EXPECT_EQ(8, EncodingInfo::GetNullTerminatedStringLength(utf32be, ENC_UTF_32BE));
}
