/*
 * Finds which parameter of which row the application must supply next with data sent at execution.
 * ClassicNeedDataSearch sets the order itself: all rows of one parameter, then those of the next.
 * StreamingNeedDataSearch follows the data store's requests and keeps one iterator per parameter,
 * so Prepare() must run before its first search. Both leave out parameters whose values were
 * converted beforehand, and both remember their place between calls.
 */
#include "ODBC/NeedDataSearch.h"

#include "DSI/IQueryExecutor.h"
#include "ODBC/AppDescriptor.h"
#include "ODBC/DiagManager.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/Statement.h"
#include "ParameterSetMapping.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ILogger.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

#include <cinttypes>
#include <cstdio>

namespace Tavro {
namespace ODBC {

ClassicNeedDataSearch::ClassicNeedDataSearch(ExecutionContextFactory& in_factory)
    : m_factory(in_factory), m_currentParameter(1)
{
}

NeedDataOutcome ClassicNeedDataSearch::LocateNextNeedDataParam(std::optional<PushedParamCoord>& out_coord)
{
    // The iterator still stands on the row returned last time, so it is stepped before the search
    // goes on. When no row is left the search turns to the next parameter.
    if (m_iterator.has_value())
    {
        uint64_t row = 0;
        if (!m_iterator->GetNextParameterSet(row))
        {
            ++m_currentParameter;
            m_iterator.reset();
        }
    }
    const uint16_t count = m_factory.GetNumParams();
    AppDescriptor& apd = *m_factory.GetStatement().GetAPD();
    // The test against 0 ends the loop when the 16-bit number wraps: with 65535 parameters the
    // increment after the last one gives 0, which would otherwise pass the first test for ever.
    for (; (m_currentParameter <= count) && (0 != m_currentParameter); ++m_currentParameter)
    {
        if (!m_factory.IsPreConverted(m_currentParameter))
        {
            if (!m_iterator.has_value())
            {
                m_iterator.emplace(m_factory.GetParameterSets(), true);
            }
            if (apd.FindNextDataAtExecParam(*m_iterator, m_currentParameter))
            {
                out_coord = PushedParamCoord{m_iterator->GetCurrentRow(), m_currentParameter};
                return NeedDataOutcome::FOUND;
            }
        }
        // The next parameter has to be searched from the first row again.
        m_iterator.reset();
    }
    return NeedDataOutcome::NONE;
}

StreamingNeedDataSearch::StreamingNeedDataSearch(ExecutionContextFactory& in_factory) : m_factory(in_factory) {}

void StreamingNeedDataSearch::Prepare()
{
    // State from an earlier execution is dropped first. When there is nothing to execute both
    // vectors stay empty.
    m_pending.reset();
    m_isPreConverted.clear();
    m_iterators.clear();
    if (!m_factory.HasParameterSetsToExecute())
    {
        return;
    }
    const uint16_t count = m_factory.GetNumParams();
    m_isPreConverted.assign(count, 0);
    m_iterators.resize(count);
    AppDescriptor& apd = *m_factory.GetStatement().GetAPD();
    for (uint16_t parameter = 1; (parameter <= count) && (0 != parameter); ++parameter)
    {
        if (m_factory.IsPreConverted(parameter))
        {
            // Its iterator stays empty, and the mark lets a request for it be refused as an
            // invalid parameter.
            m_isPreConverted[parameter - 1u] = 1;
            continue;
        }
        std::optional<ParameterSets::Iterator>& iterator = m_iterators[parameter - 1u];
        iterator.emplace(m_factory.GetParameterSets(), true);
        if (!apd.FindNextDataAtExecParam(*iterator, parameter))
        {
            // An empty iterator means that no row of this parameter asks for data, or that none is
            // left.
            iterator.reset();
        }
    }
}

// The iterator must hold a value. Callers copy its row into the coordinate first, since this call
// moves it to the next row with data at execution or empties it.
void StreamingNeedDataSearch::Advance(uint16_t in_parameter)
{
    std::optional<ParameterSets::Iterator>& iterator = m_iterators[in_parameter - 1u];
    uint64_t row = 0;
    if (!iterator->GetNextParameterSet(row) ||
        !m_factory.GetStatement().GetAPD()->FindNextDataAtExecParam(*iterator, in_parameter))
    {
        iterator.reset();
    }
}

// Does not return, and the callers depend on that: the code after each check uses the value just
// checked. The format must contain exactly one 64-bit unsigned conversion; text beyond the buffer
// is cut off.
void StreamingNeedDataSearch::RefuseRequest(const char* in_format, uint64_t in_value)
{
    char message[160];
    std::snprintf(message, sizeof(message), in_format, in_value);
    TAVRO_TRACE(1, "%s", message);
    Support::ILogger* log = m_factory.GetStatement().GetLog();
    if ((nullptr != log) && (log->GetLogLevel() >= Support::LOG_ERROR))
    {
        log->LogError("Tavro::ODBC", "StreamingQueryExecutor", "LocateNextNeedDataParam", "%s", message);
    }
    TAVROTHROW(ODBCInternalException(Support::tavro_wstring(L"NoDataAtExecParameter")));
}

NeedDataOutcome StreamingNeedDataSearch::LocateNextNeedDataParam(std::optional<PushedParamCoord>& out_coord)
{
    if (m_pending.has_value())
    {
        // Rows the data store skipped are still asked of the application,
        // in order; their values are not passed on.
        const uint16_t parameter = m_pending->Parameter;
        // Suppose rows 2, 4 and 7 ask for data and the data store requested row 5. Rows 2 and 4
        // are returned as FOUND_DISCARD, then the iterator stands on 7 and the request is refused.
        if (!m_iterators[parameter - 1u].has_value() || (m_iterators[parameter - 1u]->GetCurrentRow() > m_pending->Row))
        {
            // The requested row asks for no data at execution.
            RefuseRequest("DSII requested a param set out of order for parameter %" PRIu64, parameter);
        }
        const uint64_t row = m_iterators[parameter - 1u]->GetCurrentRow();
        out_coord = PushedParamCoord{row, parameter};
        Advance(parameter);
        // Had row 7 been requested, the third call would reach it and return FOUND. Only then is
        // the data store asked for another request.
        if (row == m_pending->Row)
        {
            m_pending.reset();
            return NeedDataOutcome::FOUND;
        }
        return NeedDataOutcome::FOUND_DISCARD;
    }

    const ParameterSets& sets = m_factory.GetParameterSets();
    uint64_t parameterSet = 0;
    uint16_t parameter = 0;
    {
        // The inner block ends the mapper's life with the call into the data store, before any
        // refusal below is raised.
        ParameterSetMapping mapper(m_factory.GetStatement().GetDiagManager(), sets);
        if (!m_factory.GetExecutor().GetNextPushedParamRequested(parameterSet, parameter))
        {
            return NeedDataOutcome::NONE;
        }
    }
    // Set numbers from the data store start at 1, and the range is checked before the number is
    // translated into an application row.
    if ((0 == parameterSet) || (parameterSet > sets.GetNumParameterSets()))
    {
        RefuseRequest("An invalid parameter set number (%" PRIu64
                      ") was returned from IQueryExecutor::GetNextPushedParamRequested.",
                      parameterSet);
    }
    // The order of the tests matters: the parameter must be within range before it is used as an
    // index.
    if ((0 == parameter) || (parameter > m_iterators.size()) || (0 != m_isPreConverted[parameter - 1u]))
    {
        RefuseRequest("An invalid parameter number (%" PRIu64
                      ") was returned from IQueryExecutor::GetNextPushedParamRequested.",
                      parameter);
    }
    const uint64_t requestedRow = sets.MapDSIIParameterSetToApplicationParameterSetStrict(parameterSet);
    std::optional<ParameterSets::Iterator>& iterator = m_iterators[parameter - 1u];
    // Requests for one parameter have to go forward through its rows, while different parameters
    // may be requested in any order.
    if (!iterator.has_value() || (iterator->GetCurrentRow() > requestedRow))
    {
        RefuseRequest("DSII requested a param set out of order for parameter %" PRIu64, parameter);
    }
    NeedDataOutcome outcome = NeedDataOutcome::FOUND;
    if (iterator->GetCurrentRow() < requestedRow)
    {
        // The request is kept, so later calls walk on towards it without asking the data store
        // again.
        m_pending = Pending{requestedRow, parameter};
        outcome = NeedDataOutcome::FOUND_DISCARD;
    }
    out_coord = PushedParamCoord{iterator->GetCurrentRow(), parameter};
    Advance(parameter);
    return outcome;
}

} // namespace ODBC
} // namespace Tavro
