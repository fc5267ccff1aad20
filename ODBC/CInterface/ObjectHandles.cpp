#include "ODBC/ObjectHandles.h"

#include "ODBC/AppDescriptor.h"
#include "ODBC/Driver.h"

namespace Tavro {
namespace ODBC {

Environment* ObjectHandles<Environment>::Map(void* in_handle)
{
    Driver* driver = Driver::GetExistingDriver();
    return (nullptr == driver) ? nullptr : driver->GetEnvironment(in_handle);
}

Connection* ObjectHandles<Connection>::Map(void* in_handle)
{
    Driver* driver = Driver::GetExistingDriver();
    return (nullptr == driver) ? nullptr : driver->GetConnectionHandleMap().MapConnectionHandle(in_handle);
}

Statement* ObjectHandles<Statement>::Map(void* in_handle)
{
    Driver* driver = Driver::GetExistingDriver();
    return (nullptr == driver) ? nullptr : driver->GetStatementHandleMap().MapStatementHandle(in_handle);
}

Descriptor* ObjectHandles<Descriptor>::Map(void* in_handle)
{
    Driver* driver = Driver::GetExistingDriver();
    return (nullptr == driver) ? nullptr : driver->GetDescriptor(in_handle);
}

Descriptor* ObjectHandles<Descriptor>::Enter(void* in_handle, CallCount*& out_count)
{
    HandleMapSet& maps = HandleMapSet::Get();
    Descriptor* descriptor = maps.m_implDescriptorMap.EnterCall(in_handle, out_count);
    return (nullptr != descriptor) ? descriptor : maps.m_appDescriptorMap.EnterCall(in_handle, out_count);
}

} // namespace ODBC
} // namespace Tavro
