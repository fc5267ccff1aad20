#include "SQLEngine/ETree/Relational/JoinAlgorithms/HHFileDataSource.h"

#include "DSI/IColumns.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/JoinAlgorithms/HHFileDataSource.cpp";

} // namespace

HHFileDataSource::HHFileDataSource(IHHDataSource* in_source, uint64_t in_serialNum)
    : IHHDataSource(in_source->GetNeededDataMap(), in_source->GetNumNeededCols(), in_source->GetLongDataCache(),
                    in_source->GetPartitionFile()),
      m_serialNum(in_serialNum),
      m_columns(in_source->GetColumns()),
      m_numOfRows(0),
      m_currentRow(-1),
      m_hasMorePages(true),
      m_isOpen(false),
      m_isWriting(true)
{
    m_isInfoStale = in_source->GetIsInfoStale();
    BuildDataRequests(m_columns);
}

HHFileDataSource::HHFileDataSource(const HHFileDataSource& in_other)
    : IHHDataSource(in_other),
      m_serialNum(in_other.m_serialNum),
      m_columns(in_other.m_columns),
      m_numOfRows(in_other.m_numOfRows),
      m_currentRow(in_other.m_currentRow),
      m_hasMorePages(in_other.m_hasMorePages),
      m_isOpen(in_other.m_isOpen),
      m_isWriting(in_other.m_isWriting)
{
    BuildDataRequests(m_columns);
}

HHFileDataSource::~HHFileDataSource() = default;

uint32_t HHFileDataSource::CurrentRow() const
{
    TAVRO_ASSERT(m_currentRow >= 0);
    return static_cast<uint32_t>(m_currentRow);
}

MemBlock* HHFileDataSource::CacheBlock()
{
    if (!m_memblock)
    {
        SETHROW_INVALID_OPR_IN("GetColumn", SOURCE);
    }
    return m_memblock;
}

bool HHFileDataSource::LoadBlock(MemBlock* io_block)
{
    TAVRO_ASSERT(io_block);
    return m_partitionFile->LoadPartition(m_serialNum, io_block);
}

MemBlockIterator HHFileDataSource::LoadBlocks(MemBlockIterator::Position& io_first, MemBlockIterator::Position in_last)
{
    return m_partitionFile->LoadPartition(m_serialNum, io_first, in_last);
}

void HHFileDataSource::WriteBlock(MemBlock* in_block)
{
    TAVRO_ASSERT(m_isWriting);
    m_numOfRows += in_block->GetNumRows();
    m_partitionFile->WriteBlock(m_serialNum, in_block);
}

uint16_t HHFileDataSource::GetColumnCount()
{
    return m_columns->GetColumnCount();
}

DSI::IColumn* HHFileDataSource::GetColumn(uint16_t in_column)
{
    TAVRO_ASSERT(in_column < m_columns->GetColumnCount());
    return m_columns->GetColumn(in_column);
}

bool HHFileDataSource::GetRowCount(uint64_t& out_rowCount)
{
    if (m_isWriting)
    {
        return false;
    }
    out_rowCount = m_numOfRows;
    return true;
}

void HHFileDataSource::Open(const Context&)
{
    m_isOpen = true;
    m_currentRow = -1;
    m_hasMorePages = true;
}

void HHFileDataSource::Reset()
{
    m_partitionFile->Reset(m_serialNum);
    m_currentRow = -1;
    m_hasMorePages = true;
    m_isWriting = false;
}

bool HHFileDataSource::DoMove(const ETMoveRequest&)
{
    TAVRO_ASSERT(m_memblock);
    m_isInfoStale = true;
    m_isWriting = false;
    while (true)
    {
        ++m_currentRow;
        if (0 == m_currentRow)
        {
            m_memblock->Clear();
            m_hasMorePages = LoadBlock(m_memblock);
        }
        if (static_cast<uint32_t>(m_currentRow) < m_memblock->GetNumRows())
        {
            return true;
        }
        if (!m_hasMorePages)
        {
            return false;
        }
        m_currentRow = -1;
    }
}

Support::tavro_wstring HHFileDataSource::GetLogString() const
{
    return Support::tavro_wstring(L"HHFileDataSource");
}

} // namespace SQLEngine
} // namespace Tavro
