// EXISTS, IN, LIKE and IS NULL: IN's type folded over every element of a list
// or a subquery, LIKE's character rule through the conversion table and its
// optional escape character, the NULL test's metadata, and EXISTS.
#include "boolean_testing.h"

#include "SQLEngine/AEBuilder/AEInvalidAetException.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <functional>
#include <string>
#include <vector>

using namespace AETreeTesting;

namespace {

// The builders below return owning pointers, so a test can build a predicate as a temporary or
// keep it. The context, handler and conversion table come from the base fixture and keep their
// state for the whole test, so a refusal or scripted answer set early also affects predicates
// built later in the same test.
class PredicatesTest : public PredicateTest
{
protected:
    // The left side is a list even for one value, so the value is wrapped. The right operand moves
    // into the predicate and the caller's pointer is given up.
    AutoPtr<AEBooleanExpr> In(Value in_left, AutoPtr<AENode> in_right)
    {
        return AutoPtr<AEBooleanExpr>(new AEInPredicate(m_context, List({in_left}), std::move(in_right)));
    }
    // Detaching and wrapping again turns the typed list into a plain node, so a value list and a
    // subquery can both be passed to In.
    AutoPtr<AENode> Values(std::initializer_list<Value> in_values) { return AutoPtr<AENode>(List(in_values).Detach()); }
    AutoPtr<AENode> Query(const std::vector<ColumnSpec>& in_columns)
    {
        return AutoPtr<AENode>(SubQuery(in_columns).Detach());
    }
    // An empty escape means a LIKE without an escape character, which then has two children
    // instead of three.
    AutoPtr<AELikePredicate> Like(Value in_value, Value in_pattern, Value in_escape = Value())
    {
        return AutoPtr<AELikePredicate>(new AELikePredicate(m_context, in_value, in_pattern, in_escape));
    }
    // Each call makes a new literal. A predicate becomes the parent of its operands, so one
    // pattern node must not be put into two predicates.
    Value Pattern() { return Literal(PS_LT_CHAR_STR, "1%"); }
};

TEST_F(PredicatesTest, InFoldsTheTypeOverEveryElement)
{
    struct Case
    {
        const char* m_name;
        std::function<AutoPtr<AEBooleanExpr>()> m_make;
        Outcome m_expected;
    };
    // The makers are lambdas because a refused predicate throws while it is being built, and that
    // has to happen inside OutcomeOf, where the refusal can be compared with the expected one.
    const std::vector<Case> cases = {
        // Both values count: 2.5 gives the type, its scale and precision.
        {"INTEGER x IN (1, 2.5)",
         [&] {
             return In(Column("x", SQL_INTEGER),
                       Values({Literal(PS_LT_UNSIGNED_INT, "1"), Literal(PS_LT_DECIMAL, "2.5")}));
         },
         Expect(SQL_DECIMAL, 38, 1, 38, Tavro::DSI::DSI_NULLABLE_UNKNOWN)},
        {"VARCHAR(5) IN ('ab', VARCHAR(40) NULL)",
         [&] {
             // The widest element stands last: lengths 5, 2 and 40 must give 40, which a merge
             // stopping after the first element would miss.
             return In(Column("v", SQL_VARCHAR, -1, -1, 5),
                       Values({Literal(PS_LT_CHAR_STR, "ab"),
                               Column("w", SQL_VARCHAR, -1, -1, 40, Tavro::DSI::DSI_NULLABLE)}));
         },
         // The column's attributes: its type changed the merged one.
         Expect(SQL_VARCHAR, 1, 0, 40, Tavro::DSI::DSI_NULLABLE)},
        {"INTEGER x IN (SELECT DOUBLE c)",
         [&] {
             return In(Column("x", SQL_INTEGER), Query({{SQL_DOUBLE, "t", "c"}}));
         },
         Expect(SQL_DOUBLE, 53, 0, 24)},
        // The literal takes the subquery column's type.
        {"'2020-01-01' IN (SELECT DATE d)",
         [&] {
             return In(Literal(PS_LT_CHAR_STR, "2020-01-01"), Query({{SQL_TYPE_DATE, "t", "d"}}));
         },
         Expect(SQL_TYPE_DATE, 1, 0, 10, Tavro::DSI::DSI_NULLABLE_UNKNOWN)},
        {"'10 12:30:00' IN (SELECT INTERVAL DAY TO SECOND)",
         [&] {
             // The 2 and 6 given for the column come back in the expected outcome as its last and
             // first numbers.
             return In(Literal(PS_LT_CHAR_STR, "10 12:30:00"), Query({{SQL_INTERVAL_DAY_TO_SECOND, "t", "i", 2, 6}}));
         },
         Expect(SQL_INTERVAL_DAY_TO_SECOND, 6, 0, 2, Tavro::DSI::DSI_NULLABLE_UNKNOWN)},
        {"GUID IN (INTEGER)", [&] { return In(Column("g", SQL_GUID), Values({Column("i", SQL_INTEGER)})); },
         Refused("IncompatibleBinaryOperandTypes")},
        {"INTEGER IN (VARBINARY)",
         [&] { return In(Column("i", SQL_INTEGER), Values({Column("b", SQL_VARBINARY, -1, -1, 4)})); },
         Refused("CompareBinaryTypesNotSupported")},
        {"x IN a bare table",
         [&] {
             // A relation that is neither a value list nor a subquery is no valid right side,
             // although it has one column of a matching type.
             return In(Column("x", SQL_INTEGER), AutoPtr<AENode>(new ColumnsRelation({{SQL_INTEGER, "t", "c"}})));
         },
         Refused("InvalidAET")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        EXPECT_EQ(c.m_expected, OutcomeOf(c.m_make));
    }
    // The table compares the outcome only, so the exception's class is checked separately here.
    EXPECT_TRUE(FerrowTest::RaisesA<AEInvalidAetException>([&] {
        In(Column("x", SQL_INTEGER), AutoPtr<AENode>(new ColumnsRelation({{SQL_INTEGER, "t", "c"}})));
    }));
}

TEST_F(PredicatesTest, InAsksTheHandlerWithEveryElement)
{
    // The predicate is dropped at once: the handler is asked during construction, and its record
    // is all that is examined.
    In(Column("x", SQL_INTEGER), Values({Column("a", SQL_INTEGER), Column("b", SQL_VARCHAR, -1, -1, 7)}));
    EXPECT_EQ((std::vector<std::string>{"In", "OtherColumnMetadata"}), Handler().GetCalls());
    // There is one size for each right-hand element, in list order: 10 for the INTEGER a and 7 for
    // VARCHAR(7). The left value x adds none.
    EXPECT_EQ((std::vector<uint32_t>{10, 7}), Handler().GetInSizes());

    // The answers must be set before the predicate is built. Without them INTEGER against DOUBLE
    // would merge to SQL_DOUBLE, as in the table above, so SQL_BIGINT can only be the handler's.
    Handler().AnswerType(SQL_BIGINT);
    Handler().LabelColumns("driver");
    AutoPtr<AEBooleanExpr> answered = In(Column("x", SQL_INTEGER), Query({{SQL_DOUBLE, "t", "c"}}));
    EXPECT_EQ(SQL_BIGINT, answered->GetMetadata()->GetSqlType());
    EXPECT_EQ("driver", answered->GetColumnMetadata()->m_label.GetAsUTF8());
    // Only the DOUBLE column's 15 is left, so the sizes belong to the latest question and are not
    // added to the earlier 10 and 7.
    EXPECT_EQ((std::vector<uint32_t>{15}), Handler().GetInSizes());
}

TEST_F(PredicatesTest, InOperandsAndCopies)
{
    // An empty left list is refused with the node list named as the source, not the predicate.
    EXPECT_EQ(std::vector<std::string>{"../../../Include/SQLEngine/AETree/AENodeListT"},
              RaisedParameters<SEInvalidArgumentException>(
                  [&] { AEInPredicate(m_context, List({}), Values({Column("a", SQL_INTEGER)})); }));
    EXPECT_THROW(AEInPredicate(m_context, List({Column("a", SQL_INTEGER)}), AutoPtr<AENode>()),
                 SEInvalidArgumentException);

    AutoPtr<AEBooleanExpr> in = In(Column("x", SQL_INTEGER), Values({Column("a", SQL_INTEGER)}));
    std::vector<AENode*> dependencies;
    in->GetDirectDependencies(dependencies);
    // Both operands are dependencies, in child order.
    EXPECT_EQ((std::vector<AENode*>{in->GetChild(0), in->GetChild(1)}), dependencies);
    // The typed accessor lets CloneNode return an AEInPredicate instead of the boolean base type.
    AutoPtr<AEInPredicate> copy = CloneNode(*in->GetAsInPredicate());
    EXPECT_EQ(m_context, copy->GetDataEngineContext());
    EXPECT_TRUE(copy->IsEquivalent(in.Get()));
    // The copy holds a metadata object of its own that describes the same type.
    EXPECT_NE(in->GetMetadata(), copy->GetMetadata());
    EXPECT_EQ(SQL_INTEGER, copy->GetMetadata()->GetSqlType());
}

TEST_F(PredicatesTest, LikeNeedsCharacterDataOrAConversionToChar)
{
    struct Case
    {
        const char* m_name;
        std::function<Value()> m_value;
        bool m_refuseIntegerToChar;
        Outcome m_expected;
    };
    // The pattern, a literal, brings its unknown nullability.
    const Tavro::DSI::DSINullable UNKNOWN = Tavro::DSI::DSI_NULLABLE_UNKNOWN;
    // The VARCHAR column is 9 long, yet the expected length is 1: unlike IN, LIKE does not carry
    // its operand's length into the result. The last expected value is the name of the matched
    // column.
    const std::vector<Case> cases = {
        {"VARCHAR LIKE '1%'", [] { return Column("v", SQL_VARCHAR, -1, -1, 9); }, false,
         Expect(SQL_VARCHAR, 1, 0, 1, UNKNOWN, "v")},
        {"INTEGER LIKE '1%' converted", [] { return Column("i", SQL_INTEGER); }, false,
         Expect(SQL_CHAR, 1, 0, 1, UNKNOWN, "i")},
        {"INTEGER LIKE '1%' refused", [] { return Column("i", SQL_INTEGER); }, true,
         Refused("LikePredicateRequiresCharTypes")},
        // A binary value the table converts to CHAR is matched as CHAR.
        {"VARBINARY LIKE '1%'", [] { return Column("b", SQL_VARBINARY, -1, -1, 4); }, false,
         Expect(SQL_CHAR, 1, 0, 1, UNKNOWN, "b")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        if (c.m_refuseIntegerToChar)
        {
            // Nothing takes this refusal back, so the row expecting a conversion has to come
            // before this one, and the check after the loop depends on it. The VARBINARY row is
            // unaffected because the refusal is for INTEGER only.
            Conversions().Refuse(SQL_INTEGER, SQL_CHAR);
        }
        EXPECT_EQ(c.m_expected,
                  OutcomeOf([&] { return AutoPtr<AEBooleanExpr>(Like(c.m_value(), Pattern()).Detach()); }));
    }
    // The pattern is examined too.
    EXPECT_EQ(Refused("LikePredicateRequiresCharTypes"), OutcomeOf([&] {
                  // The value is already character data, so the refusal can only come from the
                  // INTEGER pattern.
                  return AutoPtr<AEBooleanExpr>(
                      Like(Column("v", SQL_VARCHAR, -1, -1, 9), Column("i", SQL_INTEGER)).Detach());
              }));
}

TEST_F(PredicatesTest, LikeAsksTheHandlerWithTheEscapesAttributes)
{
    Value escape = Literal(PS_LT_CHAR_STR, "!");
    // The escape needs a label of its own, so that the handler's record shows whose attributes it
    // was given.
    escape->GetColumnMetadata()->m_label = tavro_wstring("bang");
    Handler().AnswerType(SQL_WCHAR);
    Handler().LabelColumns("driver");
    AutoPtr<AELikePredicate> like = Like(Column("v", SQL_VARCHAR, -1, -1, 9), Pattern(), escape);
    // LIKE asks for the column attributes before the type, the reverse of IN's order.
    EXPECT_EQ((std::vector<std::string>{"LikeColumnMetadata", "Like"}), Handler().GetCalls());
    EXPECT_EQ("bang", Handler().GetEscapeLabel());
    EXPECT_EQ(SQL_WCHAR, like->GetMetadata()->GetSqlType());
    EXPECT_EQ("driver", like->GetColumnMetadata()->m_label.GetAsUTF8());

    // Without an escape the handler sees an empty label, which also replaces the earlier "bang".
    Like(Column("v", SQL_VARCHAR, -1, -1, 9), Pattern());
    EXPECT_EQ("", Handler().GetEscapeLabel());
}

TEST_F(PredicatesTest, TheEscapeCharacterIsAnOptionalThirdChild)
{
    // The test keeps its own reference to the escape, so the node can be compared after it has
    // been put in, taken out and put back.
    Value escape = Literal(PS_LT_CHAR_STR, "!");
    AutoPtr<AELikePredicate> like = Like(Column("v", SQL_VARCHAR, -1, -1, 9), Pattern(), escape);
    ASSERT_EQ(3u, like->GetChildCount());
    EXPECT_TRUE(like->HasEscapeCharacter());
    EXPECT_EQ(escape.Get(), like->GetChild(2));
    EXPECT_EQ(like.Get(), escape->GetParent());
    std::vector<AENode*> dependencies;
    // The escape is a child but not a direct dependency, so code that walks dependencies does not
    // meet it.
    like->GetDirectDependencies(dependencies);
    EXPECT_EQ((std::vector<AENode*>{like->GetChild(0), like->GetChild(1)}), dependencies);
    EXPECT_THROW(like->GetChild(3), SEInvalidArgumentException);

    // Taking the escape returns the same node and shrinks the child count from 3 to 2, which makes
    // index 2 invalid.
    Value taken = like->TakeEscapeCharacter();
    EXPECT_EQ(escape.Get(), taken.Get());
    EXPECT_EQ(2u, like->GetChildCount());
    EXPECT_FALSE(like->HasEscapeCharacter());
    EXPECT_EQ(nullptr, like->GetEscapeCharacter());
    EXPECT_THROW(like->GetChild(2), SEInvalidArgumentException);
    // A second take raises, while GetEscapeCharacter merely returns null. Callers should ask
    // HasEscapeCharacter before taking.
    EXPECT_EQ((std::vector<std::string>{"TakeEscapeCharacter", "AETree/Boolean/AELikePredicate"}),
              RaisedParameters<SEInvalidOperationException>([&] { like->TakeEscapeCharacter(); }));
    // A null escape is refused and leaves the predicate as it was; removing an escape is done by
    // taking it.
    EXPECT_THROW(like->SetEscapeCharacter(Value()), SEInvalidArgumentException);
    EXPECT_EQ(2u, like->GetChildCount());

    like->SetEscapeCharacter(taken);
    EXPECT_EQ(3u, like->GetChildCount());
    EXPECT_EQ(like.Get(), escape->GetParent());
    // An escape already in place is not replaced: it must be taken before another is set, and the
    // failed call keeps the old one.
    EXPECT_EQ(
        (std::vector<std::string>{"SetEscapeCharacter", "AETree/Boolean/AELikePredicate"}),
        RaisedParameters<SEInvalidOperationException>([&] { like->SetEscapeCharacter(Literal(PS_LT_CHAR_STR, "#")); }));
    EXPECT_EQ(escape.Get(), like->GetEscapeCharacter());
}

TEST_F(PredicatesTest, LikeEquivalenceAndCopiesFollowTheEscape)
{
    AutoPtr<AELikePredicate> plain = Like(Column("v", SQL_VARCHAR, -1, -1, 9), Pattern());
    AutoPtr<AELikePredicate> escaped =
        Like(Column("v", SQL_VARCHAR, -1, -1, 9), Pattern(), Literal(PS_LT_CHAR_STR, "!"));
    // Both directions are compared, since a check made only from the plain side could overlook the
    // other's extra child.
    EXPECT_FALSE(plain->IsEquivalent(escaped.Get()));
    EXPECT_FALSE(escaped->IsEquivalent(plain.Get()));
    EXPECT_TRUE(plain->IsEquivalent(Like(Column("v", SQL_VARCHAR, -1, -1, 9), Pattern()).Get()));

    AutoPtr<AELikePredicate> copy = CloneNode(*escaped);
    ASSERT_TRUE(copy->HasEscapeCharacter());
    EXPECT_NE(escaped->GetEscapeCharacter(), copy->GetEscapeCharacter());
    EXPECT_EQ(copy.Get(), copy->GetEscapeCharacter()->GetParent());
    EXPECT_TRUE(copy->IsEquivalent(escaped.Get()));
    // The original is destroyed before the copy is read, so a copy that still leaned on the
    // original's nodes would show up here.
    escaped = AutoPtr<AELikePredicate>();
    EXPECT_EQ("!", copy->GetEscapeCharacter()->GetAsLiteral()->GetLiteralValue().GetAsUTF8());
    EXPECT_EQ(SQL_VARCHAR, copy->GetMetadata()->GetSqlType());
}

TEST_F(PredicatesTest, ARefusedLikeLetsGoOfItsOperands)
{
    Conversions().Refuse(SQL_INTEGER, SQL_CHAR);
    Value value = Column("i", SQL_INTEGER);
    Value escape = Literal(PS_LT_CHAR_STR, "!");
    // The value and the escape are held by the test and outlive the failed construction. Their
    // parent must be cleared, or it would point to a predicate that no longer exists.
    EXPECT_THROW(Like(value, Pattern(), escape), SESqlErrorException);
    EXPECT_EQ(nullptr, value->GetParent());
    EXPECT_EQ(nullptr, escape->GetParent());
}

TEST_F(PredicatesTest, NullAndExistsPredicates)
{
    Value a = Column("a", SQL_INTEGER);
    AENullPredicate isNull(List({a, Column("b", SQL_VARCHAR, -1, -1, 3)}));
    // The metadata is the first value's own object, not a merged one, so the VARCHAR beside it has
    // no influence.
    EXPECT_EQ(a->GetMetadata(), isNull.GetMetadata());
    EXPECT_EQ(nullptr, isNull.GetColumnMetadata());
    // The list is one child, however many values it holds.
    EXPECT_EQ(1u, isNull.GetChildCount());
    AutoPtr<AEValueList> operand = isNull.TakeOperand();
    // With the operand taken, asking for metadata reports an invalid tree. An empty list, set
    // below, fails differently, as a bad argument.
    EXPECT_TRUE(FerrowTest::RaisesA<AEInvalidAetException>([&] { isNull.GetMetadata(); }));
    isNull.SetOperand(List({}));
    EXPECT_THROW(isNull.GetMetadata(), SEInvalidArgumentException);

    AEExistsPredicate exists(SubQuery({{SQL_INTEGER, "t", "c"}}));
    // EXISTS answers null for its metadata and does not raise, so callers have to check for it.
    EXPECT_EQ(nullptr, exists.GetMetadata());
    EXPECT_EQ(nullptr, exists.GetColumnMetadata());
    EXPECT_EQ(1u, exists.GetChildCount());
    EXPECT_EQ(AE_NT_RX_SUBQUERY, exists.GetOperand()->GetNodeType());
    EXPECT_TRUE(exists.IsEquivalent(CloneNode(exists).Get()));
    EXPECT_THROW(AEExistsPredicate(AutoPtr<AERelationalExpr>()), SEInvalidArgumentException);
}

} // namespace
