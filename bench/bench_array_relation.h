// A relation of one BIGINT column over an array, moved forward or one row
// back, so that a benchmark of an operator measures the operator's own cost.
// Made while the typed-data singletons exist (it describes its column).
#pragma once

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/AutoPtr.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace FerrowBench {

// The cursor is a single number: m_position is 0 before the first row and n while on row n, whose
// key is m_keys[n - 1]. DoMove changes it, RetrieveData reads through it, and Open and Reset set
// it back to 0.
class ArrayRelation : public Tavro::SQLEngine::ETRelationalExpr
{
public:
    // The keys are kept by reference, not copied, so the vector must outlive the relation and must
    // not be a temporary.
    explicit ArrayRelation(const std::vector<int64_t>& in_keys)
        : m_keys(in_keys), m_columns(new Tavro::DSI::DSIResultSetColumns())
    {
        using namespace Tavro;
        m_columns->AddColumn(Support::AutoPtr<DSI::IColumn>(new DSI::DSIResultSetColumn(
            Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                SQL_BIGINT),
            Support::AutoPtr<DSI::DSIColumnMetadata>(new DSI::DSIColumnMetadata()))));
    }

    void AcceptVisitor(Tavro::SQLEngine::ETNodeVisitor* in_visitor) override { in_visitor->DefaultVisit(this); }
    Tavro::SQLEngine::ETNodeType GetNodeType() const override { return Tavro::SQLEngine::ET_NT_RX_TABLE; }
    Tavro::Support::tavro_wstring GetLogString() const override
    {
        return Tavro::Support::tavro_wstring("ArrayRelation");
    }
    size_t GetChildCount() const override { return 0; }
    Tavro::SQLEngine::ETNode* GetChild(size_t) override { return nullptr; }
    void Close() override { m_isOpen = false; }
    bool IsOpen() override { return m_isOpen; }
    // Rewinds without touching the open flag, so a relation can be read again without another
    // Open.
    void Reset() override { m_position = 0; }
    void Open(const Context&) override
    {
        m_isOpen = true;
        m_position = 0;
    }
    Tavro::DSI::IColumn* GetColumn(uint16_t in_column) override { return m_columns->GetColumn(in_column); }
    Tavro::DSI::IColumns* GetColumns() override { return m_columns.Get(); }
    bool GetDataNeeded(uint16_t) override { return true; }
    uint16_t GetColumnCount() override { return 1; }
    // Returns false and leaves the argument unwritten, so callers must not rely on a row count.
    bool GetRowCount(uint64_t&) override { return false; }
    bool IsOffsetSupported() override { return false; }
    // Needs a current row, so a DoMove must have returned true first; at position 0 the index
    // would wrap round. The column number is ignored because there is only one. The null flag is
    // cleared on each call since the request's data may be reused, and its buffer must have room
    // for 8 bytes.
    bool RetrieveData(uint16_t, Tavro::SQLEngine::ETDataRequest& io_request) override
    {
        io_request.GetSqlData()->SetNull(false);
        std::memcpy(io_request.GetSqlData()->GetBuffer(), &m_keys[m_position - 1], sizeof(int64_t));
        return false;
    }
    bool MarkCell(uint16_t) override { return false; }
    // Any direction other than PRIOR counts as one row forward. With keys {5, 7}, two moves reach
    // positions 1 and 2 and return true; a third returns false and stays at 2. PRIOR from row 1
    // goes to 0 and returns false, and the next forward move gives row 1 again. PRIOR needs a
    // current row, as the position is unsigned.
    bool DoMove(const Tavro::SQLEngine::ETMoveRequest& in_request) override
    {
        if (Tavro::DSI::DSI_DIR_PRIOR == in_request.m_direction)
        {
            --m_position;
            return 0 < m_position;
        }
        if (m_position == m_keys.size())
        {
            return false;
        }
        ++m_position;
        return true;
    }
    uint32_t GetBookmarkSize() override { return 0; }
    void GetBookmark(unsigned char*) override {}
    bool GotoBookmark(const unsigned char*) override { return false; }

private:
    // Not owned; see the constructor.
    const std::vector<int64_t>& m_keys;
    Tavro::Support::AutoPtr<Tavro::DSI::DSIResultSetColumns> m_columns;
    uint64_t m_position = 0;
    bool m_isOpen = false;
};

} // namespace FerrowBench
