#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/IRowView.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/MemBlock.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/PartitionFile.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

class JoinLongDataCache;

// Where a hash join partition's rows come from: the join's input itself or
// one partition's pages in the spill file. Both are relations (moved row by
// row, read column by column) and row views over the stored bytes of the
// current row, which sits in a cache block lent by the partition state
// reading it.
//
// Stored layout, shared by every block of a join: input column k at stored
// index dataNeeded[k] (-1: not stored), the 8-byte hash column last. A long
// value is stored as the 16-byte marker of the input's long-data cache.
class IHHDataSource : public IRowView, public ETRelationalExpr
{
public:
    ~IHHDataSource() override;

    // The row-view face: the stored bytes of the current row.
    const void* GetColumn(uint32_t& out_length, uint16_t in_column) override;
    DSI::IColumn* GetColumn(uint16_t in_column) override = 0;
    // The remembered hash value, or the stored 8 bytes while it is stale.
    uint64_t ReadInfoColumn() override;
    void UpdateInfoColumn(const unsigned char* in_bytes, int32_t in_length) override;
    void UpdateInfoColumn(uint64_t in_value) override { m_hashValue = in_value; }
    void SetIsInfoStale(bool in_isStale) override { m_isInfoStale = in_isStale; }
    bool GetIsInfoStale() override { return m_isInfoStale; }

    // The next page into the block; true while more pages follow.
    virtual bool LoadBlock(MemBlock* io_block);
    // The whole partition into consecutive blocks.
    virtual MemBlockIterator LoadBlocks(MemBlockIterator::Position& io_first, MemBlockIterator::Position in_last);
    virtual void WriteBlock(MemBlock* in_block);
    virtual void Destroy() = 0;
    const std::vector<int16_t>& GetNeededDataMap() const { return m_dataNeeded; }
    uint16_t GetNumNeededCols() const { return m_numNeededCols; }
    const std::vector<bool>& GetLongDataFlags() const { return m_longDataFlags; }
    // A block already lent raises the invalid-operation error.
    void SetCache(MemBlock* in_block);
    // The block lent, null if none.
    MemBlock* ReleaseCache();
    JoinLongDataCache* GetLongDataCache() const { return m_longDataCache; }
    Support::AutoVector<ETDataRequest>& GetDataRequests() { return m_dataRequests; }
    virtual bool IsFileDataSource() const = 0;
    const Support::SharedPtr<PartitionFile>& GetPartitionFile() const { return m_partitionFile; }

    // A stored column of a row of a block of this layout into the caller's
    // request; a marker is resolved through the long-data cache.
    bool RetrieveFromBlock(MemBlock& in_block, uint32_t in_row, uint16_t in_column, ETDataRequest& io_request);

    // The relational face.
    bool GetDataNeeded(uint16_t in_column) override;
    size_t GetChildCount() const override { return 0; }
    void AcceptVisitor(ETNodeVisitor* in_visitor) override;
    ETNode* GetChild(size_t in_index) override;
    ETNodeType GetNodeType() const override;
    uint32_t GetBookmarkSize() override;
    void GetBookmark(unsigned char* out_bookmark) override;
    bool GotoBookmark(const unsigned char* in_bookmark) override;

protected:
    IHHDataSource(const std::vector<int16_t>& in_dataNeeded, uint16_t in_numNeededCols,
                  JoinLongDataCache* in_longDataCache, const Support::SharedPtr<PartitionFile>& in_partitionFile);
    IHHDataSource(const IHHDataSource& in_other);

    // One request per stored index from the columns' types (markers for
    // long values, the hash type last); the long-data flags with them.
    void BuildDataRequests(DSI::IColumns* in_columns);
    uint16_t HashColumn() const { return static_cast<uint16_t>(m_dataNeeded.size() - 1); }
    // The row of the cache block the row-view face reads.
    virtual uint32_t CurrentRow() const = 0;
    // The cache block, raising or asserting when there is none.
    virtual MemBlock* CacheBlock() = 0;
    bool RetrieveStored(uint16_t in_column, ETDataRequest& io_request)
    {
        return RetrieveFromBlock(*CacheBlock(), CurrentRow(), in_column, io_request);
    }

    bool m_isInfoStale;
    uint64_t m_hashValue;
    Support::SharedPtr<PartitionFile> m_partitionFile;
    Support::AutoVector<ETDataRequest> m_dataRequests;
    const std::vector<int16_t>& m_dataNeeded;
    uint16_t m_numNeededCols;
    JoinLongDataCache* m_longDataCache;
    std::vector<bool> m_longDataFlags;
    Support::AutoPtr<Support::SqlTypeMetadata> m_longDataMetadata;
    MemBlock* m_memblock;
};

} // namespace SQLEngine
} // namespace Tavro
