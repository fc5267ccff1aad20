#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// Computes the wrapped expression's value once and serves it, whole or in
// pieces, from a private copy until the cache is cleared (the simple CASE
// reads its operand through one, once per call). Visitors and the tree log
// see the wrapped expression in its place.
class ETCachedValueExpr : public ETValueExpr
{
public:
    // The expression is required (the invalid-argument error).
    explicit ETCachedValueExpr(Support::SharedPtr<ETValueExpr> in_expression);
    ~ETCachedValueExpr() override;

    // Hands the visitor to the wrapped expression.
    void AcceptVisitor(ETNodeVisitor* in_visitor) override;
    ETNodeType GetNodeType() const override;
    Support::tavro_wstring GetLogString() const override;
    size_t GetChildCount() const override { return 1; }
    // Only index 0; another raises the invalid-argument error.
    ETNode* GetChild(size_t in_index) override;

    void Close() override { m_expression->Close(); }
    bool IsOpen() override { return m_expression->IsOpen(); }
    // Clears the cache, then resets the wrapped expression.
    void Reset() override;
    void Open() override { m_expression->Open(); }
    bool RetrieveData(ETDataRequest& io_request) override;

    ETParameter* GetAsParameter() override { return m_expression->GetAsParameter(); }
    const ETParameter* GetAsParameter() const override;
    ETColumnRef* GetAsColumnRef() override { return m_expression->GetAsColumnRef(); }
    const ETColumnRef* GetAsColumnRef() const override;

    void ClearCache() { m_isValid = false; }

private:
    bool CanServe(const ETDataRequest& in_request) const;
    void Refill(ETDataRequest& io_request);
    bool Serve(ETDataRequest& io_request);

    Support::SharedPtr<ETValueExpr> m_expression;
    // None until the first read, which makes one of the caller's type; kept
    // while the caller asks for that same type.
    Support::AutoPtr<ETDataRequest> m_data;
    const Support::SqlTypeMetadata* m_dataType;
    bool m_isValid;
    bool m_hasMoreData;
    int64_t m_lastRetrievedOffset;
};

} // namespace SQLEngine
} // namespace Tavro
