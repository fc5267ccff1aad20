#include "SQLEngine/ETree/Relational/JoinAlgorithms/InMemJoinUnit.h"

#include "DSI/IColumn.h"
#include "DSI/TemporaryTable/RowProperties.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/JoinLongDataCache.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/MemBlock.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/JoinAlgorithms/InMemJoinUnit.cpp";
const uint32_t LONG_DATA_WIDTH = 256;
const int16_t LONG_DATA_MARKER_TYPE = -2;
const uint32_t LONG_DATA_MARKER_LENGTH = 16;

} // namespace

InMemJoinUnit::InMemJoinUnit(ETRelationalExpr* in_relation)
    : m_currentRow(-1), m_memoryBalance(0), m_numOfRows(0)
{
    uint64_t rowSize = 0;
    const uint16_t columnCount = in_relation->GetColumnCount();
    for (uint16_t column = 0; column < columnCount; ++column)
    {
        if (!in_relation->GetDataNeeded(column))
        {
            continue;
        }
        DSI::IColumn* description = in_relation->GetColumn(column);
        Support::SqlTypeMetadata* metadata = description->GetMetadata();
        Support::AutoPtr<ETDataRequest> request(new ETDataRequest(metadata, false));
        const bool isLong = metadata->IsLOBType();
        if (isLong && m_longDataCache.IsNull())
        {
            CreateLongDataCache();
        }
        request->SetMaxSize(isLong ? m_longDataCache->GetRetrieveSize() : ETDataRequest::RETRIEVE_ALL_DATA);
        rowSize += DSI::RowProperties::GetMaxColumnWidth(description, LONG_DATA_WIDTH);
        m_columnIndexMap[column] = static_cast<uint16_t>(m_dataRequests.size());
        m_dataRequests.TakeOwnership(request.Detach());
        m_longDataFlags.push_back(isLong);
    }
    if (m_columnIndexMap.empty())
    {
        m_memBlock.Attach(new DummyMemBlock(columnCount));
    }
    else
    {
        m_memBlock.Attach(new MemBlock(static_cast<uint16_t>(m_columnIndexMap.size()), rowSize));
    }
    m_memoryBalance = m_longDataCache.IsNull() ? 0 : -static_cast<int64_t>(m_longDataCache->GetRetrieveSize());
}

InMemJoinUnit::~InMemJoinUnit() = default;

void InMemJoinUnit::CreateLongDataCache()
{
    m_longDataCache.Attach(new JoinLongDataCache());
    if (m_longDataMarkerMetadata.IsNull() || m_longDataMarker.IsNull())
    {
        m_longDataMarkerMetadata = Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()
                                       ->CreateNewSqlTypeMetadata(LONG_DATA_MARKER_TYPE);
        m_longDataMarkerMetadata->SetLengthOrIntervalPrecision(LONG_DATA_MARKER_LENGTH);
        m_longDataMarker = Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(
            m_longDataMarkerMetadata.Get());
    }
}

void InMemJoinUnit::ResetSqlData(Support::SqlData* io_sqlData)
{
    TAVRO_ASSERT(io_sqlData);
    io_sqlData->SetNull(false);
    io_sqlData->SetLength(0);
}

bool InMemJoinUnit::CanAppendRow()
{
    return m_memBlock->CanAppendRow(false);
}

void InMemJoinUnit::AppendRow(ETRelationalExpr* in_relation)
{
    if (!CanAppendRow())
    {
        SETHROW_INVALID_OPR_IN("AppendRow", SOURCE);
    }
    ++m_numOfRows;
    if (m_columnIndexMap.empty())
    {
        // The dummy block only counts the values.
        for (uint16_t column = 0; column < in_relation->GetColumnCount(); ++column)
        {
            m_memBlock->WriteData(nullptr);
        }
        return;
    }
    if (!m_longDataCache.IsNull())
    {
        m_longDataCache->SetSourceRelationalExpr(in_relation);
    }
    for (ETDataRequest* request : m_dataRequests)
    {
        ResetSqlData(request->GetSqlData());
    }
    for (const auto& mapped : m_columnIndexMap)
    {
        ETDataRequest& request = *m_dataRequests[mapped.second];
        in_relation->RetrieveData(mapped.first, request);
        Support::SqlData* value = request.GetSqlData();
        if (m_longDataFlags[mapped.second] && !value->IsNull())
        {
            // The cache pulls the whole value from the relation itself.
            value = m_longDataCache->WriteData(mapped.first, value);
        }
        m_memBlock->WriteData(value);
    }
}

void InMemJoinUnit::Reset()
{
    m_currentRow = -1;
    m_numOfRows = 0;
    m_matchedRows.clear();
    m_memBlock->Reset();
    if (!m_longDataCache.IsNull())
    {
        m_longDataCache.Attach(nullptr);
        TAVRO_ASSERT(m_memoryBalance >= 0);
        CreateLongDataCache();
    }
}

void InMemJoinUnit::Close()
{
    m_numOfRows = 0;
    m_memBlock->Clear();
}

bool InMemJoinUnit::MoveToNextRow()
{
    if (static_cast<int64_t>(m_currentRow) < static_cast<int64_t>(m_numOfRows) - 1)
    {
        ++m_currentRow;
        return true;
    }
    return false;
}

void InMemJoinUnit::Seek(IRowView*)
{
    m_currentRow = -1;
}

void InMemJoinUnit::Match()
{
    TAVRO_ASSERT(m_currentRow >= 0);
    const size_t row = static_cast<size_t>(m_currentRow);
    if (m_matchedRows.size() <= row)
    {
        m_matchedRows.resize(row + 1, false);
    }
    m_matchedRows[row] = true;
}

void InMemJoinUnit::SetOutputOuter()
{
    m_currentRow = -1;
}

uint32_t InMemJoinUnit::NextUnmatchedRow(uint32_t in_from) const
{
    uint32_t row = in_from;
    while ((row < m_matchedRows.size()) && m_matchedRows[row])
    {
        ++row;
    }
    return row;
}

bool InMemJoinUnit::MoveOuter()
{
    m_currentRow = static_cast<int32_t>(NextUnmatchedRow(static_cast<uint32_t>(m_currentRow + 1)));
    return static_cast<uint64_t>(m_currentRow) < m_numOfRows;
}

bool InMemJoinUnit::HasOuterRows()
{
    return NextUnmatchedRow(0) < m_numOfRows;
}

bool InMemJoinUnit::RetrieveData(uint16_t in_column, ETDataRequest& io_request)
{
    TAVRO_ASSERT(m_currentRow >= 0 && m_currentRow < static_cast<int64_t>(m_numOfRows));
    const uint32_t row = static_cast<uint32_t>(m_currentRow);
    if (m_columnIndexMap.empty())
    {
        return m_memBlock->RetrieveData(in_column, row, io_request.GetSqlData(), io_request.GetOffset(),
                                        io_request.GetMaxSize());
    }
    const auto mapped = m_columnIndexMap.find(in_column);
    TAVRO_ASSERT(mapped != m_columnIndexMap.end());
    const uint16_t stored = mapped->second;
    if (!m_longDataFlags[stored])
    {
        return m_memBlock->RetrieveData(stored, row, io_request.GetSqlData(), io_request.GetOffset(),
                                        io_request.GetMaxSize());
    }
    ResetSqlData(m_longDataMarker.Get());
    const bool hasMoreData = m_memBlock->RetrieveData(stored, row, m_longDataMarker.Get(), 0, -1);
    TAVRO_ASSERT(!hasMoreData);
    if (m_longDataMarker->IsNull())
    {
        io_request.GetSqlData()->SetNull(true);
        return false;
    }
    return m_longDataCache->RetrieveData(m_longDataMarker.Get(), io_request);
}

uint64_t InMemJoinUnit::GetRequiredMemory()
{
    return m_memBlock->GetRequiredMemory() +
           (m_longDataCache.IsNull() ? 0 : static_cast<uint64_t>(m_longDataCache->GetRetrieveSize()));
}

uint64_t InMemJoinUnit::ReduceMemoryUsage()
{
    return m_memBlock->ReduceMemoryUsage();
}

void InMemJoinUnit::RecycleMemory()
{
    m_memBlock->RecycleMemory();
}

uint64_t InMemJoinUnit::GetMemLimit() const
{
    return m_memBlock->GetMemLimit();
}

void InMemJoinUnit::AssignMemory(uint64_t in_bytes)
{
    int64_t bytes = static_cast<int64_t>(in_bytes);
    if (m_memoryBalance < 0)
    {
        bytes += m_memoryBalance;
        if (bytes <= 0)
        {
            m_memoryBalance = bytes;
            return;
        }
        m_memoryBalance = 0;
    }
    if (bytes > 0)
    {
        m_memBlock->IncreaseMemLimit(static_cast<uint64_t>(bytes));
    }
}

} // namespace SQLEngine
} // namespace Tavro
