// Handles of any kind to their diagnostics, the wide diagnostic calls shared
// by both forms of the diagnostic exports, and catalog arguments for the
// data store.
#include "ODBC/CInterfaceUtilities.h"

#include "ODBC/CatalogFunctionUtilities.h"
#include "ODBC/Connection.h"
#include "ODBC/Descriptor.h"
#include "ODBC/DiagManager.h"
#include "ODBC/Driver.h"
#include "ODBC/Environment.h"
#include "ODBC/HandleMaps.h"
#include "ODBC/ObjectHandles.h"
#include "ODBC/Statement.h"
#include "Tools/trace.h"

#include <sql.h>
#include <sqlext.h>

namespace Tavro {
namespace ODBC {

using Support::tavro_wstring;

namespace {

template <class TObject>
DiagManager* DiagnosticsOf(TObject* in_object)
{
    return (nullptr == in_object) ? nullptr : &in_object->GetDiagManager();
}

bool IsCatalogNameSupported(const ICatalogFunctionContext& in_statement)
{
    const Support::AttributeData* catalogName = in_statement.GetInfo(SQL_CATALOG_NAME);
    return (nullptr != catalogName) && (nullptr != catalogName->GetWStringValue()) &&
           (tavro_wstring(L"Y") == *catalogName->GetWStringValue());
}

/// Runs the read on the diagnostics of the object behind the handle, counted
/// in on the handle while it reads: a release of the object waits for or
/// refuses the read as it does any other call, so the records and their lock
/// stay valid under it. SQL_INVALID_HANDLE for a handle of no object.
template <class TObject, class TRead>
int16_t ReadDiagnosticsOf(void* in_handle, TRead& in_read)
{
    HandleCall<TObject> call(in_handle);
    TObject* object = call.Get();
    return (nullptr == object) ? static_cast<int16_t>(SQL_INVALID_HANDLE) : in_read(object->GetDiagManager());
}

template <class TRead>
int16_t ReadDiagnostics(int16_t in_handleType, void* in_handle, TRead in_read)
{
    switch (in_handleType)
    {
    case SQL_HANDLE_ENV:
        return ReadDiagnosticsOf<Environment>(in_handle, in_read);
    case SQL_HANDLE_DBC:
        return ReadDiagnosticsOf<Connection>(in_handle, in_read);
    case SQL_HANDLE_STMT:
        return ReadDiagnosticsOf<Statement>(in_handle, in_read);
    case SQL_HANDLE_DESC:
        return ReadDiagnosticsOf<Descriptor>(in_handle, in_read);
    default:
        return SQL_INVALID_HANDLE;
    }
}

} // namespace

DiagManager* CInterfaceUtilities::GetDiagManager(Driver& in_driver, int16_t in_handleType, void* in_handle)
{
    switch (in_handleType)
    {
    case SQL_HANDLE_ENV:
        return DiagnosticsOf(in_driver.GetEnvironment(in_handle));
    case SQL_HANDLE_DBC:
        return DiagnosticsOf(in_driver.GetConnectionHandleMap().MapConnectionHandle(in_handle));
    case SQL_HANDLE_STMT:
        return DiagnosticsOf(in_driver.GetStatementHandleMap().MapStatementHandle(in_handle));
    case SQL_HANDLE_DESC:
        return DiagnosticsOf(in_driver.GetDescriptor(in_handle));
    default:
        return nullptr;
    }
}

void CInterfaceUtilities::AddCatalogParameter(DSI::DSIMetadataTableID in_tableId,
                                              const ICatalogFunctionContext& in_statement,
                                              const tavro_wstring& in_argument, bool in_isPattern,
                                              std::vector<Support::Variant>& io_arguments)
{
    if (!in_argument.IsNull())
    {
        io_arguments.emplace_back(in_argument);
        return;
    }
    // A null catalog stands for the current one, unless the application
    // said its arguments are identifiers or the data source has no catalogs.
    if (IsCatalogNameSupported(in_statement) && (SQL_TRUE != in_statement.GetStatementAttribute(SQL_ATTR_METADATA_ID)))
    {
        io_arguments.emplace_back(
            CatalogFunctionUtilities::GetFilterForNullCatalog(in_tableId, in_statement, in_isPattern));
        return;
    }
    io_arguments.emplace_back(tavro_wstring());
}

int16_t CInterfaceUtilities::DoGetDiagFieldW(int16_t in_handleType, void* in_handle, int16_t in_recNumber,
                                             int16_t in_diagIdentifier, void* out_diagInfo, int16_t in_bufferLength,
                                             int16_t* out_stringLength)
{
    // Row and column numbers belong to statements; asking another handle is
    // answered without a record, which would change what is being read.
    if ((SQL_HANDLE_STMT != in_handleType) &&
        ((SQL_DIAG_ROW_NUMBER == in_diagIdentifier) || (SQL_DIAG_COLUMN_NUMBER == in_diagIdentifier)))
    {
        TAVRO_TRACE(1, "HandleType: %d, DiagIdentifier: %d", in_handleType, in_diagIdentifier);
        return SQL_ERROR;
    }
    return ReadDiagnostics(in_handleType, in_handle, [&](DiagManager& io_diagnostics) {
        return io_diagnostics.SQLGetDiagFieldW(in_recNumber, in_diagIdentifier, out_diagInfo, in_bufferLength,
                                               out_stringLength);
    });
}

int16_t CInterfaceUtilities::DoGetDiagRecW(int16_t in_handleType, void* in_handle, int16_t in_recNumber,
                                           void* out_sqlState, int32_t* out_nativeError, void* out_messageText,
                                           int16_t in_bufferLength, int16_t* out_textLength)
{
    return ReadDiagnostics(in_handleType, in_handle, [&](DiagManager& io_diagnostics) {
        return io_diagnostics.SQLGetDiagRecW(in_recNumber, out_sqlState, out_nativeError, out_messageText,
                                             in_bufferLength, out_textLength);
    });
}

} // namespace ODBC
} // namespace Tavro
