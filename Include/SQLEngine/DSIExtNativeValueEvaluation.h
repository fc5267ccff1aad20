#pragma once

namespace Tavro {
namespace SQLEngine {

class ETDataRequest;

// The driver's evaluation of a native value expression for one opening of
// its execution node; owned by that node.
class DSIExtNativeValueEvaluation
{
public:
    // Fills the request with the expression's value for the current row (from
    // its offset, at most its maximum size); true while more remains.
    virtual bool RetrieveData(ETDataRequest& io_request) = 0;
    virtual ~DSIExtNativeValueEvaluation() = default;
};

} // namespace SQLEngine
} // namespace Tavro
