// Integer and bit conversions in both directions: the range matrices against
// std::numeric_limits for every pair of widths and signs, the bit rules,
// binary buffers, decimal text and single-field intervals.

#include "conversion_testing.h"
#include "numeric_conversion_testing.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/Conversions/ExactNumericCToSqlFunctors.h"
#include "Support/TypedDataWrapper/Conversions/IntegerCToSqlFunctors.h"
#include "Support/TypedDataWrapper/Conversions/IntegerSqlToCFunctors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace Tavro::Support;
using namespace FerrowTest;

namespace {

// A signed 128-bit integer holds the range of both int64_t and uint64_t and one value beyond each
// end, so a probe of either sign can be compared exactly with any integer target's limits. The
// range matrices build their probes in this type, narrow them to the source type for the functor,
// and judge the outcome against the wide value.
__extension__ typedef __int128 Wide;
// Holds the magnitude of a negative Wide, which Text needs to print without a signed negation.
__extension__ typedef unsigned __int128 UnsignedWide;

// Buffers are filled with this byte before a conversion, so a comparison afterwards shows whether
// anything was written. It differs from 0 and 1, the values a converted bit may store.
constexpr unsigned char UNTOUCHED = 0xAB;

// The values worth probing for a pair: both types' limits, one beyond each
// of the target's, 0 and -1, as far as the source type holds them.
template <class From, class To>
std::vector<Wide> Probes()
{
    // Each limit is widened before any arithmetic. In the target type itself toMax + 1 would
    // overflow or wrap, while here the uint64_t limit simply becomes 2^64.
    const Wide fromMin = std::numeric_limits<From>::min();
    const Wide fromMax = std::numeric_limits<From>::max();
    const Wide toMin = std::numeric_limits<To>::min();
    const Wide toMax = std::numeric_limits<To>::max();
    std::vector<Wide> probes;
    // The list may repeat a value, for example when both types have the same limits; that only
    // runs the same check twice.
    for (Wide value : {fromMin, fromMax, Wide(0), Wide(-1), Wide(1), toMin, toMin - 1, toMax, toMax + 1})
    {
        // Dropping what the source type cannot hold makes the later cast back to From lossless.
        // For int8_t to uint8_t, 255 and 256 go, and -128, 127, 0, -1 and 1 stay, with 0 and -1
        // appearing twice.
        if (fromMin <= value && value <= fromMax)
        {
            probes.push_back(value);
        }
    }
    return probes;
}

// std::to_string has no overload for 128-bit integers, so the digits are taken from the low end
// and each is put in front of the previous ones: -128 gives "8", "28", "128" and then the sign.
std::string Text(Wide in_value)
{
    const bool negative = in_value < 0;
    // Subtracting from 0 in the unsigned type is defined for every input, also for the smallest
    // Wide, whose positive counterpart the signed type cannot hold.
    UnsignedWide magnitude = negative ? 0 - static_cast<UnsignedWide>(in_value) : in_value;
    std::string digits;
    // The body runs before the test so that 0 yields "0" and not an empty text.
    do
    {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (0 != magnitude);
    return (negative ? "-" : "") + digits;
}

// One pair in one direction over every probe: a value inside the target's
// range arrives unchanged with the target's width as length; any other is
// refused with the side of the limit it crossed and nothing is written.
template <class From, class To, class F>
void CheckRangeMatrixCell(F& in_functor, bool in_lengthSetOnRefusal, const char* in_pair)
{
    for (const Wide probe : Probes<From, To>())
    {
        const From value = static_cast<From>(probe);
        // Eight bytes hold the widest target. Narrower targets use only the front, but a refusal
        // is checked over all eight.
        unsigned char target[8];
        std::memset(target, UNTOUCHED, sizeof(target));
        // No target is 99 bytes wide, so a length still at 99 proves that the functor left it
        // alone.
        int64_t length = 99;
        OutcomeListener listener;
        RunFunctor(in_functor, value, target, length, listener);
        // Both comparisons happen in Wide. Compared in a 64-bit type, -1 against an unsigned limit
        // would turn into a huge positive number.
        const bool fits = std::numeric_limits<To>::min() <= probe && probe <= Wide(std::numeric_limits<To>::max());
        // The trace names the pair and value in a failure message. The ASSERT macros below return
        // from this function, so a failing probe ends its own cell while the remaining pairs of
        // the row still run.
        SCOPED_TRACE(std::string(in_pair) + " value " + Text(probe));
        if (fits)
        {
            ASSERT_TRUE(listener.m_posted.empty());
            ASSERT_EQ(static_cast<int64_t>(sizeof(To)), length);
            To stored;
            // Copying the bytes avoids reading the unsigned char array through a To pointer, which
            // neither its alignment nor the aliasing rules permit.
            std::memcpy(&stored, target, sizeof(To));
            ASSERT_EQ(probe, Wide(stored));
        }
        else
        {
            // The sign alone tells the side, because every target range contains 0: a negative
            // value that does not fit lies below the minimum, a positive one above the maximum.
            // For uint8_t, -1 is too small and 256 too large.
            const Outcome expected = OutOfRange(probe < 0 ? CONV_OVERFLOW_TOO_SMALL : CONV_OVERFLOW_TOO_LARGE);
            ASSERT_EQ(std::vector<Outcome>{expected}, listener.m_posted);
            // The two directions differ here. A refused result still reports the target's width,
            // while a refused integer parameter leaves the length at the 99 it came with.
            ASSERT_EQ(in_lengthSetOnRefusal ? static_cast<int64_t>(sizeof(To)) : 99, length);
            ASSERT_EQ(std::string(8, static_cast<char>(UNTOUCHED)), std::string(reinterpret_cast<char*>(target), 8));
        }
    }
}

template <TDWType S, TDWType... Cs>
void CheckResultRow(FunctorStateMaker& io_maker)
{
    // One state serves the whole row. The comma fold below then runs one lambda per C type, in the
    // order of the pack, each with a functor of its own type.
    const SqlToCFunctorState state = io_maker.Make();
    (
        [&state]() {
            SqlToCFunctor<S, Cs> functor = MakeResultFunctor<S, Cs>(state);
            // The label is a temporary string, but it lives until the end of the full expression
            // and so outlasts the call that reads it through the pointer.
            CheckRangeMatrixCell<NativeType<S>, NativeType<Cs>>(
                functor, true, (std::to_string(S) + " to " + std::to_string(Cs)).c_str());
        }(),
        ...);
}

template <TDWType C, TDWType... Ss>
void CheckParameterRow()
{
    (
        []() {
            // Integer parameter functors are default-constructed here, so these lambdas capture
            // nothing. The false passed below selects the rule that a refusal leaves the length as
            // it was.
            CToSqlFunctor<C, Ss> functor;
            CheckRangeMatrixCell<NativeType<C>, NativeType<Ss>>(
                functor, false, (std::to_string(C) + " to " + std::to_string(Ss)).c_str());
        }(),
        ...);
}

// A bare comma-separated list, so it can be pasted into a template argument list and become the
// pack of a row. The plain spellings stand beside the explicitly signed ones because each is a
// type code of its own with its own functor.
#define C_INTEGERS                                                                                                 \
    TDW_C_STINYINT, TDW_C_UTINYINT, TDW_C_TINYINT, TDW_C_SSHORT, TDW_C_USHORT, TDW_C_SHORT, TDW_C_SLONG,            \
        TDW_C_ULONG, TDW_C_LONG, TDW_C_SBIGINT, TDW_C_UBIGINT
// Four widths in both signs. With the eleven C types this makes 88 pairs in each direction.
#define SQL_INTEGERS                                                                                               \
    TDW_SQL_STINYINT, TDW_SQL_UTINYINT, TDW_SQL_SSMALLINT, TDW_SQL_USMALLINT, TDW_SQL_SINTEGER, TDW_SQL_UINTEGER,  \
        TDW_SQL_SBIGINT, TDW_SQL_UBIGINT

// Each row fixes the SQL source and walks all C targets, so a new SQL integer type needs its own
// line here as well as an entry in the list macro.
TEST(IntegerMatrixTest, ResultsOfEveryWidthAndSignFollowTheTargetsRange)
{
    FunctorStateMaker maker;
    CheckResultRow<TDW_SQL_STINYINT, C_INTEGERS>(maker);
    CheckResultRow<TDW_SQL_UTINYINT, C_INTEGERS>(maker);
    CheckResultRow<TDW_SQL_SSMALLINT, C_INTEGERS>(maker);
    CheckResultRow<TDW_SQL_USMALLINT, C_INTEGERS>(maker);
    CheckResultRow<TDW_SQL_SINTEGER, C_INTEGERS>(maker);
    CheckResultRow<TDW_SQL_UINTEGER, C_INTEGERS>(maker);
    CheckResultRow<TDW_SQL_SBIGINT, C_INTEGERS>(maker);
    CheckResultRow<TDW_SQL_UBIGINT, C_INTEGERS>(maker);
}

// Here the C source is fixed and the columns vary. A C type added to the list macro reaches the
// result rows by itself, but needs a new line in this test.
TEST(IntegerMatrixTest, ParametersOfEveryWidthAndSignFollowTheColumnsRange)
{
    CheckParameterRow<TDW_C_STINYINT, SQL_INTEGERS>();
    CheckParameterRow<TDW_C_UTINYINT, SQL_INTEGERS>();
    CheckParameterRow<TDW_C_TINYINT, SQL_INTEGERS>();
    CheckParameterRow<TDW_C_SSHORT, SQL_INTEGERS>();
    CheckParameterRow<TDW_C_USHORT, SQL_INTEGERS>();
    CheckParameterRow<TDW_C_SHORT, SQL_INTEGERS>();
    CheckParameterRow<TDW_C_SLONG, SQL_INTEGERS>();
    CheckParameterRow<TDW_C_ULONG, SQL_INTEGERS>();
    CheckParameterRow<TDW_C_LONG, SQL_INTEGERS>();
    CheckParameterRow<TDW_C_SBIGINT, SQL_INTEGERS>();
    CheckParameterRow<TDW_C_UBIGINT, SQL_INTEGERS>();
}

// Every parameter pair of a bit, integer or numeric-structure source has a
// functor whose body compiles, and the plain ones are exactly the same-width
// integer copies, bit into bit and text, and the structure into SECOND.
template <TDWType C, TDWType... Ss>
int CountPlainParameterFunctors()
{
    int plain = 0;
    (
        [&plain]() {
            typedef CToSqlFunctor<C, Ss> Functor;
            // Naming the body compiles it.
            void (Functor::*run)(const void*, int64_t, void*, int64_t&, IConversionListener&) = &Functor::Run;
            (void)run;
            // The predicate and the functor's actual base class must agree for each pair. EXPECT
            // lets the fold go on, so one run reports every pair that disagrees.
            EXPECT_EQ(IsPlainNumericCToSqlPair(C, Ss), !IsHelperDerivedFunctor<Functor>) << C << " to " << Ss;
            // The count follows the base class and not the predicate, so the total in the calling
            // test also notices when both change together.
            plain += IsHelperDerivedFunctor<Functor> ? 0 : 1;
        }(),
        ...);
    return plain;
}

// The nested integer list is expanded when the preprocessor rescans this one. Together they name
// 26 targets, which the 13 sources of the next test turn into 338 pairs.
#define PARAMETER_TARGETS                                                                                          \
    TDW_SQL_BIT, SQL_INTEGERS, TDW_SQL_NUMERIC, TDW_SQL_DECIMAL, TDW_SQL_REAL, TDW_SQL_FLOAT, TDW_SQL_DOUBLE,      \
        TDW_SQL_CHAR, TDW_SQL_VARCHAR, TDW_SQL_LONGVARCHAR, TDW_SQL_WCHAR, TDW_SQL_WVARCHAR, TDW_SQL_WLONGVARCHAR,  \
        TDW_SQL_INTERVAL_YEAR, TDW_SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR,                \
        TDW_SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_SECOND

TEST(IntegerMatrixTest, EveryNumericParameterPairHasAFunctorOfItsShape)
{
    int plain = 0;
    plain += CountPlainParameterFunctors<TDW_C_BIT, PARAMETER_TARGETS>();
    plain += CountPlainParameterFunctors<TDW_C_STINYINT, PARAMETER_TARGETS>();
    plain += CountPlainParameterFunctors<TDW_C_UTINYINT, PARAMETER_TARGETS>();
    plain += CountPlainParameterFunctors<TDW_C_TINYINT, PARAMETER_TARGETS>();
    plain += CountPlainParameterFunctors<TDW_C_SSHORT, PARAMETER_TARGETS>();
    plain += CountPlainParameterFunctors<TDW_C_USHORT, PARAMETER_TARGETS>();
    plain += CountPlainParameterFunctors<TDW_C_SHORT, PARAMETER_TARGETS>();
    plain += CountPlainParameterFunctors<TDW_C_SLONG, PARAMETER_TARGETS>();
    plain += CountPlainParameterFunctors<TDW_C_ULONG, PARAMETER_TARGETS>();
    plain += CountPlainParameterFunctors<TDW_C_LONG, PARAMETER_TARGETS>();
    plain += CountPlainParameterFunctors<TDW_C_SBIGINT, PARAMETER_TARGETS>();
    plain += CountPlainParameterFunctors<TDW_C_UBIGINT, PARAMETER_TARGETS>();
    plain += CountPlainParameterFunctors<TDW_C_NUMERIC, PARAMETER_TARGETS>();
    // One bit into bit, eleven integers each into the one column type of its width and sign, six
    // bit into text, and one structure into SECOND: 19 plain functors. An integer of equal width
    // but other sign is not plain, since its range must be checked.
    EXPECT_EQ(1 + 11 + 6 + 1, plain);
}

// SQL_C_TINYINT is a signed char: an unsigned byte above 127 does not turn
// negative, and a negative one does not wrap into an unsigned column.
TEST(IntegerMatrixTest, PlainTinyintIsCheckedAsSigned)
{
    FunctorStateMaker maker;
    SqlToCFunctor<TDW_SQL_UTINYINT, TDW_C_TINYINT> result = MakeResultFunctor<TDW_SQL_UTINYINT, TDW_C_TINYINT>(maker.Make());
    signed char fetched = 0;
    int64_t length = 1;
    OutcomeListener listener;
    // 200 exceeds 127, the largest signed char, so it is refused as too large. Copied as a bare
    // byte it would read back as -56.
    RunFunctor(result, uint8_t{200}, &fetched, length, listener);
    EXPECT_EQ(std::vector<Outcome>{OutOfRange(CONV_OVERFLOW_TOO_LARGE)}, listener.m_posted);
    EXPECT_EQ(0, fetched);

    CToSqlFunctor<TDW_C_TINYINT, TDW_SQL_UTINYINT> parameter;
    // Starts at 7 so that an unwanted write shows: -1 copied as a byte would leave 255.
    uint8_t stored = 7;
    // The listener collects outcomes over calls, so the one from the fetch above has to go before
    // the next comparison.
    listener.m_posted.clear();
    RunFunctor(parameter, int8_t{-1}, &stored, length, listener);
    EXPECT_EQ(std::vector<Outcome>{OutOfRange(CONV_OVERFLOW_TOO_SMALL)}, listener.m_posted);
    EXPECT_EQ(7, stored);
}

template <class F, class Source>
std::vector<Outcome> RunBit(F& io_functor, Source in_value, uint8_t& out_bit, int64_t& io_length)
{
    // A listener per call keeps the returned list to the outcomes of this one conversion. The
    // length goes in and out through the reference, so the caller sees what the functor made of
    // it.
    OutcomeListener listener;
    RunFunctor(io_functor, in_value, &out_bit, io_length, listener);
    return listener.m_posted;
}

TEST(BitConversionTest, IntegersBecomeBitsOnlyAsZeroOrOne)
{
    FunctorStateMaker maker;
    SqlToCFunctor<TDW_SQL_SSMALLINT, TDW_C_BIT> result = MakeResultFunctor<TDW_SQL_SSMALLINT, TDW_C_BIT>(maker.Make());
    CToSqlFunctor<TDW_C_SLONG, TDW_SQL_BIT> parameter;
    // An empty outcome list also means that the value itself is expected in the bit, while any
    // other list means the fill byte must survive.
    const struct
    {
        int value;
        std::vector<Outcome> outcome;
    } cases[] = {{0, {}}, {1, {}}, {2, {OutOfRange(CONV_OVERFLOW_TOO_LARGE)}}, {-1, {OutOfRange(CONV_OVERFLOW_TOO_SMALL)}}};
    for (const auto& c : cases)
    {
        uint8_t bit = UNTOUCHED;
        int64_t length = 5;
        EXPECT_EQ(c.outcome, RunBit(result, static_cast<int16_t>(c.value), bit, length)) << c.value;
        EXPECT_EQ(c.outcome.empty() ? c.value : UNTOUCHED, bit);
        // The length is 1 for refused values too, and in both directions. Parameters into a bit
        // column differ in this from those into integer columns, whose length stays as it was on a
        // refusal.
        EXPECT_EQ(1, length);
        // The first conversion may have written the bit and has set the length, so both are reset
        // before the parameter direction is tried with the same value.
        bit = UNTOUCHED;
        length = 5;
        EXPECT_EQ(c.outcome, RunBit(parameter, static_cast<int32_t>(c.value), bit, length)) << c.value;
        EXPECT_EQ(c.outcome.empty() ? c.value : UNTOUCHED, bit);
        EXPECT_EQ(1, length) << "set before the check";
    }
}

// A C bit holding 7 is no SQL bit: the column would hold a value that reads
// neither as 0 nor as 1. Other targets keep the byte's value.
TEST(BitConversionTest, ABitParameterAboveOneIsRefusedOnlyByABitColumn)
{
    CToSqlFunctor<TDW_C_BIT, TDW_SQL_BIT> toBit;
    uint8_t bit = UNTOUCHED;
    int64_t length = 5;
    EXPECT_EQ(std::vector<Outcome>{OutOfRange(CONV_OVERFLOW_TOO_LARGE)}, RunBit(toBit, uint8_t{7}, bit, length));
    EXPECT_EQ(UNTOUCHED, bit);
    EXPECT_EQ(1, length);
    EXPECT_TRUE(RunBit(toBit, uint8_t{1}, bit, length).empty());
    EXPECT_EQ(1, bit);

    OutcomeListener listener;
    CToSqlFunctor<TDW_C_BIT, TDW_SQL_SINTEGER> toInteger;
    int32_t integer = 0;
    // The same 7 that the bit column refused passes through as the number 7, and the length
    // becomes the width of the integer column.
    RunFunctor(toInteger, uint8_t{7}, &integer, length, listener);
    EXPECT_EQ(7, integer);
    EXPECT_EQ(4, length);
    CToSqlFunctor<TDW_C_BIT, TDW_SQL_NUMERIC> toNumeric;
    TDWExactNumericType exact;
    RunFunctor(toNumeric, uint8_t{7}, &exact, length, listener);
    EXPECT_EQ(TDWExactNumericType(7), exact);
    EXPECT_EQ(static_cast<int64_t>(sizeof(TDWExactNumericType)), length);
    CToSqlFunctor<TDW_C_BIT, TDW_SQL_DOUBLE> toDouble;
    double real = 0;
    // 200 shows that the byte is read as unsigned; a signed reading would give -56.0.
    RunFunctor(toDouble, uint8_t{200}, &real, length, listener);
    EXPECT_EQ(200.0, real);
    // One listener served all three targets, so an empty list here covers the integer, the numeric
    // and the double together.
    EXPECT_TRUE(listener.m_posted.empty());
}

TEST(BitConversionTest, SqlBitsFillFixedSizeBuffersOfAtLeastTheirSize)
{
    FunctorStateMaker maker;
    SqlToCFunctorState state = maker.Make();
    // 19 is the size of the numeric structure: one byte each for precision, scale and sign, and 16
    // for the value. The length is set before the functor is built from the state, and so it is
    // for each functor below.
    state.m_targetLength = 19;
    SqlToCFunctor<TDW_SQL_BIT, TDW_C_NUMERIC> toNumeric(state);
    SQL_NUMERIC_STRUCT numeric;
    // Filling the structure first proves that the 15 zero bytes after the leading 1 were written
    // and not just found there.
    std::memset(&numeric, UNTOUCHED, sizeof(numeric));
    int64_t length = 19;
    OutcomeListener listener;
    RunFunctor(toNumeric, uint8_t{1}, &numeric, length, listener);
    EXPECT_TRUE(listener.m_posted.empty());
    EXPECT_EQ(19, length);
    EXPECT_EQ(1, numeric.precision);
    EXPECT_EQ(0, numeric.scale);
    EXPECT_EQ(1, numeric.sign);
    EXPECT_EQ(std::string("\x01") + std::string(15, '\0'), std::string(reinterpret_cast<char*>(numeric.val), 16));

    // A buffer of 0 bytes has no room even for the single byte of a bit, so the value is refused.
    // The length that comes back is 1 although 19 went in.
    state.m_targetLength = 0;
    SqlToCFunctor<TDW_SQL_BIT, TDW_C_BINARY> toBinary(state);
    unsigned char binary = UNTOUCHED;
    RunFunctor(toBinary, uint8_t{1}, &binary, length, listener);
    EXPECT_EQ(std::vector<Outcome>{OutOfRange(CONV_OVERFLOW_INVALID)}, listener.m_posted);
    EXPECT_EQ(UNTOUCHED, binary);
    EXPECT_EQ(1, length) << "the value's size, not the buffer's";

    // The check concerns the buffer against the target type, not the value: 1 would fit into two
    // bytes, but a four-byte integer does not.
    state.m_targetLength = 2;
    SqlToCFunctor<TDW_SQL_BIT, TDW_C_SLONG> shortBuffer(state);
    int32_t integer = 0x55555555;
    listener.m_posted.clear();
    RunFunctor(shortBuffer, uint8_t{1}, &integer, length, listener);
    EXPECT_EQ(std::vector<Outcome>{OutOfRange(CONV_OVERFLOW_INVALID)}, listener.m_posted);
    EXPECT_EQ(0x55555555, integer);
    // Exactly the type's size is enough. The integer still holds its fill pattern from the refusal
    // above, so reading 1 proves the write.
    state.m_targetLength = 4;
    SqlToCFunctor<TDW_SQL_BIT, TDW_C_SLONG> fullBuffer(state);
    listener.m_posted.clear();
    RunFunctor(fullBuffer, uint8_t{1}, &integer, length, listener);
    EXPECT_TRUE(listener.m_posted.empty());
    EXPECT_EQ(1, integer);
    EXPECT_EQ(4, length);
}

TEST(IntegerConversionTest, BinaryBuffersTakeTheNativeBytesWhenLongEnough)
{
    FunctorStateMaker maker;
    SqlToCFunctorState state = maker.Make();
    // One byte short, an exact fit, and more room than needed.
    for (const int64_t bufferLength : {int64_t{3}, int64_t{4}, int64_t{9}})
    {
        state.m_targetLength = bufferLength;
        SqlToCFunctor<TDW_SQL_SINTEGER, TDW_C_BINARY> functor(state);
        unsigned char bytes[9];
        std::memset(bytes, UNTOUCHED, sizeof(bytes));
        int64_t length = bufferLength;
        OutcomeListener listener;
        // 258 is 0x0102, so all bytes of the result are distinguishable in order: 02 01 00 00 on a
        // little-endian machine, which the expected text below assumes.
        RunFunctor(functor, int32_t{258}, bytes, length, listener);
        if (bufferLength < 4)
        {
            EXPECT_EQ(std::vector<Outcome>{OutOfRange(CONV_OVERFLOW_INVALID)}, listener.m_posted);
            // The length still reads the 3 that was passed in. A refused bit into binary behaves
            // differently and reports the size of the value.
            EXPECT_EQ(3, length);
            EXPECT_EQ(UNTOUCHED, bytes[0]);
        }
        else
        {
            EXPECT_TRUE(listener.m_posted.empty());
            EXPECT_EQ(4, length);
            // The explicit size of 4 keeps the zero bytes, at which a plain literal conversion to
            // std::string would stop.
            EXPECT_EQ(std::string("\x02\x01\0\0", 4), std::string(reinterpret_cast<char*>(bytes), 4));
        }
    }
}

TEST(IntegerConversionTest, FloatingTargetsAreRoundedToNearest)
{
    FunctorStateMaker maker;
    OutcomeListener listener;
    SqlToCFunctor<TDW_SQL_UBIGINT, TDW_C_DOUBLE> toDouble = MakeResultFunctor<TDW_SQL_UBIGINT, TDW_C_DOUBLE>(maker.Make());
    double real = 0;
    int64_t length = 0;
    // 2^64 - 1 has no double of its own. The next double below 2^64 is 2048 away from it, so the
    // nearest one is 2^64 itself; truncation would give the lower neighbour.
    RunFunctor(toDouble, std::numeric_limits<uint64_t>::max(), &real, length, listener);
    EXPECT_EQ(18446744073709551616.0, real);
    EXPECT_EQ(8, length);
    CToSqlFunctor<TDW_C_UBIGINT, TDW_SQL_REAL> toReal;
    float single = 0;
    // Float has even fewer digits, yet the nearest value is again 2^64, since that is a power of
    // two and so exact in either type.
    RunFunctor(toReal, std::numeric_limits<uint64_t>::max(), &single, length, listener);
    EXPECT_EQ(18446744073709551616.0f, single);
    EXPECT_EQ(4, length);
    // 2^53 + 1 lies halfway between two doubles: ties go to even.
    CToSqlFunctor<TDW_C_SBIGINT, TDW_SQL_DOUBLE> wide;
    RunFunctor(wide, int64_t{9007199254740993}, &real, length, listener);
    EXPECT_EQ(9007199254740992.0, real);
    EXPECT_TRUE(listener.m_posted.empty());
}

TEST(IntegerConversionTest, ExactColumnsKeepTheWholeValueAndCheckItsDigits)
{
    // The argument limits the decimal digits: 12345 has five and passes, 123456 has six and is
    // refused, and -99999 passes because the sign is no digit.
    CToSqlFunctor<TDW_C_SBIGINT, TDW_SQL_DECIMAL> functor(5);
    for (const int64_t value : {int64_t{12345}, int64_t{123456}, int64_t{-99999}})
    {
        TDWExactNumericType stored;
        int64_t length = 0;
        OutcomeListener listener;
        RunFunctor(functor, value, &stored, length, listener);
        // Checked for the refused value as well: 123456 is stored whole although an outcome is
        // posted. The integer columns above write nothing in that case.
        EXPECT_EQ(TDWExactNumericType(value), stored);
        EXPECT_EQ(static_cast<int64_t>(sizeof(TDWExactNumericType)), length);
        const std::vector<Outcome> expected =
            123456 == value ? std::vector<Outcome>{OutOfRange(CONV_OVERFLOW_INVALID)} : std::vector<Outcome>{};
        EXPECT_EQ(expected, listener.m_posted) << value;
    }
}

// ---- Results as text ----------------------------------------------------

struct TextCase
{
    int64_t value;
    int64_t bufferLength;
    // The exact bytes expected at the start of the buffer, terminator included; empty for a
    // refused text.
    std::string written;
    // Characters without the terminator, also for a refused text. The exception is a buffer length
    // of 0, where 0 is expected although the text "0" has one character.
    int64_t length;
    bool refused;
};

// A text without room for its terminator is refused whole, with its length.
TEST(IntegerTextTest, NarrowTextIsWholeWithItsTerminatorOrRefused)
{
    // The cases sit on both sides of the limit. "-42" has three characters and needs four bytes,
    // so 4 passes and 3 is refused; the smallest int64_t has 20 characters and needs 21.
    const TextCase cases[] = {
        {-42, 4, std::string("-42\0", 4), 3, false},
        {-42, 3, "", 3, true},
        {0, 2, std::string("0\0", 2), 1, false},
        {0, 1, "", 1, true},
        {0, 0, "", 0, true},
        {std::numeric_limits<int64_t>::min(), 21, std::string("-9223372036854775808\0", 21), 20, false},
        {std::numeric_limits<int64_t>::min(), 20, "", 20, true},
        {1234567, 7, "", 7, true},
        {1234567, 2, "", 7, true},
        {1234567, 8, std::string("1234567\0", 8), 7, false},
    };
    for (const TextCase& c : cases)
    {
        // 32 bytes are more than the longest expected write of 21, so the byte after the text can
        // be inspected without leaving the buffer.
        std::string buffer(32, static_cast<char>(UNTOUCHED));
        int64_t length = c.bufferLength;
        OutcomeListener listener;
        PrimitiveTypesConversion::ConvertIntToChar<int64_t>(&c.value, &buffer[0], length, listener);
        SCOPED_TRACE(std::to_string(c.value) + " into " + std::to_string(c.bufferLength));
        EXPECT_EQ(c.written, buffer.substr(0, c.written.size()));
        // For a refused text this looks at the very first byte, because nothing is expected to be
        // written.
        EXPECT_EQ(static_cast<char>(UNTOUCHED), buffer[c.written.size()]) << "nothing past what was written";
        EXPECT_EQ(c.length, length);
        EXPECT_EQ(c.refused ? std::vector<Outcome>{OutOfRange(CONV_OVERFLOW_INVALID)} : std::vector<Outcome>{},
                  listener.m_posted);
    }
}

TEST(IntegerTextTest, UnsignedTextAndTheLengthWithoutABuffer)
{
    FunctorStateMaker maker;
    SqlToCFunctorState state = maker.Make();
    // The largest uint64_t has 20 digits, and one byte more is needed for the terminator.
    state.m_targetLength = 21;
    SqlToCFunctor<TDW_SQL_UBIGINT, TDW_C_CHAR> functor(state);
    char text[21];
    int64_t length = 21;
    OutcomeListener listener;
    RunFunctor(functor, std::numeric_limits<uint64_t>::max(), text, length, listener);
    EXPECT_EQ("18446744073709551615", std::string(text));
    EXPECT_EQ(20, length);
    // Without a buffer the functor still reports the length of the text and posts nothing, so a
    // caller can ask for the size first.
    RunFunctor(functor, std::numeric_limits<uint64_t>::max(), nullptr, length, listener);
    EXPECT_EQ(20, length);
    SqlToCFunctor<TDW_SQL_STINYINT, TDW_C_CHAR> signedFunctor(state);
    // "-128" makes 4: the sign counts as a character.
    RunFunctor(signedFunctor, int8_t{-128}, nullptr, length, listener);
    EXPECT_EQ(4, length);
    state.m_cEncoding = ENC_UTF_16LE;
    SqlToCFunctor<TDW_SQL_SSMALLINT, TDW_C_WCHAR> wide(state);
    // The length of wide text is in bytes without the terminator: "-300" has four characters of
    // two bytes each, hence 8.
    RunFunctor(wide, int16_t{-300}, nullptr, length, listener);
    EXPECT_EQ(8, length);
    EXPECT_TRUE(listener.m_posted.empty());
}

TEST(IntegerTextTest, WideTextInEachEncodingOrAZeroedBuffer)
{
    PlatformForConversions platform;
    // "123" takes 6 bytes in UTF-16 and 12 in UTF-32, plus a terminator of one unit, hence 8 and
    // 16 bytes. The literals are split after a zero byte because "\0" followed by a digit such as
    // 2 would be read as one octal escape.
    const struct
    {
        EncodingType encoding;
        int64_t bufferLength;
        std::string bytes;
        int64_t length;
        bool refused;
    } cases[] = {
        {ENC_UTF_16LE, 8, std::string("1\0" "2\0" "3\0\0\0", 8), 6, false},
        {ENC_UTF_16LE, 7, std::string(7, '\0'), 6, true},
        {ENC_UTF_16BE, 8, std::string("\0" "1\0" "2\0" "3\0\0", 8), 6, false},
        {ENC_UTF_32LE, 16, std::string("1\0\0\0" "2\0\0\0" "3\0\0\0\0\0\0\0", 16), 12, false},
    };
    for (const auto& c : cases)
    {
        // The buffer is exactly as long as announced, so the comparison below covers each byte.
        // The refused case expects 7 zeros in place of the fill, whereas refused narrow text
        // leaves its buffer untouched.
        std::string buffer(c.bufferLength, static_cast<char>(UNTOUCHED));
        int64_t length = c.bufferLength;
        OutcomeListener listener;
        const uint64_t value = 123;
        PrimitiveTypesConversion::ConvertIntToWChar<uint64_t>(&value, 8, &buffer[0], length, c.encoding, listener);
        EXPECT_EQ(c.bytes, buffer) << c.encoding << " " << c.bufferLength;
        EXPECT_EQ(c.length, length);
        EXPECT_EQ(c.refused ? std::vector<Outcome>{OutOfRange(CONV_OVERFLOW_INVALID)} : std::vector<Outcome>{},
                  listener.m_posted);
    }
}

TEST(IntegerTextTest, SqlBitsAreZeroOrOneWithATerminator)
{
    PlatformForConversions platform;
    FunctorStateMaker maker;
    SqlToCFunctorState state = maker.Make();
    // A single byte holds the digit but not its terminator, so that case is refused and the text
    // stays "xx". The length is 1 either way.
    for (const int64_t bufferLength : {int64_t{1}, int64_t{2}})
    {
        state.m_targetLength = bufferLength;
        SqlToCFunctor<TDW_SQL_BIT, TDW_C_CHAR> narrow(state);
        char text[2] = {'x', 'x'};
        int64_t length = bufferLength;
        OutcomeListener listener;
        RunFunctor(narrow, uint8_t{1}, text, length, listener);
        EXPECT_EQ(1, length);
        // Taking two characters of the literal "1" includes its own terminating zero, which is the
        // second byte expected in the buffer.
        EXPECT_EQ(2 == bufferLength ? std::string("1", 2) : std::string("xx"), std::string(text, 2));
        EXPECT_EQ(2 == bufferLength ? 0u : 1u, listener.m_posted.size());
    }
    // Wide text from a bit follows this encoding setting, while the integer functor in the test
    // above was given its encoding through m_cEncoding. In UTF-32 the digit and the terminator
    // take four bytes each, which fills the 8.
    state.m_driverManagerEncoding = ENC_UTF_32LE;
    state.m_targetLength = 8;
    SqlToCFunctor<TDW_SQL_BIT, TDW_C_WCHAR> wide(state);
    char bytes[8];
    int64_t length = 8;
    OutcomeListener listener;
    RunFunctor(wide, uint8_t{0}, bytes, length, listener);
    EXPECT_EQ(std::string("0\0\0\0\0\0\0\0", 8), std::string(bytes, 8));
    EXPECT_EQ(4, length);
    EXPECT_TRUE(listener.m_posted.empty());
}

// ---- Parameters as text -------------------------------------------------

template <TDWType C, class T>
std::string ParameterText(T in_value, int16_t in_scale, uint64_t in_columnLength, std::vector<Outcome>& out_posted,
                          int64_t& out_length)
{
    // The functor itself names the largest byte count it may write. That number sizes the buffer
    // and is also passed in as the starting length, so the column length alone limits the text.
    CToSqlFunctor<C, TDW_SQL_VARCHAR> functor(in_scale, in_columnLength);
    std::string buffer(static_cast<size_t>(functor.GetMaxLength()), static_cast<char>(UNTOUCHED));
    out_length = functor.GetMaxLength();
    OutcomeListener listener;
    RunFunctor(functor, in_value, &buffer[0], out_length, listener);
    out_posted = listener.m_posted;
    // A truncation still yields text, so the result is cut to the reported length. After an
    // out-of-range outcome the whole buffer is returned instead, which lets the caller check that
    // it is still filled with the untouched byte.
    return out_posted.empty() || CONV_NUMERIC_OUT_OF_RANGE != out_posted.back().state
               ? buffer.substr(0, static_cast<size_t>(out_length))
               : buffer;
}

TEST(IntegerParameterTextTest, WholeDigitsFitOrTheValueIsRefused)
{
    std::vector<Outcome> posted;
    int64_t length = 0;
    EXPECT_EQ("-32768", ParameterText<TDW_C_SSHORT>(int16_t{-32768}, 0, 10, posted, length));
    EXPECT_EQ(6, length);
    EXPECT_EQ("-9223372036854775808",
              ParameterText<TDW_C_SBIGINT>(std::numeric_limits<int64_t>::min(), 0, 100, posted, length));
    EXPECT_TRUE(posted.empty());
    // 123456 needs six characters and the column has five. Cutting a digit would change the
    // number, so nothing is written and the length keeps its starting value of 5.
    EXPECT_EQ(std::string(5, static_cast<char>(UNTOUCHED)),
              ParameterText<TDW_C_SLONG>(int32_t{123456}, 0, 5, posted, length));
    EXPECT_EQ(std::vector<Outcome>{OutOfRange(CONV_OVERFLOW_INVALID)}, posted);
    EXPECT_EQ(5, length);
    // Even 0 needs one character, so a column of length 0 refuses it, and the next call shows that
    // length 1 is enough.
    ParameterText<TDW_C_SLONG>(int32_t{0}, 0, 0, posted, length);
    EXPECT_EQ(std::vector<Outcome>{OutOfRange(CONV_OVERFLOW_INVALID)}, posted) << "a column of length 0";
    EXPECT_EQ("0", ParameterText<TDW_C_UTINYINT>(uint8_t{0}, 0, 1, posted, length));
    EXPECT_TRUE(posted.empty());
}

TEST(IntegerParameterTextTest, ScaledSmallIntegersCutOnlyTheirFraction)
{
    // With scale 2 the value 12345 reads 123.45. A length of 5 leaves "123.4"; a length of 4 would
    // end in the point, so the point goes too and "123" remains, the same text as for a length of
    // 3.
    const struct
    {
        uint64_t columnLength;
        std::string text;
        std::vector<Outcome> posted;
    } cases[] = {{10, "123.45", {}}, {4, "123", {TextCut()}}, {3, "123", {TextCut()}}, {5, "123.4", {TextCut()}}};
    for (const auto& c : cases)
    {
        std::vector<Outcome> posted;
        int64_t length = 0;
        EXPECT_EQ(c.text, ParameterText<TDW_C_SSHORT>(int16_t{12345}, 2, c.columnLength, posted, length));
        EXPECT_EQ(static_cast<int64_t>(c.text.size()), length);
        EXPECT_EQ(c.posted, posted) << c.columnLength;
    }
    std::vector<Outcome> posted;
    int64_t length = 0;
    // Two characters cannot hold the whole part 123, so this is no longer a truncation but a
    // refusal.
    ParameterText<TDW_C_SSHORT>(int16_t{12345}, 2, 2, posted, length);
    EXPECT_EQ(std::vector<Outcome>{OutOfRange(CONV_OVERFLOW_INVALID)}, posted);
    // The scale of 2 passed here has no effect on a 32-bit source, unlike the 16-bit one above.
    EXPECT_EQ("12345", ParameterText<TDW_C_SLONG>(int32_t{12345}, 2, 10, posted, length)) << "wide sources are whole";
    // Only the column's length cuts: the longest scaled text is not the
    // longest unscaled one.
    EXPECT_EQ("-327.68", ParameterText<TDW_C_SSHORT>(int16_t{-32768}, 2, 10, posted, length));
    EXPECT_TRUE(posted.empty());
    // The fraction is padded with zeros up to the scale: 5 with scale 5 needs four zeros between
    // the point and the digit.
    EXPECT_EQ("0.00005", ParameterText<TDW_C_UTINYINT>(uint8_t{5}, 5, 10, posted, length));
    // A negative scale multiplies: 5 with scale -2 is 5 times 100.
    EXPECT_EQ("500", ParameterText<TDW_C_STINYINT>(int8_t{5}, -2, 10, posted, length));
    EXPECT_TRUE(posted.empty());
}

TEST(IntegerParameterTextTest, WideColumnsInEachEncoding)
{
    PlatformForConversions platform;
    const struct
    {
        EncodingType encoding;
        std::string bytes;
    } cases[] = {{ENC_UTF_16LE, std::string("-\0" "5\0", 4)},
                 {ENC_UTF_16BE, std::string("\0-\0" "5", 4)},
                 {ENC_UTF_32LE, std::string("-\0\0\0" "5\0\0\0", 8)}};
    for (const auto& c : cases)
    {
        // The column length counts characters, while the maximum length and the reported length
        // count bytes.
        CToSqlFunctor<TDW_C_SBIGINT, TDW_SQL_WVARCHAR> functor(0, 100, c.encoding);
        std::string buffer(static_cast<size_t>(functor.GetMaxLength()), static_cast<char>(UNTOUCHED));
        int64_t length = functor.GetMaxLength();
        OutcomeListener listener;
        RunFunctor(functor, int64_t{-5}, &buffer[0], length, listener);
        // "-5" takes 4 bytes in UTF-16 and 8 in UTF-32. The length covers the text alone, and the
        // expected bytes have no terminator, unlike those of fetched text.
        EXPECT_EQ(c.bytes, buffer.substr(0, static_cast<size_t>(length))) << c.encoding;
        EXPECT_TRUE(listener.m_posted.empty());
    }
    CToSqlFunctor<TDW_C_SSHORT, TDW_SQL_WCHAR> narrowColumn(0, 3, ENC_UTF_16LE);
    std::string buffer(6, '\0');
    // The order matters for the check after the loop. 1234 has four characters for a column of
    // three and posts its outcome; -12 then fits exactly, and its six bytes are what the shared
    // buffer must hold at the end.
    for (const int16_t value : {int16_t{1234}, int16_t{-12}})
    {
        int64_t length = narrowColumn.GetMaxLength();
        OutcomeListener listener;
        RunFunctor(narrowColumn, value, &buffer[0], length, listener);
        EXPECT_EQ(1234 == value ? 1u : 0u, listener.m_posted.size()) << value;
    }
    EXPECT_EQ(std::string("-\0" "1\0" "2\0", 6), buffer);

    CToSqlFunctor<TDW_C_BIT, TDW_SQL_WCHAR> bit(ENC_UTF_32LE);
    char bytes[4];
    int64_t length = 0;
    OutcomeListener listener;
    // Into text the 9 is written as "1", whereas a bit column refuses a C bit above 1.
    RunFunctor(bit, uint8_t{9}, bytes, length, listener);
    EXPECT_EQ(std::string("1\0\0\0", 4), std::string(bytes, 4));
    EXPECT_EQ(4, length);
    CToSqlFunctor<TDW_C_BIT, TDW_SQL_CHAR> narrowBit;
    RunFunctor(narrowBit, uint8_t{0}, bytes, length, listener);
    // The narrow digit takes one byte, so only the first of the four is compared; the rest still
    // belongs to the wide text before it.
    EXPECT_EQ('0', bytes[0]);
    EXPECT_EQ(1, length);
}

// ---- Intervals ------------------------------------------------------------

template <TDWType S, TDWType C, class T>
SQL_INTERVAL_STRUCT FetchIntervalOf(T in_value, uint64_t in_leadingPrecision, std::vector<Outcome>& out_posted)
{
    FunctorStateMaker maker;
    SqlToCFunctorState state = maker.Make();
    // The leading precision is the number of digits the interval field may have, and it must be in
    // the state before the functor is built.
    state.m_cLeadingPrecision = in_leadingPrecision;
    SqlToCFunctor<S, C> functor(state);
    SQL_INTERVAL_STRUCT interval;
    // With the structure filled beforehand, a field that reads 0 afterwards was set by the
    // conversion.
    std::memset(&interval, UNTOUCHED, sizeof(interval));
    int64_t length = 0;
    OutcomeListener listener;
    RunFunctor(functor, in_value, &interval, length, listener);
    // The size of the interval structure. It is expected for refused values as well, since every
    // call passes this check.
    EXPECT_EQ(28, length);
    out_posted = listener.m_posted;
    return interval;
}

TEST(IntegerIntervalTest, ResultsFillTheFieldOfTheirKind)
{
    std::vector<Outcome> posted;
    SQL_INTERVAL_STRUCT day = FetchIntervalOf<TDW_SQL_SSMALLINT, TDW_C_INTERVAL_DAY>(int16_t{99}, 2, posted);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(SQL_IS_DAY, day.interval_type);
    EXPECT_EQ(0, day.interval_sign);
    EXPECT_EQ(99u, day.intval.day_second.day);
    // 100 has three digits for a precision of 2. Unlike a refused integer, the field does not keep
    // its fill but is expected to be 0.
    day = FetchIntervalOf<TDW_SQL_SSMALLINT, TDW_C_INTERVAL_DAY>(int16_t{100}, 2, posted);
    EXPECT_EQ(std::vector<Outcome>{FieldOverflow(CONV_OVERFLOW_TOO_LARGE)}, posted);
    EXPECT_EQ(0u, day.intval.day_second.day);
    // The sign goes into its own member, where 1 means negative, and the field holds the magnitude
    // 5.
    day = FetchIntervalOf<TDW_SQL_SSMALLINT, TDW_C_INTERVAL_DAY>(int16_t{-5}, 2, posted);
    EXPECT_EQ(1, day.interval_sign);
    EXPECT_EQ(5u, day.intval.day_second.day);

    // Ten digits satisfy the precision of 10, so it is the second limit that refuses this value:
    // the field must stay below 10^9 whatever the precision allows.
    SQL_INTERVAL_STRUCT hour = FetchIntervalOf<TDW_SQL_UBIGINT, TDW_C_INTERVAL_HOUR>(uint64_t{1234567890}, 10, posted);
    EXPECT_EQ(std::vector<Outcome>{FieldOverflow(CONV_OVERFLOW_TOO_LARGE)}, posted) << "the 10^9 bound";
    EXPECT_EQ(0u, hour.intval.day_second.hour);
    FetchIntervalOf<TDW_SQL_UBIGINT, TDW_C_INTERVAL_HOUR>(uint64_t{1234567890}, 9, posted);
    EXPECT_EQ(std::vector<Outcome>{FieldOverflow(CONV_OVERFLOW_TOO_LARGE)}, posted) << "the digit count";
    // The same bound applies to the magnitude of a negative value, reported on the small side.
    FetchIntervalOf<TDW_SQL_SBIGINT, TDW_C_INTERVAL_MINUTE>(int64_t{-1234567890}, 12, posted);
    EXPECT_EQ(std::vector<Outcome>{FieldOverflow(CONV_OVERFLOW_TOO_SMALL)}, posted);
    // The largest value both limits admit: nine digits and one below 10^9.
    SQL_INTERVAL_STRUCT year = FetchIntervalOf<TDW_SQL_UINTEGER, TDW_C_INTERVAL_YEAR>(uint32_t{999999999}, 9, posted);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(999999999u, year.intval.year_month.year);
    // A bit counts whole seconds, so the fraction is set to 0 and does not keep the fill.
    SQL_INTERVAL_STRUCT second = FetchIntervalOf<TDW_SQL_BIT, TDW_C_INTERVAL_SECOND>(uint8_t{1}, 2, posted);
    EXPECT_EQ(SQL_IS_SECOND, second.interval_type);
    EXPECT_EQ(1u, second.intval.day_second.second);
    EXPECT_EQ(0u, second.intval.day_second.fraction);

    // A leading precision of 0 refuses every value; zero on the small side.
    FetchIntervalOf<TDW_SQL_SINTEGER, TDW_C_INTERVAL_MONTH>(int32_t{0}, 0, posted);
    EXPECT_EQ(std::vector<Outcome>{FieldOverflow(CONV_OVERFLOW_TOO_SMALL)}, posted);
    FetchIntervalOf<TDW_SQL_SINTEGER, TDW_C_INTERVAL_MONTH>(int32_t{3}, 0, posted);
    EXPECT_EQ(std::vector<Outcome>{FieldOverflow(CONV_OVERFLOW_TOO_LARGE)}, posted);
    // A bit source reports its zero on the large side, while the signed integer zero above is
    // reported on the small side.
    FetchIntervalOf<TDW_SQL_BIT, TDW_C_INTERVAL_MONTH>(uint8_t{0}, 0, posted);
    EXPECT_EQ(std::vector<Outcome>{FieldOverflow(CONV_OVERFLOW_TOO_LARGE)}, posted);
}

TEST(IntegerIntervalTest, MultiFieldTargetsAreRefusedUntouched)
{
    SqlToCFunctor<TDW_SQL_SINTEGER, TDW_C_INTERVAL_DAY_TO_SECOND> functor;
    SQL_INTERVAL_STRUCT interval;
    std::memset(&interval, UNTOUCHED, sizeof(interval));
    int64_t length = 28;
    OutcomeListener listener;
    RunFunctor(functor, int32_t{5}, &interval, length, listener);
    // The outcome names no side, because the refusal comes from the kind of target and not from
    // the value 5. The structure is left as it was, where a refused single field is set to 0.
    EXPECT_EQ(std::vector<Outcome>{FieldOverflow(CONV_OVERFLOW_INVALID)}, listener.m_posted);
    EXPECT_EQ(28, length);
    EXPECT_EQ(UNTOUCHED, reinterpret_cast<unsigned char*>(&interval)[0]);
}

template <TDWType C, TDWType S, class T, class Target, class... Args>
Target BindInterval(T in_value, std::vector<Outcome>& out_posted, Args... in_args)
{
    // The constructors differ, so their arguments are passed through: scale and leading precision
    // for an integer into a single field, the precision alone for seconds, and none for a bit.
    CToSqlFunctor<C, S> functor(in_args...);
    // The target starts uninitialised, so the callers read its fields only when the value was
    // accepted or merely lost its fraction.
    Target target;
    int64_t length = 0;
    OutcomeListener listener;
    RunFunctor(functor, in_value, &target, length, listener);
    // Like fetched intervals, bound ones report their full size even when the value is refused.
    EXPECT_EQ(static_cast<int64_t>(sizeof(Target)), length);
    out_posted = listener.m_posted;
    return target;
}

TEST(IntegerIntervalTest, ParametersBecomeSingleFieldIntervals)
{
    std::vector<Outcome> posted;
    typedef TDWSingleFieldInterval Single;
    // The scale comes first and the leading precision second; two digits admit 99 and refuse 100
    // and -100, each on its own side.
    Single day = BindInterval<TDW_C_SLONG, TDW_SQL_INTERVAL_DAY, int32_t, Single>(99, posted, int16_t{0}, 2u);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(99u, day.Value);
    EXPECT_FALSE(day.IsNegative);
    BindInterval<TDW_C_SLONG, TDW_SQL_INTERVAL_DAY, int32_t, Single>(100, posted, int16_t{0}, 2u);
    EXPECT_EQ(std::vector<Outcome>{FieldOverflow(CONV_OVERFLOW_TOO_LARGE)}, posted);
    BindInterval<TDW_C_SLONG, TDW_SQL_INTERVAL_DAY, int32_t, Single>(-100, posted, int16_t{0}, 2u);
    EXPECT_EQ(std::vector<Outcome>{FieldOverflow(CONV_OVERFLOW_TOO_SMALL)}, posted);
    day = BindInterval<TDW_C_SLONG, TDW_SQL_INTERVAL_DAY, int32_t, Single>(-5, posted, int16_t{0}, 2u);
    EXPECT_EQ(5u, day.Value);
    EXPECT_TRUE(day.IsNegative);
    // The check has to see all 64 bits. Cut to 32 bits, 5000000000 would become 705032704, a
    // nine-digit number that passes a precision of 9.
    BindInterval<TDW_C_SBIGINT, TDW_SQL_INTERVAL_YEAR, int64_t, Single>(5000000000, posted, int16_t{0}, 9u);
    EXPECT_EQ(std::vector<Outcome>{FieldOverflow(CONV_OVERFLOW_TOO_LARGE)}, posted);
    Single minute =
        BindInterval<TDW_C_UBIGINT, TDW_SQL_INTERVAL_MINUTE, uint64_t, Single>(999999999, posted, int16_t{0}, 9u);
    EXPECT_EQ(999999999u, minute.Value);

    // A scaled 16-bit value: all its digits count, the fraction is dropped.
    Single hour = BindInterval<TDW_C_SSHORT, TDW_SQL_INTERVAL_HOUR, int16_t, Single>(12345, posted, int16_t{2}, 5u);
    EXPECT_EQ(123u, hour.Value);
    EXPECT_EQ(std::vector<Outcome>{FractionCut(CONV_TRUNCATION_ROUNDED_DOWN)}, posted);
    // Dropping the fraction moves -123.45 up to -123, so the same cut is reported in the other
    // direction.
    hour = BindInterval<TDW_C_SSHORT, TDW_SQL_INTERVAL_HOUR, int16_t, Single>(-12345, posted, int16_t{2}, 5u);
    EXPECT_EQ(123u, hour.Value);
    EXPECT_TRUE(hour.IsNegative);
    EXPECT_EQ(std::vector<Outcome>{FractionCut(CONV_TRUNCATION_ROUNDED_UP)}, posted);
    // The stored 123 would have only three digits, but the digits are counted before scaling, and
    // 12345 has five.
    BindInterval<TDW_C_SSHORT, TDW_SQL_INTERVAL_HOUR, int16_t, Single>(12345, posted, int16_t{2}, 3u);
    EXPECT_EQ(std::vector<Outcome>{FieldOverflow(CONV_OVERFLOW_TOO_LARGE)}, posted);
    // A leading precision of 0 refuses zero here too, but on the large side, while fetching an
    // integer zero reports the small side.
    BindInterval<TDW_C_SLONG, TDW_SQL_INTERVAL_MONTH, int32_t, Single>(0, posted, int16_t{0}, 0u);
    EXPECT_EQ(std::vector<Outcome>{FieldOverflow(CONV_OVERFLOW_TOO_LARGE)}, posted) << "leading precision 0";

    // The bit functor takes no precision, so 200 is accepted although it has three digits.
    Single bitYear = BindInterval<TDW_C_BIT, TDW_SQL_INTERVAL_YEAR, uint8_t, Single>(200, posted);
    EXPECT_EQ(200u, bitYear.Value);
    EXPECT_TRUE(posted.empty());
}

TEST(IntegerIntervalTest, ParametersBecomeWholeSeconds)
{
    std::vector<Outcome> posted;
    typedef TDWSecondInterval Second;
    // The only argument is the leading precision. Whole seconds leave the fraction at 0, and the
    // sign is kept apart from the magnitude.
    Second second = BindInterval<TDW_C_SLONG, TDW_SQL_INTERVAL_SECOND, int32_t, Second>(-7, posted, 2u);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(7u, second.Second);
    EXPECT_EQ(0u, second.Fraction);
    EXPECT_TRUE(second.IsNegative);
    BindInterval<TDW_C_SLONG, TDW_SQL_INTERVAL_SECOND, int32_t, Second>(100, posted, 2u);
    EXPECT_EQ(std::vector<Outcome>{FieldOverflow(CONV_OVERFLOW_TOO_LARGE)}, posted);
    BindInterval<TDW_C_SLONG, TDW_SQL_INTERVAL_SECOND, int32_t, Second>(-100, posted, 2u);
    EXPECT_EQ(std::vector<Outcome>{FieldOverflow(CONV_OVERFLOW_TOO_SMALL)}, posted);
    second = BindInterval<TDW_C_SSHORT, TDW_SQL_INTERVAL_SECOND, int16_t, Second>(12345, posted, 5u);
    EXPECT_EQ(12345u, second.Second) << "no scale for seconds";
    // 10^9 is the first value with ten digits, one more than the precision of 9 admits.
    BindInterval<TDW_C_SBIGINT, TDW_SQL_INTERVAL_SECOND, int64_t, Second>(1000000000, posted, 9u);
    EXPECT_EQ(std::vector<Outcome>{FieldOverflow(CONV_OVERFLOW_TOO_LARGE)}, posted);
    // With a leading precision above 9 the bound still holds for both signs.
    BindInterval<TDW_C_SBIGINT, TDW_SQL_INTERVAL_SECOND, int64_t, Second>(-5000000000, posted, 12u);
    EXPECT_EQ(std::vector<Outcome>{FieldOverflow(CONV_OVERFLOW_TOO_SMALL)}, posted);
    // The constructor itself rejects this leading precision, before there is a value to convert.
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_THROW((CToSqlFunctor<TDW_C_SLONG, TDW_SQL_INTERVAL_SECOND>(40000u)), ErrorException);
}

} // namespace
