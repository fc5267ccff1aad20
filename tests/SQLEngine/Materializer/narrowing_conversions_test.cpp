// Whether a range bound's type may lose its value on an index key's type,
// over each rule: exact numerics by integer digits and scale, each integer
// key, approximate sources, exact numeric keys by digits, and the key types
// that never narrow.
#include "typed_data_singletons.h"

#include "SQLEngine/Materializer/ETIndexSeekPlanner.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstdint>
#include <string>
#include <vector>

using Tavro::SQLEngine::ETIndexSeekPlanner;
using Tavro::Support::AutoPtr;
using Tavro::Support::SqlTypeMetadata;

namespace {

// Runs a table of source and key type pairs through ETIndexSeekPlanner::IsNarrowingConversion and
// compares each answer with the expected one. Rows describe types as plain TypeSpec values,
// written inline or through the small Numeric, Interval and Unsigned helpers. Make turns a spec
// into real metadata only inside the test's loop, so the table itself needs no factory. Covering
// another pair takes just one more row.
struct TypeSpec
{
    // The one field without a default, so {SQL_INTEGER} alone is a complete spec. Rows and helpers
    // fill the fields by position, so reordering them would change what those braces mean.
    int16_t m_type;
    bool m_isUnsigned = false;
    // Zero means not given: Make then leaves precision and scale as the factory set them.
    int16_t m_precision = 0;
    // Applied only together with a nonzero precision; a scale given alone is ignored.
    int16_t m_scale = 0;
    // An interval's leading precision.
    uint64_t m_leading = 0;
};

// The caller owns the returned metadata through the AutoPtr. Attributes a spec leaves at zero are
// never written, so {SQL_VARCHAR} or {SQL_INTEGER} is tested just as the factory creates it.
AutoPtr<SqlTypeMetadata> Make(Tavro::Support::SqlTypeMetadataFactory& in_factory, const TypeSpec& in_spec)
{
    AutoPtr<SqlTypeMetadata> type = in_factory.CreateNewSqlTypeMetadata(in_spec.m_type, in_spec.m_isUnsigned);
    if (0 != in_spec.m_precision)
    {
        // Precision and scale go together, so NUMERIC(10,0) has its scale of 0 set explicitly
        // instead of inheriting one from the factory.
        type->SetPrecision(in_spec.m_precision);
        type->SetScale(in_spec.m_scale);
    }
    if (0 != in_spec.m_leading)
    {
        type->SetLengthOrIntervalPrecision(in_spec.m_leading);
    }
    return type;
}

struct NarrowingCase
{
    // Only printed when the row fails. Nothing checks it against the two specs, so keep it in step
    // with them by hand.
    std::string m_name;
    TypeSpec m_from;
    TypeSpec m_to;
    // Holds for this direction only: BIT into TINYINT is false, while TINYINT into BIT is true.
    bool m_isNarrowing;
};

TypeSpec Numeric(int16_t in_precision, int16_t in_scale)
{
    return {SQL_NUMERIC, false, in_precision, in_scale};
}

// Precision and scale stay 0, so Make sets the leading precision alone.
TypeSpec Interval(uint64_t in_leading)
{
    return {SQL_INTERVAL_DAY, false, 0, 0, in_leading};
}

TypeSpec Unsigned(int16_t in_type)
{
    return {in_type, true};
}

TEST(NarrowingConversionTest, EachRuleOfTheTable)
{
    // Integer digits are precision less scale: NUMERIC(12,4) and NUMERIC(10,2) both have 8, so
    // nothing narrows although two decimals go, while NUMERIC(12,3) keeps 9 of the 12 digits of
    // NUMERIC(12,0). Integer keys are tried on both sides of their limit: 9 digits reach
    // 999,999,999 and fit a signed INTEGER, whose maximum is 2,147,483,647, but 10 digits may not.
    // For integer sources into NUMERIC, the rows expect one digit of room beyond the type's
    // longest value: SMALLINT, up to 5 digits, passes at 6, and TINYINT, up to 3, narrows at 3.
    const std::vector<NarrowingCase> cases = {
        // Exact numerics by their integer digits.
        {"NUMERIC(10,2) into NUMERIC(8,0)", Numeric(10, 2), Numeric(8, 0), false},
        {"NUMERIC(10,0) into DECIMAL(9,0)", Numeric(10, 0), {SQL_DECIMAL, false, 9, 0}, true},
        {"NUMERIC(12,4) into NUMERIC(10,2)", Numeric(12, 4), Numeric(10, 2), false},
        {"NUMERIC(12,0) into NUMERIC(12,3)", Numeric(12, 0), Numeric(12, 3), true},
        // The same type.
        {"INTEGER into INTEGER", {SQL_INTEGER}, {SQL_INTEGER}, false},
        {"VARCHAR into VARCHAR", {SQL_VARCHAR}, {SQL_VARCHAR}, false},
        {"DOUBLE into DOUBLE", {SQL_DOUBLE}, {SQL_DOUBLE}, false},
        {"unsigned INTEGER into INTEGER", Unsigned(SQL_INTEGER), {SQL_INTEGER}, true},
        // Approximate sources narrow into any other type.
        {"DOUBLE into INTEGER", {SQL_DOUBLE}, {SQL_INTEGER}, true},
        {"REAL into DOUBLE", {SQL_REAL}, {SQL_DOUBLE}, true},
        {"FLOAT into VARCHAR", {SQL_FLOAT}, {SQL_VARCHAR}, true},
        // BIT keys.
        {"TINYINT into BIT", {SQL_TINYINT}, {SQL_BIT}, true},
        {"NUMERIC(1,0) into BIT", Numeric(1, 0), {SQL_BIT}, true},
        // TINYINT keys.
        {"BIT into TINYINT", {SQL_BIT}, {SQL_TINYINT}, false},
        {"SMALLINT into TINYINT", {SQL_SMALLINT}, {SQL_TINYINT}, true},
        {"NUMERIC(2,0) into TINYINT", Numeric(2, 0), {SQL_TINYINT}, false},
        {"NUMERIC(3,0) into TINYINT", Numeric(3, 0), {SQL_TINYINT}, true},
        {"NUMERIC(2,0) into unsigned TINYINT", Numeric(2, 0), Unsigned(SQL_TINYINT), true},
        {"INTERVAL DAY(2) into TINYINT", Interval(2), {SQL_TINYINT}, false},
        {"INTERVAL DAY(3) into TINYINT", Interval(3), {SQL_TINYINT}, true},
        // SMALLINT keys.
        {"TINYINT into SMALLINT", {SQL_TINYINT}, {SQL_SMALLINT}, false},
        {"INTEGER into SMALLINT", {SQL_INTEGER}, {SQL_SMALLINT}, true},
        {"NUMERIC(4,0) into SMALLINT", Numeric(4, 0), {SQL_SMALLINT}, false},
        {"NUMERIC(6,1) into SMALLINT", Numeric(6, 1), {SQL_SMALLINT}, true},
        {"INTERVAL DAY(5) into SMALLINT", Interval(5), {SQL_SMALLINT}, true},
        {"SMALLINT into unsigned SMALLINT", {SQL_SMALLINT}, Unsigned(SQL_SMALLINT), true},
        // INTEGER keys.
        {"SMALLINT into INTEGER", {SQL_SMALLINT}, {SQL_INTEGER}, false},
        {"BIGINT into INTEGER", {SQL_BIGINT}, {SQL_INTEGER}, true},
        {"NUMERIC(9,0) into INTEGER", Numeric(9, 0), {SQL_INTEGER}, false},
        {"NUMERIC(10,0) into INTEGER", Numeric(10, 0), {SQL_INTEGER}, true},
        {"INTERVAL DAY(9) into INTEGER", Interval(9), {SQL_INTEGER}, false},
        {"INTERVAL DAY(2) into unsigned INTEGER", Interval(2), Unsigned(SQL_INTEGER), true},
        {"VARCHAR into INTEGER", {SQL_VARCHAR}, {SQL_INTEGER}, true},
        // BIGINT keys.
        {"INTEGER into BIGINT", {SQL_INTEGER}, {SQL_BIGINT}, false},
        {"NUMERIC(18,0) into BIGINT", Numeric(18, 0), {SQL_BIGINT}, false},
        {"NUMERIC(19,0) into BIGINT", Numeric(19, 0), {SQL_BIGINT}, true},
        {"INTEGER into unsigned BIGINT", {SQL_INTEGER}, Unsigned(SQL_BIGINT), true},
        {"unsigned INTEGER into BIGINT", Unsigned(SQL_INTEGER), {SQL_BIGINT}, false},
        // Approximate keys.
        {"INTEGER into DOUBLE", {SQL_INTEGER}, {SQL_DOUBLE}, false},
        {"BIGINT into REAL", {SQL_BIGINT}, {SQL_REAL}, false},
        {"NUMERIC(5,0) into DOUBLE", Numeric(5, 0), {SQL_DOUBLE}, true},
        {"INTERVAL DAY(2) into DOUBLE", Interval(2), {SQL_DOUBLE}, true},
        {"VARCHAR into FLOAT", {SQL_VARCHAR}, {SQL_FLOAT}, true},
        // Exact numeric keys by their integer digits.
        {"INTEGER into NUMERIC(11,0)", {SQL_INTEGER}, Numeric(11, 0), false},
        {"INTEGER into NUMERIC(12,2)", {SQL_INTEGER}, Numeric(12, 2), true},
        {"BIGINT into NUMERIC(21,0)", {SQL_BIGINT}, Numeric(21, 0), false},
        {"BIGINT into NUMERIC(20,0)", {SQL_BIGINT}, Numeric(20, 0), true},
        {"TINYINT into NUMERIC(3,0)", {SQL_TINYINT}, Numeric(3, 0), true},
        {"SMALLINT into NUMERIC(6,0)", {SQL_SMALLINT}, Numeric(6, 0), false},
        {"BIT into NUMERIC(2,0)", {SQL_BIT}, Numeric(2, 0), false},
        {"BIT into NUMERIC(1,0)", {SQL_BIT}, Numeric(1, 0), true},
        {"INTERVAL DAY(6) into NUMERIC(6,0)", Interval(6), Numeric(6, 0), false},
        {"INTERVAL DAY(6) into NUMERIC(5,0)", Interval(6), Numeric(5, 0), true},
        {"VARCHAR into NUMERIC(30,0)", {SQL_VARCHAR}, Numeric(30, 0), true},
        // Keys that never narrow.
        {"BIGINT into VARCHAR", {SQL_BIGINT}, {SQL_VARCHAR}, false},
        {"NUMERIC(38,0) into WVARCHAR", Numeric(38, 0), {SQL_WVARCHAR}, false},
        {"INTEGER into DATE", {SQL_INTEGER}, {SQL_TYPE_DATE}, false},
        {"VARCHAR into TIMESTAMP", {SQL_VARCHAR}, {SQL_TYPE_TIMESTAMP}, false},
        {"INTEGER into INTERVAL DAY", {SQL_INTEGER}, Interval(2), false},
        {"INTEGER into VARBINARY", {SQL_INTEGER}, {SQL_VARBINARY}, false},
        {"INTEGER into GUID", {SQL_INTEGER}, {SQL_GUID}, false},
    };
    // Declared ahead of the factory lookup and the loop, so it is destroyed after all the metadata
    // made below.
    FerrowTest::TypedDataSingletons singletons;
    Tavro::Support::SqlTypeMetadataFactory& factory =
        *Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance();
    for (const NarrowingCase& narrowing : cases)
    {
        // Built afresh for each row, so no attribute set for one case carries over to the next.
        AutoPtr<SqlTypeMetadata> from = Make(factory, narrowing.m_from);
        AutoPtr<SqlTypeMetadata> to = Make(factory, narrowing.m_to);
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed
        // name tells which row failed, since all share this line.
        EXPECT_EQ(narrowing.m_isNarrowing, ETIndexSeekPlanner::IsNarrowingConversion(*from, *to)) << narrowing.m_name;
    }
}

} // namespace
