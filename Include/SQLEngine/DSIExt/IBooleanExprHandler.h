#pragma once

#include "SQLEngine/DSIExtResultSet.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEBooleanExpr;

// A driver's taker of conditions over one table or one join of two tables.
// The engine offers a condition whole or clause by clause and then asks for
// the result set that applies what was taken.
class IBooleanExprHandler
{
public:
    virtual ~IBooleanExprHandler() = default;

    // Asked after each clause offered one by one; false ends the offer.
    virtual bool CanHandleMoreClauses() = 0;

    // True when the driver takes the condition. The engine keeps ownership
    // and removes what was taken only once a result came back.
    virtual bool Passdown(AEBooleanExpr* in_condition) = 0;

    // The driver's table for what it took; empty when it took nothing.
    virtual Support::SharedPtr<DSIExtResultSet> GetResult() = 0;

protected:
    IBooleanExprHandler() = default;
    IBooleanExprHandler(const IBooleanExprHandler&) = delete;
    IBooleanExprHandler& operator=(const IBooleanExprHandler&) = delete;
};

} // namespace SQLEngine
} // namespace Tavro
