// A problem with one cell while a row is delivered to the application: the
// fetch posts it for that cell as an error (the row fails) or as a warning.
#pragma once

#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace ODBC {

class DataWarningOrError : public Support::ErrorException
{
public:
    /// The component is ODBC_ERROR; -1 as row or column means none yet.
    DataWarningOrError(bool in_isError,
                       Support::DiagState in_state,
                       const Support::tavro_wstring& in_messageKey,
                       int64_t in_rowNumber = -1,
                       int32_t in_columnNumber = -1);

    ~DataWarningOrError() override;

    bool IsError() const { return m_isError; }

private:
    bool m_isError;
};

} // namespace ODBC
} // namespace Tavro
