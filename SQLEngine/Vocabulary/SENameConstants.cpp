/*
 * Builds the table of the engine's name strings once and hands out references into it by index.
 */
#include "SQLEngine/SENameConstants.h"

#include <array>

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

namespace {

static_assert(204 == SE_NAME_COUNT, "the engine names 204 things");

using NameTable = std::array<tavro_wstring, SE_NAME_COUNT>;

NameTable BuildNameTable()
{
    NameTable table;
#define SE_NAME_BUILD(constant, text) table[SE_NAME_INDEX_##constant] = tavro_wstring(text);
    SE_NAME_CONSTANT_LIST(SE_NAME_BUILD, SE_NAME_BUILD)
#undef SE_NAME_BUILD
    return table;
}

} // namespace

const tavro_wstring& SENameConstant::Get() const
{
    // Built on the first call, which C++ makes thread-safe, so even initializers in other files
    // can ask for names.
    static const NameTable s_names = BuildNameTable();
    return s_names[m_index];
}

} // namespace SQLEngine
} // namespace Tavro
