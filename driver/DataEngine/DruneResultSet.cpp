/*
 * Tells row-count results from row-returning ones on top of the reading done by the base class.
 * The kind is fixed at construction, and GetResultType and HasRowCount both answer from it, so
 * they agree. The base asks GetResultType before it describes columns, and a row count gets an
 * empty set without a call to the client.
 */
#include "driver/DataEngine/DruneResultSet.h"

#include "driver/Core/DruneConstants.h"
#include "driver/HiveClient/DruneHiveResultSetUtilities.h"
#include "driver/HiveClient/DruneQueryExecutionContext.h"

#include "Support/ILogger.h"

namespace Tavro {
namespace Drune {

namespace {

const char CLASS_NAME[] = "FOResultSet";

} // namespace

DruneResultSet::DruneResultSet(DruneQueryExecutionContext& in_context, DruneStatement& in_statement,
                               DruneSettings& in_settings)
    : DruneResultSet(in_context, in_statement, in_settings,
                     DruneHiveResultSetUtilities::HasRowCountResult(in_context.GetStatement(), in_settings))
{
}

// Takes the kind from the caller, so the statement text is not examined; the other constructor
// delegates here.
DruneResultSet::DruneResultSet(DruneQueryExecutionContext& in_context, DruneStatement& in_statement,
                               DruneSettings& in_settings, bool in_isRowCountResult)
    : DruneResultSetBase(in_statement, in_settings, &in_context), m_isRowCountResult(in_isRowCountResult)
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "FOResultSet");
}

DruneResultSet::~DruneResultSet()
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "~FOResultSet");
}

DSI::DSIResultType DruneResultSet::GetResultType()
{
    return m_isRowCountResult ? DSI::ROW_COUNT : DSI::RESULT_SET;
}

bool DruneResultSet::HasRowCount()
{
    // The base answers false, so the flag alone decides.
    return m_isRowCountResult || DruneResultSetBase::HasRowCount();
}

} // namespace Drune
} // namespace Tavro
