// The parts the aggregate tests share: an executor context over a real
// statement memory context (the in-memory data engine's), the operands,
// metadata of any SQL type, and a driver that follows the aggregation
// operator's contract.
#pragma once

#include "ProbeValue.h"
#include "engine_testing.h"
#include "etree_testing.h"

#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/Value/ETAggregateFn.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace ETreeTesting {

// The statement, its data engine and the executor context that DISTINCT
// aggregates draw their temporary tables from.
class ExecutorScope
{
public:
    ExecutorScope()
        : m_engine(&m_statement, FerrowTest::MemoryCatalog::Sample(), true)
    {
        m_engine.CreateContext();
        // Any non-null executor: the context only hands it on.
        m_context.reset(new Tavro::SQLEngine::DSIExtExecutorContext(
            m_engine.GetSharedContext(), reinterpret_cast<Tavro::SQLEngine::DSIExtQueryExecutor*>(&m_engine)));
    }

    Tavro::SQLEngine::DSIExtExecutorContext* Context() { return m_context.get(); }
    const std::atomic<bool>& Cancel() const { return m_context->IsCanceled(); }

    FerrowTest::CatalogSetup m_setup;
    FerrowTest::ListeningStatement m_statement{m_setup.m_connection};
    FerrowTest::MemoryDataEngine m_engine;
    std::unique_ptr<Tavro::SQLEngine::DSIExtExecutorContext> m_context;
};

// An operand that delivers the cells, one per row.
inline Tavro::Support::SharedPtr<Tavro::SQLEngine::ETValueExpr> Probe(std::vector<TestCell> in_cells)
{
    return Shared(new ProbeValue(std::move(in_cells)));
}

// INTEGER cells; none stands for NULL.
inline std::vector<TestCell> Ints(const std::vector<std::optional<int32_t>>& in_values)
{
    std::vector<TestCell> cells;
    for (const auto& value : in_values)
    {
        cells.push_back(value ? TestCell::Int32(*value) : TestCell::Null());
    }
    return cells;
}

inline TestCell Decimal(const char* in_text)
{
    return TestCell::Of(Tavro::Support::TDWExactNumericType(in_text, std::strlen(in_text), true));
}

template <class Interval>
TestCell IntervalCell(const char* in_text, uint32_t in_leading)
{
    Interval value;
    value.Set(in_text, std::strlen(in_text), in_leading, true);
    return TestCell::Of(value);
}

// Metadata of the SQL type with the precision, scale and leading precision
// the test gives (-1: the type's default).
inline Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> TypeOf(int16_t in_sqlType, int64_t in_leading = -1,
                                                                       int16_t in_precision = -1,
                                                                       int16_t in_scale = -1)
{
    Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> type = MetadataOf(in_sqlType);
    if (in_leading >= 0)
    {
        type->SetLengthOrIntervalPrecision(static_cast<uint64_t>(in_leading));
    }
    if (in_precision >= 0)
    {
        type->SetPrecision(in_precision);
    }
    if (in_scale >= 0)
    {
        type->SetScale(in_scale);
    }
    return type;
}

using GroupRead = std::optional<std::vector<unsigned char>>;

// One group as the aggregation operator drives it: Reset, one Update per
// row, then the row read twice. Answers the value's bytes of both reads, or
// none for NULL.
inline std::array<GroupRead, 2> DriveGroupTwice(Tavro::SQLEngine::ETAggregateFn& io_node, size_t in_rows,
                                                Tavro::Support::SqlTypeMetadata& in_result)
{
    io_node.Reset();
    for (size_t row = 0; row < in_rows; ++row)
    {
        io_node.Update();
    }
    std::array<GroupRead, 2> reads;
    for (auto& read : reads)
    {
        Tavro::SQLEngine::ETDataRequest request(&in_result, false);
        request.GetSqlData()->SetNull(false);
        io_node.RetrieveData(request);
        if (!request.GetSqlData()->IsNull())
        {
            const auto* bytes = static_cast<const unsigned char*>(request.GetSqlData()->GetBuffer());
            read = std::vector<unsigned char>(bytes, bytes + request.GetSqlData()->GetLength());
        }
    }
    return reads;
}

// The same for values without padding bytes: both reads must agree byte by
// byte. (An interval's padding may differ between reads; compare those by
// value.)
inline GroupRead DriveGroup(Tavro::SQLEngine::ETAggregateFn& io_node, size_t in_rows,
                            Tavro::Support::SqlTypeMetadata& in_result)
{
    const std::array<GroupRead, 2> reads = DriveGroupTwice(io_node, in_rows, in_result);
    EXPECT_EQ(reads[0], reads[1]) << "a second read differs";
    return reads[0];
}

template <class T>
T ValueOf(const std::vector<unsigned char>& in_bytes)
{
    T value{};
    EXPECT_EQ(sizeof(T), in_bytes.size());
    std::memcpy(static_cast<void*>(&value), in_bytes.data(), std::min(sizeof(T), in_bytes.size()));
    return value;
}

} // namespace ETreeTesting
