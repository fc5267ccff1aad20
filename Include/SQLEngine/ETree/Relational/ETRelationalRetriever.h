#pragma once

#include "SQLEngine/ETDataRequest.h"

#include <vector>

namespace Tavro {
namespace DSI {
class IColumns;
} // namespace DSI

namespace SQLEngine {

// What the operators share to copy the rows of a relation into a temporary
// table. Stateless.
class ETRelationalRetriever
{
public:
    // One request per column, each with a holder of the column's type: long
    // data read up to the bytes a temporary table keeps in a row, other
    // values whole. Null columns, or requests already made, are internal
    // assertions.
    static void InitDataRequests(DSI::IColumns* in_columns, std::vector<ETDataRequest>& io_dataRequests);
};

} // namespace SQLEngine
} // namespace Tavro
