// The shapes the engine's materializer gives conditions and values: where
// conversions go (comparisons, LIKE, CAST, CASE, arithmetic), IN lists as
// OR chains or one driver predicate, the refusals, and parameters sharing
// one data object per index.
#include "expression_testing.h"

#include "../AETree/ae_tree_testing.h"
#include "../AETree/table_relation_testing.h"
#include "SQLEngine/AEBuilder/Relational/AEProcedureBuilder.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Value/AECustomAggregateFn.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Relational/ETSelect.h"
#include "SQLEngine/ETree/Value/ETParameter.h"
#include "SQLEngine/ETree/ETConvertFactory.h"
#include "SQLEngine/Materializer/ETArithmeticExprMaterializer.h"
#include "SQLEngine/Materializer/ETComparisonMaterializer.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "Support/AttributeData.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace MaterializerTesting;
using Tavro::Support::SqlTypeMetadata;

namespace {

// Whether the node's values reach its parent through a conversion node.
bool IsConverted(ETNode* in_node)
{
    return ET_NT_VX_CONVERT == in_node->GetNodeType();
}

// The driver's equality on INTEGER values, counting its calls.
class CountingEquality : public DSIExtBinaryBooleanFunctor
{
public:
    explicit CountingEquality(int* io_calls) : m_calls(io_calls) {}
    ETBoolean Evaluate() override
    {
        ++*m_calls;
        int32_t left = 0;
        int32_t right = 0;
        std::memcpy(&left, m_left->GetSqlData()->GetBuffer(), sizeof(left));
        std::memcpy(&right, m_right->GetSqlData()->GetBuffer(), sizeof(right));
        return (left == right) ? ET_TRUE : ET_FALSE;
    }

private:
    int* m_calls;
};

class IntegerEqualities : public DSIExtFunctorFactory
{
public:
    explicit IntegerEqualities(int* io_calls) : m_calls(io_calls) {}
    AutoPtr<DSIExtBinaryBooleanFunctor> CreateComparisonFunctor(SEComparisonType in_comparison,
                                                                Tavro::Support::SqlTypeMetadata* in_type,
                                                                const Tavro::DSI::DSIColumnMetadata&) override
    {
        if ((SE_COMP_EQ != in_comparison) || (SQL_INTEGER != in_type->GetSqlType()))
        {
            return AutoPtr<DSIExtBinaryBooleanFunctor>();
        }
        return AutoPtr<DSIExtBinaryBooleanFunctor>(new CountingEquality(m_calls));
    }

private:
    int* m_calls;
};

class ValueMaterializationTest : public ExpressionTest
{
protected:
    // A second engine, set up by the call before its context is made, and
    // an executor context over it.
    struct OtherEngine
    {
        std::unique_ptr<FerrowTest::MemoryDataEngine> m_engine;
        std::unique_ptr<DSIExtExecutorContext> m_context;
    };
    OtherEngine MakeOtherEngine(const std::function<void(FerrowTest::MemoryDataEngine&)>& in_setUp)
    {
        OtherEngine other;
        other.m_engine = Engine();
        in_setUp(*other.m_engine);
        other.m_engine->CreateContext();
        other.m_context = std::make_unique<DSIExtExecutorContext>(
            other.m_engine->GetSharedContext(), reinterpret_cast<DSIExtQueryExecutor*>(other.m_engine.get()));
        other.m_context->SetWarningListener(&m_warnings);
        return other;
    }

    // The leaves of a tree of ORs, left to right, and its depth.
    static void Leaves(ETNode* in_node, std::vector<ETNode*>& io_leaves, size_t& io_depth, size_t in_level = 1)
    {
        io_depth = std::max(io_depth, in_level);
        if (ET_NT_BX_OR != in_node->GetNodeType())
        {
            io_leaves.push_back(in_node);
            return;
        }
        Leaves(in_node->GetChild(0), io_leaves, io_depth, in_level + 1);
        Leaves(in_node->GetChild(1), io_leaves, io_depth, in_level + 1);
    }

    // "i IN (0, 1, ..., n - 1)".
    static std::string InList(size_t in_count, const std::string& in_left = "i")
    {
        std::string text = in_left + " IN (";
        for (size_t item = 0; item < in_count; ++item)
        {
            text += (0 == item ? "" : ", ") + std::to_string(item);
        }
        return text + ")";
    }

    ETTavroMaterializer m_materializer{m_context.get()};
};

} // namespace

// Without a driver functor every item is one equality over the same left
// node, ORed as a balanced tree in list order: one item is the bare
// comparison, three are OR(OR(c0, c1), c2).
TEST_F(ValueMaterializationTest, AnInListWithoutADriverFunctorIsABalancedChainOfEqualitiesInListOrder)
{
    struct Case
    {
        size_t m_items;
        size_t m_depth;
    };
    for (const Case& testCase : std::vector<Case>{{1, 1}, {2, 2}, {3, 3}, {4, 3}, {5, 4}, {9, 5}, {1000, 11}})
    {
        SCOPED_TRACE(testCase.m_items);
        AutoPtr<AEBooleanExpr> condition = BoundCondition(InList(testCase.m_items));
        AutoPtr<ETBooleanExpr> built = m_materializer.MaterializeBooleanExpr(condition.Get());
        std::vector<ETNode*> leaves;
        size_t depth = 0;
        Leaves(built.Get(), leaves, depth);
        ASSERT_EQ(testCase.m_items, leaves.size());
        EXPECT_EQ(testCase.m_depth, depth);
        AENode* items = condition->GetAsInPredicate()->GetRightOperand();
        for (size_t item = 0; item < leaves.size(); ++item)
        {
            ASSERT_EQ(ET_NT_BX_COMPARISON, leaves[item]->GetNodeType());
            EXPECT_EQ(leaves[0]->GetChild(0), leaves[item]->GetChild(0));
            // The literal, converted where its type is not the comparison's.
            ETNode* right = leaves[item]->GetChild(1);
            right = IsConverted(right) ? right->GetChild(0) : right;
            EXPECT_EQ(items->GetChild(item)->GetAsValueExpr()->GetMaterializedExpr(), right);
        }
        if (3 == testCase.m_items)
        {
            ASSERT_EQ(ET_NT_BX_OR, built->GetChild(0)->GetNodeType());
            EXPECT_EQ(leaves[0], built->GetChild(0)->GetChild(0));
            EXPECT_EQ(leaves[1], built->GetChild(0)->GetChild(1));
            EXPECT_EQ(leaves[2], built->GetChild(1));
        }
    }
}

// With the driver's equality for the type, one IN-list predicate over the
// items, which keeps the rows SQLite's IN keeps.
TEST_F(ValueMaterializationTest, ADriverFunctorGivesOneInListPredicate)
{
    int calls = 0;
    m_catalog->m_functorFactory = [&calls] {
        return AutoPtr<IFunctorFactory>(new IntegerEqualities(&calls));
    };
    OtherEngine other = MakeOtherEngine([](FerrowTest::MemoryDataEngine&) {});
    ETTavroMaterializer materializer(other.m_context.get());
    AutoPtr<AEBooleanExpr> condition = BoundCondition("i IN (1, 2, 3, -4)");
    AutoPtr<ETBooleanExpr> built = materializer.MaterializeBooleanExpr(condition.Get());
    ASSERT_EQ(ET_NT_BX_INVL, built->GetNodeType());
    ASSERT_EQ(4u, built->GetChild(1)->GetChildCount());

    ETSelect select(AutoPtr<ETRelationalExpr>(m_scan.Detach()), std::move(built));
    select.Open(ETRelationalExpr::Context());
    const FerrowTest::OracleRows engine = FerrowTest::ReadAllRows(select, {SQL_INTEGER, SQL_BIGINT, SQL_DOUBLE, SQL_VARCHAR});
    select.Close();
    EXPECT_EQ("", FerrowTest::DescribeDifference(engine, m_sqlite.Query("SELECT * FROM g WHERE i IN (1, 2, 3, -4)")));
    EXPECT_LT(0u, engine.size());
    EXPECT_LT(0, calls);

    // Other types keep the chain.
    AutoPtr<AEBooleanExpr> doubles = BoundCondition("d IN (1.5, 2)");
    EXPECT_EQ(ET_NT_BX_OR, materializer.MaterializeBooleanExpr(doubles.Get())->GetNodeType());
}

// Each operand of a comparison or a LIKE is converted to the predicate's
// type only where its own type differs. v is narrow, the literals wide: a
// LIKE compares in the type the builder chose for the pair.
TEST_F(ValueMaterializationTest, APredicateConvertsOnlyTheOperandsWhoseTypeDiffers)
{
    struct Case
    {
        const char* m_condition;
        ETNodeType m_node;
        bool m_leftConverted;
        bool m_rightConverted;
    };
    const std::vector<Case> cases = {
        {"i = i", ET_NT_BX_COMPARISON, false, false},
        {"i < l", ET_NT_BX_COMPARISON, true, false},
        {"l > i", ET_NT_BX_COMPARISON, false, true},
        {"d >= i", ET_NT_BX_COMPARISON, false, true},
        {"v LIKE 'k%'", ET_NT_BX_LIKE, true, false},
        {"v LIKE v ESCAPE '!'", ET_NT_BX_LIKE, false, false},
        {"'abc' LIKE v", ET_NT_BX_LIKE, false, true},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.m_condition);
        AutoPtr<AEBooleanExpr> condition = BoundCondition(testCase.m_condition);
        AutoPtr<ETBooleanExpr> built = m_materializer.MaterializeBooleanExpr(condition.Get());
        ASSERT_EQ(testCase.m_node, built->GetNodeType());
        EXPECT_EQ(testCase.m_leftConverted, IsConverted(built->GetChild(0)));
        EXPECT_EQ(testCase.m_rightConverted, IsConverted(built->GetChild(1)));
    }
}

// LIKE takes the engine's empty-string rule.
TEST_F(ValueMaterializationTest, LikeTakesTheEmptyStringRule)
{
    // NULL LIKE '' is UNKNOWN, or TRUE where empty strings count as NULL
    // (two NULLs match).
    for (const char* setting : {"N", "Y"})
    {
        SCOPED_TRACE(setting);
        OtherEngine other = MakeOtherEngine([setting](FerrowTest::MemoryDataEngine& io_engine) {
            io_engine.SetProperty(DSIEXT_ENGINE_EMPTY_STRING_IS_NULL,
                                  Tavro::Support::AttributeData::MakeNewWStringAttributeData(Tavro::Support::tavro_wstring(setting))
                                      .Detach());
        });
        ASSERT_EQ('Y' == setting[0], other.m_context->GetDataEngineContext()->IsEmptyStringNull());
        ETTavroMaterializer materializer(other.m_context.get());
        AutoPtr<AEBooleanExpr> empty = BoundCondition("NULL LIKE ''");
        AutoPtr<ETBooleanExpr> likeNode = materializer.MaterializeBooleanExpr(empty.Get());
        likeNode->Open();
        EXPECT_EQ(('Y' == setting[0]) ? ET_TRUE : ET_UNKNOWN, likeNode->Evaluate());
        likeNode->Close();
    }
}

// A CAST to the operand's own type adds no node (lengths count where the
// target has a type parameter); any other CAST is one conversion.
TEST_F(ValueMaterializationTest, ACastToTheOperandsOwnTypeAddsNoNode)
{
    struct Case
    {
        const char* m_value;
        bool m_converted;
    };
    const std::vector<Case> cases = {
        {"CAST(i AS INTEGER)", false},
        {"CAST(v AS VARCHAR(32))", false},
        {"CAST(v AS VARCHAR(10))", true},
        {"CAST(i AS BIGINT)", true},
        {"CAST(d AS DOUBLE)", false},
        {"{fn CONVERT(i, SQL_INTEGER)}", false},
        {"{fn CONVERT(v, SQL_VARCHAR)}", false},
        {"{fn CONVERT(i, SQL_DOUBLE)}", true},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.m_value);
        AutoPtr<AEBooleanExpr> isNull = BoundCondition(std::string(testCase.m_value) + " IS NULL");
        AEValueExpr* cast = ValueOf(isNull.Get());
        SharedPtr<ETValueExpr> built = m_materializer.MaterializeValueExpr(cast);
        ASSERT_EQ(testCase.m_converted ? ET_NT_VX_CONVERT : ET_NT_VX_COLUMN_REF, built->GetNodeType());
    }
}

// Exact-numeric operands keep their own precision and scale, other results
// bring each operand to the result's type, and operations that keep their
// operands' types convert nothing.
TEST_F(ValueMaterializationTest, ArithmeticConvertsEachOperandToItsTarget)
{
    struct Case
    {
        const char* m_value;
        int16_t m_resultType;
        // The operand's node: a column (C), a conversion of one (V), or
        // the node of a CAST or literal as it stands (S).
        const char* m_left;
        const char* m_right;
    };
    // The operand's node: a column (C), one conversion over it (V, the
    // CAST's own or the operation's), two (VV), or anything else (S).
    const std::vector<Case> cases = {
        // DECIMAL(10,2) + DECIMAL(12,4): each stays at its own precision
        // and scale, so only the CASTs convert.
        {"CAST(i AS DECIMAL(10,2)) + CAST(l AS DECIMAL(12,4))", SQL_DECIMAL, "V", "V"},
        // INTEGER + DECIMAL(12,4): the INTEGER becomes DECIMAL(10,0).
        {"i + CAST(l AS DECIMAL(12,4))", SQL_DECIMAL, "V", "V"},
        // INTEGER + DOUBLE: the INTEGER becomes DOUBLE. (A DOUBLE operand
        // is typed with another length than the result, so the rule
        // converts it too; "*" leaves it unchecked.)
        {"i + CAST(l AS DOUBLE)", SQL_DOUBLE, "V", "*"},
        {"CAST(l AS DOUBLE) * i", SQL_DOUBLE, "*", "V"},
        {"CAST(i AS DECIMAL(10,2)) + CAST(l AS DOUBLE)", SQL_DOUBLE, "VV", "*"},
        // An interval times a number keeps both types.
        {"{INTERVAL '2' DAY} * i", SQL_INTERVAL_DAY, "S", "C"},
    };
    auto shape = [](ETNode* in_node) -> std::string {
        std::string conversions;
        for (; ET_NT_VX_CONVERT == in_node->GetNodeType(); in_node = in_node->GetChild(0))
        {
            conversions += "V";
        }
        if (ET_NT_VX_COLUMN_REF == in_node->GetNodeType())
        {
            return conversions.empty() ? "C" : conversions;
        }
        return "S";
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.m_value);
        AutoPtr<AEBooleanExpr> isNull = BoundCondition(std::string(testCase.m_value) + " IS NULL");
        AEValueExpr* operation = ValueOf(isNull.Get());
        ASSERT_EQ(testCase.m_resultType, operation->GetMetadata()->GetSqlType());
        SharedPtr<ETValueExpr> built = m_materializer.MaterializeValueExpr(operation);
        ASSERT_EQ(2u, built->GetChildCount());
        for (size_t side = 0; side < 2; ++side)
        {
            const std::string expected = (0 == side) ? testCase.m_left : testCase.m_right;
            if ("*" != expected)
            {
                EXPECT_EQ(expected, shape(built->GetChild(side))) << side;
            }
        }
    }
    // DECIMAL(10,2) + DECIMAL(12,4) of the literals below computes exactly.
    AutoPtr<AEBooleanExpr> sum = BoundCondition("(CAST(1.25 AS DECIMAL(10,2)) + CAST(2.0625 AS DECIMAL(12,4))) IS NULL");
    SharedPtr<ETValueExpr> built = ETConvertFactory::MakeNewConvertNode(
        ValueOf(sum.Get())->GetMetadata(), m_materializer.MaterializeValueExpr(ValueOf(sum.Get())), &m_warnings);
    ETDataRequest request(SQL_DOUBLE, false);
    built->Open();
    built->RetrieveData(request);
    built->Close();
    double value = 0;
    std::memcpy(&value, request.GetSqlData()->GetBuffer(), sizeof(value));
    EXPECT_EQ(3.3125, value);
}

// Row values, IS NULL over two values and driver aggregates are refused
// before anything is built.
TEST_F(ValueMaterializationTest, RowValuesAndDriverAggregatesAreRefused)
{
    AutoPtr<AEBooleanExpr> condition = BoundCondition("i = 1 AND i IS NULL");
    AEComparison* comparison = NodesOfType(condition.Get(), AE_NT_BX_COMPARISON).at(0)->GetAsBooleanExpr()->GetAsComparison();
    AENullPredicate* isNull = NodesOfType(condition.Get(), AE_NT_BX_NULL).at(0)->GetAsBooleanExpr()->GetAsNullPredicate();
    // A second value in each row value.
    comparison->GetLeftOperand()->AddNode(SharedPtr<AEValueExpr>(comparison->GetLeftOperand()->GetChild(0)->Clone().Detach()->GetAsValueExpr()));
    isNull->GetOperand()->AddNode(SharedPtr<AEValueExpr>(isNull->GetOperand()->GetChild(0)->Clone().Detach()->GetAsValueExpr()));
    EXPECT_EQ("RowConstructorNotSupported", RaisedKey([&] { ETComparisonMaterializer(&m_materializer).Materialize(comparison); }));
    EXPECT_EQ(nullptr, comparison->GetLeftOperand()->GetChild(0)->GetMaterializedExpr());
    EXPECT_EQ("InvalidAET|Materializer/ETTavroMaterializer",
              RaisedWithParameters([&] { m_materializer.MaterializeNullPredicate(isNull); }));

    AutoPtr<AEBooleanExpr> list = BoundCondition("i IN (1, 2)");
    AEInPredicate* in = list->GetAsInPredicate();
    in->GetLeftOperand()->AddNode(SharedPtr<AEValueExpr>(in->GetLeftOperand()->GetChild(0)->Clone().Detach()->GetAsValueExpr()));
    EXPECT_EQ("RowConstructorNotSupported", RaisedKey([&] { m_materializer.MaterializeBooleanExpr(list.Get()); }));

    // A column whose relation is not built yet.
    AutoPtr<AEBooleanExpr> unbound = Where("SELECT * FROM g WHERE i = 1");
    EXPECT_EQ("LogicError|Materializer/ETTavroMaterializer", RaisedWithParameters([&] {
                  m_materializer.MaterializeBooleanExpr(unbound.Get());
              }));

    EXPECT_EQ("InvalidArgument|Materializer/ETComparisonMaterializer",
              RaisedWithParameters([] { ETComparisonMaterializer(nullptr); }));
    EXPECT_EQ("InvalidArgument|Materializer/ETArithmeticExprMaterializer",
              RaisedWithParameters([] { ETArithmeticExprMaterializer(nullptr); }));
    EXPECT_EQ("InvalidArgument|Materializer/ETArithmeticExprMaterializer",
              RaisedWithParameters([&] { ETArithmeticExprMaterializer(&m_materializer).Materialize(static_cast<AENegate*>(nullptr)); }));
}

// Parameter nodes of one index read one parameter data object, made from
// the parameter's value when the first is materialized.
TEST_F(ValueMaterializationTest, ParametersOfOneIndexShareOneDataObject)
{
    AutoPtr<AEBooleanExpr> condition = BoundCondition("i = ? AND l > ?");
    std::vector<AEParameter*> parameters;
    for (AENode* node : NodesOfType(condition.Get(), AE_NT_VX_PARAMETER))
    {
        parameters.push_back(node->GetAsValueExpr()->GetAsParameter());
    }
    ASSERT_EQ(2u, parameters.size());
    AutoPtr<AENode> copy = parameters[0]->Clone();
    AEParameter* again = copy->GetAsValueExpr()->GetAsParameter();

    AutoPtr<AEQuery> statement(new AEQuery(AutoPtr<AEQueryOperation>(m_relations.back().Detach())));
    m_context->SetCurrentlyMaterializingStatement(statement.Get());
    SharedPtr<ETValueExpr> first = m_materializer.MaterializeValueExpr(parameters[0]);
    SharedPtr<ETValueExpr> copied = m_materializer.MaterializeValueExpr(again);
    SharedPtr<ETValueExpr> second = m_materializer.MaterializeValueExpr(parameters[1]);
    m_context->SetCurrentlyMaterializingStatement(nullptr);
    ASSERT_EQ(ET_NT_VX_PARAMETER, first->GetNodeType());
    EXPECT_EQ(first->GetAsParameter()->GetParameterData().Get(), copied->GetAsParameter()->GetParameterData().Get());
    EXPECT_NE(first->GetAsParameter()->GetParameterData().Get(), second->GetAsParameter()->GetParameterData().Get());
    EXPECT_EQ(2u, statement->GetParameterDatas().size());
}

// Argument i takes the type at position i, or at i + 1 when the procedure
// has a return value and the call's first argument is a plain marker (the
// types then describe the return value first).
TEST_F(ValueMaterializationTest, ArgumentsOfAProcedureWithAReturnValueSkipItsType)
{
    const FerrowTest::MemoryProcedureData::Parameter input{L"a", SQL_INTEGER, Tavro::DSI::DSI_PARAM_INPUT, true};
    const FerrowTest::MemoryProcedureData::Parameter result{L"r", SQL_INTEGER, Tavro::DSI::DSI_PARAM_RETURN_VALUE,
                                                            false};
    m_catalog->m_procedures.push_back({L"", L"", L"rv", {result, input, input}, {}});
    m_catalog->m_procedures.push_back({L"", L"", L"plain", {input, input}, {}});
    AutoPtr<SqlTypeMetadata> integer = AETreeTesting::MakeType(SQL_INTEGER);
    AutoPtr<SqlTypeMetadata> real = AETreeTesting::MakeType(SQL_DOUBLE);
    AutoPtr<SqlTypeMetadata> bigint = AETreeTesting::MakeType(SQL_BIGINT);
    const std::vector<SqlTypeMetadata*> types = {integer.Get(), real.Get(), bigint.Get()};
    struct Case
    {
        const char* m_call;
        // Whether each argument is converted.
        std::vector<bool> m_converted;
    };
    const std::vector<Case> cases = {
        // Shifted: the marker to DOUBLE, 2 to BIGINT.
        {"{call rv(?, 2)}", {true, true}},
        // A first argument that is no marker, or no return value: no shift.
        {"{call rv(3, ?)}", {true, true}},
        {"{call plain(?, 2)}", {false, true}},
    };
    AutoPtr<AEQuery> statement(new AEQuery(AutoPtr<AEQueryOperation>(AETreeTesting::MakeTable("x", {"a"}).Detach())));
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.m_call);
        AutoPtr<AEProcedure> call = AEProcedureBuilder(m_engine.get()).Build(Parse(testCase.m_call, PS_NT_PROCEDURE_CALL));
        m_context->SetCurrentlyMaterializingStatement(statement.Get());
        AutoPtr<ETValueList> arguments =
            ETMaterializerUtils::MaterializeConvertedValueList(&m_materializer, call->GetArguments(), types);
        m_context->SetCurrentlyMaterializingStatement(nullptr);
        ASSERT_EQ(testCase.m_converted.size(), arguments->GetChildCount());
        for (size_t index = 0; index < testCase.m_converted.size(); ++index)
        {
            EXPECT_EQ(testCase.m_converted[index], IsConverted(arguments->GetChild(index))) << index;
        }
    }
}
