#include "DriverSupport/DSCommonDriver.h"

#include "DriverSupport/DSODBCSemantics.h"

namespace Tavro {
namespace DriverSupport {

DSCommonDriver::~DSCommonDriver() = default;

Support::AutoPtr<DSI::ODBCSemantics> DSCommonDriver::CreateODBCSemantics()
{
    return Support::AutoPtr<DSI::ODBCSemantics>(new DSODBCSemantics());
}

} // namespace DriverSupport
} // namespace Tavro
