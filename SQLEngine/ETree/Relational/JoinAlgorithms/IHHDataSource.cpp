#include "SQLEngine/ETree/Relational/JoinAlgorithms/IHHDataSource.h"

#include "DSI/DSIHasherFactory.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HashRowView.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/JoinLongDataCache.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <cstring>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/JoinAlgorithms/IHHDataSource.cpp";
const int16_t LONG_DATA_MARKER_TYPE = -2;
const uint32_t LONG_DATA_MARKER_LENGTH = 16;

} // namespace

IHHDataSource::IHHDataSource(const std::vector<int16_t>& in_dataNeeded, uint16_t in_numNeededCols,
                             JoinLongDataCache* in_longDataCache,
                             const Support::SharedPtr<PartitionFile>& in_partitionFile)
    : m_isInfoStale(true),
      m_hashValue(0),
      m_partitionFile(in_partitionFile),
      m_dataNeeded(in_dataNeeded),
      m_numNeededCols(in_numNeededCols),
      m_longDataCache(in_longDataCache),
      m_memblock(nullptr)
{
}

IHHDataSource::IHHDataSource(const IHHDataSource& in_other)
    : IRowView(in_other),
      ETRelationalExpr(),
      m_isInfoStale(in_other.m_isInfoStale),
      m_hashValue(in_other.m_hashValue),
      m_partitionFile(in_other.m_partitionFile),
      m_dataNeeded(in_other.m_dataNeeded),
      m_numNeededCols(in_other.m_numNeededCols),
      m_longDataCache(in_other.m_longDataCache),
      m_memblock(nullptr)
{
}

IHHDataSource::~IHHDataSource() = default;

void IHHDataSource::BuildDataRequests(DSI::IColumns* in_columns)
{
    m_dataRequests.DeleteClear();
    m_dataRequests.DeleteResize(m_numNeededCols, nullptr);
    m_longDataFlags.assign(m_numNeededCols, false);
    for (uint16_t column = 0; column < HashColumn(); ++column)
    {
        const int16_t stored = m_dataNeeded[column];
        if (stored < 0)
        {
            continue;
        }
        Support::SqlTypeMetadata* metadata = in_columns->GetColumn(column)->GetMetadata();
        if (metadata->IsLOBType())
        {
            TAVRO_ASSERT(m_longDataCache);
            if (m_longDataMetadata.IsNull())
            {
                m_longDataMetadata = Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()
                                         ->CreateNewSqlTypeMetadata(LONG_DATA_MARKER_TYPE);
                m_longDataMetadata->SetLengthOrIntervalPrecision(LONG_DATA_MARKER_LENGTH);
            }
            metadata = m_longDataMetadata.Get();
            m_longDataFlags[static_cast<size_t>(stored)] = true;
        }
        m_dataRequests.Reset(static_cast<size_t>(stored), new ETDataRequest(metadata, false));
        m_dataRequests[static_cast<size_t>(stored)]->SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
    }
    const int16_t hashStored = m_dataNeeded.back();
    TAVRO_ASSERT(hashStored >= 0);
    m_dataRequests.Reset(static_cast<size_t>(hashStored), new ETDataRequest(HashRowView::GetMetadata(), false));
    m_dataRequests[static_cast<size_t>(hashStored)]->SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
}

const void* IHHDataSource::GetColumn(uint32_t& out_length, uint16_t in_column)
{
    TAVRO_ASSERT(m_dataNeeded[in_column] >= 0);
    MemBlock* block = CacheBlock();
    int32_t length = 0;
    const unsigned char* bytes =
        block->GetCell(static_cast<uint16_t>(m_dataNeeded[in_column]), CurrentRow(), length);
    out_length = bytes ? static_cast<uint32_t>(length) : 0;
    return bytes;
}

uint64_t IHHDataSource::ReadInfoColumn()
{
    if (!m_isInfoStale)
    {
        return m_hashValue;
    }
    uint32_t length = 0;
    const void* bytes = GetColumn(length, HashColumn());
    TAVRO_ASSERT(bytes && (length == DSI::DSIHasherFactory::LENGTH_OF_HASH_VALUE));
    uint64_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

void IHHDataSource::UpdateInfoColumn(const unsigned char* in_bytes, int32_t in_length)
{
    CacheBlock()->UpdateColumn(in_bytes, in_length, static_cast<uint32_t>(m_dataNeeded.back()), CurrentRow());
}

bool IHHDataSource::RetrieveFromBlock(MemBlock& in_block, uint32_t in_row, uint16_t in_column,
                                      ETDataRequest& io_request)
{
    const int16_t stored = m_dataNeeded[in_column];
    TAVRO_ASSERT(stored >= 0);
    const uint16_t index = static_cast<uint16_t>(stored);
    if (!m_longDataFlags[index])
    {
        return in_block.RetrieveData(index, in_row, io_request.GetSqlData(), io_request.GetOffset(),
                                     io_request.GetMaxSize());
    }
    Support::SqlData* marker = m_dataRequests[index]->GetSqlData();
    TAVRO_ASSERT(marker->GetMetadata()->IsBinaryType());
    marker->SetNull(false);
    marker->SetLength(0);
    const bool hasMoreData = in_block.RetrieveData(index, in_row, marker, 0, -1);
    TAVRO_ASSERT(!hasMoreData);
    if (marker->IsNull())
    {
        io_request.GetSqlData()->SetNull(true);
        return false;
    }
    return m_longDataCache->RetrieveData(marker, io_request);
}

bool IHHDataSource::LoadBlock(MemBlock*)
{
    SETHROW_INVALID_OPR_IN("LoadBlock", SOURCE);
}

MemBlockIterator IHHDataSource::LoadBlocks(MemBlockIterator::Position&, MemBlockIterator::Position)
{
    SETHROW_INVALID_OPR_IN("ReadBLock", SOURCE);
}

void IHHDataSource::WriteBlock(MemBlock*)
{
    SETHROW_INVALID_OPR_IN("WriteBlock", SOURCE);
}

void IHHDataSource::SetCache(MemBlock* in_block)
{
    if (m_memblock)
    {
        SETHROW_INVALID_OPR_IN("SetCache", SOURCE);
    }
    m_memblock = in_block;
}

MemBlock* IHHDataSource::ReleaseCache()
{
    MemBlock* block = m_memblock;
    m_memblock = nullptr;
    return block;
}

bool IHHDataSource::GetDataNeeded(uint16_t in_column)
{
    TAVRO_ASSERT(in_column <= GetColumnCount());
    return m_dataNeeded[in_column] >= 0;
}

void IHHDataSource::AcceptVisitor(ETNodeVisitor*)
{
    SETHROW_INVALID_OPR_IN("AcceptVisitor", SOURCE);
}

ETNode* IHHDataSource::GetChild(size_t)
{
    SETHROW_INVALID_OPR_IN("GetChild", SOURCE);
}

ETNodeType IHHDataSource::GetNodeType() const
{
    SETHROW_INVALID_OPR_IN("GetNodeType", SOURCE);
}

uint32_t IHHDataSource::GetBookmarkSize()
{
    SETHROW_INVALID_OPR_IN("GetBookmarkSize", SOURCE);
}

void IHHDataSource::GetBookmark(unsigned char*)
{
    SETHROW_INVALID_OPR_IN("GetBookmark", SOURCE);
}

bool IHHDataSource::GotoBookmark(const unsigned char*)
{
    SETHROW_INVALID_OPR_IN("GotoBookmark", SOURCE);
}

} // namespace SQLEngine
} // namespace Tavro
