// The base of drivers built on the driver-support library: the DSI driver
// with the driver-support library's ODBC semantics.
#pragma once

#include "DSI/DSIDriver.h"

namespace Tavro {
namespace DriverSupport {

class DSCommonDriver : public DSI::DSIDriver
{
public:
    DSCommonDriver() = default;
    ~DSCommonDriver() override;

    // A new DSODBCSemantics, owned by the caller.
    Support::AutoPtr<DSI::ODBCSemantics> CreateODBCSemantics() override;
};

} // namespace DriverSupport
} // namespace Tavro
