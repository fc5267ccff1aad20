// Every function SQLGetFunctions answers as supported is one the driver
// library exports, in each form the export list names: a driver manager that
// is told a function is there calls it. SQLDataSources and SQLDrivers are the
// driver manager's own and exported by no driver.
#include "ODBC/ODBCFunctionsHelper.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using Tavro::ODBC::ODBCFunctionsHelper;

namespace {

// The ODBC 3 functions by their SQL_API_ codes.
const std::map<uint16_t, std::string> FUNCTION_NAMES = {
    {SQL_API_SQLALLOCHANDLE, "SQLAllocHandle"},
    {SQL_API_SQLBINDCOL, "SQLBindCol"},
    {SQL_API_SQLBINDPARAM, "SQLBindParam"},
    {SQL_API_SQLBINDPARAMETER, "SQLBindParameter"},
    {SQL_API_SQLBROWSECONNECT, "SQLBrowseConnect"},
    {SQL_API_SQLBULKOPERATIONS, "SQLBulkOperations"},
    {SQL_API_SQLCANCEL, "SQLCancel"},
    {SQL_API_SQLCANCELHANDLE, "SQLCancelHandle"},
    {SQL_API_SQLCLOSECURSOR, "SQLCloseCursor"},
    {SQL_API_SQLCOLATTRIBUTE, "SQLColAttribute"},
    {SQL_API_SQLCOLUMNPRIVILEGES, "SQLColumnPrivileges"},
    {SQL_API_SQLCOLUMNS, "SQLColumns"},
    {SQL_API_SQLCONNECT, "SQLConnect"},
    {SQL_API_SQLCOPYDESC, "SQLCopyDesc"},
    {SQL_API_SQLDATASOURCES, "SQLDataSources"},
    {SQL_API_SQLDESCRIBECOL, "SQLDescribeCol"},
    {SQL_API_SQLDESCRIBEPARAM, "SQLDescribeParam"},
    {SQL_API_SQLDISCONNECT, "SQLDisconnect"},
    {SQL_API_SQLDRIVERCONNECT, "SQLDriverConnect"},
    {SQL_API_SQLDRIVERS, "SQLDrivers"},
    {SQL_API_SQLENDTRAN, "SQLEndTran"},
    {SQL_API_SQLEXECDIRECT, "SQLExecDirect"},
    {SQL_API_SQLEXECUTE, "SQLExecute"},
    {SQL_API_SQLEXTENDEDFETCH, "SQLExtendedFetch"},
    {SQL_API_SQLFETCH, "SQLFetch"},
    {SQL_API_SQLFETCHSCROLL, "SQLFetchScroll"},
    {SQL_API_SQLFOREIGNKEYS, "SQLForeignKeys"},
    {SQL_API_SQLFREEHANDLE, "SQLFreeHandle"},
    {SQL_API_SQLFREESTMT, "SQLFreeStmt"},
    {SQL_API_SQLGETCONNECTATTR, "SQLGetConnectAttr"},
    {SQL_API_SQLGETCURSORNAME, "SQLGetCursorName"},
    {SQL_API_SQLGETDATA, "SQLGetData"},
    {SQL_API_SQLGETDESCFIELD, "SQLGetDescField"},
    {SQL_API_SQLGETDESCREC, "SQLGetDescRec"},
    {SQL_API_SQLGETDIAGFIELD, "SQLGetDiagField"},
    {SQL_API_SQLGETDIAGREC, "SQLGetDiagRec"},
    {SQL_API_SQLGETENVATTR, "SQLGetEnvAttr"},
    {SQL_API_SQLGETFUNCTIONS, "SQLGetFunctions"},
    {SQL_API_SQLGETINFO, "SQLGetInfo"},
    {SQL_API_SQLGETSTMTATTR, "SQLGetStmtAttr"},
    {SQL_API_SQLGETTYPEINFO, "SQLGetTypeInfo"},
    {SQL_API_SQLMORERESULTS, "SQLMoreResults"},
    {SQL_API_SQLNATIVESQL, "SQLNativeSql"},
    {SQL_API_SQLNUMPARAMS, "SQLNumParams"},
    {SQL_API_SQLNUMRESULTCOLS, "SQLNumResultCols"},
    {SQL_API_SQLPARAMDATA, "SQLParamData"},
    {SQL_API_SQLPREPARE, "SQLPrepare"},
    {SQL_API_SQLPRIMARYKEYS, "SQLPrimaryKeys"},
    {SQL_API_SQLPROCEDURECOLUMNS, "SQLProcedureColumns"},
    {SQL_API_SQLPROCEDURES, "SQLProcedures"},
    {SQL_API_SQLPUTDATA, "SQLPutData"},
    {SQL_API_SQLROWCOUNT, "SQLRowCount"},
    {SQL_API_SQLSETCONNECTATTR, "SQLSetConnectAttr"},
    {SQL_API_SQLSETCURSORNAME, "SQLSetCursorName"},
    {SQL_API_SQLSETDESCFIELD, "SQLSetDescField"},
    {SQL_API_SQLSETDESCREC, "SQLSetDescRec"},
    {SQL_API_SQLSETENVATTR, "SQLSetEnvAttr"},
    {SQL_API_SQLSETPOS, "SQLSetPos"},
    {SQL_API_SQLSETSTMTATTR, "SQLSetStmtAttr"},
    {SQL_API_SQLSPECIALCOLUMNS, "SQLSpecialColumns"},
    {SQL_API_SQLSTATISTICS, "SQLStatistics"},
    {SQL_API_SQLTABLEPRIVILEGES, "SQLTablePrivileges"},
    {SQL_API_SQLTABLES, "SQLTables"},
};

// These names skip the export checks but still count as supported functions in the total at the
// end of the test.
const std::set<std::string> DRIVER_MANAGER_FUNCTIONS = {"SQLDataSources", "SQLDrivers"};

// Reads the export list line by line and keeps the lines that start with SQL. A list that cannot
// be opened yields an empty set and no error here, so the caller has to check for that.
std::set<std::string> ListedExports()
{
    std::set<std::string> names;
    std::ifstream list(FERROW_EXPORTS_LIST);
    std::string line;
    while (std::getline(list, line))
    {
        // Searching backwards from position 0 can match only at the start of the line, which makes
        // this a prefix test. "SQLFetch" is kept and "  SQLFetch" is not. The whole line is
        // stored, so anything after the name would keep it from being found later.
        if (0 == line.rfind("SQL", 0))
        {
            names.insert(line);
        }
    }
    return names;
}

struct LibraryCloser
{
    // A unique_ptr to void needs a deleter of its own, as the default one cannot delete void. It
    // is not called for a null pointer, so a failed dlopen leads to no dlclose.
    void operator()(void* in_library) const { dlclose(in_library); }
};

TEST(SupportedFunctionsTest, EveryFunctionAnsweredSupportedIsExportedInEachListedForm)
{
    std::vector<uint16_t> words(ODBCFunctionsHelper::ODBC3_FUNCTION_WORDS);
    // The function fills the array through a bare pointer and cannot see its length, so
    // ODBC3_FUNCTION_WORDS has to cover every word it writes.
    ODBCFunctionsHelper::GetFunctionsODBC3(words.data());
    const std::set<std::string> listed = ListedExports();
    // An empty set means the list was not read. Stopping here gives one clear failure in place of
    // one for each supported function.
    ASSERT_FALSE(listed.empty());
    // RTLD_NOW resolves the undefined functions at load time, so an unresolved one fails here with
    // the text of dlerror and not at some later call. RTLD_LOCAL keeps the library's symbols out
    // of the lookups of libraries loaded afterwards.
    std::unique_ptr<void, LibraryCloser> library(dlopen(FERROW_TEST_DRIVER_LIBRARY, RTLD_NOW | RTLD_LOCAL));
    ASSERT_NE(nullptr, library) << dlerror();

    int supported = 0;
    // Each word holds 16 functions, one per bit. The counter has 16 bits itself, so the loop ends
    // only while 16 times the number of words stays below 65536.
    for (uint16_t id = 0; id < 16 * words.size(); ++id)
    {
        // The upper bits of the code choose the word and the lower four the bit. Code 19 is word 1
        // (19 >> 4), bit 3 (19 & 15), mask 8.
        if (0 == (words[id >> 4] & (1u << (id & 0xF))))
        {
            continue;
        }
        ++supported;
        const auto named = FUNCTION_NAMES.find(id);
        // A function newly answered as supported needs an entry in FUNCTION_NAMES first. The test
        // stops here without one, since the lines below read the name through the iterator.
        ASSERT_NE(FUNCTION_NAMES.end(), named) << "supported function " << id << " has no name here";
        const std::string& name = named->second;
        if (0 != DRIVER_MANAGER_FUNCTIONS.count(name))
        {
            continue;
        }
        EXPECT_EQ(1u, listed.count(name)) << name << " is answered supported but not in the export list";
        for (const std::string& form : {name, name + "W"})
        {
            // The plain name must be exported in any case, the W form only if the list has it. For
            // a function without a wide form, such as SQLFetch, the missing SQLFetchW is thus no
            // failure.
            if ((form == name) || (0 != listed.count(form)))
            {
                EXPECT_NE(nullptr, dlsym(library.get(), form.c_str())) << form << " is answered supported";
            }
        }
    }
    // At least 51 functions must be answered as supported. With an empty bitmap the loop would
    // skip every code and the test would pass without having checked anything.
    EXPECT_LT(50, supported);
}

} // namespace
