#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/ETUnaryExprT.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

// IS NULL over a shared value operand: TRUE for NULL (and, when empty strings
// count as NULL, for a value of length 0), FALSE otherwise; never UNKNOWN.
// One request, made at construction, serves every row.
class ETNullPredicate : public ETPassOnUnaryExprT<ETBooleanExpr, ETValueExpr, Support::SharedPtr<ETValueExpr>>
{
public:
    // The request is made for a copy of the operand's type, without size limit.
    ETNullPredicate(Support::SqlTypeMetadata* in_operandType, Support::SharedPtr<ETValueExpr> in_operand,
                    bool in_isEmptyStringNull);

    ET_DECLARE_NODE_OPERATIONS();
    ETBoolean Evaluate() override;

private:
    ETDataRequest m_request;
    Support::SqlData* m_data;
    bool m_isEmptyStringNull;
};

} // namespace SQLEngine
} // namespace Tavro
