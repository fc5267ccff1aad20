/*
 * Recognises statements that switch the current database or catalog, runs them on the server and
 * remembers the name that took effect. A small tokenizer feeds
 * ParseDatabaseOrCatalogSettingStatement, and ParseStatement then filters its result by what the
 * server supports. The three Execute overloads serve different client interfaces; each returns
 * false without contacting the server when the statement is not one it handles, and records the
 * new name only after execution succeeded. The two names are guarded by
 * m_currentDatabaseCriticalSection, which is released before the connection or the session manager
 * is called.
 */
#include "driver/Core/DruneCurrentDatabaseManager.h"

#include "driver/Core/DruneConnection.h"
#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/HiveClient/DruneQueryExecutionContext.h"
#include "driver/HiveClient/DruneSessionManager.h"
#include "driver/HiveClient/DruneTCLIServiceIf.h"
#include "driver/HiveClient/DruneTCLIServiceUtils.h"
#include "driver/HiveClient/IDruneHiveClient.h"

#include "Support/AutoPtr.h"
#include "Support/CriticalSectionLock.h"
#include "Support/DiagState.h"
#include "Support/ILogger.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "ThriftExtension/TEComponentId.h"
#include "Tools/trace.h"

#include <thrift-generated/TCLIService.h>
#include <thrift-generated/ThriftHive.h>

#include <atomic>
#include <cstring>
#include <exception>

namespace Tavro {
namespace Drune {

namespace cli = apache::hive::service::cli::thrift;
using Support::CriticalSectionLock;

namespace {

// Log and trace lines carry this text, not the C++ class name, so it is the one to search logs
// for.
const char CLASS_NAME[] = "FOCurrentDatabaseManager";

enum TokenKind
{
    // Also the catch-all: bytes such as '=', '.' and ';' do not separate words, so "a.b=c" is a
    // single WORD.
    WORD = 0,
    QUOTED_IDENTIFIER = 1,
    STRING_LITERAL = 2,
    OPEN_PARENTHESIS = 3,
    CLOSE_PARENTHESIS = 4
};

// A position in the statement, not a copy of its text, so it means something only together with
// the string it was read from.
struct Token
{
    size_t start;
    size_t length;
    TokenKind kind;
};

bool IsBlank(char in_byte)
{
    // The range from tab to carriage return covers line feed, vertical tab and form feed too.
    // Plain comparisons avoid isspace, which depends on the locale and is undefined for negative
    // char values.
    return ' ' == in_byte || ('\t' <= in_byte && in_byte <= '\r');
}

bool EndsWord(char in_byte)
{
    // Quotes and parentheses end a word without a blank, so "USE`db`" splits into USE and `db`.
    return IsBlank(in_byte) || nullptr != std::strchr("\"'()[`", in_byte);
}

// The closing character of a quoted identifier opened by in_byte, or 0.
char IdentifierCloser(char in_byte)
{
    switch (in_byte)
    {
        case '`':
        case '"':
            return in_byte;
        case '[':
            return ']';
        default:
            return 0;
    }
}

// A quoted run from in_at (the opening byte) to its closer, a doubled
// closer standing for itself; unterminated, to in_end.
size_t QuotedEnd(const std::string& in_text, size_t in_at, size_t in_end, char in_closer)
{
    for (size_t at = in_at + 1; at < in_end; ++at)
    {
        if (in_closer != in_text[at])
        {
            continue;
        }
        // The test against in_end keeps the look-ahead inside the range. For `a``b` the pair at 2
        // and 3 is skipped, and the backquote at 5 has nothing after it, so the result is 6, one
        // past the closer.
        if (at + 1 < in_end && in_closer == in_text[at + 1])
        {
            ++at;
            continue;
        }
        return at + 1;
    }
    return in_end;
}

// Reads tokens of in_text up to in_end, only as many as asked for.
class Tokenizer
{
public:
    Tokenizer(const std::string& in_text, size_t in_end) : m_text(in_text), m_end(in_end), m_at(0) {}

    // Returns false at the end of the range and leaves out_token as it was. Quoted text is one
    // token even with blanks inside, so `my db` counts once when the caller counts tokens.
    bool Next(Token& out_token)
    {
        while (m_at < m_end && IsBlank(m_text[m_at]))
        {
            ++m_at;
        }
        if (m_at >= m_end)
        {
            return false;
        }
        const size_t start = m_at;
        const char first = m_text[m_at];
        TokenKind kind = WORD;
        if ('\'' == first)
        {
            kind = STRING_LITERAL;
            m_at = QuotedEnd(m_text, m_at, m_end, '\'');
        }
        else if (0 != IdentifierCloser(first))
        {
            kind = QUOTED_IDENTIFIER;
            m_at = QuotedEnd(m_text, m_at, m_end, IdentifierCloser(first));
        }
        else if ('(' == first || ')' == first)
        {
            kind = '(' == first ? OPEN_PARENTHESIS : CLOSE_PARENTHESIS;
            ++m_at;
        }
        else
        {
            while (m_at < m_end && !EndsWord(m_text[m_at]))
            {
                ++m_at;
            }
        }
        out_token = Token{start, m_at - start, kind};
        return true;
    }

private:
    // A reference, so the statement must outlive the tokenizer.
    const std::string& m_text;
    size_t m_end;
    size_t m_at;
};

// Compares without regard to ASCII case by accepting either spelling at each position, so "Use"
// matches. Both spellings must have the same length, because only the upper-case one is measured.
bool IsKeyword(const std::string& in_text, const Token& in_token, const char* in_upper, const char* in_lower)
{
    if (std::strlen(in_upper) != in_token.length)
    {
        return false;
    }
    for (size_t i = 0; i < in_token.length; ++i)
    {
        const char byte = in_text[in_token.start + i];
        if (byte != in_upper[i] && byte != in_lower[i])
        {
            return false;
        }
    }
    return true;
}

// A name as the server reads it: a quoted identifier loses its quotes and
// each doubled closing quote inside stands for one, so `a``b` names a`b;
// anything else is taken as is.
std::string NameOf(const std::string& in_text, size_t in_start, size_t in_length)
{
    // Fewer than two bytes cannot hold both quotes; the test also keeps an empty range, such as an
    // empty catalog value, from being indexed. A single-quoted literal has no identifier closer
    // and therefore keeps its quotes.
    const char closer = in_length >= 2 ? IdentifierCloser(in_text[in_start]) : 0;
    if (0 == closer || closer != in_text[in_start + in_length - 1])
    {
        return in_text.substr(in_start, in_length);
    }
    std::string name;
    const size_t end = in_start + in_length - 1;
    for (size_t at = in_start + 1; at < end; ++at)
    {
        name += in_text[at];
        if (closer == in_text[at] && at + 1 < end && closer == in_text[at + 1])
        {
            ++at;
        }
    }
    return name;
}

std::string NameOf(const std::string& in_text, const Token& in_token)
{
    return NameOf(in_text, in_token.start, in_token.length);
}

// The statement without the blanks and semicolons that end it: "USE db;"
// names db.
size_t MeaningfulEnd(const std::string& in_text)
{
    // Has to happen before tokenizing: ';' does not end a word, so "USE db;" would otherwise name
    // "db;". A statement of only blanks and semicolons gives 0, and the tokenizer then finds
    // nothing.
    size_t end = in_text.size();
    while (end > 0 && (IsBlank(in_text[end - 1]) || ';' == in_text[end - 1]))
    {
        --end;
    }
    return end;
}

// SET ruvuziroze.catalog=name: the text after the SET token, in exactly two
// pieces around "=".
bool ParseCatalogProperty(const std::string& in_text, size_t in_from, size_t in_end,
                          DruneDatabaseOrCatalogStatement& io_result)
{
    // Works on raw text because '=' is not a token boundary: "SET ruvuziroze.catalog = c" and the
    // same without blanks must give the same result.
    const std::string rest = in_text.substr(in_from, in_end - in_from);
    const size_t equals = rest.find('=');
    // A second '=' rejects the statement even when it stands inside a quoted value.
    if (std::string::npos == equals || std::string::npos != rest.find('=', equals + 1))
    {
        return false;
    }
    std::string key = rest.substr(0, equals);
    std::string value = rest.substr(equals + 1);
    Support::RTrim(Support::LTrim(key));
    Support::RTrim(Support::LTrim(value));
    if (!Support::IsEqualCI(key, "ruvuziroze.catalog"))
    {
        return false;
    }
    // io_result is written only once the key has matched, so a rejected SET leaves it unchanged.
    // The value may be empty here; ParseStatement decides whether that is allowed.
    io_result.isCatalogProperty = true;
    io_result.name = NameOf(value, 0, value.size());
    return true;
}

} // namespace

// Looks only at the text, not at settings or server. "USE db" names a database and "USE CATALOG c"
// a catalog, while "USE a b" is left unrecognised.
DruneDatabaseOrCatalogStatement ParseDatabaseOrCatalogSettingStatement(const std::string& in_statement)
{
    DruneDatabaseOrCatalogStatement result;
    const size_t end = MeaningfulEnd(in_statement);
    Tokenizer tokens(in_statement, end);
    Token keyword{0, 0, WORD};
    Token second{0, 0, WORD};
    // Both accepted forms need at least two tokens. For SET the second one only proves that
    // something follows, since the property is parsed again from the text.
    if (!tokens.Next(keyword) || !tokens.Next(second))
    {
        return result;
    }
    if (IsKeyword(in_statement, keyword, USE_UCASE, USE_LCASE))
    {
        Token third{0, 0, WORD};
        // A missing third token is what makes this a database, and it is tested before the CATALOG
        // keyword, so "USE catalog" selects a database named catalog.
        if (!tokens.Next(third))
        {
            result.isDatabase = true;
            result.name = NameOf(in_statement, second);
            result.isRecognised = true;
        }
        else if (WORD == second.kind && IsKeyword(in_statement, second, CATALOG_UCASE, CATALOG_LCASE))
        {
            result.name = NameOf(in_statement, third);
            result.isRecognised = true;
        }
        return result;
    }
    if (IsKeyword(in_statement, keyword, SET_UCASE, SET_LCASE))
    {
        result.isRecognised = ParseCatalogProperty(in_statement, keyword.start + keyword.length, end, result);
    }
    return result;
}

void DruneCurrentDatabaseManager::LogEntrance(const char* in_function)
{
    m_log.LogFunctionEntrance(DRUNE_LOG_NAMESPACE, CLASS_NAME, in_function);
    TAVRO_TRACE(4, "%s::%s", CLASS_NAME, in_function);
}

DruneCurrentDatabaseManager::DruneCurrentDatabaseManager(Support::ILogger& in_log, DruneSettings& in_settings,
                                                         DruneConnection& in_connection)
    : m_log(in_log),
      m_settings(in_settings),
      m_connection(in_connection),
      m_currentCatalog(DRUNE_CATALOG),
      m_currentDatabase(DRUNE_DEFAULT_DATABASE)
{
    // Stands in the body because it uses m_log, which must be initialised first. The starting
    // names are set without informing the connection or the session manager.
    LogEntrance("FOCurrentDatabaseManager");
}

// The outputs are written only when the result is true. False means the statement is not handled
// here, either because it is something else or because the server lacks the catalog feature it
// needs.
bool DruneCurrentDatabaseManager::ParseStatement(const std::string& in_statement, std::string& out_name,
                                                 bool& out_isDatabase)
{
    const DruneDatabaseOrCatalogStatement parsed = ParseDatabaseOrCatalogSettingStatement(in_statement);
    if (!parsed.isRecognised)
    {
        return false;
    }
    if (!parsed.isDatabase)
    {
        // Tested before the empty name, so a server without catalogs gives false and no exception.
        if (!m_settings.m_isServerSupportsCatalogs)
        {
            return false;
        }
        // Comes before the check for property support, so an empty SET value throws even where the
        // server does not support the property.
        if (parsed.name.empty() && !m_settings.m_isAllowEmptyStringCurrentCatalog)
        {
            TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, ThriftExtension::TE_ERROR,
                                               Support::tavro_wstring("TEEmptyStringAsCurrentCatalogError")));
        }
        if (parsed.isCatalogProperty && !m_settings.m_isServerSupportsRuvuzirozeCatalogSsp)
        {
            return false;
        }
    }
    out_name = parsed.name;
    out_isDatabase = parsed.isDatabase;
    return true;
}

bool DruneCurrentDatabaseManager::ExecuteDatabaseOrCatalogSettingStatement(
    const std::string& in_statement, Apache::Hadoop::Hive::ThriftHiveIf& in_client)
{
    LogEntrance("ExecuteDatabaseOrCatalogSettingStatement");
    const DruneDatabaseOrCatalogStatement parsed = ParseDatabaseOrCatalogSettingStatement(in_statement);
    // This client handles databases only. It calls the parser directly, skipping the catalog
    // settings, and turns down both catalog forms.
    if (!parsed.isRecognised || !parsed.isDatabase)
    {
        return false;
    }
    // The server gets the original text, while the unquoted name is what is remembered. An
    // exception here leaves the previous name in place.
    in_client.execute(in_statement);
    {
        CriticalSectionLock lock(m_currentDatabaseCriticalSection);
        m_currentDatabase = parsed.name;
    }
    // The minor version matters only when the major is 0: 0.7 fails, 0.8 passes, and 1.2 passes on
    // its major version although its minor is below 8.
    const bool isHive08OrLater = 0 != m_settings.m_hiveMajorVersion || m_settings.m_hiveMinorVersion >= 8;
    if (!m_settings.m_disableHS1QueryCleanup && isHive08OrLater)
    {
        in_client.clean();
    }
    return true;
}

bool DruneCurrentDatabaseManager::ExecuteDatabaseOrCatalogSettingStatement(const std::string& in_statement,
                                                                           DruneTCLIServiceIf& in_service,
                                                                           cli::TSessionHandle& in_session)
{
    LogEntrance("ExecuteDatabaseOrCatalogSettingStatement");
    std::string name;
    bool isDatabase = false;
    if (!ParseStatement(in_statement, name, isDatabase))
    {
        return false;
    }
    cli::TExecuteStatementReq request;
    request.sessionHandle = in_session;
    request.statement = in_statement;
    // The __set_ calls also raise the __isset flags, without which Thrift leaves optional fields
    // out of the message.
    request.__set_confOverlay(std::map<std::string, std::string>());
    // Synchronous execution, so the status in the response is the statement's outcome and no
    // polling is needed before the name is recorded.
    request.__set_runAsync(false);
    request.__set_queryTimeout(0);
    cli::TExecuteStatementResp response;
    in_service.ExecuteStatement(response, request);
    m_log.LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, "ExecuteDatabaseOrCatalogSettingStatement",
                   "ExecuteUseDatabaseStatement status: %d %s", static_cast<int>(response.status.statusCode),
                   response.status.errorMessage.c_str());
    const bool succeeded = cli::TStatusCode::SUCCESS_STATUS == response.status.statusCode ||
                           cli::TStatusCode::SUCCESS_WITH_INFO_STATUS == response.status.statusCode;
    if (!succeeded)
    {
        // A failed statement may still have left an operation on the server.
        if (response.__isset.operationHandle)
        {
            // Done before the throw below, and without throwing itself, so that the caller sees
            // the statement's own error and not one from the clean-up.
            CloseOperationNoThrow(response.operationHandle, in_service, m_log);
        }
        DruneTCLIServiceUtils::ThrowOnNotSuccess(response.status, "ExecuteUseDatabaseStatement", m_log, m_settings);
    }
    // Recorded before the operation is closed: the server has already switched, and an exception
    // while closing must not leave the old name here.
    RecordStatement(name, isDatabase);
    if (response.__isset.operationHandle)
    {
        DruneTCLIServiceUtils::CloseOperation(response.operationHandle, in_service);
    }
    return true;
}

bool DruneCurrentDatabaseManager::ExecuteDatabaseOrCatalogSettingStatement(const std::string& in_statement,
                                                                           IDruneHiveClient& in_client,
                                                                           const std::atomic<bool>& in_cancelFlag)
{
    LogEntrance("ExecuteDatabaseOrCatalogSettingStatement");
    std::string name;
    bool isDatabase = false;
    if (!ParseStatement(in_statement, name, isDatabase))
    {
        return false;
    }
    Support::AutoPtr<DruneQueryExecutionContext> context(
        in_client.CreateQueryExecutionContext(in_statement, in_cancelFlag, true, nullptr, nullptr, nullptr));
    in_client.Execute(*context);
    // Reached only if Execute returns, so a failure reported by exception changes nothing here.
    RecordStatement(name, isDatabase);
    return true;
}

// A database changes only the remembered name, whereas a catalog goes through SetCurrentCatalog,
// which also resets the database. Call it without holding the lock, since both paths take it.
void DruneCurrentDatabaseManager::RecordStatement(const std::string& in_name, bool in_isDatabase)
{
    if (in_isDatabase)
    {
        CriticalSectionLock lock(m_currentDatabaseCriticalSection);
        m_currentDatabase = in_name;
        return;
    }
    SetCurrentCatalog(in_name);
}

void DruneCurrentDatabaseManager::SetCurrentCatalog(const std::string& in_name)
{
    LogEntrance("SetCurrentCatalog");
    std::string reported = in_name;
    // This comparison ignores case, while the one against the current catalog below is exact, so
    // another spelling of the current name does not count as current.
    const bool isSynthetic = Support::IsEqualCI(in_name, DRUNE_CATALOG);
    if (m_settings.m_isServerSupportsCatalogs)
    {
        bool isCurrent = false;
        {
            CriticalSectionLock lock(m_currentDatabaseCriticalSection);
            isCurrent = in_name == m_currentCatalog;
        }
        if (isCurrent)
        {
            // Reported again as it stands.
        }
        else if (isSynthetic && !m_settings.m_isSyntheticCatalogValidServerSideCurrentCatalog)
        {
            // The connection is given the constant's own spelling, and m_currentCatalog, the
            // session manager and the current database stay as they were.
            reported = DRUNE_CATALOG;
        }
        else
        {
            // The session manager's lock is never taken under this one's.
            m_connection.GetSessionManager()->SetCatalogInInitialNamespace(in_name);
            {
                CriticalSectionLock lock(m_currentDatabaseCriticalSection);
                m_currentCatalog = in_name;
            }
            // A new catalog starts at the default database. This comes after the block above
            // because SetCurrentDatabase takes the same lock and then calls the session manager.
            SetCurrentDatabase(DRUNE_DEFAULT_DATABASE);
        }
    }
    else if (!isSynthetic)
    {
        // Without catalog support, any other name is reported as DRUNE_CATALOG and
        // m_currentCatalog is not changed.
        reported = DRUNE_CATALOG;
    }
    // Reached on each branch that did not throw, even when the catalog was already current.
    m_connection.SetCurrentCatalog(reported);
}

// Sends no statement to the server; it updates the remembered name and the schema in the session
// manager's initial namespace.
void DruneCurrentDatabaseManager::SetCurrentDatabase(const std::string& in_name)
{
    LogEntrance("SetCurrentDatabase");
    {
        CriticalSectionLock lock(m_currentDatabaseCriticalSection);
        m_currentDatabase = in_name;
    }
    m_connection.GetSessionManager()->SetSchemaInInitialNamespace(in_name);
}

// Takes no lock itself, so the caller must already hold m_currentDatabaseCriticalSection, as both
// getters that use it do.
void DruneCurrentDatabaseManager::CheckCurrentCatalog() const
{
    if (m_currentCatalog.empty() && !m_settings.m_isAllowEmptyStringCurrentCatalog)
    {
        TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, ThriftExtension::TE_ERROR,
                                           Support::tavro_wstring("TEEmptyStringCurrentCatalogSetError")));
    }
}

std::string DruneCurrentDatabaseManager::GetCurrentCatalog()
{
    CriticalSectionLock lock(m_currentDatabaseCriticalSection);
    CheckCurrentCatalog();
    // The return value is copied while the lock is still held, so the caller gets its own string.
    return m_currentCatalog;
}

void DruneCurrentDatabaseManager::GetCurrentCatalogAndDatabase(std::string& out_catalog, std::string& out_database)
{
    CriticalSectionLock lock(m_currentDatabaseCriticalSection);
    // Checked before either output is written, so both keep their old values if it throws.
    CheckCurrentCatalog();
    out_catalog = m_currentCatalog;
    out_database = m_currentDatabase;
}

std::string DruneCurrentDatabaseManager::GetCurrentDatabase()
{
    CriticalSectionLock lock(m_currentDatabaseCriticalSection);
    return m_currentDatabase;
}

} // namespace Drune
} // namespace Tavro
