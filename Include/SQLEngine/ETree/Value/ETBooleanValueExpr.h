#pragma once

#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "Support/AutoPtr.h"

namespace Tavro {
namespace SQLEngine {

// A condition read as an SQL_BIT value: TRUE 1, FALSE 0, UNKNOWN NULL.
class ETBooleanValueExpr : public ETValueExpr
{
public:
    // The condition is required (the invalid-argument error).
    explicit ETBooleanValueExpr(Support::AutoPtr<ETBooleanExpr> in_expression);
    ~ETBooleanValueExpr() override;

    ET_DECLARE_NODE_OPERATIONS();
    size_t GetChildCount() const override { return 1; }
    // Only index 0; another raises the invalid-argument error.
    ETNode* GetChild(size_t in_index) override;

    void Close() override { m_expression->Close(); }
    bool IsOpen() override { return m_expression->IsOpen(); }
    void Open() override { m_expression->Open(); }
    // The request's value must be of SQL_BIT (an internal assertion).
    bool RetrieveData(ETDataRequest& io_request) override;

private:
    Support::AutoPtr<ETBooleanExpr> m_expression;
};

} // namespace SQLEngine
} // namespace Tavro
