// The handle records a release closes before it destroys objects: all of
// them or none. Whatever is still closed when the holder goes is opened
// again, unless the release kept them (its objects are destroyed, and their
// records stay closed until their handles are drawn again).
#pragma once

#include <cstdint>
#include <vector>

namespace Tavro {
namespace ODBC {

class CallCount;
class Connection;
class Statement;

class ClosedCalls
{
public:
    ClosedCalls() : m_busy(nullptr), m_isKept(false) {}
    ~ClosedCalls();

    ClosedCalls(const ClosedCalls&) = delete;
    ClosedCalls& operator=(const ClosedCalls&) = delete;

    /// Closes the record when exactly in_ownCalls calls are inside it (null,
    /// a handle never used, has none to close). False, the record noted as
    /// the busy one, otherwise.
    bool TryClose(CallCount* in_count, uint64_t in_ownCalls);

    /// The statement's record and its four descriptors'.
    bool TryCloseStatement(const Statement& in_statement, uint64_t in_ownCalls);

    /// The first record that could not be closed (another thread's call is
    /// inside, or another release closed it); null when none refused.
    CallCount* GetBusy() const { return m_busy; }

    /// The objects are destroyed: the records stay closed.
    void Keep() { m_isKept = true; }

private:
    std::vector<CallCount*> m_closed;
    CallCount* m_busy;
    bool m_isKept;
};

} // namespace ODBC
} // namespace Tavro
