// The translated road of the data engine: the bound statement written in
// the server's dialect and handed to a query executor that writes it again
// per parameter set. Reads of the system environment table and table DDL go
// to the SQL engine's own executor.
#include "driver/DataEngine/DruneDataEngine.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/Core/DruneStatement.h"
#include "driver/DataEngine/DruneMetadataCache.h"
#include "driver/DataEngine/DruneQueryExecutor.h"
#include "driver/DataEngine/DruneQueryTokens.h"
#include "driver/SQLizer/DruneAETreeXmlGenerator.h"
#include "driver/SQLizer/DruneSQLizer.h"

#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/IStatement.h"
#include "SQLEngine/AETree/Statement/AEDdlStatements.h"
#include "SQLEngine/AETree/Statement/AEStatements.h"
#include "SQLEngine/Parser/PSParser.h"
#include "SQLEngine/SESqlEngineException.h"
#include "SQLEngine/TableSpecification.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ILogger.h"
#include "ThriftExtension/TEComponentId.h"
#include "Tools/trace.h"

namespace Tavro {
namespace Drune {

namespace {

const char CLASS_NAME[] = "FODataEngine";

// Servers before 1.3 (or of unknown version) take no INSERT ... VALUES.
bool IsInsertValuesSupported(const DruneSettings& in_settings)
{
    return (0 != in_settings.m_sparkMajorVersion) &&
           ((in_settings.m_sparkMajorVersion >= 2) || (in_settings.m_sparkMinorVersion >= 3));
}

// CREATE TABLE ... AS SELECT is translated only when the connection allows
// it; otherwise the refusal lets the statement fall back to the server.
void ThrowIfCtasTranslationDisabled(const SQLEngine::AENode& in_statement, const DruneSettings& in_settings)
{
    if ((SQLEngine::AE_NT_STMT_CREATETABLEASSELECT == in_statement.GetNodeType()) &&
        !in_settings.m_isEnableTranslationForCTAS)
    {
        TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, ThriftExtension::TE_ERROR,
                                           Support::tavro_wstring("TETranslationForCtasDisabled")));
    }
}

// The table the data engine writes has names and types only; a definition
// with NOT NULL columns or key constraints would lose them there, so it goes
// to the server as written, which keeps them or refuses them.
bool CarriesConstraints(const SQLEngine::TableSpecification& in_specification)
{
    if (!in_specification.GetConstraints().empty())
    {
        return true;
    }
    DSI::IColumns* columns = in_specification.GetColumns();
    const uint16_t count = (nullptr == columns) ? 0 : columns->GetColumnCount();
    for (uint16_t i = 0; i < count; ++i)
    {
        if (DSI::DSI_NO_NULLS == columns->GetColumn(i)->IsNullable())
        {
            return true;
        }
    }
    return false;
}

bool IsEngineDdl(SQLEngine::AEStatement& in_statement)
{
    const SQLEngine::AENodeType type = in_statement.GetNodeType();
    if (SQLEngine::AE_NT_STMT_CREATETABLE == type)
    {
        const Support::SharedPtr<SQLEngine::TableSpecification> specification =
            in_statement.GetAsCreateTable()->GetTableSpecification();
        return specification.IsNull() || !CarriesConstraints(*specification);
    }
    return SQLEngine::AE_NT_STMT_DROPTABLE == type;
}

} // namespace

Support::AutoPtr<DSI::IQueryExecutor>
DruneDataEngine::CreateQueryExecutor(Support::AutoPtr<SQLEngine::AEStatements> in_statements)
{
    LogEntrance("CreateQueryExecutor");
    SQLEngine::AEStatement* statement = in_statements->GetStatement(0);
    ThrowIfCtasTranslationDisabled(*statement, m_settings);
    LogAETreeXML(statement);
    if (DruneSQLizer::IsInsertValues(*statement) && !IsInsertValuesSupported(m_settings))
    {
        TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR,
                                           Support::tavro_wstring("InsertIntoValuesNotSupported")));
    }
    if (IsEngineDdl(*statement))
    {
        // The engine runs table DDL itself: its statements reach CreateTable
        // and DropTable, which write the server's statement and keep the
        // metadata cache up to date.
        return SQLEngine::DSIExtSqlDataEngine::CreateQueryExecutor(std::move(in_statements));
    }
    if (SQLEngine::AE_NT_STMT_CREATETABLE == statement->GetNodeType())
    {
        // Refused, the text goes to the server as written.
        SETHROW(SQLEngine::SE_ERR_OPT_FEAT_NOT_IMPL, "DruneDataEngine::CreateQueryExecutor");
    }
    // The generator reads the statement's parse tree: Prepare's own when it
    // offers it, else the text parsed again.
    Support::AutoPtr<SQLEngine::PSRootParseNode> parseTree = TakePreparedParseTree();
    if (parseTree.IsNull())
    {
        parseTree = SQLEngine::PSParser::Parse(GetStatement()->GetParentConnection(), m_engineQuery, false);
    }
    Support::AutoPtr<DruneSQLizer> sqlizer(new DruneSQLizer(this, statement, std::move(parseTree), m_log,
                                                            GetMetadataCache(), m_settings, m_insertClause,
                                                            m_currentCatalog));
    std::string text;
    sqlizer->Generate(text);
    if (sqlizer->IsSysEnvTableQuery())
    {
        sqlizer.Attach(nullptr);
        return SQLEngine::DSIExtSqlDataEngine::CreateQueryExecutor(std::move(in_statements));
    }
    SQLEngine::DSIExtDataEngineContext* context = GetContext();
    Support::AutoPtr<DruneQueryExecutor> executor(new DruneQueryExecutor(std::move(in_statements), std::move(sqlizer),
                                                                         text, m_statement, context, m_settings,
                                                                         m_currentDatabaseManager, FallbackText()));
    KeepTranslation(*statement, *executor);
    return Support::AutoPtr<DSI::IQueryExecutor>(executor.Detach());
}

const std::string* DruneDataEngine::FallbackText() const
{
    // The text as written is the fallback of a generated text the server
    // refuses, unless it holds an ODBC escape or a parameter marker, which
    // the server cannot read: its refusal of the generated text stands.
    const bool isServerText = !HoldsOdbcEscape(m_nativeQuery) && !HoldsParameterMarker(m_nativeQuery);
    return isServerText ? &m_nativeQuery : nullptr;
}

void DruneDataEngine::KeepTranslation(const SQLEngine::AEStatement& in_statement, DruneQueryExecutor& in_executor)
{
    // A query without parameters sends the same text at every execution;
    // an INSERT ... SELECT split off its clause does not stand alone.
    if (m_translationKey.empty() || (SQLEngine::AE_NT_STMT_QUERY != in_statement.GetNodeType()) ||
        !m_insertClause.empty() || !in_executor.IsTranslationKeepable())
    {
        return;
    }
    DruneConnectionColumnCache::Clock::time_point oldestRead = m_translationTicket.m_startedAt;
    if (!GetMetadataCache().IsMadeOfConnectionColumns(oldestRead))
    {
        return;
    }
    m_connectionColumns.KeepTranslation(m_translationKey, in_executor.IsUniqueColumnNames(),
                                        in_executor.GetStatementString(), *in_executor.GetPreparedColumns(), oldestRead,
                                        m_translationTicket, m_nativeQuery, nullptr != FallbackText());
}

void DruneDataEngine::LogAETreeXML(SQLEngine::AEStatement* in_statement)
{
    if ((nullptr == m_log) || (m_log->GetLogLevel() < Support::LOG_TRACE))
    {
        return;
    }
    if (m_aeTreeXmlGenerator.IsNull())
    {
        m_aeTreeXmlGenerator.Attach(new DruneAETreeXmlGenerator());
    }
    std::string xml;
    m_aeTreeXmlGenerator->Generate(in_statement, &xml);
    TAVRO_TRACE(6, "AE Tree dump: %s", xml.c_str());
    m_log->LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, "LogAETreeXML", "AE Tree dump: %s", xml.c_str());
}

} // namespace Drune
} // namespace Tavro
