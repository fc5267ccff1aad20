/*
 * Drives a simple CASE expression node over scripted operand values and checks which branch it
 * takes, row by row. Each test builds the node through the fixture, opens it, then pulls one
 * integer result per call while the operand steps through its cells. The result number tells which
 * WHEN clause matched, with 0 for the ELSE. Call counts kept by the operand probe show when it is
 * really evaluated.
 */
#include "DSI/DSIColumnMetadata.h"
#include "QuietWarningListener.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/Value/ETNull.h"
#include "SQLEngine/ETree/Value/ETSimpleCase.h"
#include "SQLEngine/ETree/Value/ETSimpleWhenClause.h"
#include "SQLEngine/Materializer/ETTavroMaterializer.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "engine_testing.h"
#include "etree_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

using namespace Tavro::SQLEngine;
using namespace ETreeTesting;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::SqlTypeMetadata;

namespace {

class SimpleCaseTest : public FerrowTest::EngineTest
{
protected:
    SimpleCaseTest() : m_engine(Engine())
    {
        // The context has to exist before the next statement asks the engine for it.
        m_engine->CreateContext();
        // Any non-null executor; the executor class comes with its issue.
        m_context = std::make_unique<DSIExtExecutorContext>(
            m_engine->GetSharedContext(), reinterpret_cast<DSIExtQueryExecutor*>(m_engine.get()));
        m_context->SetWarningListener(&m_listener);
        m_materializer = std::make_unique<ETTavroMaterializer>(m_context.get());
        // Conversion nodes take their converters from the process's factory,
        // which start-up installs.
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::SetInstance(
            new Tavro::Support::SqlConverterFactory());
    }
    // Removes the factory installed by the constructor, so each test starts with its own and none
    // stays behind in the process.
    ~SimpleCaseTest() override
    {
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::DeleteInstance();
    }

    // Returns a raw pointer that stays valid for the fixture's lifetime: m_types owns the
    // metadata, and growth of the vector moves only the owning pointers, not the objects they
    // point to.
    SqlTypeMetadata* Type(int16_t in_sqlType)
    {
        m_types.push_back(MetadataOf(in_sqlType));
        return m_types.back().Get();
    }

    // CASE operand WHEN value THEN i + 1 ... ELSE 0 END, each WHEN value
    // compared in its given type.
    SharedPtr<ETSimpleCase> Case(ETValueExpr* in_operand, int16_t in_operandType,
                                 const std::vector<std::pair<ETValueExpr*, int16_t>>& in_whens)
    {
        AutoPtr<ETValueList> whens(new ETValueList());
        std::vector<SqlTypeMetadata*> types;
        std::vector<Tavro::DSI::DSIColumnMetadata*> columns;
        for (size_t i = 0; i < in_whens.size(); ++i)
        {
            // Clause i yields i + 1, so results are distinct and none collides with the ELSE
            // value: with two clauses, 1 or 2 names the match and 0 means neither.
            whens->AppendNode(Shared(new ETSimpleWhenClause(
                Shared(in_whens[i].first), Shared(new ProbeValue({TestCell::Int32(static_cast<int32_t>(i + 1))})))));
            types.push_back(Type(in_whens[i].second));
            // All clauses share the one column metadata member, so columns stays the same length
            // as types and the when list.
            columns.push_back(&m_column);
        }
        return SharedPtr<ETSimpleCase>(new ETSimpleCase(Shared(in_operand), whens.Detach(),
                                                        Shared(new ProbeValue({TestCell::Int32(0)})),
                                                        m_materializer.get(), Type(in_operandType), types, columns));
    }

    // Evaluates the node once for the current row, so every call also moves the scripted probes
    // on.
    static int32_t Read(ETValueExpr& io_node)
    {
        ETDataRequest request(SQL_INTEGER, false);
        io_node.RetrieveData(request);
        int32_t value = -1;
        std::memcpy(&value, request.GetSqlData()->GetBuffer(), sizeof(value));
        return value;
    }

    std::unique_ptr<FerrowTest::MemoryDataEngine> m_engine;
    std::unique_ptr<DSIExtExecutorContext> m_context;
    FerrowTest::QuietWarningListener m_listener;
    std::unique_ptr<ETMaterializer> m_materializer;
    std::vector<AutoPtr<SqlTypeMetadata>> m_types;
    Tavro::DSI::DSIColumnMetadata m_column;
};

} // namespace

// CASE x WHEN NULL compares x = NULL, never true: a NULL operand, an empty
// string or any value goes on to the next clause or the ELSE.
TEST_F(SimpleCaseTest, WhenNullIsNeverTaken)
{
    // One cell for each of the four reads below, in order.
    ProbeValue* operand = new ProbeValue({TestCell::Null(), TestCell::Text(""), TestCell::Text("x"), TestCell::Null()});
    SharedPtr<ETSimpleCase> node =
        Case(operand, SQL_VARCHAR, {{new ETNull(), SQL_VARCHAR}, {new ProbeValue({TestCell::Text("x")}), SQL_VARCHAR}});
    node->Open();
    EXPECT_TRUE(node->IsOpen());
    EXPECT_EQ(0, Read(*node)) << "NULL = NULL is not true";
    EXPECT_EQ(0, Read(*node));
    EXPECT_EQ(2, Read(*node)) << "the clause after WHEN NULL is still compared";
    EXPECT_EQ(0, Read(*node));
    EXPECT_EQ(ET_NT_VX_VALUE_LIST, static_cast<ETNode*>(node->GetChild(0))->GetNodeType());
    EXPECT_EQ("ETSimpleCase", node->GetLogString().GetAsUTF8());
}

TEST_F(SimpleCaseTest, ACharacterOperandIsConvertedToTheIntegerItIsComparedWith)
{
    // Kept as a raw pointer to read its call counter; it is valid only while the node that takes
    // it over is alive.
    ProbeValue* operand = new ProbeValue({TestCell::Text("12"), TestCell::Text("13"), TestCell::Text("abc")});
    SharedPtr<ETSimpleCase> node = Case(operand, SQL_VARCHAR, {{new ProbeValue({TestCell::Int32(12)}), SQL_INTEGER}});
    node->Open();
    EXPECT_EQ(1, Read(*node));
    EXPECT_EQ(0, Read(*node));
    EXPECT_EQ("InvalidCharValForCast", FerrowTest::RaisedKey([&] { Read(*node); }));
    // One retrieval per row, including the row whose conversion raised.
    EXPECT_EQ(3u, operand->m_retrieveCalls);
}

TEST_F(SimpleCaseTest, TheOperandIsReadOncePerCallAndAgainAfterAFailingWhen)
{
    ProbeValue* operand = new ProbeValue({TestCell::Int32(3), TestCell::Int32(9), TestCell::Int32(1)});
    // Row one compares 3 with 1, 2 and 3 and takes the third clause. Row two compares 9 with 1,
    // then reaches the failing cell. Row three matches 1 at once, so this probe's last cell isn't
    // needed.
    ProbeValue* failing = new ProbeValue({TestCell::Int32(2), TestCell::Failure(), TestCell::Int32(2)});
    SharedPtr<ETSimpleCase> node = Case(operand, SQL_INTEGER,
                                        {{new ProbeValue({TestCell::Int32(1)}), SQL_INTEGER},
                                         {failing, SQL_INTEGER},
                                         {new ProbeValue({TestCell::Int32(3)}), SQL_INTEGER}});
    node->Open();
    EXPECT_EQ(3, Read(*node));
    // Three comparisons were made, yet the operand was fetched once: its value is reused across
    // the clauses of a call.
    EXPECT_EQ(1u, operand->m_retrieveCalls);
    EXPECT_EQ("DivisionByZero", FerrowTest::RaisedKey([&] { Read(*node); }));
    EXPECT_EQ(2u, operand->m_retrieveCalls);
    // The failure cleared the cache: this call reads the operand (1) anew.
    EXPECT_EQ(1, Read(*node));
    EXPECT_EQ(3u, operand->m_retrieveCalls);
    // No read happens here, so the rise from 3 to 4 shows that MarkCell evaluates the operand
    // itself.
    node->MarkCell();
    EXPECT_EQ(4u, operand->m_retrieveCalls);
}
