#include "SQLEngine/ETree/Value/AggregateFunctions/ETCountAggrFn.h"

#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETCountAggrFn::ETCountAggrFn(Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata)
    : ETAggregateFn(std::move(in_operand), in_metadata, SE_FUNCT_COUNT, SE_SET_QUANTIFIER_ALL), m_count(0)
{
}

ETCountAggrFn::~ETCountAggrFn() = default;

Support::tavro_wstring ETCountAggrFn::GetLogString() const
{
    return Support::tavro_wstring(L"ETCountAggrFn");
}

void ETCountAggrFn::Reset()
{
    m_count = 0;
}

void ETCountAggrFn::Update()
{
    if (FetchOperand())
    {
        ++m_count;
    }
}

bool ETCountAggrFn::RetrieveData(ETDataRequest& io_request)
{
    Support::SqlData* data = io_request.GetSqlData();
    uint64_t* result = static_cast<uint64_t*>(data->GetBuffer());
    TAVRO_ASSERT(result);
    data->SetNull(false);
    *result = m_count;
    return false;
}

} // namespace SQLEngine
} // namespace Tavro
