// UNION, EXCEPT and INTERSECT over relations of typed columns: their coerced
// result columns, the handler's say in them, their copies and the columns
// they are told to deliver.
#include "result_metadata_testing.h"

#include "DSI/DSIColumnMetadata.h"
#include "SQLEngine/AETree/Relational/AESetOperation.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <functional>
#include <string>
#include <vector>

using namespace AETreeTesting;

namespace {

using Tavro::DSI::DSI_NO_NULLS;
using Tavro::DSI::DSI_NULLABLE;

AutoPtr<AERelationalExpr> Relation(const std::vector<ColumnSpec>& in_columns)
{
    return AutoPtr<AERelationalExpr>(new ColumnsRelation(in_columns));
}

ColumnsRelation& Operand(AERelationalExpr* in_operand)
{
    return static_cast<ColumnsRelation&>(*in_operand);
}

std::string NameOf(Tavro::DSI::IColumn* in_column)
{
    tavro_wstring name;
    in_column->GetName(name);
    return name.GetAsUTF8();
}

// One operator as the tree builder makes it, by its kind.
using SetMaker = std::function<AutoPtr<AESetOperation>(ICoercionHandler&, AutoPtr<AERelationalExpr>,
                                                       AutoPtr<AERelationalExpr>, bool)>;

struct SetKind
{
    const char* m_name;
    AENodeType m_type;
    SetMaker m_make;
    const char* m_incompatibleKey;
    const char* m_typeCall;
    const char* m_columnCall;
};

const std::vector<SetKind>& Kinds()
{
    static const std::vector<SetKind> kinds = {
        {"AEUnion", AE_NT_RX_UNION,
         [](ICoercionHandler& h, AutoPtr<AERelationalExpr> l, AutoPtr<AERelationalExpr> r, bool all) {
             return AutoPtr<AESetOperation>(new AEUnion(&h, std::move(l), std::move(r), all));
         },
         "IncompatibleUnionColumnTypes", "Union", "UnionColumnMetadata"},
        {"AEExcept", AE_NT_RX_EXCEPT,
         [](ICoercionHandler& h, AutoPtr<AERelationalExpr> l, AutoPtr<AERelationalExpr> r, bool all) {
             return AutoPtr<AESetOperation>(new AEExcept(&h, std::move(l), std::move(r), all));
         },
         "IncompatibleExceptColumnTypes", "Except", "ExceptColumnMetadata"},
        {"AEIntersect", AE_NT_RX_INTERSECT,
         [](ICoercionHandler& h, AutoPtr<AERelationalExpr> l, AutoPtr<AERelationalExpr> r, bool all) {
             return AutoPtr<AESetOperation>(new AEIntersect(h, std::move(l), std::move(r), all));
         },
         "IncompatibleIntersectColumnTypes", "Intersect", "IntersectColumnMetadata"},
    };
    return kinds;
}

// Records which of the three visitor operations a node calls.
class SetVisitor : public AENodeVisitor
{
public:
    void VisitUnion(AEUnion*) override { m_visited = "VisitUnion"; }
    void VisitExcept(AEExcept*) override { m_visited = "VisitExcept"; }
    void VisitIntersect(AEIntersect*) override { m_visited = "VisitIntersect"; }
    std::string m_visited;
};

class SetOperationTest : public ::testing::Test
{
protected:
    // t(a INTEGER NOT NULL, b VARCHAR(10) NOT NULL, c SMALLINT) and
    // u(x BIGINT, y VARCHAR(30) NULL, z SMALLINT).
    AutoPtr<AERelationalExpr> Left()
    {
        return Relation({{SQL_INTEGER, "t", "a"}, {SQL_VARCHAR, "t", "b", 10}, {SQL_SMALLINT, "t", "c"}});
    }
    AutoPtr<AERelationalExpr> Right()
    {
        return Relation({{SQL_BIGINT, "u", "x"},
                         {SQL_VARCHAR, "u", "y", 30, -1, -1, DSI_NULLABLE},
                         {SQL_SMALLINT, "u", "z"}});
    }

    ScriptedCoercionHandler m_handler;
};

TEST_F(SetOperationTest, ColumnsAreTheCoercedPairsNamedLikeTheLeftOperand)
{
    for (const SetKind& kind : Kinds())
    {
        AutoPtr<AESetOperation> node = kind.m_make(m_handler, Left(), Right(), false);
        ASSERT_EQ(3u, node->GetColumnCount()) << kind.m_name;
        Tavro::DSI::IColumn* integers = node->GetColumn(0);
        EXPECT_EQ(SQL_BIGINT, integers->GetMetadata()->GetSqlType()) << kind.m_name;
        EXPECT_EQ("a", NameOf(integers)) << kind.m_name;
        EXPECT_EQ(DSI_NO_NULLS, integers->IsNullable()) << kind.m_name;
        // Nullable because the right column is, though the left is not.
        Tavro::DSI::IColumn* texts = node->GetColumn(1);
        EXPECT_EQ("b", NameOf(texts)) << kind.m_name;
        EXPECT_EQ(DSI_NULLABLE, texts->IsNullable()) << kind.m_name;
        EXPECT_EQ(30u, texts->GetColumnMetadata()->m_charOrBinaryLength) << kind.m_name;
        EXPECT_THROW(node->GetColumn(node->GetColumnCount()), SEInvalidArgumentException) << kind.m_name;
    }
}

TEST_F(SetOperationTest, EachKindAnswersItsOwnTypeLogVisitAndCast)
{
    for (const SetKind& kind : Kinds())
    {
        AutoPtr<AESetOperation> node = kind.m_make(m_handler, Left(), Right(), false);
        EXPECT_EQ(kind.m_type, node->GetNodeType());
        EXPECT_EQ(kind.m_name, node->GetLogString().GetAsUTF8());
        EXPECT_TRUE(node->IsBinaryRelationalExpr());
        EXPECT_EQ(node.Get(), node->GetAsBinaryRelationalExpr());
        EXPECT_EQ(2u, node->GetChildCount());
        SetVisitor visitor;
        node->AcceptVisitor(visitor);
        EXPECT_EQ(std::string("Visit") + (kind.m_name + 2), visitor.m_visited);
        const bool isUnion = (AE_NT_RX_UNION == kind.m_type);
        const bool isExcept = (AE_NT_RX_EXCEPT == kind.m_type);
        if (isUnion)
        {
            EXPECT_EQ(node.Get(), node->GetAsUnion());
        }
        else
        {
            EXPECT_THROW(node->GetAsUnion(), SEInvalidOperationException) << kind.m_name;
        }
        if (isExcept)
        {
            EXPECT_EQ(node.Get(), node->GetAsExcept());
        }
        else
        {
            EXPECT_THROW(node->GetAsExcept(), SEInvalidOperationException) << kind.m_name;
        }
        if (!isUnion && !isExcept)
        {
            EXPECT_EQ(node.Get(), node->GetAsIntersect());
        }
        else
        {
            EXPECT_THROW(node->GetAsIntersect(), SEInvalidOperationException) << kind.m_name;
        }
        EXPECT_THROW(node->GetAsJoin(), SEInvalidOperationException);
        EXPECT_THROW(node->GetAsNamedRelationalExpr(), SEInvalidOperationException);
    }
}

TEST_F(SetOperationTest, AllAndDistinctGiveTheSameColumns)
{
    AutoPtr<AESetOperation> distinct = Kinds()[0].m_make(m_handler, Left(), Right(), false);
    AutoPtr<AESetOperation> all = Kinds()[0].m_make(m_handler, Left(), Right(), true);
    EXPECT_FALSE(distinct->IsAllOptPresent());
    EXPECT_TRUE(all->IsAllOptPresent());
    ASSERT_EQ(distinct->GetColumnCount(), all->GetColumnCount());
    for (uint16_t i = 0; i < all->GetColumnCount(); ++i)
    {
        EXPECT_EQ(distinct->GetColumn(i)->GetMetadata()->GetSqlType(), all->GetColumn(i)->GetMetadata()->GetSqlType());
        EXPECT_EQ(NameOf(distinct->GetColumn(i)), NameOf(all->GetColumn(i)));
        EXPECT_EQ(distinct->GetColumn(i)->IsNullable(), all->GetColumn(i)->IsNullable());
    }
    all->SetAllOptPresent(false);
    EXPECT_FALSE(all->IsAllOptPresent());
}

TEST_F(SetOperationTest, TheHandlerDecidesTypeAndMetadataFirst)
{
    for (const SetKind& kind : Kinds())
    {
        ScriptedCoercionHandler handler;
        handler.AnswerSetType(SQL_DOUBLE);
        handler.LabelColumns("chosen");
        AutoPtr<AESetOperation> node = kind.m_make(handler, Left(), Right(), false);
        tavro_wstring label;
        for (uint16_t i = 0; i < node->GetColumnCount(); ++i)
        {
            EXPECT_EQ(SQL_DOUBLE, node->GetColumn(i)->GetMetadata()->GetSqlType()) << kind.m_name;
            node->GetColumn(i)->GetLabel(label);
            EXPECT_EQ("chosen", label.GetAsUTF8()) << kind.m_name;
        }
        std::vector<std::string> expected;
        for (int i = 0; i < 3; ++i)
        {
            expected.push_back(kind.m_typeCall);
            expected.push_back(kind.m_columnCall);
        }
        EXPECT_EQ(expected, handler.GetCalls());
    }
}

TEST_F(SetOperationTest, IncompatibleColumnsRaiseTheOperatorsOwnError)
{
    for (const SetKind& kind : Kinds())
    {
        EXPECT_EQ((std::vector<std::string>{kind.m_incompatibleKey, "t.c", "u.i"}), RaisedSqlError([&] {
                      kind.m_make(m_handler, Relation({{SQL_CHAR, "t", "c", 5}}),
                                  Relation({{SQL_INTEGER, "u", "i"}}), false);
                  }));
    }
    EXPECT_THROW(AEUnion(&m_handler, Left(), AutoPtr<AERelationalExpr>(), false), SEInvalidArgumentException);
}

TEST_F(SetOperationTest, ACopyWorksOutItsOwnEqualColumns)
{
    AEExcept node(&m_handler, Left(), Right(), true);
    AutoPtr<AEExcept> copy = CloneNode(node);
    EXPECT_TRUE(copy->IsAllOptPresent());
    EXPECT_EQ(&node, copy->GetOrigin());
    EXPECT_EQ(&m_handler, &copy->GetCoercionHandler());
    EXPECT_NE(node.GetLeftOperand(), copy->GetLeftOperand());
    EXPECT_EQ(copy.Get(), copy->GetLeftOperand()->GetParent());
    ASSERT_EQ(node.GetColumnCount(), copy->GetColumnCount());
    for (uint16_t i = 0; i < node.GetColumnCount(); ++i)
    {
        Tavro::DSI::IColumn* column = node.GetColumn(i);
        Tavro::DSI::IColumn* copied = copy->GetColumn(i);
        EXPECT_NE(column, copied);
        EXPECT_NE(column->GetMetadata(), copied->GetMetadata());
        EXPECT_EQ(column->GetMetadata()->GetSqlType(), copied->GetMetadata()->GetSqlType());
        EXPECT_EQ(column->GetMetadata()->GetLengthOrIntervalPrecision(),
                  copied->GetMetadata()->GetLengthOrIntervalPrecision());
        EXPECT_EQ(NameOf(column), NameOf(copied));
        EXPECT_EQ(column->IsNullable(), copied->IsNullable());
        EXPECT_EQ(column->GetColumnMetadata()->m_charOrBinaryLength, copied->GetColumnMetadata()->m_charOrBinaryLength);
    }
}

TEST_F(SetOperationTest, DataNeededReachesBothOperandsAtTheSamePosition)
{
    AEUnion node(&m_handler, Left(), Right(), false);
    node.SetDataNeeded(2, true);
    node.SetDataNeeded(0, false);
    const std::vector<std::string> expected = {"2:needed", "0:unneeded"};
    EXPECT_EQ(expected, Operand(node.GetLeftOperand()).GetDataNeededCalls());
    EXPECT_EQ(expected, Operand(node.GetRightOperand()).GetDataNeededCalls());
}

TEST_F(SetOperationTest, ReplacingAnOperandKeepsTheColumns)
{
    AEIntersect node(m_handler, Left(), Right(), false);
    AutoPtr<AERelationalExpr> taken = node.TakeRightOperand();
    node.SetRightOperand(
        Relation({{SQL_DOUBLE, "v", "d"}, {SQL_VARCHAR, "v", "e", 90}, {SQL_SMALLINT, "v", "f"}}));
    EXPECT_EQ(SQL_BIGINT, node.GetColumn(0)->GetMetadata()->GetSqlType());
    EXPECT_EQ(30u, node.GetColumn(1)->GetColumnMetadata()->m_charOrBinaryLength);
    // A copy works them out from the operands it has.
    AutoPtr<AEIntersect> copy = CloneNode(node);
    EXPECT_EQ(SQL_DOUBLE, copy->GetColumn(0)->GetMetadata()->GetSqlType());
    EXPECT_EQ(90u, copy->GetColumn(1)->GetColumnMetadata()->m_charOrBinaryLength);
}

} // namespace
