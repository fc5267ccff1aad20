/*
 * Turns the value that a column is compared with into the key for an index seek. RetrieveValue()
 * reads the value expression into m_valueRequest; one subclass takes those bytes as the key, while
 * the other first converts them to the key type and reports whether the result is exact, rounded
 * or out of range. UpdateData() does this work only while the source is invalidated, so callers
 * invalidate it when the value may have changed, call UpdateData(), look at the status and then
 * fetch the key with GetData().
 */
#include "SQLEngine/ETree/Value/ETSeekConditionDataSource.h"

#include "DSI/DSIColumnMetadata.h"
#include "DSI/IColumn.h"
#include "SQLEngine/Indexes/AEIndexUtilities.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/EncodingInfo.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/ISqlToSqlConverter.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlFixedLengthType.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::ConversionResult;
using Support::SqlData;
using Support::SqlTypeMetadata;

namespace {

const char* const SOURCE = "ETree/Value/ETSeekConditionDataSource";

// The key of a NULL seek value when empty strings count as NULL.
const unsigned char EMPTY_STRING[1] = {0};

// A seek value belongs to no one row or column of a result.
const short NO_COLUMN_NUMBER = -1;
const long long NO_ROW_NUMBER = -1;

// Checked within the initializer list, because m_valueRequest is built from the type before the
// constructor's body could look at it.
SqlTypeMetadata* RequiredType(SqlTypeMetadata* in_type)
{
    if (nullptr == in_type)
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    if (Support::TDW_BUFFER_OWNED != in_type->GetBufferOwnership())
    {
        // The key refers to the holder's bytes, which must stay with it.
        SETHROW_INVALID_OPR_IN("ETSeekConditionDataSource", SOURCE);
    }
    return in_type;
}

// The base class is built from this column's metadata, so a check in the derived constructor's
// body would come too late.
SqlTypeMetadata* ValueTypeOf(DSI::IColumn* in_valueColumn)
{
    if (nullptr == in_valueColumn)
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    return in_valueColumn->GetMetadata();
}

// The rule matters only for character keys. A null key type gives false here instead of an error,
// since the constructors that call this reject it themselves.
bool KeepsEmptyStringIsNull(const SqlTypeMetadata* in_keyType, bool in_emptyStringIsNull)
{
    return in_emptyStringIsNull && (nullptr != in_keyType) && in_keyType->IsAnyCharacterType();
}

uint32_t CodeUnitBytes(const SqlTypeMetadata& in_type)
{
    return Support::EncodingInfo::GetNumBytesInCodeUnit(in_type.GetEncoding());
}

// Both states carry an overflow specifier, from which StatusOf() tells too large from too small.
bool IsOverflow(Support::ConversionState in_state)
{
    return (Support::CONV_NUMERIC_OUT_OF_RANGE == in_state) || (Support::CONV_INTERVAL_FIELD_OVERFLOW == in_state);
}

// The bytes of a holder whose value of one fixed size lives inside it (its
// buffer never moves, its length never changes), for a key that is those
// bytes as they are: not a character value, NULL not the empty string.
const void* FixedBufferOf(SqlData& in_holder, bool in_isCharacterValue, bool in_emptyStringIsNull)
{
    // A character value may lose its terminator and so change its length, and a NULL under the
    // empty-string rule needs the EMPTY_STRING key, so neither fits a single fixed buffer.
    if (in_isCharacterValue || in_emptyStringIsNull ||
        (nullptr == dynamic_cast<Support::SqlFixedLengthTypeBase*>(&in_holder)))
    {
        return nullptr;
    }
    return in_holder.GetBuffer();
}

} // namespace

// m_isCharacterValue is read from m_valueRequest, so m_valueRequest has to be declared before it
// in the class.
ETSeekConditionDataSource::ETSeekConditionDataSource(Support::SharedPtr<ETValueExpr> in_value, SqlTypeMetadata* in_type,
                                                     bool in_emptyStringIsNull)
    : m_value(std::move(in_value)),
      m_valueRequest(RequiredType(in_type), true),
      m_status(ET_SEEK_DATA_EXACT),
      m_emptyStringIsNull(in_emptyStringIsNull),
      m_isCharacterValue(m_valueRequest.GetMetadata()->IsAnyCharacterType())
{
    if (m_value.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    // The key needs the whole value in one retrieval, not a first piece of it.
    m_valueRequest.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
}

ETSeekConditionDataSource::~ETSeekConditionDataSource() = default;

// A value outside the key type's range has no key, so the status from UpdateData() must be looked
// at before this call.
const DSIExtKeySegment& ETSeekConditionDataSource::GetData() const
{
    if ((ET_SEEK_DATA_BELOW_RANGE == m_status) || (ET_SEEK_DATA_ABOVE_RANGE == m_status))
    {
        SETHROW_INVALID_OPR_IN("GetData", SOURCE);
    }
    return m_key;
}

// Under the empty-string rule NULL becomes a zero-length key with a real pointer, unlike the
// default segment that stands for a plain NULL. For other values the segment is given the holder's
// current length, so that length must be final by now.
void ETSeekConditionDataSource::SetData(SqlData& in_value)
{
    if (in_value.IsNull())
    {
        m_key = m_emptyStringIsNull ? DSIExtKeySegment(EMPTY_STRING, 0) : DSIExtKeySegment();
        return;
    }
    m_key = DSIExtKeySegment(in_value.GetBuffer(), in_value.GetLength());
}

// Drops the key of an earlier value, so that it does not outlast a conversion that went out of
// range.
void ETSeekConditionDataSource::ClearData()
{
    m_key = DSIExtKeySegment();
}

// Cuts one trailing zero code unit off a character value, so that the key's length covers the text
// only. With two-byte units, a 6-byte value whose last two bytes are both 0 shrinks to 4 bytes; if
// either of them is not 0, the length stays 6. At most one unit is removed per call.
void ETSeekConditionDataSource::RemoveNullTerminator(SqlData& io_value)
{
    const SqlTypeMetadata* type = io_value.GetMetadata();
    if (io_value.IsNull() || !type->IsAnyCharacterType())
    {
        return;
    }
    const uint32_t unit = CodeUnitBytes(*type);
    const uint32_t length = io_value.GetLength();
    // A value shorter than one unit, such as an empty one, has no terminator, and length - unit
    // would wrap around.
    if ((0 == unit) || (length < unit))
    {
        return;
    }
    const unsigned char* last = static_cast<const unsigned char*>(io_value.GetBuffer()) + (length - unit);
    for (uint32_t i = 0; i < unit; ++i)
    {
        if (0 != last[i])
        {
            return;
        }
    }
    io_value.SetLength(length - unit);
}

void ETSeekConditionDataSource::RetrieveValue()
{
    SqlData* value = m_valueRequest.GetSqlData();
    // The holder is reused, so the NULL flag, length and offset left by the previous retrieval are
    // cleared first.
    value->SetNull(false);
    value->SetLength(0);
    m_valueRequest.SetOffset(0);
    m_value->RetrieveData(m_valueRequest);
    if (m_isCharacterValue)
    {
        RemoveNullTerminator(*value);
    }
}

// The base class is built first, so the holder and both flags are ready when m_fixedBuffer is
// derived from them.
ETConversionlessSeekConditionDataSource::ETConversionlessSeekConditionDataSource(
    Support::SharedPtr<ETValueExpr> in_value, SqlTypeMetadata* in_keyType, bool in_emptyStringIsNull)
    : ETSeekConditionDataSource(std::move(in_value), in_keyType,
                                KeepsEmptyStringIsNull(in_keyType, in_emptyStringIsNull)),
      m_fixedBuffer(FixedBufferOf(*m_valueRequest.GetSqlData(), m_isCharacterValue, m_emptyStringIsNull))
{
}

ETConversionlessSeekConditionDataSource::~ETConversionlessSeekConditionDataSource() = default;

// Without a conversion the status is exact on every call; the return value tells whether the key
// was rebuilt. The flag is cleared last, so if the retrieval throws, the source stays invalidated
// and the next call tries again.
bool ETConversionlessSeekConditionDataSource::UpdateData(ETSeekConditionDataConversionStatus& out_status)
{
    out_status = ET_SEEK_DATA_EXACT;
    if (!IsInvalidated())
    {
        return false;
    }
    RetrieveValue();
    SetData(*m_valueRequest.GetSqlData());
    SetInvalidated(false);
    return true;
}

// The value is read in its own column's type, while a second holder, m_convertedValue, receives it
// in the key type. Most of the work here is sizing that second holder.
ETConvertingSeekConditionDataSource::ETConvertingSeekConditionDataSource(Support::SharedPtr<ETValueExpr> in_value,
                                                                         DSI::IColumn* in_valueColumn,
                                                                         SqlTypeMetadata* in_keyType,
                                                                         Support::IWarningListener* in_listener,
                                                                         bool in_emptyStringIsNull)
    : ETSeekConditionDataSource(std::move(in_value), ValueTypeOf(in_valueColumn),
                                KeepsEmptyStringIsNull(in_keyType, in_emptyStringIsNull)),
      m_listener(in_listener)
{
    if ((nullptr == in_keyType) || (nullptr == in_listener))
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    SqlTypeMetadata& valueType = *m_valueRequest.GetMetadata();
    if (!AEIndexUtilities::IsSupportedConversionForIndexing(valueType, *in_keyType))
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    // The length and ownership are changed below, so this works on a clone and leaves the caller's
    // key type as it was.
    m_keyType = in_keyType->Clone();
    m_keyType->SetBufferOwnership(Support::TDW_BUFFER_OWNED);

    // The key must hold the longest value the comparison can deliver.
    const uint32_t valueSize = valueType.GetColumnSize(in_valueColumn->GetColumnMetadata()->m_charOrBinaryLength);
    uint64_t bufferBytes = 0;
    if (m_keyType->IsAnyCharacterType())
    {
        // The type's length counts characters but the buffer counts bytes: a column size of 10
        // with two-byte units gives a length of 10 and 20 bytes.
        m_keyType->SetLengthOrIntervalPrecision(valueSize);
        bufferBytes = static_cast<uint64_t>(valueSize) * CodeUnitBytes(valueType);
    }
    else if (m_keyType->IsBinaryType())
    {
        // A binary key counts bytes. Wide text with a column size of 10 and two-byte units needs
        // 20, narrow text or binary data of size 10 needs 10, and other types need their octet
        // length.
        if (valueType.IsWideCharacterType())
        {
            bufferBytes = static_cast<uint64_t>(valueSize) * CodeUnitBytes(valueType);
        }
        else if (!valueType.IsAnyCharacterType() && !valueType.IsBinaryType())
        {
            bufferBytes = valueType.GetOctetLength();
        }
        else
        {
            bufferBytes = valueSize;
        }
        m_keyType->SetLengthOrIntervalPrecision(bufferBytes);
    }
    m_convertedValue =
        Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(m_keyType.Get());
    // The full length is set once and then dropped to 0, so the holder starts out empty. Key types
    // that are neither character nor binary skip the first step, because bufferBytes is still 0.
    if (0 != bufferBytes)
    {
        m_convertedValue->SetLength(static_cast<uint32_t>(bufferBytes));
    }
    m_convertedValue->SetLength(0);
    m_converter = Support::SingletonWrapperT<Support::SqlConverterFactory>::GetInstance()->CreateNewSqlToSqlConverter(
        *m_valueRequest.GetSqlData(), *m_convertedValue, m_listener);
}

ETConvertingSeekConditionDataSource::~ETConvertingSeekConditionDataSource() = default;

// Maps a conversion result to a seek status and sets or clears the key to match. For an integer
// key, 2.5 stored as 2 gives the key 2 with ROUNDED_DOWN, which tells the caller that the key lies
// below the value. A number beyond the largest integer gives ABOVE_RANGE and no key.
ETSeekConditionDataConversionStatus ETConvertingSeekConditionDataSource::StatusOf(AutoPtr<ConversionResult> in_result)
{
    const Support::ConversionState state = in_result->GetConversionState();
    if (IsOverflow(state))
    {
        switch (in_result->GetOverflowSpecifier())
        {
        case Support::CONV_OVERFLOW_TOO_LARGE:
            ClearData();
            return ET_SEEK_DATA_ABOVE_RANGE;
        case Support::CONV_OVERFLOW_TOO_SMALL:
            ClearData();
            return ET_SEEK_DATA_BELOW_RANGE;
        default:
            // An overflow of unknown direction cannot be placed on either side of the range, so it
            // ends as an error.
            Support::ConversionUtilities::CheckConversionResult(m_listener, in_result.Detach(), NO_COLUMN_NUMBER,
                                                                NO_ROW_NUMBER);
            SETHROW_INVALID_OPR_IN("UpdateData", SOURCE);
        }
    }
    if (Support::CONV_FRACTIONAL_TRUNCATION == state)
    {
        switch (in_result->GetFractionalTruncationSpecifier())
        {
        case Support::CONV_TRUNCATION_ROUNDED_DOWN:
            SetData(*m_convertedValue);
            return ET_SEEK_DATA_ROUNDED_DOWN;
        case Support::CONV_TRUNCATION_ROUNDED_UP:
            SetData(*m_convertedValue);
            return ET_SEEK_DATA_ROUNDED_UP;
        default:
            SETHROW_INVALID_OPR_IN("UpdateData", SOURCE);
        }
    }
    // A seek value converted neither exactly, out of range nor rounded is
    // not used: its warning is posted (or its error raised) first.
    Support::ConversionUtilities::CheckConversionResult(m_listener, in_result.Detach(), NO_COLUMN_NUMBER,
                                                        NO_ROW_NUMBER);
    SETHROW_INVALID_OPR_IN("UpdateData", SOURCE);
}

// A repeated call hands back the status remembered from the last conversion, since the stored key
// may be rounded or absent.
bool ETConvertingSeekConditionDataSource::UpdateData(ETSeekConditionDataConversionStatus& out_status)
{
    if (!IsInvalidated())
    {
        out_status = m_status;
        return false;
    }
    RetrieveValue();
    AutoPtr<ConversionResult> result = m_converter->Convert(*m_valueRequest.GetSqlData(), *m_convertedValue);
    // Done before SetData() runs on either path below, because the key takes the length as it
    // stands at that moment.
    RemoveNullTerminator(*m_convertedValue);
    // A null result means that the conversion had nothing to report, so the key is exact.
    if (result.IsNull())
    {
        m_status = ET_SEEK_DATA_EXACT;
        SetData(*m_convertedValue);
    }
    else
    {
        m_status = StatusOf(std::move(result));
    }
    SetInvalidated(false);
    out_status = m_status;
    return true;
}

} // namespace SQLEngine
} // namespace Tavro
