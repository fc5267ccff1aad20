// The descriptor field rules shared by every descriptor kind: value types of
// the fields, type codes and subcodes, the ODBC 2/3 date-time adaptation,
// string fields into wide buffers, the field names of trace lines.
#include "ODBC/DescriptorHelper.h"
#include "ODBC/DiagManager.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/SQLState.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

#include "ExceptionTesting.h"
#include "odbc_fixture.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using FerrowTest::CountingMessageSource;
using FerrowTest::ODBCTestEnvironment;
using FerrowTest::RaisedKey;
using FerrowTest::W;
using FerrowTest::WideBuffer;

namespace {

// A driver whose own fields are typed by a table of its own.
class DriverTypeUtilities : public SqlDataTypeUtilities
{
public:
    // Counts its calls before answering, so a test can tell a type the helper knows by itself from
    // one it asked the driver for. Fields without a case come back as wide strings.
    AttributeType GetCustomMetadataFieldType(int16_t in_field) const override
    {
        ++m_asked;
        switch (in_field)
        {
        case SQL_DESC_MAXIMUM_SCALE:
            return ATTR_INT16;
        case 20000:
            return ATTR_UINT16;
        case 20001:
            // The cast makes the value 1, which MapToDescFieldType refuses, so looking up field
            // 20001 has to end in an error rather than a type.
            return static_cast<AttributeType>(1); // no descriptor form
        default:
            return ATTR_WSTRING;
        }
    }

    // Mutable because the overridden method is const and still has to count.
    mutable int m_asked = 0;
};

/// The state of the error a call raises, -1 when it raises nothing.
int StateOf(const std::function<void()>& in_call)
{
    // Only ErrorException is turned into a state. Anything else that is thrown passes through and
    // fails the calling test, so -1 means the call returned normally.
    try
    {
        in_call();
    }
    catch (const ErrorException& e)
    {
        return e.GetStateKey();
    }
    return -1;
}

// The helper answers from its own knowledge first and turns to the driver for the rest. One
// utilities object serves both halves, so its call counter ties the checks to their order: zero
// after the first half, nine after the second.
TEST(DescriptorHelperTest, FieldTypesByTableOrByTheDriver)
{
    const struct
    {
        int16_t field;
        DescFieldType type;
    } fixed[] = {
        {SQL_DESC_ARRAY_STATUS_PTR, DESC_FIELD_TYPE_POINTER},  {SQL_DESC_DATA_PTR, DESC_FIELD_TYPE_POINTER},
        {SQL_DESC_BIND_OFFSET_PTR, DESC_FIELD_TYPE_POINTER},   {SQL_DESC_OCTET_LENGTH_PTR, DESC_FIELD_TYPE_POINTER},
        {SQL_DESC_TYPE_NAME, DESC_FIELD_TYPE_STRING},          {SQL_DESC_NAME, DESC_FIELD_TYPE_STRING},
        {SQL_DESC_LOCAL_TYPE_NAME, DESC_FIELD_TYPE_STRING},    {SQL_DESC_BASE_TABLE_NAME, DESC_FIELD_TYPE_STRING},
        {SQL_DESC_CONCISE_TYPE, DESC_FIELD_TYPE_INT16},        {SQL_DESC_COUNT, DESC_FIELD_TYPE_INT16},
        {SQL_DESC_ALLOC_TYPE, DESC_FIELD_TYPE_INT16},          {SQL_DESC_ROWVER, DESC_FIELD_TYPE_INT16},
        {16385, DESC_FIELD_TYPE_INT16},                        {16387, DESC_FIELD_TYPE_INT16},
        {SQL_COLUMN_PRECISION, DESC_FIELD_TYPE_INT32},         {SQL_DESC_CASE_SENSITIVE, DESC_FIELD_TYPE_INT32},
        {SQL_DESC_NUM_PREC_RADIX, DESC_FIELD_TYPE_INT32},      {16386, DESC_FIELD_TYPE_INT32},
        {SQL_COLUMN_LENGTH, DESC_FIELD_TYPE_INT_NATIVE},       {SQL_DESC_DISPLAY_SIZE, DESC_FIELD_TYPE_INT_NATIVE},
        {SQL_DESC_OCTET_LENGTH, DESC_FIELD_TYPE_INT_NATIVE},   {SQL_DESC_ARRAY_SIZE, DESC_FIELD_TYPE_UINT_NATIVE},
        {SQL_DESC_BIND_TYPE, DESC_FIELD_TYPE_UINT_NATIVE},     {SQL_DESC_LENGTH, DESC_FIELD_TYPE_UINT_NATIVE},
    };
    DriverTypeUtilities utilities;
    for (const auto& f : fixed)
    {
        EXPECT_EQ(f.type, DescriptorHelper::GetFieldType(f.field, utilities)) << f.field;
    }
    // The types alone would not prove this. SQL_DESC_NAME, for example, would still come back as a
    // string through the default of the driver's switch if the helper no longer knew it; the
    // counter would show the difference.
    EXPECT_EQ(0, utilities.m_asked);

    // Everything else is the driver's to type: the ODBC 2 count, name and
    // nullable, the scale limits, negative and unknown identifiers.
    EXPECT_EQ(DESC_FIELD_TYPE_INT16, DescriptorHelper::GetFieldType(SQL_DESC_MAXIMUM_SCALE, utilities));
    EXPECT_EQ(DESC_FIELD_TYPE_UINT16, DescriptorHelper::GetFieldType(20000, utilities));
    for (int16_t field : {0, 1, 7, 19, 31, -5, 16388})
    {
        EXPECT_EQ(DESC_FIELD_TYPE_STRING, DescriptorHelper::GetFieldType(field, utilities)) << field;
    }
    // One call for the maximum scale, one for 20000 and seven from the loop make nine, so each
    // lookup asks the driver once. A field added to the loop raises this number.
    EXPECT_EQ(9, utilities.m_asked);
    EXPECT_EQ(DIAG_INVALID_DSCPTR_FIELD_IDENT, StateOf([&] { DescriptorHelper::GetFieldType(20001, utilities); }));
}

TEST(DescriptorHelperTest, AttributeTypesAsFieldTypes)
{
    const struct
    {
        AttributeType attribute;
        DescFieldType field;
    } cases[] = {
        {ATTR_POINTER, DESC_FIELD_TYPE_POINTER},       {ATTR_WSTRING, DESC_FIELD_TYPE_STRING},
        {ATTR_INT32, DESC_FIELD_TYPE_INT32},           {ATTR_UINT32, DESC_FIELD_TYPE_UINT32},
        {ATTR_INT16, DESC_FIELD_TYPE_INT16},           {ATTR_UINT16, DESC_FIELD_TYPE_UINT16},
        {ATTR_INT_NATIVE, DESC_FIELD_TYPE_INT_NATIVE}, {ATTR_UINT_NATIVE, DESC_FIELD_TYPE_UINT_NATIVE},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.field, DescriptorHelper::MapToDescFieldType(c.attribute)) << c.attribute;
    }
    // These values belong to no row of the table above, and the cast lets them past the compiler.
    // They must raise an error instead of falling back to some default field type.
    for (int32_t invalid : {1, 9, -1})
    {
        EXPECT_EQ("InvalidDescFieldIdent",
                  RaisedKey([&] { DescriptorHelper::MapToDescFieldType(static_cast<AttributeType>(invalid)); }))
            << invalid;
    }
}

// Subcodes are valid in closed ranges, 1 to 3 for date-time and 1 to 13 for intervals. The values
// just outside each range must raise an error in the conversions and give false in the predicates.
TEST(DescriptorHelperTest, SubcodesAndConciseTypes)
{
    EXPECT_EQ(SQL_TYPE_DATE, DescriptorHelper::GetConciseTypeForDatetimeSubcode(1));
    EXPECT_EQ(SQL_TYPE_TIME, DescriptorHelper::GetConciseTypeForDatetimeSubcode(2));
    EXPECT_EQ(SQL_TYPE_TIMESTAMP, DescriptorHelper::GetConciseTypeForDatetimeSubcode(3));
    for (int16_t subcode : {0, 4, -1})
    {
        // RaisedKey compares the message key and StateOf below the diagnostic state. Both are
        // checked because one error carries the two separately.
        EXPECT_EQ("InvalidDatetimeSubcodeIdent",
                  RaisedKey([&] { DescriptorHelper::GetConciseTypeForDatetimeSubcode(subcode); }));
    }
    EXPECT_EQ(DIAG_INCONSISTENT_DSCPTR_INFO, StateOf([] { DescriptorHelper::GetConciseTypeForDatetimeSubcode(0); }));

    // An interval's concise type is 100 plus its subcode: 5 gives 105, SQL_INTERVAL_MINUTE, and
    // 105 gives back 5 with SQL_INTERVAL as its verbose type. The round trip keeps the three
    // conversions consistent with each other.
    for (int16_t subcode = 1; subcode <= 13; ++subcode)
    {
        const int16_t concise = DescriptorHelper::GetConciseTypeForIntervalSubcode(subcode);
        EXPECT_EQ(100 + subcode, concise);
        // And back again.
        EXPECT_EQ(subcode, DescriptorHelper::GetIntervalCodeFromConciseType(concise));
        EXPECT_EQ(SQL_INTERVAL, DescriptorHelper::GetDescTypeFromConciseType(concise));
    }
    // Ties the arithmetic of the loop to the ODBC constant at its upper end, 100 + 13 = 113.
    EXPECT_EQ(SQL_INTERVAL_MINUTE_TO_SECOND, DescriptorHelper::GetConciseTypeForIntervalSubcode(13));
    for (int16_t subcode : {0, 14})
    {
        EXPECT_EQ("InvalidIntevalSubcodeIdent",
                  RaisedKey([&] { DescriptorHelper::GetConciseTypeForIntervalSubcode(subcode); }));
    }
    EXPECT_EQ(DIAG_INCONSISTENT_DSCPTR_INFO, StateOf([] { DescriptorHelper::GetConciseTypeForIntervalSubcode(14); }));

    // Zero lies outside both ranges. It is also the subcode given for types without one, so it
    // must not pass as a valid code.
    EXPECT_TRUE(DescriptorHelper::IsDatetimeCode(3));
    EXPECT_FALSE(DescriptorHelper::IsDatetimeCode(4));
    EXPECT_FALSE(DescriptorHelper::IsDatetimeCode(0));
    EXPECT_TRUE(DescriptorHelper::IsIntervalCode(13));
    EXPECT_FALSE(DescriptorHelper::IsIntervalCode(14));
    EXPECT_FALSE(DescriptorHelper::IsIntervalCode(0));
}

// Splits a concise type into the verbose type and subcode that a descriptor keeps beside it.
// GetIntervalCodeFromConciseType answers for date-time types as well as intervals, and gives 0 for
// types that have no subcode.
TEST(DescriptorHelperTest, VerboseTypesAndSubcodesOfConciseTypes)
{
    // SQL_TIME and SQL_INTERVAL share the value 10, and SQL_DATE and SQL_DATETIME share 9. As a
    // concise type, 10 is read as the ODBC 2 time and so becomes SQL_DATETIME with the time
    // subcode. The rows 100 and 114 sit just outside the interval types 101 to 113 and must come
    // back unchanged.
    const struct
    {
        int16_t concise;
        int16_t verbose;
        int16_t subcode;
    } cases[] = {
        {SQL_DATE, SQL_DATETIME, SQL_CODE_DATE},
        {SQL_TYPE_DATE, SQL_DATETIME, SQL_CODE_DATE},
        {SQL_TIME, SQL_DATETIME, SQL_CODE_TIME},
        {SQL_TYPE_TIME, SQL_DATETIME, SQL_CODE_TIME},
        {SQL_TIMESTAMP, SQL_DATETIME, SQL_CODE_TIMESTAMP},
        {SQL_TYPE_TIMESTAMP, SQL_DATETIME, SQL_CODE_TIMESTAMP},
        {SQL_INTERVAL_MINUTE, SQL_INTERVAL, 5},
        {SQL_INTEGER, SQL_INTEGER, 0},
        {SQL_WVARCHAR, SQL_WVARCHAR, 0},
        {100, 100, 0},
        {114, 114, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.verbose, DescriptorHelper::GetDescTypeFromConciseType(c.concise)) << c.concise;
        EXPECT_EQ(c.subcode, DescriptorHelper::GetIntervalCodeFromConciseType(c.concise)) << c.concise;
    }
}

// ODBC 2 and ODBC 3 number the date-time types differently. The timestamp 93 becomes 11 for
// version 2, and 11 becomes 93 for versions 3 and 380. A type already in the form of the requested
// version stays as it is, and so do types that are not date-time, intervals included.
TEST(DescriptorHelperTest, DatetimeTypesAsEachVersionKnowsThem)
{
    const struct
    {
        int16_t type;
        uint32_t version;
        int16_t adapted;
    } cases[] = {
        {SQL_TYPE_TIMESTAMP, 2, SQL_TIMESTAMP}, {SQL_TYPE_DATE, 2, SQL_DATE},
        {SQL_TYPE_TIME, 2, SQL_TIME},           {SQL_TIMESTAMP, 2, SQL_TIMESTAMP},
        {SQL_TIMESTAMP, 3, SQL_TYPE_TIMESTAMP}, {SQL_TIMESTAMP, 380, SQL_TYPE_TIMESTAMP},
        {SQL_DATE, 3, SQL_TYPE_DATE},           {SQL_TIME, 380, SQL_TYPE_TIME},
        {SQL_TYPE_TIMESTAMP, 3, SQL_TYPE_TIMESTAMP},
        {SQL_INTEGER, 2, SQL_INTEGER},          {SQL_INTERVAL_DAY, 2, SQL_INTERVAL_DAY},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.adapted, DescriptorHelper::AdaptConciseTypeWithOdbcVersion(c.type, c.version))
            << c.type << " for " << c.version;
    }
    // Accepted versions are matched by value, not by range: 4 is refused although it lies between
    // 3 and 380. The type passed is a valid one, SQL_TYPE_TIMESTAMP, so the error can come only
    // from the version.
    for (uint32_t version : {1u, 4u, 0u})
    {
        EXPECT_EQ("GenErr1", RaisedKey([&] { DescriptorHelper::AdaptConciseTypeWithOdbcVersion(93, version); }));
    }
    EXPECT_EQ(DIAG_GENERAL_ERROR, StateOf([] { DescriptorHelper::AdaptConciseTypeWithOdbcVersion(93, 1); }));
}

TEST(DescriptorHelperTest, StringFields)
{
    // The expected set is written out in full, so a new string field has to be added here and to
    // the count below.
    const std::vector<int16_t> strings = {SQL_DESC_TYPE_NAME,       SQL_DESC_TABLE_NAME,       SQL_DESC_SCHEMA_NAME,
                                          SQL_DESC_CATALOG_NAME,    SQL_DESC_LABEL,            SQL_DESC_BASE_COLUMN_NAME,
                                          SQL_DESC_BASE_TABLE_NAME, SQL_DESC_LITERAL_PREFIX,   SQL_DESC_LITERAL_SUFFIX,
                                          SQL_DESC_LOCAL_TYPE_NAME, SQL_DESC_NAME};
    int found = 0;
    // Asking for every identifier in the range also catches a field wrongly taken for a string,
    // which a check of the listed ones alone would miss.
    for (int32_t field = -100; field <= 20000; ++field)
    {
        const bool isString = DescriptorHelper::IsStringField(static_cast<int16_t>(field));
        found += isString ? 1 : 0;
        EXPECT_EQ(std::find(strings.begin(), strings.end(), field) != strings.end(), isString) << field;
    }
    // Equals the length of the list. If two of its constants had the same value, the comparisons
    // in the loop would still pass, but fewer than 11 fields would be found.
    EXPECT_EQ(11, found);
    // The ODBC 2 column name has identifier 1, not the 1011 of SQL_DESC_NAME. It is no string
    // field here; in the type lookup above it counts as a string only because the driver says so.
    EXPECT_FALSE(DescriptorHelper::IsStringField(SQL_COLUMN_NAME));
}

TEST(DescriptorHelperTest, StringDataIntoTheApplicationsWideBuffer)
{
    CountingMessageSource source;
    DiagManager diagnostics(source, tavro_wstring(), tavro_wstring());
    // The width of a wide character depends on the test environment, so byte lengths are computed
    // from it instead of being written as fixed numbers.
    const int unit = ODBCTestEnvironment::CodeUnitBytes();

    // Fits, lengths in characters.
    WideBuffer fits(8);
    // Starts at a value no string length can have, so a call that leaves it untouched is noticed.
    int32_t length = -1;
    // The last argument chooses the unit of both lengths, the capacity passed in and the length
    // handed back: true for characters, false for bytes.
    DescriptorHelper::ExtractStringData(&diagnostics, W("col_1"), 8, fits.Data(), &length, true);
    EXPECT_EQ("col_1", fits.Text());
    EXPECT_EQ(5, length);
    // Has to be checked before the next extraction, which posts its warning to the same
    // diagnostics.
    EXPECT_FALSE(diagnostics.HasWarning());

    // Cut, lengths in bytes: the full length comes back and 01004 is posted.
    WideBuffer cut(8);
    // Four units of capacity hold three characters and the terminator, hence "cus". The buffer
    // itself has room for eight, so it is the length passed in that cuts the text. The length
    // returned is that of the whole text without terminator, 13 characters times the unit.
    DescriptorHelper::ExtractStringData(&diagnostics, W("customer_name"), 4 * unit, cut.Data(), &length, false);
    EXPECT_EQ("cus", cut.Text());
    EXPECT_EQ(13 * unit, length);
    EXPECT_TRUE(diagnostics.HasRecordWithODBC3xState(SQLState("01004")));

    // Only the length asked for.
    DescriptorHelper::ExtractStringData(nullptr, W("abc"), 0, nullptr, &length, true);
    EXPECT_EQ(3, length);
}

TEST(DescriptorHelperTest, FieldNamesOfTraceLines)
{
    const struct
    {
        int16_t field;
        const char* name;
    } names[] = {
        {3, "SQL_COLUMN_LENGTH"},
        {4, "SQL_COLUMN_PRECISION"},
        {5, "SQL_COLUMN_SCALE"},
        {1099, "SQL_DESC_ALLOC_TYPE"},
        {20, "SQL_DESC_ARRAY_SIZE"},
        {21, "SQL_DESC_ARRAY_STATUS_PTR"},
        {11, "SQL_DESC_AUTO_UNIQUE_VALUE"},
        {22, "SQL_DESC_BASE_COLUMN_NAME"},
        {23, "SQL_DESC_BASE_TABLE_NAME"},
        {24, "SQL_DESC_BIND_OFFSET_PTR"},
        {25, "SQL_DESC_BIND_TYPE"},
        {12, "SQL_DESC_CASE_SENSITIVE"},
        {17, "SQL_DESC_CATALOG_NAME"},
        {2, "SQL_DESC_CONCISE_TYPE"},
        {1001, "SQL_DESC_COUNT"},
        {1010, "SQL_DESC_DATA_PTR"},
        {16385, "SQL_DESC_DATA_SOURCE_TYPE"},
        {1007, "SQL_DESC_DATETIME_INTERVAL_CODE"},
        {26, "SQL_DESC_DATETIME_INTERVAL_PRECISION"},
        {6, "SQL_DESC_DISPLAY_SIZE"},
        {9, "SQL_DESC_FIXED_PREC_SCALE"},
        {1009, "SQL_DESC_INDICATOR_PTR"},
        {18, "SQL_DESC_LABEL"},
        {1003, "SQL_DESC_LENGTH"},
        {27, "SQL_DESC_LITERAL_PREFIX"},
        {28, "SQL_DESC_LITERAL_SUFFIX"},
        {29, "SQL_DESC_LOCAL_TYPE_NAME"},
        {30, "SQL_DESC_MAXIMUM_SCALE"},
        {31, "SQL_DESC_MINIMUM_SCALE"},
        {1011, "SQL_DESC_NAME"},
        {1008, "SQL_DESC_NULLABLE"},
        {32, "SQL_DESC_NUM_PREC_RADIX"},
        {1013, "SQL_DESC_OCTET_LENGTH"},
        {1004, "SQL_DESC_OCTET_LENGTH_PTR"},
        {33, "SQL_DESC_PARAMETER_TYPE"},
        {1005, "SQL_DESC_PRECISION"},
        {34, "SQL_DESC_ROWS_PROCESSED_PTR"},
        {35, "SQL_DESC_ROWVER"},
        {1006, "SQL_DESC_SCALE"},
        {16, "SQL_DESC_SCHEMA_NAME"},
        {13, "SQL_DESC_SEARCHABLE"},
        {15, "SQL_DESC_TABLE_NAME"},
        {1002, "SQL_DESC_TYPE"},
        {14, "SQL_DESC_TYPE_NAME"},
        {1012, "SQL_DESC_UNNAMED"},
        {8, "SQL_DESC_UNSIGNED"},
        {10, "SQL_DESC_UPDATABLE"},
    };
    // The table has 47 rows with distinct identifiers. Together with the lookups below, this count
    // proves that no identifier outside the table has a name, so a new name needs both a row and a
    // higher count.
    int named = 0;
    // The counter is wider than the field because an int16_t could never exceed 32767, and the
    // loop would not end.
    for (int32_t field = -32768; field <= 32767; ++field)
    {
        const char* name = DescriptorHelper::GetFieldName(static_cast<int16_t>(field));
        named += (nullptr != name) ? 1 : 0;
    }
    EXPECT_EQ(47, named);
    for (const auto& n : names)
    {
        const char* name = DescriptorHelper::GetFieldName(n.field);
        ASSERT_NE(nullptr, name) << n.field;
        EXPECT_STREQ(n.name, name);
    }
    // The driver's encoding and version fields, the ODBC 2 count, name and
    // nullable have no name.
    for (int16_t field : {16386, 16387, 0, 1, 7})
    {
        EXPECT_EQ(nullptr, DescriptorHelper::GetFieldName(field)) << field;
    }
}

} // namespace
