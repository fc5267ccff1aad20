/*
 * Collects the outcomes of a batch and then replays them through a forward-only cursor. Entries
 * live in m_results; the error lists live apart in m_errorLists, one per ERRORS entry and in the
 * same order, and two iterators walk them in step. Use runs in one direction: add, call
 * FinishAdding, then call MoveNext before each read.
 */
#include "BatchResult.h"

#include "Support/Tavro.h"

namespace Tavro {
namespace DSI {

using Support::ErrorException;

const char* BatchResult::ResultToString(Type in_type)
{
    switch (in_type)
    {
    case KNOWN_ROWCOUNT:
        return "KNOWN_ROWCOUNT";
    case UNKNOWN_ROWCOUNT:
        return "UNKNOWN_ROWCOUNT";
    case ERRORS:
        return "ERRORS";
    }
    TAVRO_ABORT_INVALID_ENUM(in_type);
}

BatchResult::BatchResult(size_t in_expectedEntries) : m_addState(ADDING)
{
    m_results.reserve(in_expectedEntries);
    m_resultItr = m_results.end();
    m_errorItr = m_errorLists.end();
}

BatchResult::~BatchResult() = default;

void BatchResult::AddRowCount(uint64_t in_rowCount)
{
    TAVRO_ASSERT(ADDING == m_addState);
    m_results.emplace_back(KNOWN_ROWCOUNT, in_rowCount);
}

void BatchResult::AddUnknownRowCount()
{
    TAVRO_ASSERT(ADDING == m_addState);
    m_results.emplace_back(UNKNOWN_ROWCOUNT, 0);
}

void BatchResult::AddErrors(std::vector<ErrorException>& io_errors)
{
    TAVRO_ASSERT(ADDING == m_addState);
    m_errorLists.emplace_back();
    m_results.emplace_back(ERRORS, 0);
    // Swapped in last, so that a failed allocation above leaves the errors with the caller.
    m_errorLists.back().swap(io_errors);
}

void BatchResult::FinishAdding()
{
    TAVRO_ASSERT(ADDING == m_addState);
    // Growing the vectors can invalidate iterators, so both are taken only now that nothing more
    // is added.
    m_resultItr = m_results.begin();
    m_errorItr = m_errorLists.begin();
    m_addState = READY;
}

// The first call stays on the entry FinishAdding chose; later calls step first, and m_errorItr
// steps only on leaving an ERRORS entry. For a count of 5, ERRORS and an unknown count, the calls
// give ROWCOUNT_RESULT, ERRORS_RESULT, ROWCOUNT_RESULT, then NO_MORE_RESULTS from there on.
IBatchResult::MoveResult BatchResult::MoveNext()
{
    TAVRO_ASSERT(ADDING != m_addState);
    if (m_results.end() == m_resultItr)
    {
        m_addState = READY;
        return NO_MORE_RESULTS;
    }
    if (READY == m_addState)
    {
        m_addState = RETURNING;
    }
    else
    {
        if (ERRORS == m_resultItr->first)
        {
            TAVRO_ASSERT(m_errorLists.end() != m_errorItr);
            ++m_errorItr;
        }
        ++m_resultItr;
        if (m_results.end() == m_resultItr)
        {
            m_addState = READY;
            return NO_MORE_RESULTS;
        }
    }
    if (ERRORS == m_resultItr->first)
    {
        TAVRO_ASSERT(m_errorLists.end() != m_errorItr);
        return ERRORS_RESULT;
    }
    return ROWCOUNT_RESULT;
}

bool BatchResult::GetCurrentRowCount(uint64_t& out_rowCount) const
{
    TAVRO_ASSERT(RETURNING == m_addState);
    TAVRO_ASSERT(m_results.end() != m_resultItr);
    TAVRO_ASSERT(ERRORS != m_resultItr->first);
    // An unknown count returns false and leaves out_rowCount untouched.
    if (KNOWN_ROWCOUNT != m_resultItr->first)
    {
        return false;
    }
    out_rowCount = m_resultItr->second;
    return true;
}

const std::vector<ErrorException>& BatchResult::GetCurrentErrors() const
{
    static const std::vector<ErrorException> noErrors;
    TAVRO_ASSERT(RETURNING == m_addState);
    TAVRO_ASSERT(m_results.end() != m_resultItr);
    if (ERRORS != m_resultItr->first)
    {
        return noErrors;
    }
    return *m_errorItr;
}

} // namespace DSI
} // namespace Tavro
