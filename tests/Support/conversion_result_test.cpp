// Conversion outcomes: every shared outcome checked with errors posted and
// with errors raised, against a listener that records each call.
#include "Support/Exceptions/ErrorException.h"
#include "Support/IWarningListener.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"

#include "ExceptionTesting.h"
#include "warning_listener_testing.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::RaisedKey;

namespace {

using RecordingListener = FerrowTest::RecordingWarningListener;
using FerrowTest::Posted;

// One row of the table that the posting test and the raising test share. The expected values
// follow from the outcome alone; row and column come from the constants below, so a new shared
// outcome needs just one new row here.
struct OutcomeCase
{
    const char* m_name;
    // Held as a callable so that the factory runs inside the loop of each test, after the case has
    // been named in the trace. The lambdas spell out their reference return type because a deduced
    // one would be a value, and the reference handed on would then dangle.
    std::function<const ConversionResult&()> m_shared;
    // Decides two expectations: Check returns false for a warning and true for an error, and a
    // request to raise affects errors alone.
    bool m_isWarning;
    const char* m_sqlState;
    int32_t m_component;
    const char* m_key;
    // True where the message takes the column and row as parameters, which in this table is the
    // numeric out-of-range outcome.
    bool m_hasParameters;
};

// clang-format off
const std::vector<OutcomeCase>& Outcomes()
{
    // Built on the first call and reused afterwards. The side (too large, rounded up, invalid)
    // changes neither SQLSTATE nor key, so rows of one family differ only in the factory argument.
    // SQLSTATE alone doesn't identify an outcome: 22015 is shared by interval overflow, leading
    // precision and fractional precision, which differ by key. String truncation appears twice, as
    // warning 01004 and as error 22001.
    static const std::vector<OutcomeCase> s_cases = {
        {"numeric too large", [] () -> const ConversionResult& { return ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_TOO_LARGE); }, false, "22003", SUPPORT_ERROR, "NumericValOutOfRange", true},
        {"numeric too small", [] () -> const ConversionResult& { return ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_TOO_SMALL); }, false, "22003", SUPPORT_ERROR, "NumericValOutOfRange", true},
        {"numeric invalid side", [] () -> const ConversionResult& { return ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID); }, false, "22003", SUPPORT_ERROR, "NumericValOutOfRange", true},
        {"fraction rounded up", [] () -> const ConversionResult& { return ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CONV_TRUNCATION_ROUNDED_UP); }, true, "01S07", SUPPORT_ERROR, "FractionalTrunc", false},
        {"fraction rounded down", [] () -> const ConversionResult& { return ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CONV_TRUNCATION_ROUNDED_DOWN); }, true, "01S07", SUPPORT_ERROR, "FractionalTrunc", false},
        {"fraction invalid side", [] () -> const ConversionResult& { return ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CONV_TRUNCATION_INVALID); }, true, "01S07", SUPPORT_ERROR, "FractionalTrunc", false},
        {"interval too large", [] () -> const ConversionResult& { return ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(CONV_OVERFLOW_TOO_LARGE); }, false, "22015", SUPPORT_ERROR, "IntervalFieldOverflow", false},
        {"interval too small", [] () -> const ConversionResult& { return ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(CONV_OVERFLOW_TOO_SMALL); }, false, "22015", SUPPORT_ERROR, "IntervalFieldOverflow", false},
        {"interval invalid side", [] () -> const ConversionResult& { return ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(CONV_OVERFLOW_INVALID); }, false, "22015", SUPPORT_ERROR, "IntervalFieldOverflow", false},
        {"datetime overflow", [] () -> const ConversionResult& { return ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW(); }, false, "22008", SUPPORT_ERROR, "DatetimeFieldOverflow", false},
        {"string truncation", [] () -> const ConversionResult& { return ConversionResult::MAKE_STRING_TRUNCATION(); }, true, "01004", SUPPORT_ERROR, "StrRightTrunc", false},
        {"string truncation error", [] () -> const ConversionResult& { return ConversionResult::MAKE_STRING_TRUNCATION_ERR(); }, false, "22001", SUPPORT_ERROR, "StrRightTruncErr", false},
        {"leading precision", [] () -> const ConversionResult& { return ConversionResult::MAKE_INVALID_LEADING_PRECISION(); }, false, "22015", SUPPORT_ERROR, "InvalidLeadingPrecision", false},
        {"fractional precision", [] () -> const ConversionResult& { return ConversionResult::MAKE_INVALID_FRACTIONAL_PRECISION(); }, false, "22015", SUPPORT_ERROR, "InvalidFractionalPrecision", false},
        {"invalid character value", [] () -> const ConversionResult& { return ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST(); }, false, "22018", SUPPORT_ERROR, "InvalidCharValForCast", false},
        {"indicator not supplied", [] () -> const ConversionResult& { return ConversionResult::MAKE_INDICATOR_VAR_NOT_SUPPLIED(); }, false, "22002", ODBC_ERROR, "NullIndPtrNotSupplied", false},
    };
    return s_cases;
}
// clang-format on

constexpr int32_t COLUMN = 3;
// Column and row differ so that swapping them would be noticed. Their text form is repeated as "3"
// and "17" in the posting test, so change both places together.
constexpr int64_t ROW = 17;

} // namespace

// Passes false as the last argument of Check, which asks for errors to be handed to the listener
// instead of thrown. Each outcome must then reach the listener exactly once.
TEST(ConversionResultTest, EverySharedOutcomeIsPostedWithErrorsPosted)
{
    for (const OutcomeCase& expected : Outcomes())
    {
        SCOPED_TRACE(expected.m_name);
        RecordingListener listener;
        EXPECT_EQ(!expected.m_isWarning, expected.m_shared().Check(listener, COLUMN, ROW, false));
        // An ASSERT rather than an EXPECT, since the next line indexes the first call and must not
        // run on an empty list. A failure here leaves the test, so later cases are not tried.
        ASSERT_EQ(1u, listener.m_calls.size());
        const Posted& call = listener.m_calls[0];
        EXPECT_EQ(expected.m_isWarning ? "warning" : "error", call.m_kind);
        EXPECT_EQ(expected.m_sqlState, call.m_state);
        EXPECT_EQ(expected.m_component, call.m_componentOrCode);
        EXPECT_EQ(expected.m_key, call.m_keyOrText);
        // The position is expected for every outcome, including those whose message has no
        // parameters.
        EXPECT_EQ(ROW, call.m_row);
        EXPECT_EQ(COLUMN, call.m_column);
        // Order matters: column first, then row, so column 3 and row 17 give {"3", "17"}. Outcomes
        // without parameters must post an empty list.
        const std::vector<std::string> parameters =
            expected.m_hasParameters ? std::vector<std::string>{"3", "17"} : std::vector<std::string>{};
        EXPECT_EQ(parameters, call.m_parameters);
    }
}

// Passes true as the last argument of Check. Errors must then arrive as an ErrorException carrying
// the same state, component, key and position that would have been posted, while warnings take the
// listener path as before.
TEST(ConversionResultTest, ErrorsAreRaisedAndWarningsStillPostedWithErrorsRaised)
{
    for (const OutcomeCase& expected : Outcomes())
    {
        SCOPED_TRACE(expected.m_name);
        RecordingListener listener;
        // Warnings are settled here and skip the try block, where returning normally counts as a
        // failure.
        if (expected.m_isWarning)
        {
            EXPECT_FALSE(expected.m_shared().Check(listener, COLUMN, ROW, true));
            ASSERT_EQ(1u, listener.m_calls.size());
            EXPECT_EQ("warning", listener.m_calls[0].m_kind);
            continue;
        }
        try
        {
            expected.m_shared().Check(listener, COLUMN, ROW, true);
            // Reached only if Check returns instead of throwing; without it an error that was not
            // raised would pass unnoticed.
            ADD_FAILURE() << "nothing raised";
        }
        catch (const ErrorException& e)
        {
            // The exception holds a state key, not the five characters, so it is turned into an
            // SQLState first to compare text with text.
            EXPECT_EQ(expected.m_sqlState, std::string(SQLState(e.GetStateKey()).c_str()));
            EXPECT_EQ(expected.m_component, e.GetComponentId());
            EXPECT_EQ(expected.m_key, e.GetMessageKeyOrText().GetAsUTF8());
            EXPECT_EQ(ROW, e.GetRowNumber());
            EXPECT_EQ(COLUMN, e.GetColumnNumber());
            EXPECT_EQ(expected.m_hasParameters ? 2u : 0u, e.GetMessageParams().size());
        }
        // A raised error must not be posted as well, or the caller would see it twice.
        EXPECT_TRUE(listener.m_calls.empty());
    }
}

// The message names what is known of the value's place and leaves out the
// rest: a column or row of 0 or -1 is none.
TEST(ConversionResultTest, AnUnknownColumnOrRowIsLeftOutOfTheMessage)
{
    // Each missing position selects another key and drops its parameter. Column 3 with row 0 gives
    // the InColumn key and {"3"}; column -1 with row 9 gives the InRow key and {"9"}; with neither
    // known, the NoPosition key has no parameters.
    const struct
    {
        int32_t column;
        int64_t row;
        const char* key;
        std::vector<std::string> parameters;
    } cases[] = {
        {3, 7, "NumericValOutOfRange", {"3", "7"}},
        {3, 0, "NumericValOutOfRangeInColumn", {"3"}},
        {3, -1, "NumericValOutOfRangeInColumn", {"3"}},
        {0, 9, "NumericValOutOfRangeInRow", {"9"}},
        {-1, 9, "NumericValOutOfRangeInRow", {"9"}},
        {-1, -1, "NumericValOutOfRangeNoPosition", {}},
        {0, 0, "NumericValOutOfRangeNoPosition", {}},
    };
    for (const auto& c : cases)
    {
        RecordingListener listener;
        EXPECT_TRUE(
            ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_TOO_LARGE).Check(listener, c.column, c.row, false));
        ASSERT_EQ(1u, listener.m_calls.size());
        EXPECT_EQ(c.key, listener.m_calls[0].m_keyOrText) << c.column << ", " << c.row;
        EXPECT_EQ(c.parameters, listener.m_calls[0].m_parameters) << c.column << ", " << c.row;
        // Only the message text leaves out an unknown row. The listener still receives the number
        // as passed in, be it 0 or -1.
        EXPECT_EQ(c.row, listener.m_calls[0].m_row);
    }
}

TEST(ConversionResultTest, SharedOutcomesCarryTheirSides)
{
    EXPECT_EQ(CONV_OVERFLOW_TOO_SMALL,
              ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_TOO_SMALL).GetOverflowSpecifier());
    EXPECT_EQ(CONV_OVERFLOW_INVALID,
              ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(CONV_OVERFLOW_INVALID).GetOverflowSpecifier());
    EXPECT_EQ(
        CONV_TRUNCATION_ROUNDED_DOWN,
        ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CONV_TRUNCATION_ROUNDED_DOWN).GetFractionalTruncationSpecifier());
    // A string truncation has no rounding side, so it reports the invalid specifier.
    EXPECT_EQ(CONV_TRUNCATION_INVALID, ConversionResult::MAKE_STRING_TRUNCATION().GetFractionalTruncationSpecifier());
    // Compares addresses, not contents: repeated calls must hand out the same object, which is
    // what separates these factories from the ones returning an AutoPtr.
    EXPECT_EQ(&ConversionResult::MAKE_STRING_TRUNCATION(), &ConversionResult::MAKE_STRING_TRUNCATION());
    EXPECT_FALSE(ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW().GetCustomSqlState().IsSet());
}

// Covers the factories that return an AutoPtr. Each must give the caller an object of its own,
// with the state and key of its outcome.
TEST(ConversionResultTest, OwnedCopiesAreDistinctAndLeaveTheSharedOutcomeIntact)
{
    AutoPtr<ConversionResult> copy = ConversionResult::NUMERIC_OUT_OF_RANGE_CONV_RESULT(CONV_OVERFLOW_TOO_SMALL);
    const ConversionResult& shared = ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_TOO_SMALL);
    EXPECT_NE(&shared, copy.Get());
    EXPECT_EQ(CONV_OVERFLOW_TOO_SMALL, copy->GetOverflowSpecifier());
    // Lets go of the copy before the shared outcome is read again, showing that the shared key
    // does not depend on the copy.
    copy.Attach(nullptr);
    EXPECT_EQ("NumericValOutOfRange", shared.GetMessageKey().GetAsUTF8());

    // Key and state are checked together because neither is implied by the other: an invalid
    // leading precision has the state of an interval field overflow and is told apart by its key.
    const struct
    {
        AutoPtr<ConversionResult> m_copy;
        ConversionState m_state;
        const char* m_key;
    } copies[] = {
        {ConversionResult::FRACTIONAL_TRUNCATION_CONV_RESULT(CONV_TRUNCATION_ROUNDED_UP), CONV_FRACTIONAL_TRUNCATION,
         "FractionalTrunc"},
        {ConversionResult::INTERVAL_FIELD_OVERFLOW_CONV_RESULT(CONV_OVERFLOW_TOO_LARGE), CONV_INTERVAL_FIELD_OVERFLOW,
         "IntervalFieldOverflow"},
        {ConversionResult::DATETIME_FIELD_OVERFLOW_CONV_RESULT(), CONV_DATETIME_FIELD_OVERFLOW,
         "DatetimeFieldOverflow"},
        {ConversionResult::STRING_TRUNCATION_CONV_RESULT(), CONV_STRING_TRUNCATION, "StrRightTrunc"},
        {ConversionResult::INVALID_LEADING_PRECISION_CONV_RESULT(), CONV_INTERVAL_FIELD_OVERFLOW,
         "InvalidLeadingPrecision"},
        {ConversionResult::INVALID_CHAR_VAL_FOR_CAST(), CONV_INVALID_CHAR_VAL_FOR_CAST, "InvalidCharValForCast"},
        {ConversionResult::INVALID_MULTI_FIELD_INTERVAL_CONVERSION(), CONV_INVALID_MULTI_FIELD_INTERVAL,
         "InvalidMultiFieldIntervalConversion"},
    };
    for (const auto& entry : copies)
    {
        EXPECT_EQ(entry.m_state, entry.m_copy->GetConversionState()) << entry.m_key;
        EXPECT_EQ(entry.m_key, entry.m_copy->GetMessageKey().GetAsUTF8());
        AutoPtr<ConversionResult> clone = entry.m_copy->Clone();
        EXPECT_EQ(entry.m_state, clone->GetConversionState());
    }

    // The multi-field interval outcome is not in the shared table, so its SQLSTATE, 07006, is
    // checked here. The temporary AutoPtr lives until the end of the statement, long enough for
    // Check to finish.
    RecordingListener listener;
    EXPECT_TRUE(ConversionResult::INVALID_MULTI_FIELD_INTERVAL_CONVERSION()->Check(listener, 1, 1, false));
    EXPECT_EQ("07006", listener.m_calls.at(0).m_state);
}

TEST(ConversionResultTest, SidesOutsideTheEnumerationAreRejected)
{
    // The cast is needed to get a value the enumeration doesn't name. The INVALID enumerators are
    // not such values: the factories accept them, as the table of outcomes shows.
    const auto badOverflow = static_cast<TypeConversionOverflowSpecifier>(3);
    const auto badTruncation = static_cast<TypeConversionFractionalTruncationSpecifier>(3);
    EXPECT_EQ("InvalidArgumentParam", RaisedKey([&] { ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(badOverflow); }));
    EXPECT_EQ("InvalidArgumentParam", RaisedKey([&] { ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(badOverflow); }));
    EXPECT_EQ("InvalidArgumentParam", RaisedKey([&] { ConversionResult::MAKE_FRACTIONAL_TRUNCATION(badTruncation); }));
    EXPECT_EQ("InvalidArgumentParam",
              RaisedKey([&] { ConversionResult::NUMERIC_OUT_OF_RANGE_CONV_RESULT(badOverflow); }));
    // RaisedKey yields just the message key, so the call is repeated to look at the parameters.
    // The first one must name the offending argument.
    try
    {
        ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(badOverflow);
    }
    catch (const ErrorException& e)
    {
        ASSERT_FALSE(e.GetMessageParams().empty());
        EXPECT_EQ("in_overflowInfo", e.GetMessageParams()[0].GetAsUTF8());
    }
}

// These states are built through the constructor with one placeholder key and component, so the
// SQLSTATE expected in each case can come only from the state.
TEST(ConversionResultTest, StatesWithoutSharedOutcomes)
{
    const struct
    {
        ConversionState m_state;
        const char* m_sqlState;
    } cases[] = {
        {CONV_LOGIC_ERROR, "HY000"},  {CONV_INVALID_DATETIME_FORMAT, "22007"}, {CONV_INVALID_DATETIME_VALUE, "22007"},
        {CONV_INVALID_DATA, "HY000"}, {CONV_OUT_OF_MEMORY, "HY013"},
    };
    for (const auto& entry : cases)
    {
        const ConversionResult result(tavro_wstring(L"SomeKey"), SUPPORT_ERROR, entry.m_state);
        RecordingListener listener;
        EXPECT_TRUE(result.Check(listener, 1, 2, false));
        ASSERT_EQ(1u, listener.m_calls.size());
        EXPECT_EQ(entry.m_sqlState, listener.m_calls[0].m_state) << entry.m_state;
    }

    // A retrieval error is the exception to the last argument of Check: it raises even when asked
    // to post, under a key other than the one it was built with, and the listener hears nothing.
    const ConversionResult retrieval(tavro_wstring(L"SomeKey"), SUPPORT_ERROR, CONV_RETRIEVAL_ERROR);
    RecordingListener listener;
    EXPECT_EQ("DataConvAlgorithmError", RaisedKey([&] { retrieval.Check(listener, 1, 1, false); }));
    EXPECT_TRUE(listener.m_calls.empty());
}

TEST(ConversionResultTest, CustomStatesUseTheirOwnSqlState)
{
    // Built from an SQLState instead of a ConversionState; that text must reach the listener
    // unchanged.
    const ConversionResult custom(tavro_wstring(L"CustomKey"), DSI_ERROR, SQLState("42000"));
    RecordingListener listener;
    EXPECT_TRUE(custom.Check(listener, 2, 5, false));
    ASSERT_EQ(1u, listener.m_calls.size());
    EXPECT_EQ("42000", listener.m_calls[0].m_state);
    EXPECT_EQ(DSI_ERROR, listener.m_calls[0].m_componentOrCode);
    EXPECT_EQ("CustomKey", listener.m_calls[0].m_keyOrText);
    // Column 2 and row 5 are known here, yet an ordinary key gets no parameters.
    EXPECT_TRUE(listener.m_calls[0].m_parameters.empty());

    // A custom state with the out-of-range key names the column and row.
    const ConversionResult outOfRange(tavro_wstring(L"NumericValOutOfRange"), SUPPORT_ERROR, SQLState("22003"));
    // The listener is reused, so the earlier call has to go for index 0 to mean the new one.
    // Column 4 with row 0 then gives the InColumn key and {"4"}, the same choice as for the shared
    // numeric outcome.
    listener.m_calls.clear();
    outOfRange.Check(listener, 4, 0, false);
    EXPECT_EQ("NumericValOutOfRangeInColumn", listener.m_calls.at(0).m_keyOrText);
    EXPECT_EQ((std::vector<std::string>{"4"}), listener.m_calls.at(0).m_parameters);

    try
    {
        custom.Check(listener, 2, 5, true);
        ADD_FAILURE() << "nothing raised";
    }
    catch (const ErrorException& e)
    {
        // A custom state is read through GetCustomState, not through the state key used for the
        // shared outcomes. Both sides are C strings, so EXPECT_EQ would compare pointers.
        EXPECT_STREQ("42000", e.GetCustomState().c_str());
        EXPECT_EQ(5, e.GetRowNumber());
    }
}

TEST(ConversionResultTest, PreformattedOutcomesPostTheirText)
{
    // The final true marks the first argument as finished text rather than a message key. State
    // still decides between warning and error, so this one is posted and returns false although
    // raising is requested.
    const ConversionResult warning(tavro_wstring(L"Text of a warning"), SUPPORT_ERROR, CONV_STRING_TRUNCATION,
                                   CONV_OVERFLOW_INVALID, CONV_TRUNCATION_INVALID, true);
    RecordingListener listener;
    EXPECT_FALSE(warning.Check(listener, 1, 2, true));
    ASSERT_EQ(1u, listener.m_calls.size());
    EXPECT_EQ("preformatted-warning", listener.m_calls[0].m_kind);
    // A preformatted post is expected to carry -1 in this field, where keyed outcomes carry their
    // component.
    EXPECT_EQ(-1, listener.m_calls[0].m_componentOrCode);
    EXPECT_EQ("Text of a warning", listener.m_calls[0].m_keyOrText);

    const ConversionResult error(tavro_wstring(L"Text of an error"), SUPPORT_ERROR, CONV_STRING_TRUNCATION_ERR,
                                 CONV_OVERFLOW_INVALID, CONV_TRUNCATION_INVALID, true);
    listener.m_calls.clear();
    EXPECT_TRUE(error.Check(listener, 1, 2, false));
    EXPECT_EQ("preformatted-error", listener.m_calls.at(0).m_kind);
    EXPECT_EQ("22001", listener.m_calls.at(0).m_state);
    try
    {
        error.Check(listener, 1, 2, true);
        ADD_FAILURE() << "nothing raised";
    }
    catch (const ErrorException& e)
    {
        // The exception keeps the text in the same place as a key, so this flag is what tells a
        // reader which of the two it holds.
        EXPECT_TRUE(e.HasPreformattedMessage());
        EXPECT_EQ("Text of an error", e.GetMessageKeyOrText().GetAsUTF8());
    }
}

// CheckConversionResult receives a raw pointer and nothing here deletes it afterwards: ownership
// passes with the call, on the raising path as well as the returning one. Hence the first call is
// given a fresh heap copy, never the address of the shared outcome.
TEST(ConversionResultTest, CheckConversionResultRaisesAndFreesTheOutcome)
{
    RecordingListener listener;
    EXPECT_EQ("StrRightTruncErr", RaisedKey([&] {
                  ConversionUtilities::CheckConversionResult(
                      &listener, new ConversionResult(ConversionResult::MAKE_STRING_TRUNCATION_ERR()), 1, 1);
              }));
    // Detach makes the AutoPtr give up the object, which would otherwise be deleted a second time
    // when the temporary ends.
    ConversionUtilities::CheckConversionResult(&listener, ConversionResult::STRING_TRUNCATION_CONV_RESULT().Detach(), 1,
                                               1);
    // Counts both calls above: the warning was posted, and the raised error added nothing.
    EXPECT_EQ(1u, listener.m_calls.size());
}

// CONV_CUSTOM_CHECK is meant for subclasses that override Check. Copying one as a plain
// ConversionResult would lose the override, so the copy constructor must abort, and so must the
// base Check when it is reached with this state. EXPECT_DEATH runs each statement in a child
// process and matches the text against its error output.
TEST(ConversionResultDeathTest, CustomCheckOutcomesMustNotBeSliced)
{
    const ConversionResult custom(tavro_wstring(L"Key"), SUPPORT_ERROR, CONV_CUSTOM_CHECK);
    EXPECT_DEATH(ConversionResult copy(custom), "Slicing a ConversionResult using CONV_CUSTOM_CHECK");
    RecordingListener listener;
    EXPECT_DEATH(custom.Check(listener, 1, 1, false), "did not override this method");
}
