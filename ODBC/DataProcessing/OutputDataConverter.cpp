/*
 * Ties a value source to the application's buffer, by a single conversion for fixed-width types or
 * by a strategy that delivers long values in parts. The fixed-width path expects UpdateTargetData
 * first, which binds the target and makes the converter, and then ConvertFixedWidthType for a row.
 * The multipart path picks its strategy from the source type, the C type and the encodings, and
 * the strategy comes back to the converter for the source, the connection and null delivery. Both
 * paths share the source and the null handling of the base class.
 */
#include "ODBC/OutputDataConverter.h"

#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "OutputEncodings.h"
#include "ODBC/DataWarningOrError.h"
#include "ODBC/DiagManager.h"
#include "ODBC/OutputDataMultipartStrategy.h"
#include "Support/AttributeData.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sqlext.h>

#include <utility>

namespace Tavro {
namespace ODBC {

using Support::AutoPtr;
using Support::EncodingType;

namespace {

Support::AttributeData* DriverProperty(DSI::DSIDriverPropertyKey in_key)
{
    DSI::IDriver* driver = DSI::DSIDriverSingleton::GetDSIDriver();
    return (nullptr == driver) ? nullptr : driver->GetProperty(in_key);
}

// The encoding character data delivered as bytes must be re-encoded into,
// or ENC_INVALID when it goes out as it is.
EncodingType CharAsBinaryEncoding(const Support::SqlTypeMetadata& in_type)
{
    Support::AttributeData* reencode = DriverProperty(DSI::DSI_DRIVER_BINARY_FETCH_IN_DATABASE_ENCODING);
    // Re-encoding is opt-in: the driver property must exist and equal 1, and the source must be
    // character data. Otherwise the bytes go out untouched.
    if (!in_type.IsAnyCharacterType() || nullptr == reencode || 1 != reencode->GetUInt32Value())
    {
        return Support::ENC_INVALID;
    }
    Support::AttributeData* required = DriverProperty(in_type.IsWideCharacterType()
                                                          ? DSI::DSI_DRIVER_DATABASE_WCHAR_ENCODING
                                                          : DSI::DSI_DRIVER_DATABASE_CHAR_ENCODING);
    if (nullptr == required)
    {
        return Support::ENC_INVALID;
    }
    const EncodingType encoding = static_cast<EncodingType>(required->GetInt16Value());
    // Data already in the required encoding needs no stream, so this case also yields ENC_INVALID
    // and InitializeStrategy picks the raw byte strategy.
    return (encoding == in_type.GetEncoding()) ? Support::ENC_INVALID : encoding;
}

} // namespace

// OutputDataConverter ---------------------------------------------------------------------------

OutputDataConverter::OutputDataConverter(DSI::IConnection& in_connection, AutoPtr<OutputDataSourceAdaptor> in_source,
                                         DiagManager* in_diagMgr, uint16_t in_column)
    : m_connection(in_connection), m_source(std::move(in_source)), m_diagMgr(in_diagMgr), m_row(0), m_column(in_column)
{
}

OutputDataConverter::~OutputDataConverter() = default;

// The effect depends on the source: a parameter adaptor takes the new value and can be read again,
// while a result set adaptor throws, since it owns its value.
void OutputDataConverter::ResetSqlData(Support::SqlData* in_value)
{
    m_source->ResetSqlData(in_value);
}

// The null is told through the indicator, so a missing indicator is an error that carries the
// current row and column, not a silent skip.
void OutputDataConverter::SetTargetNull(int64_t* out_indicator) const
{
    if (nullptr == out_indicator)
    {
        TAVROTHROW(DataWarningOrError(true, Support::DIAG_INDICATOR_VAR_REQUIRED,
                                      Support::tavro_wstring(L"NullIndPtrNotSupplied"), m_row, m_column));
    }
    *out_indicator = SQL_NULL_DATA;
}

// OutputDataFixedWidthConverter -----------------------------------------------------------------

OutputDataFixedWidthConverter::OutputDataFixedWidthConverter(DSI::IConnection& in_connection,
                                                             AutoPtr<OutputDataSourceAdaptor> in_source,
                                                             DiagManager* in_diagMgr, uint16_t in_column)
    : OutputDataConverter(in_connection, std::move(in_source), in_diagMgr, in_column), m_target(nullptr), m_cType(0)
{
}

OutputDataFixedWidthConverter::~OutputDataFixedWidthConverter() = default;

AutoPtr<OutputDataFixedWidthConverter> OutputDataFixedWidthConverter::MakeNewOutputParameterFixedWidthConverter(
    DSI::IConnection& in_connection, DiagManager* in_diagMgr, uint16_t in_parameter, Support::SqlData* in_value)
{
    // The adaptor keeps in_value without owning it, so that object must stay alive until the
    // converter is done with it or ResetSqlData has replaced it.
    AutoPtr<OutputDataSourceAdaptor> source(new OutputParamAdaptor(in_parameter, in_value));
    return AutoPtr<OutputDataFixedWidthConverter>(
        new OutputDataFixedWidthConverter(in_connection, std::move(source), in_diagMgr, in_parameter));
}

void OutputDataFixedWidthConverter::UpdateTargetData(Support::SqlCData* in_target)
{
    // A null target leaves the earlier target and converter in place.
    if (nullptr == in_target)
    {
        return;
    }
    m_target = in_target;
    const int16_t cType = in_target->GetMetadata()->GetSqlCType();
    // The converter is tied to the C type: rebinding to another buffer of the same type keeps it,
    // and a new type replaces it. The null test covers the first call.
    if (m_converter.IsNull() || cType != m_cType)
    {
        m_converter =
            m_connection.GetSqlConverterFactory()->CreateNewSqlToCConverter(*m_source->GetValue(), *in_target, m_diagMgr);
        m_cType = cType;
    }
}

void OutputDataFixedWidthConverter::ConvertFixedWidthType(int64_t* out_length, int64_t* out_indicator, int64_t in_row)
{
    // UpdateTargetData must have run with a real target before this.
    TAVRO_ASSERT(nullptr != m_target && !m_converter.IsNull());
    m_row = in_row;
    m_source->SetHasMoreData(true);
    // Offset 0 and size -1 ask for the whole value. An output parameter hands its value out once,
    // so a second call needs ResetSqlData in between.
    Support::SqlData* value = m_source->GetData(0, -1);
    AutoPtr<Support::ConversionResult> result = m_converter->Convert(*value, *m_target);
    if (nullptr != out_length)
    {
        *out_length = static_cast<int64_t>(m_target->GetConvertedLength());
    }
    if (!result.IsNull())
    {
        // Detach gives the result away, so the AutoPtr here no longer deletes it.
        Support::ConversionUtilities::CheckConversionResult(m_diagMgr, result.Detach(), static_cast<short>(m_column),
                                                            m_row);
    }
    // The null check comes last, so SQL_NULL_DATA replaces the converted length if both pointers
    // name the same variable.
    if (m_target->IsNull())
    {
        SetTargetNull(out_indicator);
    }
}

// OutputDataMultipartConverter ------------------------------------------------------------------

OutputDataMultipartConverter::OutputDataMultipartConverter(DSI::IConnection& in_connection,
                                                           AutoPtr<OutputDataSourceAdaptor> in_source,
                                                           DiagManager* in_diagMgr, uint16_t in_column,
                                                           bool in_reportTotal)
    : OutputDataConverter(in_connection, std::move(in_source), in_diagMgr, in_column), m_reportTotal(in_reportTotal)
{
}

OutputDataMultipartConverter::~OutputDataMultipartConverter() = default;

// Both sides must be character or binary: a character column fetched as SQL_C_CHAR qualifies, the
// same column fetched as SQL_C_LONG does not.
bool OutputDataMultipartConverter::RequiresMultipartConverter(DSI::IConnection& in_connection, int16_t in_sqlType,
                                                              int16_t in_cType)
{
    return in_connection.GetSqlDataTypeUtilities()->IsCharacterOrBinaryType(in_sqlType) &&
           in_connection.GetSqlCDataTypeUtilities()->IsCharacterOrBinaryType(in_cType);
}

AutoPtr<OutputDataMultipartConverter> OutputDataMultipartConverter::MakeNewResultSetMultipartConverter(
    DSI::IConnection& in_connection, DiagManager* in_diagMgr, uint16_t in_column, DSI::IResult& in_result,
    bool in_reportTotal)
{
    AutoPtr<OutputDataSourceAdaptor> source(new ResultSetAdaptor(in_connection, in_result, in_column));
    return AutoPtr<OutputDataMultipartConverter>(
        new OutputDataMultipartConverter(in_connection, std::move(source), in_diagMgr, in_column, in_reportTotal));
}

AutoPtr<OutputDataMultipartConverter> OutputDataMultipartConverter::MakeNewOutputParameterMultipartConverter(
    DSI::IConnection& in_connection, DiagManager* in_diagMgr, uint16_t in_parameter, Support::SqlData* in_value)
{
    AutoPtr<OutputDataSourceAdaptor> source(new OutputParamAdaptor(in_parameter, in_value));
    // Unlike a result column, where the caller chooses, a parameter starts with total reporting
    // switched on.
    return AutoPtr<OutputDataMultipartConverter>(
        new OutputDataMultipartConverter(in_connection, std::move(source), in_diagMgr, in_parameter, true));
}

void OutputDataMultipartConverter::SetReportTotal(bool in_reportTotal)
{
    m_reportTotal = in_reportTotal;
    if (!m_strategy.IsNull())
    {
        // The strategy was given the flag when it was made, so a later change has to be passed on.
        m_strategy->SetReportTotal(in_reportTotal);
    }
}

// The order of the tests matters. SQL_C_BINARY comes first because it can take character data
// without conversion, then come binary sources, which leaves CanCopy and the stream to deal with
// what remains.
void OutputDataMultipartConverter::InitializeStrategy(int16_t in_cType)
{
    const Support::SqlTypeMetadata& type = *m_source->GetType();
    AutoPtr<OutputDataMultipartStrategy> strategy;
    if (SQL_C_BINARY == in_cType)
    {
        const EncodingType required = CharAsBinaryEncoding(type);
        if (Support::ENC_INVALID != required)
        {
            // For SQL_C_BINARY the stream strategy adds no terminator, so the buffer holds
            // re-encoded bytes alone.
            strategy.Attach(new OutputDataWStreamStrategy(*this, in_cType, required, m_reportTotal));
        }
        else
        {
            // Character data goes out as its raw bytes.
            strategy.Attach(new OutputDataAnsiBinaryStrategy(*this, in_cType, m_reportTotal));
        }
    }
    else if (type.IsBinaryType())
    {
        // For a character target this strategy writes two hexadecimal digits per source byte.
        strategy.Attach(new OutputDataAnsiBinaryStrategy(*this, in_cType, m_reportTotal));
    }
    else if (CanCopy(*m_source, in_cType, m_connection))
    {
        strategy = CreateNewOutputDataCopyStrategy(*this, in_cType, m_reportTotal);
    }
    else
    {
        strategy.Attach(
            new OutputDataWStreamStrategy(*this, in_cType, GetTargetEncoding(in_cType, m_connection), m_reportTotal));
    }
    // The old strategy goes only once the new one is in place.
    m_strategy = std::move(strategy);
}

} // namespace ODBC
} // namespace Tavro
