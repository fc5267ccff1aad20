// Arithmetic nodes: result types, precisions and lengths from their operands,
// the coercion handler asked first, NULL operands, literal retyping,
// recomputation, commutative equivalence.
#include "ae_tree_testing.h"

#include "MemoryCoercionHandler.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AEDivide.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEMultiply.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Value/AESubtract.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/EncodingInfo.h"

#include <sqlext.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace AETreeTesting;

namespace {

using Shared = SharedPtr<AEValueExpr>;
using Tavro::Support::SqlTypeMetadata;

// The enumerators double as numbers in the failure labels: 0 is ADD, 1 SUBTRACT, 2 MULTIPLY and 3
// DIVIDE.
enum Operator
{
    ADD,
    SUBTRACT,
    MULTIPLY,
    DIVIDE
};

// Builds the node for an operator. The constructor does the type check, so a refused pair leaves
// this function as an exception. The operands are shared, so the caller's references stay usable
// afterwards.
AutoPtr<AEBinaryValueExpr> Make(Operator in_operator, ICoercionHandler* in_handler, Shared in_left, Shared in_right)
{
    switch (in_operator)
    {
    case ADD:
        return AutoPtr<AEBinaryValueExpr>(new AEAdd(in_handler, in_left, in_right));
    case SUBTRACT:
        return AutoPtr<AEBinaryValueExpr>(new AESubtract(in_handler, in_left, in_right));
    case MULTIPLY:
        return AutoPtr<AEBinaryValueExpr>(new AEMultiply(in_handler, in_left, in_right));
    // DIVIDE is handled as the default, so each path through the switch returns a node.
    default:
        return AutoPtr<AEBinaryValueExpr>(new AEDivide(in_handler, in_left, in_right));
    }
}

// An operand of a type, with a length for character types.
struct Operand
{
    // A length of -1 keeps the factory's default. The flag comes third, so an unsigned type
    // without a length is written {SQL_BIGINT, -1, true}.
    int16_t m_sqlType;
    int64_t m_length = -1;
    bool m_isUnsigned = false;
};

// One row of the result tables. For a refused pair only the operands and the operation text
// matter; for an accepted one the text is nullptr and is not read.
struct TypeCase
{
    Operator m_operator;
    Operand m_left;
    Operand m_right;
    int16_t m_result;        // 0: the pair is refused
    // Not compared for exact numeric results, which is why the DECIMAL row can carry 0; their
    // precision and scale have a separate test.
    uint64_t m_length;       // the result's length (or leading precision)
    bool m_convertsOperands; // unused when refused
    const char* m_operation; // the refusal's operation text
};

// An arithmetic node whose recomputation a test runs without a data-engine
// context (the nodes do not read it).
template <class Node>
class Recomputing : public Node
{
public:
    using Node::Node;
    // Forwards to the node's own recomputation. The explicit this-> is required because Node is a
    // template parameter, and names from such a base are not found by plain lookup.
    void Recompute(AELookupTableCode in_code) { this->DoUpdateMetadata(in_code); }
};

class ArithmeticTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so recorded calls and prepared answers do not
    // carry over. As a fixture member it also outlives the nodes local to a test body, which hold
    // its address.
    FerrowTest::MemoryCoercionHandler m_handler;
};

TEST_F(ArithmeticTest, ResultTypesFollowTheTablesAndRefusedPairsNameThemselves)
{
    // Operand order matters in these tables, so rows must not be mirrored without checking. SECOND
    // + MINUTE gives HOUR TO SECOND but MINUTE + SECOND gives MINUTE TO SECOND; BIT / DOUBLE is
    // accepted and DOUBLE / BIT refused; CHAR + VARCHAR stays CHAR, the left operand's type. For
    // the long types the boundary is exact: 4000 + 96 = 4096 keeps VARCHAR, 4000 + 97 = 4097
    // becomes LONGVARCHAR.
    const std::vector<TypeCase> cases = {
        {ADD, {SQL_INTEGER}, {SQL_INTEGER}, SQL_DOUBLE, 8, true, nullptr},
        {ADD, {SQL_REAL}, {SQL_SMALLINT}, SQL_DOUBLE, 8, true, nullptr},
        {ADD, {SQL_FLOAT}, {SQL_DECIMAL}, SQL_FLOAT, 8, true, nullptr},
        // Concatenation: the sum of the lengths; 4097 or more is long.
        {ADD, {SQL_CHAR, 3}, {SQL_VARCHAR, 5}, SQL_CHAR, 8, true, nullptr},
        {ADD, {SQL_VARCHAR, 4000}, {SQL_VARCHAR, 96}, SQL_VARCHAR, 4096, true, nullptr},
        {ADD, {SQL_VARCHAR, 4000}, {SQL_VARCHAR, 97}, SQL_LONGVARCHAR, 4097, true, nullptr},
        {ADD, {SQL_CHAR, 4096}, {SQL_CHAR, 1}, SQL_LONGVARCHAR, 4097, true, nullptr},
        {ADD, {SQL_WCHAR, 4000}, {SQL_VARCHAR, 96}, SQL_WCHAR, 4096, true, nullptr},
        {ADD, {SQL_WVARCHAR, 4000}, {SQL_CHAR, 97}, SQL_WLONGVARCHAR, 4097, true, nullptr},
        // Dates and times keep their own types in the operation.
        {ADD, {SQL_TYPE_DATE}, {SQL_INTEGER}, SQL_TYPE_DATE, 6, false, nullptr},
        {ADD, {SQL_INTEGER}, {SQL_TYPE_DATE}, SQL_TYPE_DATE, 6, false, nullptr},
        {ADD, {SQL_TYPE_TIME}, {SQL_INTERVAL_MINUTE}, SQL_TYPE_TIME, 6, false, nullptr},
        {SUBTRACT, {SQL_TYPE_TIMESTAMP}, {SQL_TYPE_DATE}, SQL_DOUBLE, 8, false, nullptr},
        {SUBTRACT, {SQL_VARCHAR, 10}, {SQL_TYPE_TIMESTAMP}, SQL_INTEGER, 4, false, nullptr},
        {SUBTRACT, {SQL_INTEGER}, {SQL_TYPE_DATE}, 0, 0, false, "binary minus"},
        {ADD, {SQL_INTERVAL_DAY}, {SQL_TYPE_DATE}, 0, 0, false, "binary plus"},
        {SUBTRACT, {SQL_CHAR, 3}, {SQL_CHAR, 1}, 0, 0, false, "binary minus"},
        // Intervals: leading precision 9; with a number the operands keep their types.
        {ADD, {SQL_INTERVAL_SECOND}, {SQL_INTERVAL_MINUTE}, SQL_INTERVAL_HOUR_TO_SECOND, 9, true, nullptr},
        {ADD, {SQL_INTERVAL_MINUTE}, {SQL_INTERVAL_SECOND}, SQL_INTERVAL_MINUTE_TO_SECOND, 9, true, nullptr},
        {MULTIPLY, {SQL_INTEGER}, {SQL_INTERVAL_HOUR}, SQL_INTERVAL_HOUR, 9, false, nullptr},
        {MULTIPLY, {SQL_INTERVAL_HOUR}, {SQL_BIT}, SQL_INTERVAL_HOUR, 9, false, nullptr},
        {DIVIDE, {SQL_INTERVAL_HOUR}, {SQL_INTEGER}, SQL_INTERVAL_HOUR, 9, false, nullptr},
        {DIVIDE, {SQL_INTEGER}, {SQL_INTERVAL_HOUR}, 0, 0, false, "divide"},
        {MULTIPLY, {SQL_INTERVAL_HOUR}, {SQL_INTERVAL_HOUR}, 0, 0, false, "multiply"},
        {DIVIDE, {SQL_DOUBLE}, {SQL_BIT}, 0, 0, false, "divide"},
        {DIVIDE, {SQL_BIT}, {SQL_DOUBLE}, SQL_DOUBLE, 8, true, nullptr},
        // One unsigned operand is looked up one type wider.
        {ADD, {SQL_BIGINT, -1, true}, {SQL_INTEGER}, SQL_DECIMAL, 0, true, nullptr},
        // Types other than numbers count as unsigned: beside a DATE, an
        // unsigned BIGINT is not widened.
        {SUBTRACT, {SQL_BIGINT, -1, true}, {SQL_TYPE_DATE}, 0, 0, false, "binary minus"},
    };
    for (const TypeCase& typeCase : cases)
    {
        // New leaves for each row, because constructing a node attaches its operands to it. The
        // local references also keep them reachable for the parent and child checks at the end.
        Shared left = Typed("l", typeCase.m_left.m_sqlType, -1, -1, typeCase.m_left.m_length,
                            typeCase.m_left.m_isUnsigned);
        Shared right = Typed("r", typeCase.m_right.m_sqlType, -1, -1, typeCase.m_right.m_length,
                             typeCase.m_right.m_isUnsigned);
        const std::string label = std::to_string(typeCase.m_operator) + " " + TypeName(typeCase.m_left.m_sqlType) +
                                  " " + TypeName(typeCase.m_right.m_sqlType);
        if (0 == typeCase.m_result)
        {
            // The error names the operands in the order written, left then right, followed by the
            // operation's text.
            EXPECT_EQ((std::vector<std::string>{"IncompatibleBinaryOperandTypes", TypeName(typeCase.m_left.m_sqlType),
                                                TypeName(typeCase.m_right.m_sqlType), typeCase.m_operation}),
                      RaisedSqlError([&] { Make(typeCase.m_operator, &m_handler, left, right); }))
                << label;
            continue;
        }
        AutoPtr<AEBinaryValueExpr> node = Make(typeCase.m_operator, &m_handler, left, right);
        const SqlTypeMetadata* type = node->GetMetadata();
        EXPECT_EQ(typeCase.m_result, type->GetSqlType()) << label;
        // Tells whether the operands are to be converted for the operation. It is false in the
        // rows that mix a date, a time or an interval with another kind of type, and true for
        // plain numbers, concatenation and two intervals.
        EXPECT_EQ(typeCase.m_convertsOperands, node->IsConvertOperands()) << label;
        // The length must agree in two places, the type and the column metadata; a change that
        // updates just one of them fails here.
        if (!type->IsExactNumericType())
        {
            EXPECT_EQ(typeCase.m_length, type->GetLengthOrIntervalPrecision()) << label;
            EXPECT_EQ(typeCase.m_length, node->GetColumnMetadata()->m_charOrBinaryLength) << label;
        }
        if (type->IsAnyCharacterType())
        {
            // Octets are characters times the most code units a character can need times the bytes
            // in a unit. In UTF-16, for example, that is 2 units of 2 bytes, so 8 characters would
            // take 32 octets.
            EXPECT_EQ(typeCase.m_length * Tavro::Support::EncodingInfo::GetMaxCodeUnitsInCodePoint(type->GetEncoding()) *
                          Tavro::Support::EncodingInfo::GetNumBytesInCodeUnit(type->GetEncoding()),
                      type->GetOctetLength())
                << label;
            // For text, the column size counts characters, not octets.
            EXPECT_EQ(typeCase.m_length, node->GetColumnSize()) << label;
        }
        EXPECT_FALSE(node->IsNullValue()) << label;
        // The node holds the very operand it was given, not a copy, and the operand points back to
        // the node as its parent.
        EXPECT_EQ(left.Get(), node->GetChild(0)) << label;
        EXPECT_EQ(node.Get(), left->GetParent()) << label;
    }
}

// Precision and scale of both operands, then those expected of the result, with the operand types
// given separately because integers and decimals mix.
struct PrecisionCase
{
    Operator m_operator;
    int16_t m_leftType;
    int16_t m_leftPrecision;
    int16_t m_leftScale;
    int16_t m_rightType;
    int16_t m_rightPrecision;
    int16_t m_rightScale;
    int16_t m_precision;
    int16_t m_scale;
};

TEST_F(ArithmeticTest, ExactResultsTakeTheirPrecisionAndScaleFromTheOperands)
{
    // The subtraction row mirrors the addition with its operands swapped and must give the same
    // (13,2). The last row is a multiplication below both caps: 4 + 3 + 1 = 8 digits and a scale
    // of 1 + 2 = 3.
    const std::vector<PrecisionCase> cases = {
        // max(10 - 0, 5 - 2) + max(0, 2) + 1
        {ADD, SQL_INTEGER, 10, 0, SQL_DECIMAL, 5, 2, 13, 2},
        {SUBTRACT, SQL_DECIMAL, 5, 2, SQL_INTEGER, 10, 0, 13, 2},
        // (10 - 2) + 3 + max(6, 2 + 5 + 1)
        {DIVIDE, SQL_DECIMAL, 10, 2, SQL_DECIMAL, 5, 3, 19, 8},
        // 100 + 50 + 1 capped at 134, 10 + 40 capped at 37
        {MULTIPLY, SQL_DECIMAL, 100, 10, SQL_DECIMAL, 50, 40, 134, 37},
        {MULTIPLY, SQL_NUMERIC, 4, 1, SQL_NUMERIC, 3, 2, 8, 3},
    };
    for (const PrecisionCase& precisionCase : cases)
    {
        Shared left = Typed("l", precisionCase.m_leftType, precisionCase.m_leftPrecision, precisionCase.m_leftScale);
        Shared right =
            Typed("r", precisionCase.m_rightType, precisionCase.m_rightPrecision, precisionCase.m_rightScale);
        AutoPtr<AEBinaryValueExpr> node = Make(precisionCase.m_operator, &m_handler, left, right);
        const SqlTypeMetadata* type = node->GetMetadata();
        const std::string label = std::to_string(precisionCase.m_operator) + " " +
                                  std::to_string(precisionCase.m_leftPrecision);
        // Only the kind of type is required here; the exact SQL type is left open, since the rows
        // mix INTEGER, DECIMAL and NUMERIC.
        EXPECT_TRUE(type->IsExactNumericType()) << label;
        EXPECT_EQ(precisionCase.m_precision, type->GetPrecision()) << label;
        EXPECT_EQ(precisionCase.m_scale, type->GetScale()) << label;
        // Two octets more than the digits, for a sign and a decimal point: precision 13 gives 15.
        // The column size on the next line is the bare precision, 13.
        EXPECT_EQ(static_cast<uint64_t>(precisionCase.m_precision) + 2, type->GetOctetLength()) << label;
        EXPECT_EQ(static_cast<uint32_t>(precisionCase.m_precision), node->GetColumnSize()) << label;
        EXPECT_TRUE(node->IsConvertOperands()) << label;
    }

    // A timestamp result keeps its operand's fractional precision; an
    // interval result the interval operand's.
    Shared timestamp = Typed("t", SQL_TYPE_TIMESTAMP, 3);
    // The 3 can come only from the timestamp, since the interval was built without a precision.
    AEAdd later(&m_handler, timestamp, Typed("d", SQL_INTERVAL_DAY));
    EXPECT_EQ(3, later.GetMetadata()->GetPrecision());
    AEMultiply scaled(&m_handler, Typed("n", SQL_INTEGER), Typed("s", SQL_INTERVAL_SECOND, 4));
    EXPECT_EQ(4, scaled.GetMetadata()->GetPrecision());
    // With two intervals the result takes 5, which is both the larger precision and the right
    // operand's; this case does not tell the two rules apart.
    AEAdd both(&m_handler, Typed("a", SQL_INTERVAL_SECOND, 2), Typed("b", SQL_INTERVAL_SECOND, 5));
    EXPECT_EQ(5, both.GetMetadata()->GetPrecision());
}

TEST_F(ArithmeticTest, ANullOperandMakesTheNodeNullWithTheOtherOperandsMetadata)
{
    Shared value = Typed("a", SQL_DECIMAL, 12, 4);
    // The label marks the operand's column metadata, so finding it on the node below shows that
    // the column was taken over along with the type.
    value->GetColumnMetadata()->m_label = tavro_wstring("a label");
    AEAdd withNull(&m_handler, value, Shared(new AENull()));
    EXPECT_TRUE(withNull.IsNullValue());
    EXPECT_EQ(SQL_DECIMAL, withNull.GetMetadata()->GetSqlType());
    EXPECT_EQ(12, withNull.GetMetadata()->GetPrecision());
    // Equal content but a different object: the node copies the metadata, so later changes to the
    // operand's type do not show through. The column metadata is checked in the same way below.
    EXPECT_NE(value->GetMetadata(), withNull.GetMetadata());
    EXPECT_EQ("a label", withNull.GetColumnMetadata()->m_label.GetAsUTF8());
    EXPECT_NE(value->GetColumnMetadata(), withNull.GetColumnMetadata());

    // The NULL now stands on the left, and the node takes the right operand's type, so the rule
    // does not depend on the side.
    AESubtract nullFirst(&m_handler, Shared(new AENull()), Typed("b", SQL_INTEGER));
    EXPECT_TRUE(nullFirst.IsNullValue());
    EXPECT_EQ(SQL_INTEGER, nullFirst.GetMetadata()->GetSqlType());

    // Two NULLs: the right one's type, however the left one was typed.
    Shared typedNull(new AENull());
    // A length of 7 marks the left NULL. The result's length of 1 below shows that its type came
    // from the unmarked right one.
    typedNull->GetMetadata()->SetLengthOrIntervalPrecision(7);
    AEMultiply nulls(&m_handler, typedNull, Shared(new AENull()));
    EXPECT_TRUE(nulls.IsNullValue());
    EXPECT_EQ(SQL_WCHAR, nulls.GetMetadata()->GetSqlType());
    EXPECT_EQ(1u, nulls.GetMetadata()->GetLengthOrIntervalPrecision());

    // A node over a NULL node is NULL in turn; neither asks the handler.
    AEAdd overNull(&m_handler, Shared(CloneNode(nullFirst).Detach()), Typed("c", SQL_INTEGER));
    EXPECT_TRUE(overNull.IsNullValue());
    // Covers the whole test: none of the four nodes built above asked the handler for a type or a
    // column.
    EXPECT_TRUE(m_handler.GetCalls().empty());
}

TEST_F(ArithmeticTest, ANumericLiteralIsRetypedTowardTheOtherOperand)
{
    // 1 + 2.5: the integer literal meets an exact type and takes it.
    Shared one(new AELiteral(PS_LT_UNSIGNED_INT, tavro_wstring("1"), false, true));
    Shared twoAndAHalf(new AELiteral(PS_LT_DECIMAL, tavro_wstring("2.5"), false, true));
    // Construction changes the literal itself, not just the sum: the checks below read the new
    // type through the reference this test kept.
    AEAdd sum(&m_handler, one, twoAndAHalf);
    EXPECT_EQ(SQL_DECIMAL, one->GetMetadata()->GetSqlType());
    EXPECT_EQ(PS_LT_DECIMAL, one->GetAsLiteral()->GetLiteralType());
    EXPECT_EQ(SQL_DECIMAL, sum.GetMetadata()->GetSqlType());
    // By the addition rule 40 is 38 + 1 + 1, so 38 integer digits come from an operand, one
    // fractional digit from 2.5 and one more for the carry.
    EXPECT_EQ(40, sum.GetMetadata()->GetPrecision());
    EXPECT_EQ(1, sum.GetMetadata()->GetScale());

    // Meeting an integer column, a literal takes the table's result.
    Shared five(new AELiteral(PS_LT_UNSIGNED_INT, tavro_wstring("5"), false, true));
    // The column is INTEGER, yet the literal becomes DOUBLE: it takes the result type that the
    // table gives for the pair, not the column's type.
    AEMultiply product(&m_handler, Typed("n", SQL_INTEGER), five);
    EXPECT_EQ(SQL_DOUBLE, five->GetMetadata()->GetSqlType());
    EXPECT_EQ(SQL_DOUBLE, product.GetMetadata()->GetSqlType());

    // A character literal is not retyped.
    Shared text(new AELiteral(PS_LT_CHAR_STR, tavro_wstring("'ab'"), false, true));
    AEAdd concatenation(&m_handler, text, Typed("v", SQL_VARCHAR, -1, -1, 10));
    EXPECT_EQ(SQL_CHAR, text->GetMetadata()->GetSqlType());
    // 2 + 10: the quotes around 'ab' do not count towards the literal's length.
    EXPECT_EQ(12u, concatenation.GetColumnSize());
}

TEST_F(ArithmeticTest, TheHandlerIsAskedFirstAndMayAdjustTheColumn)
{
    // REAL is chosen because the table gives DOUBLE for two INTEGERs, so the result shows whose
    // answer was used.
    m_handler.AnswerArithmetic(SQL_REAL, "driver");
    Shared left = Typed("l", SQL_INTEGER);
    // The operands differ in nullability so that the merge is visible: one nullable operand is
    // enough to make the sum nullable.
    left->GetColumnMetadata()->m_nullable = Tavro::DSI::DSI_NO_NULLS;
    Shared right = Typed("r", SQL_INTEGER);
    right->GetColumnMetadata()->m_nullable = Tavro::DSI::DSI_NULLABLE;
    AEAdd sum(&m_handler, left, right);
    EXPECT_EQ(SQL_REAL, sum.GetMetadata()->GetSqlType());
    EXPECT_EQ("driver", sum.GetColumnMetadata()->m_label.GetAsUTF8());
    // The engine's column merge ran before the driver's.
    EXPECT_EQ(Tavro::DSI::DSI_NULLABLE, sum.IsNullable());
    // The type is asked for first and the column second, once each.
    EXPECT_EQ((std::vector<std::string>{"Plus", "PlusColumnMetadata"}), m_handler.GetCalls());

    // The handler takes a pair the table refuses; recomputing asks the table
    // first and refuses it, leaving the node as it was.
    Recomputing<AESubtract> difference(&m_handler, Typed("a", SQL_CHAR, -1, -1, 3), Typed("b", SQL_CHAR, -1, -1, 1));
    // Kept as an address, so the comparison after the failed recomputation shows that the type
    // object was not replaced, not even by an equal one.
    const SqlTypeMetadata* before = difference.GetMetadata();
    EXPECT_EQ(SQL_REAL, before->GetSqlType());
    EXPECT_EQ("IncompatibleBinaryOperandTypes",
              RaisedSqlError([&] { difference.Recompute(AE_LTC_SUBTRACT); }).at(0));
    EXPECT_EQ(before, difference.GetMetadata());

    // From here on the handler gives no answer, so the table's DOUBLE returns and the column gets
    // no "driver" label.
    m_handler.Decline();
    AEAdd declined(&m_handler, Typed("c", SQL_INTEGER), Typed("d", SQL_INTEGER));
    EXPECT_EQ(SQL_DOUBLE, declined.GetMetadata()->GetSqlType());
    EXPECT_TRUE(declined.GetColumnMetadata()->m_label.IsNull());
}

TEST_F(ArithmeticTest, UpdateMetadataRecomputesOnlyWhenTheResultTypeChanges)
{
    Shared left = Typed("l", SQL_INTEGER);
    // The cast is valid because Typed() creates a TypedLeaf. The pointer lets the test retype the
    // operand while the node holds it.
    TypedLeaf* leftLeaf = static_cast<TypedLeaf*>(left.Get());
    Recomputing<AEAdd> sum(&m_handler, left, Typed("r", SQL_DECIMAL, 5, 2));
    const SqlTypeMetadata* type = sum.GetMetadata();
    const Tavro::DSI::DSIColumnMetadata* columnMetadata = sum.GetColumnMetadata();
    // Nothing has changed, so the result type is the same and both metadata objects must survive.
    // Pointers that others took from the node earlier stay valid in this case.
    sum.Recompute(AE_LTC_ADD);
    EXPECT_EQ(type, sum.GetMetadata());
    EXPECT_EQ(columnMetadata, sum.GetColumnMetadata());

    // INTEGER becomes DOUBLE, which turns the sum with a DECIMAL from an exact type into DOUBLE,
    // so this time the metadata is recomputed.
    leftLeaf->Typed(SQL_DOUBLE);
    sum.Recompute(AE_LTC_ADD);
    EXPECT_EQ(SQL_DOUBLE, sum.GetMetadata()->GetSqlType());

    leftLeaf->Typed(SQL_TYPE_DATE);
    EXPECT_EQ("IncompatibleBinaryOperandTypes", RaisedSqlError([&] { sum.Recompute(AE_LTC_ADD); }).at(0));
    // DATE + DECIMAL was refused, and the node still has the DOUBLE of the last successful
    // recomputation: a failure must not leave it half updated.
    EXPECT_EQ(SQL_DOUBLE, sum.GetMetadata()->GetSqlType());
}

TEST_F(ArithmeticTest, AdditionAndMultiplicationAreEquivalentInEitherOrder)
{
    // Each call makes a new leaf. An operand has a single parent, so the two trees must not share
    // leaves, and matching then rests on the names, not on addresses.
    auto a = [] { return Typed("a", SQL_INTEGER); };
    auto b = [] { return Typed("b", SQL_INTEGER); };
    EXPECT_TRUE(AEAdd(&m_handler, a(), b()).IsEquivalent(&*CloneNode(AEAdd(&m_handler, b(), a()))));
    EXPECT_TRUE(AEMultiply(&m_handler, a(), b()).IsEquivalent(&*CloneNode(AEMultiply(&m_handler, b(), a()))));
    EXPECT_TRUE(AEAdd(&m_handler, a(), b()).IsEquivalent(&*CloneNode(AEAdd(&m_handler, a(), b()))));
    // Swapping the operands changes the value of a difference or a quotient, so these stay
    // unequal; only the same order, checked below for subtraction, is equivalent.
    EXPECT_FALSE(AESubtract(&m_handler, a(), b()).IsEquivalent(&*CloneNode(AESubtract(&m_handler, b(), a()))));
    EXPECT_FALSE(AEDivide(&m_handler, a(), b()).IsEquivalent(&*CloneNode(AEDivide(&m_handler, b(), a()))));
    EXPECT_TRUE(AESubtract(&m_handler, a(), b()).IsEquivalent(&*CloneNode(AESubtract(&m_handler, a(), b()))));
    EXPECT_FALSE(AEAdd(&m_handler, a(), b()).IsEquivalent(&*CloneNode(AESubtract(&m_handler, a(), b()))));
    // Operands must be paired one to one. Looking up each operand of a + a in b + a would find the
    // same a twice and wrongly match, though b has no partner.
    EXPECT_FALSE(AEAdd(&m_handler, a(), a()).IsEquivalent(&*CloneNode(AEAdd(&m_handler, b(), a()))));
}

TEST_F(ArithmeticTest, ACopyKeepsTheHandlerTheFlagsAndCopiesTheOperands)
{
    Shared marker(new MarkerLeaf());
    // A number times an interval leaves the operands unconverted. Two plain numbers would set the
    // flag to true, so this pair gives the copy a false to carry over.
    AEMultiply product(&m_handler, Typed("n", SQL_INTEGER), Typed("i", SQL_INTERVAL_HOUR));
    ASSERT_FALSE(product.IsConvertOperands());
    // Any non-null address will do: the test only needs a value that the copy must not take over,
    // and does not read through it.
    product.SetMaterializedExpr(reinterpret_cast<ETValueExpr*>(&product));
    AutoPtr<AEMultiply> copy = CloneNode(product);
    // The handler is borrowed, so original and copy share one, and it must outlive both.
    EXPECT_EQ(&m_handler, copy->GetCoercionHandler());
    EXPECT_FALSE(copy->IsConvertOperands());
    EXPECT_EQ(nullptr, copy->GetMaterializedExpr());
    EXPECT_NE(product.GetMetadata(), copy->GetMetadata());
    EXPECT_EQ(SQL_INTERVAL_HOUR, copy->GetMetadata()->GetSqlType());
    EXPECT_NE(product.GetLeftOperand(), copy->GetLeftOperand());
    // The copied operand must point to the copy; a parent pointer carried over from the original
    // would dangle once the original is destroyed.
    EXPECT_EQ(copy.Get(), copy->GetLeftOperand()->GetParent());
    EXPECT_EQ(copy.Get(), copy->GetAsBinaryValueExpr());
    EXPECT_TRUE(copy->IsBinaryValueExpr());

    EXPECT_FALSE(product.HasDynamicParameter());
    // One operand with a parameter is enough to mark the sum, and the copy made below has to keep
    // the mark.
    AEAdd withMarker(&m_handler, Typed("x", SQL_INTEGER), marker);
    EXPECT_TRUE(withMarker.HasDynamicParameter());
    EXPECT_TRUE(CloneNode(withMarker)->HasDynamicParameter());
}

// An operand shared elsewhere outlives a node that was refused or destroyed,
// and is no longer attached to it.
TEST_F(ArithmeticTest, ASharedOperandIsDetachedFromANodeThatGoes)
{
    Shared date = Typed("d", SQL_TYPE_DATE);
    EXPECT_EQ("IncompatibleBinaryOperandTypes",
              RaisedSqlError([&] { AEMultiply(&m_handler, Typed("n", SQL_INTEGER), date); }).at(0));
    // The constructor threw after taking its operands, and this reference keeps the date alive.
    // Its parent must be null, or it would point to a node that never came into being.
    EXPECT_EQ(nullptr, date->GetParent());
    {
        // The date was part of a refused node and can still be used: INTEGER + DATE is an accepted
        // pair, so this node attaches it anew.
        AEAdd sum(&m_handler, Typed("n", SQL_INTEGER), date);
        EXPECT_EQ(&sum, date->GetParent());
    }
    EXPECT_EQ(nullptr, date->GetParent());
    // Attached to a later holder, it stays attached there.
    AEValueList list;
    // The date now belongs to this list, which outlives the inner one below.
    list.AddNode(date);
    {
        AEValueList earlier;
        // The date is held by both lists at this point. Adding it here makes the inner list its
        // parent, and replacing the entry with the same node moves the parent back to the outer
        // one.
        earlier.AddNode(date);
        list.ReplaceNode(0, date);
        EXPECT_EQ(&list, date->GetParent());
    }
    // The inner list is destroyed while it still holds the date. It may clear the parent only if
    // that parent is itself; clearing it regardless would detach the date from the outer list.
    EXPECT_EQ(&list, date->GetParent());
}

TEST_F(ArithmeticTest, OperandsAndTheHandlerAreRequired)
{
    EXPECT_EQ(std::vector<std::string>({"../../../Include/SQLEngine/AETree/AEBinaryExprT"}),
              RaisedParameters<SEInvalidArgumentException>([&] { AEAdd(&m_handler, Typed("a", SQL_INTEGER), Shared()); }));
    // A missing handler is refused outright; a handler that declines is the way to get the table's
    // types.
    EXPECT_THROW(AEAdd(nullptr, Typed("a", SQL_INTEGER), Typed("b", SQL_INTEGER)), SEInvalidArgumentException);
    AEAdd sum(&m_handler, Typed("a", SQL_INTEGER), Typed("b", SQL_INTEGER));
    // A binary node has children 0 and 1, so 2 is the first index out of range, and it throws
    // instead of returning null.
    EXPECT_THROW(sum.GetChild(2), SEInvalidArgumentException);
    std::vector<AENode*> dependencies;
    sum.GetDirectDependencies(dependencies);
    // The direct dependencies are the two operands, left before right.
    EXPECT_EQ((std::vector<AENode*>{sum.GetChild(0), sum.GetChild(1)}), dependencies);
}

} // namespace
