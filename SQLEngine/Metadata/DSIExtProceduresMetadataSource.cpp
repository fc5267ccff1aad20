#include "SQLEngine/DSIExtProceduresMetadataSource.h"

#include "MetadataCells.h"
#include "SQLEngine/DSIExtProcedure.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/SESqlEngineException.h"

#include <sqlext.h>

namespace Tavro {
namespace SQLEngine {

DSIExtProceduresMetadataSource::DSIExtProceduresMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                                               Support::AutoPtr<DSIExtMetadataHelper> in_helper,
                                                               DSIExtSqlDataEngine* in_dataEngine)
    : DSIExtPartiallyFilteredMetadataSource(in_restrictions, std::move(in_helper), DSI::DSI_PROCEDURE_NAME_COLUMN_TAG,
                                            !Impl::RequireEngine(in_dataEngine)->IsODBCVersion3()),
      m_dataEngine(in_dataEngine)
{
}

DSIExtProceduresMetadataSource::~DSIExtProceduresMetadataSource() = default;

void DSIExtProceduresMetadataSource::CloseCursor()
{
    m_currentProcedure = Support::SharedPtr<DSIExtProcedure>();
}

bool DSIExtProceduresMetadataSource::Move(DSI::DSIDirection in_direction, int64_t)
{
    Impl::RequireMoveNext(in_direction);
    static const Impl::ObjectOpener s_opener{"DSIExtProceduresMetadataSource", "OpenProcedure", "", "ProcedureName"};
    m_currentProcedure = Support::SharedPtr<DSIExtProcedure>();
    while (GetNextProcedureOrTable())
    {
        m_currentProcedure =
            Impl::OpenListedObject<DSIExtProcedure>(m_dataEngine->GetLog(), s_opener, m_currentIdentifier, [this] {
                return m_dataEngine->OpenProcedure(m_currentIdentifier.m_catalog, m_currentIdentifier.m_schema,
                                                   m_currentIdentifier.m_name);
            });
        if (!m_currentProcedure.IsNull())
        {
            return true;
        }
    }
    return false;
}

bool DSIExtProceduresMetadataSource::GetMetadata(DSI::DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data,
                                                 int64_t in_offset, int64_t in_maxSize)
{
    switch (in_tag)
    {
    case DSI::DSI_CATALOG_NAME_COLUMN_TAG:
        return Impl::WriteText(m_currentIdentifier.m_catalog, io_data, in_offset, in_maxSize);
    case DSI::DSI_SCHEMA_NAME_COLUMN_TAG:
        return Impl::WriteText(m_currentIdentifier.m_schema, io_data, in_offset, in_maxSize);
    case DSI::DSI_PROCEDURE_NAME_COLUMN_TAG:
        return Impl::WriteText(m_currentIdentifier.m_name, io_data, in_offset, in_maxSize);
    case DSI::DSI_NUM_INPUT_PARAMS_COLUMN_TAG:
    case DSI::DSI_NUM_OUTPUT_PARAMS_COLUMN_TAG:
    case DSI::DSI_NUM_RESULT_SETS_COLUMN_TAG:
        return Impl::WriteNumber<int32_t>(io_data, -1);
    case DSI::DSI_PROCEDURE_TYPE_COLUMN_TAG:
        return Impl::WriteNumber<int16_t>(io_data, m_currentProcedure->HasReturnValue() ? SQL_PT_FUNCTION
                                                                                        : SQL_PT_PROCEDURE);
    case DSI::DSI_REMARKS_COLUMN_TAG:
    case DSI::DSI_DATE_CREATED_COLUMN_TAG:
    case DSI::DSI_DATE_MODIFIED_COLUMN_TAG:
    case DSI::DSI_PROCEDURE_DEFINITION_COLUMN_TAG:
        return Impl::WriteNull(io_data);
    default:
        Impl::ThrowUnansweredColumn(in_tag);
    }
}

} // namespace SQLEngine
} // namespace Tavro
