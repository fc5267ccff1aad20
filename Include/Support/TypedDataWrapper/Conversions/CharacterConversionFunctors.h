// The functors that move character data between SQL character values and
// application character buffers (CHAR, VARCHAR, LONGVARCHAR and their wide
// forms against SQL_C_CHAR and SQL_C_WCHAR). Which one a pair gets is fixed
// when its converter is built, by comparing the two encodings alone: equal
// encodings copy code units (N bytes each), different ones transcode
// through a stream converter made at the first value and reused after.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/EncodingInfo.h"
#include "Support/ICU/IWStreamConverter.h"
#include "Support/TypedDataWrapper/ColumnCharacterLimit.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/ConversionFunctors.h"
#include "Support/TypedDataWrapper/Conversions/StringTypesConversion.h"

#include <cstdint>

namespace Tavro {
namespace Support {

/// Results, one encoding on both sides: the text and a terminator, cut on a
/// code-unit boundary with 01004 when the buffer is too small; the length is
/// always the value's full length in bytes.
template <int N>
class CharToCharIdentEncCvtFunctor
{
public:
    explicit CharToCharIdentEncCvtFunctor(int64_t in_targetLength) : m_targetLength(in_targetLength) {}

    void operator()(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        StringTypesConversion::CharIdenticalHelper<N, true, false>(in_source, in_sourceLength, in_target, io_length,
                                                                   GetUsableLength(m_targetLength), in_listener);
    }

    int64_t GetTargetLength() const { return m_targetLength; }

private:
    int64_t m_targetLength;
};

/// Results, different encodings: the converted text and a terminator, whole
/// code points only, 01004 when not all of it fits; the length is the full
/// converted length in bytes, counted without allocating. The room comes
/// from the length word, which the converter starts at the buffer length.
class CharToFromWCharCvtFunctor
{
public:
    CharToFromWCharCvtFunctor(EncodingType in_sourceEncoding, EncodingType in_targetEncoding);

    void operator()(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener);

    EncodingType GetSourceEncoding() const { return m_sourceEncoding; }
    EncodingType GetTargetEncoding() const { return m_targetEncoding; }
    /// Null until the first value.
    const IWStreamConverter* GetStreamConverter() const { return m_converter.Get(); }

private:
    EncodingType m_sourceEncoding;
    EncodingType m_targetEncoding;
    AutoPtr<IWStreamConverter> m_converter;
};

/// Parameters, one encoding on both sides. Before each value the converter
/// sets the target size with SetTargetSize(GetTargetSizeFor(value length)) and
/// sizes the SQL value to it. A value longer than the target, or of more
/// characters than the column, is refused with 22001 and the target size
/// reported; otherwise it is copied whole, without a terminator.
template <int N>
class CToSqlIdentEncodingFunctor
{
public:
    /// in_columnLimit: the column's length times the most bytes of one code
    /// point in the SQL encoding; 0 when the column has no length. It counts
    /// bytes, not characters; in_characters counts the characters.
    explicit CToSqlIdentEncodingFunctor(uint64_t in_columnLimit, ColumnCharacterLimit in_characters = {})
        : m_columnLimit(in_columnLimit), m_characters(in_characters), m_targetSize(0)
    {
    }

    /// The smaller of the column limit and the value's length (the value's
    /// length without a limit).
    uint64_t GetTargetSizeFor(uint64_t in_valueLength) const
    {
        return (0 != m_columnLimit && m_columnLimit < in_valueLength) ? m_columnLimit : in_valueLength;
    }

    void SetTargetSize(int64_t in_targetSize) { m_targetSize = in_targetSize; }
    int64_t GetTargetSize() const { return m_targetSize; }
    uint64_t GetColumnLimit() const { return m_columnLimit; }

    void operator()(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener)
    {
        if ((nullptr != in_target) && (in_sourceLength > 0) &&
            m_characters.IsExceededBy(in_source, static_cast<uint64_t>(in_sourceLength)))
        {
            io_length = m_targetSize;
            in_listener.Post(ConversionResult::MAKE_STRING_TRUNCATION_ERR());
            return;
        }
        StringTypesConversion::CharIdenticalHelper<N, false, true>(in_source, in_sourceLength, in_target, io_length,
                                                                   m_targetSize, in_listener);
    }

private:
    uint64_t m_columnLimit;
    ColumnCharacterLimit m_characters;
    int64_t m_targetSize;
};

/// Parameters, different encodings: the value transcoded into the target
/// without a terminator. One that does not fit whole, or that has more
/// characters than the column, is refused with 22001 and the length 0.
class CToSqlDiffEncodingFunctor
{
public:
    /// in_characters: the column's length in characters, in the target
    /// encoding.
    CToSqlDiffEncodingFunctor(uint64_t in_columnLimit, EncodingType in_sourceEncoding, EncodingType in_targetEncoding,
                              ColumnCharacterLimit in_characters = {});

    /// The smaller of the column limit and the worst-case converted length of
    /// the value (that worst case alone without a limit).
    uint64_t GetTargetSizeFor(uint64_t in_valueLength) const;

    void SetTargetSize(int64_t in_targetSize) { m_targetSize = in_targetSize; }
    int64_t GetTargetSize() const { return m_targetSize; }
    uint64_t GetColumnLimit() const { return m_columnLimit; }
    EncodingType GetSourceEncoding() const { return m_sourceEncoding; }
    EncodingType GetTargetEncoding() const { return m_targetEncoding; }

    void operator()(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                    IConversionListener& in_listener);

private:
    uint64_t m_columnLimit;
    EncodingType m_sourceEncoding;
    EncodingType m_targetEncoding;
    ColumnCharacterLimit m_characters;
    int64_t m_targetSize;
    AutoPtr<IWStreamConverter> m_converter;
};

} // namespace Support
} // namespace Tavro
