// The server's typing of arithmetic, SUM, AVG and the common type of CASE,
// COALESCE and UNION, one table of cases each, through the coercion handler
// the engine asks.
#include "driver/DataEngine/DruneCoercionHandler.h"
#include "driver/DataEngine/DruneSparkTypeRules.h"

#include "typed_data_singletons.h"

#include "SQLEngine/SEFunctionNames.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <string>

using namespace Tavro::Drune;
using Tavro::Support::AutoPtr;
using Tavro::Support::SqlTypeMetadata;

namespace {

// "BIGINT", "DECIMAL(21,2)", "DOUBLE", "STRING" ... or "none".
std::string Text(const SparkType& in_type)
{
    // Turns a type into the spelling used in the expected values, so that one string comparison
    // covers kind, integer width, precision and scale together. There is no default case, which
    // lets compilers warn when a new kind is not handled.
    switch (in_type.m_kind)
    {
    case SparkType::NONE:
        return "none";
    case SparkType::BOOLEAN:
        return "BOOLEAN";
    case SparkType::INTEGRAL:
        switch (in_type.m_integralType)
        {
        case SQL_TINYINT:
            return "TINYINT";
        case SQL_SMALLINT:
            return "SMALLINT";
        case SQL_INTEGER:
            return "INT";
        // Also catches any integral code not listed above, so a wrong code would read as BIGINT.
        default:
            return "BIGINT";
        }
    case SparkType::FLOAT:
        return "FLOAT";
    case SparkType::DOUBLE:
        return "DOUBLE";
    case SparkType::DECIMAL:
        return "DECIMAL(" + std::to_string(in_type.m_precision) + "," + std::to_string(in_type.m_scale) + ")";
    case SparkType::STRING:
        return "STRING";
    case SparkType::DATE:
        return "DATE";
    case SparkType::TIMESTAMP:
        return "TIMESTAMP";
    case SparkType::BINARY:
        return "BINARY";
    }
    // Reached only when the kind is none of the listed values; no expected value matches it.
    return "?";
}

// These constants are named as Text spells them, so a table row and its failure message read
// alike.
const SparkType BIGINT = SparkType::Integral(SQL_BIGINT);
const SparkType INT = SparkType::Integral(SQL_INTEGER);
const SparkType SMALLINT = SparkType::Integral(SQL_SMALLINT);
const SparkType FLOAT = SparkType::Of(SparkType::FLOAT);
const SparkType DOUBLE = SparkType::Of(SparkType::DOUBLE);
const SparkType STRING = SparkType::Of(SparkType::STRING);
const SparkType DATE = SparkType::Of(SparkType::DATE);
const SparkType TIMESTAMP = SparkType::Of(SparkType::TIMESTAMP);
const SparkType BOOLEAN = SparkType::Of(SparkType::BOOLEAN);

// The factory is reached through a singleton, and the test that calls this helper creates
// TypedDataSingletons first. Keep that order in new tests.
AutoPtr<SqlTypeMetadata> Metadata(int16_t in_sqlType)
{
    return Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
        ->CreateNewSqlTypeMetadata(in_sqlType, false, Tavro::Support::TDW_BUFFER_OWNED);
}

} // namespace

TEST(SparkTypeRulesTest, ArithmeticKeepsIntegersExactAndTypesDecimalsAsTheServer)
{
    struct Case
    {
        SparkArithmetic m_operation;
        SparkType m_left;
        SparkType m_right;
        const char* m_expected;
    };
    // DECIMAL(10,2) has 8 whole digits. Adding an INT, which needs 10, gives 10 + 1 for the carry
    // + 2 places = (13,2). Times (5,3): 10 + 5 + 1 = 16 digits, 2 + 3 = 5 places. Divided by
    // (5,3): 2 + 5 + 1 = 8 places and 8 + 3 + 8 = 19 digits. The remainder keeps the fewer whole
    // digits, 2, and the larger scale, 3: (5,3).
    const Case cases[] = {
        {SparkArithmetic::MULTIPLY, BIGINT, SMALLINT, "BIGINT"},
        {SparkArithmetic::ADD, INT, SMALLINT, "INT"},
        // The wider operand's type, however narrow: Spark wraps within it.
        {SparkArithmetic::SUBTRACT, SMALLINT, SparkType::Integral(SQL_TINYINT), "SMALLINT"},
        {SparkArithmetic::MULTIPLY, SMALLINT, SMALLINT, "SMALLINT"},
        {SparkArithmetic::ADD, SparkType::Integral(SQL_TINYINT), SparkType::Integral(SQL_TINYINT), "TINYINT"},
        {SparkArithmetic::ADD, SparkType::Integral(SQL_TINYINT), INT, "INT"},
        {SparkArithmetic::REMAINDER, BIGINT, INT, "BIGINT"},
        // `/` of numbers other than DECIMALs is a DOUBLE.
        {SparkArithmetic::DIVIDE, BIGINT, INT, "DOUBLE"},
        {SparkArithmetic::ADD, INT, FLOAT, "FLOAT"},
        {SparkArithmetic::ADD, FLOAT, DOUBLE, "DOUBLE"},
        {SparkArithmetic::MULTIPLY, SparkType::Decimal(10, 2), DOUBLE, "DOUBLE"},
        // An integer beside a DECIMAL is the DECIMAL that holds it.
        {SparkArithmetic::ADD, SparkType::Decimal(10, 2), INT, "DECIMAL(13,2)"},
        {SparkArithmetic::MULTIPLY, SparkType::Decimal(10, 2), SparkType::Decimal(5, 3), "DECIMAL(16,5)"},
        {SparkArithmetic::DIVIDE, SparkType::Decimal(10, 2), SparkType::Decimal(5, 3), "DECIMAL(19,8)"},
        {SparkArithmetic::REMAINDER, SparkType::Decimal(10, 2), SparkType::Decimal(5, 3), "DECIMAL(5,3)"},
        // Beyond 38 digits the fraction gives way, down to 6 places.
        {SparkArithmetic::MULTIPLY, SparkType::Decimal(38, 10), SparkType::Decimal(38, 10), "DECIMAL(38,6)"},
        {SparkArithmetic::ADD, SparkType::Decimal(38, 2), BIGINT, "DECIMAL(38,2)"},
        // Text is read as a DOUBLE.
        {SparkArithmetic::ADD, STRING, INT, "DOUBLE"},
        {SparkArithmetic::MULTIPLY, SparkType::Decimal(10, 2), STRING, "DOUBLE"},
        // Not numbers: the engine's rules.
        {SparkArithmetic::ADD, TIMESTAMP, INT, "none"},
        {SparkArithmetic::ADD, BOOLEAN, INT, "none"},
    };
    // For the cap at 38, (38,10) times (38,10) would be (77,20). Its 57 whole digits leave no room
    // for a fraction, so the scale drops from 20 to the floor of 6. In (38,2) plus BIGINT the
    // scale is already below 6 and stays at 2.
    for (const Case& entry : cases)
    {
        // One side is a std::string, so the characters are compared and not the pointers. All
        // cases fail on this same line, so the message has to name the operands and the operation.
        EXPECT_EQ(entry.m_expected, Text(ArithmeticResult(entry.m_operation, entry.m_left, entry.m_right)))
            << Text(entry.m_left) << " and " << Text(entry.m_right) << ", operation "
            << static_cast<int>(entry.m_operation);
    }
}

TEST(SparkTypeRulesTest, NegationKeepsItsOperandsType)
{
    EXPECT_EQ("TINYINT", Text(NegationResult(SparkType::Integral(SQL_TINYINT))));
    EXPECT_EQ("SMALLINT", Text(NegationResult(SMALLINT)));
    EXPECT_EQ("BIGINT", Text(NegationResult(BIGINT)));
    EXPECT_EQ("DECIMAL(10,2)", Text(NegationResult(SparkType::Decimal(10, 2))));
    // Text gets no type here, unlike in binary arithmetic, where a STRING operand is read as a
    // DOUBLE.
    EXPECT_EQ("none", Text(NegationResult(STRING)));
}

// SUM widens so that many rows fit: integers become BIGINT, FLOAT becomes DOUBLE, and a DECIMAL
// gains 10 digits at the same scale. (10,2) gives (20,2), while (35,2) would need 45 digits and is
// cut to 38. AVG adds 4 to both precision and scale, (10,2) to (14,6), and makes a DOUBLE of an
// integer.
TEST(SparkTypeRulesTest, SumAndAverage)
{
    EXPECT_EQ("BIGINT", Text(SumResult(INT)));
    EXPECT_EQ("BIGINT", Text(SumResult(BIGINT)));
    EXPECT_EQ("DECIMAL(20,2)", Text(SumResult(SparkType::Decimal(10, 2))));
    EXPECT_EQ("DECIMAL(38,2)", Text(SumResult(SparkType::Decimal(35, 2))));
    EXPECT_EQ("DOUBLE", Text(SumResult(FLOAT)));
    EXPECT_EQ("none", Text(SumResult(STRING)));
    EXPECT_EQ("DOUBLE", Text(AverageResult(INT)));
    EXPECT_EQ("DECIMAL(14,6)", Text(AverageResult(SparkType::Decimal(10, 2))));
    EXPECT_EQ("none", Text(AverageResult(DATE)));
}

TEST(SparkTypeRulesTest, TheCommonTypeWidensNumbersAndInstantsAndMakesTextOfMixedText)
{
    struct Case
    {
        SparkType m_left;
        SparkType m_right;
        const char* m_expected;
    };
    // The common type only has to hold either value, so there is no carry digit: (10,2) with INT
    // is 10 + 2 = (12,2), where addition gives (13,2). For (10,2) with (5,4), the 8 whole digits
    // of the first and the 4 places of the second make (12,4). Text wins over a number or a date
    // from either side.
    const Case cases[] = {
        {INT, BIGINT, "BIGINT"},
        {INT, DOUBLE, "DOUBLE"},
        {SMALLINT, FLOAT, "FLOAT"},
        {SparkType::Decimal(10, 2), INT, "DECIMAL(12,2)"},
        {SparkType::Decimal(10, 2), SparkType::Decimal(5, 4), "DECIMAL(12,4)"},
        {SparkType::Decimal(10, 2), DOUBLE, "DOUBLE"},
        {DATE, TIMESTAMP, "TIMESTAMP"},
        {DATE, DATE, "DATE"},
        {STRING, INT, "STRING"},
        {DATE, STRING, "STRING"},
        // Two texts keep the engine's rules; BOOLEAN and BINARY have no
        // common type with text.
        {STRING, STRING, "none"},
        {STRING, BOOLEAN, "none"},
        {STRING, SparkType::Of(SparkType::BINARY), "none"},
        {DATE, INT, "none"},
    };
    for (const Case& entry : cases)
    {
        EXPECT_EQ(entry.m_expected, Text(WiderCommonType(entry.m_left, entry.m_right)))
            << Text(entry.m_left) << " and " << Text(entry.m_right);
    }
}

TEST(SparkTypeRulesTest, TheHandlerGivesTheEngineTheServersTypes)
{
    // Declared first so that it exists before any metadata is created and, as locals are destroyed
    // in reverse order, is still there when the handler and the metadata go.
    FerrowTest::TypedDataSingletons singletons;
    // The first two values come back below as the length and SQL type of the text the handler
    // produces.
    DruneCoercionHandler handler(255, SQL_VARCHAR, 32767);
    AutoPtr<SqlTypeMetadata> bigint = Metadata(SQL_BIGINT);
    AutoPtr<SqlTypeMetadata> smallint = Metadata(SQL_SMALLINT);
    AutoPtr<SqlTypeMetadata> text = Metadata(SQL_WVARCHAR);
    AutoPtr<SqlTypeMetadata> time = Metadata(SQL_TYPE_TIME);

    // The numbers after the operands are their decimal digits: 19 for the largest BIGINT and 5 for
    // 32767, the largest SMALLINT.
    EXPECT_EQ(SQL_BIGINT, handler.CoerceMultiplyType(bigint.Get(), smallint.Get(), 19, 5)->GetSqlType());
    EXPECT_EQ(SQL_BIGINT, handler.CoerceOtherType(bigint.Get(), smallint.Get(), 19, 5)->GetSqlType());
    EXPECT_EQ(SQL_DOUBLE, handler.CoerceDivideType(bigint.Get(), smallint.Get(), 19, 5)->GetSqlType());
    EXPECT_EQ(SQL_BIGINT, handler.CoerceAggrFunctionType(Tavro::SQLEngine::SE_FUNCT_SUM, smallint.Get())->GetSqlType());
    // A null result means the handler has no type of its own to give, and the engine's rule
    // applies. SUM is answered above; MAX is left to the engine.
    EXPECT_TRUE(handler.CoerceAggrFunctionType(Tavro::SQLEngine::SE_FUNCT_MAX, smallint.Get()).IsNull());
    // Text beside a number is the driver's STRING.
    AutoPtr<SqlTypeMetadata> common = handler.CoerceUnionType(text.Get(), bigint.Get(), 255, 19);
    // The operand was SQL_WVARCHAR, so both the type and the length of 255 come from the handler's
    // constructor and not from the text operand.
    EXPECT_EQ(SQL_VARCHAR, common->GetSqlType());
    EXPECT_EQ(255u, common->GetLengthOrIntervalPrecision());
    // The string functions' text operands and a TIME keep the engine's rules.
    EXPECT_TRUE(handler.CoerceOtherType(text.Get(), text.Get(), 255, 255).IsNull());
    // A TIME has no counterpart among the server types in this test's rules, so even beside a
    // BIGINT the handler gives no answer.
    EXPECT_TRUE(handler.CoercePlusType(time.Get(), bigint.Get(), 8, 19).IsNull());
    // ODBC's FLOAT and NUMERIC are the server's DOUBLE and DECIMAL(10,0).
    EXPECT_EQ(SQL_DOUBLE, handler.CoerceCastType(Tavro::Support::tavro_wstring(L"SQL_FLOAT"), {})->GetSqlType());
    // The empty parameter list is what brings in the default precision of 10 checked below.
    AutoPtr<SqlTypeMetadata> numeric = handler.CoerceCastType(Tavro::Support::tavro_wstring(L"SQL_NUMERIC"), {});
    EXPECT_EQ(SQL_DECIMAL, numeric->GetSqlType());
    EXPECT_EQ(10, numeric->GetPrecision());
    // A fixed day, the start of the Unix epoch, so the result does not depend on the date of the
    // run.
    EXPECT_EQ("1970-01-01", handler.GetTimeLiteralDate().GetAsUTF8());
}
