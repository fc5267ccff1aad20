#pragma once

#include "SQLEngine/ETree/ETValueExpr.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

class ETRelationalExpr;

// One column of the current row of a relation of the execution tree. The
// relation is not owned and outlives the node.
class ETColumnRef : public ETValueExpr
{
public:
    // A null relation raises the invalid-argument error. The outer-reference
    // flag (a column of an enclosing query's relation) is kept for the node's
    // users and changes nothing here.
    ETColumnRef(ETRelationalExpr* in_relation, uint16_t in_columnNumber, bool in_isOuterReference);

    ET_DECLARE_NODE_OPERATIONS();
    size_t GetChildCount() const override { return 0; }
    // A column reference has no children: the invalid-operation error.
    ETNode* GetChild(size_t in_index) override;

    void Close() override {}
    bool IsOpen() override { return true; }
    void Open() override {}
    bool MarkCell() override;
    bool RetrieveData(ETDataRequest& io_request) override;

    ETColumnRef* GetAsColumnRef() override { return this; }
    const ETColumnRef* GetAsColumnRef() const override { return this; }

    ETRelationalExpr* GetRelationalExpr() const { return m_relation; }
    uint16_t GetColumnNumber() const { return m_columnNumber; }
    bool IsOuterReference() const { return m_isOuterReference; }
    // Re-points the reference at the row of a relation built over the one it
    // read (a join over its operands); the relation must not be null (an
    // internal assertion).
    void Rebind(ETRelationalExpr* in_relation, uint16_t in_columnNumber);

private:
    ETRelationalExpr* m_relation;
    uint16_t m_columnNumber;
    bool m_isOuterReference;
};

} // namespace SQLEngine
} // namespace Tavro
