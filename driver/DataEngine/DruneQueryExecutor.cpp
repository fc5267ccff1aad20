#include "driver/DataEngine/DruneQueryExecutor.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneStatement.h"

#include "Support/DiagState.h"
#include "Support/ILogger.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"

namespace Tavro {
namespace Drune {

namespace {

const char CLASS_NAME[] = "FOQueryExecutor";

} // namespace

DruneQueryExecutor::DruneQueryExecutor(const std::string& in_sql, DruneStatement& in_statement,
                                       DruneSettings& in_settings,
                                       DruneCurrentDatabaseManager& in_currentDatabaseManager)
    : m_sql(in_sql),
      m_statement(in_statement),
      m_settings(in_settings),
      m_currentDatabaseManager(in_currentDatabaseManager),
      m_isCanceled(false)
{
    m_statement.GetLog()->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "FOQueryExecutor");
}

DruneQueryExecutor::~DruneQueryExecutor()
{
    m_statement.GetLog()->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "~FOQueryExecutor");
}

void DruneQueryExecutor::CancelExecute()
{
    m_isCanceled = true;
}

void DruneQueryExecutor::ClearCancel()
{
    m_isCanceled = false;
}

void DruneQueryExecutor::PopulateParameters(DSI::IParameterManager*)
{
}

void DruneQueryExecutor::PushParamData(uint64_t, DSI::IParameterSource*)
{
}

void DruneQueryExecutor::FinalizePushedParamData()
{
}

uint16_t DruneQueryExecutor::GetNumParams()
{
    return 0;
}

void DruneQueryExecutor::Execute(Support::IWarningListener*, DSI::IParameterSetIter*, DSI::IParameterSetIter*,
                                 DSI::IParameterSetStatusSet*)
{
    m_statement.GetLog()->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "Execute");
    TAVROTHROW(Support::ErrorException(Support::DIAG_OPTL_FEAT_NOT_IMPLD, DRUNE_ERROR,
                                       Support::tavro_wstring("DruneExecutionNotAvailable")));
}

DSI::IResults* DruneQueryExecutor::GetResults()
{
    return &m_results;
}

} // namespace Drune
} // namespace Tavro
