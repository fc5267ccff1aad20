#include "SQLEngine/ETree/Value/AggregateFunctions/ETCountDistinctAggrFn.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETCountDistinctAggrFn::ETCountDistinctAggrFn(Support::SharedPtr<ETValueExpr> in_operand,
                                             Support::SqlTypeMetadata* in_metadata, unsigned int in_columnSize,
                                             const std::atomic<bool>& in_isCanceled,
                                             DSIExtExecutorContext* in_context)
    : ETDistinctAggregateFn<unsigned long long, unsigned long long>(std::move(in_operand), in_metadata,
                                                                    in_columnSize, SE_FUNCT_COUNT, in_isCanceled,
                                                                    in_context)
{
}

ETCountDistinctAggrFn::~ETCountDistinctAggrFn() = default;

Support::tavro_wstring ETCountDistinctAggrFn::GetLogString() const
{
    return Support::tavro_wstring(L"ETCountDistinctAggrFn");
}

bool ETCountDistinctAggrFn::CalculateValue(unsigned long long& out_value)
{
    out_value = 0;
    while (MoveToNextDistinctValue())
    {
        ++out_value;
    }
    return false;
}

} // namespace SQLEngine
} // namespace Tavro
