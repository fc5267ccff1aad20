// Columns read through their references and converted, whole or streamed
// in pieces, touch the heap only while the first rows grow the holders and
// the converters are made.
#include "AllocationCounting.h"
#include "FakeRelation.h"
#include "QuietWarningListener.h"
#include "SQLEngine/ETree/ETConvertFactory.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "etree_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <cstring>
#include <string>
#include <vector>

using namespace ETreeTesting;

namespace {

// Reads every row of the relation through the node once, in pieces of the
// size (or whole), and answers the bytes read.
size_t ReadRows(FakeRelation& io_relation, Tavro::SQLEngine::ETValueExpr& io_node,
                Tavro::SQLEngine::ETDataRequest& io_request, int64_t in_maxSize)
{
    using namespace Tavro::SQLEngine;
    io_relation.Reset();
    size_t bytes = 0;
    while (io_relation.Move(ETMoveRequest(Tavro::DSI::DSI_DIR_NEXT, 0)))
    {
        int64_t offset = 0;
        bool hasMore = true;
        while (hasMore)
        {
            io_request.GetSqlData()->SetNull(false);
            io_request.GetSqlData()->SetLength(0);
            io_request.SetOffset(offset);
            io_request.SetMaxSize(in_maxSize);
            hasMore = io_node.RetrieveData(io_request);
            offset += io_request.GetSqlData()->GetLength();
        }
        bytes += static_cast<size_t>(offset);
    }
    return bytes;
}

} // namespace

// A column read, converted to another type whole or streamed in pieces,
// allocates nothing once its converters are made and its holders grown.
TEST(ConvertAllocationTest, ColumnsConvertedRowByRowAllocateNothing)
{
    using namespace Tavro::SQLEngine;
    using Tavro::Support::SingletonWrapperT;
    using Tavro::Support::SqlConverterFactory;
    SingletonWrapperT<SqlConverterFactory>::SetInstance(new SqlConverterFactory());
    const FerrowTest::QuietWarningListener listener;
    std::vector<FakeRelation::Row> rows;
    const std::u16string text = u"a\u00e9\u20ac column value of some length";
    for (int32_t i = 0; i < 1000; ++i)
    {
        TestCell wide{TestCell::VALUE, std::vector<unsigned char>(2 * text.size())};
        std::memcpy(wide.m_bytes.data(), text.data(), wide.m_bytes.size());
        rows.push_back({TestCell::Int32(i), wide});
    }
    FakeRelation relation({SQL_INTEGER, SQL_WVARCHAR}, rows);
    const struct
    {
        uint16_t m_column;
        int16_t m_target;
        int64_t m_maxSize;
    } cases[] = {{0, SQL_BIGINT, ETDataRequest::RETRIEVE_ALL_DATA}, {1, SQL_VARCHAR, 7}};
    for (const auto& c : cases)
    {
        Tavro::Support::SharedPtr<ETValueExpr> convert = ETConvertFactory::MakeNewConvertNode(
            relation.GetColumnType(c.m_column), Shared(new ETColumnRef(&relation, c.m_column, false)),
            const_cast<FerrowTest::QuietWarningListener*>(&listener));
        ETDataRequest request(c.m_target, false);
        const size_t first = ReadRows(relation, *convert, request, c.m_maxSize);
        const FerrowTest::AllocationProbe probe;
        const size_t second = ReadRows(relation, *convert, request, c.m_maxSize);
        EXPECT_EQ(0, probe.Count()) << c.m_target;
        EXPECT_EQ(first, second);
        EXPECT_LT(0u, second);
    }
    SingletonWrapperT<SqlConverterFactory>::DeleteInstance();
}
