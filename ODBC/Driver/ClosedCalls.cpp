/*
 * Closes a group of call counts so that no new calls enter the objects behind them, and reopens
 * them on destruction unless they are to be kept closed. The first count that refuses is
 * remembered in m_busy.
 */
#include "ODBC/ClosedCalls.h"

#include "ODBC/Descriptor.h"
#include "ODBC/Driver.h"
#include "ODBC/HandleMap.h"
#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/ImplRowDescriptor.h"
#include "ODBC/ImplicitAppDescriptor.h"
#include "ODBC/Statement.h"

namespace Tavro {
namespace ODBC {

ClosedCalls::~ClosedCalls()
{
    if (m_isKept)
    {
        return;
    }
    // Opening a record whose object went meanwhile is harmless: a call
    // entering it finds no object.
    for (CallCount* count : m_closed)
    {
        count->Reopen();
    }
}

bool ClosedCalls::TryClose(CallCount* in_count, uint64_t in_ownCalls)
{
    if (nullptr == in_count)
    {
        return true;
    }
    // Room is made before closing: if push_back threw afterwards, a closed count would be missing
    // from the list and never reopened.
    m_closed.reserve(m_closed.size() + 1);
    if (!in_count->TryClose(in_ownCalls))
    {
        m_busy = in_count;
        return false;
    }
    m_closed.push_back(in_count);
    return true;
}

bool ClosedCalls::TryCloseStatement(const Statement& in_statement, uint64_t in_ownCalls)
{
    Driver* driver = Driver::GetDriver();
    // The chain stops at the first busy object; those already closed stay listed for the
    // destructor to reopen.
    return TryClose(driver->GetStatementHandleMap().CallsOf(in_statement.GetHandle()), in_ownCalls) &&
           TryClose(driver->DescriptorCallsOf(in_statement.GetIPD()->GetHandle()), 0) &&
           TryClose(driver->DescriptorCallsOf(in_statement.GetIRD()->GetHandle()), 0) &&
           TryClose(driver->DescriptorCallsOf(in_statement.GetImplicitAPD()->GetHandle()), 0) &&
           TryClose(driver->DescriptorCallsOf(in_statement.GetImplicitARD()->GetHandle()), 0);
}

} // namespace ODBC
} // namespace Tavro
