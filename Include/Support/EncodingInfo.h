// Encoding types: the tag carried by every piece of narrow or wide text that
// crosses a boundary of the driver, and the fixed facts about each encoding.
#pragma once

#include <cstdint>

namespace Tavro
{
namespace Support
{

/// The encodings text can be tagged with. The numbers are part of the
/// external contract (they are stored in settings and metadata): never renumber.
enum EncodingType : int32_t
{
    ENC_INVALID = -1,
    ENC_UTF_8 = 0,
    ENC_UTF_16LE = 1,
    ENC_UTF_16BE = 2,
    ENC_UTF_32LE = 3,
    ENC_UTF_32BE = 4,
    ENC_LATIN1 = 5,
    ENC_CP1252 = 6,
    ENC_US_ASCII = 7,
    ENC_ISO_8859_2 = 8,
    ENC_ISO_8859_3 = 9,
    ENC_ISO_8859_4 = 10,
    ENC_ISO_8859_5 = 11,
    ENC_ISO_8859_6 = 12,
    ENC_ISO_8859_7 = 13,
    ENC_ISO_8859_8 = 14,
    ENC_ISO_8859_9 = 15,
    ENC_ISO_8859_10 = 16,
    ENC_ISO_2022_JP_1 = 17,
    ENC_SHIFT_JIS = 18,
    ENC_EUC_JP = 19,
    ENC_ISO_646_IRV = 20,
    ENC_KS_C_5601 = 21,
    ENC_ISO_2022_KR = 22,
    ENC_EUC_KR = 23,
    ENC_ISO_2022_JP = 24,
    ENC_ISO_2022_JP_2 = 25,
    ENC_GB_2312 = 26,
    ENC_ISO_2022_CN = 27,
    ENC_ISO_2022_CN_EXT = 28,
    ENC_ISO_8859_13 = 29,
    ENC_ISO_8859_14 = 30,
    ENC_ISO_8859_15 = 31,
    ENC_GBK = 32,
    ENC_HP_ROMAN8 = 33,
    ENC_CP850 = 34,
    ENC_IBM852 = 35,
    ENC_IBM437 = 36,
    ENC_WINDOWS_31J = 37,
    ENC_GB2312 = 38,
    ENC_BIG5 = 39,
    ENC_MACINTOSH = 40,
    ENC_IBM037 = 41,
    ENC_IBM273 = 42,
    ENC_IBM277 = 43,
    ENC_IBM278 = 44,
    ENC_IBM280 = 45,
    ENC_IBM284 = 46,
    ENC_IBM285 = 47,
    ENC_IBM290 = 48,
    ENC_IBM297 = 49,
    ENC_IBM420 = 50,
    ENC_IBM424 = 51,
    ENC_IBM500 = 52,
    ENC_IBM851 = 53,
    ENC_IBM855 = 54,
    ENC_IBM857 = 55,
    ENC_IBM860 = 56,
    ENC_IBM861 = 57,
    ENC_IBM863 = 58,
    ENC_IBM864 = 59,
    ENC_IBM865 = 60,
    ENC_IBM869 = 61,
    ENC_IBM870 = 62,
    ENC_IBM871 = 63,
    ENC_IBM918 = 64,
    ENC_IBM1026 = 65,
    ENC_KOI8_R = 66,
    ENC_HZ_GB_2312 = 67,
    ENC_IBM866 = 68,
    ENC_IBM775 = 69,
    ENC_IBM00858 = 70,
    ENC_IBM01140 = 71,
    ENC_IBM01141 = 72,
    ENC_IBM01142 = 73,
    ENC_IBM01143 = 74,
    ENC_IBM01144 = 75,
    ENC_IBM01145 = 76,
    ENC_IBM01146 = 77,
    ENC_IBM01147 = 78,
    ENC_IBM01148 = 79,
    ENC_IBM01149 = 80,
    ENC_IBM1047 = 81,
    ENC_CP1250 = 82,
    ENC_CP1251 = 83,
    ENC_CP1253 = 84,
    ENC_CP1254 = 85,
    ENC_CP1255 = 86,
    ENC_CP1256 = 87,
    ENC_CP1257 = 88,
    ENC_CP1258 = 89,
    ENC_TIS_620 = 90,
    ENC_IBM_1250 = 91,
    ENC_IBM_5346 = 92,
    ENC_IBM_1251 = 93,
    ENC_IBM_5347 = 94,
    ENC_IBM_1252 = 95,
    ENC_IBM_5348 = 96,
    ENC_IBM_1253 = 97,
    ENC_IBM_5349 = 98,
    ENC_IBM_1254 = 99,
    ENC_IBM_5350 = 100,
    ENC_IBM_9447 = 101,
    ENC_IBM_5351 = 102,
    ENC_IBM_9448 = 103,
    ENC_IBM_5352 = 104,
    ENC_IBM_9449 = 105,
    ENC_IBM_5353 = 106,
    ENC_IBM_1258 = 107,
    ENC_IBM_5354 = 108,
    ENC_MS874 = 109,
    ENC_IBM_874 = 110,
    ENC_WINDOWS_949 = 111,
    ENC_IBM_1363 = 112,
    ENC_WINDOWS_936 = 113,
    ENC_IBM_1386 = 114,
    ENC_WINDOWS_950 = 115,
    ENC_IBM_1373 = 116,
    ENC_IBM862 = 117,
    ENC_IBM868 = 118,
    ENC_TD_KANJIEUC_0U = 119,
    ENC_TD_KANJISJIS_0S = 120,
    ENC_TD_EBCDIC = 121,
    ENC_TD_EBCDIC037_0E = 122,
    ENC_TD_EBCDIC273_0E = 123,
    ENC_TD_EBCDIC277_0E = 124,
    ENC_TD_HANGULEBCDIC933_1II = 125,
    ENC_TD_HANGULKSC5601_2R4 = 126,
    ENC_TD_KANJIEBCDIC5026_0I = 127,
    ENC_TD_KANJIEBCDIC5035_0I = 128,
    ENC_TD_KATAKANAEBCDIC = 129,
    ENC_TD_LATIN1252_0A = 130,
    ENC_TD_LATIN1_0A = 131,
    ENC_TD_LATIN9_0A = 132,
    ENC_TD_SCHEBCDIC935_2IJ = 133,
    ENC_TD_SCHGB2312_1T0 = 134,
    ENC_TD_TCHBIG5_1R0 = 135,
    ENC_TD_TCHEBCDIC937_3IB = 136,
    ENC_TD_HANGUL949_7R0 = 137,
    ENC_TD_SCHINESE936_6R0 = 138,
    ENC_TD_TCHINESE950_8R0 = 139,
    ENC_CESU_8 = 140,
    ENC_MAX = ENC_CESU_8
};

/// Static facts about each encoding. Values outside 0..ENC_MAX get the
/// documented defaults (one-byte code units, two units per code point, not
/// ASCII-compatible), except for the converter name, which requires a valid value.
class EncodingInfo
{
public:
    EncodingInfo() = delete;

    /// The name under which ICU opens a converter for the encoding.
    static const char* GetEncodingName(EncodingType in_encoding);

    /// 2 for UTF-16, 4 for UTF-32, 1 for everything else.
    static uint8_t GetNumBytesInCodeUnit(EncodingType in_encoding);

    /// The most code units one code point can take.
    static uint8_t GetMaxCodeUnitsInCodePoint(EncodingType in_encoding);

    /// Code-unit size times the most code units per code point.
    static uint8_t GetMaxBytesInCodePoint(EncodingType in_encoding);

    /// Whether ASCII text is stored as the same single bytes.
    static bool IsAsciiCompatible(EncodingType in_encoding);

    /// Byte length of NUL-terminated text, the terminator excluded. The
    /// terminator is a whole zero code unit of the encoding.
    static int64_t GetNullTerminatedStringLength(const void* in_text, EncodingType in_encoding);

    /// Worst-case byte count that in_byteCount bytes of text in in_source can
    /// need in in_target; UINT64_MAX when that does not fit in 64 bits.
    static uint64_t GetMaxBytesAfterConversion(
        uint64_t in_byteCount,
        EncodingType in_source,
        EncodingType in_target);
};

} // namespace Support
} // namespace Tavro
