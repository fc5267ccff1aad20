#pragma once

#include "SQLEngine/ETree/ETNodeListT.h"
#include "SQLEngine/ETree/ETUnaryValueExpr.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// One "column = value" of a searched UPDATE: the value and the index of the
// target column in the updated table.
class ETSetClause : public ETUnaryValueExpr
{
public:
    // A null value raises the invalid-argument error.
    ETSetClause(uint16_t in_columnIndex, Support::SharedPtr<ETValueExpr> in_value);

    ET_DECLARE_NODE_OPERATIONS();
    // The value fills the request unchanged.
    bool RetrieveData(ETDataRequest& io_request) override;

    uint16_t GetColumnIndex() const { return m_columnIndex; }

private:
    uint16_t m_columnIndex;
};

// The SET list of one UPDATE, in the order written; filled by the
// materializer.
class ETSetClauseList : public ETNodeListT<ETNode, ETSetClause>
{
public:
    ETSetClauseList() = default;

    ET_DECLARE_NODE_OPERATIONS();

    // Every clause in list order.
    void Open();
    void Close();
};

} // namespace SQLEngine
} // namespace Tavro
