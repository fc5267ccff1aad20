// The SQL engine's SQLTables and SQLColumns sources with the product's own
// knowledge: the real type of each table and the remarks of each column.
#pragma once

#include "DriverSupport/IRemarksMetadataHelper.h"
#include "DriverSupport/ITableTypeMetadataHelper.h"
#include "SQLEngine/DSIExtColumnsMetadataSource.h"
#include "SQLEngine/DSIExtTablesMetadataSource.h"
#include "Support/ILogger.h"

namespace Tavro {
namespace DriverSupport {

// TABLE_TYPE from the table-type helper; every other column as the engine
// gives it.
class DSDSIExtTablesMetadataSource : public SQLEngine::DSIExtTablesMetadataSource
{
public:
    // The helper and the logger must outlive the source.
    DSDSIExtTablesMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                 Support::AutoPtr<SQLEngine::DSIExtMetadataHelper> in_metadataHelper,
                                 ITableTypeMetadataHelper& in_tableTypeHelper,
                                 SQLEngine::DSIExtSqlDataEngine* in_dataEngine, Support::ILogger& in_log);
    ~DSDSIExtTablesMetadataSource() override;

    bool GetMetadata(DSI::DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data, int64_t in_offset,
                     int64_t in_maxSize) override;

private:
    ITableTypeMetadataHelper& m_tableTypeHelper;
    Support::ILogger& m_log;
};

// REMARKS from the remarks helper (NULL for a column it has none for);
// every other column as the engine gives it.
class DSDSIExtColumnMetadataSource : public SQLEngine::DSIExtColumnsMetadataSource
{
public:
    // The helper and the logger must outlive the source.
    DSDSIExtColumnMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                 Support::AutoPtr<SQLEngine::DSIExtMetadataHelper> in_metadataHelper,
                                 IRemarksMetadataHelper& in_remarksHelper,
                                 SQLEngine::DSIExtSqlDataEngine* in_dataEngine, Support::ILogger& in_log);
    ~DSDSIExtColumnMetadataSource() override;

    bool GetMetadata(DSI::DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data, int64_t in_offset,
                     int64_t in_maxSize) override;

private:
    IRemarksMetadataHelper& m_remarksHelper;
    Support::ILogger& m_log;
};

} // namespace DriverSupport
} // namespace Tavro
