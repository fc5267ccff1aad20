/*
 * Walks the parameter sets of an executed statement and writes their output values into the
 * application's bound buffers. Next first writes the set it stopped at the time before and then
 * moves on, so a set's values have to be filled in through GetParameterSet between two calls. Two
 * cursors, m_outputSet for the values and m_rows for the buffer rows, advance together. Converters
 * are made on first use, one per parameter, and are kept until UpdateAPD drops them. A descriptor
 * must be set before Next is called.
 */
#include "ODBC/OutputParamSetIter.h"

#include "ODBC/AppDescriptor.h"
#include "ODBC/AppDescriptorRecord.h"
#include "ODBC/Connection.h"
#include "ODBC/DiagManager.h"
#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/OutputDataMultipartStrategy.h"
#include "ODBC/ParameterSetStatusSet.h"
#include "ODBC/Statement.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

// The body relies on m_outputSet being built already, since UpdateAPD sizes the converter lists
// from its parameter count. The walk starts in front of the first set: m_hasCurrent is false, so
// the first Next writes nothing.
OutputParamSetIter::OutputParamSetIter(Statement& in_statement, ParameterSetStatusSet& in_statusSet,
                                       uint16_t in_numParams)
    : m_statement(in_statement),
      m_apd(nullptr),
      m_outputSet(in_statement.GetIPD(), in_numParams),
      m_diagMgr(in_statement.GetDiagManager()),
      m_statusSet(in_statusSet),
      m_rows(in_statusSet.GetParameterSets(), false),
      m_hasCurrent(false)
{
    UpdateAPD(in_statement.GetAPD());
}

OutputParamSetIter::~OutputParamSetIter() = default;

// Drops the cached converters because each was chosen for the types bound at the time. The pairs
// hold plain pointers to the descriptor's records, so a change of records needs another call here.
// A null descriptor leaves no pairs, and Next then aborts.
void OutputParamSetIter::UpdateAPD(AppDescriptor* in_apd)
{
    const uint16_t slots = m_outputSet.GetTotalNumParams();
    m_fixedWidthConverters.DeleteClear();
    m_fixedWidthConverters.DeleteResize(slots, nullptr);
    m_multipartConverters.DeleteClear();
    m_multipartConverters.DeleteResize(slots, nullptr);
    // Zero sends PushOne to the fixed-width list, whose entry is null at this point, so the kind
    // of converter is chosen anew at the first value.
    m_isMultipart.assign(slots, 0);
    m_apd = in_apd;
    m_pairs.clear();
    if (nullptr == in_apd)
    {
        return;
    }
    for (ExecuteParamSource* source : m_outputSet.GetSources())
    {
        AppDescriptorRecord* record = in_apd->GetBoundRecord(source->GetParameterNumber());
        // Without a record the value is never written back.
        if (nullptr != record)
        {
            m_pairs.emplace_back(source, record);
        }
    }
}

// With two sets to walk, the first call writes nothing and returns true, the second writes the
// first set and returns true, and the third writes the second set and returns false. A caller that
// stops before it gets false loses the output of the last set.
bool OutputParamSetIter::Next()
{
    if (nullptr == m_apd)
    {
        Support::tavro_abort(__func__, __FILE__, __LINE__, "APD not set!");
    }
    if (m_hasCurrent)
    {
        try
        {
            const uint64_t row = m_rows.GetCurrentRow();
            for (const auto& pair : m_pairs)
            {
                // Buffer positions are worked out at the time of writing, from the bind type, the
                // current bind offset and the row. Every record is moved before the first value is
                // written.
                pair.second->SetOffset(m_apd->GetHeader().GetBindType(), m_apd->GetCurrentBindOffset(), row);
            }
            PushOutput();
        }
        catch (...)
        {
            // The set failed, and the walk still moves on before the error
            // leaves.
            m_statusSet.SetStatus(m_outputSet.GetParameterSetIndex(), DSI::DSI_PARAMSET_ERROR);
            // The status had to be stored first, because this call changes the index it is stored
            // under. Moving both cursors lets a later Next go on with the following set instead of
            // writing the failed one again.
            m_outputSet.Next();
            uint64_t unused = 0;
            m_hasCurrent = m_rows.GetNextParameterSet(unused);
            throw;
        }
    }
    m_outputSet.Next();
    uint64_t row = 0;
    m_hasCurrent = m_rows.GetNextParameterSet(row);
    return m_hasCurrent;
}

void OutputParamSetIter::PushOutput()
{
    for (const auto& pair : m_pairs)
    {
        // A parameter that throws ends the loop, so those after it in the same set stay unwritten.
        PushOne(*pair.first, *pair.second);
    }
}

void OutputParamSetIter::PushOne(ExecuteParamSource& in_source, AppDescriptorRecord& in_record)
{
    const uint16_t parameter = in_source.GetParameterNumber();
    Support::SqlCData& target = *in_record.GetValueHolder();
    int64_t* indicator = in_record.GetIndicatorEntry();
    int64_t* length = in_record.GetOctetLengthEntry();
    const auto set = static_cast<int64_t>(m_outputSet.GetParameterSetIndex());
    // Without a buffer, the parameter is skipped only if its indicator already holds
    // SQL_NULL_DATA. A missing indicator, or one with another value, is an error.
    if (nullptr == target.GetData())
    {
        if ((nullptr != indicator) && (SQL_NULL_DATA == *indicator))
        {
            return;
        }
        TAVROTHROW(Support::ErrorException(Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH, Support::ODBC_ERROR,
                                           Support::tavro_wstring(L"InvalidStrOrBuffLen"), set,
                                           static_cast<int32_t>(parameter)));
    }
    Support::SqlData* value = in_source.GetSqlData();
    // An input/output parameter without an indicator keeps what its buffer holds, unless the
    // source reports that its data was requested for output.
    if ((SQL_PARAM_INPUT_OUTPUT == in_source.GetIpdRecord()->GetParameterType()) && (nullptr == indicator) &&
        !in_source.WasSqlDataForOutputRequested())
    {
        return;
    }
    DSI::IConnection& connection = *m_statement.GetParentConnection()->GetDSIConnection();
    // Parameter numbers start at 1 and slots at 0, so parameter 3 uses slot 2.
    const size_t slot = parameter - 1u;
    OutputDataConverter* converter = (0 != m_isMultipart[slot])
                                         ? static_cast<OutputDataConverter*>(m_multipartConverters[slot])
                                         : static_cast<OutputDataConverter*>(m_fixedWidthConverters[slot]);
    if (nullptr != converter)
    {
        // A cached converter only gets the new value; its kind is not checked against the types
        // again.
        converter->ResetSqlData(value);
    }
    else if (OutputDataMultipartConverter::RequiresMultipartConverter(
                 connection, value->GetMetadata()->GetSqlType(), target.GetMetadata()->GetSqlCType()))
    {
        m_multipartConverters.Reset(slot, OutputDataMultipartConverter::MakeNewOutputParameterMultipartConverter(
                                              connection, &m_diagMgr, parameter, value)
                                              .Detach());
        // Set only once the list owns the converter: if making it throws, the slot still counts as
        // empty and the next set tries again.
        m_isMultipart[slot] = 1;
    }
    else
    {
        m_fixedWidthConverters.Reset(slot, OutputDataFixedWidthConverter::MakeNewOutputParameterFixedWidthConverter(
                                               connection, &m_diagMgr, parameter, value)
                                               .Detach());
        m_isMultipart[slot] = 0;
    }
    if (0 == m_isMultipart[slot])
    {
        OutputDataFixedWidthConverter& fixedWidth = *m_fixedWidthConverters[slot];
        // The converter is made without a target, so new and cached ones alike get it here.
        fixedWidth.UpdateTargetData(&target);
        fixedWidth.ConvertFixedWidthType(length, indicator, set);
        return;
    }
    ConvertMultipart(parameter, target, *value, length, indicator);
}

void OutputParamSetIter::ConvertMultipart(uint16_t in_parameter, Support::SqlCData& io_target,
                                          Support::SqlData& in_value, int64_t* out_length, int64_t* out_indicator)
{
    OutputDataMultipartConverter& converter = *m_multipartConverters[in_parameter - 1u];
    int16_t cType = io_target.GetMetadata()->GetSqlCType();
    // The application left the choice of C type open, so the default for the value's SQL type
    // decides which strategy is needed.
    if (SQL_C_DEFAULT == cType)
    {
        cType = Support::TypeConversionInfo::GetSqlTypeForTDWType(
            Support::TypeConversionInfo::GetCDefaultType(in_value.GetMetadata()->GetTDWType()));
    }
    OutputDataMultipartStrategy* strategy = converter.GetStrategy();
    // A strategy serves one C type. It is kept from set to set while that type stays the same, and
    // has to be reset before it takes the next value.
    if ((nullptr == strategy) || (strategy->GetTargetType() != cType))
    {
        converter.InitializeStrategy(cType);
        strategy = converter.GetStrategy();
    }
    else
    {
        strategy->ResetForNewValue();
    }
    strategy->SetTarget(&io_target);
    converter.SetRow(static_cast<int64_t>(m_outputSet.GetParameterSetIndex()));
    if (strategy->Convert(out_length, out_indicator))
    {
        // Truncation warnings are posted as the application numbers rows:
        // they bypass the parameter-set mapping of other diagnostics.
        const DiagManager::CellCoordinate cell{
            static_cast<int64_t>(m_statusSet.GetParameterSets().MapDSIIParameterSetToApplicationParameterSetStrict(
                m_outputSet.GetParameterSetIndex())),
            in_parameter};
        converter.GetDiagManager()->PostTruncationWarnings(&cell, 1);
    }
}

DSI::IParameterSet* OutputParamSetIter::GetParameterSet()
{
    // The object stays owned by this iterator, and each Next moves it to another set.
    return &m_outputSet;
}

uint64_t OutputParamSetIter::GetParameterSetIndex()
{
    return m_outputSet.GetParameterSetIndex();
}

uint64_t OutputParamSetIter::GetParameterSetCount()
{
    return m_rows.GetCount();
}

bool OutputParamSetIter::IsEmpty()
{
    return m_outputSet.IsEmpty();
}

} // namespace ODBC
} // namespace Tavro
