// SQLStatistics and SQLPrimaryKeys over the index list of the one table the
// catalog call names, opened through the data engine. Neither uses the
// metadata helper nor takes filters.
#pragma once

#include "DSI/DSIMetadataSource.h"
#include "Support/SharedObject.h"
#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

class DSIExtResultSet;
class DSIExtSqlDataEngine;
class IIndexMetadata;

// First the table-statistics row when the table knows its row count, then
// one row per column of every index (only the unique ones when the Unique
// argument is SQL_INDEX_UNIQUE), index by index.
class DSIExtStatisticsMetadataSource : public DSI::DSIMetadataSource
{
public:
    // Opens the table; a null engine raises the invalid-argument error and
    // the opener's failures pass through. A table that does not open gives
    // an empty result.
    DSIExtStatisticsMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                   DSIExtSqlDataEngine* in_dataEngine);
    ~DSIExtStatisticsMetadataSource() override;

    void CloseCursor() override;
    bool GetMetadata(DSI::DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data, int64_t in_offset,
                     int64_t in_maxSize) override;
    bool Move(DSI::DSIDirection in_direction, int64_t in_offset) override;

private:
    bool GetCardinalityData(DSI::DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data);
    bool GetIndexData(DSI::DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data, int64_t in_offset,
                      int64_t in_maxSize);

    Support::SharedPtr<DSIExtResultSet> m_currentTable;
    int32_t m_currentSegment;
    uint64_t m_nextIndexPosition;
    // Borrowed from the table; null on the table-statistics row.
    const IIndexMetadata* m_currentIndex;
    bool m_isUniqueOnly;
    bool m_isStatisticsRowDone;
};

// One row per column of the table's first primary-key index.
class DSIExtPrimaryKeysMetadataSource : public DSI::DSIMetadataSource
{
public:
    // Opens the table when one is named; a null engine raises the
    // invalid-argument error and the opener's failures pass through.
    DSIExtPrimaryKeysMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                    DSIExtSqlDataEngine* in_dataEngine);
    ~DSIExtPrimaryKeysMetadataSource() override;

    void CloseCursor() override;
    bool GetMetadata(DSI::DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data, int64_t in_offset,
                     int64_t in_maxSize) override;
    bool Move(DSI::DSIDirection in_direction, int64_t in_offset) override;

private:
    Support::SharedPtr<DSIExtResultSet> m_table;
    Support::tavro_wstring m_currentColumnName;
    int32_t m_currentSegment;
    // Borrowed from the table; null when it has no primary key.
    const IIndexMetadata* m_primaryKey;
};

} // namespace SQLEngine
} // namespace Tavro
