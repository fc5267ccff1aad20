/*
 * Feeds the data store one parameter set at a time, converting the application's bound buffers
 * into the input sources as it goes. Next() takes the next row, advances the input set and lets
 * PullInput convert each source through PositionRecord and ConvertOne. Values sent at execution
 * are either left marked as pushed or taken from the store of values converted beforehand. That
 * store is read in sequence, so each row must use up exactly its own values, even when its
 * conversion fails.
 */
#include "ODBC/InputParamSetIter.h"

#include "ODBC/AppDescriptor.h"
#include "ODBC/AppDescriptorRecord.h"
#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/PreConvertedPushedParameterData.h"
#include "ODBC/Statement.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Tools/trace.h"

#include <sqlext.h>

#include <cinttypes>
#include <exception>

namespace Tavro {
namespace ODBC {

namespace {

bool IsNullIndicator(const int64_t* in_indicator)
{
    return (nullptr != in_indicator) && (SQL_NULL_DATA == *in_indicator);
}

// SQL_LEN_DATA_AT_EXEC(n) is encoded as -100 - n, so a length of 50 arrives as -150 and passes the
// second test. SQL_NTS (-3) passes neither, and a null pointer means the data is not sent at
// execution.
bool IsDataAtExecLength(const int64_t* in_length)
{
    return (nullptr != in_length) && ((SQL_DATA_AT_EXEC == *in_length) || (*in_length <= SQL_LEN_DATA_AT_EXEC_OFFSET));
}

// Must be called from inside a catch block, because the message is read from the exception being
// handled.
[[noreturn]] void AbortOnUnexpected()
{
    bool failed = false;
    const char* message = Support::tavro_getCurrentExceptionMessageNoFail(&failed);
    Support::tavro_abort(__func__, __FILE__, __LINE__, "Unexpected exception occurred: %s", message);
}

} // namespace

InputParamSetIter::InputParamSetIter(Statement& in_statement, uint16_t in_numParams, const ParameterSets& in_sets,
                                     ParamValueConverter& io_converter,
                                     PreConvertedPushedParameterData& in_preConverted)
    : m_apd(in_statement.GetAPD()),
      m_inputSet(in_statement.GetIPD(), in_numParams),
      m_listener(&in_statement.GetDiagManager()),
      m_rows(in_sets, false),
      m_preConverted(&in_preConverted),
      m_converter(io_converter),
      m_numParams(in_numParams)
{
}

InputParamSetIter::~InputParamSetIter() = default;

bool InputParamSetIter::Next()
{
    uint64_t row = 0;
    if (!m_rows.GetNextParameterSet(row))
    {
        return false;
    }
    // The input set moves before the conversion, so that the set index passed to the converter and
    // written to the trace belongs to this row.
    m_inputSet.Next();
    PullInput(row);
    return true;
}

DSI::IParameterSet* InputParamSetIter::GetParameterSet()
{
    return &m_inputSet;
}

uint64_t InputParamSetIter::GetParameterSetIndex()
{
    return m_inputSet.GetParameterSetIndex();
}

uint64_t InputParamSetIter::GetParameterSetCount()
{
    return m_rows.GetCount();
}

bool InputParamSetIter::IsEmpty()
{
    return m_inputSet.IsEmpty();
}

AppDescriptorRecord& InputParamSetIter::PositionRecord(uint16_t in_parameter, uint64_t in_row)
{
    AppDescriptorRecord* record = m_apd->GetBoundRecord(in_parameter);
    if (nullptr == record)
    {
        TAVROTHROW(ODBCInternalException(Support::tavro_wstring(L"DescRecNotFound")));
    }
    // The record is shared by all rows and has to be placed on the wanted row before its
    // indicator, length or value is read.
    record->SetOffset(m_apd->GetHeader().GetBindType(), m_apd->GetCurrentBindOffset(), in_row);
    return *record;
}

void InputParamSetIter::PullInput(uint64_t in_row)
{
    const std::vector<ExecuteParamSource*>& sources = m_inputSet.GetSources();
    // Lives outside the try block so that the handler knows which source failed.
    size_t index = 0;
    try
    {
        for (; index < sources.size(); ++index)
        {
            const uint16_t parameter = sources[index]->GetParameterNumber();
            ConvertOne(*sources[index], PositionRecord(parameter, in_row), parameter);
        }
    }
    catch (...)
    {
        TAVRO_TRACE(1, "PullInput: conversion of parameter set %" PRIu64 " failed",
                    m_inputSet.GetParameterSetIndex());
        // Starts with the failed source itself. If parameter 2 of 3 fails and 3 has a value
        // converted beforehand, that value is skipped here; otherwise the next row would receive
        // it.
        SkipRestOfRow(index, in_row);
        TAVRO_TRACE(1, "PullInput: Rethrowing current exception");
        throw;
    }
}

void InputParamSetIter::SkipRestOfRow(size_t in_firstSource, uint64_t in_row)
{
    try
    {
        const std::vector<ExecuteParamSource*>& sources = m_inputSet.GetSources();
        for (size_t index = in_firstSource; index < sources.size(); ++index)
        {
            const uint16_t parameter = sources[index]->GetParameterNumber();
            AppDescriptorRecord* record = m_apd->GetBoundRecord(parameter);
            // An unbound record may be the very reason for the failure, so it is passed over here
            // instead of raising again.
            if ((nullptr == record) || !m_preConverted->HasContext(parameter))
            {
                continue;
            }
            record->SetOffset(m_apd->GetHeader().GetBindType(), m_apd->GetCurrentBindOffset(), in_row);
            // A null indicator wins over the length, and such a parameter has no stored value to
            // skip.
            if (!IsNullIndicator(record->GetIndicatorEntry()) && IsDataAtExecLength(record->GetOctetLengthEntry()))
            {
                m_preConverted->SkipNextConvertedValue(parameter);
            }
        }
    }
    catch (...)
    {
        // This runs while another exception is being handled, and a skip that stopped halfway
        // would leave later rows reading the wrong values.
        AbortOnUnexpected();
    }
}

bool InputParamSetIter::ConvertOne(ExecuteParamSource& io_source, AppDescriptorRecord& io_record,
                                   uint16_t in_parameter)
{
    // The sources are reused from row to row, so a null, pushed or default mark from the previous
    // row has to be cleared first.
    io_source.GetSqlData()->SetNull(false);
    io_source.SetPushed(false);
    io_source.SetInputDefaultValue(false);

    const int64_t* indicator = io_record.GetIndicatorEntry();
    const int64_t* length = io_record.GetOctetLengthEntry();
    Support::SqlCData& cData = *io_record.GetValueHolder();
    const auto set = static_cast<int64_t>(m_inputSet.GetParameterSetIndex());
    // False means that the value is not in the buffer but is sent at execution.
    if (m_converter.ConvertInputParamValue(length, indicator, cData, set, in_parameter, io_source))
    {
        return true;
    }
    // Sent at execution.
    if (!m_preConverted->HasContext(in_parameter))
    {
        // Nothing was converted beforehand, so the source is only marked.
        io_source.SetPushed(true);
        return true;
    }
    try
    {
        // False means that there is no value to use and the parameter's default applies.
        if (!m_preConverted->GetNextConvertedValue(in_parameter, *io_source.GetSqlData()))
        {
            io_source.SetInputDefaultValue(true);
        }
    }
    catch (...)
    {
        // No exception leaves once a stored value may have been taken. PullInput would otherwise
        // start its skipping at this same source and could pass over one value too many.
        AbortOnUnexpected();
    }
    return true;
}

} // namespace ODBC
} // namespace Tavro
