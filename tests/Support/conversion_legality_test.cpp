// Which ODBC type pairs the driver accepts when columns and parameters are
// bound: the type-conversion info over the real converter tables, checked
// against the legal pairs of ODBC data transfer written out here on their
// own, a line per group of types. The two are kept apart on purpose: a
// converter registered or dropped by mistake shows up as a difference.
//
// Also: TINYINT values keep their sign through the converters, and SQL
// interval types report their own ODBC codes.

#include "ExceptionTesting.h"
#include "conversion_testing.h"
#include "sql_to_c_testing.h"

#include "Support/TypedDataWrapper/Conversions/CToSqlBuilders.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::PlatformForConversions;
using FerrowTest::RaisedKey;
using FerrowTest::SilentListener;
using FerrowTest::SqlToCHolders;

namespace {

// Compares what TypeConversionInfo accepts with two tables of legal pairs written in words, one
// for each direction. Resolve turns a list of names and groups into ODBC codes for one side, and
// LegalPairs combines both sides of each line into a set of code pairs. The tests then walk all
// named codes, ask the type info and, for parameters, the cell table as well, and gather each
// disagreement into one text. The remaining tests cover codes outside the tables, the codes of
// interval types, and real conversions of a TINYINT holding -1. The fixture wires the converter
// factory and the type info to each other.
typedef std::map<std::string, int16_t> CodeNames;

// The older date and time codes and the TYPE_ codes are separate entries, as a driver can be
// handed either. Codes must be distinct within one side: LegalPairs counts codes, not names, and
// two names for one code would be counted twice.
const CodeNames SQL_CODES = {
    {"CHAR", SQL_CHAR},
    {"VARCHAR", SQL_VARCHAR},
    {"LONGVARCHAR", SQL_LONGVARCHAR},
    {"WCHAR", SQL_WCHAR},
    {"WVARCHAR", SQL_WVARCHAR},
    {"WLONGVARCHAR", SQL_WLONGVARCHAR},
    {"BIT", SQL_BIT},
    {"BINARY", SQL_BINARY},
    {"VARBINARY", SQL_VARBINARY},
    {"LONGVARBINARY", SQL_LONGVARBINARY},
    {"NUMERIC", SQL_NUMERIC},
    {"DECIMAL", SQL_DECIMAL},
    {"TINYINT", SQL_TINYINT},
    {"SMALLINT", SQL_SMALLINT},
    {"INTEGER", SQL_INTEGER},
    {"BIGINT", SQL_BIGINT},
    {"REAL", SQL_REAL},
    {"FLOAT", SQL_FLOAT},
    {"DOUBLE", SQL_DOUBLE},
    {"DATE", SQL_DATE},
    {"TYPE_DATE", SQL_TYPE_DATE},
    {"TIME", SQL_TIME},
    {"TYPE_TIME", SQL_TYPE_TIME},
    {"TIMESTAMP", SQL_TIMESTAMP},
    {"TYPE_TIMESTAMP", SQL_TYPE_TIMESTAMP},
    {"INTERVAL_YEAR", SQL_INTERVAL_YEAR},
    {"INTERVAL_MONTH", SQL_INTERVAL_MONTH},
    {"INTERVAL_DAY", SQL_INTERVAL_DAY},
    {"INTERVAL_HOUR", SQL_INTERVAL_HOUR},
    {"INTERVAL_MINUTE", SQL_INTERVAL_MINUTE},
    {"INTERVAL_SECOND", SQL_INTERVAL_SECOND},
    {"INTERVAL_YEAR_TO_MONTH", SQL_INTERVAL_YEAR_TO_MONTH},
    {"INTERVAL_DAY_TO_HOUR", SQL_INTERVAL_DAY_TO_HOUR},
    {"INTERVAL_DAY_TO_MINUTE", SQL_INTERVAL_DAY_TO_MINUTE},
    {"INTERVAL_DAY_TO_SECOND", SQL_INTERVAL_DAY_TO_SECOND},
    {"INTERVAL_HOUR_TO_MINUTE", SQL_INTERVAL_HOUR_TO_MINUTE},
    {"INTERVAL_HOUR_TO_SECOND", SQL_INTERVAL_HOUR_TO_SECOND},
    {"INTERVAL_MINUTE_TO_SECOND", SQL_INTERVAL_MINUTE_TO_SECOND},
    {"GUID", SQL_GUID},
};

// SQL_C_DEFAULT is left out: it is legal with everything, tested apart.
const CodeNames C_CODES = {
    {"CHAR", SQL_C_CHAR},
    {"WCHAR", SQL_C_WCHAR},
    {"BIT", SQL_C_BIT},
    {"BINARY", SQL_C_BINARY},
    {"NUMERIC", SQL_C_NUMERIC},
    {"STINYINT", SQL_C_STINYINT},
    {"UTINYINT", SQL_C_UTINYINT},
    {"TINYINT", SQL_C_TINYINT},
    {"SSHORT", SQL_C_SSHORT},
    {"USHORT", SQL_C_USHORT},
    {"SHORT", SQL_C_SHORT},
    {"SLONG", SQL_C_SLONG},
    {"ULONG", SQL_C_ULONG},
    {"LONG", SQL_C_LONG},
    {"SBIGINT", SQL_C_SBIGINT},
    {"UBIGINT", SQL_C_UBIGINT},
    {"FLOAT", SQL_C_FLOAT},
    {"DOUBLE", SQL_C_DOUBLE},
    {"DATE", SQL_C_DATE},
    {"TYPE_DATE", SQL_C_TYPE_DATE},
    {"TIME", SQL_C_TIME},
    {"TYPE_TIME", SQL_C_TYPE_TIME},
    {"TIMESTAMP", SQL_C_TIMESTAMP},
    {"TYPE_TIMESTAMP", SQL_C_TYPE_TIMESTAMP},
    {"INTERVAL_YEAR", SQL_C_INTERVAL_YEAR},
    {"INTERVAL_MONTH", SQL_C_INTERVAL_MONTH},
    {"INTERVAL_DAY", SQL_C_INTERVAL_DAY},
    {"INTERVAL_HOUR", SQL_C_INTERVAL_HOUR},
    {"INTERVAL_MINUTE", SQL_C_INTERVAL_MINUTE},
    {"INTERVAL_SECOND", SQL_C_INTERVAL_SECOND},
    {"INTERVAL_YEAR_TO_MONTH", SQL_C_INTERVAL_YEAR_TO_MONTH},
    {"INTERVAL_DAY_TO_HOUR", SQL_C_INTERVAL_DAY_TO_HOUR},
    {"INTERVAL_DAY_TO_MINUTE", SQL_C_INTERVAL_DAY_TO_MINUTE},
    {"INTERVAL_DAY_TO_SECOND", SQL_C_INTERVAL_DAY_TO_SECOND},
    {"INTERVAL_HOUR_TO_MINUTE", SQL_C_INTERVAL_HOUR_TO_MINUTE},
    {"INTERVAL_HOUR_TO_SECOND", SQL_C_INTERVAL_HOUR_TO_SECOND},
    {"INTERVAL_MINUTE_TO_SECOND", SQL_C_INTERVAL_MINUTE_TO_SECOND},
    {"GUID", SQL_C_GUID},
};

// Group names usable on either side; "all" is every code of the side. The
// SQL side has six character types and four integers, the C side two and
// eleven.
const std::map<std::string, std::map<bool, std::string>> GROUPS = {
    {"character",
     {{true, "CHAR VARCHAR LONGVARCHAR WCHAR WVARCHAR WLONGVARCHAR"}, {false, "CHAR WCHAR"}}},
    {"integers",
     {{true, "TINYINT SMALLINT INTEGER BIGINT"},
      {false, "STINYINT UTINYINT TINYINT SSHORT USHORT SHORT SLONG ULONG LONG SBIGINT UBIGINT"}}},
    {"dates", {{true, "DATE TYPE_DATE"}, {false, "DATE TYPE_DATE"}}},
    {"times", {{true, "TIME TYPE_TIME"}, {false, "TIME TYPE_TIME"}}},
    {"timestamps", {{true, "TIMESTAMP TYPE_TIMESTAMP"}, {false, "TIMESTAMP TYPE_TIMESTAMP"}}},
    {"day-time",
     {{true, "INTERVAL_DAY INTERVAL_HOUR INTERVAL_MINUTE INTERVAL_SECOND INTERVAL_DAY_TO_HOUR "
             "INTERVAL_DAY_TO_MINUTE INTERVAL_DAY_TO_SECOND INTERVAL_HOUR_TO_MINUTE INTERVAL_HOUR_TO_SECOND "
             "INTERVAL_MINUTE_TO_SECOND"},
      {false, "INTERVAL_DAY INTERVAL_HOUR INTERVAL_MINUTE INTERVAL_SECOND INTERVAL_DAY_TO_HOUR "
              "INTERVAL_DAY_TO_MINUTE INTERVAL_DAY_TO_SECOND INTERVAL_HOUR_TO_MINUTE INTERVAL_HOUR_TO_SECOND "
              "INTERVAL_MINUTE_TO_SECOND"}}},
    {"year-month",
     {{true, "INTERVAL_YEAR INTERVAL_MONTH INTERVAL_YEAR_TO_MONTH"},
      {false, "INTERVAL_YEAR INTERVAL_MONTH INTERVAL_YEAR_TO_MONTH"}}},
};

// One line of a legality table: the types of one side (names or groups) and
// what they may be paired with on the other. "-NAME" takes a type out again.
struct LegalityLine
{
    // Names on the table's source side, SQL for results and C for parameters.
    const char* from;
    // Names on the opposite side. They are applied from left to right, so a removal has to come
    // after the group it takes from.
    const char* to;
};

// A line stands for each combination of its two lists. For INTEGER the right side gives 2
// character types, BIT, BINARY and NUMERIC, 11 integers, FLOAT and DOUBLE, 10 day-time and 3
// year-month intervals, 31 in all, and the removal at the end leaves 30.
const LegalityLine SQL_TO_C[] = {
    {"character", "all"},
    {"BIT NUMERIC DECIMAL TINYINT SMALLINT BIGINT REAL FLOAT DOUBLE",
     "character BIT BINARY NUMERIC integers FLOAT DOUBLE day-time year-month"},
    {"INTEGER", "character BIT BINARY NUMERIC integers FLOAT DOUBLE day-time year-month -INTERVAL_MINUTE_TO_SECOND"},
    {"BINARY VARBINARY LONGVARBINARY", "character BINARY"},
    {"dates", "character BINARY dates timestamps"},
    {"times", "character BINARY times timestamps"},
    {"timestamps", "character BINARY dates times timestamps"},
    {"INTERVAL_DAY INTERVAL_HOUR INTERVAL_MINUTE INTERVAL_SECOND", "character BINARY NUMERIC integers day-time"},
    {"INTERVAL_DAY_TO_HOUR INTERVAL_DAY_TO_MINUTE INTERVAL_DAY_TO_SECOND INTERVAL_HOUR_TO_MINUTE "
     "INTERVAL_HOUR_TO_SECOND INTERVAL_MINUTE_TO_SECOND",
     "character BINARY day-time"},
    {"INTERVAL_YEAR INTERVAL_MONTH", "character BINARY NUMERIC integers year-month"},
    {"INTERVAL_YEAR_TO_MONTH", "character BINARY year-month"},
    {"GUID", "character BINARY GUID"},
};

// Here the left column is the C side, so the same group name means different types in each column:
// integers on the left is eleven C types and on the right four SQL types, which makes 44 pairs
// from that word alone. The table is not the mirror of SQL_TO_C: dates can be fetched as BINARY
// but not bound to it.
const LegalityLine C_TO_SQL[] = {
    {"character BINARY", "all"},
    {"BIT NUMERIC integers FLOAT DOUBLE",
     "character BIT NUMERIC DECIMAL integers REAL FLOAT DOUBLE INTERVAL_YEAR INTERVAL_MONTH INTERVAL_DAY "
     "INTERVAL_HOUR INTERVAL_MINUTE INTERVAL_SECOND"},
    {"dates", "character dates timestamps"},
    {"times", "character times timestamps"},
    {"timestamps", "character dates times timestamps"},
    {"INTERVAL_DAY INTERVAL_HOUR INTERVAL_MINUTE INTERVAL_SECOND", "character NUMERIC DECIMAL integers day-time"},
    {"INTERVAL_DAY_TO_HOUR INTERVAL_DAY_TO_MINUTE INTERVAL_DAY_TO_SECOND INTERVAL_HOUR_TO_MINUTE "
     "INTERVAL_HOUR_TO_SECOND INTERVAL_MINUTE_TO_SECOND",
     "character day-time"},
    {"INTERVAL_YEAR INTERVAL_MONTH", "character NUMERIC DECIMAL integers year-month"},
    {"INTERVAL_YEAR_TO_MONTH", "character year-month"},
    {"GUID", "character GUID"},
};

/// The codes a list of names and groups stands for on one side.
std::set<int16_t> Resolve(const std::string& in_list, bool in_sqlSide)
{
    const CodeNames& codes = in_sqlSide ? SQL_CODES : C_CODES;
    std::set<int16_t> result;
    std::istringstream words(in_list);
    std::string word;
    while (words >> word)
    {
        // Only the first character is tested, as group names such as day-time have a hyphen
        // inside.
        const bool remove = ('-' == word[0]);
        const std::string name = remove ? word.substr(1) : word;
        std::vector<int16_t> named;
        if ("all" == name)
        {
            for (const auto& entry : codes)
            {
                named.push_back(entry.second);
            }
        }
        else if (GROUPS.end() != GROUPS.find(name))
        {
            // The group is resolved for the same side as the list it stands in. The recursion ends
            // after one level, because the group texts hold plain type names and no further
            // groups.
            const std::set<int16_t> group = Resolve(GROUPS.at(name).at(in_sqlSide), in_sqlSide);
            named.assign(group.begin(), group.end());
        }
        else
        {
            const auto found = codes.find(name);
            // A misspelt name is reported without stopping the run. The check that follows is
            // still needed, since EXPECT_NE does not leave the function and the end iterator must
            // not be read.
            EXPECT_NE(codes.end(), found) << "unknown type name " << name;
            if (codes.end() != found)
            {
                named.push_back(found->second);
            }
        }
        // Words take effect in turn: a removed code would return if a later word named it again.
        // Inserting a code twice changes nothing in the set.
        for (int16_t code : named)
        {
            if (remove)
            {
                result.erase(code);
            }
            else
            {
                result.insert(code);
            }
        }
    }
    return result;
}

/// Legal pairs (from side code, to side code) of a table; every code of the
/// from side must be on exactly one line.
std::set<std::pair<int16_t, int16_t>> LegalPairs(const LegalityLine* in_lines, size_t in_count, bool in_fromSql)
{
    std::set<std::pair<int16_t, int16_t>> pairs;
    // Keeps duplicates, unlike the set of pairs, so that a type standing on two lines can be
    // noticed at the end.
    std::multiset<int16_t> listed;
    for (size_t i = 0; i < in_count; ++i)
    {
        for (int16_t from : Resolve(in_lines[i].from, in_fromSql))
        {
            // Counted once per line and source type, before the loop over targets, so the count
            // does not grow with the length of the right column.
            listed.insert(from);
            // The right column belongs to the other side, hence the negated flag.
            for (int16_t to : Resolve(in_lines[i].to, !in_fromSql))
            {
                pairs.insert(std::make_pair(from, to));
            }
        }
    }
    for (const auto& entry : in_fromSql ? SQL_CODES : C_CODES)
    {
        // A type on no line would have all its pairs treated as illegal, and one on two lines
        // would get the union of both. Either mistake in the table is reported here under its
        // name, apart from the driver's own differences.
        EXPECT_EQ(1u, listed.count(entry.second)) << entry.first << " must be on exactly one line";
    }
    return pairs;
}

class ConversionLegalityTest : public ::testing::Test
{
protected:
    // The type info receives pointers to the holders' members and to the factory. These are
    // declared before m_info, so they exist when it is built and outlive it; changing the order of
    // the members would break that.
    ConversionLegalityTest() : m_info(&m_holders.m_cUtilities, &m_holders.m_utilities, &m_factory)
    {
        // The link runs both ways. The factory can get its pointer back only here, once m_info has
        // been constructed.
        m_factory.AssociateTypeConversionInfo(m_info);
    }

    // Declared first, so it is set up before the other members and torn down after them.
    PlatformForConversions m_platform;
    SqlToCHolders m_holders;
    SilentListener m_listener;
    SqlConverterFactory m_factory;
    TypeConversionInfo m_info;
};

TEST_F(ConversionLegalityTest, ResultPairsAreTheLegalOnesOfDataTransfer)
{
    // The flag true makes the pairs SQL first, C second; the lookup below must build its key in
    // the same order.
    const auto legal = LegalPairs(SQL_TO_C, sizeof SQL_TO_C / sizeof SQL_TO_C[0], true);
    std::string differences;
    for (const auto& sql : SQL_CODES)
    {
        for (const auto& c : C_CODES)
        {
            const bool expected = legal.count(std::make_pair(sql.second, c.second)) > 0;
            // Differences are gathered and not asserted one by one, so a single run shows the
            // whole pattern, for example a complete row refused.
            if (expected != m_info.CanConvertSqlToC(sql.second, c.second))
            {
                differences += "SQL_" + sql.first + " -> SQL_C_" + c.first + (expected ? " refused\n" : " accepted\n");
            }
        }
        // Checked apart because C_CODES has no entry for the default type, so the legality table
        // says nothing about it.
        EXPECT_TRUE(m_info.CanConvertSqlToC(sql.second, SQL_C_DEFAULT)) << sql.first;
    }
    EXPECT_EQ("", differences);
}

TEST_F(ConversionLegalityTest, ParameterPairsAreTheLegalOnesOfDataTransfer)
{
    const auto legal = LegalPairs(C_TO_SQL, sizeof C_TO_SQL / sizeof C_TO_SQL[0], false);
    std::string differences;
    for (const auto& c : C_CODES)
    {
        // The cell table is indexed by TDWType and not by ODBC code, so both codes pass through
        // their metadata factories first.
        const TDWType cType = m_holders.m_cFactory.CreateNewSqlCTypeMetadata(c.second)->GetTDWType();
        for (const auto& sql : SQL_CODES)
        {
            const TDWType sqlType = m_holders.m_sqlFactory.CreateNewSqlTypeMetadata(sql.second)->GetTDWType();
            const bool expected = legal.count(std::make_pair(c.second, sql.second)) > 0;
            const CToSqlCell cell = GetCToSqlCell(cType, sqlType);
            const std::string pair = "SQL_C_" + c.first + " -> SQL_" + sql.first;
            // The parameter table's cells themselves, and what the factory
            // accepts from them.
            if (expected != (CToSqlForm::NONE != cell.form))
            {
                // Two layers are checked for each pair. A report about the cell alone points to
                // the table, and one about acceptance alone points to the step between table and
                // caller.
                differences += pair + (expected ? " has no cell\n" : " has a cell\n");
            }
            const bool accepted = m_info.CanConvertCToSql(c.second, sql.second);
            if (expected != accepted)
            {
                differences += pair + (expected ? " refused\n" : " accepted\n");
            }
        }
    }
    for (const auto& sql : SQL_CODES)
    {
        EXPECT_TRUE(m_info.CanConvertCToSql(SQL_C_DEFAULT, sql.second)) << sql.first;
    }
    EXPECT_EQ("", differences);
}

TEST_F(ConversionLegalityTest, CodesAroundTheTables)
{
    // SQL_C_DEFAULT is legal even with an unknown SQL code, both ways.
    EXPECT_TRUE(m_info.CanConvertSqlToC(0, SQL_C_DEFAULT));
    // The default C type is answered before the SQL code is looked up: the same 0 raises further
    // down once the C type is a named one.
    EXPECT_TRUE(m_info.CanConvertCToSql(SQL_C_DEFAULT, 0));
    // A code beyond the ODBC tables is a driver's own type and is accepted.
    for (const auto& c : C_CODES)
    {
        // 200 is accepted with each named C type, though no converter could be looked up for it by
        // name here.
        EXPECT_TRUE(m_info.CanConvertSqlToC(200, c.second)) << c.first;
    }
    // In range but naming no type.
    EXPECT_EQ("TDWTypeNotFoundForSqlType", RaisedKey([&] { m_info.CanConvertSqlToC(0, SQL_C_CHAR); }));
    // An unknown code in range raises instead of returning false, so callers must be ready for an
    // exception as well as for a refusal.
    EXPECT_EQ("TDWTypeNotFoundForSqlType", RaisedKey([&] { m_info.CanConvertCToSql(SQL_C_CHAR, 0); }));
    // The default code is valid on the C side only. As an SQL type it raises, with a different key
    // from the one for a code that names no type.
    EXPECT_EQ("InvalidParamSqlDataType", RaisedKey([&] { m_info.CanConvertCToSql(SQL_C_SLONG, SQL_C_DEFAULT); }));
}

TEST_F(ConversionLegalityTest, SqlIntervalTypesReportTheirOwnCodes)
{
    const std::pair<TDWType, int16_t> intervals[] = {
        {TDW_SQL_INTERVAL_YEAR, SQL_INTERVAL_YEAR},
        {TDW_SQL_INTERVAL_MONTH, SQL_INTERVAL_MONTH},
        {TDW_SQL_INTERVAL_DAY, SQL_INTERVAL_DAY},
        {TDW_SQL_INTERVAL_HOUR, SQL_INTERVAL_HOUR},
        {TDW_SQL_INTERVAL_MINUTE, SQL_INTERVAL_MINUTE},
        {TDW_SQL_INTERVAL_SECOND, SQL_INTERVAL_SECOND},
        {TDW_SQL_INTERVAL_YEAR_TO_MONTH, SQL_INTERVAL_YEAR_TO_MONTH},
        {TDW_SQL_INTERVAL_DAY_TO_HOUR, SQL_INTERVAL_DAY_TO_HOUR},
        {TDW_SQL_INTERVAL_DAY_TO_MINUTE, SQL_INTERVAL_DAY_TO_MINUTE},
        {TDW_SQL_INTERVAL_DAY_TO_SECOND, SQL_INTERVAL_DAY_TO_SECOND},
        {TDW_SQL_INTERVAL_HOUR_TO_MINUTE, SQL_INTERVAL_HOUR_TO_MINUTE},
        {TDW_SQL_INTERVAL_HOUR_TO_SECOND, SQL_INTERVAL_HOUR_TO_SECOND},
        {TDW_SQL_INTERVAL_MINUTE_TO_SECOND, SQL_INTERVAL_MINUTE_TO_SECOND},
    };
    for (const auto& interval : intervals)
    {
        const int16_t code = TypeConversionInfo::GetSqlTypeForTDWType(interval.first);
        EXPECT_EQ(interval.second, code) << interval.first;
        // The code leads back to the same type.
        EXPECT_EQ(interval.first, m_holders.m_sqlFactory.CreateNewSqlTypeMetadata(code)->GetTDWType());
    }
}

TEST_F(ConversionLegalityTest, TinyintMinusOneFetchedStaysMinusOne)
{
    ASSERT_TRUE(m_info.CanConvertSqlToC(SQL_TINYINT, SQL_C_TINYINT));

    // A TINYINT column holding -1 into SQL_C_TINYINT and SQL_C_SLONG.
    SqlData& column = m_holders.Value(SQL_TINYINT, std::string(1, '\xFF'));
    // The column must be the signed type. Byte FF is -1 when signed and 255 when unsigned, so
    // everything after this line depends on it.
    EXPECT_EQ(TDW_SQL_STINYINT, column.GetMetadata()->GetTDWType());
    std::vector<unsigned char> tiny(1, 0);
    // The converter writes into the vector itself, so the vector must stay alive and keep its size
    // while the buffer is in use.
    SqlCData& tinyBuffer = m_holders.Buffer(SQL_C_TINYINT, tiny);
    EXPECT_TRUE(
        m_factory.CreateNewSqlToCConverter(column, tinyBuffer, &m_listener)->Convert(column, tinyBuffer).IsNull());
    // The bytes are stored unsigned; without the cast FF would be compared as 255 and fail.
    EXPECT_EQ(-1, static_cast<signed char>(tiny[0]));
    // Four bytes for a 32-bit target, cleared first so that bytes left unwritten would show. Sign
    // extension fills all four with FF, while extending with zeros would give 255.
    std::vector<unsigned char> slong(4, 0);
    SqlCData& longBuffer = m_holders.Buffer(SQL_C_SLONG, slong);
    EXPECT_TRUE(
        m_factory.CreateNewSqlToCConverter(column, longBuffer, &m_listener)->Convert(column, longBuffer).IsNull());
    int32_t widened = 0;
    // The bytes are copied into an int32_t because reading them through a cast pointer would break
    // the aliasing rules.
    std::memcpy(&widened, slong.data(), sizeof widened);
    EXPECT_EQ(-1, widened);
}

TEST_F(ConversionLegalityTest, TinyintMinusOneBoundStaysMinusOne)
{
    ASSERT_TRUE(m_info.CanConvertCToSql(SQL_C_TINYINT, SQL_TINYINT));

    // SQL_C_TINYINT holding -1 into a TINYINT and an INTEGER parameter.
    std::vector<unsigned char> minusOne(1, 0xFF);
    // One bound parameter feeds both conversions below, so the first must leave its bytes
    // unchanged for the second to see -1 again.
    SqlCData& parameter = m_holders.Parameter(SQL_C_TINYINT, minusOne);
    SqlData& tinyParameter = m_holders.Column(SQL_TINYINT);
    // A null result means that the conversion had nothing to report, neither truncation nor a
    // value out of range.
    EXPECT_TRUE(m_factory.CreateNewCToSqlConverter(parameter, tinyParameter, &m_listener)
                    ->Convert(parameter, tinyParameter)
                    .IsNull());
    EXPECT_EQ(-1, *static_cast<const signed char*>(tinyParameter.GetBuffer()));
    SqlData& integerParameter = m_holders.Column(SQL_INTEGER);
    EXPECT_TRUE(m_factory.CreateNewCToSqlConverter(parameter, integerParameter, &m_listener)
                    ->Convert(parameter, integerParameter)
                    .IsNull());
    int32_t integer = 0;
    std::memcpy(&integer, integerParameter.GetBuffer(), sizeof integer);
    // This is the widening case: a converter that took the byte as unsigned would store 255 in the
    // INTEGER, a valid value that raises no error.
    EXPECT_EQ(-1, integer);
}

} // namespace
