#pragma once

#include "Support/AutoPtr.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// One piece of a parameter value pushed at execution time (one SQLPutData
// call): the SQL type of the parameter's source and the piece's bytes, which
// the piece owns.
struct PushedParamData
{
    int16_t m_sqlType = 0;
    uint32_t m_length = 0;
    Support::AutoArrayPtr<unsigned char> m_data;
};

} // namespace SQLEngine
} // namespace Tavro
