// The comparison functors: the six relations over every value type, the
// floating-point rules, and character values through the binary collator
// with both empty-string choices.
#include "SQLEngine/ETree/Boolean/ComparisonAlgorithms/ETComparisonRelations.h"
#include "SQLEngine/ETree/ETValueTypeList.h"
#include "DSI/DSIColumnMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"

#include "etree_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace Tavro::SQLEngine;
using namespace ETreeTesting;
using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;

namespace {

// The six relations as one word, in the order EQ NE GT GE LT LE.
const std::string LESS = "010011";
const std::string EQUAL = "100101";
const std::string GREATER = "011100";
const std::string NONE = "000000";

template <class T>
std::string Relations(int16_t in_sqlType, bool in_isUnsigned, const T& in_left, const T& in_right)
{
    ETDataRequest left(in_sqlType, in_isUnsigned);
    ETDataRequest right(in_sqlType, in_isUnsigned);
    *static_cast<T*>(left.GetSqlData()->GetBuffer()) = in_left;
    *static_cast<T*>(right.GetSqlData()->GetBuffer()) = in_right;
    std::string word;
    word += ETEQFunctorT<T>(left, right)() ? '1' : '0';
    word += ETNEFunctorT<T>(left, right)() ? '1' : '0';
    word += ETGTFunctorT<T>(left, right)() ? '1' : '0';
    word += ETGEFunctorT<T>(left, right)() ? '1' : '0';
    word += ETLTFunctorT<T>(left, right)() ? '1' : '0';
    word += ETLEFunctorT<T>(left, right)() ? '1' : '0';
    return word;
}

// Minimum, maximum, 0 and -1 in T's own width and signedness: no widening.
template <class T>
void ExpectIntegerOrder(int16_t in_sqlType, bool in_isUnsigned)
{
    using Limits = std::numeric_limits<T>;
    const T minusOne = static_cast<T>(-1);
    const std::string name = std::to_string(in_sqlType) + (in_isUnsigned ? " unsigned" : " signed");
    EXPECT_EQ(LESS, Relations<T>(in_sqlType, in_isUnsigned, Limits::min(), Limits::max())) << name;
    EXPECT_EQ(GREATER, Relations<T>(in_sqlType, in_isUnsigned, Limits::max(), Limits::min())) << name;
    EXPECT_EQ(EQUAL, Relations<T>(in_sqlType, in_isUnsigned, Limits::max(), Limits::max())) << name;
    EXPECT_EQ(EQUAL, Relations<T>(in_sqlType, in_isUnsigned, minusOne, minusOne)) << name;
    // -1 is below 0 when signed and the maximum when unsigned.
    EXPECT_EQ(Limits::is_signed ? GREATER : LESS, Relations<T>(in_sqlType, in_isUnsigned, T(0), minusOne)) << name;
    EXPECT_EQ(Limits::is_signed ? LESS : GREATER, Relations<T>(in_sqlType, in_isUnsigned, minusOne, T(1))) << name;
}

template <class T>
T NextAbove(T in_value)
{
    return std::nextafter(in_value, std::numeric_limits<T>::infinity());
}

template <class T>
void ExpectFloatingRules(int16_t in_sqlType)
{
    using Limits = std::numeric_limits<T>;
    const T inf = Limits::infinity();
    const T nan = Limits::quiet_NaN();
    const T otherNan = -nan;
    struct Case
    {
        T m_left;
        T m_right;
        std::string m_relations;
    };
    const Case cases[] = {
        {T(0), -T(0), EQUAL},
        {-T(0), T(0), EQUAL},
        {T(1), T(1), EQUAL},
        // Neighbours one ulp apart are different values, in both orders and
        // at every magnitude.
        {T(1), NextAbove(T(1)), LESS},
        {NextAbove(T(1)), T(1), GREATER},
        {T(1e10), NextAbove(T(1e10)), LESS},
        {NextAbove(T(1e10)), T(1e10), GREATER},
        {T(1e-9), T(2e-9), LESS},
        {T(2e-9), T(1e-9), GREATER},
        {inf, inf, EQUAL},
        {-inf, -inf, EQUAL},
        {inf, -inf, GREATER},
        {-inf, inf, LESS},
        {inf, T(1), GREATER},
        {T(1), inf, LESS},
        // A NaN is ordered against nothing; only its own bits make it equal.
        {nan, T(1), NONE},
        {T(1), nan, NONE},
        {nan, inf, NONE},
        {nan, nan, "100000"},
        {nan, otherNan, NONE},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_relations, Relations<T>(in_sqlType, false, c.m_left, c.m_right))
            << sizeof(T) << "-byte " << c.m_left << " against " << c.m_right;
    }
}

} // namespace

TEST(ComparisonFunctorTest, IntegersCompareInTheirOwnWidthAndSignedness)
{
    ExpectIntegerOrder<long long>(SQL_BIGINT, false);
    ExpectIntegerOrder<unsigned long long>(SQL_BIGINT, true);
    ExpectIntegerOrder<int>(SQL_INTEGER, false);
    ExpectIntegerOrder<unsigned int>(SQL_INTEGER, true);
    ExpectIntegerOrder<short>(SQL_SMALLINT, false);
    ExpectIntegerOrder<unsigned short>(SQL_SMALLINT, true);
    ExpectIntegerOrder<signed char>(SQL_TINYINT, false);
    ExpectIntegerOrder<unsigned char>(SQL_TINYINT, true);
    EXPECT_EQ(GREATER, Relations<unsigned char>(SQL_TINYINT, true, 255, 1));
    EXPECT_EQ(LESS, Relations<signed char>(SQL_TINYINT, false, -1, 1));
}

TEST(ComparisonFunctorTest, FloatingPointEqualityIsExactAndNaNIsOrderedAgainstNothing)
{
    ExpectFloatingRules<float>(SQL_REAL);
    ExpectFloatingRules<double>(SQL_DOUBLE);
    // Where a relative tolerance would have made both orders disagree.
    EXPECT_EQ(LESS, Relations<float>(SQL_REAL, false, 8388607.0f, 8388608.0f));
    EXPECT_EQ(LESS, Relations<double>(SQL_DOUBLE, false, 4503599627370495.0, 4503599627370496.0));
}

TEST(ComparisonFunctorTest, ValueClassesCompareByTheirOwnOrder)
{
    using namespace Tavro::Support;
    const auto text = [](const char* in_text) { return tavro_wstring(in_text); };
    EXPECT_EQ(LESS, Relations(SQL_TYPE_DATE, false, TDWDate(-1, 12, 31), TDWDate(1, 1, 1)));
    EXPECT_EQ(GREATER, Relations(SQL_TYPE_DATE, false, TDWDate(1, 1, 1), TDWDate(-1, 12, 31)));
    EXPECT_EQ(EQUAL, Relations(SQL_TYPE_DATE, false, TDWDate(2024, 2, 29), TDWDate(2024, 2, 29)));
    EXPECT_EQ(LESS, Relations(SQL_TYPE_TIME, false, TDWTime(23, 59, 59, 0), TDWTime(23, 59, 59, 1)));
    EXPECT_EQ(GREATER, Relations(SQL_TYPE_TIMESTAMP, false, TDWTimestamp(text("2024-01-02 00:00:00"), true),
                                 TDWTimestamp(text("2024-01-01 23:59:59.999"), true)));
    // The first field decides before the later ones.
    EXPECT_EQ(GREATER, Relations(SQL_GUID, false, TDWGuid(text("00000001-0000-0000-0000-000000000000"), true),
                                 TDWGuid(text("00000000-FFFF-FFFF-FFFF-FFFFFFFFFFFF"), true)));
    EXPECT_EQ(LESS, Relations(SQL_GUID, false, TDWGuid(text("00000000-0000-0000-0000-000000000001"), true),
                              TDWGuid(text("00000000-0000-0000-0000-000000000002"), true)));
    EXPECT_EQ(EQUAL, Relations(SQL_GUID, false, TDWGuid(text("6F9619FF-8B86-D011-B42D-00C04FC964FF"), true),
                               TDWGuid(text("6f9619ff-8b86-d011-b42d-00c04fc964ff"), true)));
    // Different scales of one number are equal; order goes by value.
    EXPECT_EQ(EQUAL, Relations(SQL_NUMERIC, false, TDWExactNumericType(text("1.50"), true),
                               TDWExactNumericType(text("1.5"), true)));
    EXPECT_EQ(LESS, Relations(SQL_DECIMAL, false, TDWExactNumericType(text("-10.001"), true),
                              TDWExactNumericType(text("-10"), true)));
    EXPECT_EQ(GREATER, Relations(SQL_NUMERIC, false, TDWExactNumericType(text("0.01"), true),
                                 TDWExactNumericType(text("-0.01"), true)));
    // Intervals: a negative one sorts below zero; the sign of zero is the
    // class's affair, and the functors follow its operators.
    EXPECT_EQ(LESS,
              Relations(SQL_INTERVAL_DAY, false, TDWSingleFieldInterval(5, true), TDWSingleFieldInterval(0, false)));
    EXPECT_EQ(LESS, Relations(SQL_INTERVAL_YEAR_TO_MONTH, false, TDWYearMonthInterval(1, 2, true),
                              TDWYearMonthInterval(0, 0, false)));
    EXPECT_EQ(GREATER, Relations(SQL_INTERVAL_DAY_TO_SECOND, false, TDWDaySecondInterval(0, 0, 0, 1, 0, false),
                                 TDWDaySecondInterval(0, 23, 59, 59, 0, true)));
    const TDWSingleFieldInterval negativeZero(0, true);
    const TDWSingleFieldInterval zero(0, false);
    const std::string classOrder = std::string(negativeZero == zero ? "1" : "0") + (negativeZero != zero ? "1" : "0") +
                                   (negativeZero > zero ? "1" : "0") + (negativeZero >= zero ? "1" : "0") +
                                   (negativeZero < zero ? "1" : "0") + (negativeZero <= zero ? "1" : "0");
    EXPECT_EQ(classOrder, Relations(SQL_INTERVAL_DAY, false, negativeZero, zero));
}

namespace {

using CharFunctorResults = std::vector<ETBoolean>;

struct CharOperand
{
    bool m_isNull;
    std::string m_text;
};

// Writes an operand as a producer does: NULL by the flag alone (length 0),
// text in the holder's encoding.
void Store(const CharOperand& in_operand, ETDataRequest& io_request)
{
    io_request.GetSqlData()->SetNull(false);
    io_request.GetSqlData()->SetLength(0);
    if (in_operand.m_isNull)
    {
        io_request.GetSqlData()->SetNull(true);
        return;
    }
    io_request.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
    io_request.SatisfyWith(tavro_wstring(in_operand.m_text));
}

template <bool B>
CharFunctorResults CharRelations(int16_t in_sqlType, const CharOperand& in_left, const CharOperand& in_right)
{
    ETDataRequest left(in_sqlType, false);
    ETDataRequest right(in_sqlType, false);
    // A holder with a buffer, as the comparison nodes make them.
    left.GetSqlData()->SetLength(1);
    right.GetSqlData()->SetLength(1);
    Store(in_left, left);
    Store(in_right, right);
    const auto collator = [&]() {
        return Tavro::DSI::DSIColumnMetadata::GetDefaultCollation()->CreateCollator(
            left.GetSqlData()->GetMetadata()->GetEncoding());
    };
    return {ETEQCharFunctorT<B>(left, right, collator())(), ETNECharFunctorT<B>(left, right, collator())(),
            ETGTCharFunctorT<B>(left, right, collator())(), ETGECharFunctorT<B>(left, right, collator())(),
            ETLTCharFunctorT<B>(left, right, collator())(), ETLECharFunctorT<B>(left, right, collator())()};
}

const ETBoolean T = ET_TRUE;
const ETBoolean F = ET_FALSE;
const ETBoolean U = ET_UNKNOWN;
const CharFunctorResults C_LESS = {F, T, F, F, T, T};
const CharFunctorResults C_EQUAL = {T, F, F, T, F, T};
const CharFunctorResults C_GREATER = {F, T, T, T, F, F};
const CharFunctorResults C_UNKNOWN = {U, U, U, U, U, U};

} // namespace

TEST(ComparisonFunctorTest, CharacterValuesFollowTheCollatorAndTheEmptyStringChoice)
{
    const CharOperand null{true, ""};
    const CharOperand empty{false, ""};
    const CharOperand a{false, "a"};
    const CharOperand ab{false, "ab"};
    const CharOperand abBlanks{false, "ab  "};
    struct Case
    {
        CharOperand m_left;
        CharOperand m_right;
        CharFunctorResults m_emptyIsValue;
        CharFunctorResults m_emptyIsNull;
    };
    const Case cases[] = {
        {null, a, C_UNKNOWN, C_LESS},      {a, null, C_UNKNOWN, C_GREATER},     {null, null, C_UNKNOWN, C_EQUAL},
        {null, empty, C_UNKNOWN, C_EQUAL}, {empty, empty, C_EQUAL, C_EQUAL},    {empty, a, C_LESS, C_LESS},
        {a, ab, C_LESS, C_LESS},           {ab, a, C_GREATER, C_GREATER},       {ab, abBlanks, C_EQUAL, C_EQUAL},
        {abBlanks, ab, C_EQUAL, C_EQUAL},  {abBlanks, a, C_GREATER, C_GREATER},
    };
    for (int16_t sqlType : {int16_t(SQL_VARCHAR), int16_t(SQL_WVARCHAR)})
    {
        for (const Case& c : cases)
        {
            const std::string name = std::to_string(sqlType) + " '" + c.m_left.m_text + "'" +
                                     (c.m_left.m_isNull ? "(NULL)" : "") + " against '" + c.m_right.m_text + "'" +
                                     (c.m_right.m_isNull ? "(NULL)" : "");
            EXPECT_EQ(c.m_emptyIsValue, CharRelations<false>(sqlType, c.m_left, c.m_right)) << name;
            EXPECT_EQ(c.m_emptyIsNull, CharRelations<true>(sqlType, c.m_left, c.m_right)) << name;
        }
    }
}
