// A value node over one nullable INTEGER column held in memory, reading the
// row a shared cursor names: the value node of the condition benchmarks and
// of the test that evaluation allocates nothing per row.
#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Boolean/ETAnd.h"
#include "SQLEngine/ETree/Boolean/ETNot.h"
#include "SQLEngine/ETree/Boolean/ETNullPredicate.h"
#include "SQLEngine/ETree/Boolean/ETOr.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace ETreeTesting {

struct NullableIntColumn
{
    std::vector<int32_t> m_values;
    std::vector<uint8_t> m_isNull;
};

class RowColumnValue : public Tavro::SQLEngine::ETValueExpr
{
public:
    RowColumnValue(const NullableIntColumn& in_column, const size_t& in_row) : m_column(in_column), m_row(in_row) {}

    void AcceptVisitor(Tavro::SQLEngine::ETNodeVisitor* in_visitor) override { in_visitor->DefaultVisit(this); }
    Tavro::SQLEngine::ETNodeType GetNodeType() const override { return Tavro::SQLEngine::ET_NT_VX_COLUMN_REF; }
    size_t GetChildCount() const override { return 0; }
    Tavro::SQLEngine::ETNode* GetChild(size_t) override { return nullptr; }
    Tavro::Support::tavro_wstring GetLogString() const override
    {
        return Tavro::Support::tavro_wstring("RowColumnValue");
    }
    void Close() override {}
    bool IsOpen() override { return true; }
    void Open() override {}

    bool RetrieveData(Tavro::SQLEngine::ETDataRequest& io_request) override
    {
        if (m_column.m_isNull[m_row])
        {
            io_request.GetSqlData()->SetNull(true);
            return false;
        }
        std::memcpy(io_request.GetSqlData()->GetBuffer(), &m_column.m_values[m_row], sizeof(int32_t));
        return false;
    }

private:
    const NullableIntColumn& m_column;
    const size_t& m_row;
};

// a IS NOT NULL AND (b IS NULL OR NOT c IS NULL) over three columns at the
// cursor's row; in_type is the columns' INTEGER type.
inline Tavro::Support::AutoPtr<Tavro::SQLEngine::ETBooleanExpr>
MakeNullTestCondition(Tavro::Support::SqlTypeMetadata* in_type, const NullableIntColumn& in_a,
                      const NullableIntColumn& in_b, const NullableIntColumn& in_c, const size_t& in_row)
{
    using namespace Tavro::SQLEngine;
    using Tavro::Support::AutoPtr;
    using Tavro::Support::SharedPtr;
    const auto isNull = [&](const NullableIntColumn& in_column) {
        return AutoPtr<ETBooleanExpr>(
            new ETNullPredicate(in_type, SharedPtr<ETValueExpr>(new RowColumnValue(in_column, in_row)), false));
    };
    const auto negated = [](AutoPtr<ETBooleanExpr> in_operand) {
        return AutoPtr<ETBooleanExpr>(new ETNot(std::move(in_operand)));
    };
    return AutoPtr<ETBooleanExpr>(
        new ETAnd(negated(isNull(in_a)), AutoPtr<ETBooleanExpr>(new ETOr(isNull(in_b), negated(isNull(in_c))))));
}

// The same condition as plain C++.
inline bool PlainNullTest(const NullableIntColumn& in_a, const NullableIntColumn& in_b, const NullableIntColumn& in_c,
                          size_t in_row)
{
    return !in_a.m_isNull[in_row] && (in_b.m_isNull[in_row] || !in_c.m_isNull[in_row]);
}

// Columns whose NULLs follow three different periods, so that every branch
// of the condition is taken.
inline NullableIntColumn MakeColumn(size_t in_rows, size_t in_nullPeriod)
{
    NullableIntColumn column;
    column.m_values.resize(in_rows);
    column.m_isNull.resize(in_rows);
    for (size_t row = 0; row < in_rows; ++row)
    {
        column.m_values[row] = static_cast<int32_t>(row);
        column.m_isNull[row] = (0 == row % in_nullPeriod) ? 1 : 0;
    }
    return column;
}

} // namespace ETreeTesting
