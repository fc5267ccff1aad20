// The result-set schema steps both backend clients take the same way: what a
// statement reports before it runs (the columns of its LIMIT 0 form, the
// prepared columns, an empty list under fast prepare, or those of running
// it), and forgetting what an execution read before the next one. Templates
// over the client, which supplies the execution and how an executed
// statement's columns are built.
#pragma once

#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneHiveResultSetUtilities.h"
#include "driver/HiveClient/DruneQueryExecutionContext.h"
#include "driver/SQLizer/DruneSQLizer.h"
#include "driver/Utils/DruneUtils.h"

#include "DSI/DSIResultSetColumns.h"
#include "Support/AutoPtr.h"

namespace Tavro {
namespace Drune {

// Drops the columns and retrievers an execution built, so that the next one
// reads the result's columns afresh; the prepared columns are reported
// until then.
inline void ForgetExecutedColumns(DruneQueryExecutionContext& io_context)
{
    _DruneResultSetSchema& schema = *io_context.m_resultSetSchema;
    schema.m_ownedColumns.Attach(nullptr);
    schema.m_describedColumns = nullptr;
    schema.m_columns = schema.m_preparedColumns;
    // The retrievers and the row's column types follow the columns read now.
    io_context.m_dataRetrievers.DeleteClear();
    if (!io_context.m_currentRowContext.IsNull())
    {
        io_context.m_currentRowContext->m_isPrepared = false;
    }
}

// The prepare-time probe: the statement's LIMIT 0 form, then that of its
// untranslated text; false when neither runs. Its failures are not
// reported: preparing goes on without the probe's columns.
template <typename Client>
bool GetResultSetSchemaWithLimitZeroQueryBase(DruneQueryExecutionContext& io_context, Client& in_client,
                                              const DruneSettings& in_settings)
{
    if (in_settings.m_disableLimitZero || io_context.m_isExecuteOnly)
    {
        return false;
    }
    const bool isHive14OrLater = in_settings.m_hiveMajorVersion > 0 || in_settings.m_hiveMinorVersion >= 14;
    if (!DruneSQLizer::IsQueryBeginsWithSelect(io_context.GetStatement()) || !isHive14OrLater ||
        io_context.m_skipLimitZeroQuery)
    {
        return false;
    }
    auto runProbe = [&](const std::string& in_text) {
        Support::AutoPtr<DruneQueryExecutionContext> probe(in_client.CreateQueryExecutionContext(
            DruneSQLizer::GenerateLimitZeroQuery(in_text), *io_context.m_cancelFlag, false, io_context.m_statement,
            nullptr, nullptr));
        probe->m_resultSetSchema->m_preparedColumns = io_context.m_resultSetSchema->m_preparedColumns;
        probe->m_isLimitZeroQuery = true;
        in_client.Execute(*probe);
        return probe;
    };
    Support::AutoPtr<DruneQueryExecutionContext> probe;
    try
    {
        probe = runProbe(io_context.GetStatement());
    }
    catch (...)
    {
        if (io_context.m_untranslatedQuery.IsNull())
        {
            return false;
        }
        try
        {
            probe = runProbe(*io_context.m_untranslatedQuery);
        }
        catch (...)
        {
            return false;
        }
    }
    _DruneResultSetSchema& schema = *io_context.m_resultSetSchema;
    schema.m_ownedColumns.Attach(new DSI::DSIResultSetColumns(true));
    schema.m_describedColumns = nullptr;
    DSI::DSIResultSetColumns* learned = probe->m_resultSetSchema->m_ownedColumns.Get();
    while (nullptr != learned && 0 < learned->GetColumnCount())
    {
        schema.m_ownedColumns->AddColumn(learned->RemoveColumn(0));
    }
    return true;
}

// The columns a statement reports, before or after it ran.
// in_buildExecuted builds the owned columns of an executed statement once.
template <typename Client, typename BuildExecuted>
DSI::IColumns* GetResultSetSchemaBase(DruneQueryExecutionContext& io_context, Client& in_client,
                                      const DruneSettings& in_settings, BuildExecuted in_buildExecuted)
{
    _DruneResultSetSchema& schema = *io_context.m_resultSetSchema;
    if (io_context.m_isSysEnvTableQuery)
    {
        return schema.m_columns;
    }
    if (io_context.m_hasExecuted)
    {
        in_buildExecuted();
        return schema.m_columns;
    }
    if (nullptr != schema.m_columns)
    {
        return schema.m_columns;
    }
    if (in_client.GetResultSetSchemaWithLimitZeroQuery(io_context))
    {
        schema.m_columns = schema.m_ownedColumns.Get();
        return schema.m_columns;
    }
    if (nullptr != schema.m_preparedColumns)
    {
        schema.m_columns = schema.m_preparedColumns;
        return schema.m_columns;
    }
    const std::string& text = io_context.GetStatement();
    const bool describedEmpty =
        in_settings.m_fastSQLPrepare &&
        (in_settings.m_applyFastSQLPrepareToAllQueries ||
         DruneHiveResultSetUtilities::HasRowCountResult(text, in_settings) ||
         DruneSQLizer::IsQueryBeginsWithSelect(text) || DruneUtils::IsStringBeginsWith("WITH", "with", text));
    if (describedEmpty)
    {
        schema.m_ownedColumns.Attach(new DSI::DSIResultSetColumns(true));
        schema.m_describedColumns = nullptr;
        schema.m_columns = schema.m_ownedColumns.Get();
        return schema.m_columns;
    }
    // Nothing else describes it: the statement runs now.
    in_client.Execute(io_context);
    return schema.m_columns;
}

} // namespace Drune
} // namespace Tavro
