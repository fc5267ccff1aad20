#include "SQLEngine/DSIExtTableIndexMetadataSources.h"

#include "MetadataCells.h"
#include "SQLEngine/DSIExtIndexColumn.h"
#include "SQLEngine/DSIExtResultSet.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/IIndexMetadata.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/NumberConverter.h"
#include "Support/Tavro.h"

#include <sqlext.h>

#include <limits>

namespace Tavro {
namespace SQLEngine {

using DSI::DSIOutputMetadataColumnTag;
using Support::SqlData;
using Support::tavro_wstring;

namespace {

using Impl::RestrictionOf;

DSIExtSqlDataEngine& RequireEngine(DSIExtSqlDataEngine* in_dataEngine)
{
    return *Impl::RequireEngine(in_dataEngine);
}

// The table's catalog, schema or name; false when the tag is none of them.
bool WriteTableName(DSIExtResultSet& in_table, DSIOutputMetadataColumnTag in_tag,
                    const DSIOutputMetadataColumnTag (&in_nameTags)[3], SqlData* io_data, int64_t in_offset,
                    int64_t in_maxSize, bool& out_moreData)
{
    tavro_wstring name;
    if (in_nameTags[0] == in_tag)
    {
        in_table.GetCatalogName(name);
    }
    else if (in_nameTags[1] == in_tag)
    {
        in_table.GetSchemaName(name);
    }
    else if (in_nameTags[2] == in_tag)
    {
        in_table.GetTableName(name);
    }
    else
    {
        return false;
    }
    out_moreData = Impl::WriteText(name, io_data, in_offset, in_maxSize);
    return true;
}

const tavro_wstring& SortOrderText(ColumnSortOrder in_order)
{
    static const tavro_wstring s_ascending(L"A");
    static const tavro_wstring s_descending(L"D");
    static const tavro_wstring s_none;
    return (DSIEXT_SORT_ASCENDING == in_order) ? s_ascending
                                               : ((DSIEXT_SORT_DESCENDING == in_order) ? s_descending : s_none);
}

constexpr uint64_t LARGEST_CARDINALITY = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());

} // namespace

// Statistics ------------------------------------------------------------------------------------------------

DSIExtStatisticsMetadataSource::DSIExtStatisticsMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                                               DSIExtSqlDataEngine* in_dataEngine)
    : DSIMetadataSource(in_restrictions),
      m_currentSegment(-1),
      m_nextIndexPosition(0),
      m_currentIndex(nullptr),
      m_isUniqueOnly(false),
      m_isStatisticsRowDone(false)
{
    DSIExtSqlDataEngine& engine = RequireEngine(in_dataEngine);
    const tavro_wstring table = RestrictionOf(m_restrictions, DSI::DSI_TABLE_NAME_COLUMN_TAG);
    TAVRO_ASSERT(!table.IsNull());
    m_currentTable = engine.OpenTable(RestrictionOf(m_restrictions, DSI::DSI_CATALOG_NAME_COLUMN_TAG),
                                      RestrictionOf(m_restrictions, DSI::DSI_SCHEMA_NAME_COLUMN_TAG), table,
                                      TABLE_OPEN_READ_ONLY);
    const tavro_wstring unique = RestrictionOf(m_restrictions, DSI::DSI_UNIQUE_OPTION_COLUMN_TAG);
    if (!unique.IsNull())
    {
        m_isUniqueOnly = (SQL_INDEX_UNIQUE == Support::NumberConverter::ConvertWStringToInt32(unique, false));
    }
}

DSIExtStatisticsMetadataSource::~DSIExtStatisticsMetadataSource() = default;

void DSIExtStatisticsMetadataSource::CloseCursor()
{
    m_currentIndex = nullptr;
    m_currentTable = Support::SharedPtr<DSIExtResultSet>();
}

bool DSIExtStatisticsMetadataSource::Move(DSI::DSIDirection in_direction, int64_t)
{
    Impl::RequireMoveNext(in_direction);
    if (m_currentTable.IsNull())
    {
        return false;
    }
    if (!m_isStatisticsRowDone)
    {
        m_isStatisticsRowDone = true;
        uint64_t rowCount = 0;
        if (m_currentTable->GetRowCount(rowCount) && (rowCount <= LARGEST_CARDINALITY))
        {
            return true;
        }
    }
    ++m_currentSegment;
    if (m_currentIndex && (static_cast<size_t>(m_currentSegment) < m_currentIndex->GetIndexColumns().size()))
    {
        return true;
    }
    const IIndexMetadataList& indexes = m_currentTable->GetIndexes();
    while (m_nextIndexPosition < indexes.GetIndexCount())
    {
        m_currentIndex = indexes.GetIndexMetadata(static_cast<unsigned long>(m_nextIndexPosition));
        ++m_nextIndexPosition;
        TAVRO_ASSERT(m_currentIndex);
        if ((m_isUniqueOnly && !m_currentIndex->IsUnique()) || m_currentIndex->GetIndexColumns().empty())
        {
            continue;
        }
        m_currentSegment = 0;
        return true;
    }
    return false;
}

bool DSIExtStatisticsMetadataSource::GetMetadata(DSIOutputMetadataColumnTag in_tag, SqlData* io_data,
                                                 int64_t in_offset, int64_t in_maxSize)
{
    TAVRO_ASSERT(!m_currentTable.IsNull());
    static const DSIOutputMetadataColumnTag s_nameTags[3] = {
        DSI::DSI_CATALOG_NAME_COLUMN_TAG, DSI::DSI_SCHEMA_NAME_COLUMN_TAG, DSI::DSI_TABLE_NAME_COLUMN_TAG};
    bool moreData = false;
    if (WriteTableName(*m_currentTable, in_tag, s_nameTags, io_data, in_offset, in_maxSize, moreData))
    {
        return moreData;
    }
    return m_currentIndex ? GetIndexData(in_tag, io_data, in_offset, in_maxSize) : GetCardinalityData(in_tag, io_data);
}

bool DSIExtStatisticsMetadataSource::GetCardinalityData(DSIOutputMetadataColumnTag in_tag, SqlData* io_data)
{
    switch (in_tag)
    {
    case DSI::DSI_COLUMN_NAME_COLUMN_TAG:
    case DSI::DSI_ORDINAL_POSITION_COLUMN_TAG:
    case DSI::DSI_NON_UNIQUE_COLUMN_TAG:
    case DSI::DSI_INDEX_QUALIFIER_COLUMN_TAG:
    case DSI::DSI_INDEX_NAME_COLUMN_TAG:
    case DSI::DSI_ASC_OR_DESC_COLUMN_TAG:
    case DSI::DSI_PAGES_COLUMN_TAG:
    case DSI::DSI_FILTER_CONDITION_COLUMN_TAG:
        return Impl::WriteNull(io_data);
    case DSI::DSI_INDEX_TYPE_COLUMN_TAG:
        return Impl::WriteNumber<int16_t>(io_data, SQL_TABLE_STAT);
    case DSI::DSI_CARDINALITY_COLUMN_TAG:
    {
        uint64_t rowCount = 0;
        const bool isKnown = m_currentTable->GetRowCount(rowCount);
        TAVRO_ASSERT(isKnown && "The row count should be available if this code has been reached");
        return (rowCount > LARGEST_CARDINALITY) ? Impl::WriteNull(io_data)
                                                : Impl::WriteNumber<int32_t>(io_data, static_cast<int32_t>(rowCount));
    }
    default:
        Impl::ThrowUnansweredColumn(in_tag);
    }
}

bool DSIExtStatisticsMetadataSource::GetIndexData(DSIOutputMetadataColumnTag in_tag, SqlData* io_data,
                                                  int64_t in_offset, int64_t in_maxSize)
{
    TAVRO_ASSERT(0 <= m_currentSegment);
    DSIExtIndexColumn* column = m_currentIndex->GetIndexColumns().at(static_cast<size_t>(m_currentSegment));
    switch (in_tag)
    {
    case DSI::DSI_COLUMN_NAME_COLUMN_TAG:
    {
        tavro_wstring name;
        column->GetName(name);
        return Impl::WriteText(name, io_data, in_offset, in_maxSize);
    }
    case DSI::DSI_ORDINAL_POSITION_COLUMN_TAG:
        return Impl::WriteNumber<int16_t>(io_data, static_cast<int16_t>(m_currentSegment + 1));
    case DSI::DSI_NON_UNIQUE_COLUMN_TAG:
        return Impl::WriteNumber<int16_t>(io_data, m_currentIndex->IsUnique() ? 0 : 1);
    case DSI::DSI_INDEX_NAME_COLUMN_TAG:
        return Impl::WriteText(m_currentIndex->GetName(), io_data, in_offset, in_maxSize);
    case DSI::DSI_INDEX_TYPE_COLUMN_TAG:
        return Impl::WriteNumber<int16_t>(io_data, m_currentIndex->GetType());
    case DSI::DSI_ASC_OR_DESC_COLUMN_TAG:
        // Through the string writer, so the letter takes the holder's own
        // encoding and length.
        return Impl::WriteText(SortOrderText(column->GetSortOrder()), io_data, in_offset, in_maxSize);
    case DSI::DSI_INDEX_QUALIFIER_COLUMN_TAG:
    case DSI::DSI_CARDINALITY_COLUMN_TAG:
    case DSI::DSI_PAGES_COLUMN_TAG:
    case DSI::DSI_FILTER_CONDITION_COLUMN_TAG:
        return Impl::WriteNull(io_data);
    default:
        Impl::ThrowUnansweredColumn(in_tag);
    }
}

// Primary keys ----------------------------------------------------------------------------------------------

DSIExtPrimaryKeysMetadataSource::DSIExtPrimaryKeysMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                                                 DSIExtSqlDataEngine* in_dataEngine)
    : DSIMetadataSource(in_restrictions), m_currentSegment(-1), m_primaryKey(nullptr)
{
    DSIExtSqlDataEngine& engine = RequireEngine(in_dataEngine);
    const tavro_wstring table = RestrictionOf(m_restrictions, DSI::DSI_PK_TABLE_NAME_COLUMN_TAG);
    if (table.IsNull())
    {
        return;
    }
    m_table = engine.OpenTable(RestrictionOf(m_restrictions, DSI::DSI_PK_CATALOG_NAME_COLUMN_TAG),
                               RestrictionOf(m_restrictions, DSI::DSI_PK_SCHEMA_NAME_COLUMN_TAG), table,
                               TABLE_OPEN_READ_ONLY);
    if (m_table.IsNull())
    {
        return;
    }
    const IIndexMetadataList& indexes = m_table->GetIndexes();
    for (unsigned long position = 0; position < indexes.GetIndexCount(); ++position)
    {
        const IIndexMetadata* index = indexes.GetIndexMetadata(position);
        TAVRO_ASSERT(index);
        if (index->IsPrimaryKey())
        {
            m_primaryKey = index;
            break;
        }
    }
}

DSIExtPrimaryKeysMetadataSource::~DSIExtPrimaryKeysMetadataSource() = default;

void DSIExtPrimaryKeysMetadataSource::CloseCursor()
{
    m_primaryKey = nullptr;
    m_table = Support::SharedPtr<DSIExtResultSet>();
}

bool DSIExtPrimaryKeysMetadataSource::Move(DSI::DSIDirection in_direction, int64_t)
{
    Impl::RequireMoveNext(in_direction);
    if (m_table.IsNull() || !m_primaryKey)
    {
        return false;
    }
    ++m_currentSegment;
    const std::vector<DSIExtIndexColumn*>& columns = m_primaryKey->GetIndexColumns();
    if (static_cast<size_t>(m_currentSegment) >= columns.size())
    {
        return false;
    }
    columns[static_cast<size_t>(m_currentSegment)]->GetName(m_currentColumnName);
    return true;
}

bool DSIExtPrimaryKeysMetadataSource::GetMetadata(DSIOutputMetadataColumnTag in_tag, SqlData* io_data,
                                                  int64_t in_offset, int64_t in_maxSize)
{
    TAVRO_ASSERT((0 <= m_currentSegment) && !m_table.IsNull() && m_primaryKey);
    static const DSIOutputMetadataColumnTag s_nameTags[3] = {
        DSI::DSI_PK_CATALOG_NAME_COLUMN_TAG, DSI::DSI_PK_SCHEMA_NAME_COLUMN_TAG, DSI::DSI_PK_TABLE_NAME_COLUMN_TAG};
    bool moreData = false;
    if (WriteTableName(*m_table, in_tag, s_nameTags, io_data, in_offset, in_maxSize, moreData))
    {
        return moreData;
    }
    switch (in_tag)
    {
    case DSI::DSI_PK_COLUMN_NAME_COLUMN_TAG:
        return Impl::WriteText(m_currentColumnName, io_data, in_offset, in_maxSize);
    case DSI::DSI_PK_NAME_COLUMN_TAG:
        return Impl::WriteText(m_primaryKey->GetName(), io_data, in_offset, in_maxSize);
    case DSI::DSI_KEY_SEQ_COLUMN_TAG:
        return Impl::WriteNumber<int16_t>(io_data, static_cast<int16_t>(m_currentSegment + 1));
    case DSI::DSI_GUID_COLUMN_TAG:
    case DSI::DSI_PROPID_COLUMN_TAG:
        return Impl::WriteNull(io_data);
    default:
        Impl::ThrowUnansweredColumn(in_tag);
    }
}

} // namespace SQLEngine
} // namespace Tavro
