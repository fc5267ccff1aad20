#pragma once

#include "Support/tavro_wstring.h"

namespace Tavro {
namespace SQLEngine {

// One entry of a PIVOT's IN list as the tree builder records it.
class AEPivotColumn
{
public:
    explicit AEPivotColumn(const Support::tavro_wstring& in_name) : m_name(in_name) {}

    // The alias written after the entry (AS name); empty when none was.
    const Support::tavro_wstring& GetName() const { return m_name; }

private:
    Support::tavro_wstring m_name;
};

} // namespace SQLEngine
} // namespace Tavro
