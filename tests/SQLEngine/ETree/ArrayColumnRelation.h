// A one-column relation over values held in memory, as lean as a relation
// can be (a move is a count, a retrieval a copy): the subquery of the
// quantified comparison benchmarks and of the test that walking a subquery
// allocates nothing.
#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ETreeTesting {

// The rows are the values; T is a fixed-size value type, or std::string
// for character values.
template <class T>
class ArrayColumnRelation : public Tavro::SQLEngine::ETRelationalExpr
{
public:
    explicit ArrayColumnRelation(const std::vector<T>& in_values)
        : m_values(in_values.data()), m_rowCount(in_values.size())
    {
    }

    void AcceptVisitor(Tavro::SQLEngine::ETNodeVisitor* in_visitor) override { in_visitor->DefaultVisit(this); }
    Tavro::SQLEngine::ETNodeType GetNodeType() const override { return Tavro::SQLEngine::ET_NT_RX_TABLE; }
    size_t GetChildCount() const override { return 0; }
    Tavro::SQLEngine::ETNode* GetChild(size_t) override { return nullptr; }
    Tavro::Support::tavro_wstring GetLogString() const override
    {
        return Tavro::Support::tavro_wstring("ArrayColumnRelation");
    }

    void Close() override {}
    bool IsOpen() override { return true; }
    void Reset() override { m_position = 0; }
    void Open(const Context&) override { m_position = 0; }
    uint16_t GetColumnCount() override { return 1; }
    bool GetRowCount(uint64_t& out_rowCount) override
    {
        out_rowCount = m_rowCount;
        return true;
    }
    bool IsOffsetSupported() override { return false; }
    bool MarkCell(uint16_t) override { return false; }
    bool DoMove(const Tavro::SQLEngine::ETMoveRequest&) override
    {
        if (m_position == m_rowCount)
        {
            return false;
        }
        ++m_position;
        return true;
    }
    bool RetrieveData(uint16_t, Tavro::SQLEngine::ETDataRequest& io_request) override
    {
        return Deliver(m_values[m_position - 1], io_request);
    }

    uint32_t GetBookmarkSize() override { return sizeof(m_position); }
    void GetBookmark(unsigned char* out_bookmark) override
    {
        std::memcpy(out_bookmark, &m_position, sizeof(m_position));
    }
    bool GotoBookmark(const unsigned char* in_bookmark) override
    {
        std::memcpy(&m_position, in_bookmark, sizeof(m_position));
        return (0 < m_position) && (m_position <= m_rowCount);
    }

private:
    template <class V>
    static bool Deliver(const V& in_value, Tavro::SQLEngine::ETDataRequest& io_request)
    {
        std::memcpy(io_request.GetSqlData()->GetBuffer(), &in_value, sizeof(V));
        return false;
    }
    static bool Deliver(const std::string& in_value, Tavro::SQLEngine::ETDataRequest& io_request)
    {
        return io_request.SatisfyWith(in_value.data(), static_cast<uint32_t>(in_value.size()));
    }

    const T* m_values;
    size_t m_rowCount;
    // Rows before the current one: 0 before the first move.
    size_t m_position = 0;
};

} // namespace ETreeTesting
