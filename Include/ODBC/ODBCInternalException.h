// The ODBC layer's own failures: general errors (HY000) carrying a message key
// of the ODBC component. Two kinds are caught by type: NoDataException, which
// some entry points answer with SQL_NO_DATA, and InvalidTypeException, which
// descriptor operations report under the SQLSTATE of their own operation.
#pragma once

#include "Support/Exceptions/ErrorException.h"
#include "Support/LocalizableDiagnostic.h"
#include "Support/tavro_wstring.h"

namespace Tavro {
namespace ODBC {

class ODBCInternalException : public Support::ErrorException
{
public:
    explicit ODBCInternalException(const Support::tavro_wstring& in_messageKey);

    /// For messages with parameters; the diagnostic's component should be
    /// ODBC_ERROR.
    explicit ODBCInternalException(const Support::LocalizableDiagnostic& in_diagnostic);

    ~ODBCInternalException() override;
};

/// There is nothing to return ("AttrValNotFound", "NoMoreDataToFetch", ...).
class NoDataException : public ODBCInternalException
{
public:
    explicit NoDataException(const Support::tavro_wstring& in_messageKey);
    ~NoDataException() override;
};

/// A concise type given to a descriptor record is not valid.
class InvalidTypeException : public ODBCInternalException
{
public:
    explicit InvalidTypeException(const Support::tavro_wstring& in_messageKey);
    ~InvalidTypeException() override;
};

/// ... as a C type of an application descriptor record.
class InvalidCTypeException : public InvalidTypeException
{
public:
    explicit InvalidCTypeException(const Support::tavro_wstring& in_messageKey);
    ~InvalidCTypeException() override;
};

/// ... as an SQL type of an implementation parameter descriptor record.
class InvalidSQLTypeException : public InvalidTypeException
{
public:
    explicit InvalidSQLTypeException(const Support::tavro_wstring& in_messageKey);
    ~InvalidSQLTypeException() override;
};

} // namespace ODBC
} // namespace Tavro
