#pragma once

#include "SQLEngine/DSIExtNativeValueEvaluation.h"
#include "SQLEngine/DSIExtNativeValueExpression.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/tavro_wstring.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

// A value the driver computes itself: each opening hands the named argument
// expressions to the driver's native expression, and rows are read back
// through the evaluation it returns.
class ETNativeValueExpr : public ETValueExpr
{
public:
    // The argument types belong to the algebraic node, which outlives the
    // tree; one name per type. A missing expression or argument list, or a
    // name count that differs, raises the invalid-argument error.
    ETNativeValueExpr(Support::SharedPtr<DSIExtNativeValueExpression> in_nativeExpression,
                      const std::vector<Support::SqlTypeMetadata*>& in_argumentTypes,
                      const std::vector<Support::tavro_wstring>& in_argumentNames,
                      Support::AutoPtr<ETValueList> in_arguments);
    ~ETNativeValueExpr() override;

    ET_DECLARE_NODE_OPERATIONS();
    // Those of the argument list.
    size_t GetChildCount() const override { return m_arguments->GetChildCount(); }
    ETNode* GetChild(size_t in_index) override { return m_arguments->GetChild(in_index); }

    void Close() override;
    bool IsOpen() override { return m_isOpen; }
    void Reset() override { m_arguments->Reset(); }
    // A second opening without Close is a logic error. When the driver
    // fails, the arguments are closed again and the node stays closed.
    void Open() override;
    bool RetrieveData(ETDataRequest& io_request) override;

    ETNativeValueExpr* GetAsNativeValueExpr() override { return this; }
    const ETNativeValueExpr* GetAsNativeValueExpr() const override { return this; }

    // Lets the driver name the type it delivers in place of the given one.
    bool UpdateReturningMetadata(Support::SqlTypeMetadata& io_returningType);
    // Null until the driver gives one.
    Support::SqlTypeMetadata* GetExpectedReturningMetadata() const { return m_expectedReturningType.Get(); }

private:
    Support::SharedPtr<DSIExtNativeValueExpression> m_nativeExpression;
    const std::vector<Support::SqlTypeMetadata*>& m_argumentTypes;
    Support::AutoPtr<ETValueList> m_arguments;
    std::vector<Support::tavro_wstring> m_argumentNames;
    bool m_isOpen;
    Support::AutoPtr<DSIExtNativeValueEvaluation> m_evaluation;
    Support::AutoPtr<Support::SqlTypeMetadata> m_expectedReturningType;
};

} // namespace SQLEngine
} // namespace Tavro
