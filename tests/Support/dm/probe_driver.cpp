// libferrowdmprobe: the smallest ODBC driver a driver manager will connect
// to. On connect it runs the driver-manager detection and writes what it
// found to the file named by FERROW_DMPROBE_REPORT, one "key=value" a line.
// Its file name does not look like a driver manager's, so the stack walk
// passes it by.
#include "Support/DMCharacteristics.h"

#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

using Tavro::Support::DMCharacteristics;

namespace
{

struct ProbeHandle
{
    SQLSMALLINT type;
};

void WriteReport()
{
    const char* path = std::getenv("FERROW_DMPROBE_REPORT");
    if (!path)
    {
        return;
    }
    const DMCharacteristics dm;
    if (FILE* report = std::fopen(path, "w"))
    {
        std::fprintf(report, "name=%s\n", dm.GetDriverManagerName().c_str());
        std::fprintf(report, "version=%s\n", dm.GetDriverManagerVersion().c_str());
        std::fprintf(report, "odbcinstlib=%s\n", dm.GetODBCInstLibs().empty() ? "" : dm.GetODBCInstLibs()[0].c_str());
        std::fprintf(report, "encoding=%d\n", static_cast<int>(dm.GetEncoding()));
        std::fprintf(report, "truncworkaround=%d\n", dm.NeedsDiagMessageTruncWorkaround() ? 1 : 0);
        std::fclose(report);
    }
}

SQLRETURN CopyText(const char* in_text, SQLPOINTER out_buffer, SQLSMALLINT in_bufferLength, SQLSMALLINT* out_length)
{
    const size_t length = std::strlen(in_text);
    if (out_length)
    {
        *out_length = static_cast<SQLSMALLINT>(length);
    }
    if (out_buffer && in_bufferLength > 0)
    {
        const size_t copied = std::min(length, static_cast<size_t>(in_bufferLength - 1));
        std::memcpy(out_buffer, in_text, copied);
        static_cast<char*>(out_buffer)[copied] = '\0';
        return copied < length ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }
    return SQL_SUCCESS;
}

} // namespace

PROBE_EXPORT SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT in_type, SQLHANDLE, SQLHANDLE* out_handle)
{
    if (!out_handle)
    {
        return SQL_ERROR;
    }
    *out_handle = new ProbeHandle{in_type};
    return SQL_SUCCESS;
}

PROBE_EXPORT SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT, SQLHANDLE in_handle)
{
    std::unique_ptr<ProbeHandle> handle(static_cast<ProbeHandle*>(in_handle));
    return SQL_SUCCESS;
}

PROBE_EXPORT SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    return SQL_SUCCESS;
}

PROBE_EXPORT SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    return SQL_SUCCESS;
}

PROBE_EXPORT SQLRETURN SQL_API SQLGetInfo(
    SQLHDBC,
    SQLUSMALLINT in_infoType,
    SQLPOINTER out_value,
    SQLSMALLINT in_bufferLength,
    SQLSMALLINT* out_length)
{
    switch (in_infoType)
    {
        case SQL_DRIVER_ODBC_VER:
            return CopyText("03.80", out_value, in_bufferLength, out_length);
        case SQL_DRIVER_NAME:
            return CopyText("libferrowdmprobe.so", out_value, in_bufferLength, out_length);
        default:
            // Numbers and flags: zero is "not supported" for all of them.
            if (out_value && in_bufferLength >= 0)
            {
                std::memset(out_value, 0, in_bufferLength > 0 ? static_cast<size_t>(in_bufferLength) : 4);
            }
            if (out_length)
            {
                *out_length = 0;
            }
            return SQL_SUCCESS;
    }
}

PROBE_EXPORT SQLRETURN SQL_API SQLDriverConnect(
    SQLHDBC,
    SQLHWND,
    SQLCHAR* in_connectionString,
    SQLSMALLINT in_length,
    SQLCHAR* out_connectionString,
    SQLSMALLINT in_bufferLength,
    SQLSMALLINT* out_length,
    SQLUSMALLINT)
{
    WriteReport();
    const std::string connection = in_length == SQL_NTS
                                       ? std::string(reinterpret_cast<const char*>(in_connectionString))
                                       : std::string(reinterpret_cast<const char*>(in_connectionString),
                                                     static_cast<size_t>(in_length));
    return CopyText(connection.c_str(), out_connectionString, in_bufferLength, out_length);
}

PROBE_EXPORT SQLRETURN SQL_API SQLDisconnect(SQLHDBC)
{
    return SQL_SUCCESS;
}

PROBE_EXPORT SQLRETURN SQL_API SQLGetDiagRec(
    SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLCHAR*, SQLINTEGER*, SQLCHAR*, SQLSMALLINT, SQLSMALLINT*)
{
    return SQL_NO_DATA;
}
