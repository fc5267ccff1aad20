// Comparisons and quantified comparisons: the compared type and column
// attributes from the first values (the driver's handler first), negation,
// mirrored equivalence, log lines, copies, and the subquery's columns.
#include "boolean_testing.h"

#include "SQLEngine/AEBuilder/AEInvalidAetException.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <functional>
#include <string>
#include <vector>

using namespace AETreeTesting;

namespace {

// Makes comparisons and quantified comparisons from short operand descriptions. The tests steer
// the coercion handler of the base fixture and read back its calls, so what they set on the
// handler must come before the node is built.
class ComparisonsTest : public PredicateTest
{
protected:
    AutoPtr<AEBooleanExpr> Compared(Value in_left, Value in_right)
    {
        // Gives the comparison as its base type, which is what the cases hand to OutcomeOf.
        return AutoPtr<AEBooleanExpr>(Compare(in_left, SE_COMP_EQ, in_right).Detach());
    }
    // The left side is a list of one value, the right side a subquery with the columns described
    // in in_query. An empty description gives a subquery without columns, which one of the tests
    // uses to provoke a refusal.
    AutoPtr<AEQuantifiedComparison> Quantified(Value in_left, SEComparisonType in_operator,
                                               SEQuantifierType in_quantifier, const std::vector<ColumnSpec>& in_query)
    {
        return AutoPtr<AEQuantifiedComparison>(
            new AEQuantifiedComparison(m_context, in_operator, in_quantifier, List({in_left}), SubQuery(in_query)));
    }
};

TEST_F(ComparisonsTest, TheComparedTypeComesFromTheFirstValuesAndTheHandlerFirst)
{
    // The operands are functions, so a case builds its nodes when its turn comes and can mix
    // columns with literals.
    struct Case
    {
        const char* m_name;
        std::function<Value()> m_left;
        std::function<Value()> m_right;
        int16_t m_handlerType; // 0: the handler declines
        const char* m_handlerLabel;
        Outcome m_expected;
    };
    const Tavro::DSI::DSINullable NO_NULLS = Tavro::DSI::DSI_NO_NULLS;
    const Tavro::DSI::DSINullable NULLABLE = Tavro::DSI::DSI_NULLABLE;
    // A literal's nullability is unknown.
    const Tavro::DSI::DSINullable UNKNOWN = Tavro::DSI::DSI_NULLABLE_UNKNOWN;
    // Without an answer from the handler, both sides shape the result: VARCHAR(10) against
    // VARCHAR(30) gives length 30, and a NOT NULL column against a nullable one gives a nullable
    // result. The name is that of the left column, as with "a" for DECIMAL(10,2) = DECIMAL(12,4).
    const std::vector<Case> cases = {
        {"INTEGER = DOUBLE", [] { return Column("i", SQL_INTEGER); }, [] { return Column("d", SQL_DOUBLE); }, 0, "",
         Expect(SQL_DOUBLE, 53, 0, 24, NO_NULLS, "i")},
        {"DECIMAL(10,2) = DECIMAL(12,4) NULL", [] { return Column("a", SQL_DECIMAL, 10, 2); },
         [] { return Column("b", SQL_DECIMAL, 12, 4, -1, Tavro::DSI::DSI_NULLABLE); }, 0, "",
         Expect(SQL_DECIMAL, 12, 4, 38, NULLABLE, "a")},
        {"VARCHAR(10) = VARCHAR(30)", [] { return Column("v", SQL_VARCHAR, -1, -1, 10); },
         [] { return Column("w", SQL_VARCHAR, -1, -1, 30); }, 0, "", Expect(SQL_VARCHAR, 1, 0, 30, NO_NULLS, "v")},
        {"'2020-01-01' = DATE", [] { return Literal(PS_LT_CHAR_STR, "2020-01-01"); },
         [] { return Column("d", SQL_TYPE_DATE); }, 0, "", Expect(SQL_TYPE_DATE, 1, 0, 10, UNKNOWN)},
        {"VARBINARY = INTEGER", [] { return Column("b", SQL_VARBINARY, -1, -1, 8); },
         [] { return Column("i", SQL_INTEGER); }, 0, "", Refused("CompareBinaryTypesNotSupported")},
        {"GUID = INTEGER", [] { return Column("g", SQL_GUID); }, [] { return Column("i", SQL_INTEGER); }, 0, "",
         Refused("IncompatibleBinaryOperandTypes")},
        {"the handler's type and attributes", [] { return Column("i", SQL_INTEGER); },
         [] { return Column("d", SQL_DOUBLE); }, SQL_WVARCHAR, "driver",
         Expect(SQL_WVARCHAR, 0, 0, 0, NO_NULLS, "driver")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // Both answers are set anew for each case and before the comparison is made, because the
        // type is settled during construction. The values 0 and "" also clear what an earlier case
        // had set.
        Handler().AnswerType(c.m_handlerType);
        Handler().LabelColumns(c.m_handlerLabel);
        // The comparison is built inside the lambda, so a refusal raised by the constructor
        // becomes an outcome that can be compared with the expected one.
        EXPECT_EQ(c.m_expected, OutcomeOf([&] { return Compared(c.m_left(), c.m_right()); }));
    }
}

TEST_F(ComparisonsTest, TheHandlerIsAskedTheTypeAndThenTheColumnAttributes)
{
    // The node is dropped at once, as building it is enough to cause the calls.
    Compare(Column("i", SQL_INTEGER), SE_COMP_LT, Column("j", SQL_INTEGER));
    // The whole list is compared, so the order counts and a third call would fail the test. The
    // extra parentheses keep the commas within the braces from splitting the macro's arguments.
    EXPECT_EQ((std::vector<std::string>{"Comparison", "OtherColumnMetadata"}), Handler().GetCalls());
}

TEST_F(ComparisonsTest, RowValuesAreComparedByTheirFirstValues)
{
    // The first pair is INTEGER with SMALLINT, which gives INTEGER. The second pair, VARCHAR with
    // DATE, has no say in the type.
    AEComparison rows(m_context, SE_COMP_EQ, List({Column("a", SQL_INTEGER), Column("b", SQL_VARCHAR, -1, -1, 5)}),
                      List({Column("c", SQL_SMALLINT), Column("d", SQL_TYPE_DATE)}));
    EXPECT_EQ(SQL_INTEGER, rows.GetMetadata()->GetSqlType());
    // The left list keeps both of its values although just the first one was used for the type.
    EXPECT_EQ(2u, rows.GetLeftOperand()->GetChildCount());
}

TEST_F(ComparisonsTest, NegationOfEveryOperator)
{
    // The six operators each appear once on the left. Negation is not mirroring: GT becomes LE,
    // whereas exchanging the operands would turn GT into LT.
    const std::vector<std::pair<SEComparisonType, SEComparisonType>> negations = {
        {SE_COMP_EQ, SE_COMP_NE}, {SE_COMP_NE, SE_COMP_EQ}, {SE_COMP_GT, SE_COMP_LE},
        {SE_COMP_GE, SE_COMP_LT}, {SE_COMP_LT, SE_COMP_GE}, {SE_COMP_LE, SE_COMP_GT}};
    for (const auto& negation : negations)
    {
        AutoPtr<AEComparison> node = Compare(Column("a", SQL_INTEGER), negation.first, Column("b", SQL_INTEGER));
        // Kept to show that negation changes the operator alone: the node must still hold the very
        // same metadata object, not an equal new one.
        Tavro::Support::SqlTypeMetadata* type = node->GetMetadata();
        node->Negate();
        EXPECT_EQ(negation.second, node->GetComparisonOp());
        EXPECT_EQ(type, node->GetMetadata());
        // Negating twice has to lead back to the first operator.
        node->Negate();
        EXPECT_EQ(negation.first, node->GetComparisonOp());
    }

    // An operator outside the six is refused and kept.
    AutoPtr<AEComparison> odd =
        Compare(Column("a", SQL_INTEGER), static_cast<SEComparisonType>(6), Column("b", SQL_INTEGER));
    // The constructor accepted the value 6; the refusal comes when the operator is used. After the
    // failed call the node must still hold 6, and its log line is refused as well because there is
    // no name for it.
    EXPECT_THROW(odd->Negate(), SEInvalidArgumentException);
    EXPECT_EQ(6, odd->GetComparisonOp());
    EXPECT_THROW(odd->GetLogString(), SEInvalidArgumentException);
}

TEST_F(ComparisonsTest, EquivalenceAcceptsTheMirroredComparison)
{
    // New columns are made on every call, so two comparisons never share an operand and
    // equivalence cannot rest on equal addresses.
    auto a = [] { return Column("a", SQL_INTEGER); };
    auto b = [] { return Column("b", SQL_INTEGER); };
    struct Case
    {
        // With m_isExchanged the other comparison is written with b on the left and a on the
        // right.
        SEComparisonType m_operator;
        bool m_isExchanged;
        SEComparisonType m_otherOperator;
        bool m_isEquivalent;
    };
    // The operator has to turn with the operands: a > b equals b < a but not b > a. Without an
    // exchange the operators must be the same, so a > b and a >= b differ. EQ and NE are their own
    // mirror image.
    for (const Case& c : {Case{SE_COMP_EQ, true, SE_COMP_EQ, true}, Case{SE_COMP_GE, true, SE_COMP_LE, true},
                          Case{SE_COMP_GT, true, SE_COMP_LT, true}, Case{SE_COMP_NE, true, SE_COMP_NE, true},
                          Case{SE_COMP_GT, true, SE_COMP_GT, false}, Case{SE_COMP_GT, false, SE_COMP_GE, false},
                          Case{SE_COMP_LT, false, SE_COMP_LT, true}, Case{SE_COMP_LE, false, SE_COMP_GE, false}})
    {
        SCOPED_TRACE(std::to_string(c.m_operator) + (c.m_isExchanged ? " exchanged " : " ") +
                     std::to_string(c.m_otherOperator));
        AutoPtr<AEComparison> mine = Compare(a(), c.m_operator, b());
        AutoPtr<AEComparison> other =
            c.m_isExchanged ? Compare(b(), c.m_otherOperator, a()) : Compare(a(), c.m_otherOperator, b());
        EXPECT_EQ(c.m_isEquivalent, mine->IsEquivalent(other.Get()));
        // Asked from both sides, as the answer must not depend on which comparison is the
        // receiver.
        EXPECT_EQ(c.m_isEquivalent, other->IsEquivalent(mine.Get()));
    }
    // A node of another kind must give a plain false, without an exception.
    AEAnd notAComparison(AutoPtr<AEBooleanExpr>(new AEBooleanTrue()), AutoPtr<AEBooleanExpr>(new AEBooleanTrue()));
    EXPECT_FALSE(Compare(a(), SE_COMP_EQ, b())->IsEquivalent(&notAComparison));
}

TEST_F(ComparisonsTest, LogLinesNameTheOperatorOnly)
{
    // Neither the operands nor, in the second line, the quantifier ALL appear in the text.
    EXPECT_EQ("AEComparison: LT",
              Compare(Column("a", SQL_INTEGER), SE_COMP_LT, Column("b", SQL_INTEGER))->GetLogString().GetAsUTF8());
    EXPECT_EQ("AEQuantifiedComparison: EQ",
              Quantified(Column("a", SQL_INTEGER), SE_COMP_EQ, SE_QUANT_ALL, {{SQL_INTEGER, "t", "c"}})
                  ->GetLogString()
                  .GetAsUTF8());
}

TEST_F(ComparisonsTest, ACopyIsNegatedAlone)
{
    // INTEGER against DOUBLE is compared as DOUBLE, a type that the left column alone would not
    // give, so it shows that the compared type was copied.
    AutoPtr<AEComparison> source = Compare(Column("a", SQL_INTEGER), SE_COMP_GT, Column("b", SQL_DOUBLE));
    source->SetHasBeenOptimized(true);
    AutoPtr<AEComparison> copy = CloneNode(*source);
    EXPECT_EQ(m_context, copy->GetDataEngineContext());
    EXPECT_TRUE(copy->HasBeenOptimized());
    // The copy must have metadata of its own; the last check reads it after the source is gone.
    EXPECT_NE(source->GetMetadata(), copy->GetMetadata());
    EXPECT_EQ(SQL_DOUBLE, copy->GetMetadata()->GetSqlType());
    EXPECT_TRUE(copy->IsEquivalent(source.Get()));
    // Nothing is asked of the handler again.
    EXPECT_EQ(2u, Handler().GetCalls().size());

    copy->Negate();
    EXPECT_EQ(SE_COMP_LE, copy->GetComparisonOp());
    EXPECT_EQ(SE_COMP_GT, source->GetComparisonOp());
    // Destroys the source, so the check that follows can be answered by the copy alone.
    source = AutoPtr<AEComparison>();
    EXPECT_EQ(SQL_DOUBLE, copy->GetMetadata()->GetSqlType());
}

TEST_F(ComparisonsTest, MissingOrEmptyOperandsAreRefused)
{
    EXPECT_THROW(AEComparison(m_context, SE_COMP_EQ, List({Column("a", SQL_INTEGER)}), AutoPtr<AEValueList>()),
                 SEInvalidArgumentException);
    // This operand is an empty list, where the one above was missing altogether. The expected
    // parameter shows that the refusal comes from the list template.
    EXPECT_EQ(std::vector<std::string>{"../../../Include/SQLEngine/AETree/AENodeListT"},
              RaisedParameters<SEInvalidArgumentException>(
                  [&] { AEComparison(m_context, SE_COMP_EQ, List({Column("a", SQL_INTEGER)}), List({})); }));
    EXPECT_THROW(
        AEQuantifiedComparison(m_context, SE_COMP_EQ, SE_QUANT_ANY, List({}), SubQuery({{SQL_INTEGER, "t", "c"}})),
        SEInvalidArgumentException);
}

TEST_F(ComparisonsTest, AQuantifiedComparisonTypesItsLeftValueAgainstTheSubquerysColumns)
{
    struct Case
    {
        const char* m_name;
        std::function<Value()> m_left;
        // The columns of the subquery on the right; an empty vector stands for a subquery without
        // columns.
        std::vector<ColumnSpec> m_query;
        Outcome m_expected;
    };
    // The subquery's column takes the place of the right value, and the attributes are joined as
    // in a plain comparison: VARCHAR(5) against a nullable VARCHAR(20) gives length 20, nullable,
    // named "v". In the interval case the text has 11 characters, yet the expected leading
    // precision is the column's 2.
    const std::vector<Case> cases = {
        {"INTEGER = ANY (DOUBLE)",
         [] { return Column("i", SQL_INTEGER); },
         {{SQL_DOUBLE, "t", "d"}},
         Expect(SQL_DOUBLE, 53, 0, 24, Tavro::DSI::DSI_NO_NULLS, "i")},
        // The literal takes the column's type; the table has no entry for it.
        {"'2020-01-01' = ANY (DATE)",
         [] { return Literal(PS_LT_CHAR_STR, "2020-01-01"); },
         {{SQL_TYPE_DATE, "t", "d"}},
         Expect(SQL_TYPE_DATE, 1, 0, 10, Tavro::DSI::DSI_NULLABLE_UNKNOWN)},
        // A literal's text length is no leading precision of an interval.
        {"'10 12:30:00' = ANY (INTERVAL DAY TO SECOND)",
         [] { return Literal(PS_LT_CHAR_STR, "10 12:30:00"); },
         {{SQL_INTERVAL_DAY_TO_SECOND, "t", "i", 2, 6}},
         Expect(SQL_INTERVAL_DAY_TO_SECOND, 6, 0, 2, Tavro::DSI::DSI_NULLABLE_UNKNOWN)},
        {"VARCHAR(5) = ANY (VARCHAR(20) NULL)",
         [] { return Column("v", SQL_VARCHAR, -1, -1, 5); },
         {{SQL_VARCHAR, "t", "w", 20, -1, -1, Tavro::DSI::DSI_NULLABLE}},
         Expect(SQL_VARCHAR, 1, 0, 20, Tavro::DSI::DSI_NULLABLE, "v")},
        {"VARBINARY = ANY (INTEGER)",
         [] { return Column("b", SQL_VARBINARY, -1, -1, 8); },
         {{SQL_INTEGER, "t", "i"}},
         Refused("CompareBinaryTypesNotSupported")},
        {"no columns", [] { return Column("i", SQL_INTEGER); }, {}, Refused("InvalidAET")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        EXPECT_EQ(c.m_expected, OutcomeOf([&] {
                      return AutoPtr<AEBooleanExpr>(
                          Quantified(c.m_left(), SE_COMP_EQ, SE_QUANT_ANY, c.m_query).Detach());
                  }));
    }
    // The table above checked the refusal by its label; this checks the class of the exception,
    // and with ALL in place of ANY.
    EXPECT_TRUE(FerrowTest::RaisesA<AEInvalidAetException>(
        [&] { Quantified(Column("i", SQL_INTEGER), SE_COMP_EQ, SE_QUANT_ALL, {}); }));

    // The first case above shows that INTEGER against DOUBLE gives DOUBLE when the handler
    // declines. With an answer set, BIGINT must win for the quantified form too.
    Handler().AnswerType(SQL_BIGINT);
    AutoPtr<AEQuantifiedComparison> answered =
        Quantified(Column("i", SQL_INTEGER), SE_COMP_EQ, SE_QUANT_ALL, {{SQL_DOUBLE, "t", "d"}});
    EXPECT_EQ(SQL_BIGINT, answered->GetMetadata()->GetSqlType());
}

TEST_F(ComparisonsTest, QuantifiedComparisonsDifferByOperatorAndQuantifier)
{
    const std::vector<ColumnSpec> query = {{SQL_INTEGER, "t", "c"}};
    // Compared with this node, the next one differs in the quantifier alone and the third in the
    // operator alone, so each inequality below has a single cause.
    AutoPtr<AEQuantifiedComparison> all = Quantified(Column("a", SQL_INTEGER), SE_COMP_GT, SE_QUANT_ALL, query);
    AutoPtr<AEQuantifiedComparison> any = Quantified(Column("a", SQL_INTEGER), SE_COMP_GT, SE_QUANT_ANY, query);
    AutoPtr<AEQuantifiedComparison> other = Quantified(Column("a", SQL_INTEGER), SE_COMP_GE, SE_QUANT_ALL, query);
    EXPECT_FALSE(all->IsEquivalent(any.Get()));
    EXPECT_FALSE(all->IsEquivalent(other.Get()));
    // The node built here is a temporary that lives until the end of the statement, long enough
    // for the pointer passed to IsEquivalent.
    EXPECT_TRUE(all->IsEquivalent(Quantified(Column("a", SQL_INTEGER), SE_COMP_GT, SE_QUANT_ALL, query).Get()));
    EXPECT_EQ(SE_QUANT_ALL, all->GetQuantifierType());
    EXPECT_EQ(SE_COMP_GT, all->GetComparisonOp());

    AutoPtr<AEQuantifiedComparison> copy = CloneNode(*any);
    EXPECT_EQ(SE_QUANT_ANY, copy->GetQuantifierType());
    EXPECT_EQ(m_context, copy->GetDataEngineContext());
    EXPECT_TRUE(copy->IsEquivalent(any.Get()));
    // The copied subquery must hang below the copy; a parent pointer taken over from the source
    // would lead back into the other tree.
    EXPECT_EQ(copy.Get(), copy->GetRightOperand()->GetParent());
}

} // namespace
