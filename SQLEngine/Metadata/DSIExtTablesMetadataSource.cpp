#include "SQLEngine/DSIExtTablesMetadataSource.h"

#include "MetadataCells.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const Support::tavro_wstring& TableType()
{
    static const Support::tavro_wstring s_table(L"TABLE");
    return s_table;
}

} // namespace

DSIExtTablesMetadataSource::DSIExtTablesMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                                       Support::AutoPtr<DSIExtMetadataHelper> in_helper,
                                                       DSIExtSqlDataEngine* in_dataEngine)
    : DSIExtPartiallyFilteredMetadataSource(in_restrictions, std::move(in_helper), DSI::DSI_TABLE_NAME_COLUMN_TAG,
                                            !Impl::RequireEngine(in_dataEngine)->IsODBCVersion3()),
      m_dataEngine(in_dataEngine)
{
}

DSIExtTablesMetadataSource::~DSIExtTablesMetadataSource() = default;

void DSIExtTablesMetadataSource::CloseCursor() {}

bool DSIExtTablesMetadataSource::GetMetadata(DSI::DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data,
                                             int64_t in_offset, int64_t in_maxSize)
{
    switch (in_tag)
    {
    case DSI::DSI_CATALOG_NAME_COLUMN_TAG:
        return Impl::WriteText(m_currentIdentifier.m_catalog, io_data, in_offset, in_maxSize);
    case DSI::DSI_SCHEMA_NAME_COLUMN_TAG:
        return Impl::WriteText(m_currentIdentifier.m_schema, io_data, in_offset, in_maxSize);
    case DSI::DSI_TABLE_NAME_COLUMN_TAG:
        return Impl::WriteText(m_currentIdentifier.m_name, io_data, in_offset, in_maxSize);
    case DSI::DSI_TABLE_TYPE_COLUMN_TAG:
        return Impl::WriteText(TableType(), io_data, in_offset, in_maxSize);
    case DSI::DSI_REMARKS_COLUMN_TAG:
    case DSI::DSI_DATE_CREATED_COLUMN_TAG:
    case DSI::DSI_DATE_MODIFIED_COLUMN_TAG:
    case DSI::DSI_GUID_COLUMN_TAG:
    case DSI::DSI_PROPID_COLUMN_TAG:
        return Impl::WriteNull(io_data);
    default:
        Impl::ThrowUnansweredColumn(in_tag);
    }
}

bool DSIExtTablesMetadataSource::Move(DSI::DSIDirection in_direction, int64_t)
{
    Impl::RequireMoveNext(in_direction);
    return GetNextProcedureOrTable();
}

} // namespace SQLEngine
} // namespace Tavro
