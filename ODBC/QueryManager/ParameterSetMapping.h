// Diagnostics posted while the data store runs carry its parameter-set
// numbers; they are mapped to application rows while a mapping lives, and
// the mapper is unregistered however the data store's call ends.
#pragma once

#include "ODBC/DiagManager.h"
#include "ODBC/ParameterSets.h"

namespace Tavro {
namespace ODBC {

class ParameterSetMapping
{
public:
    ParameterSetMapping(DiagManager& in_diagnostics, const ParameterSets& in_sets)
        : m_diagnostics(in_diagnostics), m_sets(in_sets)
    {
        m_diagnostics.RegisterParameterSetMapper(m_sets);
    }
    ~ParameterSetMapping() { m_diagnostics.UnregisterParameterSetMapper(m_sets); }

    ParameterSetMapping(const ParameterSetMapping&) = delete;
    ParameterSetMapping& operator=(const ParameterSetMapping&) = delete;

private:
    DiagManager& m_diagnostics;
    const ParameterSets& m_sets;
};

} // namespace ODBC
} // namespace Tavro
