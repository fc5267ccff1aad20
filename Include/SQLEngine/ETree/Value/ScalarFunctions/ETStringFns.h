#pragma once

// The string functions that read their text in one of two forms, T: narrow
// text (std::string, for SQL_CHAR, SQL_VARCHAR and SQL_LONGVARCHAR) is the
// argument's bytes in its own encoding, counted and compared in bytes, so a
// narrow LEFT or SUBSTRING can split a multi-byte character; wide text
// (tavro_wstring, for the SQL_W* types) is the argument decoded into UTF-16,
// counted and compared in code units. Positions are 1-based and out-of-range
// positions, lengths and counts are limited, never refused. Any NULL argument
// gives NULL. Text results are delivered from the request's offset, at most
// its maximum size.

#include "SQLEngine/ETree/Value/ScalarFunctions/ETBinaryFnT.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETQuaternaryFnT.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarFnDeclaration.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETTernaryFnT.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETUnaryFnT.h"
#include "Support/tavro_wstring.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// The text forms of the string function templates.
#define ET_SCALAR_TEXT_TYPES(X) \
    X(std::string)              \
    X(::Tavro::Support::tavro_wstring)

namespace Tavro {
namespace SQLEngine {

namespace ScalarFnImpl {
class ETTextScratch;
}

// ASCII(text): the first byte (narrow) or the first character's code point,
// 63 above 255 (wide), as a 32-bit integer; NULL for an empty text.
template <class T>
class ETAsciiFn final : public ETUnaryFnT<unsigned char>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETAsciiFn);
};

// LCASE(text) and UCASE(text): both forms decode the text and map it with the
// full Unicode case mapping of the Unicode library's default locale, so the
// result can be longer than the text ('ß' upper-cases to "SS").
template <class T>
class ETLCaseFn final : public ETUnaryFnT<unsigned char>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETLCaseFn);

private:
    // The mapped text, its buffer reused from row to row.
    Support::tavro_wstring m_mapped;
};

template <class T>
class ETUCaseFn final : public ETUnaryFnT<unsigned char>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETUCaseFn);

private:
    // The mapped text, its buffer reused from row to row.
    Support::tavro_wstring m_mapped;
};

// LENGTH(text): the length without trailing blanks (narrow: 0x20 only; wide:
// U+0020 and U+0009), as a 32-bit integer.
template <class T>
class ETLengthFn final : public ETUnaryFnT<unsigned char>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETLengthFn);
};

// LTRIM(text) and RTRIM(text): the text without its leading or trailing
// white space (narrow: the blank, tab, line feed, vertical tab, form feed and
// carriage return bytes; wide: U+0020 and U+0009 only).
template <class T>
class ETLTrimFn final : public ETUnaryFnT<unsigned char>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETLTrimFn);
};

template <class T>
class ETRTrimFn final : public ETUnaryFnT<unsigned char>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETRTrimFn);
};

// LEFT(text, count) and RIGHT(text, count): the first or last count units.
template <class T>
class ETLeftFn final : public ETBinaryFnT<unsigned char, int>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETLeftFn);
};

template <class T>
class ETRightFn final : public ETBinaryFnT<unsigned char, int>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETRightFn);
};

// SUBSTRING(text, start) and SUBSTRING(text, start, length); a start below 1
// counts as 1 and does not shorten the result.
template <class T>
class ETSubstring2Fn final : public ETBinaryFnT<unsigned char, int>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETSubstring2Fn);
};

template <class T>
class ETSubstring3Fn final : public ETTernaryFnT<unsigned char, int, int>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETSubstring3Fn);
};

// LOCATE(search, text) and LOCATE(search, text, start): the 1-based position
// of the first exact occurrence of search in text (from start), 0 when there
// is none. An empty search text is found where the search starts in narrow
// text (but not at its end) and never in wide text.
template <class T>
class ETLocate2Fn final : public ETBinaryFnT<unsigned char, unsigned char>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETLocate2Fn);
};

template <class T>
class ETLocate3Fn final : public ETTernaryFnT<unsigned char, unsigned char, int>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETLocate3Fn);
};

// REPLACE(text, from, to): every occurrence of from, scanned left to right
// without overlap, replaced by to; an empty from leaves the text unchanged.
// The narrow form assembles its result in a buffer reused from row to row.
template <class T>
class ETReplaceFn final : public ETTernaryFnT<unsigned char, unsigned char, unsigned char>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETReplaceFn);
    ~ETReplaceFn() override;

private:
    std::unique_ptr<ScalarFnImpl::ETTextScratch> m_scratch;
};

// INSERT(text, start, length, insertion): length units deleted at start and
// insertion put in their place; a start beyond the end appends. The narrow
// form assembles its result in a buffer that grows to the needed size and is
// reused.
template <class T>
class ETInsertFn final : public ETQuaternaryFnT<unsigned char, int, int, unsigned char>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETInsertFn);
    ~ETInsertFn() override;

    // The bytes the narrow form's buffer holds.
    size_t GetScratchCapacity() const;

private:
    std::unique_ptr<ScalarFnImpl::ETTextScratch> m_scratch;
};

// SOUNDEX(text): the four-byte Soundex code of the text's bytes (wide text
// converted to UTF-8 first); an empty text gives an empty value, and a byte
// of 0x80 or above raises the invalid-argument error of SOUNDEX.
template <class T>
class ETSoundExFn final : public ETUnaryFnT<unsigned char>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETSoundExFn);

    // Writes the code of the narrow text into the request.
    bool SoundExHelper(std::string_view in_text, ETDataRequest& io_request) const;

    // The code byte of an upper-cased byte.
    static char Transform(char in_byte);

private:
    // The code of each 7-bit byte: '1' to '6' for the consonant groups, 'H'
    // and 'W' for themselves, '0' for every other value.
    static const std::array<char, 128> s_transformLookup;
};

#define ET_DECLARE_EXTERN_STRING_FNS(T)            \
    ET_DECLARE_EXTERN_SCALAR_FN(ETAsciiFn, T)      \
    ET_DECLARE_EXTERN_SCALAR_FN(ETLCaseFn, T)      \
    ET_DECLARE_EXTERN_SCALAR_FN(ETUCaseFn, T)      \
    ET_DECLARE_EXTERN_SCALAR_FN(ETLengthFn, T)     \
    ET_DECLARE_EXTERN_SCALAR_FN(ETLTrimFn, T)      \
    ET_DECLARE_EXTERN_SCALAR_FN(ETRTrimFn, T)      \
    ET_DECLARE_EXTERN_SCALAR_FN(ETLeftFn, T)       \
    ET_DECLARE_EXTERN_SCALAR_FN(ETRightFn, T)      \
    ET_DECLARE_EXTERN_SCALAR_FN(ETSubstring2Fn, T) \
    ET_DECLARE_EXTERN_SCALAR_FN(ETSubstring3Fn, T) \
    ET_DECLARE_EXTERN_SCALAR_FN(ETLocate2Fn, T)    \
    ET_DECLARE_EXTERN_SCALAR_FN(ETLocate3Fn, T)    \
    ET_DECLARE_EXTERN_SCALAR_FN(ETReplaceFn, T)    \
    ET_DECLARE_EXTERN_SCALAR_FN(ETInsertFn, T)     \
    ET_DECLARE_EXTERN_SCALAR_FN(ETSoundExFn, T)
ET_SCALAR_TEXT_TYPES(ET_DECLARE_EXTERN_STRING_FNS)
#undef ET_DECLARE_EXTERN_STRING_FNS

} // namespace SQLEngine
} // namespace Tavro
