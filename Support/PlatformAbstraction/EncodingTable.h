// The table of encodings: one row per EncodingType, in value order. Private to
// the support library; EncodingInfo and ICUUtils read it.
#pragma once

#include "Support/EncodingInfo.h"

#include <cstddef>
#include <cstdint>

namespace Tavro
{
namespace Support
{
namespace EncodingTable
{

constexpr size_t MAX_ACCEPTED_NAMES = 3;

struct Row
{
    EncodingType type;
    /// Upper-case names the name table accepts; unused slots are null.
    const char* acceptedNames[MAX_ACCEPTED_NAMES];
    /// The name ICU opens a converter by, exactly as written.
    const char* converterName;
    /// The most code units one code point takes.
    uint8_t maxCodeUnits;
    /// ASCII text is stored as the same single bytes.
    bool asciiCompatible;
};

constexpr size_t ROW_COUNT = ENC_MAX + 1;

inline constexpr Row ROWS[ROW_COUNT] = {
    { ENC_UTF_8,                  { "UTF-8" }, "UTF-8", 4, true },
    { ENC_UTF_16LE,               { "UTF-16LE" }, "UTF-16LE", 2, false },
    { ENC_UTF_16BE,               { "UTF-16BE" }, "UTF-16BE", 2, false },
    { ENC_UTF_32LE,               { "UTF-32LE" }, "UTF-32LE", 1, false },
    { ENC_UTF_32BE,               { "UTF-32BE" }, "UTF-32BE", 1, false },
    { ENC_LATIN1,                 { "LATIN1" }, "latin1", 1, true },
    { ENC_CP1252,                 { "CP1252" }, "cp1252", 1, true },
    { ENC_US_ASCII,               { "US-ASCII" }, "US-ASCII", 1, true },
    { ENC_ISO_8859_2,             { "ISO-8859-2" }, "ISO-8859-2", 1, true },
    { ENC_ISO_8859_3,             { "ISO-8859-3" }, "ISO-8859-3", 1, true },
    { ENC_ISO_8859_4,             { "ISO-8859-4" }, "ISO-8859-4", 1, true },
    { ENC_ISO_8859_5,             { "ISO-8859-5" }, "ISO-8859-5", 1, true },
    { ENC_ISO_8859_6,             { "ISO-8859-6" }, "ISO-8859-6", 1, true },
    { ENC_ISO_8859_7,             { "ISO-8859-7" }, "ISO-8859-7", 1, true },
    { ENC_ISO_8859_8,             { "ISO-8859-8" }, "ISO-8859-8", 1, true },
    { ENC_ISO_8859_9,             { "ISO-8859-9" }, "ISO-8859-9", 1, true },
    { ENC_ISO_8859_10,            { "ISO-8859-10" }, "ISO-8859-10", 2, true },
    { ENC_ISO_2022_JP_1,          { "ISO-2022-JP-1", "JIS_ENCODING", "ISO_2022,LOCALE=JA,VERSION=1" }, "ISO_2022,locale=ja,version=1", 6, false },
    { ENC_SHIFT_JIS,              { "SHIFT-JIS", "SJIS" }, "SJIS", 2, false },
    { ENC_EUC_JP,                 { "EUC-JP" }, "EUC-JP", 3, false },
    { ENC_ISO_646_IRV,            { "ISO-646-IRV", "ISO_646.IRV:1991" }, "ISO_646.irv:1991", 2, true },
    { ENC_KS_C_5601,              { "KS-C-5601" }, "KS-C-5601", 2, false },
    { ENC_ISO_2022_KR,            { "ISO-2022-KR", "ISO_2022,LOCALE=KO,VERSION=0" }, "ISO_2022,locale=ko,version=0", 8, false },
    { ENC_EUC_KR,                 { "EUC-KR" }, "EUC-KR", 2, false },
    { ENC_ISO_2022_JP,            { "ISO-2022-JP", "ISO_2022,LOCALE=JA,VERSION=0" }, "ISO_2022,locale=ja,version=0", 6, false },
    { ENC_ISO_2022_JP_2,          { "ISO-2022-JP-2", "ISO_2022,LOCALE=JA,VERSION=2" }, "ISO_2022,locale=ja,version=2", 6, false },
    { ENC_GB_2312,                { "GB-2312" }, "GB-2312", 2, false },
    { ENC_ISO_2022_CN,            { "ISO-2022-CN" }, "ISO-2022-CN", 8, false },
    { ENC_ISO_2022_CN_EXT,        { "ISO-2022-CN-EXT" }, "ISO-2022-CN-EXT", 8, false },
    { ENC_ISO_8859_13,            { "ISO-8859-13" }, "ISO-8859-13", 1, true },
    { ENC_ISO_8859_14,            { "ISO-8859-14" }, "ISO-8859-14", 1, true },
    { ENC_ISO_8859_15,            { "ISO-8859-15" }, "ISO-8859-15", 1, true },
    { ENC_GBK,                    { "GBK" }, "GBK", 2, false },
    { ENC_HP_ROMAN8,              { "HP-ROMAN8" }, "HP-ROMAN8", 2, true },
    { ENC_CP850,                  { "CP850" }, "CP850", 1, true },
    { ENC_IBM852,                 { "IBM852" }, "IBM852", 2, true },
    { ENC_IBM437,                 { "IBM437" }, "IBM437", 1, true },
    { ENC_WINDOWS_31J,            { "WINDOWS-31J" }, "Windows-31J", 2, false },
    { ENC_GB2312,                 { "GB2312" }, "GB2312", 2, false },
    { ENC_BIG5,                   { "BIG5" }, "BIG5", 2, false },
    { ENC_MACINTOSH,              { "MACINTOSH" }, "macintosh", 1, true },
    { ENC_IBM037,                 { "IBM037" }, "IBM037", 1, false },
    { ENC_IBM273,                 { "IBM273" }, "IBM273", 1, false },
    { ENC_IBM277,                 { "IBM277" }, "IBM277", 1, false },
    { ENC_IBM278,                 { "IBM278" }, "IBM278", 1, false },
    { ENC_IBM280,                 { "IBM280" }, "IBM280", 2, false },
    { ENC_IBM284,                 { "IBM284" }, "IBM284", 1, false },
    { ENC_IBM285,                 { "IBM285" }, "IBM285", 1, false },
    { ENC_IBM290,                 { "IBM290" }, "IBM290", 1, false },
    { ENC_IBM297,                 { "IBM297" }, "IBM297", 1, false },
    { ENC_IBM420,                 { "IBM420" }, "IBM420", 1, false },
    { ENC_IBM424,                 { "IBM424" }, "IBM424", 2, false },
    { ENC_IBM500,                 { "IBM500" }, "IBM500", 1, false },
    { ENC_IBM851,                 { "IBM851" }, "IBM851", 2, false },
    { ENC_IBM855,                 { "IBM855" }, "IBM855", 2, true },
    { ENC_IBM857,                 { "IBM857" }, "IBM857", 2, true },
    { ENC_IBM860,                 { "IBM860" }, "IBM860", 2, true },
    { ENC_IBM861,                 { "IBM861" }, "IBM861", 2, true },
    { ENC_IBM863,                 { "IBM863" }, "IBM863", 2, true },
    { ENC_IBM864,                 { "IBM864" }, "IBM864", 2, true },
    { ENC_IBM865,                 { "IBM865" }, "IBM865", 2, true },
    { ENC_IBM869,                 { "IBM869" }, "IBM869", 2, true },
    { ENC_IBM870,                 { "IBM870" }, "IBM870", 1, false },
    { ENC_IBM871,                 { "IBM871" }, "IBM871", 2, false },
    { ENC_IBM918,                 { "IBM918" }, "IBM918", 2, false },
    { ENC_IBM1026,                { "IBM1026" }, "IBM1026", 2, false },
    { ENC_KOI8_R,                 { "KOI8-R" }, "KOI8-R", 1, false },
    { ENC_HZ_GB_2312,             { "HZ-GB-2312" }, "HZ-GB-2312", 4, false },
    { ENC_IBM866,                 { "IBM866" }, "IBM866", 1, true },
    { ENC_IBM775,                 { "IBM775" }, "IBM775", 1, true },
    { ENC_IBM00858,               { "IBM00858" }, "IBM00858", 2, true },
    { ENC_IBM01140,               { "IBM01140" }, "IBM01140", 2, false },
    { ENC_IBM01141,               { "IBM01141" }, "IBM01141", 2, false },
    { ENC_IBM01142,               { "IBM01142" }, "IBM01142", 2, false },
    { ENC_IBM01143,               { "IBM01143" }, "IBM01143", 2, false },
    { ENC_IBM01144,               { "IBM01144" }, "IBM01144", 2, false },
    { ENC_IBM01145,               { "IBM01145" }, "IBM01145", 2, false },
    { ENC_IBM01146,               { "IBM01146" }, "IBM01146", 2, false },
    { ENC_IBM01147,               { "IBM01147" }, "IBM01147", 2, false },
    { ENC_IBM01148,               { "IBM01148" }, "IBM01148", 2, false },
    { ENC_IBM01149,               { "IBM01149" }, "IBM01149", 2, false },
    { ENC_IBM1047,                { "IBM1047" }, "IBM1047", 2, false },
    { ENC_CP1250,                 { "CP1250" }, "cp1250", 1, true },
    { ENC_CP1251,                 { "CP1251" }, "cp1251", 1, true },
    { ENC_CP1253,                 { "CP1253" }, "cp1253", 1, false },
    { ENC_CP1254,                 { "CP1254" }, "cp1254", 1, true },
    { ENC_CP1255,                 { "CP1255" }, "cp1255", 1, true },
    { ENC_CP1256,                 { "CP1256" }, "cp1256", 1, true },
    { ENC_CP1257,                 { "CP1257" }, "cp1257", 1, true },
    { ENC_CP1258,                 { "CP1258" }, "cp1258", 2, true },
    { ENC_TIS_620,                { "TIS-620", "WINDOWS-874" }, "windows-874", 2, false },
    { ENC_IBM_1250,               { "IBM-1250" }, "ibm-1250", 1, true },
    { ENC_IBM_5346,               { "IBM-5346" }, "ibm-5346", 1, true },
    { ENC_IBM_1251,               { "IBM-1251" }, "ibm-1251", 1, true },
    { ENC_IBM_5347,               { "IBM-5347" }, "ibm-5347", 1, true },
    { ENC_IBM_1252,               { "IBM-1252" }, "ibm-1252", 1, true },
    { ENC_IBM_5348,               { "IBM-5348" }, "ibm-5348", 1, true },
    { ENC_IBM_1253,               { "IBM-1253" }, "ibm-1253", 1, true },
    { ENC_IBM_5349,               { "IBM-5349" }, "ibm-5349", 1, true },
    { ENC_IBM_1254,               { "IBM-1254" }, "ibm-1254", 1, true },
    { ENC_IBM_5350,               { "IBM-5350" }, "ibm-5350", 1, true },
    { ENC_IBM_9447,               { "IBM-9447" }, "ibm-9447", 1, true },
    { ENC_IBM_5351,               { "IBM-5351" }, "ibm-5351", 1, true },
    { ENC_IBM_9448,               { "IBM-9448" }, "ibm-9448", 1, true },
    { ENC_IBM_5352,               { "IBM-5352" }, "ibm-5352", 1, true },
    { ENC_IBM_9449,               { "IBM-9449" }, "ibm-9449", 1, true },
    { ENC_IBM_5353,               { "IBM-5353" }, "ibm-5353", 1, true },
    { ENC_IBM_1258,               { "IBM-1258" }, "ibm-1258", 1, true },
    { ENC_IBM_5354,               { "IBM-5354" }, "ibm-5354", 1, true },
    { ENC_MS874,                  { "MS874" }, "MS874", 2, false },
    { ENC_IBM_874,                { "IBM-874" }, "ibm-874", 2, false },
    { ENC_WINDOWS_949,            { "WINDOWS-949", "WINDOWS-949-2000" }, "windows-949-2000", 2, false },
    { ENC_IBM_1363,               { "IBM-1363", "IBM-1363_P11B-1998" }, "ibm-1363_P11B-1998", 2, false },
    { ENC_WINDOWS_936,            { "WINDOWS-936", "WINDOWS-936-2000" }, "windows-936-2000", 2, false },
    { ENC_IBM_1386,               { "IBM-1386" }, "ibm-1386", 2, false },
    { ENC_WINDOWS_950,            { "WINDOWS-950", "WINDOWS-950-2000" }, "windows-950-2000", 2, false },
    { ENC_IBM_1373,               { "IBM-1373" }, "ibm-1373", 2, false },
    { ENC_IBM862,                 { "IBM862" }, "IBM862", 2, false },
    { ENC_IBM868,                 { "IBM868" }, "IBM868", 2, false },
    { ENC_TD_KANJIEUC_0U,         { "TD_KANJIEUC_0U" }, "td_kanjieuc_0u", 3, false },
    { ENC_TD_KANJISJIS_0S,        { "TD_KANJISJIS_0S" }, "td_kanjisjis_0s", 2, false },
    { ENC_TD_EBCDIC,              { "TD_EBCDIC" }, "td_ebcdic", 2, false },
    { ENC_TD_EBCDIC037_0E,        { "TD_EBCDIC037_0E" }, "td_ebcdic037_0e", 2, false },
    { ENC_TD_EBCDIC273_0E,        { "TD_EBCDIC273_0E" }, "td_ebcdic273_0e", 2, false },
    { ENC_TD_EBCDIC277_0E,        { "TD_EBCDIC277_0E" }, "td_ebcdic277_0e", 2, false },
    { ENC_TD_HANGULEBCDIC933_1II, { "TD_HANGULEBCDIC933_1II" }, "td_hangulebcdic933_1ii", 3, false },
    { ENC_TD_HANGULKSC5601_2R4,   { "TD_HANGULKSC5601_2R4" }, "td_hangulksc5601_2r4", 2, false },
    { ENC_TD_KANJIEBCDIC5026_0I,  { "TD_KANJIEBCDIC5026_0I" }, "td_kanjiebcdic5026_0i", 3, false },
    { ENC_TD_KANJIEBCDIC5035_0I,  { "TD_KANJIEBCDIC5035_0I" }, "td_kanjiebcdic5035_0i", 3, false },
    { ENC_TD_KATAKANAEBCDIC,      { "TD_KATAKANAEBCDIC" }, "td_katakanaebcdic", 3, false },
    { ENC_TD_LATIN1252_0A,        { "TD_LATIN1252_0A" }, "td_latin1252_0a", 2, false },
    { ENC_TD_LATIN1_0A,           { "TD_LATIN1_0A" }, "td_latin1_0a", 2, false },
    { ENC_TD_LATIN9_0A,           { "TD_LATIN9_0A" }, "td_latin9_0a", 2, false },
    { ENC_TD_SCHEBCDIC935_2IJ,    { "TD_SCHEBCDIC935_2IJ" }, "td_schebcdic935_2ij", 3, false },
    { ENC_TD_SCHGB2312_1T0,       { "TD_SCHGB2312_1T0" }, "td_schgb2312_1t0", 2, false },
    { ENC_TD_TCHBIG5_1R0,         { "TD_TCHBIG5_1R0" }, "td_tchbig5_1r0", 2, false },
    { ENC_TD_TCHEBCDIC937_3IB,    { "TD_TCHEBCDIC937_3IB" }, "td_tchebcdic937_3ib", 3, false },
    { ENC_TD_HANGUL949_7R0,       { "TD_HANGUL949_7R0" }, "td_hangul949_7r0", 2, false },
    { ENC_TD_SCHINESE936_6R0,     { "TD_SCHINESE936_6R0" }, "td_schinese936_6r0", 2, false },
    { ENC_TD_TCHINESE950_8R0,     { "TD_TCHINESE950_8R0" }, "td_tchinese950_8r0", 2, false },
    { ENC_CESU_8,                 { "CESU-8" }, "CESU-8", 6, true },
};

constexpr bool RowsAreInValueOrder()
{
    for (size_t i = 0; i < ROW_COUNT; ++i)
    {
        if (static_cast<size_t>(ROWS[i].type) != i)
        {
            return false;
        }
    }
    return true;
}
static_assert(RowsAreInValueOrder(), "encoding rows must be indexed by their value");

/// The row of a valid value, or null outside 0..ENC_MAX.
constexpr const Row* Find(EncodingType in_type)
{
    return (in_type >= 0 && in_type <= ENC_MAX) ? &ROWS[in_type] : nullptr;
}

} // namespace EncodingTable
} // namespace Support
} // namespace Tavro
