#include "driver/DataEngine/DruneDataEngine.h"

#include "driver/DataEngine/DruneLengthFunction.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneCurrentDatabaseManager.h"
#include "driver/Core/DruneSettings.h"
#include "driver/Core/DruneConnection.h"
#include "driver/Core/DruneStatement.h"
#include "driver/DataEngine/DruneConnectionColumnCache.h"
#include "driver/DataEngine/DruneMetadataCache.h"
#include "driver/DataEngine/DruneQueryExecutor.h"
#include "driver/DataEngine/DruneQueryTokens.h"
#include "driver/DataEngine/DruneRefusalReport.h"
#include "driver/DataEngine/TemporaryTable/DruneTempTableMetadataCache.h"
#include "driver/DataEngine/TemporaryTable/DruneTemporaryTableManager.h"
#include "driver/HiveClient/IDruneHiveClient.h"
#include "driver/SQLizer/DruneAETreeXmlGenerator.h"
#include "driver/Utils/DruneUtils.h"

#include "DSI/DSIMetadataSource.h"
#include "SQLEngine/AETree/Statement/AEStatements.h"
#include "SQLEngine/DSIExtResultSet.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/IMessageSource.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/SecretRedaction.h"
#include "ThriftExtension/TEComponentId.h"
#include "ThriftExtension/TEUtils.h"

#include <boost/regex.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <new>
#include <vector>


namespace Tavro {
namespace Drune {

using Support::AutoPtr;
using Support::ErrorException;
using Support::tavro_wstring;
using ThriftExtension::TEUtils;

namespace {

const char CLASS_NAME[] = "FODataEngine";
const char MESSAGE_LOCALE[] = "en-US";

// A name optionally quoted with a backquote, a double quote or brackets.
const std::string OPEN_QUOTE = "[`\"\\[]?";
const std::string CLOSE_QUOTE = "[`\"\\]]?";
const std::string TEMP_NAME = "#[Tt][Ee][Mm][Pp]";
const std::string SPARK_NAME = "[Ss][Pp][Aa][Rr][Kk]";
const std::string TEMP_QUALIFIER = OPEN_QUOTE + TEMP_NAME + CLOSE_QUOTE + "\\.";
const std::string SPARK_QUALIFIER = OPEN_QUOTE + SPARK_NAME + CLOSE_QUOTE + "\\.";
// default as a qualifier, neither quoted nor itself qualified nor the end of
// a longer name.
const std::string UNQUOTED_DEFAULT_QUALIFIER = "(?<![\\w`\"\\].])[Dd][Ee][Ff][Aa][Uu][Ll][Tt]\\.";

// The bytes of a statement a message quotes at most: the whole text is in
// the log of the statement, and a record much longer is more than clients
// read.
const size_t QUOTED_STATEMENT_LIMIT = 200;

// The statement as a message quotes it: a long one cut at a character's
// start within the limit, "..." after it.
std::string QuotedStatement(const std::string& in_text)
{
    if (in_text.size() <= QUOTED_STATEMENT_LIMIT)
    {
        return in_text;
    }
    size_t stop = QUOTED_STATEMENT_LIMIT;
    while ((stop > 0) && (0x80 == (static_cast<unsigned char>(in_text[stop]) & 0xC0)))
    {
        --stop;
    }
    return in_text.substr(0, stop) + "...";
}

// The errors an application must see although the native road might run
// the text: by state, and by message key (compared ignoring case). A table
// the engine cannot find is not among them: the server may know it under a
// name the engine does not resolve, and otherwise answers with its own
// 42S02.
const Support::DiagState NO_FALLBACK_STATES[] = {
    Support::DIAG_COMM_LINK_FAILURE,
    Support::DIAG_TABLE_OR_VIEW_ALREADY_EXISTS,
    Support::DIAG_OPER_CANCELED,
};
const char* const NO_FALLBACK_KEYS[] = {
    "DruneRESTErr",
    "TempTableNotExistError",
    "TempTableAlreadyExistsError",
    "DruneUnknownHttpRequestType",
    "JSONParseError",
    "DruneTempTableNoLongerExistError",
    "InsertNotSupportedError",
    "LoadDataIntoTempTableError",
    "InvalidVarcharColLenError",
    "ScalarFnDomainError",
    "DruneReconnectFailed",
    "DruneQueryCancelled",
    "DruneUnsupportedTimestampInterval",
    // A conversion to a type the server lacks (TIME, GUID), or one ODBC's
    // CONVERT does not make, has no text the server reads: the escape as
    // written would only meet its syntax error.
    "DruneUnsupportSQLType",
    "ConvertConversionNotSupported",
};

tavro_wstring FromUTF8(const std::string& in_text)
{
    return tavro_wstring(in_text.data(), static_cast<int32_t>(in_text.size()), Support::ENC_UTF_8);
}

// The first byte at or after in_from that is in_byte or in_otherByte; null
// when none is.
const char* FindEither(const char* in_from, const char* in_end, char in_byte, char in_otherByte)
{
    const size_t length = static_cast<size_t>(in_end - in_from);
    const char* const found = static_cast<const char*>(std::memchr(in_from, in_byte, length));
    if (in_byte == in_otherByte)
    {
        return found;
    }
    const size_t otherLength = (nullptr == found) ? length : static_cast<size_t>(found - in_from);
    const char* const other = static_cast<const char*>(std::memchr(in_from, in_otherByte, otherLength));
    return (nullptr == other) ? found : other;
}

// Whether the text holds the name in any case: a regular-expression pass
// for a qualifier of that name cannot change a text without it, and each
// pass costs a conversion of the whole text to wide characters and back.
bool HoldsNameIgnoringCase(const std::string& in_text, const std::string& in_lowerName)
{
    // The names are ASCII, so folding the text's ASCII letters is enough.
    // The text is scanned for one byte of the name in either case, and
    // compared only where it stands: the name's first byte when it is no
    // letter (the # of #temp), else its last, rarer in SQL text than a first
    // letter such as the s of spark.
    const auto isLower = [](char in_byte) { return ('a' <= in_byte) && (in_byte <= 'z'); };
    const auto lower = [](char in_byte) {
        return (('A' <= in_byte) && (in_byte <= 'Z')) ? char(in_byte - 'A' + 'a') : in_byte;
    };
    const size_t length = in_lowerName.size();
    if ((0 == length) || (in_text.size() < length))
    {
        return false;
    }
    const size_t anchor = isLower(in_lowerName[0]) ? length - 1 : 0;
    const char byte = in_lowerName[anchor];
    const char byteUpper = isLower(byte) ? char(byte - 'a' + 'A') : byte;
    // The places the anchor may stand in: from the first at which the name
    // starts in the text to one past the last at which it ends there.
    const char* const from = in_text.data() + anchor;
    const char* const stop = in_text.data() + in_text.size() - (length - 1 - anchor);
    for (const char* found = FindEither(from, stop, byte, byteUpper); nullptr != found;
         found = FindEither(found + 1, stop, byte, byteUpper))
    {
        const char* const start = found - anchor;
        size_t matched = 0;
        while ((matched < length) && (in_lowerName[matched] == lower(start[matched])))
        {
            ++matched;
        }
        if (length == matched)
        {
            return true;
        }
    }
    return false;
}

const std::string TEMP_LOWER_NAME = "#temp";
const std::string SPARK_LOWER_NAME = "spark";

const boost::regex& TempSchemaQualifierPattern()
{
    static const boost::regex s_pattern(TEMP_QUALIFIER, boost::regex::perl);
    return s_pattern;
}

const boost::regex& TempSchemaPattern()
{
    static const boost::regex s_pattern(OPEN_QUOTE + TEMP_NAME + CLOSE_QUOTE, boost::regex::perl);
    return s_pattern;
}

// The CREATE TABLE ... AS SELECT for the native road: quoted identifiers
// between backquotes and the redundant parentheses of a join group right
// after the FROM dropped. False when the text is no such statement.
bool RewriteCreateTableAsSelect(const std::string& in_text, std::string& out_text)
{
    if (in_text.empty())
    {
        return false;
    }
    const char* const last = in_text.data() + in_text.size() - 1;
    DruneTokens tokens;
    Tokenize(in_text.data(), last, tokens);
    DruneTokenIter current = tokens.begin();
    const DruneTokenIter end = tokens.end();
    if (current == end || !IsKeyword(*current, CREATE_UCASE, CREATE_LCASE) ||
        !AddTokenToQuery(current, last, out_text, end) || !IsKeyword(*current, TABLE_UCASE, TABLE_LCASE))
    {
        return false;
    }
    AddTokenToQuery(current, last, out_text, end);
    bool isSelectReached = false;
    while (!isSelectReached && current != end)
    {
        const bool isAs = IsKeyword(*current, AS_UCASE, AS_LCASE);
        if (AddTokenToQuery(current, last, out_text, end) && isAs && IsKeyword(*current, SELECT_UCASE, SELECT_LCASE))
        {
            AddTokenToQuery(current, last, out_text, end);
            isSelectReached = true;
        }
    }
    if (!isSelectReached)
    {
        return false;
    }
    bool isFromAdded = false;
    while (!isFromAdded && current != end)
    {
        isFromAdded = IsKeyword(*current, FROM_UCASE, FROM_LCASE);
        AddTokenToQuery(current, last, out_text, end);
    }
    if (current != end && DruneToken::OPEN_PAREN == (*current)->m_type)
    {
        std::vector<DruneToken*> openParens;
        GenerateToClosingParen(current, end, last, out_text, openParens);
    }
    while (current != end)
    {
        AddTokenToQuery(current, last, out_text, end);
    }
    return true;
}

} // namespace

DruneCatalogFunctionHelper::DruneCatalogFunctionHelper(DruneSettings& in_settings, DSI::IConnection& in_connection)
    : CatalogFunctionHelper(in_connection), m_settings(in_settings)
{
}

uint16_t DruneCatalogFunctionHelper::GetColumnSize(DSI::DSIOutputMetadataColumnTag in_tag,
                                                   DSI::DSIMetadataTableID in_tableId) const
{
    if (DSI::DSI_REMARKS_COLUMN_TAG == in_tag)
    {
        return m_settings.m_maxCommentLen;
    }
    return CatalogFunctionHelper::GetColumnSize(in_tag, in_tableId);
}

DruneDataEngine::DruneDataEngine(DruneStatement& in_statement, DruneSettings& in_settings,
                                 DruneCurrentDatabaseManager& in_currentDatabaseManager)
    : DSIExtSqlDataEngine(&in_statement, true),
      m_statement(in_statement),
      m_settings(in_settings),
      m_currentDatabaseManager(in_currentDatabaseManager),
      m_catalogFunctionHelper(in_settings, *in_statement.GetParentConnection()),
      m_log(in_statement.GetLog()),
      m_connectionColumns(in_statement.GetDruneConnection().GetColumnCache()),
      m_isMetadataId(false),
      m_isCatalogAsIdentifier(false),
      m_isPreparing(false),
      m_isMetadata(false)
{
    in_currentDatabaseManager.GetCurrentCatalogAndDatabase(m_currentCatalog, m_currentDatabase);
    LogEntrance("FODataEngine");
}

DruneMetadataCache& DruneDataEngine::GetMetadataCache()
{
    if (m_metadataCache.IsNull())
    {
        IDruneHiveClient& client = *m_statement.GetClient();
        if (m_settings.m_enableTempTable)
        {
            m_metadataCache.Attach(new DruneTempTableMetadataCache(client, *m_statement.GetTemporaryTableManager(),
                                                                   m_settings, *m_log, m_currentCatalog,
                                                                   &m_connectionColumns));
        }
        else
        {
            m_metadataCache.Attach(
                new DruneMetadataCache(client, m_settings, *m_log, m_currentCatalog, &m_connectionColumns));
        }
    }
    return *m_metadataCache;
}

DruneDataEngine::~DruneDataEngine()
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, "~FODataEngine");
}

void DruneDataEngine::SetDirectExecute()
{
    SQLEngine::DSIExtSqlDataEngine::SetDirectExecute();
    m_isNextPrepareDirect = true;
}

AutoPtr<DSI::IQueryExecutor> DruneDataEngine::Prepare(const tavro_wstring& in_sqlQuery)
{
    LogEntrance("Prepare");
    m_isPreparing = true;
    m_statement.GetClient()->BeginPrepare(!m_isNextPrepareDirect);
    m_isNextPrepareDirect = false;
    if (0 == in_sqlQuery.GetLength())
    {
        throw ErrorException(Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH, DRUNE_ERROR,
                             tavro_wstring(L"DruneEmptyStatementString"));
    }
    const char* const label = m_settings.m_useNativeQuery ? "Incoming HiveQL" : "Incoming SQL";
    // The conversion of a long text is paid for only when the line is kept.
    if (m_log->GetLogLevel() >= Support::LOG_INFO)
    {
        m_log->LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, "Prepare", "%s: %s", label,
                       Support::RedactStatementForLog(in_sqlQuery).GetAsPlatformString().c_str());
    }
    m_insertClause.clear();
    std::string text = RemoveTrailingSemicolons(in_sqlQuery);
    // The engine query, and the key of its translation, are made of the
    // text before its clean-up.
    m_translationKey = m_settings.m_useNativeQuery ? std::string() : TranslationKey(text);
    // A kept translation needs no engine query, nor the clean-up: it holds
    // the cleaned text its statement of the same text passed the checks
    // with.
    if (!m_translationKey.empty())
    {
        AutoPtr<DSI::IQueryExecutor> kept = KeptTranslationExecutor(label);
        if (!kept.IsNull())
        {
            return kept;
        }
    }
    const bool mayNameTemp = HoldsNameIgnoringCase(text, TEMP_LOWER_NAME);
    ThrowIfTempSchemaStatement(text, mayNameTemp);
    RemoveSyntheticIdentifiers(text, mayNameTemp);
    if (m_settings.m_useNativeQuery)
    {
        return NativeExecutor(WithBackendTableNames(std::move(text)));
    }
    m_nativeQuery = std::move(text);
    LogWrittenText(label, m_nativeQuery);
    if (!m_translationKey.empty())
    {
        m_translationTicket = m_connectionColumns.BeginRead();
    }
    RemoveSparkCatalogFromEngineQuery();
    // The engine reads #temp as a name only when it is quoted.
    if (mayNameTemp)
    {
        ReplaceInEngineQuery(TEMP_NAME + "\\.", "`#temp`.");
    }
    AutoPtr<DSI::IQueryExecutor> executor = PrepareTranslated(label);
    m_translationKey.clear();
    if (!executor.IsNull())
    {
        return executor;
    }
    // The server takes no parameter markers and no ODBC escapes: a text
    // with some that the engine refused cannot run as written, and the
    // engine's reason (a table not found, an unknown function, say) is the
    // one to give, at prepare, rather than a count of no markers or the
    // server's syntax error at the first `?` or `{`.
    if (!m_engineRefusal.IsNull() && (HoldsParameterMarker(m_nativeQuery) || HoldsOdbcEscape(m_nativeQuery)))
    {
        LogEngineRefusalKept(*m_log, *m_engineRefusal, m_nativeQuery);
        throw ErrorException(*m_engineRefusal);
    }
    std::string createTableAsSelect;
    if (RewriteCreateTableAsSelect(m_nativeQuery, createTableAsSelect))
    {
        return NativeExecutor(WithBackendTableNames(std::move(createTableAsSelect)));
    }
    return NativeExecutor(WithBackendTableNames(m_nativeQuery));
}

std::string DruneDataEngine::TranslationKey(const std::string& in_text) const
{
    // A #name's table lives in the temporary-table manager, which the
    // column cache does not follow.
    if (!m_connectionColumns.IsEnabled() || (m_settings.m_enableTempTable && (std::string::npos != in_text.find('#'))))
    {
        return std::string();
    }
    // The parts stand apart by a NUL, which no text, catalog or schema name
    // holds: the key is made at its size, NULs throughout, and the parts
    // copied into it.
    std::string key(in_text.size() + m_currentCatalog.size() + m_currentDatabase.size() + 2, '\0');
    char* at = &key[0];
    for (const std::string* part : {&in_text, &m_currentCatalog, &m_currentDatabase})
    {
        std::memcpy(at, part->data(), part->size());
        at += part->size() + 1;
    }
    return key;
}

void DruneDataEngine::LogWrittenText(const char* in_label, const std::string& in_text) const
{
    if (m_log->GetLogLevel() >= Support::LOG_INFO)
    {
        m_log->LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, "Prepare", "%s (synthetic identifiers removed): %s", in_label,
                       Support::RedactStatementForLog(in_text).c_str());
    }
}

AutoPtr<DSI::IQueryExecutor> DruneDataEngine::KeptTranslationExecutor(const char* in_label)
{
    const bool isUniqueNames = DruneQueryExecutor::IsUniqueColumnNameRule(m_statement, m_settings);
    DruneConnectionColumnCache::TakenTranslation taken;
    if (!m_connectionColumns.TakeTranslation(m_translationKey, isUniqueNames, taken))
    {
        return AutoPtr<DSI::IQueryExecutor>();
    }
    const DruneConnectionColumnCache::TranslationTexts& texts = *taken.m_texts;
    LogWrittenText(in_label, texts.m_writtenText);
    // The generator's line, as if it had written the text again.
    if (m_log->GetLogLevel() >= Support::LOG_INFO)
    {
        m_log->LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, "Prepare", "Translation kept from an earlier statement");
        m_log->LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, "Prepare", "Transformed HiveQL: %s",
                       Support::RedactStatementForLog(texts.m_serverText).c_str());
    }
    return AutoPtr<DSI::IQueryExecutor>(new DruneQueryExecutor(std::move(taken), m_connectionColumns,
                                                               std::move(m_translationKey), m_statement, m_settings,
                                                               m_currentDatabaseManager));
}

std::string DruneDataEngine::WithBackendTableNames(std::string in_text)
{
    if (!m_settings.m_enableTempTable || (std::string::npos == in_text.find('#')))
    {
        return in_text;
    }
    return m_statement.GetTemporaryTableManager()->WithBackendTableNames(in_text, m_currentDatabase);
}

std::string DruneDataEngine::RemoveTrailingSemicolons(const tavro_wstring& in_sqlQuery)
{
    std::string text = in_sqlQuery.GetAsUTF8();
    bool isReplaced = false;
    for (size_t i = text.empty() ? 0 : text.size() - 1; i > 0; --i)
    {
        if (';' == text[i])
        {
            text[i] = ' ';
            isReplaced = true;
        }
        else if (!IsQueryWhiteSpace(text[i]))
        {
            break;
        }
    }
    // Without a semicolon the engine reads the exact wide text.
    m_engineQuery = isReplaced ? FromUTF8(text) : in_sqlQuery;
    return text;
}

void DruneDataEngine::ThrowIfTempSchemaStatement(const std::string& in_text, bool in_mayNameTemp) const
{
    // Both patterns name the schema.
    if (!in_mayNameTemp)
    {
        return;
    }
    const boost::regex* pattern = nullptr;
    if (DruneUtils::IsStringBeginsWith(CREATE_UCASE, CREATE_LCASE, in_text) ||
        DruneUtils::IsStringBeginsWith(ALTER_UCASE, ALTER_LCASE, in_text))
    {
        pattern = &TempSchemaQualifierPattern();
    }
    else if (DruneUtils::IsStringBeginsWith(USE_UCASE, USE_LCASE, in_text))
    {
        pattern = &TempSchemaPattern();
    }
    if (pattern && boost::regex_search(in_text, *pattern))
    {
        throw ErrorException(Support::DIAG_INVALID_SCHEMA_NAME, DRUNE_ERROR,
                             tavro_wstring(L"InvalidSparkTempTableOperation"),
                             std::vector<tavro_wstring>{FromUTF8("SQL String is: " + QuotedStatement(in_text))});
    }
}

void DruneDataEngine::RemoveSyntheticIdentifiers(std::string& io_text, bool in_mayNameTemp) const
{
    const bool isLegacy = m_settings.m_useLegacyCatalogAndTempSchemaRemovalLogic;
    if (isLegacy)
    {
        TEUtils::RegexReplace(TEMP_QUALIFIER, "", io_text, m_log);
    }
    else if (in_mayNameTemp)
    {
        TEUtils::RemoveCatalogOrTempSchemaFromQueryString(TEMP_NAME, io_text, true, m_log);
    }
    Support::LTrim(io_text);
    RemoveSparkCatalog(io_text);
}

void DruneDataEngine::RemoveSparkCatalog(std::string& io_text) const
{
    // SET statements name configuration keys, which may begin with spark.
    if (Support::DoesStringBeginWithCI(io_text, "set "))
    {
        return;
    }
    const bool isLegacy = m_settings.m_useLegacyCatalogAndTempSchemaRemovalLogic;
    if (isLegacy)
    {
        TEUtils::RegexReplace("[\\s]" + SPARK_QUALIFIER, " ", io_text, m_log);
        TEUtils::RegexReplace("\\(" + SPARK_QUALIFIER, " (", io_text, m_log);
    }
    else if (HoldsNameIgnoringCase(io_text, SPARK_LOWER_NAME))
    {
        TEUtils::RemoveCatalogOrTempSchemaFromQueryString(SPARK_NAME, io_text, false, m_log);
    }
}

void DruneDataEngine::RemoveSparkCatalogFromEngineQuery()
{
    // The synthetic catalog goes from the engine's text as from the text as
    // written, so that both roads name the same tables.
    std::string engineText = m_engineQuery.GetAsUTF8();
    if (!HoldsNameIgnoringCase(engineText, SPARK_LOWER_NAME))
    {
        return;
    }
    const std::string before = engineText;
    Support::LTrim(engineText);
    RemoveSparkCatalog(engineText);
    if (engineText != before)
    {
        m_engineQuery = FromUTF8(engineText);
    }
}

AutoPtr<DSI::IQueryExecutor> DruneDataEngine::PrepareTranslated(const char* in_label)
{
    m_engineRefusal.Attach(nullptr);
    AutoPtr<DSI::IQueryExecutor> executor = TryEngine(RejectionLog::PARSE);
    if (executor.IsNull() && m_settings.m_fixUnquotedDefaultSchemaName)
    {
        // The catalog qualifier is gone already; DEFAULT is a keyword to the
        // engine, so a schema of that name is quoted wherever it qualifies.
        const tavro_wstring unquoted = m_engineQuery;
        ReplaceInEngineQuery(UNQUOTED_DEFAULT_QUALIFIER, "`default`.");
        m_log->LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, "Prepare", "%s (quoted default schema): %s", in_label,
                       Support::RedactStatementForLog(m_engineQuery).GetAsPlatformString().c_str());
        // The engine's syntax error at the unquoted schema says nothing of
        // the statement as written, which the server reads: the refusal of
        // the quoted text (a table not found, say) is the engine's reason.
        AutoPtr<ErrorException> unquotedRefusal;
        if (unquoted != m_engineQuery)
        {
            unquotedRefusal.Attach(m_engineRefusal.Detach());
        }
        executor = TryEngine(RejectionLog::PARSE);
        if (executor.IsNull() && m_engineRefusal.IsNull())
        {
            m_engineRefusal = std::move(unquotedRefusal);
        }
    }
    if (executor.IsNull() && SplitInsertSelect())
    {
        executor = TryEngine(RejectionLog::SUB_QUERY);
    }
    return executor;
}

AutoPtr<DSI::IQueryExecutor> DruneDataEngine::TryEngine(RejectionLog in_rejectionLog)
{
    try
    {
        return DSIExtSqlDataEngine::Prepare(m_engineQuery);
    }
    catch (ErrorException& e)
    {
        ThrowIfCantFallback(e);
        ThrowIfUnknownTemporaryTable(e);
        LogRejection(in_rejectionLog, e.GetMessageText(m_statement.GetMessageSource(), MESSAGE_LOCALE).GetAsUTF8());
        // The first refusal is the engine's reason: the later attempts only
        // repair the text.
        if (m_engineRefusal.IsNull())
        {
            m_engineRefusal = CopyEngineRefusal(e);
        }
    }
    catch (const std::bad_alloc&)
    {
        throw ErrorException(Support::DIAG_MEM_ALLOC_ERR, Support::SQL_ENGINE_ERROR, tavro_wstring(L"MemAllocErr"));
    }
    // Whatever else the engine raises is a rejection of the text too: the
    // next road may still run it, but only with the reason kept, so that a
    // text the server cannot read (markers, escapes) is refused with it
    // rather than sent as written.
    catch (const std::exception& e)
    {
        LogRejection(in_rejectionLog, e.what());
        KeepEngineFault(e.what());
    }
    catch (...)
    {
        LogRejection(in_rejectionLog, "unknown exception");
        KeepEngineFault("unknown exception");
    }
    return AutoPtr<DSI::IQueryExecutor>();
}

void DruneDataEngine::KeepEngineFault(const char* in_what)
{
    if (m_engineRefusal.IsNull())
    {
        m_engineRefusal.Attach(new ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR,
                                                  tavro_wstring(L"DruneEngineRefusedWithFault"),
                                                  {tavro_wstring(std::string(in_what))}));
    }
}

void DruneDataEngine::LogRejection(RejectionLog in_rejectionLog, const std::string& in_message)
{
    if (RejectionLog::PARSE == in_rejectionLog)
    {
        // The parser's message quotes the text up to where it stopped, which
        // may be inside the value of a secret-named SET statement.
        const bool quotesSecret = Support::RedactStatementForLog(m_nativeQuery) != m_nativeQuery;
        m_log->LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, "Prepare", "Exception caught while parsing statement: %s",
                       quotesSecret ? "(not shown: it quotes a SET statement whose value is secret)"
                                    : in_message.c_str());
    }
    else
    {
        m_log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, "Prepare",
                        "Failed to parse SELECT sub-query of INSERT INTO SELECT statement. %s", in_message.c_str());
    }
}

bool DruneDataEngine::SplitInsertSelect()
{
    const std::string query = m_engineQuery.GetAsUTF8();
    if (query.empty())
    {
        return false;
    }
    DruneTokens tokens;
    Tokenize(query.data(), query.data() + query.size() - 1, tokens);
    DruneTokenIter current = tokens.begin();
    const DruneTokenIter end = tokens.end();
    std::string clause;
    // A text of blanks alone has no token to read.
    if (current == end || !IsKeyword(*current, INSERT_UCASE, INSERT_LCASE) || ++current == end)
    {
        return false;
    }
    clause = "INSERT ";
    if (IsKeyword(*current, INTO_UCASE, INTO_LCASE))
    {
        clause += "INTO ";
    }
    else if (IsKeyword(*current, OVERWRITE_UCASE, OVERWRITE_LCASE))
    {
        clause += "OVERWRITE ";
    }
    else
    {
        return false;
    }
    if (++current == end || IsKeyword(*current, SELECT_UCASE, SELECT_LCASE))
    {
        return false;
    }
    clause += "TABLE ";
    if (DruneToken::QUOTED_IDENTIFIER != (*current)->m_type && IsKeyword(*current, TABLE_UCASE, TABLE_LCASE))
    {
        ++current;
    }
    for (; current != end; ++current)
    {
        const DruneToken& token = **current;
        if (IsKeyword(&token, SELECT_UCASE, SELECT_LCASE))
        {
            m_insertClause = clause + " ";
            const std::string select = query.substr(static_cast<size_t>(token.m_text - query.data()));
            m_engineQuery = FromUTF8(select);
            m_log->LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, "Prepare", "INSERT INTO/OVERWRITE clause: %s",
                           m_insertClause.c_str());
            m_log->LogInfo(DRUNE_LOG_NAMESPACE, CLASS_NAME, "Prepare", "SELECT sub-query: %s", select.c_str());
            return true;
        }
        clause.append(token.m_text, token.m_length);
        clause += ' ';
    }
    return false;
}

AutoPtr<DSI::IQueryExecutor> DruneDataEngine::NativeExecutor(std::string in_text)
{
    AutoPtr<DruneQueryExecutor> executor(
        new DruneQueryExecutor(std::move(in_text), m_statement, m_settings, m_currentDatabaseManager));
    // After a refusal the engine's reason goes along: it explains a failure
    // of the text as written too.
    executor->SetEngineRefusal(std::move(m_engineRefusal));
    return AutoPtr<DSI::IQueryExecutor>(executor.Detach());
}

void DruneDataEngine::ReplaceInEngineQuery(const std::string& in_pattern, const std::string& in_replacement)
{
    const std::string before = m_engineQuery.GetAsUTF8();
    std::string after = before;
    TEUtils::RegexReplaceOutsideLiterals(in_pattern, in_replacement, after, m_log);
    if (after != before)
    {
        m_engineQuery = FromUTF8(after);
    }
}

void DruneDataEngine::ThrowIfCantFallback(const ErrorException& in_error)
{
    for (Support::DiagState state : NO_FALLBACK_STATES)
    {
        if (state == in_error.GetStateKey())
        {
            throw ErrorException(in_error);
        }
    }
    const std::string key = in_error.GetMessageKeyOrText().GetAsUTF8();
    for (const char* noFallbackKey : NO_FALLBACK_KEYS)
    {
        if (Support::IsEqualCI(key, noFallbackKey))
        {
            throw ErrorException(in_error);
        }
    }
}

void DruneDataEngine::ThrowIfUnknownTemporaryTable(const ErrorException& in_error) const
{
    if (!m_settings.m_enableTempTable || (Support::DIAG_TABLE_OR_VIEW_NOT_FOUND != in_error.GetStateKey()) ||
        in_error.GetMessageParams().empty())
    {
        return;
    }
    // The engine names the table as written, maybe schema-qualified.
    const std::string name = in_error.GetMessageParams().front().GetAsUTF8();
    const size_t dot = name.rfind('.');
    const std::string table = (std::string::npos == dot) ? name : name.substr(dot + 1);
    if (!DruneTemporaryTableManager::IsOdbcTempTableName(table))
    {
        return;
    }
    std::string schema = m_currentDatabase;
    if ((std::string::npos != dot) && (0 != dot))
    {
        const size_t before = name.rfind('.', dot - 1);
        const size_t start = (std::string::npos == before) ? 0 : before + 1;
        schema = name.substr(start, dot - start);
    }
    const std::string qualified =
        std::string(DRUNE_CATALOG) + DRUNE_TABLE_NAME_DELIMITER + schema + DRUNE_TABLE_NAME_DELIMITER + table;
    throw ErrorException(Support::DIAG_TABLE_OR_VIEW_NOT_FOUND, DRUNE_ERROR, tavro_wstring("TempTableNotExistError"),
                         std::vector<tavro_wstring>{FromUTF8(qualified)});
}

Support::SharedPtr<SQLEngine::DSIExtScalarFunction> DruneDataEngine::OpenScalarFunction(const tavro_wstring& in_name,
                                                                                        uint32_t in_argumentCount)
{
    return Support::SharedPtr<SQLEngine::DSIExtScalarFunction>(DruneLengthFunction::Open(in_name, in_argumentCount));
}

const DruneDataEngine::CatalogFunctionHelper& DruneDataEngine::GetCatalogFunctionHelper() const
{
    LogEntrance("GetCatalogFunctionHelper");
    return m_catalogFunctionHelper;
}

void DruneDataEngine::LogEntrance(const char* in_function) const
{
    m_log->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, in_function);
}

} // namespace Drune
} // namespace Tavro
