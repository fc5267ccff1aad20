// The entry methods of a connection: one frame around the current state's
// operation, configured per method by a row of the table below.
#include "ODBC/Connection.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/IConnection.h"
#include "ODBC/AppDescriptor.h"
#include "ODBC/CatalogFunctionInfo.h"
#include "ODBC/ClosedCalls.h"
#include "ODBC/ConnectionAttributes.h"
#include "ODBC/ConnectionState.h"
#include "ODBC/Driver.h"
#include "ODBC/FunctionEntrance.h"
#include "ODBC/HandleMap.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/Statement.h"
#include "Support/AttributeData.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ILogger.h"
#include "Support/LocalizableStringVecBuilder.h"
#include "Support/Step/StepUtilities.h"
#include "Tools/trace.h"

#include <sqlext.h>

#include <map>
#include <new>
#include <optional>

namespace Tavro {
namespace ODBC {

using Support::ErrorException;
using Support::tavro_wstring;

namespace {

const char* const LOG_NAMESPACE = "Tavro::ODBC";
const char* const LOG_CLASS = "Connection";
// The source named in the entry trace lines.
const char* const TRACE_FILE = "Connection/Connection";

/// A name table built once, at start-up; the first name given for a number
/// is the one it keeps.
template <class Key>
struct NamedNumber
{
    Key m_number;
    const char* m_name;
};

template <class Key, size_t N>
std::map<Key, const char*> BuildNames(const NamedNumber<Key> (&in_entries)[N])
{
    std::map<Key, const char*> names;
    for (const NamedNumber<Key>& entry : in_entries)
    {
        names.emplace(entry.m_number, entry.m_name);
    }
    return names;
}

#define FERROW_NAMED(name) \
    {                      \
        name, #name        \
    }

// Every information type under its standard name; where the standard has two
// names for a number, the first listed stays.
const NamedNumber<uint16_t> INFO_TYPE_NAMES[] = {
    FERROW_NAMED(SQL_ACTIVE_CONNECTIONS),
    FERROW_NAMED(SQL_MAX_DRIVER_CONNECTIONS),
    FERROW_NAMED(SQL_ACTIVE_STATEMENTS),
    FERROW_NAMED(SQL_MAX_CONCURRENT_ACTIVITIES),
    FERROW_NAMED(SQL_DATA_SOURCE_NAME),
    FERROW_NAMED(SQL_DRIVER_HDBC),
    FERROW_NAMED(SQL_DRIVER_HENV),
    FERROW_NAMED(SQL_DRIVER_HSTMT),
    FERROW_NAMED(SQL_DRIVER_NAME),
    FERROW_NAMED(SQL_DRIVER_VER),
    FERROW_NAMED(SQL_FETCH_DIRECTION),
    FERROW_NAMED(SQL_ODBC_API_CONFORMANCE),
    FERROW_NAMED(SQL_ODBC_VER),
    FERROW_NAMED(SQL_ROW_UPDATES),
    FERROW_NAMED(SQL_ODBC_SAG_CLI_CONFORMANCE),
    FERROW_NAMED(SQL_SERVER_NAME),
    FERROW_NAMED(SQL_SEARCH_PATTERN_ESCAPE),
    FERROW_NAMED(SQL_ODBC_SQL_CONFORMANCE),
    FERROW_NAMED(SQL_DATABASE_NAME),
    FERROW_NAMED(SQL_DBMS_NAME),
    FERROW_NAMED(SQL_DBMS_VER),
    FERROW_NAMED(SQL_ACCESSIBLE_TABLES),
    FERROW_NAMED(SQL_ACCESSIBLE_PROCEDURES),
    FERROW_NAMED(SQL_PROCEDURES),
    FERROW_NAMED(SQL_CONCAT_NULL_BEHAVIOR),
    FERROW_NAMED(SQL_CURSOR_COMMIT_BEHAVIOR),
    FERROW_NAMED(SQL_CURSOR_ROLLBACK_BEHAVIOR),
    FERROW_NAMED(SQL_DATA_SOURCE_READ_ONLY),
    FERROW_NAMED(SQL_DEFAULT_TXN_ISOLATION),
    FERROW_NAMED(SQL_EXPRESSIONS_IN_ORDERBY),
    FERROW_NAMED(SQL_IDENTIFIER_CASE),
    FERROW_NAMED(SQL_IDENTIFIER_QUOTE_CHAR),
    FERROW_NAMED(SQL_MAX_COLUMN_NAME_LEN),
    FERROW_NAMED(SQL_MAX_CURSOR_NAME_LEN),
    FERROW_NAMED(SQL_MAX_SCHEMA_NAME_LEN),
    FERROW_NAMED(SQL_MAX_OWNER_NAME_LEN),
    FERROW_NAMED(SQL_MAX_PROCEDURE_NAME_LEN),
    FERROW_NAMED(SQL_MAX_CATALOG_NAME_LEN),
    FERROW_NAMED(SQL_MAX_QUALIFIER_NAME_LEN),
    FERROW_NAMED(SQL_MAX_TABLE_NAME_LEN),
    FERROW_NAMED(SQL_MULT_RESULT_SETS),
    FERROW_NAMED(SQL_MULTIPLE_ACTIVE_TXN),
    FERROW_NAMED(SQL_OUTER_JOINS),
    FERROW_NAMED(SQL_OWNER_TERM),
    FERROW_NAMED(SQL_SCHEMA_TERM),
    FERROW_NAMED(SQL_PROCEDURE_TERM),
    FERROW_NAMED(SQL_CATALOG_NAME_SEPARATOR),
    FERROW_NAMED(SQL_QUALIFIER_NAME_SEPARATOR),
    FERROW_NAMED(SQL_CATALOG_TERM),
    FERROW_NAMED(SQL_QUALIFIER_TERM),
    FERROW_NAMED(SQL_SCROLL_CONCURRENCY),
    FERROW_NAMED(SQL_SCROLL_OPTIONS),
    FERROW_NAMED(SQL_TABLE_TERM),
    FERROW_NAMED(SQL_TXN_CAPABLE),
    FERROW_NAMED(SQL_USER_NAME),
    FERROW_NAMED(SQL_CONVERT_FUNCTIONS),
    FERROW_NAMED(SQL_NUMERIC_FUNCTIONS),
    FERROW_NAMED(SQL_STRING_FUNCTIONS),
    FERROW_NAMED(SQL_SYSTEM_FUNCTIONS),
    FERROW_NAMED(SQL_TIMEDATE_FUNCTIONS),
    FERROW_NAMED(SQL_CONVERT_BIGINT),
    FERROW_NAMED(SQL_CONVERT_BINARY),
    FERROW_NAMED(SQL_CONVERT_BIT),
    FERROW_NAMED(SQL_CONVERT_CHAR),
    FERROW_NAMED(SQL_CONVERT_DATE),
    FERROW_NAMED(SQL_CONVERT_DECIMAL),
    FERROW_NAMED(SQL_CONVERT_DOUBLE),
    FERROW_NAMED(SQL_CONVERT_FLOAT),
    FERROW_NAMED(SQL_CONVERT_INTEGER),
    FERROW_NAMED(SQL_CONVERT_LONGVARCHAR),
    FERROW_NAMED(SQL_CONVERT_NUMERIC),
    FERROW_NAMED(SQL_CONVERT_REAL),
    FERROW_NAMED(SQL_CONVERT_SMALLINT),
    FERROW_NAMED(SQL_CONVERT_TIME),
    FERROW_NAMED(SQL_CONVERT_TIMESTAMP),
    FERROW_NAMED(SQL_CONVERT_TINYINT),
    FERROW_NAMED(SQL_CONVERT_VARBINARY),
    FERROW_NAMED(SQL_CONVERT_VARCHAR),
    FERROW_NAMED(SQL_CONVERT_LONGVARBINARY),
    FERROW_NAMED(SQL_TXN_ISOLATION_OPTION),
    FERROW_NAMED(SQL_INTEGRITY),
    FERROW_NAMED(SQL_ODBC_SQL_OPT_IEF),
    FERROW_NAMED(SQL_CORRELATION_NAME),
    FERROW_NAMED(SQL_NON_NULLABLE_COLUMNS),
    FERROW_NAMED(SQL_DRIVER_HLIB),
    FERROW_NAMED(SQL_DRIVER_ODBC_VER),
    FERROW_NAMED(SQL_LOCK_TYPES),
    FERROW_NAMED(SQL_POS_OPERATIONS),
    FERROW_NAMED(SQL_POSITIONED_STATEMENTS),
    FERROW_NAMED(SQL_GETDATA_EXTENSIONS),
    FERROW_NAMED(SQL_BOOKMARK_PERSISTENCE),
    FERROW_NAMED(SQL_STATIC_SENSITIVITY),
    FERROW_NAMED(SQL_FILE_USAGE),
    FERROW_NAMED(SQL_NULL_COLLATION),
    FERROW_NAMED(SQL_ALTER_TABLE),
    FERROW_NAMED(SQL_COLUMN_ALIAS),
    FERROW_NAMED(SQL_GROUP_BY),
    FERROW_NAMED(SQL_KEYWORDS),
    FERROW_NAMED(SQL_ORDER_BY_COLUMNS_IN_SELECT),
    FERROW_NAMED(SQL_OWNER_USAGE),
    FERROW_NAMED(SQL_SCHEMA_USAGE),
    FERROW_NAMED(SQL_CATALOG_USAGE),
    FERROW_NAMED(SQL_QUALIFIER_USAGE),
    FERROW_NAMED(SQL_QUOTED_IDENTIFIER_CASE),
    FERROW_NAMED(SQL_SPECIAL_CHARACTERS),
    FERROW_NAMED(SQL_SUBQUERIES),
    FERROW_NAMED(SQL_UNION),
    FERROW_NAMED(SQL_MAX_COLUMNS_IN_GROUP_BY),
    FERROW_NAMED(SQL_MAX_COLUMNS_IN_INDEX),
    FERROW_NAMED(SQL_MAX_COLUMNS_IN_ORDER_BY),
    FERROW_NAMED(SQL_MAX_COLUMNS_IN_SELECT),
    FERROW_NAMED(SQL_MAX_COLUMNS_IN_TABLE),
    FERROW_NAMED(SQL_MAX_INDEX_SIZE),
    FERROW_NAMED(SQL_MAX_ROW_SIZE_INCLUDES_LONG),
    FERROW_NAMED(SQL_MAX_ROW_SIZE),
    FERROW_NAMED(SQL_MAX_STATEMENT_LEN),
    FERROW_NAMED(SQL_MAX_TABLES_IN_SELECT),
    FERROW_NAMED(SQL_MAX_USER_NAME_LEN),
    FERROW_NAMED(SQL_MAX_CHAR_LITERAL_LEN),
    FERROW_NAMED(SQL_TIMEDATE_ADD_INTERVALS),
    FERROW_NAMED(SQL_TIMEDATE_DIFF_INTERVALS),
    FERROW_NAMED(SQL_NEED_LONG_DATA_LEN),
    FERROW_NAMED(SQL_MAX_BINARY_LITERAL_LEN),
    FERROW_NAMED(SQL_LIKE_ESCAPE_CLAUSE),
    FERROW_NAMED(SQL_CATALOG_LOCATION),
    FERROW_NAMED(SQL_QUALIFIER_LOCATION),
    FERROW_NAMED(SQL_OJ_CAPABILITIES),
    FERROW_NAMED(SQL_ACTIVE_ENVIRONMENTS),
    FERROW_NAMED(SQL_ALTER_DOMAIN),
    FERROW_NAMED(SQL_SQL_CONFORMANCE),
    FERROW_NAMED(SQL_DATETIME_LITERALS),
    FERROW_NAMED(SQL_BATCH_ROW_COUNT),
    FERROW_NAMED(SQL_BATCH_SUPPORT),
    FERROW_NAMED(SQL_CONVERT_WCHAR),
    FERROW_NAMED(SQL_CONVERT_INTERVAL_DAY_TIME),
    FERROW_NAMED(SQL_CONVERT_INTERVAL_YEAR_MONTH),
    FERROW_NAMED(SQL_CONVERT_WLONGVARCHAR),
    FERROW_NAMED(SQL_CONVERT_WVARCHAR),
    FERROW_NAMED(SQL_CREATE_ASSERTION),
    FERROW_NAMED(SQL_CREATE_CHARACTER_SET),
    FERROW_NAMED(SQL_CREATE_COLLATION),
    FERROW_NAMED(SQL_CREATE_DOMAIN),
    FERROW_NAMED(SQL_CREATE_SCHEMA),
    FERROW_NAMED(SQL_CREATE_TABLE),
    FERROW_NAMED(SQL_CREATE_TRANSLATION),
    FERROW_NAMED(SQL_CREATE_VIEW),
    FERROW_NAMED(SQL_DRIVER_HDESC),
    FERROW_NAMED(SQL_DROP_ASSERTION),
    FERROW_NAMED(SQL_DROP_CHARACTER_SET),
    FERROW_NAMED(SQL_DROP_COLLATION),
    FERROW_NAMED(SQL_DROP_DOMAIN),
    FERROW_NAMED(SQL_DROP_SCHEMA),
    FERROW_NAMED(SQL_DROP_TABLE),
    FERROW_NAMED(SQL_DROP_TRANSLATION),
    FERROW_NAMED(SQL_DROP_VIEW),
    FERROW_NAMED(SQL_DYNAMIC_CURSOR_ATTRIBUTES1),
    FERROW_NAMED(SQL_DYNAMIC_CURSOR_ATTRIBUTES2),
    FERROW_NAMED(SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1),
    FERROW_NAMED(SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2),
    FERROW_NAMED(SQL_INDEX_KEYWORDS),
    FERROW_NAMED(SQL_INFO_SCHEMA_VIEWS),
    FERROW_NAMED(SQL_KEYSET_CURSOR_ATTRIBUTES1),
    FERROW_NAMED(SQL_KEYSET_CURSOR_ATTRIBUTES2),
    FERROW_NAMED(SQL_ODBC_INTERFACE_CONFORMANCE),
    FERROW_NAMED(SQL_PARAM_ARRAY_ROW_COUNTS),
    FERROW_NAMED(SQL_PARAM_ARRAY_SELECTS),
    FERROW_NAMED(SQL_SQL92_DATETIME_FUNCTIONS),
    FERROW_NAMED(SQL_SQL92_FOREIGN_KEY_DELETE_RULE),
    FERROW_NAMED(SQL_SQL92_FOREIGN_KEY_UPDATE_RULE),
    FERROW_NAMED(SQL_SQL92_GRANT),
    FERROW_NAMED(SQL_SQL92_NUMERIC_VALUE_FUNCTIONS),
    FERROW_NAMED(SQL_SQL92_PREDICATES),
    FERROW_NAMED(SQL_SQL92_RELATIONAL_JOIN_OPERATORS),
    FERROW_NAMED(SQL_SQL92_REVOKE),
    FERROW_NAMED(SQL_SQL92_ROW_VALUE_CONSTRUCTOR),
    FERROW_NAMED(SQL_SQL92_STRING_FUNCTIONS),
    FERROW_NAMED(SQL_SQL92_VALUE_EXPRESSIONS),
    FERROW_NAMED(SQL_STANDARD_CLI_CONFORMANCE),
    FERROW_NAMED(SQL_STATIC_CURSOR_ATTRIBUTES1),
    FERROW_NAMED(SQL_STATIC_CURSOR_ATTRIBUTES2),
    FERROW_NAMED(SQL_AGGREGATE_FUNCTIONS),
    FERROW_NAMED(SQL_DDL_INDEX),
    FERROW_NAMED(SQL_DM_VER),
    FERROW_NAMED(SQL_INSERT_STATEMENT),
    FERROW_NAMED(SQL_CONVERT_GUID),
    FERROW_NAMED(SQL_XOPEN_CLI_YEAR),
    FERROW_NAMED(SQL_CURSOR_SENSITIVITY),
    FERROW_NAMED(SQL_DESCRIBE_PARAMETER),
    FERROW_NAMED(SQL_CATALOG_NAME),
    FERROW_NAMED(SQL_COLLATION_SEQ),
    FERROW_NAMED(SQL_MAX_IDENTIFIER_LEN),
    FERROW_NAMED(SQL_ASYNC_MODE),
    FERROW_NAMED(SQL_MAX_ASYNC_CONCURRENT_STATEMENTS),
    FERROW_NAMED(SQL_ASYNC_DBC_FUNCTIONS),
    FERROW_NAMED(SQL_DRIVER_AWARE_POOLING_SUPPORTED),
    FERROW_NAMED(SQL_ASYNC_NOTIFICATION),
};

const NamedNumber<int32_t> CONN_ATTR_NAMES[] = {
    FERROW_NAMED(SQL_ATTR_QUERY_TIMEOUT),
    FERROW_NAMED(SQL_ATTR_MAX_ROWS),
    FERROW_NAMED(SQL_ATTR_ASYNC_ENABLE),
    FERROW_NAMED(SQL_ATTR_ACCESS_MODE),
    FERROW_NAMED(SQL_ATTR_AUTOCOMMIT),
    FERROW_NAMED(SQL_ATTR_LOGIN_TIMEOUT),
    FERROW_NAMED(SQL_ATTR_TRANSLATE_LIB),
    FERROW_NAMED(SQL_ATTR_TRANSLATE_OPTION),
    FERROW_NAMED(SQL_ATTR_TXN_ISOLATION),
    FERROW_NAMED(SQL_ATTR_CURRENT_CATALOG),
    FERROW_NAMED(SQL_ATTR_QUIET_MODE),
    FERROW_NAMED(SQL_ATTR_PACKET_SIZE),
    FERROW_NAMED(SQL_ATTR_CONNECTION_TIMEOUT),
    FERROW_NAMED(SQL_ATTR_DISCONNECT_BEHAVIOR),
    FERROW_NAMED(SQL_ATTR_ANSI_APP),
    FERROW_NAMED(SQL_ATTR_RESET_CONNECTION),
    FERROW_NAMED(SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE),
    FERROW_NAMED(SQL_ATTR_ENLIST_IN_DTC),
    FERROW_NAMED(SQL_ATTR_ENLIST_IN_XA),
    FERROW_NAMED(SQL_ATTR_CONNECTION_DEAD),
    FERROW_NAMED(SQL_ATTR_AUTO_IPD),
    FERROW_NAMED(SQL_ATTR_METADATA_ID),
};

#undef FERROW_NAMED

const std::map<uint16_t, const char*> s_infoTypeStrings = BuildNames(INFO_TYPE_NAMES);
const std::map<int32_t, const char*> s_connAttrStrings = BuildNames(CONN_ATTR_NAMES);

template <class Key>
const char* FindName(const std::map<Key, const char*>& in_names, Key in_number, const char* in_unknown)
{
    const auto found = in_names.find(in_number);
    return (in_names.end() == found) ? in_unknown : found->second;
}

/// The "Name (number)" detail line of an entry: traced at level 3 and
/// logged at information level.
template <class Number>
void LogDetail(Support::ILogger* in_log, const char* in_function, const char* in_format, const char* in_name,
               Number in_number)
{
    TAVRO_TRACE(3, in_format, in_name, in_number);
    if ((nullptr != in_log) && (in_log->GetLogLevel() >= Support::LOG_INFO))
    {
        in_log->LogInfo(LOG_NAMESPACE, LOG_CLASS, in_function, in_format, in_name, in_number);
    }
}

void SendStep(const char* in_message)
{
    if (nullptr != in_message)
    {
        Support::StepUtilities::SendStepMessage(in_message);
    }
}

/// The connection lock, unless the entry does without it.
class EntryLockHolder
{
public:
    EntryLockHolder(Support::CriticalSection& io_lock, bool in_takes) : m_lock(in_takes ? &io_lock : nullptr)
    {
        if (nullptr != m_lock)
        {
            m_lock->Enter();
        }
    }

    ~EntryLockHolder()
    {
        if (nullptr != m_lock)
        {
            m_lock->Leave();
        }
    }

    EntryLockHolder(const EntryLockHolder&) = delete;
    EntryLockHolder& operator=(const EntryLockHolder&) = delete;

private:
    Support::CriticalSection* m_lock;
};

/// A section during which a cancel reaches the data store.
class CancelableConnectionSection
{
public:
    CancelableConnectionSection(Connection& io_connection, bool in_clearsPendingCancel) : m_connection(io_connection)
    {
        m_connection.EnterCancelableFunction(in_clearsPendingCancel);
    }

    ~CancelableConnectionSection() { m_connection.LeaveCancelableFunction(); }

    CancelableConnectionSection(const CancelableConnectionSection&) = delete;
    CancelableConnectionSection& operator=(const CancelableConnectionSection&) = delete;

private:
    Connection& m_connection;
};

enum class EntryLock
{
    ALWAYS,
    UNLESS_INCREASED_CONCURRENCY
};

enum class EntrySection
{
    NON_CANCELABLE,
    CANCELABLE,
    // Executions leave a cancel delivered before them pending.
    CANCELABLE_KEEP_PENDING
};

enum class ResultForm
{
    // The state's code, SQL_SUCCESS raised to SQL_SUCCESS_WITH_INFO by a
    // warning.
    STATE_CODE,
    // SQL_SUCCESS, or SQL_SUCCESS_WITH_INFO after a warning.
    SUCCESS_OR_WARNING,
    SUCCESS
};

enum class StepRelease
{
    NONE,
    NORMAL_PATH,
    EVERY_PATH,
    AFTER_SECTION
};

enum class EntryHandlers
{
    ALL,
    // An attribute without a value answers SQL_NO_DATA.
    ALL_AND_NO_DATA,
    // Information requests: no entry record, diagnostics cleared before the
    // handlers, and only errors handled.
    ERRORS_ONLY,
    // A call tried again after waiting for another thread: the records its
    // first try cleared stay cleared, and those posted meanwhile (a release's
    // refusal the driver manager has yet to read) stay.
    ALL_KEEPING_RECORDS
};

} // namespace

struct ConnectionEntry
{
    const char* m_name;
    EntryLock m_lock;
    EntrySection m_section;
    ResultForm m_form;
    StepRelease m_steps;
    const char* m_getLockStep;
    const char* m_freeLockStep;
    EntryHandlers m_handlers;
};

namespace {

#define FERROW_STEPS(name) "GetConnectionLock_" name, "FreeConnectionLock_" name

const ConnectionEntry ALLOC_HANDLE{"SQLAllocHandle",
                                   EntryLock::UNLESS_INCREASED_CONCURRENCY,
                                   EntrySection::NON_CANCELABLE,
                                   ResultForm::STATE_CODE,
                                   StepRelease::NORMAL_PATH,
                                   FERROW_STEPS("SQLAllocHandle"),
                                   EntryHandlers::ALL};
const ConnectionEntry BROWSE_CONNECT{"SQLBrowseConnectW",
                                     EntryLock::ALWAYS,
                                     EntrySection::CANCELABLE,
                                     ResultForm::STATE_CODE,
                                     StepRelease::NONE,
                                     nullptr,
                                     nullptr,
                                     EntryHandlers::ALL};
const ConnectionEntry CONNECT{
    "SQLConnectW", EntryLock::ALWAYS, EntrySection::CANCELABLE, ResultForm::STATE_CODE, StepRelease::NONE,
    nullptr,       nullptr,           EntryHandlers::ALL};
const ConnectionEntry DISCONNECT{
    "SQLDisconnect", EntryLock::ALWAYS, EntrySection::CANCELABLE, ResultForm::STATE_CODE, StepRelease::NONE,
    nullptr,         nullptr,           EntryHandlers::ALL};
const ConnectionEntry DISCONNECT_AGAIN{
    "SQLDisconnect", EntryLock::ALWAYS, EntrySection::CANCELABLE, ResultForm::STATE_CODE, StepRelease::NONE,
    nullptr,         nullptr,           EntryHandlers::ALL_KEEPING_RECORDS};
const ConnectionEntry DRIVER_CONNECT{"SQLDriverConnectW",
                                     EntryLock::ALWAYS,
                                     EntrySection::CANCELABLE,
                                     ResultForm::STATE_CODE,
                                     StepRelease::NONE,
                                     nullptr,
                                     nullptr,
                                     EntryHandlers::ALL};
const ConnectionEntry END_TRAN{
    "SQLEndTran", EntryLock::ALWAYS, EntrySection::CANCELABLE, ResultForm::STATE_CODE, StepRelease::NONE,
    nullptr,      nullptr,           EntryHandlers::ALL};
const ConnectionEntry EXECUTE{"SQLExecute",           EntryLock::ALWAYS,          EntrySection::CANCELABLE_KEEP_PENDING,
                              ResultForm::STATE_CODE, StepRelease::AFTER_SECTION, FERROW_STEPS("SQLExecute"),
                              EntryHandlers::ALL};
const ConnectionEntry EXEC_DIRECT{
    "SQLExecDirectW",       EntryLock::ALWAYS,          EntrySection::CANCELABLE_KEEP_PENDING,
    ResultForm::STATE_CODE, StepRelease::AFTER_SECTION, FERROW_STEPS("SQLExecDirect"),
    EntryHandlers::ALL};
const ConnectionEntry FREE_HANDLE{"SQLFreeHandle",
                                  EntryLock::UNLESS_INCREASED_CONCURRENCY,
                                  EntrySection::NON_CANCELABLE,
                                  ResultForm::SUCCESS,
                                  StepRelease::NORMAL_PATH,
                                  FERROW_STEPS("SQLFreeHandle"),
                                  EntryHandlers::ALL};
const ConnectionEntry GET_CONNECT_ATTR{"SQLGetConnectAttr",
                                       EntryLock::ALWAYS,
                                       EntrySection::NON_CANCELABLE,
                                       ResultForm::SUCCESS_OR_WARNING,
                                       StepRelease::NONE,
                                       nullptr,
                                       nullptr,
                                       EntryHandlers::ALL_AND_NO_DATA};
const ConnectionEntry GET_INFO{
    "SQLGetInfoW", EntryLock::ALWAYS, EntrySection::NON_CANCELABLE, ResultForm::SUCCESS_OR_WARNING, StepRelease::NONE,
    nullptr,       nullptr,           EntryHandlers::ERRORS_ONLY};
const ConnectionEntry NATIVE_SQL{"SQLNativeSqlW",
                                 EntryLock::ALWAYS,
                                 EntrySection::NON_CANCELABLE,
                                 ResultForm::SUCCESS_OR_WARNING,
                                 StepRelease::NONE,
                                 nullptr,
                                 nullptr,
                                 EntryHandlers::ALL};
const ConnectionEntry SET_CONNECT_ATTR{"SQLSetConnectAttr",
                                       EntryLock::ALWAYS,
                                       EntrySection::CANCELABLE,
                                       ResultForm::SUCCESS_OR_WARNING,
                                       StepRelease::NONE,
                                       nullptr,
                                       nullptr,
                                       EntryHandlers::ALL};
const ConnectionEntry GET_FUNCTIONS{"SQLGetFunctions",
                                    EntryLock::ALWAYS,
                                    EntrySection::NON_CANCELABLE,
                                    ResultForm::STATE_CODE,
                                    StepRelease::NONE,
                                    nullptr,
                                    nullptr,
                                    EntryHandlers::ALL};
const ConnectionEntry EXECUTE_CATALOG_FUNCTION{"ExecuteCatalogFunction", EntryLock::ALWAYS,
                                               EntrySection::CANCELABLE, ResultForm::STATE_CODE,
                                               StepRelease::EVERY_PATH,  FERROW_STEPS("ExecuteCatalogFunction"),
                                               EntryHandlers::ALL};

#undef FERROW_STEPS

} // namespace

const char* Connection::GetInfoTypeName(uint16_t in_infoType)
{
    return FindName(s_infoTypeStrings, in_infoType, "Unknown InfoType");
}

const char* Connection::GetConnAttrName(int32_t in_attribute)
{
    return FindName(s_connAttrStrings, in_attribute, "Unknown Attribute");
}

std::string Connection::GetParameterString(const std::vector<Support::Variant>& in_arguments)
{
    std::string text;
    for (size_t i = 0; i < in_arguments.size(); ++i)
    {
        if (0 != i)
        {
            text += ", ";
        }
        const Support::Variant& argument = in_arguments[i];
        if (argument.GetWStringValue().IsNull())
        {
            text += "NULL";
            continue;
        }
        const bool isText = (Support::Variant::TYPE_WSTRING == argument.GetValueType()) ||
                            (Support::Variant::TYPE_STRING == argument.GetValueType());
        if (isText)
        {
            text += '"';
        }
        for (const char byte : argument.GetWStringValue().GetAsUTF8())
        {
            if ('\0' == byte)
            {
                text += "\\0";
            }
            else
            {
                text += byte;
            }
        }
        if (isText)
        {
            text += '"';
        }
    }
    return text;
}

template <class Work>
int16_t Connection::RunEntry(const ConnectionEntry& in_entry, Work in_work)
{
    return RunEntryFor(m_diagManager, in_entry, in_work);
}

template <class Work>
int16_t Connection::RunEntryFor(DiagManager& io_diagnostics, const ConnectionEntry& in_entry, Work in_work)
{
    // Read once: the release at the end follows the same reading.
    const bool takesLock = (EntryLock::ALWAYS == in_entry.m_lock) || !Driver::s_allowIncreasedStmtConc;
    EntryLockHolder lock(m_connectionLock, takesLock);
    SendStep(in_entry.m_getLockStep);
    int16_t result = SQL_ERROR;
    {
        std::optional<NonCancelableConnectionSection> nonCancelable;
        std::optional<CancelableConnectionSection> cancelable;
        if (EntrySection::NON_CANCELABLE == in_entry.m_section)
        {
            nonCancelable.emplace(*this);
        }
        else
        {
            cancelable.emplace(*this, EntrySection::CANCELABLE == in_entry.m_section);
        }
        bool isNormalPath = false;
        result = RunHandled(io_diagnostics, in_entry, in_work, isNormalPath);
        if ((StepRelease::EVERY_PATH == in_entry.m_steps) ||
            ((StepRelease::NORMAL_PATH == in_entry.m_steps) && isNormalPath))
        {
            SendStep(in_entry.m_freeLockStep);
        }
    }
    if (StepRelease::AFTER_SECTION == in_entry.m_steps)
    {
        SendStep(in_entry.m_freeLockStep);
    }
    return result;
}

template <class Work>
int16_t Connection::RunHandled(DiagManager& io_diagnostics, const ConnectionEntry& in_entry, Work& in_work,
                               bool& out_isNormalPath)
{
    const bool isInformation = (EntryHandlers::ERRORS_ONLY == in_entry.m_handlers);
    if (isInformation)
    {
        io_diagnostics.Clear();
    }
    try
    {
        if (!isInformation)
        {
            if (tavro_trace_on())
            {
                tavro_trace(4, in_entry.m_name, TRACE_FILE, __LINE__, "Entering function");
            }
            LogFunctionEntrance(m_log, LOG_CLASS, in_entry.m_name);
            if (EntryHandlers::ALL_KEEPING_RECORDS != in_entry.m_handlers)
            {
                io_diagnostics.Clear();
            }
        }
        const int16_t code = in_work();
        int16_t result = SQL_SUCCESS;
        switch (in_entry.m_form)
        {
        case ResultForm::STATE_CODE:
            result = ((SQL_SUCCESS == code) && io_diagnostics.HasWarning()) ? SQL_SUCCESS_WITH_INFO : code;
            break;
        case ResultForm::SUCCESS_OR_WARNING:
            result = io_diagnostics.HasWarning() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
            break;
        case ResultForm::SUCCESS:
            break;
        }
        out_isNormalPath = true;
        return result;
    }
    catch (NoDataException& e)
    {
        if (EntryHandlers::ALL_AND_NO_DATA == in_entry.m_handlers)
        {
            return SQL_NO_DATA;
        }
        ReportError(io_diagnostics, e, in_entry.m_name);
    }
    catch (ErrorException& e)
    {
        ReportError(io_diagnostics, e, in_entry.m_name);
    }
    catch (...)
    {
        if (isInformation)
        {
            throw;
        }
        return ReportCurrentException(io_diagnostics, in_entry.m_name);
    }
    return SQL_ERROR;
}

void Connection::ReportError(DiagManager& io_diagnostics, ErrorException& in_error, const char* in_function) noexcept
{
    try
    {
        io_diagnostics.PostError(in_error);
        if (tavro_trace_on())
        {
            Support::Impl::TraceError(in_function, TRACE_FILE, __LINE__, in_error);
        }
        if ((nullptr != m_log) && (m_log->GetLogLevel() >= Support::LOG_ERROR))
        {
            m_log->LogError(LOG_NAMESPACE, LOG_CLASS, in_function, in_error);
        }
    }
    catch (...)
    {
        // The caller answers SQL_ERROR in any case; a report that cannot be
        // made is dropped.
    }
}

int16_t Connection::ReportCurrentException(const char* in_function) noexcept
{
    return ReportCurrentException(m_diagManager, in_function);
}

int16_t Connection::ReportCurrentException(DiagManager& io_diagnostics, const char* in_function) noexcept
{
    try
    {
        try
        {
            throw;
        }
        catch (ErrorException& e)
        {
            ReportError(io_diagnostics, e, in_function);
        }
        catch (const std::bad_alloc&)
        {
            ErrorException error(Support::DIAG_MEM_ALLOC_ERR, Support::ODBC_ERROR, tavro_wstring(L"MemAllocErr"));
            ReportError(io_diagnostics, error, in_function);
        }
        catch (...)
        {
            ErrorException error(Support::DIAG_GENERAL_ERROR,
                                 QEN_LOCALIZABLE_DIAG1(Support::ODBC_ERROR, tavro_wstring(L"GenErr1"),
                                                       ErrorException::GetCurrentExceptionLocalizableDiagnostic()));
            ReportError(io_diagnostics, error, in_function);
        }
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, in_function)
    return SQL_ERROR;
}

void Connection::FinishConnectCall(int16_t in_result, bool in_isBrowse, bool in_setsLocale)
{
    if (in_isBrowse && (SQL_NEED_DATA == in_result))
    {
        m_stateManager.NotifyNeedData();
    }
    if ((SQL_SUCCESS == in_result) || (SQL_SUCCESS_WITH_INFO == in_result))
    {
        ApplyDelayedAutocommitSetting();
        m_stateManager.NotifyConnected();
    }
    const Support::AttributeData* autocommit = m_attributes->GetAttribute(SQL_ATTR_AUTOCOMMIT);
    m_transactionManager.SetAutoCommitEnabled((nullptr == autocommit) ||
                                              (SQL_AUTOCOMMIT_ON == autocommit->GetUInt32Value()));
    SetDataSourceName();
    if (in_setsLocale)
    {
        SetConnectionLocale();
    }
    const Support::AttributeData* encoding = m_dsiConnection->GetProperty(DSI::DSI_CONN_APP_CHAR_ENCODING);
    if (nullptr != encoding)
    {
        m_appCharEncoding = encoding->GetInt16Value();
    }
}

int16_t Connection::SQLAllocHandle(int16_t in_handleType, void* in_inputHandle, void** out_handle)
{
    return RunEntry(ALLOC_HANDLE, [&]() {
        return GetCurrentState()->SQLAllocHandle(*this, in_handleType, in_inputHandle, out_handle);
    });
}

int16_t Connection::SQLBrowseConnectW(void* in_connectionString, int16_t in_length, void* out_connectionString,
                                      int16_t in_bufferLength, int16_t* out_length)
{
    return RunEntry(BROWSE_CONNECT, [&]() {
        const int16_t result = GetCurrentState()->SQLBrowseConnectW(*this, in_connectionString, in_length,
                                                                    out_connectionString, in_bufferLength, out_length);
        FinishConnectCall(result, true, false);
        return result;
    });
}

int16_t Connection::SQLConnectW(void* in_serverName, int16_t in_serverNameLength, void* in_userName,
                                int16_t in_userNameLength, void* in_authentication, int16_t in_authenticationLength)
{
    return RunEntry(CONNECT, [&]() {
        const int16_t result =
            GetCurrentState()->SQLConnectW(*this, in_serverName, in_serverNameLength, in_userName, in_userNameLength,
                                           in_authentication, in_authenticationLength);
        FinishConnectCall(result, false, true);
        return result;
    });
}

int16_t Connection::SQLDriverConnectW(void* in_windowHandle, void* in_connectionString, int16_t in_length,
                                      void* out_connectionString, int16_t in_bufferLength, int16_t* out_length,
                                      uint16_t in_driverCompletion)
{
    return RunEntry(DRIVER_CONNECT, [&]() {
        const int16_t result = GetCurrentState()->SQLDriverConnectW(*this, in_windowHandle, in_connectionString,
                                                                    in_length, out_connectionString, in_bufferLength,
                                                                    out_length, in_driverCompletion);
        FinishConnectCall(result, false, false);
        return result;
    });
}

int16_t Connection::SQLDisconnect()
{
    // Calls other threads make on the statements end before the statements
    // go. They are waited for without the connection's lock, which some of
    // them take; a disconnect that keeps meeting new ones gives up.
    constexpr int ATTEMPTS = 100;
    for (int attempt = 1;; ++attempt)
    {
        CallCount* busy = nullptr;
        const int16_t result = DisconnectOnce(1 == attempt, attempt == ATTEMPTS, busy);
        if (nullptr == busy)
        {
            return result;
        }
        busy->WaitUntilNoCalls();
    }
}

int16_t Connection::DisconnectOnce(bool in_isFirstAttempt, bool in_isLastAttempt, CallCount*& out_busy)
{
    return RunEntry(in_isFirstAttempt ? DISCONNECT : DISCONNECT_AGAIN, [&]() -> int16_t {
        // Deleting the statements would pull them from under a task that a
        // pool thread may still be running.
        if (HasStatementWithTask())
        {
            TAVROTHROW(ErrorException(Support::DIAG_FUNC_SQNCE_ERR, Support::ODBC_ERROR, tavro_wstring(L"FuncSeqErr")));
        }
        // Nor may they go from under a call another thread makes on one of
        // them: no new one begins once they are closed.
        ClosedCalls closed;
        if (!TryCloseChildCalls(closed, false))
        {
            if (in_isLastAttempt)
            {
                TAVROTHROW(
                    ErrorException(Support::DIAG_FUNC_SQNCE_ERR, Support::ODBC_ERROR, tavro_wstring(L"FuncSeqErr")));
            }
            out_busy = closed.GetBusy();
            return static_cast<int16_t>(SQL_SUCCESS);
        }
        if (m_transactionManager.GetTransactionInProgress())
        {
            if (!m_transactionManager.IsInSuspendedState())
            {
                ErrorException outstanding(Support::DIAG_INVALID_TRANSACTION_STATE, Support::ODBC_ERROR,
                                           tavro_wstring(L"OutstandingTransDuringDisconn"));
                m_diagManager.PostError(outstanding);
                return SQL_ERROR;
            }
            TAVRO_TRACE(2, "Allowing disconnect because connection is in suspended state");
            try
            {
                if ((nullptr != m_log) && (m_log->GetLogLevel() >= Support::LOG_WARNING))
                {
                    m_log->LogWarning(LOG_NAMESPACE, LOG_CLASS, "SQLDisconnect",
                                      "Allowing disconnect because connection is in suspended state");
                }
            }
            EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, "SQLDisconnect")
            m_transactionManager.SetTransactionInProgress(false);
            m_transactionManager.SetAutoCommitEnabled(true);
        }
        if (m_transactionManager.GetAutoCommitEnabled())
        {
            CloseOpenCursors();
        }
        const int16_t result = GetCurrentState()->SQLDisconnect(*this);
        closed.Keep();
        m_stateManager.NotifyDisconnected();
        return result;
    });
}

int16_t Connection::SQLEndTran(int16_t in_handleType, int16_t in_completionType)
{
    return RunEntry(END_TRAN, [&]() {
        if (!m_transactionManager.GetTransactionInProgress())
        {
            return static_cast<int16_t>(SQL_SUCCESS);
        }
        int16_t result = SQL_ERROR;
        try
        {
            result = GetCurrentState()->SQLEndTran(*this, in_handleType, in_completionType);
        }
        catch (...)
        {
            m_transactionManager.OnSQLEndTranError();
            throw;
        }
        m_transactionManager.OnSQLEndTranSuccess();
        return result;
    });
}

int16_t Connection::SQLExecute(Statement* in_statement)
{
    return RunEntryFor(in_statement->GetDiagManager(), EXECUTE,
                       [&]() { return GetCurrentState()->SQLExecute(*this, *in_statement); });
}

int16_t Connection::SQLExecDirectW(Statement* in_statement, void* in_text, int32_t in_length)
{
    return RunEntryFor(in_statement->GetDiagManager(), EXEC_DIRECT, [&]() {
        return GetCurrentState()->SQLExecDirectW(*this, *in_statement, in_text, in_length);
    });
}

DiagManager& Connection::DiagnosticsOfReleased(int16_t in_handleType, void* in_handle)
{
    Driver* driver = Driver::GetDriver();
    if (SQL_HANDLE_STMT == in_handleType)
    {
        Statement* statement = driver->GetStatementHandleMap().MapStatementHandle(in_handle);
        return (nullptr == statement) ? m_diagManager : statement->GetDiagManager();
    }
    if (SQL_HANDLE_DESC == in_handleType)
    {
        AppDescriptor* descriptor = driver->GetAppDescriptor(in_handle);
        return (nullptr == descriptor) ? m_diagManager : descriptor->GetDiagManager();
    }
    return m_diagManager;
}

int16_t Connection::SQLFreeHandle(int16_t in_handleType, void* in_handle)
{
    return RunEntryFor(DiagnosticsOfReleased(in_handleType, in_handle), FREE_HANDLE, [&]() {
        GetCurrentState()->SQLFreeHandle(*this, in_handleType, in_handle);
        return static_cast<int16_t>(SQL_SUCCESS);
    });
}

int16_t Connection::SQLGetConnectAttr(int32_t in_attribute, void* out_value, int32_t in_bufferLength,
                                      int32_t* out_length)
{
    return RunEntry(GET_CONNECT_ATTR, [&]() {
        LogDetail(m_log, "SQLGetConnectAttr", "Attribute: %s (%d)", GetConnAttrName(in_attribute), in_attribute);
        GetCurrentState()->SQLGetConnectAttr(*this, in_attribute, out_value, in_bufferLength, out_length);
        return static_cast<int16_t>(SQL_SUCCESS);
    });
}

int16_t Connection::SQLGetInfoW(uint16_t in_infoType, void* out_value, int16_t in_bufferLength, int16_t* out_length)
{
    return RunEntry(GET_INFO, [&]() {
        LogDetail(m_log, "SQLGetInfoW", "InfoType: %s (%u)", GetInfoTypeName(in_infoType),
                  static_cast<unsigned>(in_infoType));
        GetCurrentState()->SQLGetInfoW(*this, in_infoType, out_value, in_bufferLength, out_length);
        return static_cast<int16_t>(SQL_SUCCESS);
    });
}

int16_t Connection::SQLNativeSqlW(void* in_text, int32_t in_length, void* out_text, int32_t in_bufferLength,
                                  int32_t* out_length)
{
    return RunEntry(NATIVE_SQL, [&]() {
        GetCurrentState()->SQLNativeSqlW(*this, in_text, in_length, out_text, in_bufferLength, out_length);
        return static_cast<int16_t>(SQL_SUCCESS);
    });
}

int16_t Connection::SQLSetConnectAttr(int32_t in_attribute, void* in_value, int32_t in_length)
{
    return RunEntry(SET_CONNECT_ATTR, [&]() {
        LogDetail(m_log, "SQLSetConnectAttr", "Attribute: %s (%d)", GetConnAttrName(in_attribute), in_attribute);
        uint32_t inAsync = 0;
        uint32_t inNeedData = 0;
        GetChildStatementCounts(inAsync, inNeedData);
        if ((0 != inAsync) || (0 != inNeedData))
        {
            const char* const text = "Cannot set an attribute, since %u child statements are running "
                                     "asynchronously, and %u child statements are in a NEED DATA state.";
            try
            {
                if (tavro_trace_on())
                {
                    Support::Impl::TraceError("SQLSetConnectAttr", TRACE_FILE, __LINE__, text, inAsync, inNeedData);
                }
                if ((nullptr != m_log) && (m_log->GetLogLevel() >= Support::LOG_ERROR))
                {
                    m_log->LogError(LOG_NAMESPACE, LOG_CLASS, "SQLSetConnectAttr", text, inAsync, inNeedData);
                }
            }
            EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, "SQLSetConnectAttr")
            TAVROTHROW(ErrorException(Support::DIAG_FUNC_SQNCE_ERR, Support::ODBC_ERROR, tavro_wstring(L"FuncSeqErr")));
        }
        GetCurrentState()->SQLSetConnectAttr(*this, in_attribute, in_value, in_length);
        return static_cast<int16_t>(SQL_SUCCESS);
    });
}

int16_t Connection::SQLGetFunctions(uint16_t in_functionId, uint16_t* out_supported)
{
    return RunEntry(GET_FUNCTIONS,
                    [&]() { return GetCurrentState()->SQLGetFunctions(*this, in_functionId, out_supported); });
}

int16_t Connection::ExecuteCatalogFunction(Statement* in_statement, CatalogFunctionId in_function,
                                           const std::vector<Support::Variant>& in_arguments)
{
    return RunEntryFor(in_statement->GetDiagManager(), EXECUTE_CATALOG_FUNCTION, [&]() {
        const char* name = CatalogFunctionInfo::GetInstance().GetString(in_function);
        if (tavro_trace_on())
        {
            TAVRO_TRACE(3, "%s(%s)", name, GetParameterString(in_arguments).c_str());
        }
        if ((nullptr != m_log) && (m_log->GetLogLevel() >= Support::LOG_INFO))
        {
            m_log->LogInfo(LOG_NAMESPACE, LOG_CLASS, "ExecuteCatalogFunction", "%s(%s)", name,
                           GetParameterString(in_arguments).c_str());
        }
        return GetCurrentState()->ExecuteCatalogFunction(*this, *in_statement, in_function, in_arguments);
    });
}

} // namespace ODBC
} // namespace Tavro
