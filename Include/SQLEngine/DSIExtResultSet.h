#pragma once

#include "DSI/IBookmarkable.h"
#include "DSI/IResult.h"
#include "SQLEngine/AEBuilder/AEColumnNameIndex.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class DSIExtBookmarkSource;
class DSIExtIndex;
class DSIExtIndexColumn;
class IIndexMetadata;
class IIndexMetadataList;
class IUseableIndexMetadata;

// The abstract base of every driver table: a DSI result that the engine can
// also address by bookmark, modify row by row, index and seek. Every optional
// capability has a default that either does nothing or raises the internal
// invalid-operation error. Shared by a plain (non-atomic) count, whose base
// comes first so that its final release deletes through the object's own
// address.
class DSIExtResultSet : public Support::UnsafeSharedObject, public DSI::IResult, public DSI::IBookmarkable
{
public:
    // The kind of data modification a DML batch performs, as the engine's
    // row-modifying statements announce it (an insert of default values is
    // an insert); an upsert is an update that inserts when no row matched.
    enum DMLType : int32_t
    {
        DSIEXT_DML_INSERT = 0,
        DSIEXT_DML_UPDATE = 1,
        DSIEXT_DML_DELETE = 2,
        DSIEXT_DML_UPSERT = 3
    };

    ~DSIExtResultSet() override;

    // Result defaults.
    uint64_t BulkFetch(uint64_t in_rowsetSize, const std::vector<DSI::IBulkProcessor*>& in_processors) override;
    void MarkCell(uint16_t in_column) override;
    DSI::DSIResultType GetResultType() override;
    bool IsBulkFetchSupported(std::set<uint32_t>& io_columnsNeeded) override;
    void SetFetchRowsetSize(uint64_t in_rowsetSize) override;

    virtual void AppendRow();
    virtual void CreateIndex(const Support::tavro_wstring& in_name, std::vector<DSIExtIndexColumn>& io_columns,
                             const Support::tavro_wstring& in_options, bool in_isUnique);
    virtual void DeleteRow();
    virtual void DropIndex(const IIndexMetadata* in_index);
    // 0: the table has no bookmarks.
    uint32_t GetBookmarkSize() override;
    void GetBookmark(unsigned char* out_bookmark) override;
    virtual void GetCatalogName(Support::tavro_wstring& out_name) = 0;
    virtual const IIndexMetadataList& GetIndexes() const = 0;
    virtual void GetSchemaName(Support::tavro_wstring& out_name) = 0;
    virtual void GetTableName(Support::tavro_wstring& out_name) = 0;
    // False when the bookmarked row is no longer there.
    bool GotoBookmark(const unsigned char* in_bookmark) override;
    virtual bool IsOffsetSupported();
    virtual void OnFinishDMLBatch();
    // Deletes the result held, then finishes the batch.
    virtual void OnFinishDMLBatch(Support::AutoPtr<DSI::IResult>& io_result);
    virtual void OnFinishRowUpdate();
    // Called when the work of a parameter set of the batch failed, before
    // the batch is finished: a table that can takes back the rows the batch
    // wrote. Does nothing.
    virtual void OnAbandonDMLBatch();
    // Whether the length of a character column is one its definition
    // declares, which a stored value must keep to; false for a column whose
    // length only describes an unbounded type. True.
    virtual bool IsColumnLengthDeclared(uint16_t in_column);
    virtual Support::AutoPtr<DSIExtIndex> OpenIndex(const IUseableIndexMetadata* in_index, bool in_forUpdate,
                                                    bool in_isCovering) = 0;
    virtual void OnStartDMLBatch(DMLType in_type, uint64_t in_rowCount);
    // An empty column list is the two-argument form; a list raises.
    virtual void OnStartDMLBatch(DMLType in_type, uint64_t in_rowCount, const std::vector<uint16_t>& in_columns);
    virtual void OnStartRowUpdate();
    virtual void Reset() = 0;
    // The number of this table's column that stands for column in_column of
    // in_table (an input of the join this table computes), or
    // SE_INVALID_COLUMN_NUMBER; a driver that takes joins provides it.
    virtual uint16_t ResolveColumn(Support::SharedPtr<DSIExtResultSet> in_table, uint16_t in_column);
    virtual void SetBookmarkSource(DSIExtBookmarkSource* in_source) = 0;
    virtual bool WriteData(uint16_t in_column, Support::SqlData* in_value, int64_t in_offset, bool in_isDefault);

    // The names of the select columns, indexed on the first call and kept
    // with the table: an engine handing the same table to each statement
    // (one keeping its open tables) has a wide table's names indexed once
    // rather than per statement. The columns' names must stay as they are.
    const AEColumnNameIndex& GetSelectColumnNames();
    // The same once made, else null.
    const AEColumnNameIndex* FindSelectColumnNames() const { return m_selectColumnNames.Get(); }
    // Whether no select column is flagged unnamed, learnt with the names:
    // false until they are indexed.
    bool AreSelectColumnsKnownNamed() const { return !m_selectColumnNames.IsNull() && !m_hasUnnamedSelectColumn; }

private:
    Support::AutoPtr<AEColumnNameIndex> m_selectColumnNames;
    bool m_hasUnnamedSelectColumn = false;
};

} // namespace SQLEngine
} // namespace Tavro
