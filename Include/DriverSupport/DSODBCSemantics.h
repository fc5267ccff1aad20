// The ODBC semantics of drivers built on the driver-support library.
#pragma once

#include "DSI/ODBCSemantics.h"
#include "Support/tavro_wstring.h"

namespace Tavro {
namespace DriverSupport {

class DSODBCSemantics : public DSI::ODBCSemantics
{
public:
    // How setting keys and catalog names compare without case: the
    // Turkish-aware folding of the dotted and dotless i when the platform
    // locale's language is "tr" or "az", the default folding otherwise.
    static Support::tavro_wstring::CaseInsensitiveBehaviour GetCaseInsensitiveBehaviourForDriver();
};

} // namespace DriverSupport
} // namespace Tavro
