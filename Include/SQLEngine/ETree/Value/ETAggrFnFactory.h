// The one place where a built-in aggregate becomes an execution-tree node:
// the function, the quantifier and the operand's SQL type and signedness
// choose one compiled class, so that rows are accumulated with no type test.
#pragma once

#include "SQLEngine/ETree/ETValueExpr.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/ETree/Value/ETAggregateFn.h"
#include "SQLEngine/SEFunctionNames.h"
#include "Support/SharedObject.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <atomic>
#include <cstdint>

namespace Tavro {
namespace DSI {
class DSIColumnMetadata;
}
namespace SQLEngine {

class AEAggrFunction;
class DSIExtExecutorContext;

// What the factory reads of an algebraic aggregate and its operand.
struct ETAggrFnInputs
{
    SEAggrFunctionID m_function;
    // Only SE_SET_QUANTIFIER_DISTINCT selects the DISTINCT classes.
    SESetQuantifier m_quantifier;
    // The operand's; passed to every constructor.
    Support::SqlTypeMetadata* m_operandMetadata;
    uint32_t m_operandColumnSize;
    // The scale of the aggregate's own result.
    int16_t m_resultScale;
    // The aggregate's column metadata; read only by character MIN and MAX.
    const DSI::DSIColumnMetadata* m_columnMetadata;
    // The aggregate's own result is an integer: SUM of integers then sums
    // exactly in 64 bits, as the data source that typed it does.
    bool m_isIntegerResult;
};

class ETAggrFnFactory
{
public:
    // The node for the aggregate over its materialized operand, owned by the
    // caller. Only DISTINCT nodes keep the cancel flag and the context. A
    // combination no class serves raises the invalid-argument error, each
    // refusal from its own line, before anything is allocated.
    static Support::SharedPtr<ETAggregateFn> MakeNewAggrFn(AEAggrFunction* in_node,
                                                           Support::SharedPtr<ETValueExpr> in_operand,
                                                           const std::atomic<bool>& in_isCanceled,
                                                           DSIExtExecutorContext* in_context);

    // The same from the inputs read already.
    static Support::SharedPtr<ETAggregateFn> MakeNewAggrFn(const ETAggrFnInputs& in_inputs,
                                                           Support::SharedPtr<ETValueExpr> in_operand,
                                                           const std::atomic<bool>& in_isCanceled,
                                                           DSIExtExecutorContext* in_context);
};

} // namespace SQLEngine
} // namespace Tavro
