#pragma once

namespace Tavro {
namespace SQLEngine {

// The flag of an object that caches what it derived from relations and
// parameters: they set it when they move or change, the owner clears it
// after refreshing. Set at construction, so the first use computes.
class ETCacheInvalidationListener
{
public:
    ETCacheInvalidationListener() : m_isInvalidated(true) {}
    virtual ~ETCacheInvalidationListener();

    bool IsInvalidated() const { return m_isInvalidated; }
    void SetInvalidated(bool in_isInvalidated) { m_isInvalidated = in_isInvalidated; }

private:
    bool m_isInvalidated;
};

} // namespace SQLEngine
} // namespace Tavro
