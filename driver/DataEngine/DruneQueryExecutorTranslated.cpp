// The translated road of the query executor: a statement the SQL engine
// parsed and the server dialect wrote. The server takes no parameter
// markers, so every parameter set is written into the text again: one
// statement per set, or one INSERT ... VALUES carrying the rows of all sets.
#include "driver/DataEngine/DruneQueryExecutor.h"

#include "driver/Core/DruneConnection.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneCurrentDatabaseManager.h"
#include "driver/Core/DruneSettings.h"
#include "driver/Core/DruneStatement.h"
#include "driver/DataEngine/DruneCoercionHandler.h"
#include "driver/DataEngine/DruneResultSet.h"
#include "driver/DataEngine/DruneRowCountResult.h"
#include "driver/HiveClient/DruneHiveResultSetUtilities.h"
#include "driver/HiveClient/DruneQueryExecutionContext.h"
#include "driver/HiveClient/DruneSSPropertyManager.h"
#include "driver/HiveClient/IDruneHiveClient.h"
#include "driver/SQLizer/DruneSQLizer.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIParameterLengths.h"
#include "DSI/DSIResultSetColumns.h"
#include "DSI/IColumn.h"
#include "DSI/IParameterManager.h"
#include "DSI/IParameterSet.h"
#include "DSI/IParameterSetIter.h"
#include "DSI/IParameterSource.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Statement/AEStatements.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/NumberCast.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/EncodingInfo.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sqlext.h>

#include <limits>
#include <vector>

namespace Tavro {
namespace Drune {

namespace {

// The server type whose result columns keep the server's names.
const int32_t SERVER_TYPE_WITHOUT_UNIQUE_NAMES = 1;

// A text the server computes (any text but a table's column) is a STRING
// to it, described at the connection's string length.
void DescribeAsServerString(DSI::DSIResultSetColumns& io_columns, uint16_t in_index, const DruneSettings& in_settings)
{
    DSI::IColumn* column = io_columns.GetColumn(in_index);
    // The setting is converted with a checked cast, so a configured length that does not fit 32
    // bits throws here instead of being cut short.
    const uint32_t length = Support::tavro_number_cast_throw<uint32_t>(in_settings.m_defaultStringColumnLength,
                                                                       __func__, __FILE__, __LINE__);
    Support::AutoPtr<Support::SqlTypeMetadata> type =
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            in_settings.m_useUnicodeSqlCharacterTypes ? int16_t(SQL_WVARCHAR) : int16_t(SQL_VARCHAR), false,
            Support::TDW_BUFFER_OWNED);
    type->SetLengthOrIntervalPrecision(length);
    type->SetOctetLength(length);
    type->SetEncoding(Support::ENC_UTF_8);
    type->SetUserDataType(0);
    DruneHiveResultSetUtilities::RectifyTypeName(*type);
    // Cloned while the old column still exists: name, table and the flags set by the caller carry
    // over, and only the length changes.
    Support::AutoPtr<DSI::DSIColumnMetadata> metadata(column->GetColumnMetadata()->Clone());
    metadata->m_charOrBinaryLength = length;
    // The removed column belongs to this pointer and dies at the end of the function. Inserting at
    // the same index keeps the position of every later column.
    Support::AutoPtr<DSI::IColumn> replaced(io_columns.RemoveColumn(in_index));
    io_columns.InsertColumn(new DSI::DSIResultSetColumn(std::move(type), std::move(metadata)), in_index);
}

// A prepared column as the server's result will describe it: every result
// column of the server may be NULL, only a text is case sensitive and
// searchable with LIKE, and a text it computes is a STRING.
void DescribeAsTheServerWill(DSI::DSIResultSetColumns& io_columns, const DruneSettings& in_settings)
{
    // The count stays the same throughout, as a replaced column is removed and inserted again at
    // its own index.
    for (uint16_t index = 0; index < io_columns.GetColumnCount(); ++index)
    {
        DSI::IColumn* column = io_columns.GetColumn(index);
        DSI::DSIColumnMetadata& metadata = *column->GetColumnMetadata();
        const bool isText = column->GetMetadata()->IsAnyCharacterType();
        metadata.m_nullable = DSI::DSI_NULLABLE;
        metadata.m_caseSensitive = isText;
        metadata.m_searchable = isText ? DSI::DSI_PRED_SEARCHABLE : DSI::DSI_PRED_BASIC;
        // This comes last in the pass: the call replaces the column, so neither column nor
        // metadata may be used after it, and the clone it makes takes along the three values just
        // set. An empty table name is what marks a text as computed.
        if (isText && metadata.m_tableName.IsEmpty())
        {
            DescribeAsServerString(io_columns, index, in_settings);
        }
    }
}

// The count GetNumParams reports in 16 bits: a larger one would wrap.
uint64_t CheckedParameterCount(SQLEngine::DSIExtDataEngineContext& in_context)
{
    const size_t count = in_context.GetNonDefaultParameters().size();
    // 65535 parameters still pass. With 65536 the mask in GetNumParams would report 0, so the
    // statement is refused at construction.
    if (count > std::numeric_limits<uint16_t>::max())
    {
        SETHROW(SQLEngine::SE_ERR_INVALID_NUM_PARAMS, std::to_string(count));
    }
    return count;
}

// A marker whose value goes into text without a length of its own (a
// STRING column; CHAR and VARCHAR columns carry their length) is described
// as taking text of any length, so that a client that binds the size the
// description gives can send any value; other markers keep their length.
uint32_t DescribedLength(const Support::SqlTypeMetadata& in_type)
{
    if (DruneCoercionHandler::IsTextOfAnyLength(in_type))
    {
        return DSI::DSI_UNBOUNDED_TEXT_PARAMETER_LENGTH;
    }
    // Throws when the length does not fit 32 bits.
    return Support::tavro_number_cast_throw<uint32_t>(in_type.GetLengthOrIntervalPrecision(), __func__, __FILE__,
                                                      __LINE__);
}

} // namespace

// Prepares a statement the engine has parsed. A row-count statement gets only a placeholder
// result; a query also gets its columns, described as the server will describe them, and a context
// to run in. The executor takes over the parsed statements and the generator, while the settings,
// the database manager and the untranslated query are only referred to and must outlive it.
DruneQueryExecutor::DruneQueryExecutor(Support::AutoPtr<SQLEngine::AEStatements> in_statements,
                                       Support::AutoPtr<DruneSQLizer> in_sqlizer, const std::string& in_statementText,
                                       DruneStatement& in_statement,
                                       SQLEngine::DSIExtDataEngineContext* in_dataEngineContext,
                                       DruneSettings& in_settings,
                                       DruneCurrentDatabaseManager& in_currentDatabaseManager,
                                       const std::string* in_untranslatedQuery)
    : m_statementText(in_statementText),
      m_statement(in_statement),
      m_isCancelled(false),
      m_results(new DSI::DSIResults()),
      m_dataEngineContext(in_dataEngineContext),
      m_settings(in_settings),
      m_currentDatabaseManager(in_currentDatabaseManager),
      m_sqlizer(std::move(in_sqlizer)),
      m_aeStatements(std::move(in_statements)),
      m_untranslatedQuery(in_untranslatedQuery),
      m_client(in_statement.GetClient()),
      m_numParams(0),
      m_isNativeQuery(false),
      m_hasRowCountResult(DruneHiveResultSetUtilities::HasRowCountResult(in_statementText, in_settings)),
      m_resultSet(nullptr)
{
    // Checked before the first dereference below. The generator and the statements are tested
    // through the members, because the initializer list has already moved them out of the
    // arguments.
    if ((nullptr == in_dataEngineContext) || m_sqlizer.IsNull() || m_aeStatements.IsNull())
    {
        SETHROW_INVALID_ARG();
    }
    m_numParams = CheckedParameterCount(*in_dataEngineContext);
    LogEntrance("FOQueryExecutor");
    if (m_hasRowCountResult)
    {
        // GetResults thus has a result to show before Execute. No context and no columns are made
        // on this path, which is why other methods test m_queryExecutionContext for null.
        m_results->AddResult(new DruneRowCountResult());
        return;
    }
    const bool isUnique = IsUniqueColumnNameRule(m_statement, m_settings);
    m_isUniqueColumnNames = isUnique;
    const SQLEngine::AEQuery* query = m_aeStatements->GetStatement(0)->GetAsQuery();
    Support::AutoPtr<DSI::DSIResultSetColumns> engineColumns = query->CreateResultSetColumns();
    // The parsed query is handed over only when unique names apply; otherwise the columns are
    // built from the engine's description alone.
    m_resultColumns = DruneHiveResultSetUtilities::CreateResultSetColumns(
        engineColumns.Get(), m_settings, *m_statement.GetLog(), isUnique, isUnique ? query : nullptr);
    engineColumns.Attach(nullptr);
    DescribeAsTheServerWill(*m_resultColumns, m_settings);
    // The schema borrows this pointer and m_resultColumns remains the owner. It is set before the
    // context is created, as the context is given the schema.
    m_resultSetSchema.m_preparedColumns = m_resultColumns.Get();
    // With parameters this text still holds markers, and Execute does not run this context:
    // ExecuteParameterSets makes one for each set. Without parameters it is the one
    // ExecuteResultSetStatement runs.
    m_queryExecutionContext.Attach(m_client->CreateQueryExecutionContext(
        m_statementText, m_isCancelled, false, &m_statement, &m_resultSetSchema, m_untranslatedQuery));
    AddResultSet();
}

// Prepares from a translation the connection kept, so there is no parse tree, generator or engine
// context. The parameter count stays 0, which sends Execute to ExecuteResultSetStatement and makes
// PopulateParameters register nothing. The columns are on loan: the destructor gives them back to
// io_keptBy under the same key and serial, so the cache must outlive the executor.
DruneQueryExecutor::DruneQueryExecutor(DruneConnectionColumnCache::TakenTranslation in_taken,
                                       DruneConnectionColumnCache& io_keptBy, std::string in_key,
                                       DruneStatement& in_statement, DruneSettings& in_settings,
                                       DruneCurrentDatabaseManager& in_currentDatabaseManager)
    : m_statement(in_statement),
      m_isCancelled(false),
      m_results(new DSI::DSIResults()),
      m_settings(in_settings),
      m_currentDatabaseManager(in_currentDatabaseManager),
      m_resultColumns(std::move(in_taken.m_columns)),
      m_untranslatedQuery(nullptr),
      m_client(in_statement.GetClient()),
      m_numParams(0),
      m_isNativeQuery(false),
      m_hasRowCountResult(false),
      m_keptBy(&io_keptBy),
      m_keptKey(std::move(in_key)),
      m_keptSerial(in_taken.m_serial),
      m_keptTexts(std::move(in_taken.m_texts)),
      m_resultSet(nullptr)
{
    if (m_resultColumns.IsNull() || (nullptr == m_keptTexts))
    {
        SETHROW_INVALID_ARG();
    }
    LogEntrance("FOQueryExecutor");
    if (m_keptTexts->m_isWrittenTextFallback)
    {
        // Points into m_keptTexts, which the executor holds as a member; replacing that member
        // would leave this pointer dangling.
        m_untranslatedQuery = &m_keptTexts->m_writtenText;
    }
    m_resultSetSchema.m_preparedColumns = m_resultColumns.Get();
    // Runs the kept server text. m_statementText stays empty on this path, and GetStatementString
    // returns the kept text for the same reason.
    m_queryExecutionContext.Attach(m_client->CreateQueryExecutionContext(
        m_keptTexts->m_serverText, m_isCancelled, false, &m_statement, &m_resultSetSchema, m_untranslatedQuery));
    AddResultSet();
}

// The server type and the setting are tested first, so the manager is asked, with the client, only
// when both allow unique names. The null test has to stay ahead of that call.
bool DruneQueryExecutor::IsUniqueColumnNameRule(DruneStatement& in_statement, const DruneSettings& in_settings)
{
    DruneUniqueColumnNameManager* names = in_statement.GetDruneConnection().GetUniqueColumnNameManager();
    return (SERVER_TYPE_WITHOUT_UNIQUE_NAMES != in_settings.m_serverType) && in_settings.m_enableUniqueColumnName &&
           (nullptr != names) && names->IsUniqueColumnNameEnabled(*in_statement.GetClient());
}

// Called by PopulateParameters only for a translated statement with at least one parameter, so the
// engine context is present here. A kept translation has none and must not get this far.
void DruneQueryExecutor::RegisterTranslatedParameters(DSI::IParameterManager& in_parameterManager)
{
    const std::vector<SQLEngine::AEParameter*>& parameters = m_dataEngineContext->GetNonDefaultParameters();
    if (!m_hasRowCountResult && !parameters.empty() && !m_queryExecutionContext.IsNull())
    {
        // Run once per set, never described through a LIMIT 0 form of a
        // text that still holds markers.
        m_queryExecutionContext->m_skipLimitZeroQuery = true;
    }
    for (SQLEngine::AEParameter* parameter : parameters)
    {
        Support::SharedPtr<SQLEngine::AEParameter> held(parameter);
        Support::SqlTypeMetadata* metadata = held->GetMetadata();
        // The source is registered under the engine's own index for the parameter, not under the
        // loop's position.
        DSI::IParameterSource* source = in_parameterManager.RegisterParameter(held->GetIndex());
        if (!held->IsUnnamed())
        {
            Support::tavro_wstring name;
            held->GetName(name);
            source->SetName(name);
            source->SetUnnamed(false);
        }
        source->SetSQLType(metadata->GetSqlType());
        source->SetUnsigned(metadata->IsUnsigned());
        source->SetParameterType(held->GetParameterType());
        // Only the length may be widened for text; precision and scale below are passed on as the
        // engine derived them.
        source->SetLength(DescribedLength(*metadata));
        source->SetPrecision(metadata->GetPrecision());
        source->SetScale(metadata->GetScale());
    }
}

// Runs the statement for the sets the iterator yields and rebuilds the results from nothing. Three
// sets of an INSERT ... VALUES make one server statement and one row-count result; three sets of a
// query make three contexts and three result sets, in set order.
void DruneQueryExecutor::ExecuteParameterSets(DSI::IParameterSetIter& in_inputSets)
{
    // Has to come before the contexts of the last execution are deleted below, because its result
    // sets still read from them.
    DropResultSet();
    if (m_sqlizer->IsInsertValues())
    {
        std::string text;
        // The generator gets the iterator itself and walks the sets, so this branch has no loop of
        // its own.
        m_sqlizer->GenerateInsertValues(&in_inputSets, text);
        ExecuteRowCountStatement(text);
        // Added after the run, so an exception from it leaves no row-count result behind.
        m_results->AddResult(new DruneRowCountResult());
        return;
    }
    {
        // Under the lock: a cancel from another thread walks this list.
        const std::lock_guard<std::mutex> lock(m_contextsLock);
        m_paramSetContexts.DeleteClear();
    }
    std::vector<DSI::IParameterSource*> sources;
    std::string text;
    while (in_inputSets.Next())
    {
        in_inputSets.GetParameterSet()->GetParamSources(sources);
        // The set's own index goes along rather than a loop counter, as PushParamData stores
        // values sent in pieces by set number.
        m_sqlizer->SetParamSources(&sources, in_inputSets.GetParameterSetIndex());
        m_sqlizer->Generate(text);
        if (m_hasRowCountResult)
        {
            ExecuteRowCountStatement(text);
            m_results->AddResult(new DruneRowCountResult());
        }
        else
        {
            Support::AutoPtr<DruneQueryExecutionContext> context(m_client->CreateQueryExecutionContext(
                text, m_isCancelled, false, &m_statement, &m_resultSetSchema, m_untranslatedQuery));
            // The flag RegisterTranslatedParameters sets belongs to the prepared context alone, so
            // each context made here needs it again.
            context->m_skipLimitZeroQuery = true;
            // Taken before Detach empties the pointer; the context itself stays where it is and is
            // used through this reference from here on.
            DruneQueryExecutionContext& running = *context;
            {
                // The context enters the list before it runs, so that CancelExecute can find it.
                // The lock ends before RunOnServer: held any longer, it would make a cancel from
                // another thread wait for the very query it wants to stop.
                const std::lock_guard<std::mutex> lock(m_contextsLock);
                m_paramSetContexts.TakeOwnership(context.Detach());
            }
            RunOnServer(running);
            // The result set reads from the context, which m_paramSetContexts owns until the next
            // execution or the destructor clears it.
            m_results->AddResult(new DruneResultSet(running, m_statement, m_settings));
        }
        // Both buffers are reused, and the next set must not find the text or sources of this one
        // in them.
        text.clear();
        sources.clear();
    }
    // The vector goes with this call: no later text may read it.
    m_sqlizer->SetParamSources(nullptr);
}

} // namespace Drune
} // namespace Tavro
