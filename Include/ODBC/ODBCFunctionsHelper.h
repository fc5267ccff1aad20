// The answers of SQLGetFunctions: which ODBC functions the driver supports,
// one at a time, as the ODBC 2.x array of 100 flags (SQL_API_ALL_FUNCTIONS)
// or as the ODBC 3.x bitmap of 250 words (SQL_API_ODBC3_ALL_FUNCTIONS). The
// tables are constant and the answers computed from them at compile time.
#pragma once

#include <cstdint>

namespace Tavro {
namespace ODBC {

class ODBCFunctionsHelper
{
public:
    /// Elements of the two arrays.
    static constexpr int ODBC2_FUNCTION_COUNT = 100;
    static constexpr int ODBC3_FUNCTION_WORDS = 250;

    ODBCFunctionsHelper() = delete;

    /// SQL_TRUE at every supported id below 100, SQL_FALSE elsewhere; the
    /// ODBC 2.x functions count as supported. The array must be given.
    static void GetFunctionsODBC2(uint16_t* io_supported);

    /// Bit (id mod 16) of word (id div 16) for every supported ODBC 3.x
    /// function; all 250 words are written. The array must be given.
    static void GetFunctionsODBC3(uint16_t* io_supported);

    /// SQL_TRUE or SQL_FALSE into out_supported for one function id. An
    /// ODBC 2.x function is supported for an application of version 2, and
    /// for later ones when its replacement is.
    static void FunctionIsSupported(uint16_t in_function, uint16_t* out_supported, int32_t in_odbcVersion);
};

} // namespace ODBC
} // namespace Tavro
