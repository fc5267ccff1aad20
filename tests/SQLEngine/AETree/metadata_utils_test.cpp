// The formulas of derived values' precision, scale and lengths, and the merge
// of their column properties and collations.
#include "ae_tree_testing.h"

#include "DSI/DSIBinaryCollation.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "Support/EncodingInfo.h"
#include "Support/TypedDataWrapper/TDWGuid.h"

#include <sqlext.h>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace AETreeTesting;

namespace {

using Tavro::DSI::DSIColumnMetadata;

// One call of CalcColumnSize with its expected answer. The type is the result's, while the two
// sizes belong to the operands.
struct SizeCase
{
    int16_t m_sqlType;
    bool m_isSigned;
    uint32_t m_left;
    uint32_t m_right;
    SEOperatorID m_operator;
    uint32_t m_size;
};

// For character and variable binary results ADD sums the sizes and the set operators take the
// larger: 100 and 50 give 150 for ADD but 100 for UNION. The other types have fixed sizes, so
// their rows pass 0 for both operands.
TEST(MetadataUtilsTest, ColumnSizesByResultType)
{
    // 4294967295. One less plus 2 would wrap to 0, while 2147483647 twice gives 4294967294 and
    // still fits.
    const uint32_t largest = std::numeric_limits<uint32_t>::max();
    const std::vector<SizeCase> cases = {
        {SQL_VARCHAR, true, 100, 50, SE_OP_ADD, 150},
        {SQL_WCHAR, true, 100, 50, SE_OP_UNION, 100},
        {SQL_VARBINARY, true, 4, 9, SE_OP_EXCEPT, 9},
        // A concatenation past 32 bits stays at the largest size instead of
        // wrapping to a short one.
        {SQL_WLONGVARCHAR, true, largest - 1, 2, SE_OP_ADD, largest},
        {SQL_LONGVARCHAR, true, 2147483647, 2147483647, SE_OP_ADD, 4294967294u},
        {SQL_BIGINT, true, 0, 0, SE_OP_ADD, 20},
        {SQL_BIGINT, false, 0, 0, SE_OP_ADD, 19},
        {SQL_DECIMAL, true, 0, 0, SE_OP_MULTIPLY, 19},
        {SQL_INTEGER, true, 0, 0, SE_OP_ADD, 4},
        {SQL_SMALLINT, true, 0, 0, SE_OP_ADD, 2},
        {SQL_BIT, true, 0, 0, SE_OP_ADD, 1},
        {SQL_DOUBLE, true, 0, 0, SE_OP_DIVIDE, 8},
        {SQL_REAL, true, 0, 0, SE_OP_DIVIDE, 4},
        {SQL_TYPE_DATE, true, 0, 0, SE_OP_ADD, 6},
        {SQL_TIME, true, 0, 0, SE_OP_ADD, 6},
        {SQL_TYPE_TIMESTAMP, true, 0, 0, SE_OP_ADD, 16},
        {SQL_GUID, true, 0, 0, SE_OP_UNION, 36},
        {SQL_INTERVAL_DAY, true, 0, 0, SE_OP_ADD, 0},
    };
    for (const SizeCase& sizeCase : cases)
    {
        // The signed flag matters in the BIGINT rows, where a signed result takes 20 and an
        // unsigned one 19.
        EXPECT_EQ(sizeCase.m_size, AEMetadataUtils::CalcColumnSize(sizeCase.m_sqlType, sizeCase.m_isSigned,
                                                                   sizeCase.m_left, sizeCase.m_right,
                                                                   sizeCase.m_operator))
            << TypeName(sizeCase.m_sqlType) << " " << sizeCase.m_operator;
    }
    // Characters can be added or combined by a set operator but not multiplied, so this pair is
    // refused instead of getting some default size.
    EXPECT_THROW(AEMetadataUtils::CalcColumnSize(SQL_CHAR, true, 1, 1, SE_OP_MULTIPLY), SEInvalidArgumentException);
    // Here the type is what is refused, since ADD is accepted for the character types above.
    EXPECT_THROW(AEMetadataUtils::CalcColumnSize(SQL_BINARY, true, 1, 1, SE_OP_ADD), SEInvalidArgumentException);
}

// The arguments after the operator are left precision, right precision, left scale and right
// scale. The cases show the plain formulas first, then the limits that cut them off.
TEST(MetadataUtilsTest, PrecisionAndScaleByOperator)
{
    // The scale is the larger one, 2. The integer digits are the larger of 10 - 2 and 5 - 0, so 8,
    // and one more digit for the carry gives 8 + 2 + 1 = 11.
    EXPECT_EQ(11, AEMetadataUtils::CalcPrecision(SE_OP_ADD, 10, 5, 2, 0));
    EXPECT_EQ(2, AEMetadataUtils::CalcScale(SE_OP_ADD, 10, 5, 2, 0));
    // A product needs the digits of both operands and one more, 10 + 5 + 1 = 16, and its scale is
    // the sum 2 + 1 = 3.
    EXPECT_EQ(16, AEMetadataUtils::CalcPrecision(SE_OP_MULTIPLY, 10, 5, 2, 1));
    EXPECT_EQ(3, AEMetadataUtils::CalcScale(SE_OP_MULTIPLY, 10, 5, 2, 1));
    // The scale is 2 + 5 + 1 = 8, the left scale plus the right precision plus one. The precision
    // adds the quotient's integer digits, 10 - 2 + 1 = 9, to reach 17.
    EXPECT_EQ(17, AEMetadataUtils::CalcPrecision(SE_OP_DIVIDE, 10, 5, 2, 1));
    EXPECT_EQ(8, AEMetadataUtils::CalcScale(SE_OP_DIVIDE, 10, 5, 2, 1));
    // The formula gives 0 + 1 + 1 = 2, which is raised to the minimum scale of 6 so that a
    // quotient of whole numbers keeps its fraction.
    EXPECT_EQ(6, AEMetadataUtils::CalcScale(SE_OP_DIVIDE, 3, 1, 0, 0));
    // The carry digit would make 135, so the precision is held at 134.
    EXPECT_EQ(134, AEMetadataUtils::CalcPrecision(SE_OP_ADD, 134, 134, 0, 0));
    // The scales add up to 40, and the result is cut to 37.
    EXPECT_EQ(37, AEMetadataUtils::CalcScale(SE_OP_MULTIPLY, 40, 40, 20, 20));
    // A set operator needs room for either operand but no carry digit: 8 integer digits from the
    // left and 5 decimals from the right make 13.
    EXPECT_EQ(13, AEMetadataUtils::CalcPrecision(SE_OP_UNION, 10, 12, 2, 5));
    EXPECT_EQ(5, AEMetadataUtils::CalcScale(SE_OP_INTERSECT, 10, 12, 2, 5));
    EXPECT_THROW(AEMetadataUtils::CalcPrecision(SE_OP_CONCAT, 1, 1, 0, 0), SEInvalidArgumentException);
    EXPECT_THROW(AEMetadataUtils::CalcScale(SE_OP_COMPARISON, 1, 1, 0, 0), SEInvalidArgumentException);
}

TEST(MetadataUtilsTest, OctetLengthsByResultType)
{
    auto type = [](int16_t in_sqlType) {
        return Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
            ->CreateNewSqlTypeMetadata(in_sqlType);
    };
    AutoPtr<Tavro::Support::SqlTypeMetadata> left = type(SQL_VARBINARY);
    AutoPtr<Tavro::Support::SqlTypeMetadata> right = type(SQL_VARBINARY);
    // The lengths differ so that a sum, 14, can be told from a maximum, 10.
    left->SetOctetLength(10);
    right->SetOctetLength(4);

    AutoPtr<Tavro::Support::SqlTypeMetadata> result = type(SQL_VARCHAR);
    // A character result is sized from the column size of 150, not from the operands' 10 and 4
    // octets.
    AEMetadataUtils::CalcOctetLength(SE_OP_ADD, 150, left.Get(), right.Get(), result.Get());
    // Taken from the result itself, so the expected length holds whatever encoding the type
    // factory chose.
    const Tavro::Support::EncodingType encoding = result->GetEncoding();
    EXPECT_EQ(150u * Tavro::Support::EncodingInfo::GetMaxCodeUnitsInCodePoint(encoding) *
                  Tavro::Support::EncodingInfo::GetNumBytesInCodeUnit(encoding),
              result->GetOctetLength());
    EXPECT_THROW(AEMetadataUtils::CalcOctetLength(SE_OP_DIVIDE, 1, left.Get(), right.Get(), result.Get()),
                 SEInvalidArgumentException);

    result = type(SQL_VARBINARY);
    // A binary result is sized from the operands' octet lengths, so the column size passed as 0
    // has no effect: UNION gives 10 and the ADD below gives 14.
    AEMetadataUtils::CalcOctetLength(SE_OP_UNION, 0, left.Get(), right.Get(), result.Get());
    EXPECT_EQ(10u, result->GetOctetLength());
    AEMetadataUtils::CalcOctetLength(SE_OP_ADD, 0, left.Get(), right.Get(), result.Get());
    EXPECT_EQ(14u, result->GetOctetLength());

    result = type(SQL_DECIMAL);
    result->SetPrecision(13);
    AEMetadataUtils::CalcOctetLength(SE_OP_ADD, 13, left.Get(), right.Get(), result.Get());
    // An exact numeric takes its 13 digits plus two more octets.
    EXPECT_EQ(15u, result->GetOctetLength());
    // These types have fixed lengths, so neither the column size of 0 nor the operands' lengths
    // may show in the result.
    for (const auto& expected : std::vector<std::pair<int16_t, uint64_t>>{{SQL_INTERVAL_HOUR_TO_SECOND, 34},
                                                                          {SQL_BIGINT, 20},
                                                                          {SQL_TYPE_TIMESTAMP, 16},
                                                                          {SQL_TYPE_TIME, 6},
                                                                          {SQL_GUID, 16},
                                                                          {SQL_FLOAT, 8},
                                                                          {SQL_TINYINT, 1}})
    {
        result = type(expected.first);
        AEMetadataUtils::CalcOctetLength(SE_OP_ADD, 0, left.Get(), right.Get(), result.Get());
        EXPECT_EQ(expected.second, result->GetOctetLength()) << TypeName(expected.first);
    }
    // Overwrites the type of the object left from the last pass with a code the calculation does
    // not handle. It must raise an SQL error instead of leaving the old length in place.
    result->SetSqlType(-150);
    EXPECT_EQ("InvalidSqlDataType",
              RaisedSqlError([&] { AEMetadataUtils::CalcOctetLength(SE_OP_ADD, 0, left.Get(), right.Get(), result.Get()); })
                  .at(0));
}

// Merges three pairs of operands into the same result object, so each call must overwrite what the
// one before left there.
TEST(MetadataUtilsTest, ColumnPropertiesMergeTowardTheLeastCertain)
{
    DSIColumnMetadata left;
    DSIColumnMetadata right;
    left.m_nullable = Tavro::DSI::DSI_NO_NULLS;
    right.m_nullable = Tavro::DSI::DSI_NULLABLE;
    left.m_searchable = Tavro::DSI::DSI_PRED_SEARCHABLE;
    right.m_searchable = Tavro::DSI::DSI_PRED_CHAR;
    left.m_updatable = Tavro::DSI::DSI_WRITE;
    right.m_updatable = Tavro::DSI::DSI_READWRITE_UNKNOWN;
    // Each flag is set on one operand, and that is enough for it to reach the result.
    left.m_caseSensitive = true;
    right.m_autoUnique = true;
    DSIColumnMetadata result;
    // NO_NULLS with NULLABLE gives NULLABLE, since one operand that may be null makes the sum
    // nullable.
    AEMetadataUtils::CoerceColumnMetadata(SE_OP_ADD, SQL_INTEGER, true, left, right, result);
    EXPECT_EQ(Tavro::DSI::DSI_NULLABLE, result.m_nullable);
    EXPECT_EQ(Tavro::DSI::DSI_PRED_CHAR, result.m_searchable);
    EXPECT_EQ(Tavro::DSI::DSI_READWRITE_UNKNOWN, result.m_updatable);
    EXPECT_TRUE(result.m_caseSensitive);
    EXPECT_TRUE(result.m_autoUnique);

    right.m_nullable = Tavro::DSI::DSI_NULLABLE_UNKNOWN;
    right.m_updatable = Tavro::DSI::DSI_READ_ONLY;
    // An unknown nullability outweighs the left operand's NO_NULLS, and READ_ONLY outweighs WRITE.
    AEMetadataUtils::CoerceColumnMetadata(SE_OP_ADD, SQL_INTEGER, true, left, right, result);
    EXPECT_EQ(Tavro::DSI::DSI_NULLABLE_UNKNOWN, result.m_nullable);
    EXPECT_EQ(Tavro::DSI::DSI_READ_ONLY, result.m_updatable);
    right.m_nullable = Tavro::DSI::DSI_NO_NULLS;
    right.m_updatable = Tavro::DSI::DSI_WRITE;
    // With both operands at NO_NULLS and WRITE the result returns to those values, so nothing is
    // carried over from the earlier merges.
    AEMetadataUtils::CoerceColumnMetadata(SE_OP_ADD, SQL_INTEGER, true, left, right, result);
    EXPECT_EQ(Tavro::DSI::DSI_NO_NULLS, result.m_nullable);
    EXPECT_EQ(Tavro::DSI::DSI_WRITE, result.m_updatable);
}

// A collation equal only to collations of its own kind.
class OtherCollation : public Tavro::DSI::DSIBinaryCollation
{
public:
    // Compares type ids instead of addresses, so two instances of this class are equal to each
    // other.
    bool IsEqual(const Tavro::DSI::ICollation& in_other) const override { return in_other.GetTypeID() == GetTypeID(); }
    const Tavro::Support::TDWGuid& GetTypeID() const override
    {
        // Static because a reference is returned: the id has to outlive the call, and all
        // instances must give the same one.
        static const Tavro::Support::TDWGuid id(tavro_wstring("0f0e0d0c-0b0a-0908-0706-050403020100"), true);
        return id;
    }
};

struct CollationCase
{
    int32_t m_left;
    int32_t m_right;
    // When set, both operands share one collation object; otherwise the right one gets the other
    // kind.
    bool m_areEqual;
    int32_t m_coercibility; // -1: SE_ERR_INCOMP_COLLS for every operator
    // Read only where a collation is chosen. It has no effect in rows that expect 3 or -1.
    bool m_isLeftCollation;
};

// Coercibilities: 0 coercible, 1 explicit, 2 implicit, 3 none.
TEST(MetadataUtilsTest, CollationsFollowTheDyadicRules)
{
    // Explicit wins over the rest, so 1 with 0 keeps the left side and 0 with 1 the right. Two
    // different explicit collations cannot be reconciled and raise an error, while two different
    // implicit ones, 2 with 2, give 3, no collation.
    const std::vector<CollationCase> cases = {
        {1, 0, false, 1, true},  {0, 1, false, 1, false}, {1, 3, false, 1, true},  {1, 1, true, 1, true},
        {1, 1, false, -1, true}, {0, 0, false, 0, true},  {0, 2, false, 2, false}, {2, 0, false, 2, true},
        {2, 2, true, 2, true},   {2, 2, false, 3, true},  {3, 0, true, 3, true},   {2, 3, true, 3, true},
    };
    SharedPtr<Tavro::DSI::ICollation> binary = DSIColumnMetadata::GetDefaultCollation();
    SharedPtr<Tavro::DSI::ICollation> other(new OtherCollation());
    for (const CollationCase& collationCase : cases)
    {
        DSIColumnMetadata left(binary);
        DSIColumnMetadata right(collationCase.m_areEqual ? binary : other);
        left.m_collatingCoercibility = static_cast<Tavro::DSI::DSICollatingCoercibility>(collationCase.m_left);
        right.m_collatingCoercibility = static_cast<Tavro::DSI::DSICollatingCoercibility>(collationCase.m_right);
        const std::string label = std::to_string(collationCase.m_left) + " " + std::to_string(collationCase.m_right) +
                                  (collationCase.m_areEqual ? " equal" : " unequal");
        for (SEOperatorID op : {SE_OP_ADD, SE_OP_COMPARISON})
        {
            // The result starts with a collation object of its own, so the test can tell an
            // untouched result from one that took either operand's collation.
            DSIColumnMetadata result(SharedPtr<Tavro::DSI::ICollation>(new OtherCollation()));
            const Tavro::DSI::ICollation* before = result.m_collation.Get();
            // Having no collation is acceptable for a computed value but not for a comparison,
            // which needs one to order its operands. The 2 with 2 unequal row therefore passes for
            // ADD and raises for COMPARISON.
            const bool raises = (-1 == collationCase.m_coercibility) ||
                                ((3 == collationCase.m_coercibility) && (SE_OP_COMPARISON == op));
            if (raises)
            {
                EXPECT_EQ("IncompatibleCollations",
                          RaisedSqlError([&] { AEMetadataUtils::CoerceCollationMetadata(op, left, right, result); })
                              .at(0))
                    << label;
                continue;
            }
            AEMetadataUtils::CoerceCollationMetadata(op, left, right, result);
            EXPECT_EQ(collationCase.m_coercibility, result.m_collatingCoercibility) << label;
            // With coercibility 3 neither side is chosen and the result keeps the collation it
            // had, so callers must look at the coercibility before using it.
            const Tavro::DSI::ICollation* expected =
                (3 == collationCase.m_coercibility)
                    ? before
                    : (collationCase.m_isLeftCollation ? left.m_collation.Get() : right.m_collation.Get());
            EXPECT_EQ(expected, result.m_collation.Get()) << label;
        }
    }
    DSIColumnMetadata withCollation;
    DSIColumnMetadata without;
    without.m_collation = SharedPtr<Tavro::DSI::ICollation>();
    // A missing collation is refused as an invalid argument, not reported as the SQL error for
    // incompatible collations.
    EXPECT_THROW(AEMetadataUtils::CoerceCollationMetadata(SE_OP_ADD, withCollation, without, withCollation),
                 SEInvalidArgumentException);
}

} // namespace
