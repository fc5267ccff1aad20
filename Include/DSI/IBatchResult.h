#pragma once

#include "Support/Exceptions/ErrorException.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {

// The outcome of a batch of statements, one entry per statement run, in order.
class IBatchResult
{
public:
    enum MoveResult : int32_t
    {
        ROWCOUNT_RESULT = 0, // a row count, known or not
        ERRORS_RESULT = 1,   // the errors the statement raised
        NO_MORE_RESULTS = 2
    };

    virtual ~IBatchResult();

    virtual MoveResult MoveNext() = 0;
    // False for a row count that is not known.
    virtual bool GetCurrentRowCount(uint64_t& out_rowCount) const = 0;
    // Empty for an entry that holds no errors.
    virtual const std::vector<Support::ErrorException>& GetCurrentErrors() const = 0;
};

} // namespace DSI
} // namespace Tavro
