// The engine's vocabulary: name constants, the names of functions and
// operators, qualified entity names and the two type-name maps.
#include "SQLEngine/SEFunctionNames.h"
#include "SQLEngine/SESqlEngineException.h"
#include "SQLEngine/SETypeNameMaps.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::tavro_wstring;

// Read while the program's static objects are built, in whatever order the
// library's own are: names and maps are made on first use.
const std::string g_additionAtStartUp = SEGetStringForArithmeticFn(SE_ARITH_ADDITION).GetAsUTF8();
// The lower-case "int" goes through the SQL-92 map, so a start-up lookup exercises the case
// folding as well as the map itself. A name that map does not know would give 0.
const int16_t g_integerAtStartUp = SETypeNameMaps::SQL92TypeNameToSQLType(tavro_wstring(L"int"));

// What the call gives, or "raises" for the internal invalid-argument error.
template <typename Call>
std::string NameOrRaises(Call in_call)
{
    // Only SEInvalidArgumentException becomes "raises". An exception of another type leaves this
    // function and fails the calling test, so a wrong kind of refusal cannot pass as the expected
    // one.
    try
    {
        // Building a tavro_wstring here lets in_call return either the string itself or something
        // that converts to it.
        return tavro_wstring(in_call()).GetAsUTF8();
    }
    catch (const SEInvalidArgumentException& e)
    {
        // These checks do not end the function: a wrong key is reported as a failure, and the
        // caller still gets "raises" to compare.
        EXPECT_EQ("InvalidArgument", e.GetMessageKeyOrText().GetAsUTF8());
        // The parameters are counted but their values are not compared, so moving the raising code
        // within the library does not break the test.
        EXPECT_EQ(2u, e.GetMessageParams().size()) << "the source file and line";
        return "raises";
    }
}

// Each constant is reached both through Get() and through its implicit conversion, because callers
// may use either where a tavro_wstring is wanted.
TEST(VocabularyTest, ConstantsHoldTheirTextsAndConvertWhereAStringIsExpected)
{
    // The table holds addresses so that the loop reads the library's own constants. Constant name
    // and text may differ: SE_ADD_STR is "binary plus", while the arithmetic operator's name is
    // "addition", and SE_SCALAR_INTERVAL_FRACTION ends in FRAC_SECOND.
    const std::pair<const SENameConstant*, const char*> samples[] = {
        {&Q_NAME_SEPARATOR, "."},
        {&SE_CHARFN_STR, "CHAR"},
        {&SE_INSERT_SCALAR_STR, "INSERT"},
        {&SE_NULL_STR, "NULL"},
        {&SE_WEEK_ISO_STR, "WEEK_ISO"},
        {&SE_ADD_STR, "binary plus"},
        {&SE_ARITH_MULTIPLY_STR, "multiplication"},
        {&SE_UPSERT_STR, "UPSERT"},
        {&SE_DATE_STR, "SQL_DATE"},
        {&SE_TYPETIMESTAMP_STR, "SQL_TYPE_TIMESTAMP"},
        {&SE_INTERVAL_DAY_TO_SECOND_STR, "SQL_INTERVAL_DAY_TO_SECOND"},
        {&SE_SQL92_NATIONAL_CHAR_VARYING_STR, "NATIONAL CHAR VARYING"},
        {&SE_SQL92_DOUBLE_PRECISION_STR, "DOUBLE PRECISION"},
        {&SE_SQL92_INTERVAL_MINUTE_TO_SECOND_STR, "INTERVAL MINUTE TO SECOND"},
        {&SE_VARIANCE_POP_STR, "VAR_POP"},
        {&SE_DISTINCT_STR, "DISTINCT"},
        {&SE_SCALAR_INTERVAL_FRACTION, "SQL_TSI_FRAC_SECOND"},
        {&SE_SCALAR_INTERVAL_QUARTER, "SQL_TSI_QUARTER"},
        {&SE_SCALAR_EXTRACT_DAYOFWEEK_STRING, "DAYOFWEEK"},
    };
    for (const auto& sample : samples)
    {
        EXPECT_EQ(sample.second, sample.first->Get().GetAsUTF8());
    }
    // Both values were computed before main, during static initialization. They are checked only
    // now, since a failed expectation needs a running test to belong to.
    EXPECT_EQ("addition", g_additionAtStartUp);
    EXPECT_EQ(SQL_INTEGER, g_integerAtStartUp);
    // Binding a reference shows how the conversion works. If it returned by value, the reference
    // would name a temporary copy, and the address comparison that follows would fail.
    const tavro_wstring& asString = SE_CAST_STR;
    EXPECT_EQ(&SE_CAST_STR.Get(), &asString) << "one object per constant";
    // Here the constant stands on the right of the comparison and is used without Get().
    EXPECT_TRUE(tavro_wstring(L"CAST") == SE_CAST_STR);
}

// Every name is looked up in both maps, so a row proves what one map knows and also that the other
// does not know it. Expected 0 means the name is unknown to that map.
TEST(VocabularyTest, TheTwoTypeNameMapsIgnoreCaseAndKnowOnlyTheirOwnNames)
{
    struct MapCase
    {
        const char* m_name;
        // The result expected from TypeNameToSQLType, which knows the names that start with SQL_.
        int16_t m_odbc;
        // The result expected from SQL92TypeNameToSQLType, which knows names as they are written
        // in SQL text, such as "double precision".
        int16_t m_sql92;
    };
    // The old and the new date names give the same modern code: "SQL_DATE" and "SQL_TYPE_DATE"
    // both yield SQL_TYPE_DATE. The whole name has to match: "BIT" is known but "BIT VARYING" is
    // not, and the trailing blank in "SQL_VARCHAR " is not trimmed away, so it gives 0 in both
    // maps.
    const MapCase cases[] = {
        {"sql_integer", SQL_INTEGER, 0},
        {"SQL_INTEGER", SQL_INTEGER, 0},
        {"INTEGER", 0, SQL_INTEGER},
        {"integer", 0, SQL_INTEGER},
        {"Int", 0, SQL_INTEGER},
        {"SQL_DATE", SQL_TYPE_DATE, 0},
        {"SQL_TYPE_DATE", SQL_TYPE_DATE, 0},
        {"SQL_TIME", SQL_TYPE_TIME, 0},
        {"SQL_TIMESTAMP", SQL_TYPE_TIMESTAMP, 0},
        {"SQL_WLONGVARCHAR", SQL_WLONGVARCHAR, 0},
        {"SQL_GUID", SQL_GUID, 0},
        {"SQL_INTERVAL_MINUTE_TO_SECOND", SQL_INTERVAL_MINUTE_TO_SECOND, 0},
        {"double precision", 0, SQL_DOUBLE},
        {"NCHAR VARYING", 0, SQL_WVARCHAR},
        {"national character", 0, SQL_WCHAR},
        {"BIT", 0, SQL_BIT},
        {"BIT VARYING", 0, 0},
        {"interval day to second", 0, SQL_INTERVAL_DAY_TO_SECOND},
        {"TIMESTAMP", 0, SQL_TYPE_TIMESTAMP},
        {"BIGINT", 0, 0},
        {"SQL_VARCHAR ", 0, 0},
        {"", 0, 0},
    };
    for (const MapCase& entry : cases)
    {
        // The name is added to the message because the loop runs through many rows and the two
        // numbers alone would not tell which one failed.
        EXPECT_EQ(entry.m_odbc, SETypeNameMaps::TypeNameToSQLType(tavro_wstring(entry.m_name))) << entry.m_name;
        EXPECT_EQ(entry.m_sql92, SETypeNameMaps::SQL92TypeNameToSQLType(tavro_wstring(entry.m_name))) << entry.m_name;
    }
}

// The loop index is cast to the enumeration, so a name's place in its list is the numeric value of
// its identifier. Inserting or reordering enumerators therefore requires the same change in these
// lists.
TEST(VocabularyTest, EveryFunctionAndOperatorIdentifierHasItsNameOrIsRefused)
{
    // Identifier 2, between COUNT and MAX, has no name of its own and is refused. The last entry,
    // 10, is the first value past VAR_POP and checks the upper bound.
    const std::vector<std::string> aggregates = {"AVG",        "COUNT", "raises", "MAX",     "MIN",   "STDDEV",
                                                 "STDDEV_POP", "SUM",   "VAR",    "VAR_POP", "raises"};
    for (size_t id = 0; id < aggregates.size(); ++id)
    {
        EXPECT_EQ(aggregates[id], NameOrRaises([&] { return SEGetStringForAggrFn(SEAggrFunctionID(id)); })) << id;
    }
    // The loop counts with size_t from 0 and cannot reach a negative identifier, so the lower
    // bound is checked separately.
    EXPECT_EQ("raises", NameOrRaises([] { return SEGetStringForAggrFn(SEAggrFunctionID(-1)); }));

    // Negation, at 4, is the one unary operator among them, and 5 is the first value that is
    // refused.
    const std::vector<std::string> arithmetic = {"addition", "subtraction", "multiplication",
                                                 "division", "negation",    "raises"};
    for (size_t id = 0; id < arithmetic.size(); ++id)
    {
        EXPECT_EQ(arithmetic[id], NameOrRaises([&] { return SEGetStringForArithmeticFn(SEArithmeticExprType(id)); }))
            << id;
    }

    // The names are the short letter forms and not the SQL symbols: identifier 0 gives "EQ", and 6
    // is already out of range.
    const std::vector<std::string> comparisons = {"EQ", "NE", "GT", "GE", "LT", "LE", "raises"};
    for (size_t id = 0; id < comparisons.size(); ++id)
    {
        EXPECT_EQ(comparisons[id], NameOrRaises([&] { return SEGetStringForComparisonType(SEComparisonType(id)); }))
            << id;
    }
    EXPECT_EQ("raises", NameOrRaises([] { return SEGetStringForComparisonType(SEComparisonType(-1)); }));

    // Functions that take a varying number of arguments have one identifier for each form, with
    // the count at the end of the name. The order is not uniform: LOCATE2 comes before LOCATE3,
    // but SUBSTRING3 comes before SUBSTRING2. The "raises" after DAYOFYEAR is identifier 30, which
    // is refused although its neighbours on both sides have names.
    const std::vector<std::string> scalars = {"ASCII",
                                              "CHAR",
                                              "CONCAT",
                                              "INSERT",
                                              "LCASE",
                                              "LEFT",
                                              "LENGTH",
                                              "LOCATE2",
                                              "LOCATE3",
                                              "LTRIM",
                                              "REPEAT",
                                              "REPLACE",
                                              "RIGHT",
                                              "RTRIM",
                                              "SOUNDEX",
                                              "SPACE",
                                              "SUBSTRING3",
                                              "SUBSTRING2",
                                              "UCASE",
                                              "CURDATE",
                                              "CURTIME",
                                              "CURRENT_DATE",
                                              "CURRENT_TIME",
                                              "CURRENT_TIME1",
                                              "CURRENT_TIMESTAMP",
                                              "CURRENT_TIMESTAMP1",
                                              "DAYNAME",
                                              "DAYOFMONTH",
                                              "DAYOFWEEK",
                                              "DAYOFYEAR",
                                              "raises",
                                              "HOUR",
                                              "MINUTE",
                                              "MONTH",
                                              "MONTHNAME",
                                              "NOW",
                                              "QUARTER",
                                              "SECOND",
                                              "TIMESTAMPADD",
                                              "TIMESTAMPDIFF",
                                              "WEEK",
                                              "WEEK_ISO",
                                              "YEAR",
                                              "ABS",
                                              "ACOS",
                                              "ASIN",
                                              "ATAN",
                                              "ATAN2",
                                              "CEILING",
                                              "COS",
                                              "COT",
                                              "DEGREES",
                                              "EXP",
                                              "FLOOR",
                                              "LOG",
                                              "LOG10",
                                              "MOD",
                                              "PI",
                                              "POWER",
                                              "RADIANS",
                                              "RAND0",
                                              "RAND1",
                                              "ROUND",
                                              "SIGN",
                                              "SIN",
                                              "SQRT",
                                              "TAN",
                                              "TRUNCATE",
                                              "DATABASE",
                                              "IFNULL",
                                              "NULL",
                                              "USER",
                                              "CONVERT",
                                              "CAST",
                                              "LOWER",
                                              "UPPER",
                                              "GREATEST",
                                              "LEAST",
                                              "raises"};
    // The list must end exactly at SE_FN_NOT_BUILT_IN, which is 78 here and makes 79 entries. A
    // function added to the enumeration without a name in the list stops the test at this line,
    // before the loop reports a mismatch for every shifted entry.
    ASSERT_EQ(size_t(SE_FN_NOT_BUILT_IN) + 1, scalars.size());
    for (size_t id = 0; id < scalars.size(); ++id)
    {
        EXPECT_EQ(scalars[id], NameOrRaises([&] { return SEGetStringForScalarFn(SEScalarFnID(id)); })) << id;
    }
    EXPECT_EQ("raises", NameOrRaises([] { return SEGetStringForScalarFn(SEScalarFnID(-1)); }));
}

// With the flag set, the parts are joined as catalog, separator, schema, separator, entity. With
// it cleared, catalog, schema and separator are ignored.
TEST(VocabularyTest, AQualifiedEntityNameKeepsEmptyPartsAndAnUnqualifiedOneIsTheEntity)
{
    const tavro_wstring separator(L".");
    EXPECT_EQ("c.s.t", GetSchemaQualifiedNameForEntity(true, tavro_wstring(L"c"), tavro_wstring(L"s"),
                                                       tavro_wstring(L"t"), separator)
                           .GetAsUTF8());
    EXPECT_EQ("t", GetSchemaQualifiedNameForEntity(false, tavro_wstring(L"c"), tavro_wstring(L"s"), tavro_wstring(L"t"),
                                                   separator)
                       .GetAsUTF8());
    // Empty parts still bring their separators, so two empty names give "..t". Dropping them would
    // make a missing catalog look the same as a missing schema.
    EXPECT_EQ("..t", GetSchemaQualifiedNameForEntity(true, tavro_wstring(L""), tavro_wstring(L""), tavro_wstring(L"t"),
                                                     separator)
                         .GetAsUTF8());
    // The separator is a string and may be longer than one character.
    EXPECT_EQ("c::s::t", GetSchemaQualifiedNameForEntity(true, tavro_wstring(L"c"), tavro_wstring(L"s"),
                                                         tavro_wstring(L"t"), tavro_wstring(L"::"))
                             .GetAsUTF8());
}

} // namespace
