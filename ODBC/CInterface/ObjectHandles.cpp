#include "ODBC/ObjectHandles.h"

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

Environment* ObjectHandles<Environment>::Enter(void* in_handle, CallCount*& out_count)
{
    out_count = nullptr;
    Driver* driver = Driver::GetExistingDriver();
    return (nullptr == driver) ? nullptr : driver->GetEnvironmentHandleMap().EnterCall(in_handle, out_count);
}

Connection* ObjectHandles<Connection>::Enter(void* in_handle, CallCount*& out_count)
{
    out_count = nullptr;
    Driver* driver = Driver::GetExistingDriver();
    return (nullptr == driver) ? nullptr : driver->GetConnectionHandleMap().EnterCall(in_handle, out_count);
}

Statement* ObjectHandles<Statement>::Enter(void* in_handle, CallCount*& out_count)
{
    out_count = nullptr;
    Driver* driver = Driver::GetExistingDriver();
    return (nullptr == driver) ? nullptr : driver->GetStatementHandleMap().EnterCall(in_handle, out_count);
}

Descriptor* ObjectHandles<Descriptor>::Enter(void* in_handle, CallCount*& out_count)
{
    out_count = nullptr;
    Driver* driver = Driver::GetExistingDriver();
    return (nullptr == driver) ? nullptr : driver->EnterDescriptorCall(in_handle, out_count);
}

} // namespace ODBC
} // namespace Tavro
