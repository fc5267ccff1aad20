// What the exported functions and their tasks do at the C boundary: find the
// diagnostics of a handle of any kind, tell the value kind of an SQLGetInfo
// item, move text between the application's 8-bit buffers and the driver
// manager's wide buffers, keep a task's own copy of wide text, and turn a
// catalog function's argument into what the data store receives.
//
// Wide buffers hold code units of the driver manager's encoding (2 bytes under
// unixODBC, 4 under iODBC), whatever pointer type the caller holds them by.
// 8-bit text is in the application's encoding. Lengths follow ODBC: bytes or
// code units as the length-in-bytes flag says, SQL_NTS (-3) for an input that
// ends at its first NUL, output lengths without the terminator. Any other
// negative input length is refused with HY090 "InvalidStrOrBuffLen" before a
// byte of text is read.
#pragma once

#include "DSI/DSIMetadataTableID.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/Variant.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace ODBC {

class DiagManager;
class Driver;
class ICatalogFunctionContext;

class CInterfaceUtilities
{
public:
    CInterfaceUtilities() = delete;

    /// The diagnostics of the environment (1), connection (2), statement (3)
    /// or descriptor (4) behind the handle; null for a handle of no object or
    /// any other type. Logs nothing.
    static DiagManager* GetDiagManager(Driver& in_driver, int16_t in_handleType, void* in_handle);

    /// The value kind of an information type; HY000 "InvalidGetInfoField"
    /// for a type the driver does not know.
    static Support::AttributeType GetInfoSqlType(uint16_t in_infoType);

    /// Application 8-bit text into a wide buffer, terminated and cut to fit
    /// (whole characters only; out_truncated tells). Returns what was
    /// written, terminator excluded. A null text returns 0 and touches
    /// neither the buffer nor the flag.
    static int32_t ConvertSQLCHARBufferToSQLWCHARBuffer(const void* in_text, int32_t in_length, void* out_buffer,
                                                        int32_t in_bufferLength, bool in_lengthInBytes,
                                                        bool& out_truncated);

    /// Wide text (in_lengthInBytes says how in_length counts; an embedded NUL
    /// ends it) into the application's 8-bit buffer: out_length receives the
    /// whole length in bytes, the buffer the first bytes that fit and a
    /// terminator, cut at a byte even inside a character. A buffer without
    /// room for the terminator receives nothing. A null buffer: nothing is
    /// done, neither length nor flag set.
    static void ConvertSQLWCHARBufferToSQLCHARBuffer(const void* in_wideText, int32_t in_length, void* out_buffer,
                                                     int32_t in_bufferLength, int32_t* out_length,
                                                     bool in_lengthInBytes, bool& out_truncated);

    /// The same with 16-bit lengths; a whole length beyond 32767 is reported
    /// as 32767, still more than any such buffer holds.
    static void ConvertSQLWCHARBufferToSQLCHARBuffer(const void* in_wideText, int16_t in_length, void* out_buffer,
                                                     int16_t in_bufferLength, int16_t* out_length,
                                                     bool in_lengthInBytes, bool& out_truncated);

    /// A task's own copy of the driver manager's wide text (in_length in code
    /// units, or SQL_NTS), terminator not copied; the copy's array is reused
    /// when it already has the size. Returns the length in code units.
    static int32_t CopySQLWCHARBufferFromDriverManager(const void* in_source, int32_t in_length,
                                                       Support::AutoArrayPtr<unsigned char>& io_copy);

    /// Appends one catalog argument: given text (empty included) as it is; a
    /// null one as the driver's filter for a null catalog when the data
    /// source has catalogs (SQL_CATALOG_NAME "Y") and SQL_ATTR_METADATA_ID is
    /// off, escaped as a pattern under in_isPattern; else as null text.
    static void AddCatalogParameter(DSI::DSIMetadataTableID in_tableId, const ICatalogFunctionContext& in_statement,
                                    const Support::tavro_wstring& in_argument, bool in_isPattern,
                                    std::vector<Support::Variant>& io_arguments);

    /// SQLGetDiagFieldW of any handle: the row and column number of a handle
    /// that is no statement are SQL_ERROR without a record; a handle without
    /// diagnostics SQL_INVALID_HANDLE.
    static int16_t DoGetDiagFieldW(int16_t in_handleType, void* in_handle, int16_t in_recNumber,
                                   int16_t in_diagIdentifier, void* out_diagInfo, int16_t in_bufferLength,
                                   int16_t* out_stringLength);

    /// SQLGetDiagRecW of any handle; SQL_INVALID_HANDLE for a handle without
    /// diagnostics.
    static int16_t DoGetDiagRecW(int16_t in_handleType, void* in_handle, int16_t in_recNumber, void* out_sqlState,
                                 int32_t* out_nativeError, void* out_messageText, int16_t in_bufferLength,
                                 int16_t* out_textLength);

    /// Raises HY090 "InvalidStrOrBuffLen" for a negative input length other
    /// than SQL_NTS.
    static void CheckInputLength(int32_t in_length);
};

} // namespace ODBC
} // namespace Tavro
