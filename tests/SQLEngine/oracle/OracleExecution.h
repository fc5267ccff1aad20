// Executes a prepared statement of the engine once, as the ODBC layer does
// with one set of parameters: the tests' oracle queries and the benchmarks
// over SQL text share it.
#pragma once

#include "SqliteOracle.h"

#include <vector>

namespace Tavro {
namespace DSI {
class IQueryExecutor;
} // namespace DSI
} // namespace Tavro

namespace FerrowTest {

// One set of the parameters (integers bound as INTEGER, doubles as DOUBLE,
// texts as VARCHAR), no output parameters. The first error the execution
// posts is raised; a failed set without one raises "SetFailed".
void ExecuteOnce(Tavro::DSI::IQueryExecutor& io_executor, const std::vector<OracleValue>& in_parameters);

} // namespace FerrowTest
