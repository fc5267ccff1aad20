#include "DSI/IDriver.h"

#include "DSI/IEnvironment.h"
#include "DSI/ODBCSemantics.h"
#include "DSI/ServerSemantics.h"
#include "Support/Security/KerberosInterfaces.h"
#include "Support/UtilityFactory.h"

namespace Tavro {
namespace DSI {

IDriver::~IDriver() = default;

Support::AutoPtr<ODBCSemantics> IDriver::CreateODBCSemantics()
{
    return Support::AutoPtr<ODBCSemantics>(new ODBCSemantics());
}

Support::AutoPtr<ServerSemantics> IDriver::CreateServerSemantics()
{
    return Support::AutoPtr<ServerSemantics>(new ServerSemantics(*this));
}

} // namespace DSI
} // namespace Tavro
