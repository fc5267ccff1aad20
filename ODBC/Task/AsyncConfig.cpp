#include "ODBC/AsyncConfig.h"

namespace Tavro {
namespace ODBC {

namespace {

constexpr int A = AsyncConfig::ALLOW_ASYNC;

} // namespace

// Indexed by AsyncConfig::Slot.
const int AsyncConfig::s_asyncConfig[AsyncConfig::SLOT_COUNT] = {
    0, 0, A, A, 0, 0, 0, 0, // browse connect .. driver connect
    0, 0, A, A, A, A, A, 0, // end tran, exec direct .. foreign keys, get data
    A, 0, 0, 0, 0, 0, A, A, // get type info, .. prepare, primary keys, procedure columns
    A, 0, 0, 0, A, A, A, A  // procedures, put data, set connect attr, set pos, special columns .. tables
};

} // namespace ODBC
} // namespace Tavro
