#include "SQLEngine/ETree/Results/ETQueryResult.h"

#include "DSI/ExecutedSQLInfo.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "SQLEngine/ETree/Results/ETResultSet.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/SESqlEngineException.h"

#include <limits>
#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Results/ETQueryResult";

} // namespace

ETQueryResult::Result::Result(Support::AutoPtr<ETResultSet> in_resultSet, uint64_t in_parameterSet)
    : m_resultSet(std::move(in_resultSet)), m_parameterSet(in_parameterSet)
{
}

ETQueryResult::ETQueryResult(bool in_coalesceResultSets)
    : m_current(0), m_currentResultSet(nullptr), m_coalesce(in_coalesceResultSets)
{
}

ETQueryResult::~ETQueryResult() = default;

void ETQueryResult::AddResult(Support::AutoPtr<ETResultSet> in_resultSet, uint64_t in_parameterSet)
{
    if (in_resultSet.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    if (MAX_RESULTS <= m_results.size())
    {
        SETHROW_INVALID_OPR_IN("AddResult", SOURCE);
    }
    if (!m_results.empty())
    {
        CheckColumnsMatchFirst(*in_resultSet);
    }
    m_results.emplace_back(std::move(in_resultSet), in_parameterSet);
    SetCurrent(m_current);
}

void ETQueryResult::CheckColumnsMatchFirst(ETResultSet& in_resultSet)
{
    DSI::IColumns* first = m_results.front().m_resultSet->GetSelectColumns();
    DSI::IColumns* added = in_resultSet.GetSelectColumns();
    const uint16_t count = first->GetColumnCount();
    if (count != added->GetColumnCount())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    for (uint16_t column = 0; column < count; ++column)
    {
        if (!ETMaterializerUtils::IsMetadataEqual(*first->GetColumn(column)->GetMetadata(),
                                                  *added->GetColumn(column)->GetMetadata(), false))
        {
            SETHROW_INVALID_ARG_IN(SOURCE);
        }
    }
}

const ETQueryResult::Result* ETQueryResult::ResultAt(size_t in_index) const
{
    return (in_index < m_results.size()) ? &m_results[in_index] : nullptr;
}

void ETQueryResult::SetCurrent(size_t in_index)
{
    m_current = in_index;
    m_currentResultSet = (in_index < m_results.size()) ? m_results[in_index].m_resultSet.Get() : nullptr;
}

ETResultSet& ETQueryResult::CurrentResultSet()
{
    TAVRO_ASSERT(m_currentResultSet);
    return *m_currentResultSet;
}

DSI::IResult* ETQueryResult::GetCurrentResult()
{
    if (m_results.empty())
    {
        return nullptr;
    }
    if (m_coalesce)
    {
        return (0 == m_current) ? static_cast<DSI::IResult*>(this) : nullptr;
    }
    const Result* current = ResultAt(m_current);
    return (nullptr == current) ? nullptr : current->m_resultSet.Get();
}

bool ETQueryResult::GetSourceParameterSet(uint64_t& out_index) const
{
    if (m_results.empty())
    {
        return false;
    }
    const Result* result = m_coalesce ? ((1 == m_results.size()) ? &m_results.front() : nullptr) : ResultAt(m_current);
    if (nullptr == result)
    {
        return false;
    }
    out_index = result->m_parameterSet;
    return 0 != out_index;
}

uint16_t ETQueryResult::GetResultsCount()
{
    if (m_results.empty())
    {
        return 0;
    }
    // AddResult keeps the count within 16 bits.
    return m_coalesce ? 1 : static_cast<uint16_t>(m_results.size());
}

bool ETQueryResult::Next()
{
    const size_t count = GetResultsCount();
    if (m_current < count)
    {
        SetCurrent(m_current + 1);
    }
    return m_current < count;
}

void ETQueryResult::Reset()
{
    SetCurrent(0);
}

uint64_t ETQueryResult::BulkFetch(uint64_t, const std::vector<DSI::IBulkProcessor*>&)
{
    SETHROW_INVALID_OPR_IN("BulkFetch", SOURCE);
}

void ETQueryResult::CloseCursor()
{
    TAVRO_ASSERT(m_coalesce);
    // Those the moves closed already, or never opened, stay as they are.
    for (Result& result : m_results)
    {
        if (result.m_resultSet->IsOpen())
        {
            result.m_resultSet->CloseCursor();
        }
    }
}

void ETQueryResult::SetDataNeeded(uint16_t in_column, bool in_dataNeeded)
{
    TAVRO_ASSERT(m_coalesce);
    for (Result& result : m_results)
    {
        result.m_resultSet->SetDataNeeded(in_column, in_dataNeeded);
    }
}

bool ETQueryResult::GetDataNeeded(uint16_t in_column)
{
    TAVRO_ASSERT(m_coalesce && !m_results.empty());
    return m_results.front().m_resultSet->GetDataNeeded(in_column);
}

bool ETQueryResult::RetrieveData(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset, int64_t in_maxSize)
{
    // Past the last result there is nothing to read.
    if (nullptr == m_currentResultSet)
    {
        SETHROW_INVALID_OPR_IN("RetrieveData", SOURCE);
    }
    return m_currentResultSet->RetrieveData(in_column, io_data, in_offset, in_maxSize);
}

void ETQueryResult::MarkCell(uint16_t in_column)
{
    TAVRO_ASSERT(m_coalesce);
    CurrentResultSet().MarkCell(in_column);
}

DSI::DSIResultType ETQueryResult::GetResultType()
{
    return DSI::RESULT_SET;
}

bool ETQueryResult::HasRowCount()
{
    TAVRO_ASSERT(m_coalesce);
    for (Result& result : m_results)
    {
        if (!result.m_resultSet->HasRowCount())
        {
            return false;
        }
    }
    return true;
}

bool ETQueryResult::GetRowCount(uint64_t& out_rowCount)
{
    TAVRO_ASSERT(m_coalesce);
    uint64_t total = 0;
    for (Result& result : m_results)
    {
        uint64_t count = 0;
        if (!result.m_resultSet->GetRowCount(count) || (std::numeric_limits<uint64_t>::max() - total < count))
        {
            return false;
        }
        total += count;
    }
    out_rowCount = total;
    return true;
}

DSI::IColumns* ETQueryResult::GetSelectColumns()
{
    TAVRO_ASSERT(m_coalesce && !m_results.empty());
    return m_results.front().m_resultSet->GetSelectColumns();
}

bool ETQueryResult::IsBulkFetchSupported(std::set<uint32_t>&)
{
    return false;
}

void ETQueryResult::SetCursorType(DSI::DSICursorType in_cursorType)
{
    TAVRO_ASSERT(m_coalesce && (DSI::DSI_FORWARD_ONLY == in_cursorType));
    if (!m_results.empty())
    {
        m_results.front().m_resultSet->SetCursorType(DSI::DSI_FORWARD_ONLY);
    }
}

void ETQueryResult::SetFetchRowsetSize(uint64_t in_rowsetSize)
{
    TAVRO_ASSERT(m_coalesce);
    for (Result& result : m_results)
    {
        result.m_resultSet->SetFetchRowsetSize(in_rowsetSize);
    }
}

bool ETQueryResult::Move(DSI::DSIDirection in_direction, int64_t in_offset)
{
    TAVRO_ASSERT(m_coalesce && (DSI::DSI_DIR_NEXT == in_direction));
    while (nullptr != m_currentResultSet)
    {
        ETResultSet& resultSet = *m_currentResultSet;
        if (resultSet.Move(DSI::DSI_DIR_NEXT, in_offset))
        {
            return true;
        }
        resultSet.CloseCursor();
        SetCurrent(m_current + 1);
        if (nullptr != m_currentResultSet)
        {
            m_currentResultSet->SetCursorType(DSI::DSI_FORWARD_ONLY);
        }
    }
    return false;
}

const DSI::ExecutedSQLInfo& ETQueryResult::GetExecutedSQLInfo() const
{
    return DSI::ExecutedSQLInfo::SELECT_CURSOR;
}

} // namespace SQLEngine
} // namespace Tavro
