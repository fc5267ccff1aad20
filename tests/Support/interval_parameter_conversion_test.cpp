// Interval parameters: the fold, split and drop engine against the
// independent reference for every pair of intervals, the worked examples of
// re-expressed fields and rescaled fractions, the text of each kind in
// narrow and wide columns, and single fields into integers and exact
// numbers.

#include "conversion_testing.h"
#include "interval_conversion_testing.h"
#include "numeric_conversion_testing.h"
#include "parameter_testing.h"
#include "sql_to_c_testing.h"

#include "Support/TypedDataWrapper/Conversions/CToSqlBuilders.h"
#include "Support/TypedDataWrapper/Conversions/IntervalCToSqlFunctors.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::FieldOverflow;
using FerrowTest::Outcome;
using FerrowTest::OutcomeListener;
using FerrowTest::OutOfRange;
using FerrowTest::PlatformForConversions;
using FerrowTest::RunFunctor;

namespace {

// Fills target buffers before a conversion, so that bytes the functor did not write can be told
// from zeros and from ASCII text.
constexpr unsigned char UNTOUCHED = 0xAB;

// The outcome for a field or a fraction that has no exact place in the target. It does not depend
// on the sign, unlike the outcomes for a leading field with too many digits.
const Outcome INVALID = FieldOverflow(CONV_OVERFLOW_INVALID);

/// An application structure of the kind holding the fields.
SQL_INTERVAL_STRUCT Structure(IntervalKind in_kind, const IntervalFields& in_fields, int16_t in_sign = -1)
{
    SQL_INTERVAL_STRUCT structure;
    StoreCInterval(in_fields, in_kind, structure);
    // interval_type is not read: a wrong one changes nothing.
    structure.interval_type = SQL_IS_YEAR;
    // A negative in_sign, the default, keeps the sign that StoreCInterval took from the fields.
    // Other values are stored as they are, so a test can pass a sign such as 2 that IntervalFields
    // cannot express.
    if (0 <= in_sign)
    {
        structure.interval_sign = in_sign;
    }
    return structure;
}

// Assigns the listed values to consecutive units, starting with the first unit of the kind: {90,
// 30} for minute to second sets 90 minutes and 30 seconds. The list must not be longer than the
// units from that one on. Units not named keep the value a new IntervalFields gives them.
IntervalFields Fields(IntervalKind in_kind, std::initializer_list<uint32_t> in_fields, uint32_t in_fraction = 0,
                      bool in_negative = false)
{
    IntervalFields fields;
    int unit = UnitIndex(in_kind.first);
    for (uint32_t field : in_fields)
    {
        fields.units[unit++] = field;
    }
    fields.fraction = in_fraction;
    fields.isNegative = in_negative;
    return fields;
}

// The C leading precision is fixed at 2 because interval targets do not check it: the tests below
// bind 400000000 years with it and get only the outcome of the SQL side.
IntervalParameterState PrecisionsOf(int16_t in_cFraction, int16_t in_sqlFraction, uint64_t in_sqlLeading)
{
    IntervalParameterState state;
    state.m_cLeadingPrecision = 2;
    state.m_cFractionalPrecision = in_cFraction;
    state.m_sqlPrecision = in_sqlFraction;
    state.m_sqlLeadingPrecision = in_sqlLeading;
    return state;
}

// What one conversion left behind: the target read back into plain fields, the posted outcomes in
// their order, and the length word.
struct Bound
{
    IntervalFields fields;
    std::vector<Outcome> posted;
    int64_t length = 0;
};

// Runs the functor for one pair of types from start to end. The value goes through the application
// structure and the stored form of the SQL type, so both layouts are exercised as well as the
// arithmetic, and LoadSqlInterval turns the result back into comparable fields.
template <TDWType C, TDWType S>
Bound BindInterval(const IntervalFields& in_value, const IntervalParameterState& in_state, int16_t in_sign = -1)
{
    CToSqlFunctor<C, S> functor(in_state);
    const SQL_INTERVAL_STRUCT source = Structure(GetIntervalKind(C), in_value, in_sign);
    // The stored form depends on S, since intervals with one field and with several fields use
    // different types.
    SqlIntervalValue<S> target;
    int64_t length = 0;
    OutcomeListener listener;
    RunFunctor(functor, source, &target, length, listener);
    Bound bound;
    bound.fields = LoadSqlInterval<S>(&target);
    bound.posted = listener.m_posted;
    bound.length = length;
    return bound;
}

// ---- Every interval pair against the reference --------------------------------

template <TDWType C, TDWType S>
void CheckPairAgainstReference(std::mt19937_64& io_random)
{
    // A pair that mixes year-month and day-time has no interval conversion. The discarded branch
    // is not instantiated, so no functor is requested for such a pair.
    if constexpr (IntervalParameterGroup::TO_INTERVAL == GetIntervalParameterGroup(C, S))
    {
        constexpr IntervalKind from = GetIntervalKind(C);
        constexpr IntervalKind to = GetIntervalKind(S);
        for (int round = 0; round < 300; ++round)
        {
            // The digits run from 0 to 9, the valid range of a fractional precision. The leading
            // precision runs from 0 to 10, so it covers both values that nothing but an empty
            // field could satisfy and values no 32-bit field exceeds.
            const int cDigits = static_cast<int>(io_random() % 10);
            const int sqlDigits = static_cast<int>(io_random() % 10);
            const uint64_t leadingPrecision = io_random() % 11;
            const IntervalFields source = FerrowTest::RandomInterval(from, cDigits, io_random);
            const Bound bound = BindInterval<C, S>(
                source, PrecisionsOf(static_cast<int16_t>(cDigits), static_cast<int16_t>(sqlDigits), leadingPrecision));

            // The reference computes the expected fields apart from the functor. The code below
            // adds the outcomes and the zeroed fields, which depend on the leading precision.
            const FerrowTest::ReferenceReexpression reference =
                FerrowTest::ReferenceReexpress(source, from, cDigits, to, sqlDigits);
            IntervalFields expected = reference.fields;
            // The vectors are compared element by element, so the checks below must add their
            // outcomes in the order in which the engine posts them: fold, cut, then leading
            // precision.
            std::vector<Outcome> posted;
            // Units are ordered from large to small, so a source that starts at a larger unit than
            // the target has to be multiplied into the target's leading field, as days are into
            // hours.
            const bool folded = from.first < to.first;
            // A folded total must fit both 32 bits and the leading precision. 3 days make 72
            // hours: with precision 2 they are stored, with precision 1 the field becomes 0 and
            // the value is refused.
            if (folded && (reference.leading > 0xFFFFFFFFu ||
                           static_cast<uint64_t>(FerrowTest::DecimalDigits(reference.leading)) > leadingPrecision))
            {
                posted.push_back(INVALID);
                expected.units[UnitIndex(to.first)] = 0;
            }
            // A target with seconds loses no whole unit: a cut is then a
            // fraction digit, refused by the rescaling.
            if (reference.cut)
            {
                posted.push_back(INVALID);
                expected.fraction = 0;
            }
            // Reads the leading field as it stands after the fold check, so a refused fold is
            // measured as 0 and not by its old total. A field that is too long here is reported
            // but keeps its value, unlike a refused fold.
            if (static_cast<uint64_t>(FerrowTest::DecimalDigits(expected.units[UnitIndex(to.first)])) >
                leadingPrecision)
            {
                // The side follows the sign: too large for a positive interval and too small for a
                // negative one.
                posted.push_back(FieldOverflow(FerrowTest::SignSide(source.isNegative)));
            }
            SCOPED_TRACE("C " + std::to_string(C) + " to SQL " + std::to_string(S) + " value " +
                         FerrowTest::DescribeInterval(source) + " precisions " + std::to_string(cDigits) + "/" +
                         std::to_string(sqlDigits) + "/" + std::to_string(leadingPrecision));
            // A failed ASSERT leaves only this function, so the first mismatch ends the rounds of
            // this pair and the other pairs still run.
            ASSERT_EQ(static_cast<int64_t>(sizeof(SqlIntervalValue<S>)), bound.length);
            ASSERT_EQ(FerrowTest::DescribeInterval(expected), FerrowTest::DescribeInterval(bound.fields));
            ASSERT_EQ(posted, bound.posted);
        }
    }
}

// Expands one C type against a list of SQL types. The comma fold runs from left to right, so the
// pairs draw from the shared generator in a fixed order.
template <TDWType C, TDWType... Ss>
void CheckRowAgainstReference(std::mt19937_64& io_random)
{
    (CheckPairAgainstReference<C, Ss>(io_random), ...);
}

// The 13 SQL interval types as a macro, because a template argument list given explicitly can fill
// only one trailing pack: CheckEveryIntervalPair takes the C types as its pack and gets the SQL
// types from here.
#define SQL_INTERVALS                                                                                \
    TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_MINUTE,              \
        TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR_TO_MINUTE,      \
        TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_MINUTE_TO_SECOND, \
        TDW_SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_YEAR, TDW_SQL_INTERVAL_YEAR_TO_MONTH

// Together with the row check this visits 13 by 13 pairs. Ten kinds are day-time and three are
// year-month, so 10 * 10 + 3 * 3 = 109 pairs are really converted, 300 times each.
template <TDWType... Cs>
void CheckEveryIntervalPair(std::mt19937_64& io_random)
{
    (CheckRowAgainstReference<Cs, SQL_INTERVALS>(io_random), ...);
}

TEST(IntervalParameterEngineTest, EveryPairMatchesTheTotalOfItsValue)
{
    // The fixed seed gives the same sequence of draws in every run, so a failure can be repeated.
    // Adding a type or a draw shifts the values of all the pairs after it.
    std::mt19937_64 random(181226);
    CheckEveryIntervalPair<TDW_C_INTERVAL_DAY, TDW_C_INTERVAL_DAY_TO_HOUR, TDW_C_INTERVAL_DAY_TO_MINUTE,
                           TDW_C_INTERVAL_DAY_TO_SECOND, TDW_C_INTERVAL_HOUR, TDW_C_INTERVAL_HOUR_TO_MINUTE,
                           TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_C_INTERVAL_MINUTE, TDW_C_INTERVAL_MINUTE_TO_SECOND,
                           TDW_C_INTERVAL_MONTH, TDW_C_INTERVAL_SECOND, TDW_C_INTERVAL_YEAR,
                           TDW_C_INTERVAL_YEAR_TO_MONTH>(random);
}

// ---- Worked examples ------------------------------------------------------------

TEST(IntervalParameterTest, FieldsFoldSplitAndRefuseWhatHasNoPlace)
{
    const IntervalKind day = GetIntervalKind(TDW_C_INTERVAL_DAY);
    // 3 days are 3 * 24 = 72 hours, two digits, which leading precision 2 admits. With precision 1
    // below, the field is set to 0 and the fold is refused.
    Bound bound = BindInterval<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR>(Fields(day, {3}), PrecisionsOf(6, 6, 2));
    EXPECT_EQ(72u, bound.fields[IntervalUnit::HOUR]);
    EXPECT_TRUE(bound.posted.empty());
    bound = BindInterval<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR>(Fields(day, {3}), PrecisionsOf(6, 6, 1));
    EXPECT_EQ(0u, bound.fields[IntervalUnit::HOUR]);
    EXPECT_EQ(std::vector<Outcome>{INVALID}, bound.posted);

    const IntervalKind hour = GetIntervalKind(TDW_C_INTERVAL_HOUR);
    // 49 hours split into 2 days and 1 hour. DescribeInterval lists the sign, then year, month,
    // day, hour, minute and second, then the fraction.
    bound = BindInterval<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR>(Fields(hour, {49}), PrecisionsOf(6, 6, 2));
    EXPECT_EQ("+0 0 2 1 0 0 .0", FerrowTest::DescribeInterval(bound.fields));
    EXPECT_TRUE(bound.posted.empty());
    // A target of days alone has no place for the remaining hour: the 2 whole days are stored, but
    // the loss is posted. 48 hours below leave no remainder and pass.
    bound = BindInterval<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY>(Fields(hour, {49}), PrecisionsOf(6, 6, 2));
    EXPECT_EQ(2u, bound.fields[IntervalUnit::DAY]);
    EXPECT_EQ(std::vector<Outcome>{INVALID}, bound.posted);
    EXPECT_TRUE((BindInterval<TDW_C_INTERVAL_HOUR, TDW_SQL_INTERVAL_DAY>(Fields(hour, {48}), PrecisionsOf(6, 6, 2))
                     .posted.empty()));

    const IntervalKind second = GetIntervalKind(TDW_C_INTERVAL_SECOND);
    // 3661 seconds are 1 hour, 1 minute and 1 second. The fields down to the minute are kept and
    // the last second is reported as lost.
    bound = BindInterval<TDW_C_INTERVAL_SECOND, TDW_SQL_INTERVAL_DAY_TO_MINUTE>(Fields(second, {3661}),
                                                                                PrecisionsOf(6, 6, 2));
    EXPECT_EQ("+0 0 0 1 1 0 .0", FerrowTest::DescribeInterval(bound.fields));
    EXPECT_EQ(std::vector<Outcome>{INVALID}, bound.posted) << "the second dropped";

    const IntervalKind minuteSecond = GetIntervalKind(TDW_C_INTERVAL_MINUTE_TO_SECOND);
    // 90 minutes and 30.5 seconds become 1:30:30.500. The fraction 5 counts tenths at precision 1,
    // so at precision 3 it is 500.
    bound = BindInterval<TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND>(
        Fields(minuteSecond, {90, 30}, 5), PrecisionsOf(1, 3, 2));
    EXPECT_EQ("+0 0 0 1 30 30 .500", FerrowTest::DescribeInterval(bound.fields));
    EXPECT_TRUE(bound.posted.empty());

    const IntervalKind yearMonth = GetIntervalKind(TDW_C_INTERVAL_YEAR_TO_MONTH);
    // 1 year and 6 months fold into 12 + 6 = 18 months. The raw sign 1 makes the interval
    // negative.
    bound = BindInterval<TDW_C_INTERVAL_YEAR_TO_MONTH, TDW_SQL_INTERVAL_MONTH>(Fields(yearMonth, {1, 6}),
                                                                               PrecisionsOf(0, 0, 2), 1);
    EXPECT_EQ("-0 18 0 0 0 0 .0", FerrowTest::DescribeInterval(bound.fields));
    // An interval with one field reports the size of the single-field type as its length, not the
    // size of the application's structure.
    EXPECT_EQ(static_cast<int64_t>(sizeof(TDWSingleFieldInterval)), bound.length);
    const IntervalKind year = GetIntervalKind(TDW_C_INTERVAL_YEAR);
    // The total exceeds 4294967295, the largest value of a 32-bit field, and also the nine digits
    // allowed. The month field must become 0 and not the total modulo 2 to the power 32.
    bound = BindInterval<TDW_C_INTERVAL_YEAR, TDW_SQL_INTERVAL_MONTH>(Fields(year, {400000000}), PrecisionsOf(0, 0, 9));
    EXPECT_EQ(0u, bound.fields[IntervalUnit::MONTH]);
    EXPECT_EQ(std::vector<Outcome>{INVALID}, bound.posted) << "4,800,000,000 months";

    // A copied field outside its unit's range is refused; folded, it counts.
    const IntervalKind dayHour = GetIntervalKind(TDW_C_INTERVAL_DAY_TO_HOUR);
    // The hour 30 is copied as a trailing field, where only 0 to 23 is valid. In the fold below it
    // is just a summand: 24 + 30 = 54 hours.
    bound = BindInterval<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR>(Fields(dayHour, {1, 30}),
                                                                                   PrecisionsOf(6, 6, 2));
    EXPECT_EQ(std::vector<Outcome>{INVALID}, bound.posted);
    bound = BindInterval<TDW_C_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_HOUR>(Fields(dayHour, {1, 30}),
                                                                            PrecisionsOf(6, 6, 2));
    EXPECT_EQ(54u, bound.fields[IntervalUnit::HOUR]);
    EXPECT_TRUE(bound.posted.empty());

    // No fold is needed here, so the three digits stay in the target although the leading
    // precision is 2, and only the outcome tells of the overflow. The same value with sign 1
    // reports the other side.
    bound = BindInterval<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY>(Fields(day, {123}), PrecisionsOf(6, 6, 2));
    EXPECT_EQ(123u, bound.fields[IntervalUnit::DAY]);
    EXPECT_EQ(std::vector<Outcome>{FieldOverflow(CONV_OVERFLOW_TOO_LARGE)}, bound.posted);
    bound = BindInterval<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY>(Fields(day, {123}), PrecisionsOf(6, 6, 2), 1);
    EXPECT_EQ(std::vector<Outcome>{FieldOverflow(CONV_OVERFLOW_TOO_SMALL)}, bound.posted);

    // A negative zero keeps its sign; any sign but 1 is positive.
    bound = BindInterval<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND>(
        Fields(GetIntervalKind(TDW_C_INTERVAL_DAY_TO_SECOND), {0, 0, 0, 0}), PrecisionsOf(6, 6, 2), 1);
    // The sign has to survive apart from the fields, because a zero interval has no other trace of
    // it.
    EXPECT_TRUE(bound.fields.isNegative);
    EXPECT_TRUE(bound.posted.empty());
    bound = BindInterval<TDW_C_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY>(Fields(day, {5}), PrecisionsOf(6, 6, 2), 2);
    EXPECT_FALSE(bound.fields.isNegative);
}

// Covers the rescaling on its own and then once through a whole functor. A refused fraction gives
// 0 and exactly one outcome.
TEST(IntervalParameterTest, FractionsRescaleWithoutLosingADigit)
{
    OutcomeListener listener;
    const struct
    {
        // The fraction is an integer counted in units of its precision. From 6 to 3 digits it is
        // divided by 1000: 123000 gives 123, while 123456 would lose 456 and is refused. Upwards
        // it is multiplied: 99 at 2 digits is 990000000 at 9.
        uint32_t fraction;
        int16_t from;
        int16_t to;
        // The product must fit 32 bits: 4294967 * 1000 = 4294967000 is below 4294967295, while
        // 4294968 * 1000 is above it. A nonzero fraction from a precision of 0 or -1 is refused,
        // and so is a target precision of 11, even for a zero fraction.
        uint32_t expected;
        bool refused;
    } cases[] = {
        {123456, 6, 3, 0, true},
        {123000, 6, 3, 123, false},
        {5, 0, 6, 0, true},
        {0, 0, 6, 0, false},
        {99, 2, 9, 990000000, false},
        {0, 0, 0, 0, false},
        {5, 3, 0, 0, true},
        {7, 4, 4, 7, false},
        {0, 1, 11, 0, true},
        {1, -1, 3, 0, true},
        {4294967, 3, 6, 4294967000u, false},
        {4294968, 3, 6, 0, true},
        {1000000000, 9, 19, 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.fraction) + " from " + std::to_string(c.from) + " to " + std::to_string(c.to));
        // One listener serves all the rows, so the outcomes of the previous row must be dropped
        // first.
        listener.m_posted.clear();
        EXPECT_EQ(c.expected,
                  CIntervalTypesConversion::CTSConvertFractionalSeconds(c.fraction, c.from, c.to, listener));
        EXPECT_EQ(c.refused ? std::vector<Outcome>{INVALID} : std::vector<Outcome>{}, listener.m_posted);
    }

    const IntervalKind daySecond = GetIntervalKind(TDW_C_INTERVAL_DAY_TO_SECOND);
    // The same loss through the functor: 123456 at 6 digits has no exact form at 3, so the stored
    // fraction is 0.
    const Bound bound = BindInterval<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND>(
        Fields(daySecond, {1, 2, 3, 4}, 123456), PrecisionsOf(6, 3, 2));
    EXPECT_EQ(0u, bound.fields.fraction);
    EXPECT_EQ(std::vector<Outcome>{INVALID}, bound.posted);
}

// ---- Text -------------------------------------------------------------------------

struct TextCase
{
    TDWType c;
    IntervalFields value;
    // The raw interval_sign given to the structure; it replaces the sign in value.
    int16_t sign;
    uint64_t leading;
    int16_t fraction;
    // Counted in characters; the test multiplies it by the size of the code unit before it binds.
    int64_t room;
    const char* text; // nullptr: nothing written
    // Message keys in posting order. A key can come with a written text, as when a fraction has
    // more digits than its precision.
    std::vector<std::string> posted;
};

// Binds one row to a text column of C's kind. out_length goes in as the room in bytes and comes
// out as the bytes written, or unchanged after a refusal.
template <TDWType C>
void BindText(const TextCase& in_case, EncodingType in_encoding, bool in_wide, std::string& out_bytes,
              int64_t& out_length, std::vector<std::string>& out_posted)
{
    IntervalParameterState state;
    state.m_cLeadingPrecision = in_case.leading;
    state.m_cFractionalPrecision = in_case.fraction;
    // The column's length in characters, for a text target.
    state.m_sqlLeadingPrecision = 100;
    state.m_sqlEncoding = in_encoding;
    const SQL_INTERVAL_STRUCT source = Structure(GetIntervalKind(C), in_case.value, in_case.sign);
    std::vector<unsigned char> target(200, UNTOUCHED);
    out_length = in_case.room;
    FerrowTest::RecordingConversionListener listener;
    // The SQL type is a template argument, so the runtime flag has to choose between two
    // instantiations. The encoding within the wide type is passed in the state.
    if (in_wide)
    {
        CToSqlFunctor<C, TDW_SQL_WVARCHAR> functor(state);
        InvokeConversionFunctor(functor, &source, sizeof(source), target.data(), out_length, listener);
    }
    else
    {
        CToSqlFunctor<C, TDW_SQL_VARCHAR> functor(state);
        InvokeConversionFunctor(functor, &source, sizeof(source), target.data(), out_length, listener);
    }
    // Copies the whole buffer and not just the text, so the caller can also see bytes written
    // beyond the reported length.
    out_bytes.assign(reinterpret_cast<const char*>(target.data()), target.size());
    out_posted = listener.m_keys;
}

// Maps the type stored in the row to the template argument BindText needs. A type missing from the
// switch fails the test instead of passing unnoticed.
void BindTextOf(const TextCase& in_case, EncodingType in_encoding, bool in_wide, std::string& out_bytes,
                int64_t& out_length, std::vector<std::string>& out_posted)
{
    switch (in_case.c)
    {
#define FERROW_TEXT_CASE(TYPE)                                                            \
    case TYPE:                                                                            \
        BindText<TYPE>(in_case, in_encoding, in_wide, out_bytes, out_length, out_posted); \
        break;
        FERROW_TEXT_CASE(TDW_C_INTERVAL_DAY)
        FERROW_TEXT_CASE(TDW_C_INTERVAL_DAY_TO_HOUR)
        FERROW_TEXT_CASE(TDW_C_INTERVAL_DAY_TO_MINUTE)
        FERROW_TEXT_CASE(TDW_C_INTERVAL_DAY_TO_SECOND)
        FERROW_TEXT_CASE(TDW_C_INTERVAL_HOUR)
        FERROW_TEXT_CASE(TDW_C_INTERVAL_HOUR_TO_MINUTE)
        FERROW_TEXT_CASE(TDW_C_INTERVAL_HOUR_TO_SECOND)
        FERROW_TEXT_CASE(TDW_C_INTERVAL_MINUTE)
        FERROW_TEXT_CASE(TDW_C_INTERVAL_MINUTE_TO_SECOND)
        FERROW_TEXT_CASE(TDW_C_INTERVAL_MONTH)
        FERROW_TEXT_CASE(TDW_C_INTERVAL_SECOND)
        FERROW_TEXT_CASE(TDW_C_INTERVAL_YEAR)
        FERROW_TEXT_CASE(TDW_C_INTERVAL_YEAR_TO_MONTH)
#undef FERROW_TEXT_CASE
    default:
        // FAIL returns from this function, so the caller goes on with output arguments that were
        // not filled.
        FAIL() << "not a C interval type";
    }
}

// Lets a row name its C type alone. The fields stay positive, since the row's own sign is stored
// later by Structure.
IntervalFields FieldsOf(TDWType in_c, std::initializer_list<uint32_t> in_fields, uint32_t in_fraction = 0)
{
    return Fields(GetIntervalKind(in_c), in_fields, in_fraction);
}

std::vector<TextCase> TextCases()
{
    const std::string badFraction = "InvalidFractionalPrecision";
    const std::string badLeading = "InvalidLeadingPrecision";
    const std::string overflow = "IntervalFieldOverflow";
    const std::string tooLong = "StrRightTruncErr";
    // Leading field: 100 hours need precision 3, and precision 2 refuses them. 1000000000 days are
    // refused even at precision 20, since nine digits are the limit. Fraction: 999 at precision 0
    // and 1000 at precision 3 do not fit, so the key is posted but the text is written without
    // them, as 42 and 42.000; precisions 10 and -1 write nothing. Room: 7:08.9 has 6 characters,
    // so room 6 holds it and room 5 does not.
    return {
        {TDW_C_INTERVAL_DAY_TO_SECOND,
         FieldsOf(TDW_C_INTERVAL_DAY_TO_SECOND, {3, 4, 5, 6}, 7),
         0,
         2,
         6,
         100,
         "3 04:05:06.000007",
         {}},
        {TDW_C_INTERVAL_DAY_TO_SECOND,
         FieldsOf(TDW_C_INTERVAL_DAY_TO_SECOND, {3, 4, 5, 6}, 7),
         1,
         2,
         6,
         100,
         "-3 04:05:06.000007",
         {}},
        {TDW_C_INTERVAL_YEAR_TO_MONTH, FieldsOf(TDW_C_INTERVAL_YEAR_TO_MONTH, {1, 2}), 1, 2, 0, 100, "-1-02", {}},
        {TDW_C_INTERVAL_HOUR_TO_MINUTE, FieldsOf(TDW_C_INTERVAL_HOUR_TO_MINUTE, {100, 0}), 0, 3, 0, 100, "100:00", {}},
        {TDW_C_INTERVAL_HOUR_TO_MINUTE,
         FieldsOf(TDW_C_INTERVAL_HOUR_TO_MINUTE, {100, 0}),
         0,
         2,
         0,
         100,
         nullptr,
         {badLeading}},
        {TDW_C_INTERVAL_DAY, FieldsOf(TDW_C_INTERVAL_DAY, {0}), 1, 2, 0, 100, "-0", {}},
        {TDW_C_INTERVAL_DAY, FieldsOf(TDW_C_INTERVAL_DAY, {0}), 2, 2, 0, 100, "0", {}},
        {TDW_C_INTERVAL_DAY_TO_HOUR, FieldsOf(TDW_C_INTERVAL_DAY_TO_HOUR, {1, 24}), 0, 2, 0, 100, nullptr, {overflow}},
        {TDW_C_INTERVAL_DAY, FieldsOf(TDW_C_INTERVAL_DAY, {1000000000}), 0, 20, 0, 100, nullptr, {overflow}},
        {TDW_C_INTERVAL_SECOND, FieldsOf(TDW_C_INTERVAL_SECOND, {42}, 999), 0, 2, 0, 100, "42", {badFraction}},
        {TDW_C_INTERVAL_SECOND, FieldsOf(TDW_C_INTERVAL_SECOND, {42}, 1000), 0, 2, 3, 100, "42.000", {badFraction}},
        {TDW_C_INTERVAL_SECOND, FieldsOf(TDW_C_INTERVAL_SECOND, {42}, 5), 0, 2, 3, 100, "42.005", {}},
        {TDW_C_INTERVAL_SECOND, FieldsOf(TDW_C_INTERVAL_SECOND, {42}, 5), 0, 2, 10, 100, nullptr, {badFraction}},
        {TDW_C_INTERVAL_SECOND, FieldsOf(TDW_C_INTERVAL_SECOND, {42}, 5), 0, 2, -1, 100, nullptr, {badFraction}},
        {TDW_C_INTERVAL_MONTH, FieldsOf(TDW_C_INTERVAL_MONTH, {30}), 0, 2, 0, 100, "30", {}},
        {TDW_C_INTERVAL_MINUTE_TO_SECOND,
         FieldsOf(TDW_C_INTERVAL_MINUTE_TO_SECOND, {7, 8}, 9),
         0,
         2,
         1,
         6,
         "7:08.9",
         {}},
        {TDW_C_INTERVAL_MINUTE_TO_SECOND,
         FieldsOf(TDW_C_INTERVAL_MINUTE_TO_SECOND, {7, 8}, 9),
         0,
         2,
         1,
         5,
         nullptr,
         {tooLong}},
        {TDW_C_INTERVAL_HOUR_TO_SECOND,
         FieldsOf(TDW_C_INTERVAL_HOUR_TO_SECOND, {7, 8, 9}),
         0,
         5,
         0,
         100,
         "7:08:09",
         {}},
        {TDW_C_INTERVAL_DAY_TO_MINUTE, FieldsOf(TDW_C_INTERVAL_DAY_TO_MINUTE, {7, 8, 59}), 0, 5, 0, 100, "7 08:59", {}},
        {TDW_C_INTERVAL_YEAR, FieldsOf(TDW_C_INTERVAL_YEAR, {999999999}), 0, 65535, 0, 100, "999999999", {}},
    };
}

TEST(IntervalParameterTextTest, EachKindInNarrowAndWideColumns)
{
    PlatformForConversions platform;
    for (const TextCase& c : TextCases())
    {
        for (const EncodingType encoding : {ENC_UTF_8, ENC_UTF_16LE, ENC_UTF_32LE})
        {
            const bool wide = ENC_UTF_8 != encoding;
            // Bytes per code unit. The texts are plain ASCII, so one character is one unit in each
            // of the three encodings.
            const int64_t unit = ENC_UTF_32LE == encoding ? 4 : (wide ? 2 : 1);
            TextCase scaled = c;
            // The row gives its room in characters. Scaling it keeps the limit at the same
            // character in each encoding, so 6 becomes 12 bytes in UTF-16 and 24 in UTF-32.
            scaled.room = c.room * unit;
            SCOPED_TRACE(std::string(c.text ? c.text : "(nothing)") + " in encoding " + std::to_string(encoding));
            std::string bytes;
            int64_t length = 0;
            std::vector<std::string> posted;
            BindTextOf(scaled, encoding, wide, bytes, length, posted);
            EXPECT_EQ(c.posted, posted);
            if (!c.text)
            {
                // A refused text must leave both the length word and each byte of the buffer as
                // they were.
                EXPECT_EQ(scaled.room, length) << "the length word unchanged";
                EXPECT_EQ(std::string(200, static_cast<char>(UNTOUCHED)), bytes);
                continue;
            }
            const std::string text(c.text);
            EXPECT_EQ(static_cast<int64_t>(text.size()) * unit, length);
            // The expected image is the whole buffer: the encoded text followed by fill bytes. A
            // terminator or a stray write behind the text would replace a fill byte and show up in
            // the comparison.
            std::string expected(200, static_cast<char>(UNTOUCHED));
            for (size_t i = 0; i < text.size(); ++i)
            {
                // Clears the unit and then sets its first byte, which is the low one in the
                // little-endian encodings. For UTF-8 the unit is that single byte.
                expected.replace(i * static_cast<size_t>(unit), static_cast<size_t>(unit), static_cast<size_t>(unit),
                                 '\0');
                expected[i * static_cast<size_t>(unit)] = text[i];
            }
            EXPECT_EQ(expected, bytes) << "no terminator";
        }
    }
}

// Checks the exact limit of the room, then the capacity that a converter would request, and last
// the helper that formats the text.
TEST(IntervalParameterTextTest, TextAsLongAsTheRoomFitsAndOneByteLessIsRefused)
{
    IntervalParameterState state;
    state.m_cLeadingPrecision = 2;
    state.m_cFractionalPrecision = 6;
    state.m_sqlLeadingPrecision = 100;
    CToSqlFunctor<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_CHAR> functor(state);
    const SQL_INTERVAL_STRUCT source = Structure(GetIntervalKind(TDW_C_INTERVAL_DAY_TO_SECOND),
                                                 FieldsOf(TDW_C_INTERVAL_DAY_TO_SECOND, {3, 4, 5, 6}, 7));
    EXPECT_EQ(20u, functor.GetCapacity()) << "P + F + 12 with P 2 and F 6";
    char target[32];
    // The text 3 04:05:06.000007 has 17 characters, so 17 bytes suffice without a terminator. With
    // 16 the length stays as it was and the truncation is posted.
    int64_t length = 17;
    OutcomeListener listener;
    RunFunctor(functor, source, target, length, listener);
    EXPECT_EQ(17, length);
    EXPECT_TRUE(listener.m_posted.empty());
    length = 16;
    RunFunctor(functor, source, target, length, listener);
    EXPECT_EQ(16, length);
    // The listener is not cleared between the two runs. The first one posted nothing, so this one
    // outcome belongs to the second.
    EXPECT_EQ((std::vector<Outcome>{{CONV_STRING_TRUNCATION_ERR, 0}}), listener.m_posted);

    // The capacity: the longest text, the column's length if shorter, with a
    // leading precision of at most nine digits.
    state.m_sqlLeadingPrecision = 10;
    // The longest text would take 20 characters, but the column holds 10, so the capacity is 10.
    EXPECT_EQ(10u, (CToSqlFunctor<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_CHAR>(state).GetCapacity()));
    state.m_cLeadingPrecision = 65535;
    state.m_sqlLeadingPrecision = 1000;
    state.m_sqlEncoding = ENC_UTF_16LE;
    // The leading precision 65535 counts as 9, which gives 27 characters. The column of 1000 does
    // not limit them, and UTF-16 doubles them to 54 bytes.
    EXPECT_EQ(2u * (9 + 6 + 12), (CToSqlFunctor<TDW_C_INTERVAL_DAY_TO_SECOND, TDW_SQL_WCHAR>(state).GetCapacity()));

    AutoArrayPtr<char> buffer;
    char* first = nullptr;
    // buffer owns the array and first only points into it, so first is valid no longer than buffer
    // and must not be freed by itself.
    CIntervalTypesConversion::ConvertCIntervalToAnsiCharArray<TDW_C_INTERVAL_DAY_TO_SECOND>(source, 2, 6, buffer, first,
                                                                                            listener);
    EXPECT_EQ(20u, buffer.GetLength());
    EXPECT_EQ(std::string("3 04:05:06.000007"), std::string(first));
    // The text ends at the end of the buffer: the terminator is at index 19 and the 17 characters
    // start at index 2, which is why first is needed besides buffer.
    EXPECT_EQ(buffer.Get() + 19, first + std::strlen(first));
}

// ---- Numbers ------------------------------------------------------------------------

template <TDWType C, TDWType S>
std::vector<Outcome> BindNumber(uint32_t in_field, uint32_t in_fraction, bool in_negative, int16_t in_cFraction,
                                int16_t in_precision, int16_t in_scale, void* out_target, int64_t& out_length)
{
    // Binds a single field, with a fraction for seconds, to a number. Precision and scale matter
    // to exact targets; the integer tests pass 0 for both. The leading precisions keep the
    // defaults of the state.
    IntervalParameterState state;
    state.m_cFractionalPrecision = in_cFraction;
    state.m_sqlPrecision = in_precision;
    state.m_sqlScale = in_scale;
    CToSqlFunctor<C, S> functor(state);
    // Fields puts in_field into the first unit of C's kind, which for these kinds is the only one.
    const SQL_INTERVAL_STRUCT source =
        Structure(GetIntervalKind(C), Fields(GetIntervalKind(C), {in_field}, in_fraction), in_negative ? 1 : 0);
    OutcomeListener listener;
    RunFunctor(functor, source, out_target, out_length, listener);
    return listener.m_posted;
}

// The value is the field with the sign applied, checked against the range of the target type.
TEST(IntervalParameterNumberTest, IntegersTakeTheFieldWithItsSign)
{
    int64_t length = 99;
    unsigned char target[8];
    std::memset(target, UNTOUCHED, sizeof(target));
    EXPECT_TRUE((BindNumber<TDW_C_INTERVAL_YEAR, TDW_SQL_STINYINT>(5, 0, true, 0, 0, 0, target, length).empty()));
    EXPECT_EQ(1, length);
    EXPECT_EQ(-5, static_cast<int8_t>(target[0]));
    // -128 is the lowest value of a signed byte, so 128 passes with a negative sign and is refused
    // with a positive one.
    EXPECT_TRUE((BindNumber<TDW_C_INTERVAL_YEAR, TDW_SQL_STINYINT>(128, 0, true, 0, 0, 0, target, length).empty()));
    EXPECT_EQ(-128, static_cast<int8_t>(target[0]));
    target[0] = UNTOUCHED;
    EXPECT_EQ(std::vector<Outcome>{OutOfRange(CONV_OVERFLOW_TOO_LARGE)},
              (BindNumber<TDW_C_INTERVAL_YEAR, TDW_SQL_STINYINT>(128, 0, false, 0, 0, 0, target, length)));
    EXPECT_EQ(1, length);
    // The byte was refilled before the call, so this shows that a refused value is not stored.
    EXPECT_EQ(UNTOUCHED, target[0]);
    // An unsigned target refuses by the sign and not by the value: even zero is too small when the
    // interval is negative.
    EXPECT_EQ(std::vector<Outcome>{OutOfRange(CONV_OVERFLOW_TOO_SMALL)},
              (BindNumber<TDW_C_INTERVAL_HOUR, TDW_SQL_UTINYINT>(0, 0, true, 0, 0, 0, target, length)))
        << "a negative zero";
    // 3000000000 exceeds 2147483647, the largest signed 32-bit value.
    EXPECT_EQ(std::vector<Outcome>{OutOfRange(CONV_OVERFLOW_TOO_LARGE)},
              (BindNumber<TDW_C_INTERVAL_SECOND, TDW_SQL_SINTEGER>(3000000000u, 5, false, 6, 0, 0, target, length)));
    // The length changed from 1 to 4 although the value was refused, so an integer target sets its
    // length in either case.
    EXPECT_EQ(4, length);
    EXPECT_TRUE(
        (BindNumber<TDW_C_INTERVAL_SECOND, TDW_SQL_SBIGINT>(3000000000u, 5, true, 6, 0, 0, target, length).empty()));
    int64_t wide;
    // Copied instead of cast, since an array of unsigned char need not be aligned for a 64-bit
    // integer.
    std::memcpy(&wide, target, 8);
    EXPECT_EQ(-3000000000, wide) << "the fraction never matters";
    EXPECT_TRUE(
        (BindNumber<TDW_C_INTERVAL_MINUTE, TDW_SQL_USMALLINT>(65535, 0, false, 0, 0, 0, target, length).empty()));
    // -32769 is one below the lowest signed 16-bit value.
    EXPECT_EQ(std::vector<Outcome>{OutOfRange(CONV_OVERFLOW_TOO_SMALL)},
              (BindNumber<TDW_C_INTERVAL_MINUTE, TDW_SQL_SSMALLINT>(32769, 0, true, 0, 0, 0, target, length)));
}

std::string ExactText(const TDWExactNumericType& in_value)
{
    size_t length = 0;
    // AutoArrayPtr takes over the array that ToCharArray returns. The length excludes the
    // terminator, hence the added 1.
    AutoArrayPtr<char> text(in_value.ToCharArray(length, true), length + 1);
    return std::string(text.Get(), length);
}

// The value needs room on both sides of the point. 12345 does not fit (5,2), which leaves three
// integer digits. 12.345 at scale 4 becomes 12.3450, and 12.5 at scale 0 is refused instead of
// being cut or rounded.
TEST(IntervalParameterNumberTest, ExactNumbersKeepEveryDigitOrAreRefused)
{
    const struct
    {
        TDWType c;
        uint32_t field;
        uint32_t fraction;
        bool negative;
        // Gives the fraction its weight: 345 at 3 digits is .345, while 5 at 6 digits is .000005.
        // A fraction of 3450 at 3 digits has one digit too many, so it is refused as a field
        // overflow and not as a number out of range.
        int16_t cFraction;
        int16_t precision;
        int16_t scale;
        const char* text; // nullptr: refused
        Outcome outcome;
    } cases[] = {
        {TDW_C_INTERVAL_MINUTE, 12345, 0, false, 0, 5, 2, nullptr, OutOfRange(CONV_OVERFLOW_INVALID)},
        {TDW_C_INTERVAL_MINUTE, 0, 0, false, 0, 2, 2, "0", {}},
        {TDW_C_INTERVAL_DAY, 7, 0, true, 0, 10, 0, "-7", {}},
        {TDW_C_INTERVAL_YEAR, 2000000000, 0, false, 0, 10, 0, "2000000000", {}},
        {TDW_C_INTERVAL_SECOND, 12, 345, false, 3, 10, 3, "12.345", {}},
        {TDW_C_INTERVAL_SECOND, 12, 345, true, 3, 10, 4, "-12.3450", {}},
        {TDW_C_INTERVAL_SECOND, 12, 3450, false, 3, 10, 4, nullptr, FieldOverflow(CONV_OVERFLOW_INVALID)},
        {TDW_C_INTERVAL_SECOND, 12, 5, false, 1, 4, 0, nullptr, OutOfRange(CONV_OVERFLOW_INVALID)},
        {TDW_C_INTERVAL_SECOND, 123, 0, false, 6, 4, 2, nullptr, OutOfRange(CONV_OVERFLOW_INVALID)},
        // Digits below the scale are never cut silently.
        {TDW_C_INTERVAL_SECOND, 1, 5, false, 6, 10, 3, nullptr, OutOfRange(CONV_OVERFLOW_INVALID)},
        // 0.50 seconds has one significant fraction digit: scale 1 holds it.
        {TDW_C_INTERVAL_SECOND, 0, 50, false, 2, 3, 1, "0.5", {}},
        {TDW_C_INTERVAL_SECOND, 0, 50, false, 2, 2, 2, "0.50", {}},
        {TDW_C_INTERVAL_SECOND, 1, 50, false, 2, 2, 2, nullptr, OutOfRange(CONV_OVERFLOW_INVALID)},
        {TDW_C_INTERVAL_SECOND, 99, 0, false, 0, 2, 0, "99", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.field) + "." + std::to_string(c.fraction) + " into (" +
                     std::to_string(c.precision) + "," + std::to_string(c.scale) + ")");
        // Known values in the target and in the length, so that a refusal can be shown to change
        // neither.
        TDWExactNumericType target(4242ULL, 0, 1);
        int64_t length = 7;
        std::vector<Outcome> posted;
        switch (c.c)
        {
        case TDW_C_INTERVAL_MINUTE:
            posted = BindNumber<TDW_C_INTERVAL_MINUTE, TDW_SQL_NUMERIC>(c.field, c.fraction, c.negative, c.cFraction,
                                                                        c.precision, c.scale, &target, length);
            break;
        case TDW_C_INTERVAL_DAY:
            posted = BindNumber<TDW_C_INTERVAL_DAY, TDW_SQL_DECIMAL>(c.field, c.fraction, c.negative, c.cFraction,
                                                                     c.precision, c.scale, &target, length);
            break;
        case TDW_C_INTERVAL_YEAR:
            posted = BindNumber<TDW_C_INTERVAL_YEAR, TDW_SQL_NUMERIC>(c.field, c.fraction, c.negative, c.cFraction,
                                                                      c.precision, c.scale, &target, length);
            break;
        // All the remaining rows hold seconds. A row with another C type needs its own case, or it
        // would be bound as seconds.
        default:
            posted = BindNumber<TDW_C_INTERVAL_SECOND, TDW_SQL_NUMERIC>(c.field, c.fraction, c.negative, c.cFraction,
                                                                        c.precision, c.scale, &target, length);
            break;
        }
        if (!c.text)
        {
            EXPECT_EQ(std::vector<Outcome>{c.outcome}, posted);
            // Unlike an integer target, an exact one leaves the length alone when the value is
            // refused.
            EXPECT_EQ(7, length);
            EXPECT_EQ("4242", ExactText(target)) << "untouched";
            continue;
        }
        EXPECT_TRUE(posted.empty());
        EXPECT_EQ(static_cast<int64_t>(sizeof(TDWExactNumericType)), length);
        EXPECT_EQ(std::string(c.text), ExactText(target));
    }
}

// ---- Every cell through the factory -------------------------------------------------

TEST(IntervalParameterFactoryTest, EveryIntervalCellBindsThroughTheFactory)
{
    PlatformForConversions platform;
    FerrowTest::SqlToCHolders holders;
    FerrowTest::SilentListener warnings;
    // The factory is declared before info, which takes its address, and the association must
    // follow both.
    SqlConverterFactory factory;
    TypeConversionInfo info(&holders.m_cUtilities, &holders.m_utilities, &factory);
    factory.AssociateTypeConversionInfo(info);
    // Both families have to be registered for the factory to serve the cells walked below.
    EXPECT_TRUE(IsCToSqlFamilyRegistered(CToSqlFamily::SINGLE_FIELD_INTERVAL));
    EXPECT_TRUE(IsCToSqlFamilyRegistered(CToSqlFamily::MULTI_FIELD_INTERVAL));

    int32_t cells = 0;
    // Walks the enum by value, so the C interval types must lie next to each other with these two
    // as the first and the last.
    for (int32_t c = TDW_C_INTERVAL_DAY; c <= TDW_C_INTERVAL_YEAR_TO_MONTH; ++c)
    {
        for (const FerrowTest::SqlColumnType& column : FerrowTest::SQL_COLUMN_TYPES)
        {
            const bool expected = IntervalParameterGroup::NONE !=
                                  GetIntervalParameterGroup(static_cast<TDWType>(c), static_cast<TDWType>(column.tdw));
            // Compares the grouping rule with the converter table in both directions: a cell
            // missing from the table and a cell too many both fail.
            ASSERT_EQ(expected, CToSqlForm::NONE != GetCToSqlCell(c, column.tdw).form)
                << "C " << c << " to SQL " << column.tdw;
            if (!expected)
            {
                continue;
            }
            SCOPED_TRACE("C " + std::to_string(c) + " to SQL " + std::to_string(column.tdw));
            ++cells;
            // A whole day or year, which every kind of its block holds
            // without a cut; 1 into an integer.
            const IntervalKind kind = GetIntervalKind(c);
            IntervalFields whole;
            // One day counted in the leading unit is 1 day, 24 hours, 1440 minutes or 86400
            // seconds, so any day-time target holds it without a remainder; one year does the same
            // for the year-month kinds. 86400 would not fit the small integer types, so integers
            // get 1.
            whole[kind.first] = static_cast<uint32_t>(
                IsSqlIntegerType(column.tdw)
                    ? 1
                    : UnitsPer(kind.IsYearMonth() ? IntervalUnit::YEAR : IntervalUnit::DAY, kind.first));
            const SQL_INTERVAL_STRUCT structure = Structure(kind, whole);
            std::vector<unsigned char> bytes(sizeof(structure));
            std::memcpy(bytes.data(), &structure, sizeof(structure));
            SqlCData& parameter = holders.Parameter(GetTDWTypeDescription(static_cast<TDWType>(c)).m_odbcCode, bytes);
            parameter.GetMetadata()->SetLengthOrIntervalPrecision(9);
            // The holders keep the metadata and the values until the end of the test, so metadata,
            // used by reference below, outlives each conversion.
            holders.m_sqlMetadata.push_back(
                holders.m_sqlFactory.CreateNewSqlTypeMetadata(column.code, column.isUnsigned));
            SqlTypeMetadata& metadata = *holders.m_sqlMetadata.back();
            // Room for 1 of any unit in any other: 86,400 seconds in a day.
            metadata.SetLengthOrIntervalPrecision(IsSqlCharacterType(column.tdw) ? 40 : 9);
            // For an interval column this is the fractional precision; for an exact number it is
            // the count of digits, and 10 digits hold 86400.
            metadata.SetPrecision(IsSqlIntervalType(column.tdw) ? 6 : 10);
            holders.m_values.push_back(holders.m_dataFactory.CreateNewSqlData(&metadata));
            SqlData& value = *holders.m_values.back();
            AutoPtr<ICToSqlConverter> converter = factory.CreateNewCToSqlConverter(parameter, value, &warnings);
            ASSERT_FALSE(converter.IsNull());
            // A null result means no error; the two checks below make sure that a value was really
            // stored.
            EXPECT_TRUE(converter->Convert(parameter, value).IsNull());
            EXPECT_FALSE(value.IsNull());
            EXPECT_LT(0u, value.GetLength());
        }
    }
    // The total guards against cells lost from both the rule and the table, which the comparison
    // above would not notice. 13 kinds by 6 text types give 78, 10 * 10 + 3 * 3 give 109, and the
    // 6 kinds with one field by 10 number types give 60.
    EXPECT_EQ(247, cells) << "78 text, 109 interval and 60 number cells";
}

} // namespace
