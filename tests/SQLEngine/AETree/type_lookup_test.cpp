// The engine's result-type tables: every cell against the golden file that
// was reviewed against the rules, the lookups around the tables, and the
// cells the rules single out.
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"

#include "engine_testing.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace Tavro::SQLEngine;
using FerrowTest::Parameters;
using FerrowTest::Raised;

namespace {

// Marks a refused pair in the tables of expected results. The golden file has to use the same
// number, because its result field is compared directly with what Entry returns.
constexpr int16_t INVALID = -999;

// The result, or INVALID when the pair raises the incompatible-operands error.
int16_t Entry(AELookupTableCode in_code, int16_t in_left, int16_t in_right, bool in_leftUnsigned = false,
              bool in_rightUnsigned = false)
{
    // Only the SQL error is turned into INVALID. Any other exception leaves the function and fails
    // the test that called it.
    try
    {
        return AESqlTypesLookupTable::GetEntry(in_code, in_left, in_leftUnsigned, in_right, in_rightUnsigned);
    }
    catch (const SESqlErrorException& e)
    {
        // Without this check, a different SQL error, such as the one for an unsupported type,
        // would pass as an ordinary refused pair.
        EXPECT_EQ("IncompatibleBinaryOperandTypes", e.GetMessageKeyOrText().GetAsUTF8());
        return INVALID;
    }
}

// A plain split at commas, with no support for quoted fields. Empty fields in the middle are kept,
// but one after a trailing comma is lost: "a,b," gives two fields.
std::vector<std::string> Fields(const std::string& in_line)
{
    std::vector<std::string> fields;
    std::stringstream stream(in_line);
    for (std::string field; std::getline(stream, field, ',');)
    {
        fields.push_back(field);
    }
    return fields;
}

} // namespace

TEST(TypeLookupTest, EveryCellIsTheGoldenFilesCell)
{
    // Maps the table name in a line's first field to the operation codes that read that table. The
    // set-operation table serves three codes, so each of its cells is checked three times.
    const std::map<std::string, std::vector<AELookupTableCode>> codes = {
        {"s_binaryPlusTableHybrid", {AE_LTC_ADD}},
        {"s_binaryMinusTableHybrid", {AE_LTC_SUBTRACT}},
        {"s_divisionTable", {AE_LTC_DIVIDE}},
        {"s_multiplicationTableHybrid", {AE_LTC_MULTIPLY}},
        {"s_booleanExprCoercionTableQEN", {AE_LTC_BOOLEAN}},
        {"s_setOprTable", {AE_LTC_UNION, AE_LTC_EXCEPT, AE_LTC_INTERSECT}}};
    std::ifstream golden(FERROW_SQL_TYPE_TABLES_CSV);
    ASSERT_TRUE(golden.is_open());
    std::string line;
    // Reads the first line and drops it, so that it is not parsed as a cell.
    std::getline(golden, line);
    std::map<std::string, size_t> cells;
    while (std::getline(golden, line))
    {
        const std::vector<std::string> field = Fields(line);
        // The check must come before the fields are indexed below. It also stops at a blank or
        // cut-off line, which would give fewer than seven.
        ASSERT_EQ(7u, field.size()) << line;
        ++cells[field[0]];
        // An unknown table name makes at() throw, so a new table in the file cannot go unnoticed.
        for (const AELookupTableCode code : codes.at(field[0]))
        {
            // Field 2 is the left type, field 4 the right type and field 6 the expected result;
            // the others are not read. The test stops at the first wrong cell and prints its line.
            ASSERT_EQ(std::stoi(field[6]), Entry(code, int16_t(std::stoi(field[2])), int16_t(std::stoi(field[4]))))
                << line;
        }
    }
    EXPECT_EQ(6u, cells.size());
    for (const auto& [table, count] : cells)
    {
        // There are 36 type slots, so a full table has 36 * 36 = 1296 cells. Without the count, a
        // shortened golden file would still pass.
        EXPECT_EQ(36u * 36u, count) << table;
    }
}

TEST(TypeLookupTest, CellsTheRulesSingleOut)
{
    // One lookup with both operands signed. The order of m_left and m_right matters, as the tables
    // are not symmetric.
    struct Case
    {
        AELookupTableCode m_code;
        int16_t m_left;
        int16_t m_right;
        int16_t m_result;
    };
    // Several rows come in pairs that differ only in operand order. DECIMAL plus VARCHAR gives
    // DECIMAL, for example, while VARCHAR plus DECIMAL is refused.
    const Case cases[] = {
        // Concatenation takes the left operand's length class.
        {AE_LTC_ADD, SQL_VARCHAR, SQL_CHAR, SQL_VARCHAR},
        {AE_LTC_ADD, SQL_CHAR, SQL_VARCHAR, SQL_CHAR},
        {AE_LTC_ADD, SQL_CHAR, SQL_WVARCHAR, SQL_WCHAR},
        // Integer arithmetic yields DOUBLE.
        {AE_LTC_ADD, SQL_INTEGER, SQL_INTEGER, SQL_DOUBLE},
        {AE_LTC_ADD, SQL_TINYINT, SQL_TINYINT, SQL_DOUBLE},
        {AE_LTC_ADD, SQL_TYPE_DATE, SQL_INTERVAL_DAY, SQL_TYPE_DATE},
        {AE_LTC_ADD, SQL_INTERVAL_DAY, SQL_TYPE_DATE, INVALID},
        {AE_LTC_ADD, SQL_INTERVAL_DAY, SQL_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP},
        {AE_LTC_ADD, SQL_INTERVAL_SECOND, SQL_INTERVAL_MINUTE, SQL_INTERVAL_HOUR_TO_SECOND},
        {AE_LTC_ADD, SQL_INTERVAL_MINUTE, SQL_INTERVAL_SECOND, SQL_INTERVAL_MINUTE_TO_SECOND},
        {AE_LTC_ADD, SQL_DECIMAL, SQL_VARCHAR, SQL_DECIMAL},
        {AE_LTC_ADD, SQL_VARCHAR, SQL_DECIMAL, INVALID},
        {AE_LTC_SUBTRACT, SQL_TYPE_TIMESTAMP, SQL_TYPE_DATE, SQL_DOUBLE},
        {AE_LTC_SUBTRACT, SQL_VARCHAR, SQL_TYPE_TIMESTAMP, SQL_INTEGER},
        {AE_LTC_SUBTRACT, SQL_INTEGER, SQL_TYPE_DATE, INVALID},
        {AE_LTC_MULTIPLY, SQL_INTEGER, SQL_INTERVAL_DAY, SQL_INTERVAL_DAY},
        {AE_LTC_DIVIDE, SQL_INTEGER, SQL_INTERVAL_DAY, INVALID},
        {AE_LTC_DIVIDE, SQL_DOUBLE, SQL_BIT, INVALID},
        {AE_LTC_DIVIDE, SQL_BIT, SQL_DOUBLE, SQL_DOUBLE},
        {AE_LTC_BOOLEAN, SQL_INTEGER, SQL_VARCHAR, SQL_INTEGER},
        {AE_LTC_BOOLEAN, SQL_INTEGER, SQL_LONGVARCHAR, SQL_LONGVARCHAR},
        {AE_LTC_BOOLEAN, SQL_FLOAT, SQL_TYPE_TIMESTAMP, INVALID},
        {AE_LTC_BOOLEAN, SQL_DOUBLE, SQL_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP},
        {AE_LTC_BOOLEAN, SQL_VARBINARY, SQL_VARBINARY, INVALID},
        {AE_LTC_BOOLEAN, SQL_DOUBLE, SQL_FLOAT, SQL_FLOAT},
        {AE_LTC_UNION, SQL_CHAR, SQL_CHAR, SQL_VARCHAR},
        {AE_LTC_EXCEPT, SQL_INTEGER, SQL_BIT, SQL_INTEGER},
        {AE_LTC_INTERSECT, SQL_BIT, SQL_INTEGER, INVALID},
        {AE_LTC_UNION, SQL_TYPE_TIMESTAMP, SQL_TYPE_DATE, SQL_TYPE_TIMESTAMP},
        {AE_LTC_UNION, SQL_TYPE_DATE, SQL_TYPE_TIME, INVALID},
        // The ODBC 2 date-time codes are their ODBC 3 types.
        {AE_LTC_ADD, SQL_DATE, SQL_INTEGER, SQL_TYPE_DATE},
    };
    for (const Case& c : cases)
    {
        // The code and both types are printed on failure, because the loop gives every row the
        // same source line.
        EXPECT_EQ(c.m_result, Entry(c.m_code, c.m_left, c.m_right)) << c.m_code << ": " << c.m_left << ", " << c.m_right;
    }
}

// REAL is single precision: a comparison with any other numeric type is made
// in DOUBLE, or it would find 16777217 equal to 16777216.
TEST(TypeLookupTest, RealIsComparedWithOtherNumbersAsDouble)
{
    // A REAL has a 24-bit significand, so 2^24 + 1 = 16777217 has no exact REAL value and rounds
    // to 16777216. A DOUBLE holds both numbers exactly.
    for (const int16_t other : {SQL_BIT, SQL_TINYINT, SQL_SMALLINT, SQL_INTEGER, SQL_BIGINT, SQL_NUMERIC, SQL_DECIMAL,
                                SQL_DOUBLE})
    {
        // Both operand orders are checked, since each is a separate cell of the table.
        EXPECT_EQ(SQL_DOUBLE, Entry(AE_LTC_BOOLEAN, SQL_REAL, other)) << other;
        EXPECT_EQ(SQL_DOUBLE, Entry(AE_LTC_BOOLEAN, other, SQL_REAL)) << other;
    }
    // FLOAT is the exception among the numeric types: the result stays FLOAT, which in ODBC is a
    // double-precision type as well, so no precision is lost.
    EXPECT_EQ(SQL_FLOAT, Entry(AE_LTC_BOOLEAN, SQL_FLOAT, SQL_REAL));
    EXPECT_EQ(SQL_FLOAT, Entry(AE_LTC_BOOLEAN, SQL_REAL, SQL_FLOAT));
    // Two REAL operands need no widening, and a character operand on the left takes the REAL type
    // of the other side.
    EXPECT_EQ(SQL_REAL, Entry(AE_LTC_BOOLEAN, SQL_REAL, SQL_REAL));
    EXPECT_EQ(SQL_REAL, Entry(AE_LTC_BOOLEAN, SQL_VARCHAR, SQL_REAL));
    EXPECT_EQ(INVALID, Entry(AE_LTC_BOOLEAN, SQL_TYPE_TIMESTAMP, SQL_REAL));
}

TEST(TypeLookupTest, TheOneUnsignedOperandIsWidenedFirst)
{
    // Looked up as DECIMAL plus INTEGER.
    EXPECT_EQ(SQL_DECIMAL, Entry(AE_LTC_ADD, SQL_BIGINT, SQL_INTEGER, true, false));
    EXPECT_EQ(SQL_DECIMAL, Entry(AE_LTC_ADD, SQL_INTEGER, SQL_BIGINT, false, true));
    // When both operands are unsigned neither is widened, so this is the plain BIGINT cell.
    EXPECT_EQ(SQL_DOUBLE, Entry(AE_LTC_ADD, SQL_BIGINT, SQL_BIGINT, true, true));
    // UNION of an unsigned SMALLINT with a SMALLINT is an INTEGER column.
    EXPECT_EQ(SQL_INTEGER, Entry(AE_LTC_UNION, SQL_SMALLINT, SQL_SMALLINT, true, false));
    EXPECT_EQ(SQL_SMALLINT, Entry(AE_LTC_UNION, SQL_SMALLINT, SQL_SMALLINT, true, true));
    // The widened type is the one the error names.
    const auto refused = Raised([] { AESqlTypesLookupTable::GetEntry(AE_LTC_UNION, SQL_BIT, false, SQL_TINYINT, true); });
    ASSERT_TRUE(refused);
    // The parameters are the left type, the right type and the text of the operation, in that
    // order.
    EXPECT_EQ("SQL_BIT|SQL_SMALLINT|union", Parameters(*refused));
}

TEST(TypeLookupTest, SlotsCodesAndTexts)
{
    // The older and the newer date code share one slot, so the tables need no rows of their own
    // for the older one.
    EXPECT_EQ(20, AESqlTypesLookupTable::GetIndexForType(SQL_DATE));
    EXPECT_EQ(20, AESqlTypesLookupTable::GetIndexForType(SQL_TYPE_DATE));
    EXPECT_EQ(0, AESqlTypesLookupTable::GetIndexForType(SQL_CHAR));
    // CHAR has slot 0 and GUID slot 35, the two ends of the 36 slots.
    EXPECT_EQ(35, AESqlTypesLookupTable::GetIndexForType(SQL_GUID));
    // A type without a slot must raise and not return an index, because any number returned could
    // be used to read a table cell.
    for (const int16_t unsupported : {int16_t(0), int16_t(-12), int16_t(114), int16_t(-999)})
    {
        const auto refused = Raised([&] { AESqlTypesLookupTable::GetIndexForType(unsupported); });
        ASSERT_TRUE(refused) << unsupported;
        EXPECT_EQ("InvalidSqlDataType", refused->GetMessageKeyOrText().GetAsUTF8());
        EXPECT_EQ(3u, refused->GetMessageParams().size());
    }
    // An unsupported type is refused before the code is looked at.
    const auto type = Raised([] { AESqlTypesLookupTable::GetEntry(AELookupTableCode(8), 0, false, SQL_CHAR, false); });
    ASSERT_TRUE(type);
    EXPECT_EQ("InvalidSqlDataType", type->GetMessageKeyOrText().GetAsUTF8());
    // With two supported types the bad code is the only thing left to refuse, and it raises an
    // argument error instead of a SQL error.
    EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidArgumentException>(
        [] { AESqlTypesLookupTable::GetEntry(AELookupTableCode(8), SQL_CHAR, false, SQL_CHAR, false); }));

    // The reverse order, a date plus an interval, is allowed. The message therefore has to keep
    // the operands in the order they were given.
    const auto incompatible =
        Raised([] { AESqlTypesLookupTable::GetEntry(AE_LTC_ADD, SQL_INTERVAL_DAY, false, SQL_TYPE_DATE, false); });
    ASSERT_TRUE(incompatible);
    EXPECT_EQ("SQL_INTERVAL_DAY|SQL_TYPE_DATE|binary plus", Parameters(*incompatible));
    const auto divide = Raised([] { AESqlTypesLookupTable::GetEntry(AE_LTC_DIVIDE, SQL_DOUBLE, false, SQL_BIT, false); });
    ASSERT_TRUE(divide);
    EXPECT_EQ("SQL_DOUBLE|SQL_BIT|divide", Parameters(*divide));

    // Indexed by the numeric value of the code, so the order here must follow the enumeration. The
    // same holds for the operator list below.
    const std::vector<std::string> texts = {"binary plus", "binary minus", "divide", "multiply",
                                            "boolean operation", "union", "except", "intersect"};
    const std::vector<int> operators = {SE_OP_ADD, SE_OP_SUBTRACT, SE_OP_DIVIDE, SE_OP_MULTIPLY, -1,
                                        SE_OP_UNION, SE_OP_EXCEPT, SE_OP_INTERSECT};
    for (int code = 0; code < 8; ++code)
    {
        EXPECT_EQ(texts[code], AESqlTypesLookupTable::GetStringForLUTCode(AELookupTableCode(code)).GetAsUTF8());
        // The boolean code covers comparisons in general and has no single operator, so its entry
        // in the list is never compared.
        if (AE_LTC_BOOLEAN == code)
        {
            continue;
        }
        EXPECT_EQ(operators[code], AESqlTypesLookupTable::LUTCodeToOperatorID(AELookupTableCode(code))) << code;
    }
    // Divide and multiply are lookup codes 2 and 3, but their operator numbers are 3 and 2. A
    // plain cast from one to the other would swap them.
    EXPECT_EQ(3, AESqlTypesLookupTable::LUTCodeToOperatorID(AE_LTC_DIVIDE));
    EXPECT_EQ(2, AESqlTypesLookupTable::LUTCodeToOperatorID(AE_LTC_MULTIPLY));
    // 4 is the boolean code, which is valid but has no operator; 8 and -1 lie just outside the two
    // ends of the range.
    for (const int code : {4, 8, -1})
    {
        EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidArgumentException>(
            [&] { AESqlTypesLookupTable::LUTCodeToOperatorID(AELookupTableCode(code)); }))
            << code;
    }
    // The text lookup accepts all eight codes, the boolean one included, and refuses the first
    // value after them.
    EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidArgumentException>(
        [] { AESqlTypesLookupTable::GetStringForLUTCode(AELookupTableCode(8)); }));
}
