// The catalog functions and type information, each under its own name. The
// tasks take their own copies of the names when made, so a run on the shared
// pool reads nothing of the application's.
#include "ODBC/CatalogTasks.h"
#include "ODBC/Statement.h"
#include "ODBC/TaskRoute.h"

#include <sql.h>
#include <sqlext.h>

using namespace Tavro::ODBC;

// The exports that take names only differ in nothing but the character type
// and the count of (text, length) pairs, so one definition per count serves
// the 8-bit and the wide export of each function.
#define FERROW_THREE_NAMES_EXPORT(Export, Task, Char)                                                     \
    SQLRETURN SQL_API Export(SQLHSTMT StatementHandle, Char* Name1, SQLSMALLINT NameLength1, Char* Name2, \
                             SQLSMALLINT NameLength2, Char* Name3, SQLSMALLINT NameLength3)               \
    {                                                                                                     \
        return TaskRoute<Task>(#Export, StatementHandle,                                                  \
                               {{{Name1, NameLength1}, {Name2, NameLength2}, {Name3, NameLength3}}});     \
    }

// Expands to one whole exported function. #Export turns the function's own name into the string
// given to TaskRoute, so SQLTablesW arrives there as "SQLTablesW". The pairs go on by position,
// and all four have the same types, so swapping two of them would still compile and hand the task
// a schema as a table. Pointers and lengths are passed as the application gave them, a null name
// or SQL_NTS included; nothing is read or measured here. Task must stay free of top-level commas,
// since the preprocessor would split it into further macro arguments.
#define FERROW_FOUR_NAMES_EXPORT(Export, Task, Char)                                                      \
    SQLRETURN SQL_API Export(SQLHSTMT StatementHandle, Char* Name1, SQLSMALLINT NameLength1, Char* Name2, \
                             SQLSMALLINT NameLength2, Char* Name3, SQLSMALLINT NameLength3, Char* Name4,  \
                             SQLSMALLINT NameLength4)                                                     \
    {                                                                                                     \
        return TaskRoute<Task>(                                                                           \
            #Export, StatementHandle,                                                                     \
            {{{Name1, NameLength1}, {Name2, NameLength2}, {Name3, NameLength3}, {Name4, NameLength4}}});  \
    }

// Primary key catalog, schema and table, then foreign key catalog, schema
// and table.
#define FERROW_SIX_NAMES_EXPORT(Export, Task, Char)                                                       \
    SQLRETURN SQL_API Export(SQLHSTMT StatementHandle, Char* Name1, SQLSMALLINT NameLength1, Char* Name2, \
                             SQLSMALLINT NameLength2, Char* Name3, SQLSMALLINT NameLength3, Char* Name4,  \
                             SQLSMALLINT NameLength4, Char* Name5, SQLSMALLINT NameLength5, Char* Name6,  \
                             SQLSMALLINT NameLength6)                                                     \
    {                                                                                                     \
        return TaskRoute<Task>(#Export, StatementHandle,                                                  \
                               {{{Name1, NameLength1},                                                    \
                                 {Name2, NameLength2},                                                    \
                                 {Name3, NameLength3},                                                    \
                                 {Name4, NameLength4},                                                    \
                                 {Name5, NameLength5},                                                    \
                                 {Name6, NameLength6}}});                                                 \
    }

// Catalog, schema, table (or procedure) and column (or table types).
FERROW_FOUR_NAMES_EXPORT(SQLColumnPrivileges, SQLColumnPrivilegesTask<false>, SQLCHAR)
FERROW_FOUR_NAMES_EXPORT(SQLColumnPrivilegesW, SQLColumnPrivilegesTask<true>, SQLWCHAR)
FERROW_FOUR_NAMES_EXPORT(SQLColumns, SQLColumnsTask<false>, SQLCHAR)
FERROW_FOUR_NAMES_EXPORT(SQLColumnsW, SQLColumnsTask<true>, SQLWCHAR)
FERROW_FOUR_NAMES_EXPORT(SQLProcedureColumns, SQLProcedureColumnsTask<false>, SQLCHAR)
FERROW_FOUR_NAMES_EXPORT(SQLProcedureColumnsW, SQLProcedureColumnsTask<true>, SQLWCHAR)
FERROW_FOUR_NAMES_EXPORT(SQLTables, SQLTablesTask<false>, SQLCHAR)
FERROW_FOUR_NAMES_EXPORT(SQLTablesW, SQLTablesTask<true>, SQLWCHAR)

// Catalog, schema and table (or procedure).
FERROW_THREE_NAMES_EXPORT(SQLPrimaryKeys, SQLPrimaryKeysTask<false>, SQLCHAR)
FERROW_THREE_NAMES_EXPORT(SQLPrimaryKeysW, SQLPrimaryKeysTask<true>, SQLWCHAR)
FERROW_THREE_NAMES_EXPORT(SQLProcedures, SQLProceduresTask<false>, SQLCHAR)
FERROW_THREE_NAMES_EXPORT(SQLProceduresW, SQLProceduresTask<true>, SQLWCHAR)
FERROW_THREE_NAMES_EXPORT(SQLTablePrivileges, SQLTablePrivilegesTask<false>, SQLCHAR)
FERROW_THREE_NAMES_EXPORT(SQLTablePrivilegesW, SQLTablePrivilegesTask<true>, SQLWCHAR)

FERROW_SIX_NAMES_EXPORT(SQLForeignKeys, SQLForeignKeysTask<false>, SQLCHAR)
FERROW_SIX_NAMES_EXPORT(SQLForeignKeysW, SQLForeignKeysTask<true>, SQLWCHAR)

#undef FERROW_THREE_NAMES_EXPORT
#undef FERROW_FOUR_NAMES_EXPORT
#undef FERROW_SIX_NAMES_EXPORT

SQLRETURN SQL_API SQLGetTypeInfo(SQLHSTMT StatementHandle, SQLSMALLINT DataType)
{
    // The braces build the task's parameters from the one number, which goes on as given:
    // SQL_ALL_TYPES arrives as 0, SQL_VARCHAR as 12. With no text to convert, the task needs no
    // template flag for the character type, unlike the tasks that take names. The name string is
    // written by hand here, as no macro derives it, so it has to be kept equal to the function's
    // name.
    return TaskRoute<SQLGetTypeInfoTask>("SQLGetTypeInfo", StatementHandle, {DataType});
}

// The parameters equal those of the 8-bit form, because a type number has no encoding; the
// separate symbol is there because a driver manager looks functions up by name. No linkage is
// written in this definition: it comes from the matching prototype in the ODBC headers. A changed
// parameter type would therefore declare a C++ overload with a mangled name, and the lookup for
// the plain name would no longer find it.
SQLRETURN SQL_API SQLGetTypeInfoW(SQLHSTMT StatementHandle, SQLSMALLINT DataType)
{
    // Only the string differs from the 8-bit call. The task type and its argument are the same, so
    // a request for type 12 builds {12} in both forms and the task cannot tell from its parameters
    // which one was called. Should the two ever have to behave differently, the task would need a
    // flag such as the <false> and <true> carried by its neighbours.
    return TaskRoute<SQLGetTypeInfoTask>("SQLGetTypeInfoW", StatementHandle, {DataType});
}

// Identifier type, the three names, scope and nullable.
#define FERROW_SPECIAL_COLUMNS_EXPORT(Export, Task, Char)                                                            \
    SQLRETURN SQL_API Export(SQLHSTMT StatementHandle, SQLUSMALLINT IdentifierType, Char* CatalogName,               \
                             SQLSMALLINT NameLength1, Char* SchemaName, SQLSMALLINT NameLength2, Char* TableName,    \
                             SQLSMALLINT NameLength3, SQLUSMALLINT Scope, SQLUSMALLINT Nullable)                     \
    {                                                                                                                \
        return TaskRoute<Task>(#Export, StatementHandle,                                                             \
                               {IdentifierType,                                                                      \
                                {{{CatalogName, NameLength1}, {SchemaName, NameLength2}, {TableName, NameLength3}}}, \
                                Scope,                                                                               \
                                Nullable});                                                                          \
    }

// The three names, unique and reserved.
#define FERROW_STATISTICS_EXPORT(Export, Task, Char)                                                                  \
    SQLRETURN SQL_API Export(SQLHSTMT StatementHandle, Char* CatalogName, SQLSMALLINT NameLength1, Char* SchemaName,  \
                             SQLSMALLINT NameLength2, Char* TableName, SQLSMALLINT NameLength3, SQLUSMALLINT Unique,  \
                             SQLUSMALLINT Reserved)                                                                   \
    {                                                                                                                 \
        return TaskRoute<Task>(                                                                                       \
            #Export, StatementHandle,                                                                                 \
            {{{{CatalogName, NameLength1}, {SchemaName, NameLength2}, {TableName, NameLength3}}}, Unique, Reserved}); \
    }

// The flag and the character type have to change together: <false> goes with SQLCHAR, <true> with
// SQLWCHAR. The numbers around the names are all SQLUSMALLINT, so only their order tells them
// apart. A call with SQL_BEST_ROWID, SQL_SCOPE_SESSION and SQL_NO_NULLS builds {1, names, 2, 0};
// with the last two exchanged it would still compile but ask for another scope and nullability.
// The statistics tasks take their names first and the two numbers after them, which is why they
// have a macro of their own.
FERROW_SPECIAL_COLUMNS_EXPORT(SQLSpecialColumns, SQLSpecialColumnsTask<false>, SQLCHAR)
FERROW_SPECIAL_COLUMNS_EXPORT(SQLSpecialColumnsW, SQLSpecialColumnsTask<true>, SQLWCHAR)
FERROW_STATISTICS_EXPORT(SQLStatistics, SQLStatisticsTask<false>, SQLCHAR)
FERROW_STATISTICS_EXPORT(SQLStatisticsW, SQLStatisticsTask<true>, SQLWCHAR)

#undef FERROW_SPECIAL_COLUMNS_EXPORT
#undef FERROW_STATISTICS_EXPORT
