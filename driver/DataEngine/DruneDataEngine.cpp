#include "driver/DataEngine/DruneDataEngine.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneCurrentDatabaseManager.h"
#include "driver/Core/DruneStatement.h"
#include "driver/DataEngine/DruneQueryExecutor.h"

#include "SQLEngine/DSIExtResultSet.h"
#include "DSI/DSIMetadataSource.h"
#include "Support/ILogger.h"

namespace Tavro {
namespace Drune {

namespace {

const char CLASS_NAME[] = "FODataEngine";

} // namespace

DruneDataEngine::DruneDataEngine(DruneStatement& in_statement, DruneSettings& in_settings,
                                 DruneCurrentDatabaseManager& in_currentDatabaseManager)
    : DSIExtSqlDataEngine(&in_statement, true),
      m_statement(in_statement),
      m_settings(in_settings),
      m_currentDatabaseManager(in_currentDatabaseManager),
      m_currentCatalog(in_currentDatabaseManager.GetCurrentCatalog()),
      m_currentDatabase(in_currentDatabaseManager.GetCurrentDatabase()),
      m_log(in_statement.GetLog()),
      m_isPreparing(false)
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "FODataEngine");
}

DruneDataEngine::~DruneDataEngine()
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "~FODataEngine");
}

Support::AutoPtr<DSI::IQueryExecutor> DruneDataEngine::Prepare(const Support::tavro_wstring& in_sqlQuery)
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "Prepare");
    m_isPreparing = true;
    return Support::AutoPtr<DSI::IQueryExecutor>(
        new DruneQueryExecutor(in_sqlQuery.GetAsUTF8(), m_statement, m_settings, m_currentDatabaseManager));
}

Support::AutoPtr<DSI::DSIMetadataSource> DruneDataEngine::MakeNewMetadataTable(DSI::DSIMetadataTableID,
                                                                               DSI::DSIMetadataRestrictions&,
                                                                               const Support::tavro_wstring&,
                                                                               const Support::tavro_wstring&, bool)
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "MakeNewMetadataTable");
    return Support::AutoPtr<DSI::DSIMetadataSource>();
}

Support::SharedPtr<SQLEngine::DSIExtResultSet> DruneDataEngine::OpenTable(const Support::tavro_wstring&,
                                                                          const Support::tavro_wstring&,
                                                                          const Support::tavro_wstring&,
                                                                          SQLEngine::DSIExtTableOpenType)
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "OpenTable");
    return Support::SharedPtr<SQLEngine::DSIExtResultSet>();
}

} // namespace Drune
} // namespace Tavro
