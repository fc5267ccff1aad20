// The catalog functions and type information, each under its own name. The
// tasks take their own copies of the names when made, so a run on the shared
// pool reads nothing of the application's.
#include "ODBC/CatalogTasks.h"
#include "ODBC/Statement.h"
#include "ODBC/TaskRoute.h"

#include <sql.h>
#include <sqlext.h>

using namespace Tavro::ODBC;

SQLRETURN SQL_API SQLColumnPrivileges(SQLHSTMT StatementHandle, SQLCHAR* CatalogName, SQLSMALLINT NameLength1,
                                      SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* TableName,
                                      SQLSMALLINT NameLength3, SQLCHAR* ColumnName, SQLSMALLINT NameLength4)
{
    return TaskRoute<SQLColumnPrivilegesTask<false>>(
        "SQLColumnPrivileges", StatementHandle,
        {{{CatalogName, NameLength1}, {SchemaName, NameLength2}, {TableName, NameLength3}, {ColumnName, NameLength4}}});
}

SQLRETURN SQL_API SQLColumnPrivilegesW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1,
                                       SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* TableName,
                                       SQLSMALLINT NameLength3, SQLWCHAR* ColumnName, SQLSMALLINT NameLength4)
{
    return TaskRoute<SQLColumnPrivilegesTask<true>>(
        "SQLColumnPrivilegesW", StatementHandle,
        {{{CatalogName, NameLength1}, {SchemaName, NameLength2}, {TableName, NameLength3}, {ColumnName, NameLength4}}});
}

SQLRETURN SQL_API SQLColumns(SQLHSTMT StatementHandle, SQLCHAR* CatalogName, SQLSMALLINT NameLength1,
                             SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* TableName, SQLSMALLINT NameLength3,
                             SQLCHAR* ColumnName, SQLSMALLINT NameLength4)
{
    return TaskRoute<SQLColumnsTask<false>>(
        "SQLColumns", StatementHandle,
        {{{CatalogName, NameLength1}, {SchemaName, NameLength2}, {TableName, NameLength3}, {ColumnName, NameLength4}}});
}

SQLRETURN SQL_API SQLColumnsW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1,
                              SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* TableName,
                              SQLSMALLINT NameLength3, SQLWCHAR* ColumnName, SQLSMALLINT NameLength4)
{
    return TaskRoute<SQLColumnsTask<true>>(
        "SQLColumnsW", StatementHandle,
        {{{CatalogName, NameLength1}, {SchemaName, NameLength2}, {TableName, NameLength3}, {ColumnName, NameLength4}}});
}

SQLRETURN SQL_API SQLForeignKeys(SQLHSTMT StatementHandle, SQLCHAR* PKCatalogName, SQLSMALLINT NameLength1,
                                 SQLCHAR* PKSchemaName, SQLSMALLINT NameLength2, SQLCHAR* PKTableName,
                                 SQLSMALLINT NameLength3, SQLCHAR* FKCatalogName, SQLSMALLINT NameLength4,
                                 SQLCHAR* FKSchemaName, SQLSMALLINT NameLength5, SQLCHAR* FKTableName,
                                 SQLSMALLINT NameLength6)
{
    return TaskRoute<SQLForeignKeysTask<false>>("SQLForeignKeys", StatementHandle,
                                                {{{PKCatalogName, NameLength1},
                                                   {PKSchemaName, NameLength2},
                                                   {PKTableName, NameLength3},
                                                   {FKCatalogName, NameLength4},
                                                   {FKSchemaName, NameLength5},
                                                   {FKTableName, NameLength6}}});
}

SQLRETURN SQL_API SQLForeignKeysW(SQLHSTMT StatementHandle, SQLWCHAR* PKCatalogName, SQLSMALLINT NameLength1,
                                  SQLWCHAR* PKSchemaName, SQLSMALLINT NameLength2, SQLWCHAR* PKTableName,
                                  SQLSMALLINT NameLength3, SQLWCHAR* FKCatalogName, SQLSMALLINT NameLength4,
                                  SQLWCHAR* FKSchemaName, SQLSMALLINT NameLength5, SQLWCHAR* FKTableName,
                                  SQLSMALLINT NameLength6)
{
    return TaskRoute<SQLForeignKeysTask<true>>("SQLForeignKeysW", StatementHandle,
                                               {{{PKCatalogName, NameLength1},
                                                  {PKSchemaName, NameLength2},
                                                  {PKTableName, NameLength3},
                                                  {FKCatalogName, NameLength4},
                                                  {FKSchemaName, NameLength5},
                                                  {FKTableName, NameLength6}}});
}

SQLRETURN SQL_API SQLGetTypeInfo(SQLHSTMT StatementHandle, SQLSMALLINT DataType)
{
    return TaskRoute<SQLGetTypeInfoTask>("SQLGetTypeInfo", StatementHandle, {DataType});
}

SQLRETURN SQL_API SQLGetTypeInfoW(SQLHSTMT StatementHandle, SQLSMALLINT DataType)
{
    return TaskRoute<SQLGetTypeInfoTask>("SQLGetTypeInfoW", StatementHandle, {DataType});
}

SQLRETURN SQL_API SQLPrimaryKeys(SQLHSTMT StatementHandle, SQLCHAR* CatalogName, SQLSMALLINT NameLength1,
                                 SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* TableName,
                                 SQLSMALLINT NameLength3)
{
    return TaskRoute<SQLPrimaryKeysTask<false>>(
        "SQLPrimaryKeys", StatementHandle,
        {{{CatalogName, NameLength1}, {SchemaName, NameLength2}, {TableName, NameLength3}}});
}

SQLRETURN SQL_API SQLPrimaryKeysW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1,
                                  SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* TableName,
                                  SQLSMALLINT NameLength3)
{
    return TaskRoute<SQLPrimaryKeysTask<true>>(
        "SQLPrimaryKeysW", StatementHandle,
        {{{CatalogName, NameLength1}, {SchemaName, NameLength2}, {TableName, NameLength3}}});
}

SQLRETURN SQL_API SQLProcedureColumns(SQLHSTMT StatementHandle, SQLCHAR* CatalogName, SQLSMALLINT NameLength1,
                                      SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* ProcName,
                                      SQLSMALLINT NameLength3, SQLCHAR* ColumnName, SQLSMALLINT NameLength4)
{
    return TaskRoute<SQLProcedureColumnsTask<false>>(
        "SQLProcedureColumns", StatementHandle,
        {{{CatalogName, NameLength1}, {SchemaName, NameLength2}, {ProcName, NameLength3}, {ColumnName, NameLength4}}});
}

SQLRETURN SQL_API SQLProcedureColumnsW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1,
                                       SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* ProcName,
                                       SQLSMALLINT NameLength3, SQLWCHAR* ColumnName, SQLSMALLINT NameLength4)
{
    return TaskRoute<SQLProcedureColumnsTask<true>>(
        "SQLProcedureColumnsW", StatementHandle,
        {{{CatalogName, NameLength1}, {SchemaName, NameLength2}, {ProcName, NameLength3}, {ColumnName, NameLength4}}});
}

SQLRETURN SQL_API SQLProcedures(SQLHSTMT StatementHandle, SQLCHAR* CatalogName, SQLSMALLINT NameLength1,
                                SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* ProcName,
                                SQLSMALLINT NameLength3)
{
    return TaskRoute<SQLProceduresTask<false>>(
        "SQLProcedures", StatementHandle,
        {{{CatalogName, NameLength1}, {SchemaName, NameLength2}, {ProcName, NameLength3}}});
}

SQLRETURN SQL_API SQLProceduresW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1,
                                 SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* ProcName,
                                 SQLSMALLINT NameLength3)
{
    return TaskRoute<SQLProceduresTask<true>>(
        "SQLProceduresW", StatementHandle,
        {{{CatalogName, NameLength1}, {SchemaName, NameLength2}, {ProcName, NameLength3}}});
}

SQLRETURN SQL_API SQLSpecialColumns(SQLHSTMT StatementHandle, SQLUSMALLINT IdentifierType, SQLCHAR* CatalogName,
                                    SQLSMALLINT NameLength1, SQLCHAR* SchemaName, SQLSMALLINT NameLength2,
                                    SQLCHAR* TableName, SQLSMALLINT NameLength3, SQLUSMALLINT Scope,
                                    SQLUSMALLINT Nullable)
{
    return TaskRoute<SQLSpecialColumnsTask<false>>(
        "SQLSpecialColumns", StatementHandle,
        {IdentifierType,
         {{{CatalogName, NameLength1}, {SchemaName, NameLength2}, {TableName, NameLength3}}},
         Scope,
         Nullable});
}

SQLRETURN SQL_API SQLSpecialColumnsW(SQLHSTMT StatementHandle, SQLUSMALLINT IdentifierType, SQLWCHAR* CatalogName,
                                     SQLSMALLINT NameLength1, SQLWCHAR* SchemaName, SQLSMALLINT NameLength2,
                                     SQLWCHAR* TableName, SQLSMALLINT NameLength3, SQLUSMALLINT Scope,
                                     SQLUSMALLINT Nullable)
{
    return TaskRoute<SQLSpecialColumnsTask<true>>(
        "SQLSpecialColumnsW", StatementHandle,
        {IdentifierType,
         {{{CatalogName, NameLength1}, {SchemaName, NameLength2}, {TableName, NameLength3}}},
         Scope,
         Nullable});
}

SQLRETURN SQL_API SQLStatistics(SQLHSTMT StatementHandle, SQLCHAR* CatalogName, SQLSMALLINT NameLength1,
                                SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* TableName,
                                SQLSMALLINT NameLength3, SQLUSMALLINT Unique, SQLUSMALLINT Reserved)
{
    return TaskRoute<SQLStatisticsTask<false>>(
        "SQLStatistics", StatementHandle,
        {{{{CatalogName, NameLength1}, {SchemaName, NameLength2}, {TableName, NameLength3}}}, Unique, Reserved});
}

SQLRETURN SQL_API SQLStatisticsW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1,
                                 SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* TableName,
                                 SQLSMALLINT NameLength3, SQLUSMALLINT Unique, SQLUSMALLINT Reserved)
{
    return TaskRoute<SQLStatisticsTask<true>>(
        "SQLStatisticsW", StatementHandle,
        {{{{CatalogName, NameLength1}, {SchemaName, NameLength2}, {TableName, NameLength3}}}, Unique, Reserved});
}

SQLRETURN SQL_API SQLTablePrivileges(SQLHSTMT StatementHandle, SQLCHAR* CatalogName, SQLSMALLINT NameLength1,
                                     SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* TableName,
                                     SQLSMALLINT NameLength3)
{
    return TaskRoute<SQLTablePrivilegesTask<false>>(
        "SQLTablePrivileges", StatementHandle,
        {{{CatalogName, NameLength1}, {SchemaName, NameLength2}, {TableName, NameLength3}}});
}

SQLRETURN SQL_API SQLTablePrivilegesW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1,
                                      SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* TableName,
                                      SQLSMALLINT NameLength3)
{
    return TaskRoute<SQLTablePrivilegesTask<true>>(
        "SQLTablePrivilegesW", StatementHandle,
        {{{CatalogName, NameLength1}, {SchemaName, NameLength2}, {TableName, NameLength3}}});
}

SQLRETURN SQL_API SQLTables(SQLHSTMT StatementHandle, SQLCHAR* CatalogName, SQLSMALLINT NameLength1,
                            SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* TableName, SQLSMALLINT NameLength3,
                            SQLCHAR* TableType, SQLSMALLINT NameLength4)
{
    return TaskRoute<SQLTablesTask<false>>(
        "SQLTables", StatementHandle,
        {{{CatalogName, NameLength1}, {SchemaName, NameLength2}, {TableName, NameLength3}, {TableType, NameLength4}}});
}

SQLRETURN SQL_API SQLTablesW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1,
                             SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* TableName,
                             SQLSMALLINT NameLength3, SQLWCHAR* TableType, SQLSMALLINT NameLength4)
{
    return TaskRoute<SQLTablesTask<true>>(
        "SQLTablesW", StatementHandle,
        {{{CatalogName, NameLength1}, {SchemaName, NameLength2}, {TableName, NameLength3}, {TableType, NameLength4}}});
}
