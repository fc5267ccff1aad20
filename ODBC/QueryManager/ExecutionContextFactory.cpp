/*
 * Gathers parameter values that the application sends with SQLPutData and builds the context an
 * execution runs with. Values of pre-converted parameters are collected first, into a cache, while
 * m_context is null; once none is left the context is built, and later values go to the executor
 * as they arrive. GetExecutionContext starts this and returns null while values are being
 * collected. GetNextNeedDataPtr then picks a parameter and row, and PutData converts the bytes for
 * it, in turns. m_converter carries the current position between the two.
 */
#include "ODBC/ExecutionContextFactory.h"

#include "QueryExecution.h"

#include "DSI/IQueryExecutor.h"
#include "ODBC/AppDescriptor.h"
#include "ODBC/AppDescriptorRecord.h"
#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/Statement.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlCData.h"

namespace Tavro {
namespace ODBC {

namespace {

// Pushes each converted chunk of a value to the data store.
class PushTarget : public PushedParamConverter::ConversionTarget
{
public:
    PushTarget(DSI::IQueryExecutor& in_executor, PushParamSource& in_source, uint64_t in_parameterSet)
        : m_executor(in_executor), m_source(in_source), m_parameterSet(in_parameterSet)
    {
    }

    void Process(Support::SqlData* in_value) override
    {
        // A null value stands for the parameter's default. in_value is only tested here, since the
        // executor receives the source instead.
        m_source.SetInputDefaultValue(nullptr == in_value);
        m_executor.PushParamData(m_parameterSet, &m_source);
    }

private:
    DSI::IQueryExecutor& m_executor;
    PushParamSource& m_source;
    uint64_t m_parameterSet;
};

// Keeps a value converted ahead of execution: a new entry, or more bytes of
// the last one.
class CacheTarget : public PushedParamConverter::ConversionTarget
{
public:
    CacheTarget(PreConvertedPushedParameterData& in_data, const PushedParamCoord& in_coord, bool in_append)
        : m_data(in_data), m_coord(in_coord), m_append(in_append)
    {
    }

    void Process(Support::SqlData* in_value) override
    {
        if (!m_append)
        {
            m_data.AddConvertedValue(m_coord.ParameterNumber, in_value);
            // Further chunks of the same SQLPutData belong to this entry.
            m_append = true;
            return;
        }
        // The converter's states refuse a default after pieces.
        TAVRO_ASSERT(nullptr != in_value);
        m_data.AppendDataToPreviouslyAddedConvertedValue(m_coord.ParameterNumber, *in_value,
                                                         static_cast<int64_t>(m_coord.ParameterSet));
    }

private:
    PreConvertedPushedParameterData& m_data;
    PushedParamCoord m_coord;
    bool m_append;
};

} // namespace

// Both iterators take m_statusSet, so it must stay declared ahead of them: members are initialized
// in declaration order, whatever the order written here.
ExecutionContext::ExecutionContext(Statement& in_statement, DSI::IQueryExecutor& in_executor,
                                   const ParameterSets& in_sets, uint16_t in_numParams,
                                   ParamValueConverter& io_converter, PreConvertedPushedParameterData& in_preConverted)
    : m_statusSet(in_statement, in_executor, in_sets),
      m_inputIter(in_statement, in_numParams, in_sets, io_converter, in_preConverted, m_statusSet),
      m_outputIter(in_statement, m_statusSet, in_numParams)
{
}

ExecutionContextFactory::ExecutionContextFactory(Statement& in_statement, DSI::IQueryExecutor& in_executor,
                                                 PushedParamConverter& in_converter)
    : m_statement(in_statement),
      m_executor(in_executor),
      m_converter(in_converter),
      m_currentParameter(1),
      m_collecting(false),
      m_started(false)
{
}

ExecutionContextFactory::~ExecutionContextFactory() = default;

uint16_t ExecutionContextFactory::GetNumParams()
{
    if (!m_numParams.has_value())
    {
        m_numParams = QueryExecutor::Execution::GetNumParamsToSend(m_statement, m_executor);
    }
    return *m_numParams;
}

const ParameterSets& ExecutionContextFactory::GetParameterSets()
{
    if (!m_parameterSets.has_value())
    {
        m_parameterSets.emplace(*m_statement.GetAPD(), 0 != GetNumParams());
    }
    return *m_parameterSets;
}

bool ExecutionContextFactory::HasParameterSetsToExecute()
{
    return 0 != GetParameterSets().GetNumParameterSets();
}

PreConvertedPushedParameterData& ExecutionContextFactory::GetPreConvertedData()
{
    if (!m_preConverted.has_value())
    {
        m_preConverted.emplace(m_statement, GetNumParams());
    }
    return *m_preConverted;
}

bool ExecutionContextFactory::IsPreConverted(uint16_t in_parameter)
{
    return GetPreConvertedData().HasContext(in_parameter);
}

// Null tells the caller to collect values through GetNextNeedDataPtr and PutData first. m_started
// lets the search for the first value run only once.
ExecutionContext* ExecutionContextFactory::GetExecutionContext(ParamValueConverter& io_converter)
{
    if (m_collecting)
    {
        return nullptr;
    }
    if (!m_context.IsNull())
    {
        return m_context.Get();
    }
    if (!m_started)
    {
        m_started = true;
        GetPreConvertedData();
        if (MoveToNextPushedParamToCache(false, io_converter))
        {
            return nullptr;
        }
    }
    return m_context.Get();
}

// Goes through one parameter's rows before moving to the next: with parameters 1 and 3
// pre-converted and sent at execution in two rows, the order is rows 1 and 2 of parameter 1, then
// rows 1 and 2 of parameter 3. True means a value is wanted; false means the context has been
// built.
bool ExecutionContextFactory::MoveToNextPushedParamToCache(bool in_receivedData, ParamValueConverter& io_converter)
{
    const uint16_t count = GetNumParams();
    if (HasParameterSetsToExecute())
    {
        const ParameterSets& sets = GetParameterSets();
        if (in_receivedData && m_iterator.has_value())
        {
            // The current value is complete, so the iterator moves to the next row, or the search
            // goes on to the next parameter after the last row.
            uint64_t row = 0;
            if (!m_iterator->GetNextParameterSet(row))
            {
                ++m_currentParameter;
                m_iterator.reset();
            }
        }
        // With 65535 parameters the uint16_t counter wraps to 0, which would pass the first test
        // again and loop for ever; the second test stops it.
        for (; (m_currentParameter <= count) && (0 != m_currentParameter); ++m_currentParameter)
        {
            if (IsPreConverted(m_currentParameter))
            {
                if (!m_iterator.has_value())
                {
                    m_iterator.emplace(sets, true);
                }
                if (m_statement.GetAPD()->FindNextDataAtExecParam(*m_iterator, m_currentParameter))
                {
                    // GetCurrentRow counts from 1 and the mapping takes a zero-based set, so row 3
                    // is passed as 2.
                    const PushedParamCoord coord{
                        sets.MapApplicationParameterSetToDSIIParameterSet(m_iterator->GetCurrentRow() - 1),
                        m_currentParameter};
                    m_converter.OnNewPushedParam(coord, sets, false);
                    m_collecting = true;
                    return true;
                }
            }
            m_iterator.reset();
        }
        m_collecting = false;
    }
    BuildContext(io_converter);
    return false;
}

void ExecutionContextFactory::BuildContext(ParamValueConverter& io_converter)
{
    // Drops any old context first. The new one is constructed before the second Attach runs, so
    // two would otherwise exist at once.
    m_context.Attach(nullptr);
    m_context.Attach(new ExecutionContext(m_statement, m_executor, GetParameterSets(), GetNumParams(), io_converter,
                                          GetPreConvertedData()));
}

void* ExecutionContextFactory::DataPtrOf(uint16_t in_parameter, uint64_t in_row) const
{
    // The address of the row's own value, as every deferred field is read:
    // an application sending an array's values at execution tells the rows
    // apart by it (pyodbc keeps each row's value there).
    AppDescriptor& apd = *m_statement.GetAPD();
    AppDescriptorRecord* record = apd.GetBoundRecord(in_parameter);
    TAVRO_ASSERT(nullptr != record);
    // The record's offset depends on the row, so it must be set before the address is worked out.
    // It counts bytes, hence the char cast below.
    record->SetOffset(apd.GetHeader().GetBindType(), apd.GetCurrentBindOffset(), in_row);
    const Support::SqlCData& value = *record->GetValueHolder();
    return static_cast<char*>(value.GetData()) + value.GetOffset();
}

void ExecutionContextFactory::WriteParamsProcessed(uint64_t in_value)
{
    QueryExecutor::Execution::SetParamsProcessed(m_statement, in_value);
}

// out_found is false when no further value is wanted. While m_context is null, GetExecutionContext
// must already have started the collection, or m_iterator is empty.
void* ExecutionContextFactory::GetNextNeedDataPtr(bool& out_found, INeedDataLocator& in_locator)
{
    if (m_context.IsNull())
    {
        // If the current value has had no data, the same one is asked for again. Otherwise the
        // search moves on, and when it finds nothing it has built the context and control falls
        // through to the locator.
        const bool moreToCollect =
            !m_converter.HasReceivedData() ||
            MoveToNextPushedParamToCache(true, m_converter.GetParamValueConverter());
        if (moreToCollect)
        {
            out_found = true;
            TAVRO_ASSERT(m_iterator.has_value());
            const uint64_t row = m_iterator->GetCurrentRow();
            WriteParamsProcessed(row);
            return DataPtrOf(m_currentParameter, row);
        }
    }
    if (!FindNextNeedDataParam(in_locator))
    {
        out_found = false;
        return nullptr;
    }
    out_found = true;
    // The application's row, as during collection: the processed count
    // names the row whose value is asked for.
    const uint64_t row =
        GetParameterSets().MapDSIIParameterSetToApplicationParameterSetStrict(m_converter.GetCoord().ParameterSet);
    WriteParamsProcessed(row);
    return DataPtrOf(m_converter.GetCoord().ParameterNumber, row);
}

bool ExecutionContextFactory::FindNextNeedDataParam(INeedDataLocator& in_locator)
{
    if ((0 == GetNumParams()) || !HasParameterSetsToExecute())
    {
        return false;
    }
    // A value located but not yet sent stays current, so asking twice doesn't skip it.
    if (m_converter.IsActive() && !m_converter.HasReceivedData())
    {
        return true;
    }
    std::optional<PushedParamCoord> coord;
    const NeedDataOutcome outcome = in_locator.LocateNextNeedDataParam(coord);
    switch (outcome)
    {
    case NeedDataOutcome::FOUND:
    case NeedDataOutcome::FOUND_DISCARD:
    {
        // A value to be discarded is still asked of the application; only the flag handed to the
        // converter differs.
        TAVRO_ASSERT(coord.has_value());
        const ParameterSets& sets = GetParameterSets();
        PushedParamCoord located = *coord;
        located.ParameterSet = sets.MapApplicationParameterSetToDSIIParameterSet(coord->ParameterSet - 1);
        m_converter.OnNewPushedParam(located, sets, NeedDataOutcome::FOUND_DISCARD == outcome);
        return true;
    }
    case NeedDataOutcome::NONE:
        return false;
    default:
        TAVRO_ABORT_INVALID_ENUM(static_cast<long>(outcome));
    }
}

void ExecutionContextFactory::PutData(void* in_data, int64_t in_length)
{
    // Both descriptors stay locked through the conversion. Code that needs both locks must take
    // the APD first as well, or two threads can deadlock.
    HandleLockHolder apdLock(m_statement.GetAPD()->GetCriticalSection());
    HandleLockHolder ipdLock(m_statement.GetIPD()->GetCriticalSection());
    const PushedParamCoord& coord = m_converter.GetCoord();
    if (!m_context.IsNull())
    {
        PushTarget target(m_executor, m_converter.GetPushSource(coord.ParameterNumber), coord.ParameterSet);
        m_converter.PutData(in_data, in_length, target);
        return;
    }
    // IsReceiving is read before this call's data is converted: false for the first SQLPutData of
    // a value, which adds an entry, and true for later ones, which append.
    CacheTarget target(GetPreConvertedData(), coord, m_converter.IsReceiving());
    m_converter.PutData(in_data, in_length, target);
}

} // namespace ODBC
} // namespace Tavro
