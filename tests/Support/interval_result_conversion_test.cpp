// SQL interval values fetched into every C type: the fold, split and drop
// engine against an independent reference for every pair of intervals, the
// worked examples through the real converter factory, text with every buffer
// threshold in narrow and wide encodings, integers, numeric structures and
// raw bytes.

#include "ExceptionTesting.h"
#include "conversion_testing.h"
#include "interval_conversion_testing.h"
#include "numeric_conversion_testing.h"
#include "sql_to_c_testing.h"

#include "Support/Exceptions/ProductException.h"
#include "Support/TypedDataWrapper/Conversions/CToSqlConverterCells.h"
#include "Support/TypedDataWrapper/Conversions/IntervalSqlToCFunctors.h"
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
using FerrowTest::FractionCut;
using FerrowTest::FunctorStateMaker;
using FerrowTest::MakeResultFunctor;
using FerrowTest::Outcome;
using FerrowTest::OutcomeListener;
using FerrowTest::OutOfRange;
using FerrowTest::PlatformForConversions;
using FerrowTest::RunFunctor;
using FerrowTest::SilentListener;
using FerrowTest::SqlToCHolders;

namespace {

// Filled into buffers before a conversion, so that a byte still holding it counts as not written.
// It is not zero, which lets the tests tell a written terminator or a zeroed field from an
// untouched one.
constexpr unsigned char UNTOUCHED = 0xAB;

TypeConversionFractionalTruncationSpecifier CutSide(bool in_isNegative)
{
    return in_isNegative ? CONV_TRUNCATION_ROUNDED_UP : CONV_TRUNCATION_ROUNDED_DOWN;
}

// ---- Every interval pair against the reference --------------------------------

template <TDWType S, TDWType C>
void CheckPairAgainstReference(FunctorStateMaker& io_maker, std::mt19937_64& io_random)
{
    // A pair without a conversion does nothing here. The test has to be if constexpr, so that
    // SqlToCFunctor is not instantiated for such a pair.
    if constexpr (IsCIntervalType(C) && IsIntervalSqlToCPair(S, C))
    {
        constexpr IntervalKind from = GetIntervalKind(S);
        constexpr IntervalKind to = GetIntervalKind(C);
        for (int round = 0; round < 300; ++round)
        {
            const int sqlDigits = static_cast<int>(io_random() % 10);
            const int cDigits = static_cast<int>(io_random() % 10);
            // Runs from 0 to 11 on purpose. At 0 even a single digit is too many, while 10 and 11
            // admit any 32-bit number, whose longest form 4294967295 has ten digits, so that only
            // the 32-bit limit is left.
            const uint64_t leadingPrecision = io_random() % 12;
            // The same two type codes serve every pair, because the functor gets S and C as
            // template arguments. The precisions that matter are overwritten below.
            SqlToCFunctorState state = io_maker.Make(SQL_INTERVAL_DAY_TO_SECOND, SQL_C_INTERVAL_DAY_TO_SECOND);
            state.m_sqlPrecision = static_cast<int16_t>(sqlDigits);
            state.m_cPrecisionOr6 = static_cast<int16_t>(cDigits);
            // Both forms of the leading precision get the same number, so the expectation holds
            // whichever of them the functor reads.
            state.m_cLeadingPrecision = leadingPrecision;
            state.m_cLeadingPrecisionOr2 = leadingPrecision;
            SqlToCFunctor<S, C> functor = MakeResultFunctor<S, C>(state);

            const IntervalFields source = FerrowTest::RandomInterval(from, sqlDigits, io_random);
            SqlIntervalValue<S> value;
            StoreSqlInterval<S>(source, &value);
            SQL_INTERVAL_STRUCT target;
            // A field the functor fails to set would read 0xABABABAB, so this also checks that the
            // fields the C type does not use are zeroed.
            std::memset(&target, UNTOUCHED, sizeof(target));
            int64_t length = 0;
            OutcomeListener listener;
            RunFunctor(functor, value, &target, length, listener);

            const FerrowTest::ReferenceReexpression expected =
                FerrowTest::ReferenceReexpress(source, from, sqlDigits, to, cDigits);
            // Collects the outcomes in the order the functor has to post them: the cut first, then
            // the overflow. One value can cause both.
            std::vector<Outcome> posted;
            if (expected.cut)
            {
                posted.push_back(FractionCut(CutSide(source.isNegative)));
            }
            // Two separate limits on the leading field. The 32 bits of the structure's field bind
            // every pair: 200,000,000 days are 4,800,000,000 hours, more than 4,294,967,295. The
            // digit limit binds only the pairs for which ChecksCLeadingPrecision holds.
            if (expected.leading > 0xFFFFFFFFu ||
                (ChecksCLeadingPrecision(S, C) &&
                 static_cast<uint64_t>(FerrowTest::DecimalDigits(expected.leading)) > leadingPrecision))
            {
                posted.push_back(FieldOverflow(FerrowTest::SignSide(source.isNegative)));
            }
            SCOPED_TRACE("SQL " + std::to_string(S) + " to C " + std::to_string(C) + " value " +
                         FerrowTest::DescribeInterval(source) + " precisions " + std::to_string(sqlDigits) + "/" +
                         std::to_string(cDigits) + "/" + std::to_string(leadingPrecision));
            // The size of SQL_INTERVAL_STRUCT: four bytes of type, two of sign, two of padding and
            // five fields of four bytes. A failed ASSERT leaves only this function, so the
            // remaining rounds of this pair are skipped and the next pairs still run.
            ASSERT_EQ(28, length);
            ASSERT_EQ(static_cast<SQLINTERVAL>(to.code), target.interval_type);
            // The sign follows the source even when every delivered field is zero, as for a
            // negative hour that becomes 0 days.
            ASSERT_EQ(source.isNegative ? 1 : 0, target.interval_sign);
            IntervalFields delivered;
            // The two layouts share one union, so only the one that belongs to the target kind may
            // be read.
            if (to.IsYearMonth())
            {
                delivered[IntervalUnit::YEAR] = target.intval.year_month.year;
                delivered[IntervalUnit::MONTH] = target.intval.year_month.month;
            }
            else
            {
                const SQL_DAY_SECOND_STRUCT& daySecond = target.intval.day_second;
                delivered[IntervalUnit::DAY] = daySecond.day;
                delivered[IntervalUnit::HOUR] = daySecond.hour;
                delivered[IntervalUnit::MINUTE] = daySecond.minute;
                delivered[IntervalUnit::SECOND] = daySecond.second;
                delivered.fraction = daySecond.fraction;
            }
            // Copied, not read back, as the sign has been compared above; the descriptions below
            // then differ only by the fields.
            delivered.isNegative = source.isNegative;
            // Compared after an overflow too: the fields must match the reference whether or not
            // an outcome was posted.
            ASSERT_EQ(FerrowTest::DescribeInterval(expected.fields), FerrowTest::DescribeInterval(delivered));
            // Compares the whole list, so an additional, missing or swapped outcome fails.
            ASSERT_EQ(posted, listener.m_posted);
        }
    }
}

// The fold over the comma operator runs one SQL type against each C type of the pack, strictly
// from left to right, so the random values fall to the same pairs on every run.
template <TDWType S, TDWType... Cs>
void CheckRowAgainstReference(FunctorStateMaker& io_maker, std::mt19937_64& io_random)
{
    (CheckPairAgainstReference<S, Cs>(io_maker, io_random), ...);
}

// A macro because a plain list of template arguments cannot be given a name in C++ without
// wrapping it in a type.
#define C_INTERVALS                                                                                               \
    TDW_C_INTERVAL_DAY, TDW_C_INTERVAL_DAY_TO_HOUR, TDW_C_INTERVAL_DAY_TO_MINUTE, TDW_C_INTERVAL_DAY_TO_SECOND,   \
        TDW_C_INTERVAL_HOUR, TDW_C_INTERVAL_HOUR_TO_MINUTE, TDW_C_INTERVAL_HOUR_TO_SECOND, TDW_C_INTERVAL_MINUTE, \
        TDW_C_INTERVAL_MINUTE_TO_SECOND, TDW_C_INTERVAL_MONTH, TDW_C_INTERVAL_SECOND, TDW_C_INTERVAL_YEAR,        \
        TDW_C_INTERVAL_YEAR_TO_MONTH

// Repeats the full list of C types for each SQL type, so the two lists multiply: 13 by 13
// combinations are instantiated, and those without a conversion are dropped inside
// CheckPairAgainstReference.
template <TDWType... Ss>
void CheckEveryIntervalPair(FunctorStateMaker& io_maker, std::mt19937_64& io_random)
{
    (CheckRowAgainstReference<Ss, C_INTERVALS>(io_maker, io_random), ...);
}

TEST(IntervalResultEngineTest, EveryPairMatchesTheTotalOfItsValue)
{
    FunctorStateMaker maker;
    // One generator runs through all pairs. A type added in the middle of a list changes the
    // values of the pairs behind it, so a failure should be repeated with the lists unchanged.
    std::mt19937_64 random(20261218);
    CheckEveryIntervalPair<TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_MINUTE,
                           TDW_SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR_TO_MINUTE,
                           TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_MINUTE_TO_SECOND,
                           TDW_SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_YEAR,
                           TDW_SQL_INTERVAL_YEAR_TO_MONTH>(maker, random);
}

// ---- Through the converter factory ---------------------------------------------

class IntervalResultTest : public ::testing::Test
{
protected:
    // The info object takes pointers to the holders' utilities and to the factory, so those
    // members have to stay declared above it. The link back from the factory can only be made in
    // the body, once both exist.
    IntervalResultTest() : m_info(&m_holders.m_cUtilities, &m_holders.m_utilities, &m_factory)
    {
        m_factory.AssociateTypeConversionInfo(m_info);
    }

    /// Fetches the value (the bytes of its value object) into a buffer of
    /// in_size bytes, with the precisions set on the two metadata objects
    /// (negative: the metadata's own).
    AutoPtr<ConversionResult> Fetch(int16_t in_sqlType, const std::string& in_value, int16_t in_cType, size_t in_size,
                                    int64_t in_cLeading = -1, int16_t in_cFraction = -1, int16_t in_sqlFraction = -1,
                                    uint64_t in_sqlLeading = 2)
    {
        // Refilled for every fetch, so no bytes of an earlier one can pass for output. It has to
        // come before the buffer is handed to the holder, since assign may move the storage.
        m_buffer.assign(in_size, UNTOUCHED);
        SqlData& value = m_holders.Value(in_sqlType, in_value);
        // Set on every fetch, unlike the other precisions: the default of 2 applies when a caller
        // names none. Text conversions depend on it, as they refuse a longer leading field.
        value.GetMetadata()->SetLengthOrIntervalPrecision(in_sqlLeading);
        if (0 <= in_sqlFraction)
        {
            value.GetMetadata()->SetPrecision(in_sqlFraction);
        }
        SqlCData& buffer = m_holders.Buffer(in_cType, m_buffer);
        if (0 <= in_cLeading)
        {
            buffer.GetMetadata()->SetLengthOrIntervalPrecision(static_cast<uint64_t>(in_cLeading));
        }
        if (0 <= in_cFraction)
        {
            buffer.GetMetadata()->SetPrecision(in_cFraction);
        }
        // Both metadata objects are complete at this point, so the creation of the converter and
        // the conversion itself see the same precisions.
        AutoPtr<ISqlToCConverter> converter = m_factory.CreateNewSqlToCConverter(value, buffer, &m_listener);
        AutoPtr<ConversionResult> result = converter->Convert(value, buffer);
        // Not reached when the conversion throws; m_length then still holds the length of the
        // fetch before.
        m_length = static_cast<int64_t>(buffer.GetConvertedLength());
        return result;
    }

    // Refreshes m_structure from the buffer, which must hold at least 28 bytes. The tests call
    // this once after a fetch and then read m_structure directly, so a read without a new call
    // would show the previous result.
    const SQL_INTERVAL_STRUCT& Structure()
    {
        std::memcpy(&m_structure, m_buffer.data(), sizeof(m_structure));
        return m_structure;
    }

    std::string Text() const
    {
        // The length is bounded by the buffer, so a missing terminator gives a text with fill
        // bytes in it instead of a read past the end.
        return std::string(reinterpret_cast<const char*>(m_buffer.data()),
                           strnlen(reinterpret_cast<const char*>(m_buffer.data()), m_buffer.size()));
    }

    PlatformForConversions m_platform;
    SqlToCHolders m_holders;
    SilentListener m_listener;
    SqlConverterFactory m_factory;
    TypeConversionInfo m_info;
    std::vector<unsigned char> m_buffer;
    int64_t m_length = 0;
    SQL_INTERVAL_STRUCT m_structure;
};

// Fields are given from the leading unit of S downwards: {1, 5} for HOUR TO MINUTE is one hour and
// five minutes. The fraction is a bare count whose meaning comes from the SQL precision set later,
// so 5 is .5 at one digit and .05 at two.
template <TDWType S>
std::string ValueBytes(std::initializer_list<uint32_t> in_fields, uint32_t in_fraction = 0, bool in_negative = false)
{
    IntervalFields fields;
    int unit = UnitIndex(GetIntervalKind(S).first);
    for (uint32_t field : in_fields)
    {
        fields.units[unit++] = field;
    }
    fields.fraction = in_fraction;
    fields.isNegative = in_negative;
    // Starts as zeros, so bytes that the store below leaves alone have a known content.
    std::string bytes(sizeof(SqlIntervalValue<S>), '\0');
    StoreSqlInterval<S>(fields, &bytes[0]);
    return bytes;
}

Outcome OutcomeOf(const AutoPtr<ConversionResult>& in_result)
{
    // A null result means that the conversion had nothing to report. It is turned into a pair that
    // equals NONE, so the tables can expect success like any other outcome.
    if (in_result.IsNull())
    {
        return {static_cast<ConversionState>(-1), -1};
    }
    // Sent through the listener that the engine test uses, so both kinds of test compare outcomes
    // in the same form.
    OutcomeListener listener;
    listener.Post(*in_result);
    return listener.m_posted[0];
}

// Must stay equal to what OutcomeOf gives for a null result.
const Outcome NONE{static_cast<ConversionState>(-1), -1};

TEST_F(IntervalResultTest, WorkedExamplesFoldSplitAndDrop)
{
    // DAY TO SECOND 1 02:03:04.5 into HOUR TO MINUTE.
    const std::string value = ValueBytes<TDW_SQL_INTERVAL_DAY_TO_SECOND>({1, 2, 3, 4}, 5);
    // 1 day and 2 hours fold into 26 hours, 3 minutes stay, and the 4.5 seconds have no field in
    // the target, which makes the cut.
    EXPECT_EQ(FractionCut(CONV_TRUNCATION_ROUNDED_DOWN),
              OutcomeOf(Fetch(SQL_INTERVAL_DAY_TO_SECOND, value, SQL_C_INTERVAL_HOUR_TO_MINUTE, 28, 2, 6, 1)));
    EXPECT_EQ(28, m_length);
    EXPECT_EQ(SQL_IS_HOUR_TO_MINUTE, Structure().interval_type);
    EXPECT_EQ(26u, m_structure.intval.day_second.hour);
    EXPECT_EQ(3u, m_structure.intval.day_second.minute);
    EXPECT_EQ(0u, m_structure.intval.day_second.fraction);
    // The same value below zero: the dropped seconds now move it up. The precisions are left to
    // the metadata here.
    EXPECT_EQ(
        FractionCut(CONV_TRUNCATION_ROUNDED_UP),
        OutcomeOf(Fetch(SQL_INTERVAL_DAY_TO_SECOND, ValueBytes<TDW_SQL_INTERVAL_DAY_TO_SECOND>({1, 2, 3, 4}, 5, true),
                        SQL_C_INTERVAL_HOUR_TO_MINUTE, 28)));
    EXPECT_EQ(1, Structure().interval_sign);

    // Folding and splitting in numbers: 49 hours are 2 days with 1 hour dropped, while 48 hours
    // are 2 days exactly and report nothing. 3661 seconds become 61 minutes 1 second, or 1 hour 1
    // minute 1 second when the target has hours. 25 months are 2 years 1 month, and 3 years 4
    // months are 40 months.
    const struct
    {
        int16_t sql;
        std::string value;
        int16_t c;
        // 2 days are 172800 seconds, six digits: a limit of 5 reports an overflow but still
        // delivers the number, and 6 accepts it. Zero has one digit, so a limit of 0 refuses even
        // that. Days into hours ignore the limit, as do 1000 days into days.
        int64_t cLeading;
        // Past 32 bits the field is delivered as zero: 50,000 days would be 4,320,000,000 seconds.
        // 178,956,970 days give 4,294,967,280 hours, which still fits and reports nothing.
        Outcome outcome;
        std::vector<uint32_t> fields; // day, hour, minute, second, fraction or year, month
    } cases[] = {
        {SQL_INTERVAL_HOUR,
         ValueBytes<TDW_SQL_INTERVAL_HOUR>({49}),
         SQL_C_INTERVAL_DAY,
         2,
         FractionCut(CONV_TRUNCATION_ROUNDED_DOWN),
         {2, 0, 0, 0, 0}},
        {SQL_INTERVAL_HOUR,
         ValueBytes<TDW_SQL_INTERVAL_HOUR>({48}),
         SQL_C_INTERVAL_DAY_TO_HOUR,
         2,
         NONE,
         {2, 0, 0, 0, 0}},
        {SQL_INTERVAL_MINUTE_TO_SECOND,
         ValueBytes<TDW_SQL_INTERVAL_MINUTE_TO_SECOND>({61, 0}),
         SQL_C_INTERVAL_HOUR,
         2,
         FractionCut(CONV_TRUNCATION_ROUNDED_DOWN),
         {0, 1, 0, 0, 0}},
        {SQL_INTERVAL_MINUTE_TO_SECOND,
         ValueBytes<TDW_SQL_INTERVAL_MINUTE_TO_SECOND>({120, 0}),
         SQL_C_INTERVAL_HOUR,
         2,
         NONE,
         {0, 2, 0, 0, 0}},
        {SQL_INTERVAL_SECOND,
         ValueBytes<TDW_SQL_INTERVAL_SECOND>({3661}, 25),
         SQL_C_INTERVAL_MINUTE_TO_SECOND,
         2,
         NONE,
         {0, 0, 61, 1, 25}},
        {SQL_INTERVAL_SECOND,
         ValueBytes<TDW_SQL_INTERVAL_SECOND>({3661}, 25),
         SQL_C_INTERVAL_DAY_TO_SECOND,
         2,
         NONE,
         {0, 1, 1, 1, 25}},
        {SQL_INTERVAL_MONTH, ValueBytes<TDW_SQL_INTERVAL_MONTH>({25}), SQL_C_INTERVAL_YEAR_TO_MONTH, 2, NONE, {2, 1}},
        {SQL_INTERVAL_MONTH,
         ValueBytes<TDW_SQL_INTERVAL_MONTH>({25}),
         SQL_C_INTERVAL_YEAR,
         2,
         FractionCut(CONV_TRUNCATION_ROUNDED_DOWN),
         {2, 0}},
        {SQL_INTERVAL_YEAR_TO_MONTH,
         ValueBytes<TDW_SQL_INTERVAL_YEAR_TO_MONTH>({3, 4}),
         SQL_C_INTERVAL_MONTH,
         2,
         NONE,
         {0, 40}},
        {SQL_INTERVAL_DAY,
         ValueBytes<TDW_SQL_INTERVAL_DAY>({2}),
         SQL_C_INTERVAL_SECOND,
         5,
         FieldOverflow(CONV_OVERFLOW_TOO_LARGE),
         {0, 0, 0, 172800, 0}},
        {SQL_INTERVAL_DAY, ValueBytes<TDW_SQL_INTERVAL_DAY>({2}), SQL_C_INTERVAL_SECOND, 6, NONE, {0, 0, 0, 172800, 0}},
        {SQL_INTERVAL_DAY,
         ValueBytes<TDW_SQL_INTERVAL_DAY>({50000}),
         SQL_C_INTERVAL_SECOND,
         9,
         FieldOverflow(CONV_OVERFLOW_TOO_LARGE),
         {0, 0, 0, 0, 0}},
        // A total beyond 32 bits is refused even where no digit limit applies.
        {SQL_INTERVAL_DAY,
         ValueBytes<TDW_SQL_INTERVAL_DAY>({200000000}),
         SQL_C_INTERVAL_HOUR,
         2,
         FieldOverflow(CONV_OVERFLOW_TOO_LARGE),
         {0, 0, 0, 0, 0}},
        {SQL_INTERVAL_DAY,
         ValueBytes<TDW_SQL_INTERVAL_DAY>({178956970}),
         SQL_C_INTERVAL_HOUR,
         2,
         NONE,
         {0, 4294967280u, 0, 0, 0}},
        {SQL_INTERVAL_DAY_TO_HOUR,
         ValueBytes<TDW_SQL_INTERVAL_DAY_TO_HOUR>({100, 5}),
         SQL_C_INTERVAL_DAY_TO_HOUR,
         2,
         FieldOverflow(CONV_OVERFLOW_TOO_LARGE),
         {100, 5, 0, 0, 0}},
        {SQL_INTERVAL_DAY_TO_HOUR,
         ValueBytes<TDW_SQL_INTERVAL_DAY_TO_HOUR>({99, 5}),
         SQL_C_INTERVAL_DAY_TO_SECOND,
         2,
         NONE,
         {99, 5, 0, 0, 0}},
        {SQL_INTERVAL_DAY, ValueBytes<TDW_SQL_INTERVAL_DAY>({1000}), SQL_C_INTERVAL_DAY, 2, NONE, {1000, 0, 0, 0, 0}},
        {SQL_INTERVAL_SECOND,
         ValueBytes<TDW_SQL_INTERVAL_SECOND>({0}),
         SQL_C_INTERVAL_SECOND,
         0,
         FieldOverflow(CONV_OVERFLOW_TOO_LARGE),
         {0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("SQL " + std::to_string(c.sql) + " to C " + std::to_string(c.c));
        // The buffer is four bytes longer than the structure, which leaves room for the check of
        // the byte behind it.
        EXPECT_EQ(c.outcome, OutcomeOf(Fetch(c.sql, c.value, c.c, 32, c.cLeading)));
        EXPECT_EQ(28, m_length);
        const SQL_INTERVAL_STRUCT& structure = Structure();
        // Two expected fields mark a year-month target and five a day-time one; the count selects
        // the union member to read.
        if (2 == c.fields.size())
        {
            EXPECT_EQ(c.fields[0], structure.intval.year_month.year);
            EXPECT_EQ(c.fields[1], structure.intval.year_month.month);
            continue;
        }
        // All five fields are compared, so those outside the C type must have been set to zero and
        // not left at the fill byte.
        EXPECT_EQ(c.fields,
                  (std::vector<uint32_t>{structure.intval.day_second.day, structure.intval.day_second.hour,
                                         structure.intval.day_second.minute, structure.intval.day_second.second,
                                         structure.intval.day_second.fraction}));
        EXPECT_EQ(UNTOUCHED, m_buffer[28]) << "nothing past the structure";
    }
}

TEST_F(IntervalResultTest, FractionsArriveAtTheBuffersFractionalPrecision)
{
    // The nine digits .123456789 are cut to .123456 below, and the lost 789 causes the truncation
    // outcome.
    const std::string value = ValueBytes<TDW_SQL_INTERVAL_SECOND>({7}, 123456789);
    EXPECT_EQ(FractionCut(CONV_TRUNCATION_ROUNDED_DOWN),
              OutcomeOf(Fetch(SQL_INTERVAL_SECOND, value, SQL_C_INTERVAL_SECOND, 28, 2, 6, 9)));
    EXPECT_EQ(123456u, Structure().intval.day_second.fraction) << "nine digits read at six";
    // One digit widened to nine: .5 becomes 500000000, and nothing is lost.
    EXPECT_EQ(NONE, OutcomeOf(Fetch(SQL_INTERVAL_SECOND, ValueBytes<TDW_SQL_INTERVAL_SECOND>({7}, 5),
                                    SQL_C_INTERVAL_DAY_TO_SECOND, 28, 2, 9, 1)));
    EXPECT_EQ(500000000u, Structure().intval.day_second.fraction);
    // Six digits narrowed to two without an outcome, because the digits removed from .120000 are
    // all zeros. The hour folds into the minutes: 1 * 60 + 2 = 62.
    EXPECT_EQ(NONE, OutcomeOf(Fetch(SQL_INTERVAL_HOUR_TO_SECOND,
                                    ValueBytes<TDW_SQL_INTERVAL_HOUR_TO_SECOND>({1, 2, 3}, 120000),
                                    SQL_C_INTERVAL_MINUTE_TO_SECOND, 28, 2, 2, 6)));
    EXPECT_EQ(62u, Structure().intval.day_second.minute);
    EXPECT_EQ(12u, m_structure.intval.day_second.fraction);

    // The default C type reads the fraction at ODBC's default of six digits
    // and the leading field at two.
    EXPECT_EQ(FieldOverflow(CONV_OVERFLOW_TOO_LARGE),
              OutcomeOf(Fetch(SQL_INTERVAL_SECOND, ValueBytes<TDW_SQL_INTERVAL_SECOND>({100}, 250), SQL_C_DEFAULT, 28,
                              7, 0, 3)));
    // The fetch set a leading precision of 7 and a fraction of 0 digits on the buffer, and neither
    // counts for the default type. 100 has three digits and overflows the limit of two, and .250
    // arrives as 250000 at six digits.
    EXPECT_EQ(SQL_IS_SECOND, Structure().interval_type);
    EXPECT_EQ(250000u, m_structure.intval.day_second.fraction);
}

// ---- Text -----------------------------------------------------------------------

struct TextCase
{
    int16_t sql;
    std::string value;
    int16_t sqlFraction;
    // In bytes, with the terminator included: a text of 14 characters needs 15.
    size_t buffer;
    const char* text; // nullptr: nothing written
    // After a cut this is the length of what was written, but after a refusal it is the length of
    // the whole text, so the caller can learn the size needed. The terminator is not counted in
    // either case.
    int64_t length;
    Outcome outcome;
};

// These are read at three fraction digits, as 3 04:05:06.789. SECONDS is read at two, where its
// count of 5 is written as 42.05.
const std::string DAY_TO_SECOND = ValueBytes<TDW_SQL_INTERVAL_DAY_TO_SECOND>({3, 4, 5, 6}, 789);
const std::string NEGATIVE_DAY_TO_SECOND = ValueBytes<TDW_SQL_INTERVAL_DAY_TO_SECOND>({3, 4, 5, 6}, 789, true);
const std::string SECONDS = ValueBytes<TDW_SQL_INTERVAL_SECOND>({42}, 5);

TEST_F(IntervalResultTest, NarrowTextIsWholeOrCutOnlyInsideTheFraction)
{
    const Outcome down = FractionCut(CONV_TRUNCATION_ROUNDED_DOWN);
    const Outcome refused = OutOfRange(CONV_OVERFLOW_INVALID);
    // The text 3 04:05:06.789 has 14 characters, ten of them before the point. From 15 bytes down
    // to 11 the fraction shrinks and then the point goes; at 10 the seconds would lose a digit, so
    // the value is refused. The leading field is not padded but later ones have two digits, a
    // negative zero keeps its sign, and a precision of 0 writes no fraction even when the count is
    // 9.
    const TextCase cases[] = {
        {SQL_INTERVAL_DAY_TO_SECOND, DAY_TO_SECOND, 3, 15, "3 04:05:06.789", 14, NONE},
        {SQL_INTERVAL_DAY_TO_SECOND, NEGATIVE_DAY_TO_SECOND, 3, 16, "-3 04:05:06.789", 15, NONE},
        {SQL_INTERVAL_DAY_TO_SECOND, DAY_TO_SECOND, 3, 14, "3 04:05:06.78", 13, down},
        {SQL_INTERVAL_DAY_TO_SECOND, NEGATIVE_DAY_TO_SECOND, 3, 14, "-3 04:05:06.7", 13,
         FractionCut(CONV_TRUNCATION_ROUNDED_UP)},
        // Everything before the point fits with its terminator: cut at the point.
        {SQL_INTERVAL_DAY_TO_SECOND, DAY_TO_SECOND, 3, 12, "3 04:05:06.", 11, down},
        {SQL_INTERVAL_DAY_TO_SECOND, DAY_TO_SECOND, 3, 11, "3 04:05:06", 10, down},
        // A whole field would be cut: refused, nothing written.
        {SQL_INTERVAL_DAY_TO_SECOND, DAY_TO_SECOND, 3, 10, nullptr, 14, refused},
        {SQL_INTERVAL_DAY_TO_SECOND, DAY_TO_SECOND, 3, 4, nullptr, 14, refused},
        {SQL_INTERVAL_DAY_TO_SECOND, DAY_TO_SECOND, 3, 3, nullptr, 14, refused},
        {SQL_INTERVAL_YEAR_TO_MONTH, ValueBytes<TDW_SQL_INTERVAL_YEAR_TO_MONTH>({5, 3}), 0, 10, "5-03", 4, NONE},
        {SQL_INTERVAL_YEAR_TO_MONTH, ValueBytes<TDW_SQL_INTERVAL_YEAR_TO_MONTH>({5, 3}), 0, 5, "5-03", 4, NONE},
        {SQL_INTERVAL_YEAR_TO_MONTH, ValueBytes<TDW_SQL_INTERVAL_YEAR_TO_MONTH>({5, 3}), 0, 4, nullptr, 4, refused},
        {SQL_INTERVAL_DAY_TO_HOUR, ValueBytes<TDW_SQL_INTERVAL_DAY_TO_HOUR>({12, 7}), 0, 10, "12 07", 5, NONE},
        {SQL_INTERVAL_HOUR_TO_MINUTE, ValueBytes<TDW_SQL_INTERVAL_HOUR_TO_MINUTE>({1, 5}), 0, 10, "1:05", 4, NONE},
        {SQL_INTERVAL_DAY_TO_MINUTE, ValueBytes<TDW_SQL_INTERVAL_DAY_TO_MINUTE>({3, 4, 5}), 0, 7, nullptr, 7, refused},
        {SQL_INTERVAL_HOUR_TO_SECOND, ValueBytes<TDW_SQL_INTERVAL_HOUR_TO_SECOND>({10, 0, 9}, 25), 4, 20,
         "10:00:09.0025", 13, NONE},
        {SQL_INTERVAL_MINUTE_TO_SECOND, ValueBytes<TDW_SQL_INTERVAL_MINUTE_TO_SECOND>({1, 2}, 3), 1, 10, "1:02.3", 6,
         NONE},
        {SQL_INTERVAL_MINUTE, ValueBytes<TDW_SQL_INTERVAL_MINUTE>({0}), 0, 10, "0", 1, NONE},
        {SQL_INTERVAL_MINUTE, ValueBytes<TDW_SQL_INTERVAL_MINUTE>({0}, 0, true), 0, 10, "-0", 2, NONE},
        {SQL_INTERVAL_SECOND, ValueBytes<TDW_SQL_INTERVAL_SECOND>({42}), 0, 10, "42", 2, NONE},
        {SQL_INTERVAL_SECOND, ValueBytes<TDW_SQL_INTERVAL_SECOND>({42}, 9), 0, 3, "42", 2, NONE},
        {SQL_INTERVAL_SECOND, ValueBytes<TDW_SQL_INTERVAL_SECOND>({42}), 0, 2, nullptr, 2, refused},
        {SQL_INTERVAL_SECOND, SECONDS, 2, 10, "42.05", 5, NONE},
        {SQL_INTERVAL_SECOND, SECONDS, 2, 6, "42.05", 5, NONE},
        {SQL_INTERVAL_SECOND, SECONDS, 2, 5, "42.0", 4, down},
        {SQL_INTERVAL_SECOND, SECONDS, 2, 4, "42.", 3, down},
        {SQL_INTERVAL_SECOND, SECONDS, 2, 3, "42", 2, down},
        {SQL_INTERVAL_SECOND, SECONDS, 2, 2, nullptr, 5, refused},
    };
    for (const TextCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.text ? c.text : "(nothing)") + " in " + std::to_string(c.buffer));
        EXPECT_EQ(c.outcome, OutcomeOf(Fetch(c.sql, c.value, SQL_C_CHAR, c.buffer, -1, -1, c.sqlFraction)));
        EXPECT_EQ(c.length, m_length);
        if (c.text)
        {
            EXPECT_EQ(std::string(c.text), Text());
            EXPECT_EQ('\0', m_buffer[std::strlen(c.text)]);
        }
        else
        {
            // A refusal must not leave a partial text behind: every byte still has to hold the
            // fill value.
            EXPECT_EQ(std::vector<unsigned char>(c.buffer, UNTOUCHED), m_buffer);
        }
    }
}

TEST_F(IntervalResultTest, WideTextInUtf16AndUtf32)
{
    // The encoding is a static shared by the whole process, so it is put back after each fetch;
    // otherwise later conversions would run in the encoding of the last case.
    const EncodingType saved = tavro_wstring::s_driverManagerEncoding.load();
    const Outcome refused = OutOfRange(CONV_OVERFLOW_INVALID);
    const Outcome down = FractionCut(CONV_TRUNCATION_ROUNDED_DOWN);
    const struct
    {
        EncodingType encoding;
        std::string value;
        int16_t sql;
        int16_t sqlFraction;
        // In bytes, not characters. In UTF-16, 42.05 takes 10 bytes and 2 for the terminator. With
        // 11 bytes only five whole units fit, which leaves 42.0 and its terminator; with 5 bytes
        // there is room for one digit only, so the value is refused.
        size_t buffer;
        std::string text; // empty: nothing written
        // Also in bytes: 15 characters in UTF-32 are 60. A buffer of 63 holds 14 characters and
        // the terminator, hence 56. At 47 bytes only ten characters fit, one short of -3 04:05:06.
        int64_t length;
        Outcome outcome;
    } cases[] = {
        {ENC_UTF_16LE, SECONDS, SQL_INTERVAL_SECOND, 2, 12, "42.05", 10, NONE},
        {ENC_UTF_16LE, SECONDS, SQL_INTERVAL_SECOND, 2, 11, "42.0", 8, down},
        {ENC_UTF_16LE, SECONDS, SQL_INTERVAL_SECOND, 2, 6, "42", 4, down},
        {ENC_UTF_16LE, SECONDS, SQL_INTERVAL_SECOND, 2, 5, "", 10, refused},
        {ENC_UTF_16LE, ValueBytes<TDW_SQL_INTERVAL_YEAR_TO_MONTH>({5, 3}), SQL_INTERVAL_YEAR_TO_MONTH, 0, 10, "5-03", 8,
         NONE},
        {ENC_UTF_16LE, ValueBytes<TDW_SQL_INTERVAL_YEAR_TO_MONTH>({5, 3}), SQL_INTERVAL_YEAR_TO_MONTH, 0, 8, "", 8,
         refused},
        {ENC_UTF_32LE, NEGATIVE_DAY_TO_SECOND, SQL_INTERVAL_DAY_TO_SECOND, 3, 64, "-3 04:05:06.789", 60, NONE},
        {ENC_UTF_32LE, NEGATIVE_DAY_TO_SECOND, SQL_INTERVAL_DAY_TO_SECOND, 3, 63, "-3 04:05:06.78", 56,
         FractionCut(CONV_TRUNCATION_ROUNDED_UP)},
        {ENC_UTF_32LE, NEGATIVE_DAY_TO_SECOND, SQL_INTERVAL_DAY_TO_SECOND, 3, 47, "", 60, refused},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text + " in " + std::to_string(c.buffer) + " bytes of " + std::to_string(c.encoding));
        tavro_wstring::s_driverManagerEncoding = c.encoding;
        const Outcome outcome = OutcomeOf(Fetch(c.sql, c.value, SQL_C_WCHAR, c.buffer, -1, -1, c.sqlFraction));
        tavro_wstring::s_driverManagerEncoding = saved;
        EXPECT_EQ(c.outcome, outcome);
        EXPECT_EQ(c.length, m_length);
        if (c.text.empty())
        {
            EXPECT_EQ(std::vector<unsigned char>(c.buffer, UNTOUCHED), m_buffer);
            continue;
        }
        const size_t unit = ENC_UTF_16LE == c.encoding ? 2 : 4;
        // Builds the complete expected buffer: zeros for the text and its terminator, then each
        // ASCII character in the lowest byte of its little-endian unit. The bytes behind keep the
        // fill value, so the odd last byte of an 11-byte buffer must stay untouched too.
        std::vector<unsigned char> expected(c.buffer, UNTOUCHED);
        std::fill(expected.begin(), expected.begin() + (c.text.size() + 1) * unit, 0);
        for (size_t i = 0; i < c.text.size(); ++i)
        {
            expected[i * unit] = static_cast<unsigned char>(c.text[i]);
        }
        EXPECT_EQ(expected, m_buffer);
    }
}

TEST_F(IntervalResultTest, ALeadingFieldBeyondItsPrecisionCannotBeWritten)
{
    const std::string value = ValueBytes<TDW_SQL_INTERVAL_DAY>({123}, 0, true);
    // The 20 bytes would hold the text easily. It is the SQL leading precision of 2 that is too
    // small for three digits, and this is raised as an exception, not returned as an outcome.
    EXPECT_THROW(Fetch(SQL_INTERVAL_DAY, value, SQL_C_CHAR, 20, -1, -1, -1, 2), NumberConversionInvalidDataException);
    // The message names the field that found no room, as written.
    EXPECT_EQ("NumToStrConvFailed|-123", FerrowTest::RaisedErrorText([&] {
                                             // The raised text begins with the digits of
                                             // SUPPORT_ERROR and one separator; both are stripped
                                             // before the comparison.
                                             Fetch(SQL_INTERVAL_DAY, value, SQL_C_CHAR, 20, -1, -1, -1, 2);
                                         }).substr(std::to_string(SUPPORT_ERROR).size() + 1));
    // The second fetch filled the buffer before it threw, so this shows that the failed conversion
    // wrote nothing.
    EXPECT_EQ(std::vector<unsigned char>(20, UNTOUCHED), m_buffer);
    // Value and buffer size are the same as above; only the leading precision grew to three, which
    // is enough.
    EXPECT_EQ(NONE, OutcomeOf(Fetch(SQL_INTERVAL_DAY, value, SQL_C_CHAR, 20, -1, -1, -1, 3)));
    EXPECT_EQ("-123", Text());
}

// ---- Numbers and bytes --------------------------------------------------------------

TEST_F(IntervalResultTest, IntegersHoldTheReducedValueWhenOutOfRange)
{
    // An out of range value is stored by its low bits and still reported: 200 in a signed byte is
    // 200 - 256 = -56, -129 becomes 127, -5 in an unsigned byte is 251, and 70000 in 16 bits is
    // 70000 - 65536 = 4464.
    const struct
    {
        int16_t sql;
        std::string value;
        int16_t c;
        int64_t stored;
        // An overflow takes the place of a cut: -5 with a fraction into an unsigned short reports
        // only that it is too small. A negative zero into an unsigned type is also too small,
        // although the stored 0 looks right, as the sign alone decides.
        Outcome outcome;
    } cases[] = {
        {SQL_INTERVAL_DAY, ValueBytes<TDW_SQL_INTERVAL_DAY>({200}), SQL_C_STINYINT, -56,
         OutOfRange(CONV_OVERFLOW_TOO_LARGE)},
        {SQL_INTERVAL_DAY, ValueBytes<TDW_SQL_INTERVAL_DAY>({200}), SQL_C_UTINYINT, 200, NONE},
        {SQL_INTERVAL_DAY, ValueBytes<TDW_SQL_INTERVAL_DAY>({5}, 0, true), SQL_C_UTINYINT, 251,
         OutOfRange(CONV_OVERFLOW_TOO_SMALL)},
        {SQL_INTERVAL_DAY, ValueBytes<TDW_SQL_INTERVAL_DAY>({5}, 0, true), SQL_C_STINYINT, -5, NONE},
        {SQL_INTERVAL_HOUR, ValueBytes<TDW_SQL_INTERVAL_HOUR>({128}, 0, true), SQL_C_TINYINT, -128, NONE},
        {SQL_INTERVAL_HOUR, ValueBytes<TDW_SQL_INTERVAL_HOUR>({129}, 0, true), SQL_C_STINYINT, 127,
         OutOfRange(CONV_OVERFLOW_TOO_SMALL)},
        {SQL_INTERVAL_SECOND, ValueBytes<TDW_SQL_INTERVAL_SECOND>({5}, 25), SQL_C_SSHORT, 5,
         FractionCut(CONV_TRUNCATION_ROUNDED_DOWN)},
        {SQL_INTERVAL_SECOND, ValueBytes<TDW_SQL_INTERVAL_SECOND>({5}, 25, true), SQL_C_SHORT, -5,
         FractionCut(CONV_TRUNCATION_ROUNDED_UP)},
        {SQL_INTERVAL_SECOND, ValueBytes<TDW_SQL_INTERVAL_SECOND>({5}, 25, true), SQL_C_USHORT, 65531,
         OutOfRange(CONV_OVERFLOW_TOO_SMALL)},
        {SQL_INTERVAL_SECOND, ValueBytes<TDW_SQL_INTERVAL_SECOND>({70000}, 3), SQL_C_SSHORT, 4464,
         OutOfRange(CONV_OVERFLOW_TOO_LARGE)},
        {SQL_INTERVAL_MINUTE, ValueBytes<TDW_SQL_INTERVAL_MINUTE>({0}, 0, true), SQL_C_ULONG, 0,
         OutOfRange(CONV_OVERFLOW_TOO_SMALL)},
        {SQL_INTERVAL_YEAR, ValueBytes<TDW_SQL_INTERVAL_YEAR>({999999999}, 0, true), SQL_C_SLONG, -999999999, NONE},
        {SQL_INTERVAL_MONTH, ValueBytes<TDW_SQL_INTERVAL_MONTH>({4000000000u}), SQL_C_UBIGINT, 4000000000, NONE},
        {SQL_INTERVAL_MONTH, ValueBytes<TDW_SQL_INTERVAL_MONTH>({4000000000u}, 0, true), SQL_C_SBIGINT, -4000000000,
         NONE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("SQL " + std::to_string(c.sql) + " to C " + std::to_string(c.c));
        // One byte more than the widest integer, so that a guard byte remains behind each of them.
        EXPECT_EQ(c.outcome, OutcomeOf(Fetch(c.sql, c.value, c.c, 9)));
        const size_t width = static_cast<size_t>(m_length);
        int64_t stored = 0;
        // Reads the number back at its own width and signedness and widens it, so that one 64-bit
        // column can hold the expectation for each type.
        switch (c.c)
        {
        case SQL_C_STINYINT:
        case SQL_C_TINYINT:
            stored = static_cast<int8_t>(m_buffer[0]);
            break;
        case SQL_C_UTINYINT:
            stored = m_buffer[0];
            break;
        case SQL_C_SSHORT:
        case SQL_C_SHORT:
            // Puts the two bytes together with the low one first: 4464 is stored as 0x70, 0x11.
            // The cast then restores the sign from the upper bit.
            stored = static_cast<int16_t>(m_buffer[0] | m_buffer[1] << 8);
            break;
        case SQL_C_USHORT:
            stored = static_cast<uint16_t>(m_buffer[0] | m_buffer[1] << 8);
            break;
        case SQL_C_SLONG:
        {
            int32_t value;
            std::memcpy(&value, m_buffer.data(), 4);
            stored = value;
            break;
        }
        case SQL_C_ULONG:
        {
            uint32_t value;
            std::memcpy(&value, m_buffer.data(), 4);
            stored = value;
            break;
        }
        // The two 64-bit types. The unsigned one may be read as signed because its expected
        // 4,000,000,000 is far below the sign bit.
        default:
            std::memcpy(&stored, m_buffer.data(), 8);
            break;
        }
        EXPECT_EQ(c.stored, stored);
        // The guard byte behind the integer, found by the length that the conversion reported.
        EXPECT_EQ(UNTOUCHED, m_buffer[width]) << "written within the width";
    }
}

TEST_F(IntervalResultTest, NumericStructuresAndTheirScales)
{
    const struct
    {
        int16_t sql;
        std::string value;
        int16_t sqlFraction;
        // The target's precision counts all digits, including those of the scale. 123 at scale 2
        // needs five and is refused at 4; 12 needs four and is refused at 3.
        int16_t precision;
        int16_t scale;
        Outcome outcome;
        // -1 marks a row in which the structure must not be written at all.
        int precisionByte;
        int scaleByte;
        // As ODBC defines it, 1 stands for positive and 0 for negative, the reverse of the sign in
        // an interval structure.
        int sign;
        // The value times ten to the scale: 1.05 gives 1050 at scale 3, 10 with a cut at scale 1,
        // and 1.2345 gives 123 at scale 2. A fraction of 1234 cannot exist at three digits, so
        // that row expects an overflow and a magnitude of 0.
        uint64_t magnitude;
    } cases[] = {
        // A count at the application's precision and scale.
        {SQL_INTERVAL_DAY, ValueBytes<TDW_SQL_INTERVAL_DAY>({12}), 0, 5, 2, NONE, 5, 2, 1, 1200},
        {SQL_INTERVAL_DAY, ValueBytes<TDW_SQL_INTERVAL_DAY>({12}, 0, true), 0, 5, 2, NONE, 5, 2, 0, 1200},
        {SQL_INTERVAL_DAY, ValueBytes<TDW_SQL_INTERVAL_DAY>({12345}), 0, 10, 2, NONE, 10, 2, 1, 1234500},
        {SQL_INTERVAL_DAY, ValueBytes<TDW_SQL_INTERVAL_DAY>({0}), 0, 5, 5, NONE, 5, 5, 1, 0},
        {SQL_INTERVAL_MONTH, ValueBytes<TDW_SQL_INTERVAL_MONTH>({123}), 0, 4, 2, OutOfRange(CONV_OVERFLOW_TOO_LARGE),
         -1, 0, 0, 0},
        {SQL_INTERVAL_DAY, ValueBytes<TDW_SQL_INTERVAL_DAY>({12}), 0, 3, 2, OutOfRange(CONV_OVERFLOW_TOO_LARGE), -1, 0,
         0, 0},
        {SQL_INTERVAL_SECOND, ValueBytes<TDW_SQL_INTERVAL_SECOND>({7}), 2, 10, 2, NONE, 10, 2, 1, 700},
        {SQL_INTERVAL_SECOND, ValueBytes<TDW_SQL_INTERVAL_SECOND>({1}, 5), 2, 10, 3, NONE, 10, 3, 1, 1050},
        {SQL_INTERVAL_SECOND, ValueBytes<TDW_SQL_INTERVAL_SECOND>({1}, 5), 2, 10, 1,
         FractionCut(CONV_TRUNCATION_ROUNDED_DOWN), 10, 1, 1, 10},
        {SQL_INTERVAL_SECOND, ValueBytes<TDW_SQL_INTERVAL_SECOND>({1}, 5, true), 2, 10, 0,
         FractionCut(CONV_TRUNCATION_ROUNDED_UP), 10, 0, 0, 1},
        {SQL_INTERVAL_SECOND, ValueBytes<TDW_SQL_INTERVAL_SECOND>({1}, 2345), 4, 10, 2,
         FractionCut(CONV_TRUNCATION_ROUNDED_DOWN), 10, 2, 1, 123},
        {SQL_INTERVAL_SECOND, ValueBytes<TDW_SQL_INTERVAL_SECOND>({1}, 1234), 3, 10, 2,
         FieldOverflow(CONV_OVERFLOW_INVALID), 10, 2, 1, 0},
        // Zero whole seconds need no digit; a fraction fits a precision of
        // the scale alone.
        {SQL_INTERVAL_SECOND, ValueBytes<TDW_SQL_INTERVAL_SECOND>({0}, 50), 2, 2, 2, NONE, 2, 2, 1, 50},
        {SQL_INTERVAL_SECOND, ValueBytes<TDW_SQL_INTERVAL_SECOND>({123}), 2, 4, 2, OutOfRange(CONV_OVERFLOW_TOO_LARGE),
         -1, 0, 0, 0},
        // A scale large enough for the value to need more than 64 bits.
        {SQL_INTERVAL_SECOND, ValueBytes<TDW_SQL_INTERVAL_SECOND>({4000000000u}), 0, 38, 25, NONE, 38, 25, 1, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("precision " + std::to_string(c.precision) + " scale " + std::to_string(c.scale));
        m_buffer.clear();
        SqlData& value = m_holders.Value(c.sql, c.value);
        value.GetMetadata()->SetPrecision(c.sqlFraction);
        value.GetMetadata()->SetLengthOrIntervalPrecision(2);
        // 19 bytes for SQL_NUMERIC_STRUCT and one guard byte. Fetch is not used in this test
        // because it has no way to set a scale.
        std::vector<unsigned char> buffer(20, UNTOUCHED);
        SqlCData& target = m_holders.Buffer(SQL_C_NUMERIC, buffer);
        target.GetMetadata()->SetPrecision(c.precision);
        target.GetMetadata()->SetScale(c.scale);
        AutoPtr<ISqlToCConverter> converter = m_factory.CreateNewSqlToCConverter(value, target, &m_listener);
        EXPECT_EQ(c.outcome, OutcomeOf(converter->Convert(value, target)));
        EXPECT_EQ(UNTOUCHED, buffer[19]);
        if (c.precisionByte < 0)
        {
            EXPECT_EQ(std::vector<unsigned char>(20, UNTOUCHED), buffer) << "not written";
            continue;
        }
        EXPECT_EQ(19u, target.GetConvertedLength());
        SQL_NUMERIC_STRUCT numeric;
        std::memcpy(&numeric, buffer.data(), sizeof(numeric));
        EXPECT_EQ(c.precisionByte, numeric.precision);
        EXPECT_EQ(c.scaleByte, numeric.scale);
        EXPECT_EQ(c.sign, numeric.sign);
        // The row with scale 25 is recognised by that scale; its magnitude column is not used.
        if (25 == c.scale)
        {
            // 4,000,000,000 x 10^25: beyond 64 bits, within 128.
            __extension__ unsigned __int128 expected = 4000000000u;
            for (int i = 0; i < 25; ++i)
            {
                expected *= 10;
            }
            // The value field holds its number with the lowest byte first, like the 128-bit
            // integer on a little-endian machine, so the 16 bytes can be compared directly.
            EXPECT_EQ(0, std::memcmp(&expected, numeric.val, 16));
            continue;
        }
        uint64_t magnitude;
        // The magnitudes of these rows fit in the low eight of the sixteen bytes.
        std::memcpy(&magnitude, numeric.val, 8);
        EXPECT_EQ(c.magnitude, magnitude);
    }
}

TEST_F(IntervalResultTest, BinaryImagesAtTheirSizeAndOneByteLess)
{
    // A binary fetch delivers the bytes of the value object as they lie in memory, so its size is
    // visible to the application. A member that changes it stops the build here.
    static_assert(sizeof(TDWSingleFieldInterval) == 8 && sizeof(TDWSecondInterval) == 12 &&
                      sizeof(TDWYearMonthInterval) == 12 && sizeof(TDWDayHourInterval) == 12 &&
                      sizeof(TDWHourMinuteInterval) == 12 && sizeof(TDWDayMinuteInterval) == 16 &&
                      sizeof(TDWMinuteSecondInterval) == 16 && sizeof(TDWHourSecondInterval) == 20 &&
                      sizeof(TDWDaySecondInterval) == 24,
                  "the images of the value objects");
    const struct
    {
        int16_t sql;
        std::string value;
    } cases[] = {
        {SQL_INTERVAL_DAY_TO_SECOND, NEGATIVE_DAY_TO_SECOND},
        {SQL_INTERVAL_YEAR, ValueBytes<TDW_SQL_INTERVAL_YEAR>({7})},
        {SQL_INTERVAL_MINUTE_TO_SECOND, ValueBytes<TDW_SQL_INTERVAL_MINUTE_TO_SECOND>({1, 2}, 3)},
        {SQL_INTERVAL_HOUR_TO_SECOND, ValueBytes<TDW_SQL_INTERVAL_HOUR_TO_SECOND>({1, 2, 3}, 4)},
    };
    for (const auto& c : cases)
    {
        const size_t size = c.value.size();
        EXPECT_EQ(OutOfRange(CONV_OVERFLOW_INVALID), OutcomeOf(Fetch(c.sql, c.value, SQL_C_BINARY, size - 1)));
        // A refused binary value reports the size of the buffer, not the size needed as refused
        // text does.
        EXPECT_EQ(static_cast<int64_t>(size - 1), m_length);
        EXPECT_EQ(std::vector<unsigned char>(size - 1, UNTOUCHED), m_buffer);
        // Three spare bytes: the copy has to stop at the value's own size and not fill the buffer.
        EXPECT_EQ(NONE, OutcomeOf(Fetch(c.sql, c.value, SQL_C_BINARY, size + 3)));
        EXPECT_EQ(static_cast<int64_t>(size), m_length);
        EXPECT_EQ(c.value, std::string(reinterpret_cast<const char*>(m_buffer.data()), size));
        EXPECT_EQ(UNTOUCHED, m_buffer[size]);
    }
}

// ---- Every cell through the factory -------------------------------------------------

int16_t OdbcIntervalCode(int32_t in_sql)
{
    // Indexed by the distance from TDW_SQL_INTERVAL_DAY, so the order must follow the TDW
    // constants exactly. A swapped entry would compile and quietly test the wrong type.
    static const int16_t codes[] = {SQL_INTERVAL_DAY,
                                    SQL_INTERVAL_DAY_TO_HOUR,
                                    SQL_INTERVAL_DAY_TO_MINUTE,
                                    SQL_INTERVAL_DAY_TO_SECOND,
                                    SQL_INTERVAL_HOUR,
                                    SQL_INTERVAL_HOUR_TO_MINUTE,
                                    SQL_INTERVAL_HOUR_TO_SECOND,
                                    SQL_INTERVAL_MINUTE,
                                    SQL_INTERVAL_MINUTE_TO_SECOND,
                                    SQL_INTERVAL_MONTH,
                                    SQL_INTERVAL_SECOND,
                                    SQL_INTERVAL_YEAR,
                                    SQL_INTERVAL_YEAR_TO_MONTH};
    return codes[in_sql - TDW_SQL_INTERVAL_DAY];
}

TEST_F(IntervalResultTest, EveryIntervalCellBuildsAConverterThatDeliversAValue)
{
    int32_t cells = 0;
    for (int32_t sql = TDW_SQL_INTERVAL_DAY; sql <= TDW_SQL_INTERVAL_YEAR_TO_MONTH; ++sql)
    {
        for (int32_t c = SqlToCCells::FIRST_C; c <= SqlToCCells::LAST_C; ++c)
        {
            // A combination without a conversion has no shape and is not counted.
            if (SqlToCShape::NONE == GetSqlToCCell(sql, c).shape)
            {
                continue;
            }
            SCOPED_TRACE("SQL " + std::to_string(sql) + " to C " + std::to_string(c));
            ++cells;
            // 1 of the leading unit of the kind.
            IntervalFields one;
            one[GetIntervalKind(sql).first] = 1;
            std::string bytes(GetSqlValueSize(sql), '\0');
            // Here the type is known only at run time, so ValueBytes cannot be used. The leading
            // field is written over the first four bytes of the value object, and the zeros behind
            // it leave the other fields at 0 and the sign positive.
            std::memcpy(&bytes[0], &one.units[UnitIndex(GetIntervalKind(sql).first)], 4);
            // Longer than any output expected here, so that the last byte can serve as a guard.
            m_buffer.assign(64, UNTOUCHED);
            SqlData& value = m_holders.Value(OdbcIntervalCode(sql), bytes);
            SqlCData& buffer = m_holders.Buffer(GetTDWTypeDescription(static_cast<TDWType>(c)).m_odbcCode, m_buffer);
            buffer.GetMetadata()->SetPrecision(10);
            // Nine digits are ample: the largest number that one unit turns into within its family
            // is 86400, the seconds of a day.
            buffer.GetMetadata()->SetLengthOrIntervalPrecision(9);
            AutoPtr<ISqlToCConverter> converter = m_factory.CreateNewSqlToCConverter(value, buffer, &m_listener);
            // Ends the test on a null converter, because the next step calls through it.
            ASSERT_FALSE(converter.IsNull());
            const AutoPtr<ConversionResult> result = converter->Convert(value, buffer);
            // A cut is allowed since a small unit may vanish in a larger one: 1 hour into days
            // delivers 0 and reports the lost hour.
            EXPECT_TRUE(result.IsNull() || CONV_FRACTIONAL_TRUNCATION == result->GetConversionState())
                << "1 of any unit fits every buffer";
            EXPECT_LT(0u, buffer.GetConvertedLength());
            EXPECT_NE(UNTOUCHED, m_buffer[0]);
            EXPECT_EQ(UNTOUCHED, m_buffer[63]) << "nothing past the value";
        }
    }
    // Pins the number of conversions. Without it, a cell that lost its shape would be skipped by
    // the loop and the test would still pass; adding or removing a conversion means changing this
    // number.
    EXPECT_EQ(219, cells);
}

} // namespace
