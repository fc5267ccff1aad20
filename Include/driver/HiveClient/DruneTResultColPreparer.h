#pragma once

#include "driver/HiveClient/IDruneTResultColPreparer.h"

#include <cstdint>

namespace Tavro {
namespace Drune {

class DruneRowSetBuffer;

// A column preparer over a policy that knows where the column's data lies:
// Policy::Prepare(buffer, column) does the work.
template <class Policy>
class DruneTResultColPreparer : public IDruneTResultColPreparer
{
public:
    DruneTResultColPreparer(DruneRowSetBuffer& in_buffer, uint16_t in_column)
        : m_buffer(in_buffer), m_column(in_column)
    {
    }

    void Prepare() override { Policy::Prepare(m_buffer, m_column); }

private:
    // The buffer whose pages the column lies in; not owned.
    DruneRowSetBuffer& m_buffer;

    uint16_t m_column;
};

} // namespace Drune
} // namespace Tavro
