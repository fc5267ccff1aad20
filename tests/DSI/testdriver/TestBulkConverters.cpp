#include "TestBulkConverters.h"

#include "DSI/DSIException.h"
#include "Support/DiagState.h"
#include "Support/TypedDataWrapper/AbstractColumnSegment.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/IBulkConversionListener.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>

using Tavro::Support::AbstractColumnSegment;
using Tavro::Support::AutoPtr;
using Tavro::Support::ConversionResult;
using Tavro::Support::IBulkConversionListener;
using Tavro::Support::ISqlToCBulkConverter;

namespace FerrowTest {

namespace {

// The row loop every converter here shares: the length entry and value slot
// of each row, NULL rows marked, the listener's row counter advanced per row.
class TestBulkConverterBase : public ISqlToCBulkConverter
{
public:
    uint64_t Convert(const AbstractColumnSegment& in_segment, void* io_values, int64_t in_bufferLength,
                     int64_t in_valueStride, int64_t* io_lengths, int64_t in_lengthStride,
                     IBulkConversionListener& in_listener) override
    {
        uint64_t& row = in_listener.GetRowNumberSource();
        for (uint64_t k = 0; k < in_segment.m_rowCount; ++k, ++row)
        {
            int64_t& length = *reinterpret_cast<int64_t*>(reinterpret_cast<unsigned char*>(io_lengths) +
                                                          static_cast<int64_t>(k) * in_lengthStride);
            if (AbstractColumnSegment::NULL_LENGTH == in_segment.GetLength(k))
            {
                length = SQL_NULL_DATA;
                continue;
            }
            unsigned char* value = (nullptr == io_values)
                                       ? nullptr
                                       : static_cast<unsigned char*>(io_values) + static_cast<int64_t>(k) * in_valueStride;
            length = ConvertOne(in_segment.GetValue(k), in_segment.GetLength(k), value, in_bufferLength, in_listener);
        }
        return in_segment.m_rowCount;
    }

    bool UsesODBCConventionsForOutputLengths() const override { return true; }

    uint64_t ConvertCustom(const AbstractColumnSegment&, void*, int64_t, int64_t, int64_t*, int64_t,
                           IBulkConversionListener&) override
    {
        throw Tavro::DSI::DSIException(Tavro::Support::DIAG_GENERAL_ERROR,
                                       Tavro::Support::tavro_wstring("FuncNotSupported"));
    }

protected:
    // Writes one value (when out_value is set) and returns its length entry.
    virtual int64_t ConvertOne(const void* in_value, int64_t in_length, unsigned char* out_value,
                               int64_t in_bufferLength, IBulkConversionListener& in_listener) = 0;
};

class IntegerToSLong : public TestBulkConverterBase
{
protected:
    int64_t ConvertOne(const void* in_value, int64_t, unsigned char* out_value, int64_t,
                       IBulkConversionListener&) override
    {
        if (nullptr != out_value)
        {
            std::memcpy(out_value, in_value, sizeof(int32_t));
        }
        return sizeof(int32_t);
    }
};

class IntegerToSTinyInt : public TestBulkConverterBase
{
protected:
    int64_t ConvertOne(const void* in_value, int64_t, unsigned char* out_value, int64_t,
                       IBulkConversionListener& in_listener) override
    {
        int32_t value = 0;
        std::memcpy(&value, in_value, sizeof(value));
        if (value < INT8_MIN || value > INT8_MAX)
        {
            in_listener.Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(
                value > 0 ? Tavro::Support::CONV_OVERFLOW_TOO_LARGE : Tavro::Support::CONV_OVERFLOW_TOO_SMALL));
            return sizeof(int8_t);
        }
        if (nullptr != out_value)
        {
            *reinterpret_cast<int8_t*>(out_value) = static_cast<int8_t>(value);
        }
        return sizeof(int8_t);
    }
};

class VarcharToChar : public TestBulkConverterBase
{
protected:
    int64_t ConvertOne(const void* in_value, int64_t in_length, unsigned char* out_value, int64_t in_bufferLength,
                       IBulkConversionListener& in_listener) override
    {
        if (in_length >= in_bufferLength)
        {
            in_listener.Post(ConversionResult::MAKE_STRING_TRUNCATION());
        }
        if (nullptr != out_value && 0 < in_bufferLength)
        {
            const int64_t copied = std::min(in_length, in_bufferLength - 1);
            std::memcpy(out_value, in_value, static_cast<size_t>(copied));
            out_value[copied] = 0;
        }
        return in_length;
    }
};

} // namespace

AutoPtr<ISqlToCBulkConverter> TestBulkConverterFactory::Create(const Tavro::Support::SqlTypeMetadata& in_sqlMetadata,
                                                               const Tavro::Support::SqlCTypeMetadata& in_cMetadata,
                                                               Tavro::Support::IWarningListener&) const
{
    const int16_t sqlType = in_sqlMetadata.GetSqlType();
    const int16_t cType = in_cMetadata.GetSqlCType();
    if (SQL_INTEGER == sqlType && SQL_C_SLONG == cType)
    {
        return AutoPtr<ISqlToCBulkConverter>(new IntegerToSLong());
    }
    if (SQL_INTEGER == sqlType && SQL_C_STINYINT == cType)
    {
        return AutoPtr<ISqlToCBulkConverter>(new IntegerToSTinyInt());
    }
    if (SQL_VARCHAR == sqlType && SQL_C_CHAR == cType)
    {
        return AutoPtr<ISqlToCBulkConverter>(new VarcharToChar());
    }
    return AutoPtr<ISqlToCBulkConverter>();
}

} // namespace FerrowTest
