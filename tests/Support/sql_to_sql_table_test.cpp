// The SQL-to-SQL table against its transcription: every one of the 81 x 81
// pairs holds exactly the converter class listed in sql_to_sql_table.txt, or
// nothing when the pair is not listed.

#include "sql_to_sql_testing.h"

#include "Support/TypedDataWrapper/Conversions/SqlToSqlIdentityConverters.h"

#include <cxxabi.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <typeinfo>

using namespace FerrowTest;

namespace {

// The demangler allocates its result with malloc, hence std::free as the deleter. On failure the
// pointer is null and the status nonzero, and the mangled name is returned instead.
std::string Demangled(const std::type_info& in_type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(in_type.name(), nullptr, nullptr, &status),
                                                std::free);
    return 0 == status ? std::string(name.get()) : std::string(in_type.name());
}

class SqlToSqlTableTest : public SqlToSqlTest
{
protected:
    /// The class name in the notation of the transcription: no namespaces,
    /// interval kinds by name, the 64-bit integers as long long, and the
    /// names the code gives one class under several names folded together.
    std::string Notation(const std::type_info& in_type)
    {
        // Namespaces have to go first, because the pattern in the loop below expects the enum cast
        // to read "(TDWType)" with nothing before the type name.
        std::string name = std::regex_replace(Demangled(in_type), std::regex("Tavro::Support::"), "");
        std::smatch match;
        // Each pass replaces the first remaining enum argument. The match refers into name, so the
        // number is read, and position and length are evaluated, before replace changes the
        // string. The loop ends once no numeric cast is left.
        while (std::regex_search(name, match, std::regex("\\(TDWType\\)([0-9]+)")))
        {
            const TDWType type = static_cast<TDWType>(std::stoi(match[1].str()));
            name.replace(match.position(0), match.length(0), TypeName(type));
        }
        // The placeholder shields unsigned types from the next replacement, which also matches a
        // "long" after a space and would widen "unsigned long long" once more. For example,
        // "<long, unsigned long>" ends as "<long long, unsigned long long>". This assumes a
        // platform whose 64-bit integers demangle as long.
        name = std::regex_replace(name, std::regex("unsigned long([,>])"), "unsigned_LL$1");
        name = std::regex_replace(name, std::regex("([<, ])long([,>])"), "$1long long$2");
        return std::regex_replace(name, std::regex("unsigned_LL"), "unsigned long long");
    }

    std::string TypeName(TDWType in_type) { return m_sqlUtilities.GetStringForTDWType(in_type).GetAsUTF8(); }

    /// Names the code serves with one class: the four integer narrowing
    /// names and the floating-point BIT rule.
    static std::string Folded(std::string in_name)
    {
        // Applied to the listed name only, never to the actual one, so a listed NumToNumMaxCvt is
        // compared as NumToNumCvt while its template arguments still have to match.
        in_name = std::regex_replace(in_name, std::regex("NumToNum(Max|Min|Range)Cvt"), "NumToNumCvt");
        return std::regex_replace(in_name, std::regex("ApproxNumToBitCvt"), "NumToBitCvt");
    }

    /// source name -> target name -> class.
    static std::map<std::string, std::map<std::string, std::string>> Expected()
    {
        std::ifstream file(FERROW_SQL_TO_SQL_TABLE);
        // This check doesn't stop the test: if the file can't be opened, an empty table is
        // returned and the comparisons that follow fail too.
        EXPECT_TRUE(file.good());
        std::map<std::string, std::map<std::string, std::string>> table;
        std::string line;
        while (std::getline(file, line))
        {
            if (line.empty() || '#' == line[0])
            {
                continue;
            }
            std::istringstream fields(line);
            std::string source;
            std::string target;
            fields >> source >> target;
            std::string converter;
            // The class takes the rest of the line because template arguments may contain spaces,
            // as in "long long". Skipping whitespace first removes the separator after the target
            // name.
            std::getline(fields >> std::ws, converter);
            // emplace refuses a pair that is already present, so a line listing the same pair
            // twice fails here and the first entry stays.
            EXPECT_TRUE(table[source].emplace(target, converter).second) << line;
        }
        return table;
    }
};

// Walks all TDWType values and not just the SQL ones, so a builder registered for a pair outside
// the SQL range also fails, as nothing can be listed for it.
TEST_F(SqlToSqlTableTest, EveryPairHoldsTheTranscribedClass)
{
    const auto expected = Expected();
    int filled = 0;
    for (int32_t s = 0; s < TDW_TYPE_COUNT; ++s)
    {
        for (int32_t t = 0; t < TDW_TYPE_COUNT; ++t)
        {
            const TDWType source = static_cast<TDWType>(s);
            const TDWType target = static_cast<TDWType>(t);
            const bool sqlPair = s >= TDW_SQL_CHAR && s <= TDW_SQL_GUID && t >= TDW_SQL_CHAR && t <= TDW_SQL_GUID;
            std::string listed;
            if (sqlPair && expected.count(TypeName(source)) && expected.at(TypeName(source)).count(TypeName(target)))
            {
                listed = expected.at(TypeName(source)).at(TypeName(target));
            }
            // This must be fatal: for a listed pair without a builder, the code below would ask
            // the factory for a converter it can't create.
            ASSERT_EQ(!listed.empty(), m_factory.HasSqlToSqlBuilder(source, target)) << s << " " << t;
            if (listed.empty())
            {
                continue;
            }
            ++filled;
            SqlData& from = Holder(source);
            SqlData& to = Holder(target);
            AutoPtr<ISqlToSqlConverter> converter = Converter(from, to);
            // Dereferencing the pointer makes typeid report the class of the object that was
            // built, not the interface.
            const std::string actual = Notation(typeid(*converter));
            // The table names a builder here instead of a class, so the expected class is worked
            // out from the holders: the identity converter for equal encodings, otherwise the wide
            // or narrow character converter according to the source.
            if ("SqlToSqlIdentCharCvtBuilder" == listed)
            {
                // The builder chooses by the encodings of the two holders.
                const bool equal = from.GetMetadata()->GetEncoding() == to.GetMetadata()->GetEncoding();
                EXPECT_EQ(equal ? "IdentVarLenCvt"
                                : (IsSqlWideCharacterType(s) ? "WCharToWCharCvt<wchar_t*>" : "CharToCharCvt<unsigned char*>"),
                          actual)
                    << TypeName(source) << " " << TypeName(target);
                continue;
            }
            EXPECT_EQ(Folded(listed), actual) << TypeName(source) << " " << TypeName(target);
        }
    }
    // Pins the total, so a pair dropped from both the factory and the table, which would still
    // agree with each other, is noticed.
    EXPECT_EQ(1168, filled);
}

TEST_F(SqlToSqlTableTest, CountsPerSourceSumToTheWhole)
{
    std::map<std::string, size_t> expectedCounts;
    const auto expected = Expected();
    for (int32_t s = TDW_SQL_CHAR; s <= TDW_SQL_GUID; ++s)
    {
        const TDWType source = static_cast<TDWType>(s);
        size_t filled = 0;
        for (int32_t t = 0; t < TDW_TYPE_COUNT; ++t)
        {
            filled += m_factory.HasSqlToSqlBuilder(source, static_cast<TDWType>(t)) ? 1 : 0;
        }
        // 36 applies to the 14 numeric sources, BIT included, which none of the branches below
        // picks out. With the other groups the sum is 504 + 240 + 27 + 66 + 290 + 22 + 12 + 7 =
        // 1168, the total the previous test expects.
        size_t wanted = 36;
        if (IsSqlNarrowCharacterType(s) || IsSqlWideCharacterType(s))
        {
            wanted = 40;
        }
        else if (IsSqlBinaryType(s))
        {
            wanted = 9;
        }
        else if (IsSqlIntervalType(s))
        {
            wanted = GetIntervalKind(s).IsYearMonth() ? 22 : 29;
        }
        else if (TDW_SQL_TYPE_DATE == s || TDW_SQL_TYPE_TIME == s)
        {
            wanted = 11;
        }
        else if (TDW_SQL_TYPE_TIMESTAMP == s)
        {
            wanted = 12;
        }
        else if (TDW_SQL_GUID == s)
        {
            wanted = 7;
        }
        EXPECT_EQ(wanted, filled) << TypeName(source);
        // The table is held to the same number as the factory, so a failure shows which of the two
        // is off. A source absent from the table counts as zero instead of making at() throw.
        EXPECT_EQ(wanted, expected.count(TypeName(source)) ? expected.at(TypeName(source)).size() : 0u)
            << TypeName(source);
    }
}

TEST_F(SqlToSqlTableTest, PairsOutsideTheTableAreUnsupported)
{
    const std::pair<TDWType, TDWType> pairs[] = {
        {TDW_SQL_TYPE_DATE, TDW_SQL_TYPE_TIME},   {TDW_SQL_GUID, TDW_SQL_BINARY},
        {TDW_SQL_BINARY, TDW_SQL_SINTEGER},       {TDW_SQL_INTERVAL_DAY, TDW_SQL_DOUBLE},
        {TDW_SQL_INTERVAL_YEAR, TDW_SQL_INTERVAL_DAY}, {TDW_SQL_BIT, TDW_SQL_TYPE_DATE},
        {TDW_SQL_BINARY, TDW_SQL_GUID},           {TDW_SQL_TYPE_TIME, TDW_SQL_TYPE_DATE},
        {TDW_SQL_INTERVAL_SECOND, TDW_SQL_BIT},   {TDW_SQL_TYPE_TIMESTAMP, TDW_SQL_SBIGINT}};
    for (const auto& pair : pairs)
    {
        SqlData& source = Holder(pair.first);
        SqlData& target = Holder(pair.second);
        // The error has to come from creating the converter; Convert is never called. The holders
        // themselves are valid, so the unsupported pair is what is being refused.
        EXPECT_EQ("DataConvAlgorithmNotSupported", RaisedKey([&] { Converter(source, target); }))
            << TypeName(pair.first) << " " << TypeName(pair.second);
    }
}

} // namespace
