#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETUnaryValueExpr.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace Support {
class ISqlToSqlConverter;
class IWarningListener;
} // namespace Support

namespace SQLEngine {

// Delivers its operand's value in the type of each request it is asked to
// fill, through the typed-data model's SQL-to-SQL converter (made at the
// first conversion and kept), posting conversion warnings to the listener
// and raising conversion errors.
class ETConvert : public ETUnaryValueExpr
{
public:
    // The type is the one the operand delivers; it and the listener must be
    // given (internal assertions).
    ETConvert(Support::SqlTypeMetadata* in_operandType, Support::SharedPtr<ETValueExpr> in_operand,
              Support::IWarningListener* in_warningListener);
    ~ETConvert() override;

    ET_DECLARE_NODE_OPERATIONS();
    bool RetrieveData(ETDataRequest& io_request) override;

private:
    ETDataRequest m_operandRequest;
    Support::IWarningListener* m_warningListener;
    Support::AutoPtr<Support::ISqlToSqlConverter> m_converter;
};

} // namespace SQLEngine
} // namespace Tavro
