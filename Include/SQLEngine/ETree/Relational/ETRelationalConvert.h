#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Relational/ETUnaryRelationalExpr.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace Support {
class ISqlToSqlConverter;
class IWarningListener;
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

// Converts the input's columns as they are read: a column is retrieved in
// the type the input delivers it in and converted into the type of the
// caller's request. The per-column requests are made at construction and each
// column's converter at its first conversion, so a retrieval allocates
// nothing.
class ETRelationalConvert : public ETUnaryRelationalExpr
{
public:
    // One entry per output column: the type in which the input delivers it
    // (copied), or null for a column passed through. An empty vector is an
    // internal assertion; a null input raises the invalid-argument error. The
    // listener (not owned) receives conversion warnings.
    ETRelationalConvert(const std::vector<Support::SqlTypeMetadata*>& in_metadata,
                        Support::AutoPtr<ETRelationalExpr> in_input, Support::IWarningListener* in_warningListener);
    ~ETRelationalConvert() override;

    ET_DECLARE_NODE_OPERATIONS();

    void Open(const Context& in_context) override;
    void Close() override;
    void Reset() override;
    bool IsOpen() override;
    bool DoMove(const ETMoveRequest& in_request) override;
    uint16_t GetColumnCount() override;
    DSI::IColumn* GetColumn(uint16_t in_column) override;
    bool GetRowCount(uint64_t& out_rowCount) override;
    bool IsOffsetSupported() override;
    // A column past the type vector raises the invalid-argument error.
    bool RetrieveData(uint16_t in_column, ETDataRequest& io_request) override;
    // The converted value is a copy: nothing to mark.
    bool MarkCell(uint16_t in_column) override;

private:
    std::vector<Support::AutoPtr<ETDataRequest>> m_dataRequests;
    std::vector<Support::AutoPtr<Support::ISqlToSqlConverter>> m_converters;
    Support::IWarningListener* m_warningListener;
};

} // namespace SQLEngine
} // namespace Tavro
