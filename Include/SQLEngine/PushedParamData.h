#pragma once

#include "Support/AutoPtr.h"

#include <cstdint>
#include <map>
#include <vector>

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

// The data pushed at execution time for the parameters of one set, by
// parameter number.
using PushedParamDataMap = std::map<uint16_t, std::vector<PushedParamData>>;

} // namespace SQLEngine
} // namespace Tavro
