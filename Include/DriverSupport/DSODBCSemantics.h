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

    // Connection-setting keys compare as the driver's own keys do.
    Support::tavro_wstring::CaseInsensitiveBehaviour
    GetCaseInsensitiveBehaviourForConnSettings(DSI::IConnection& in_connection) override;

    // Transactions are faked exactly when the connection was told to ignore
    // them; a connection not built on the driver-support library never is.
    bool AllowFakeTransactions(DSI::IConnection& in_connection) override;
};

} // namespace DriverSupport
} // namespace Tavro
