// Benchmarks through a driver manager stop at the first failed ODBC call,
// with the call's name and its first diagnostic.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <stdexcept>
#include <string>

namespace FerrowBench {

inline void Check(SQLRETURN in_result, SQLSMALLINT in_type, SQLHANDLE in_handle, const char* in_call)
{
    if (SQL_SUCCEEDED(in_result))
    {
        return;
    }
    SQLCHAR state[6] = {};
    SQLCHAR message[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLGetDiagRec(in_type, in_handle, 1, state, &native, message, sizeof(message), &length);
    throw std::runtime_error(std::string(in_call) + ": " + reinterpret_cast<char*>(state) + " " +
                             reinterpret_cast<char*>(message));
}

} // namespace FerrowBench
