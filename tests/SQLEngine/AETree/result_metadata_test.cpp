// The common type of a comparison's sides, the columns of set operations and
// the common type of a list of columns.
#include "result_metadata_testing.h"

#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "Support/EncodingInfo.h"

#include <sqlext.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace AETreeTesting;

namespace {

using Tavro::Support::SqlTypeMetadata;

// The larger of the two precisions or scales is taken, then limited for DECIMAL and NUMERIC only.
// Other types keep the larger value as it is.
TEST(ComparePrecisionTest, ExactTypesAreCapped)
{
    // DECIMAL takes the larger of 140 and 20 and is cut to the limit of 134, while DOUBLE with the
    // same input keeps 140. NUMERIC with 5 and 12 stays under the limit and gives 12.
    EXPECT_EQ(134, AEMetadataUtils::CalcComparePrecision(SQL_DECIMAL, 140, 20));
    EXPECT_EQ(140, AEMetadataUtils::CalcComparePrecision(SQL_DOUBLE, 140, 20));
    EXPECT_EQ(12, AEMetadataUtils::CalcComparePrecision(SQL_NUMERIC, 5, 12));
    // The first number is the precision that bounds the scale: scales 4 and 12 against precision
    // 10 give 10 for DECIMAL. A timestamp has no such bound and keeps 12, and NUMERIC with 4 and 2
    // gives 4 because it already fits.
    EXPECT_EQ(10, AEMetadataUtils::CalcCompareScale(SQL_DECIMAL, 10, 4, 12));
    EXPECT_EQ(12, AEMetadataUtils::CalcCompareScale(SQL_TYPE_TIMESTAMP, 10, 4, 12));
    EXPECT_EQ(4, AEMetadataUtils::CalcCompareScale(SQL_NUMERIC, 10, 4, 2));
}

TEST(OctetLengthEncodingTest, CharacterResultsCountTheirEncodingsBytes)
{
    AutoPtr<SqlTypeMetadata> operand = MakeType(SQL_VARCHAR);
    struct Case
    {
        Tavro::Support::EncodingType m_encoding;
        uint64_t m_octets;
    };
    // Each encoding is counted at its widest character, so all three come to 600 octets for 150
    // characters: four bytes in UTF-8, two units of two bytes in UTF-16 and one unit of four bytes
    // in UTF-32.
    for (const Case& c : {Case{Tavro::Support::ENC_UTF_8, 150 * 4}, Case{Tavro::Support::ENC_UTF_16LE, 150 * 2 * 2},
                          Case{Tavro::Support::ENC_UTF_32LE, 150 * 4}})
    {
        AutoPtr<SqlTypeMetadata> result = MakeType(SQL_WVARCHAR);
        // The encoding must be set before the call, because the octet count is worked out from the
        // result type's encoding. The operand is left as the factory made it.
        result->SetEncoding(c.m_encoding);
        AEMetadataUtils::CalcOctetLength(SE_OP_UNION, 150, operand.Get(), operand.Get(), result.Get());
        EXPECT_EQ(c.m_octets, result->GetOctetLength()) << c.m_encoding;
    }
}

// One row of the comparison table. The sides are functions and not types, so a row holds nothing
// but plain values that the vector's initializer list can copy, and the loop owns the types it
// makes from them.
struct ComparisonCase
{
    const char* m_label;
    AutoPtr<SqlTypeMetadata> (*m_left)();
    AutoPtr<SqlTypeMetadata> (*m_right)();
    // Whether the side counts as a character literal, which lets it be read as the other side's
    // type.
    bool m_isLeftLiteral;
    bool m_isRightLiteral;
    int16_t m_sqlType;
    int64_t m_length; // -1: not checked
    // Zero means that neither the precision nor the scale is checked, so a row that cares about
    // its scale needs a precision other than zero.
    int16_t m_precision;
    int16_t m_scale;
};

TEST(ComparisonTypeTest, TheTypeBothSidesAreComparedIn)
{
    // MakeType takes precision, scale and length in that order, and for an interval the length is
    // the leading precision. The decimals row takes the larger precision and the larger scale on
    // their own, so (10,2) with (12,5) gives (12,5). The integer row keeps the integer's precision
    // of 10 but takes the length of 30 from the varchar side.
    const std::vector<ComparisonCase> cases = {
        // The literal is read as the other side's type, which the table
        // would refuse for an interval with a character string; a side that
        // is no interval has no leading field, so the default precision.
        {"interval with char literal", [] { return MakeType(SQL_INTERVAL_DAY, -1, -1, 3); },
         [] { return MakeType(SQL_CHAR, -1, -1, 12); }, false, true, SQL_INTERVAL_DAY, 9, 0, 0},
        {"char literal with date", [] { return MakeType(SQL_CHAR, -1, -1, 10); },
         [] { return MakeType(SQL_TYPE_DATE); }, true, false, SQL_TYPE_DATE, 10, 0, 0},
        {"integer with varchar", [] { return MakeType(SQL_INTEGER); }, [] { return MakeType(SQL_VARCHAR, -1, -1, 30); },
         false, false, SQL_INTEGER, 30, 10, 0},
        {"varchar 10 with 20", [] { return MakeType(SQL_VARCHAR, -1, -1, 10); },
         [] { return MakeType(SQL_VARCHAR, -1, -1, 20); }, false, false, SQL_VARCHAR, 20, 0, 0},
        {"decimals", [] { return MakeType(SQL_DECIMAL, 10, 2); }, [] { return MakeType(SQL_DECIMAL, 12, 5); }, false,
         false, SQL_DECIMAL, -1, 12, 5},
        // Same leading field: the longer leading precision; else the default.
        {"day with day to hour", [] { return MakeType(SQL_INTERVAL_DAY, -1, -1, 3); },
         [] { return MakeType(SQL_INTERVAL_DAY_TO_HOUR, -1, -1, 5); }, false, false, SQL_INTERVAL_DAY_TO_HOUR, 5, 0,
         0},
        {"day with hour", [] { return MakeType(SQL_INTERVAL_DAY, -1, -1, 3); },
         [] { return MakeType(SQL_INTERVAL_HOUR, -1, -1, 5); }, false, false, SQL_INTERVAL_DAY_TO_HOUR, 9, 0, 0},
        {"minute to second with minute", [] { return MakeType(SQL_INTERVAL_MINUTE_TO_SECOND, -1, -1, 4); },
         [] { return MakeType(SQL_INTERVAL_MINUTE, -1, -1, 7); }, false, false, SQL_INTERVAL_MINUTE_TO_SECOND, 7, 0, 0},
    };
    for (const ComparisonCase& c : cases)
    {
        AutoPtr<SqlTypeMetadata> left = c.m_left();
        AutoPtr<SqlTypeMetadata> right = c.m_right();
        AutoPtr<SqlTypeMetadata> type =
            AEMetadataUtils::CoerceComparisonType(left.Get(), right.Get(), c.m_isLeftLiteral, c.m_isRightLiteral);
        // An ASSERT and not an EXPECT, because the lines below dereference the type.
        ASSERT_FALSE(type.IsNull()) << c.m_label;
        EXPECT_EQ(c.m_sqlType, type->GetSqlType()) << c.m_label;
        // The test for -1 has to come before the cast, which would turn it into the largest
        // unsigned value.
        if (c.m_length >= 0)
        {
            EXPECT_EQ(static_cast<uint64_t>(c.m_length), type->GetLengthOrIntervalPrecision()) << c.m_label;
        }
        if (0 != c.m_precision)
        {
            EXPECT_EQ(c.m_precision, type->GetPrecision()) << c.m_label;
            EXPECT_EQ(c.m_scale, type->GetScale()) << c.m_label;
        }
    }

    // The same pair of types as in the first row, but with neither side marked as a literal: now
    // the table decides, and it refuses an interval with a character string.
    AutoPtr<SqlTypeMetadata> interval = MakeType(SQL_INTERVAL_DAY);
    AutoPtr<SqlTypeMetadata> text = MakeType(SQL_CHAR);
    EXPECT_EQ("IncompatibleBinaryOperandTypes",
              RaisedSqlError([&] { AEMetadataUtils::CoerceComparisonType(interval.Get(), text.Get(), false, false); })
                  .at(0));
    // Marking the text as a literal does not help against a binary side. The pair is refused, and
    // under a key of its own.
    AutoPtr<SqlTypeMetadata> bytes = MakeType(SQL_VARBINARY);
    EXPECT_EQ("CompareBinaryTypesNotSupported",
              RaisedSqlError([&] { AEMetadataUtils::CoerceComparisonType(text.Get(), bytes.Get(), true, false); })
                  .at(0));
}

TEST(ComparisonTypeTest, ApproximateResultsKeepTheFactoryDefaults)
{
    // The expected values are read from a fresh DOUBLE instead of being written as numbers, so the
    // test holds whatever defaults the factory gives. Neither the 7 of the REAL nor the (30,10) of
    // the DECIMAL may show up in the result.
    AutoPtr<SqlTypeMetadata> defaults = MakeType(SQL_DOUBLE);
    AutoPtr<SqlTypeMetadata> left = MakeType(SQL_REAL, 7);
    AutoPtr<SqlTypeMetadata> right = MakeType(SQL_DECIMAL, 30, 10);
    AutoPtr<SqlTypeMetadata> type = AEMetadataUtils::CoerceComparisonType(left.Get(), right.Get(), false, false);
    EXPECT_EQ(SQL_DOUBLE, type->GetSqlType());
    EXPECT_EQ(defaults->GetPrecision(), type->GetPrecision());
    EXPECT_EQ(defaults->GetScale(), type->GetScale());
    EXPECT_EQ(defaults->GetLengthOrIntervalPrecision(), type->GetLengthOrIntervalPrecision());
}

TEST(ComparisonTypeTest, ValuesMarkTheirCharacterLiterals)
{
    // The literal's text keeps its quotes. It is held in a shared pointer because the same node is
    // used in all three comparisons below.
    SharedPtr<AEValueExpr> literal(new AELiteral(PS_LT_CHAR_STR, tavro_wstring("'5'"), false, false));
    SharedPtr<AEValueExpr> number = Typed("n", SQL_INTEGER);
    // This form takes value nodes and no flags, so it has to find out for itself which side is a
    // literal. Both orders are tried because either side may be the one.
    EXPECT_EQ(SQL_INTEGER, AEMetadataUtils::CoerceComparisonType(number.Get(), literal.Get())->GetSqlType());
    EXPECT_EQ(SQL_INTEGER, AEMetadataUtils::CoerceComparisonType(literal.Get(), number.Get())->GetSqlType());
    SharedPtr<AEValueExpr> interval = Typed("i", SQL_INTERVAL_DAY);
    // The telling case: an interval with an unmarked SQL_CHAR raises an error in the table test
    // above, so an interval type here shows that the literal was recognised.
    EXPECT_EQ(SQL_INTERVAL_DAY, AEMetadataUtils::CoerceComparisonType(interval.Get(), literal.Get())->GetSqlType());
}

// One row of the set-operation table. The length is checked in every row, while a precision of -1
// leaves out both the precision and the scale.
struct SetOperationCase
{
    const char* m_label;
    ColumnSpec m_left;
    ColumnSpec m_right;
    int16_t m_sqlType;
    uint64_t m_length;
    int16_t m_precision;
    int16_t m_scale;
};

TEST(SetOperationTypeTest, TheColumnTypeOfEachPair)
{
    // Character results change to the long type above 255 characters: 255 stays VARCHAR, 256
    // becomes WLONGVARCHAR. Decimals keep room for all digits on both sides of the point: (10,2)
    // has 8 whole digits and (12,5) has 7, so the result needs 8 + 5 = 13 digits with scale 5. A
    // comparison of the same two types gives only (12,5).
    const std::vector<SetOperationCase> cases = {
        {"varchar 200 with char 100", {SQL_VARCHAR, "t", "a", 200}, {SQL_CHAR, "u", "b", 100}, SQL_VARCHAR, 200, -1,
         -1},
        {"varchar 200 with 300", {SQL_VARCHAR, "t", "a", 200}, {SQL_VARCHAR, "u", "b", 300}, SQL_LONGVARCHAR, 300, -1,
         -1},
        {"varchar 255 stays varying", {SQL_VARCHAR, "t", "a", 255}, {SQL_VARCHAR, "u", "b", 10}, SQL_VARCHAR, 255, -1,
         -1},
        {"wchar 256", {SQL_WCHAR, "t", "a", 256}, {SQL_WCHAR, "u", "b", 1}, SQL_WLONGVARCHAR, 256, -1, -1},
        {"decimals", {SQL_DECIMAL, "t", "a", -1, 10, 2}, {SQL_DECIMAL, "u", "b", -1, 12, 5}, SQL_DECIMAL, 19, 13, 5},
        {"numeric length is the left precision", {SQL_NUMERIC, "t", "a", -1, 10, 2},
         {SQL_NUMERIC, "u", "b", -1, 12, 5}, SQL_NUMERIC, 10, 13, 5},
        {"integers", {SQL_SMALLINT, "t", "a"}, {SQL_INTEGER, "u", "b"}, SQL_INTEGER, 4, -1, -1},
        {"intervals", {SQL_INTERVAL_DAY, "t", "a", 3}, {SQL_INTERVAL_DAY, "u", "b", 6}, SQL_INTERVAL_DAY, 6, -1, -1},
    };
    for (const SetOperationCase& c : cases)
    {
        // The columns own the metadata that is passed by reference below, so they have to live
        // through the call.
        AutoPtr<Tavro::DSI::IColumn> left = MakeColumn(c.m_left);
        AutoPtr<Tavro::DSI::IColumn> right = MakeColumn(c.m_right);
        AutoPtr<SqlTypeMetadata> type =
            AEMetadataUtils::CoerceTypeMetadataSetOp(*left->GetMetadata(), *right->GetMetadata(), AE_LTC_UNION);
        ASSERT_FALSE(type.IsNull()) << c.m_label;
        EXPECT_EQ(c.m_sqlType, type->GetSqlType()) << c.m_label;
        EXPECT_EQ(c.m_length, type->GetLengthOrIntervalPrecision()) << c.m_label;
        if (c.m_precision >= 0)
        {
            EXPECT_EQ(c.m_precision, type->GetPrecision()) << c.m_label;
            EXPECT_EQ(c.m_scale, type->GetScale()) << c.m_label;
        }
    }

    // Two unsigned sides still give a signed INTEGER: the merged type does not take over the sign
    // property even when both sides agree on it.
    AutoPtr<SqlTypeMetadata> unsignedLeft = MakeType(SQL_INTEGER, -1, -1, -1, true);
    AutoPtr<SqlTypeMetadata> unsignedRight = MakeType(SQL_INTEGER, -1, -1, -1, true);
    AutoPtr<SqlTypeMetadata> signedResult =
        AEMetadataUtils::CoerceTypeMetadataSetOp(*unsignedLeft, *unsignedRight, AE_LTC_INTERSECT);
    EXPECT_EQ(SQL_INTEGER, signedResult->GetSqlType());
    EXPECT_FALSE(signedResult->IsUnsigned());

    // A rejected pair gives no type and raises nothing.
    AutoPtr<SqlTypeMetadata> text = MakeType(SQL_CHAR, -1, -1, 5);
    AutoPtr<SqlTypeMetadata> number = MakeType(SQL_INTEGER);
    // The null type leaves the error to the caller. GetMetadataColsForSetOperation, tested below,
    // reports such a pair with the operator's own key and the names of both columns.
    EXPECT_TRUE(AEMetadataUtils::CoerceTypeMetadataSetOp(*text, *number, AE_LTC_EXCEPT).IsNull());
    // A type without a slot is no rejected pair: it still raises.
    number->SetSqlType(-150);
    // The text side is unchanged and only the number's type code was replaced, so the different
    // outcome comes from that code alone.
    EXPECT_NE("IncompatibleBinaryOperandTypes",
              RaisedSqlError([&] { AEMetadataUtils::CoerceTypeMetadataSetOp(*text, *number, AE_LTC_EXCEPT); }).at(0));
}

TEST(SetOperationColumnsTest, ColumnsTakeTheLeftNamesAndMergedProperties)
{
    ColumnsRelation left({{SQL_VARCHAR, "t", "a", 200}, {SQL_INTEGER, "t", "n"}});
    ColumnsRelation right({{SQL_VARCHAR, "u", "b", 300, -1, -1, Tavro::DSI::DSI_NULLABLE}, {SQL_SMALLINT, "u", "m"}});
    // With no answer set, the handler returns an empty result to each type question, so the
    // built-in rules choose the types while the handler still records the calls.
    ScriptedCoercionHandler handler;
    AutoPtr<Tavro::DSI::DSIResultSetColumns> columns = AEMetadataUtils::GetMetadataColsForSetOperation(
        handler, left, right, AE_LTC_UNION, SE_ERR_INCOMP_UNION_COLUMN_TYPES);
    ASSERT_EQ(2u, columns->GetColumnCount());
    Tavro::DSI::IColumn* first = columns->GetColumn(0);
    // 200 and 300 characters merge to 300, which is past the 255 that VARCHAR holds here, hence
    // the long type.
    EXPECT_EQ(SQL_LONGVARCHAR, first->GetMetadata()->GetSqlType());
    EXPECT_EQ(300u, first->GetColumnMetadata()->m_charOrBinaryLength);
    // One nullable side is enough: the left column allows no nulls, the right one does. The second
    // column has no nullable side and stays without nulls.
    EXPECT_EQ(Tavro::DSI::DSI_NULLABLE, first->IsNullable());
    tavro_wstring name;
    first->GetName(name);
    EXPECT_EQ("a", name.GetAsUTF8());
    first->GetLabel(name);
    EXPECT_EQ("a", name.GetAsUTF8());
    EXPECT_EQ(SQL_INTEGER, columns->GetColumn(1)->GetMetadata()->GetSqlType());
    EXPECT_EQ(Tavro::DSI::DSI_NO_NULLS, columns->GetColumn(1)->IsNullable());
    // Two calls for each column, the type before the column metadata, and one column is finished
    // before the next one starts.
    EXPECT_EQ((std::vector<std::string>{"Union", "UnionColumnMetadata", "Union", "UnionColumnMetadata"}),
              handler.GetCalls());

    // The handler's type and its adjustment of the column metadata win.
    ScriptedCoercionHandler overriding;
    // The answer applies to every column, so even INTEGER with SMALLINT becomes WVARCHAR below.
    overriding.AnswerSetType(SQL_WVARCHAR);
    overriding.LabelColumns("chosen");
    // The assignment releases the earlier columns, so the pointer named first must not be used
    // from here on.
    columns = AEMetadataUtils::GetMetadataColsForSetOperation(overriding, left, right, AE_LTC_INTERSECT,
                                                              SE_ERR_INCOMP_INTERSECT_COLUMN_TYPES);
    EXPECT_EQ(SQL_WVARCHAR, columns->GetColumn(1)->GetMetadata()->GetSqlType());
    columns->GetColumn(1)->GetLabel(name);
    EXPECT_EQ("chosen", name.GetAsUTF8());
    // The operator passed in picks the hooks: INTERSECT ends with its own metadata hook and not
    // with the one for UNION.
    EXPECT_EQ("IntersectColumnMetadata", overriding.GetCalls().back());

    // A CHAR column on the left and an INTEGER column on the right, a pair that has no common
    // type.
    ColumnsRelation numbers({{SQL_CHAR, "t", "c", 5}});
    ColumnsRelation texts({{SQL_INTEGER, "u", "i"}});
    // The handler declines as well, so the error is raised. It carries the message key first and
    // then both columns as table and column name.
    EXPECT_EQ((std::vector<std::string>{"IncompatibleUnionColumnTypes", "t.c", "u.i"}),
              RaisedSqlError([&] {
                  AEMetadataUtils::GetMetadataColsForSetOperation(handler, numbers, texts, AE_LTC_UNION,
                                                                  SE_ERR_INCOMP_UNION_COLUMN_TYPES);
              }));
}

// The list is merged pair by pair from the left, with each result set against the next column: 20
// with 80 gives 80, and 80 with the CHAR of 40 stays VARCHAR 80.
TEST(UnionOfColumnsTest, TheCommonTypeOfAColumnList)
{
    AutoPtr<Tavro::DSI::IColumn> narrow = MakeColumn({SQL_VARCHAR, "t", "a", 20});
    AutoPtr<Tavro::DSI::IColumn> wide = MakeColumn({SQL_VARCHAR, "t", "b", 80, -1, -1, Tavro::DSI::DSI_NULLABLE});
    AutoPtr<Tavro::DSI::IColumn> fixed = MakeColumn({SQL_CHAR, "t", "c", 40});
    ScriptedCoercionHandler handler;
    handler.LabelColumns("merged");
    // The BIT type and the empty column metadata are only starting values. The call replaces them
    // with the merged result through its last two arguments.
    AutoPtr<SqlTypeMetadata> type = MakeType(SQL_BIT);
    AutoPtr<Tavro::DSI::DSIColumnMetadata> columnMetadata(new Tavro::DSI::DSIColumnMetadata());
    AEMetadataUtils::CoerceMetadataForUnion(handler, {narrow.Get(), wide.Get(), fixed.Get()}, type, columnMetadata);
    EXPECT_EQ(SQL_VARCHAR, type->GetSqlType());
    EXPECT_EQ(80u, type->GetLengthOrIntervalPrecision());
    EXPECT_EQ(80u, columnMetadata->m_charOrBinaryLength);
    EXPECT_EQ(Tavro::DSI::DSI_NULLABLE, columnMetadata->m_nullable);
    // Unlike a set operation, the merged column does not take over the first column's name. It is
    // marked unnamed, and its label comes from the handler.
    EXPECT_TRUE(columnMetadata->m_unnamed);
    EXPECT_EQ("merged", columnMetadata->m_label.GetAsUTF8());
    // Three columns need two merges, and each merge asks for the type first and then for the
    // column metadata.
    EXPECT_EQ((std::vector<std::string>{"Union", "UnionColumnMetadata", "Union", "UnionColumnMetadata"}),
              handler.GetCalls());

    AutoPtr<Tavro::DSI::IColumn> number = MakeColumn({SQL_INTEGER, "t", "n"});
    // The first two columns merge and only the third one fails, yet the error lists the types of
    // the whole list in order and not just the pair that was refused.
    EXPECT_EQ((std::vector<std::string>{"IncompatibleColumnTypes",
                                        "(" + TypeName(SQL_VARCHAR) + ", " + TypeName(SQL_VARCHAR) + ", " +
                                            TypeName(SQL_INTEGER) + ")"}),
              RaisedSqlError([&] {
                  AEMetadataUtils::CoerceMetadataForUnion(handler, {narrow.Get(), wide.Get(), number.Get()}, type,
                                                          columnMetadata);
              }));
}

} // namespace
