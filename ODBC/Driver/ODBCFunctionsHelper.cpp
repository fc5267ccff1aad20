/*
 * Answers which ODBC functions the driver supports, in three forms: an array with one flag per
 * function id, a bitmap, and a yes or no for one id. Two id lists are the source of all three. The
 * array and the bitmap are computed from them during compilation, so those calls only copy
 * constant data, while a single id is looked up in the lists on each call. Nothing here changes at
 * run time, so no lock or call order is needed.
 */
#include "ODBC/ODBCFunctionsHelper.h"

#include "Support/Tavro.h"

#include <sqlext.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace Tavro {
namespace ODBC {
namespace {

// The functions the driver reports as supported. SQLCancelHandle is not
// among them: the library does not export it, and a driver manager that was
// told otherwise would call a function that is not there.
constexpr uint16_t SUPPORTED_FUNCTIONS[] = {
    SQL_API_SQLALLOCHANDLE,     SQL_API_SQLBINDCOL,         SQL_API_SQLBINDPARAMETER,  SQL_API_SQLBROWSECONNECT,
    SQL_API_SQLCANCEL,          SQL_API_SQLCLOSECURSOR,     SQL_API_SQLCOLATTRIBUTE,   SQL_API_SQLCOLUMNPRIVILEGES,
    SQL_API_SQLCOLUMNS,         SQL_API_SQLCONNECT,         SQL_API_SQLCOPYDESC,       SQL_API_SQLDATASOURCES,
    SQL_API_SQLDESCRIBECOL,     SQL_API_SQLDESCRIBEPARAM,   SQL_API_SQLDISCONNECT,     SQL_API_SQLDRIVERCONNECT,
    SQL_API_SQLDRIVERS,         SQL_API_SQLENDTRAN,         SQL_API_SQLEXECDIRECT,     SQL_API_SQLEXECUTE,
    SQL_API_SQLEXTENDEDFETCH,   SQL_API_SQLFETCH,           SQL_API_SQLFETCHSCROLL,    SQL_API_SQLFOREIGNKEYS,
    SQL_API_SQLFREEHANDLE,      SQL_API_SQLFREESTMT,        SQL_API_SQLGETCONNECTATTR, SQL_API_SQLGETCURSORNAME,
    SQL_API_SQLGETDATA,         SQL_API_SQLGETDESCFIELD,    SQL_API_SQLGETDESCREC,     SQL_API_SQLGETDIAGFIELD,
    SQL_API_SQLGETDIAGREC,      SQL_API_SQLGETENVATTR,      SQL_API_SQLGETFUNCTIONS,   SQL_API_SQLGETINFO,
    SQL_API_SQLGETSTMTATTR,     SQL_API_SQLGETTYPEINFO,     SQL_API_SQLMORERESULTS,    SQL_API_SQLNATIVESQL,
    SQL_API_SQLNUMPARAMS,       SQL_API_SQLNUMRESULTCOLS,   SQL_API_SQLPARAMDATA,      SQL_API_SQLPREPARE,
    SQL_API_SQLPRIMARYKEYS,     SQL_API_SQLPROCEDURECOLUMNS, SQL_API_SQLPROCEDURES,    SQL_API_SQLPUTDATA,
    SQL_API_SQLROWCOUNT,        SQL_API_SQLSETCONNECTATTR,  SQL_API_SQLSETCURSORNAME,  SQL_API_SQLSETDESCFIELD,
    SQL_API_SQLSETDESCREC,      SQL_API_SQLSETENVATTR,      SQL_API_SQLSETSTMTATTR,    SQL_API_SQLSPECIALCOLUMNS,
    SQL_API_SQLSTATISTICS,      SQL_API_SQLTABLEPRIVILEGES, SQL_API_SQLTABLES,
};

// ODBC 2.x functions, supported as such for ODBC 2.x applications.
constexpr uint16_t ODBC2_ONLY_FUNCTIONS[] = {
    SQL_API_SQLALLOCCONNECT,     SQL_API_SQLALLOCENV,        SQL_API_SQLALLOCSTMT,      SQL_API_SQLBINDPARAMETER,
    SQL_API_SQLCOLATTRIBUTES,    SQL_API_SQLERROR,           SQL_API_SQLFREECONNECT,    SQL_API_SQLFREEENV,
    SQL_API_SQLFREESTMT,         SQL_API_SQLSETPARAM,        SQL_API_SQLTRANSACT,       SQL_API_SQLGETCONNECTOPTION,
    SQL_API_SQLGETSTMTOPTION,    SQL_API_SQLSETCONNECTOPTION, SQL_API_SQLSETSTMTOPTION, SQL_API_SQLPARAMOPTIONS,
};

// Several old ids may share one new id, as SQLFreeConnect and SQLFreeEnv both lead to
// SQLFreeHandle. An odbc2 id should have one row only, since the lookup in IsSupported stops at
// the first match.
struct Replacement
{
    uint16_t odbc2;
    uint16_t odbc3;
};

// The ODBC 3.x function that does the work of each ODBC 2.x one.
constexpr Replacement ODBC2_TO_ODBC3[] = {
    {SQL_API_SQLALLOCCONNECT, SQL_API_SQLALLOCHANDLE},      {SQL_API_SQLALLOCENV, SQL_API_SQLALLOCHANDLE},
    {SQL_API_SQLALLOCSTMT, SQL_API_SQLALLOCHANDLE},         {SQL_API_SQLCOLATTRIBUTES, SQL_API_SQLCOLATTRIBUTE},
    {SQL_API_SQLERROR, SQL_API_SQLGETDIAGREC},              {SQL_API_SQLFREECONNECT, SQL_API_SQLFREEHANDLE},
    {SQL_API_SQLFREEENV, SQL_API_SQLFREEHANDLE},            {SQL_API_SQLFREESTMT, SQL_API_SQLFREEHANDLE},
    {SQL_API_SQLSETPARAM, SQL_API_SQLBINDPARAMETER},        {SQL_API_SQLTRANSACT, SQL_API_SQLENDTRAN},
    {SQL_API_SQLGETCONNECTOPTION, SQL_API_SQLGETCONNECTATTR}, {SQL_API_SQLGETSTMTOPTION, SQL_API_SQLGETSTMTATTR},
    {SQL_API_SQLSETCONNECTOPTION, SQL_API_SQLSETCONNECTATTR}, {SQL_API_SQLSETSTMTOPTION, SQL_API_SQLSETSTMTATTR},
    {SQL_API_SQLPARAMOPTIONS, SQL_API_SQLSETSTMTATTR},
};

// Linear scan, so the lists need no particular order. N is deduced from the array itself, which
// leaves no separate length to keep in step when a list grows.
template <size_t N>
constexpr bool Contains(const uint16_t (&in_ids)[N], uint16_t in_id)
{
    for (uint16_t id : in_ids)
    {
        if (id == in_id)
        {
            return true;
        }
    }
    return false;
}

typedef std::array<uint16_t, ODBCFunctionsHelper::ODBC2_FUNCTION_COUNT> Odbc2Array;
typedef std::array<uint16_t, ODBCFunctionsHelper::ODBC3_FUNCTION_WORDS> Odbc3Array;

// Merges both lists into flags indexed by function id. An id found in both, such as
// SQL_API_SQLFREESTMT, just has the same flag set twice.
constexpr Odbc2Array MakeOdbc2Array()
{
    Odbc2Array flags{};
    for (uint16_t id : SUPPORTED_FUNCTIONS)
    {
        // ODBC 3.x ids such as SQL_API_SQLALLOCHANDLE (1001) lie beyond this array and are left
        // out; without the test they would index past its end.
        if (id < flags.size())
        {
            flags[id] = SQL_TRUE;
        }
    }
    for (uint16_t id : ODBC2_ONLY_FUNCTIONS)
    {
        // No range test here: the array is built in a constant expression, so an id too large for
        // it stops compilation.
        flags[id] = SQL_TRUE;
    }
    return flags;
}

// Only the ODBC 3.x functions: an ODBC 3.x application asks for the bitmap.
constexpr Odbc3Array MakeOdbc3Array()
{
    Odbc3Array words{};
    for (uint16_t id : SUPPORTED_FUNCTIONS)
    {
        // The upper bits of the id choose the 16-bit word and the low four bits choose the bit in
        // it. For SQL_API_SQLALLOCHANDLE, 1001 >> 4 is 62 and 1001 & 0xF is 9, so bit 9 of word 62
        // is set. The old word is ORed in because neighbouring ids share it.
        words[id >> 4] = static_cast<uint16_t>(words[id >> 4] | (1u << (id & 0xF)));
    }
    return words;
}

// Being constexpr, both answers exist before any code of the library runs and can be read from
// several threads at once.
constexpr Odbc2Array ODBC2_ANSWER = MakeOdbc2Array();
constexpr Odbc3Array ODBC3_ANSWER = MakeOdbc3Array();

// Decides in order: a function in the main list is supported for every version; one in neither
// list is not; an ODBC 2.x one depends on the application's version. The ids that request a whole
// table are in neither list and would give false here, so they belong to the two GetFunctions
// methods.
bool IsSupported(uint16_t in_function, int32_t in_odbcVersion)
{
    if (Contains(SUPPORTED_FUNCTIONS, in_function))
    {
        return true;
    }
    if (!Contains(ODBC2_ONLY_FUNCTIONS, in_function))
    {
        return false;
    }
    if (SQL_OV_ODBC2 == in_odbcVersion)
    {
        return true;
    }
    // For other versions the old function counts as supported when its replacement is: SQLError
    // leads to SQLGetDiagRec, which is in the main list, so the answer is true.
    const Replacement* end = std::end(ODBC2_TO_ODBC3);
    const Replacement* found = std::find_if(std::begin(ODBC2_TO_ODBC3), end,
                                            [in_function](const Replacement& r) { return r.odbc2 == in_function; });
    // The end test must come first, as an id without a row leaves nothing to dereference. Such an
    // id is reported as unsupported.
    return (end != found) && Contains(SUPPORTED_FUNCTIONS, found->odbc3);
}

} // namespace

// Overwrites the caller's whole array, which must have room for ODBC2_FUNCTION_COUNT elements; no
// length is passed that could be checked.
void ODBCFunctionsHelper::GetFunctionsODBC2(uint16_t* io_supported)
{
    TAVRO_ASSERT(io_supported);
    std::memcpy(io_supported, ODBC2_ANSWER.data(), sizeof ODBC2_ANSWER);
}

// The buffer must hold ODBC3_FUNCTION_WORDS 16-bit words. All of them are replaced, including
// those with no bit set.
void ODBCFunctionsHelper::GetFunctionsODBC3(uint16_t* io_supported)
{
    TAVRO_ASSERT(io_supported);
    std::memcpy(io_supported, ODBC3_ANSWER.data(), sizeof ODBC3_ANSWER);
}

void ODBCFunctionsHelper::FunctionIsSupported(uint16_t in_function, uint16_t* out_supported, int32_t in_odbcVersion)
{
    TAVRO_ASSERT(out_supported);
    *out_supported = IsSupported(in_function, in_odbcVersion) ? SQL_TRUE : SQL_FALSE;
}

} // namespace ODBC
} // namespace Tavro
