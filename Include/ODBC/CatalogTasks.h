// The task classes of the catalog functions. Each converts the application's
// names into text of its own when it is made (so that a run on the pool never
// reads the application's buffers), then hands the catalog function and its
// arguments to the statement's connection. The text-taking classes are
// templates on the wide flag: true for the export whose name ends in W, false
// for the 8-bit one, which reads the connection's application encoding.
#pragma once

#include "ODBC/ArgumentsTask.h"
#include "ODBC/AsyncConfig.h"
#include "ODBC/CatalogFunctionId.h"
#include "ODBC/StatementTask.h"
#include "Support/Variant.h"
#include "Support/tavro_wstring.h"

#include <sql.h>
#include <sqlext.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace Tavro {
namespace ODBC {

class Statement;

/// One name argument as the export received it: the application's text and
/// its length (characters of the wide form, bytes of the 8-bit one, 0 or
/// SQL_NTS). A null pointer stands for no name, distinct from an empty one.
template <bool TWide>
struct CatalogText
{
    using Char = std::conditional_t<TWide, SQLWCHAR, SQLCHAR>;

    const Char* m_text;
    int16_t m_length;
};

namespace CatalogTaskText {

/// The name as text: null for a null pointer, empty for length 0. A
/// negative length other than SQL_NTS is refused (HY090) before anything
/// is read.
Support::tavro_wstring ConvertWide(const void* in_text, int16_t in_length);
Support::tavro_wstring ConvertNarrow(const void* in_text, int16_t in_length, int32_t in_encoding);

/// The application encoding of the statement's connection.
int32_t ApplicationEncoding(Statement& in_statement);

} // namespace CatalogTaskText

/// The names of a catalog function without numbers, in the order of its
/// arguments.
template <bool TWide, size_t TCount>
struct CatalogNames
{
    CatalogText<TWide> m_names[TCount];

    std::array<const CatalogText<TWide>*, TCount> Texts() const
    {
        std::array<const CatalogText<TWide>*, TCount> texts{};
        for (size_t i = 0; i < TCount; ++i)
        {
            texts[i] = &m_names[i];
        }
        return texts;
    }
};

/// What the catalog tasks share: the copy of the arguments, their names as
/// text, and the calls of the worker.
///
/// TTask provides FUNCTION_ID, ASYNC_SLOT, TASK_NAME and
///   static constexpr WORKER: SQLRETURN (*)(Statement&, const TaskParameters&, const CachedParameters&)
/// TArguments provides Texts(), the name arguments in order.
template <class TTask, bool TWide, class TArguments, size_t TTexts>
class CatalogTask : public StatementTask<TTask>
{
public:
    using TaskParameters = TArguments;
    using CachedParameters = std::array<Support::tavro_wstring, TTexts>;

    CatalogTask(Statement& io_statement, const TaskParameters& in_parameters)
        : StatementTask<TTask>(io_statement), m_parameters(in_parameters)
    {
        CacheParameters(io_statement, m_parameters, m_cached);
    }

    /// The whole call on the calling thread, with names converted for it
    /// alone.
    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters)
    {
        CachedParameters cached;
        CacheParameters(io_statement, in_parameters, cached);
        return TTask::WORKER(io_statement, in_parameters, cached);
    }

    int16_t RunWork() { return TTask::WORKER(this->m_handleObject, m_parameters, m_cached); }

    static void CacheParameters(Statement& in_statement, const TaskParameters& in_parameters,
                                CachedParameters& out_cached)
    {
        const auto texts = in_parameters.Texts();
        static_assert(std::tuple_size<decltype(texts)>::value == TTexts, "one text per name argument");
        // Read once, as the conversion runs.
        const int32_t encoding = TWide ? 0 : CatalogTaskText::ApplicationEncoding(in_statement);
        for (size_t i = 0; i < TTexts; ++i)
        {
            out_cached[i] = TWide ? CatalogTaskText::ConvertWide(texts[i]->m_text, texts[i]->m_length)
                                  : CatalogTaskText::ConvertNarrow(texts[i]->m_text, texts[i]->m_length, encoding);
        }
    }

private:
    const TaskParameters m_parameters;
    CachedParameters m_cached;
};

namespace CatalogTaskWork {

/// The catalog first (through the null-catalog rule), then the other names
/// as they are.
void AppendNames(CatalogFunctionId in_function, Statement& io_statement, const Support::tavro_wstring* in_names,
                 size_t in_count, bool in_isPattern, std::vector<Support::Variant>& io_arguments);

/// The connection's catalog function on the statement.
SQLRETURN Execute(Statement& io_statement, CatalogFunctionId in_function,
                  const std::vector<Support::Variant>& in_arguments);

/// Catalog, schema and name(s) of a function that takes only names.
template <size_t TCount>
SQLRETURN ExecuteNames(CatalogFunctionId in_function, Statement& io_statement,
                       const std::array<Support::tavro_wstring, TCount>& in_names)
{
    std::vector<Support::Variant> arguments;
    arguments.reserve(TCount);
    AppendNames(in_function, io_statement, in_names.data(), TCount, false, arguments);
    return Execute(io_statement, in_function, arguments);
}

} // namespace CatalogTaskWork

// A catalog task whose arguments are its names only, every one after the
// catalog passed as given.
#define FERROW_NAMES_CATALOG_TASK(TaskClass, Worker, FunctionId, Slot, Function, Count)                           \
    template <bool TWide>                                                                                         \
    class TaskClass : public CatalogTask<TaskClass<TWide>, TWide, CatalogNames<TWide, Count>, Count>              \
    {                                                                                                             \
    public:                                                                                                       \
        using Base = CatalogTask<TaskClass<TWide>, TWide, CatalogNames<TWide, Count>, Count>;                     \
        using typename Base::CachedParameters;                                                                    \
        using typename Base::TaskParameters;                                                                      \
        static constexpr uint16_t FUNCTION_ID = FunctionId;                                                       \
        static constexpr int ASYNC_SLOT = Slot;                                                                   \
        static constexpr const char* TASK_NAME = #TaskClass;                                                      \
                                                                                                                  \
        using Base::Base;                                                                                         \
                                                                                                                  \
        static SQLRETURN Worker(Statement& io_statement, const TaskParameters&, const CachedParameters& in_names) \
        {                                                                                                         \
            return CatalogTaskWork::ExecuteNames(Function, io_statement, in_names);                               \
        }                                                                                                         \
                                                                                                                  \
        static constexpr auto WORKER = &TaskClass::Worker;                                                        \
    }

FERROW_NAMES_CATALOG_TASK(SQLTablePrivilegesTask, DoTablePrivileges, SQL_API_SQLTABLEPRIVILEGES,
                          AsyncConfig::SLOT_TABLE_PRIVILEGES, CATALOG_FUNCTION_TABLE_PRIVILEGES, 3);
FERROW_NAMES_CATALOG_TASK(SQLColumnsTask, DoColumns, SQL_API_SQLCOLUMNS, AsyncConfig::SLOT_COLUMNS,
                          CATALOG_FUNCTION_COLUMNS, 4);
FERROW_NAMES_CATALOG_TASK(SQLColumnPrivilegesTask, DoColumnPrivileges, SQL_API_SQLCOLUMNPRIVILEGES,
                          AsyncConfig::SLOT_COLUMN_PRIVILEGES, CATALOG_FUNCTION_COLUMN_PRIVILEGES, 4);
FERROW_NAMES_CATALOG_TASK(SQLPrimaryKeysTask, DoPrimaryKeys, SQL_API_SQLPRIMARYKEYS, AsyncConfig::SLOT_PRIMARY_KEYS,
                          CATALOG_FUNCTION_PRIMARY_KEYS, 3);
FERROW_NAMES_CATALOG_TASK(SQLProceduresTask, DoProcedures, SQL_API_SQLPROCEDURES, AsyncConfig::SLOT_PROCEDURES,
                          CATALOG_FUNCTION_PROCEDURES, 3);
FERROW_NAMES_CATALOG_TASK(SQLProcedureColumnsTask, DoProcedureColumns, SQL_API_SQLPROCEDURECOLUMNS,
                          AsyncConfig::SLOT_PROCEDURE_COLUMNS, CATALOG_FUNCTION_PROCEDURE_COLUMNS, 4);

#undef FERROW_NAMES_CATALOG_TASK

/// Catalog, schema, table and the list of table types. A null catalog is
/// matched as a pattern unless the application declared ODBC 2.x; the wide
/// form reads the table types only up to a NUL inside them.
template <bool TWide>
class SQLTablesTask : public CatalogTask<SQLTablesTask<TWide>, TWide, CatalogNames<TWide, 4>, 4>
{
public:
    using Base = CatalogTask<SQLTablesTask<TWide>, TWide, CatalogNames<TWide, 4>, 4>;
    using typename Base::CachedParameters;
    using typename Base::TaskParameters;
    static constexpr uint16_t FUNCTION_ID = SQL_API_SQLTABLES;
    static constexpr int ASYNC_SLOT = AsyncConfig::SLOT_TABLES;
    static constexpr const char* TASK_NAME = "SQLTablesTask";

    using Base::Base;

    static SQLRETURN DoTables(Statement& io_statement, const TaskParameters&, const CachedParameters& in_names);

    static constexpr auto WORKER = &SQLTablesTask::DoTables;
};

/// The primary-key table's catalog, schema and name, then the foreign-key
/// table's: all six passed as given, a null catalog as null.
template <bool TWide>
class SQLForeignKeysTask : public CatalogTask<SQLForeignKeysTask<TWide>, TWide, CatalogNames<TWide, 6>, 6>
{
public:
    using Base = CatalogTask<SQLForeignKeysTask<TWide>, TWide, CatalogNames<TWide, 6>, 6>;
    using typename Base::CachedParameters;
    using typename Base::TaskParameters;
    static constexpr uint16_t FUNCTION_ID = SQL_API_SQLFOREIGNKEYS;
    static constexpr int ASYNC_SLOT = AsyncConfig::SLOT_FOREIGN_KEYS;
    static constexpr const char* TASK_NAME = "SQLForeignKeysTask";

    using Base::Base;

    static SQLRETURN DoForeignKeys(Statement& io_statement, const TaskParameters&, const CachedParameters& in_names);

    static constexpr auto WORKER = &SQLForeignKeysTask::DoForeignKeys;
};

template <bool TWide>
struct SpecialColumnsArguments
{
    uint16_t m_identifierType;
    CatalogNames<TWide, 3> m_table;
    uint16_t m_scope;
    uint16_t m_nullable;

    std::array<const CatalogText<TWide>*, 3> Texts() const { return m_table.Texts(); }
};

template <bool TWide>
class SQLSpecialColumnsTask : public CatalogTask<SQLSpecialColumnsTask<TWide>, TWide, SpecialColumnsArguments<TWide>, 3>
{
public:
    using Base = CatalogTask<SQLSpecialColumnsTask<TWide>, TWide, SpecialColumnsArguments<TWide>, 3>;
    using typename Base::CachedParameters;
    using typename Base::TaskParameters;
    static constexpr uint16_t FUNCTION_ID = SQL_API_SQLSPECIALCOLUMNS;
    static constexpr int ASYNC_SLOT = AsyncConfig::SLOT_SPECIAL_COLUMNS;
    static constexpr const char* TASK_NAME = "SQLSpecialColumnsTask";

    using Base::Base;

    static SQLRETURN DoSpecialColumns(Statement& io_statement, const TaskParameters& in_parameters,
                                      const CachedParameters& in_names);

    static constexpr auto WORKER = &SQLSpecialColumnsTask::DoSpecialColumns;
};

template <bool TWide>
struct StatisticsArguments
{
    CatalogNames<TWide, 3> m_table;
    uint16_t m_unique;
    uint16_t m_reserved;

    std::array<const CatalogText<TWide>*, 3> Texts() const { return m_table.Texts(); }
};

template <bool TWide>
class SQLStatisticsTask : public CatalogTask<SQLStatisticsTask<TWide>, TWide, StatisticsArguments<TWide>, 3>
{
public:
    using Base = CatalogTask<SQLStatisticsTask<TWide>, TWide, StatisticsArguments<TWide>, 3>;
    using typename Base::CachedParameters;
    using typename Base::TaskParameters;
    static constexpr uint16_t FUNCTION_ID = SQL_API_SQLSTATISTICS;
    static constexpr int ASYNC_SLOT = AsyncConfig::SLOT_STATISTICS;
    static constexpr const char* TASK_NAME = "SQLStatisticsTask";

    using Base::Base;

    static SQLRETURN DoStatistics(Statement& io_statement, const TaskParameters& in_parameters,
                                  const CachedParameters& in_names);

    static constexpr auto WORKER = &SQLStatisticsTask::DoStatistics;
};

struct TypeInfoArguments
{
    int16_t m_dataType;
};

/// One class for both exports: it takes no text.
class SQLGetTypeInfoTask
    : public ArgumentsTask<StatementTask<SQLGetTypeInfoTask>, SQLGetTypeInfoTask, TypeInfoArguments>
{
public:
    static constexpr uint16_t FUNCTION_ID = SQL_API_SQLGETTYPEINFO;
    static constexpr int ASYNC_SLOT = AsyncConfig::SLOT_GET_TYPE_INFO;
    static constexpr const char* TASK_NAME = "SQLGetTypeInfoTask";

    using ArgumentsTask::ArgumentsTask;

    static SQLRETURN DoSynchronously(Statement& io_statement, const TaskParameters& in_parameters);
};

extern template class SQLTablesTask<true>;
extern template class SQLTablesTask<false>;
extern template class SQLForeignKeysTask<true>;
extern template class SQLForeignKeysTask<false>;
extern template class SQLSpecialColumnsTask<true>;
extern template class SQLSpecialColumnsTask<false>;
extern template class SQLStatisticsTask<true>;
extern template class SQLStatisticsTask<false>;

} // namespace ODBC
} // namespace Tavro
