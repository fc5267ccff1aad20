/*
 * Builds exceptions on top of ErrorException, each constructor passing fixed or given values to
 * its base. ODBCInternalException and the classes under it report a general error with -1 for row
 * and column, so their type is what tells a handler the cases apart. DataWarningOrError stands
 * beside that family and takes its state and position from the caller.
 */
#include "ODBC/ODBCInternalException.h"

#include "ODBC/DataWarningOrError.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"

namespace Tavro {
namespace ODBC {

using Support::DIAG_GENERAL_ERROR;
using Support::LocalizableDiagnostic;
using Support::ODBC_ERROR;
using Support::tavro_wstring;

ODBCInternalException::ODBCInternalException(const tavro_wstring& in_messageKey)
    : ErrorException(DIAG_GENERAL_ERROR, LocalizableDiagnostic(ODBC_ERROR, in_messageKey), -1, -1)
{
}

ODBCInternalException::ODBCInternalException(const LocalizableDiagnostic& in_diagnostic)
    : ErrorException(DIAG_GENERAL_ERROR, in_diagnostic, -1, -1)
{
}

ODBCInternalException::~ODBCInternalException() = default;

NoDataException::NoDataException(const tavro_wstring& in_messageKey) : ODBCInternalException(in_messageKey) {}

NoDataException::~NoDataException() = default;

// Base of the two classes below, so a handler for it must come after theirs to tell C type from
// SQL type failures.
InvalidTypeException::InvalidTypeException(const tavro_wstring& in_messageKey) : ODBCInternalException(in_messageKey)
{
}

InvalidTypeException::~InvalidTypeException() = default;

InvalidCTypeException::InvalidCTypeException(const tavro_wstring& in_messageKey) : InvalidTypeException(in_messageKey)
{
}

InvalidCTypeException::~InvalidCTypeException() = default;

InvalidSQLTypeException::InvalidSQLTypeException(const tavro_wstring& in_messageKey)
    : InvalidTypeException(in_messageKey)
{
}

InvalidSQLTypeException::~InvalidSQLTypeException() = default;

// Handlers for ODBCInternalException don't catch this type. in_isError alone records whether the
// caller meant an error, whatever the state.
DataWarningOrError::DataWarningOrError(bool in_isError,
                                       Support::DiagState in_state,
                                       const tavro_wstring& in_messageKey,
                                       int64_t in_rowNumber,
                                       int32_t in_columnNumber)
    : ErrorException(in_state, ODBC_ERROR, in_messageKey, in_rowNumber, in_columnNumber), m_isError(in_isError)
{
}

DataWarningOrError::~DataWarningOrError() = default;

} // namespace ODBC
} // namespace Tavro
