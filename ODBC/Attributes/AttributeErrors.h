// The refusals the attribute stores share, raised as the ODBC layer's
// errors, and the one warning they post when a value was changed.
#pragma once

#include "ODBC/Attributes.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/IWarningListener.h"
#include "Support/NumberConverter.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace ODBC {
namespace AttributeErrors {

/// HY092 "InvalidAttrIdent" naming the attribute by its text.
[[noreturn]] inline void RaiseInvalidAttrIdent(const Support::tavro_wstring& in_name)
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_INVALID_ATTR_OPT_IDENT, Support::ODBC_ERROR,
                                       OdbcErrInvalidAttrIdent, std::vector<Support::tavro_wstring>{in_name}));
}

/// HY092 "InvalidAttrIdent" naming the attribute by its id in decimal.
[[noreturn]] inline void RaiseInvalidAttrIdent(int32_t in_attribute)
{
    RaiseInvalidAttrIdent(Support::NumberConverter::ConvertInt32ToWString(in_attribute));
}

/// An ODBC-layer error of the state and key, without parameters.
[[noreturn]] inline void Raise(Support::DiagState in_state, const wchar_t* in_key)
{
    TAVROTHROW(Support::ErrorException(in_state, Support::ODBC_ERROR, Support::tavro_wstring(in_key)));
}

/// HY024 "InvalidAttrVal".
[[noreturn]] inline void RaiseInvalidAttrVal()
{
    Raise(Support::DIAG_INVALID_ATTR_VAL, L"InvalidAttrVal");
}

/// 01S02 "OptAttrValChangedWarn".
inline void PostValueChanged(Support::IWarningListener* in_listener)
{
    if (nullptr != in_listener)
    {
        in_listener->PostWarning(Support::DIAG_OPT_VAL_CHANGED, Support::ODBC_ERROR,
                                 Support::tavro_wstring(L"OptAttrValChangedWarn"), -1, -1);
    }
}

} // namespace AttributeErrors
} // namespace ODBC
} // namespace Tavro
