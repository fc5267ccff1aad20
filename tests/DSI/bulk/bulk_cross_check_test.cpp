// Bulk converters against the per-value converters of the same cells, cell
// by cell, through the shared cross-check: integers, text copies and
// transcoding, and a value that posts, in both layouts.
#include "bulk_testing.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <string>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::BulkCellSpec;
using FerrowTest::BulkCrossCheck;
using FerrowTest::BulkLayout;
using FerrowTest::BulkSourceValue;
using FerrowTest::ScopedDriverManagerEncoding;

namespace {

// Feeds lists of source values to BulkCrossCheck::Check, which compares the bulk and per-value
// results for a C type and a buffer length. The layout is the test parameter, so both tests run
// once column-wise and once row-wise. Check returns a count that must equal the size of the list,
// so a run that skips cells fails too.
class BulkCrossCheckTest : public ::testing::TestWithParam<BulkLayout>
{
protected:
    BulkCrossCheck m_check;
};

std::vector<BulkSourceValue> Integers()
{
    std::vector<BulkSourceValue> values;
    for (const int32_t value : {0, 1, -1, 127, 128, -129, 255, 256, 32767, -32769, INT32_MAX, INT32_MIN})
    {
        values.push_back(BulkSourceValue::Of(value));
    }
    // Lands at index 3, between -1 and 127, so that a NULL has values on both sides; with the one
    // at the end the list has 14 entries.
    values.insert(values.begin() + 3, BulkSourceValue::Null());
    values.push_back(BulkSourceValue::Null());
    return values;
}

TEST_P(BulkCrossCheckTest, IntegerCellsMatchThePerValueConverters)
{
    const std::vector<BulkSourceValue> values = Integers();
    for (const int16_t cType : {SQL_C_SLONG, SQL_C_STINYINT, SQL_C_USHORT, SQL_C_SBIGINT, SQL_C_DOUBLE, SQL_C_BIT,
                                SQL_C_NUMERIC, SQL_C_INTERVAL_DAY})
    {
        EXPECT_EQ(values.size(), m_check.Check({SQL_INTEGER, cType, 0}, values, GetParam()));
    }
    // "-2147483648" has 11 characters, so 12 bytes is its exact fit as CHAR with the terminator;
    // shorter buffers cut or refuse it.
    for (const int64_t length : {0, 1, 2, 3, 7, 12, 64})
    {
        EXPECT_EQ(values.size(), m_check.Check({SQL_INTEGER, SQL_C_CHAR, length}, values, GetParam()));
        EXPECT_EQ(values.size(), m_check.Check({SQL_INTEGER, SQL_C_WCHAR, length}, values, GetParam()));
    }
}

TEST_P(BulkCrossCheckTest, TextCellsMatchInBothWideEncodings)
{
    std::vector<BulkSourceValue> values;
    // The fourth text is five bytes of UTF-8 but three characters, so lengths counted in bytes and
    // in wide units differ.
    for (const char* text : {"", "a", "Spark SQL", "\xC3\xA9t\xC3\xA9", "a much longer text than any buffer"})
    {
        BulkSourceValue value;
        value.m_bytes = text;
        values.push_back(value);
    }
    values.push_back(BulkSourceValue::Null());
    for (const EncodingType encoding : {ENC_UTF_16LE, ENC_UTF_32LE})
    {
        // Must be in place before Check builds its converters, hence one per pass.
        ScopedDriverManagerEncoding wide(encoding);
        for (const int64_t length : {0, 1, 4, 10, 64})
        {
            EXPECT_EQ(values.size(), m_check.Check({SQL_VARCHAR, SQL_C_CHAR, length}, values, GetParam()));
            EXPECT_EQ(values.size(), m_check.Check({SQL_VARCHAR, SQL_C_WCHAR, length}, values, GetParam()));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, BulkCrossCheckTest,
                         ::testing::Values(BulkLayout::COLUMN_WISE, BulkLayout::ROW_WISE),
                         [](const ::testing::TestParamInfo<BulkLayout>& in_info) {
                             return BulkLayout::COLUMN_WISE == in_info.param ? "ColumnWise" : "RowWise";
                         });

} // namespace
