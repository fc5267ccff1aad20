// The statement functions of the task route that are not catalog functions:
// preparing and executing, fetching and getting data, data at execution,
// positioned operations, results, and the descriptions and counts of columns
// and parameters, each under its own name. Executing and fetching may run on
// the shared pool when the application enabled it on the statement.
#include "ODBC/Statement.h"
#include "ODBC/StatementTasks.h"
#include "ODBC/StatementTextTasks.h"
#include "ODBC/TaskRoute.h"

#include <sql.h>
#include <sqlext.h>

using namespace Tavro::ODBC;

SQLRETURN SQL_API SQLExecDirect(SQLHSTMT StatementHandle, SQLCHAR* StatementText, SQLINTEGER TextLength)
{
    return TaskRoute<SQLExecDirectTask<false>>("SQLExecDirect", StatementHandle, {StatementText, TextLength});
}

SQLRETURN SQL_API SQLExecDirectW(SQLHSTMT StatementHandle, SQLWCHAR* StatementText, SQLINTEGER TextLength)
{
    return TaskRoute<SQLExecDirectTask<true>>("SQLExecDirectW", StatementHandle, {StatementText, TextLength});
}

SQLRETURN SQL_API SQLPrepare(SQLHSTMT StatementHandle, SQLCHAR* StatementText, SQLINTEGER TextLength)
{
    return TaskRoute<SQLPrepareTask<false>>("SQLPrepare", StatementHandle, {StatementText, TextLength});
}

SQLRETURN SQL_API SQLPrepareW(SQLHSTMT StatementHandle, SQLWCHAR* StatementText, SQLINTEGER TextLength)
{
    return TaskRoute<SQLPrepareTask<true>>("SQLPrepareW", StatementHandle, {StatementText, TextLength});
}

SQLRETURN SQL_API SQLExecute(SQLHSTMT StatementHandle)
{
    return TaskRoute<SQLExecuteTask>("SQLExecute", StatementHandle, {});
}

SQLRETURN SQL_API SQLFetch(SQLHSTMT StatementHandle)
{
    return TaskRoute<SQLFetchTask>("SQLFetch", StatementHandle, {});
}

SQLRETURN SQL_API SQLFetchScroll(SQLHSTMT StatementHandle, SQLSMALLINT FetchOrientation, SQLLEN FetchOffset)
{
    return TaskRoute<SQLFetchScrollTask>("SQLFetchScroll", StatementHandle, {FetchOrientation, FetchOffset});
}

SQLRETURN SQL_API SQLGetData(SQLHSTMT StatementHandle, SQLUSMALLINT Col_or_Param_Num, SQLSMALLINT TargetType,
                             SQLPOINTER TargetValuePtr, SQLLEN BufferLength, SQLLEN* StrLen_or_IndPtr)
{
    return TaskRoute<SQLGetDataTask>("SQLGetData", StatementHandle,
                                     {Col_or_Param_Num, TargetType, TargetValuePtr, BufferLength, StrLen_or_IndPtr});
}

SQLRETURN SQL_API SQLMoreResults(SQLHSTMT StatementHandle)
{
    return TaskRoute<SQLMoreResultsTask>("SQLMoreResults", StatementHandle, {});
}

SQLRETURN SQL_API SQLNumParams(SQLHSTMT StatementHandle, SQLSMALLINT* ParameterCountPtr)
{
    return TaskRoute<SQLNumParamsTask>("SQLNumParams", StatementHandle, {ParameterCountPtr});
}

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT StatementHandle, SQLSMALLINT* ColumnCountPtr)
{
    return TaskRoute<SQLNumResultColsTask>("SQLNumResultCols", StatementHandle, {ColumnCountPtr});
}

SQLRETURN SQL_API SQLParamData(SQLHSTMT StatementHandle, SQLPOINTER* ValuePtrPtr)
{
    return TaskRoute<SQLParamDataTask>("SQLParamData", StatementHandle, {ValuePtrPtr});
}

SQLRETURN SQL_API SQLPutData(SQLHSTMT StatementHandle, SQLPOINTER DataPtr, SQLLEN StrLen_or_Ind)
{
    return TaskRoute<SQLPutDataTask>("SQLPutData", StatementHandle, {DataPtr, StrLen_or_Ind});
}

SQLRETURN SQL_API SQLSetPos(SQLHSTMT StatementHandle, SQLSETPOSIROW RowNumber, SQLUSMALLINT Operation,
                            SQLUSMALLINT LockType)
{
    return TaskRoute<SQLSetPosTask>("SQLSetPos", StatementHandle, {RowNumber, Operation, LockType});
}

SQLRETURN SQL_API SQLDescribeParam(SQLHSTMT StatementHandle, SQLUSMALLINT ParameterNumber, SQLSMALLINT* DataTypePtr,
                                   SQLULEN* ParameterSizePtr, SQLSMALLINT* DecimalDigitsPtr, SQLSMALLINT* NullablePtr)
{
    return TaskRoute<SQLDescribeParamTask>(
        "SQLDescribeParam", StatementHandle,
        {ParameterNumber, DataTypePtr, ParameterSizePtr, DecimalDigitsPtr, NullablePtr});
}

SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber, SQLCHAR* ColumnName,
                                 SQLSMALLINT BufferLength, SQLSMALLINT* NameLengthPtr, SQLSMALLINT* DataTypePtr,
                                 SQLULEN* ColumnSizePtr, SQLSMALLINT* DecimalDigitsPtr, SQLSMALLINT* NullablePtr)
{
    return TaskRoute<SQLDescribeColTask<false>>("SQLDescribeCol", StatementHandle,
                                                {ColumnNumber, ColumnName, BufferLength, NameLengthPtr, DataTypePtr,
                                                 ColumnSizePtr, DecimalDigitsPtr, NullablePtr});
}

SQLRETURN SQL_API SQLDescribeColW(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber, SQLWCHAR* ColumnName,
                                  SQLSMALLINT BufferLength, SQLSMALLINT* NameLengthPtr, SQLSMALLINT* DataTypePtr,
                                  SQLULEN* ColumnSizePtr, SQLSMALLINT* DecimalDigitsPtr, SQLSMALLINT* NullablePtr)
{
    return TaskRoute<SQLDescribeColTask<true>>("SQLDescribeColW", StatementHandle,
                                               {ColumnNumber, ColumnName, BufferLength, NameLengthPtr, DataTypePtr,
                                                ColumnSizePtr, DecimalDigitsPtr, NullablePtr});
}

SQLRETURN SQL_API SQLColAttribute(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber,
                                  SQLUSMALLINT FieldIdentifier, SQLPOINTER CharacterAttributePtr,
                                  SQLSMALLINT BufferLength, SQLSMALLINT* StringLengthPtr,
                                  SQLLEN* NumericAttributePtr)
{
    return TaskRoute<SQLColAttributeTask<false>>("SQLColAttribute", StatementHandle,
                                                 {ColumnNumber, FieldIdentifier, CharacterAttributePtr, BufferLength,
                                                  StringLengthPtr, NumericAttributePtr});
}

SQLRETURN SQL_API SQLColAttributeW(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber,
                                   SQLUSMALLINT FieldIdentifier, SQLPOINTER CharacterAttributePtr,
                                   SQLSMALLINT BufferLength, SQLSMALLINT* StringLengthPtr,
                                   SQLLEN* NumericAttributePtr)
{
    return TaskRoute<SQLColAttributeTask<true>>("SQLColAttributeW", StatementHandle,
                                                {ColumnNumber, FieldIdentifier, CharacterAttributePtr, BufferLength,
                                                 StringLengthPtr, NumericAttributePtr});
}
