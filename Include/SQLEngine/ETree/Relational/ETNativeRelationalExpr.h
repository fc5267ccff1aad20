#pragma once

#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class AENativeRelationalExpr;
class DSIExtResultSet;
class ETValueList;

// A relation in the driver's own language: Open evaluates the parameter
// expressions and hands them by name to the driver's native result set,
// which runs the query; every read, move and bookmark then goes to the
// result set it gave, every move direction passed on as asked. Reset
// rewinds that result set; the query runs again only after Close and Open.
class ETNativeRelationalExpr : public ETRelationalExpr
{
public:
    // The algebraic node outlives the tree. A null parameter list, or
    // parameter names that do not match the parameter types one for one,
    // raise the invalid-argument error.
    ETNativeRelationalExpr(AENativeRelationalExpr& in_aeNode, Support::AutoPtr<ETValueList> in_parameters);
    ~ETNativeRelationalExpr() override;

    ET_DECLARE_NODE_OPERATIONS();
    // The parameter expressions.
    size_t GetChildCount() const override;
    ETNode* GetChild(size_t in_index) override;

    void Close() override;
    bool IsOpen() override;
    void Reset() override;
    // Opening twice, and a result set the query's columns do not fit, raise
    // the logic error.
    void Open(const Context& in_context) override;
    DSI::IColumn* GetColumn(uint16_t in_column) override;
    uint16_t GetColumnCount() override;
    bool GetRowCount(uint64_t& out_rowCount) override;
    bool IsOffsetSupported() override;
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override;
    bool MarkCell(uint16_t in_column) override;
    bool DoMove(const ETMoveRequest& in_request) override;

    void GetBookmark(unsigned char* out_bookmark) override;
    // The size the native result set announced, also before Open.
    uint32_t GetBookmarkSize() override;
    bool GotoBookmark(const unsigned char* in_bookmark) override;

    // Asks the driver in which types the rows deliver the query's columns;
    // whether any differs, the types then in GetExpectedColMetadata (an
    // empty slot for a column delivered in its own type).
    virtual bool UpdateColMetadata();
    const std::vector<Support::SqlTypeMetadata*>& GetExpectedColMetadata() const
    {
        return m_expectedColMetadata.GetVector();
    }

private:
    void Execute();
    // The open result set; the logic error while closed.
    DSIExtResultSet& OpenResultSet() const;
    // The open result set for the named operation; the invalid-operation
    // error naming it while closed.
    DSIExtResultSet& OpenResultSetFor(const char* in_operation) const;

    Support::AutoPtr<ETValueList> m_params;
    Support::SharedPtr<DSIExtResultSet> m_resultSet;
    uint16_t m_bookmarkSize;
    Support::AutoVector<Support::SqlTypeMetadata> m_expectedColMetadata;
    AENativeRelationalExpr& m_aeNode;
};

} // namespace SQLEngine
} // namespace Tavro
