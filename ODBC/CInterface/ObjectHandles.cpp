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

} // namespace ODBC
} // namespace Tavro
