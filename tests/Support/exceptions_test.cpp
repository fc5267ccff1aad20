// The exception family, the helpers over the exception in flight, the
// swallowing handler and the checked numeric casts.
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/Exceptions/ProductException.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/NumberCast.h"

#include "exceptions_fakes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::FakeLogger;
using FerrowTest::FakeMessageSource;
using FerrowTest::U8;

namespace {

// Flattens the message parameters to narrow strings, in their stored order, so that a whole list
// can be checked with one EXPECT_EQ. An exception without parameters gives an empty vector. No
// message source is involved, so a nested diagnostic shows up here in its logging form and not as
// localized text.
std::vector<std::string> ParameterTexts(const ErrorException& in_exception)
{
    std::vector<std::string> texts;
    for (const tavro_wstring& text : in_exception.GetMessageParams())
    {
        texts.push_back(U8(text));
    }
    return texts;
}

// Runs the helper inside a catch block of whatever the thrower throws.
template <class Result>
Result WithExceptionInFlight(const std::function<void()>& in_thrower, const std::function<Result()>& in_helper)
{
    // The helper has to run inside the handler because the exception in flight exists only until
    // the handler is left. Its result is returned by value, so callers can go on checking it after
    // the exception is gone.
    try
    {
        in_thrower();
    }
    catch (...)
    {
        return in_helper();
    }
    // Reached only when the thrower returned normally. There is no Result to hand back at this
    // point, so the failure is recorded and a throw ends the calling test.
    ADD_FAILURE() << "the thrower did not throw";
    throw std::logic_error("the thrower did not throw");
}

// TAVROTHROW ends a function that returns a value without a return after it.
int ParseDigit(char in_digit)
{
    // '7' gives 7, as '7' - '0' is the distance between the two characters. Anything outside '0'
    // to '9', such as 'x', falls through to the raise below.
    if (in_digit >= '0' && in_digit <= '9')
    {
        return in_digit - '0';
    }
    TAVROTHROW(ErrorException(DIAG_INVALID_CHAR_VAL_FOR_CAST, SUPPORT_ERROR, L"NotADigit"));
}

} // namespace

TEST(ErrorException, ConstructorsSetStateCustomStateAndMessage)
{
    // The last two arguments are the row and the column. A state key alone leaves the custom state
    // unset, and a message key is not a finished text, so HasPreformattedMessage stays false until
    // something loads the message.
    const ErrorException keyed(DIAG_INVALID_CURSOR_STATE, ODBC_ERROR, L"CursorKey", 4, 2);
    EXPECT_EQ(DIAG_INVALID_CURSOR_STATE, keyed.GetStateKey());
    EXPECT_FALSE(keyed.HasCustomState());
    EXPECT_EQ(ODBC_ERROR, keyed.GetComponentId());
    EXPECT_FALSE(keyed.HasPreformattedMessage());
    EXPECT_EQ("CursorKey", U8(keyed.GetMessageKeyOrText()));
    EXPECT_FALSE(keyed.HasMessageParams());
    EXPECT_EQ(4, keyed.GetRowNumber());
    EXPECT_EQ(2, keyed.GetColumnNumber());

    // A five-character SQL state is kept as the custom state while the state key falls back to
    // DIAG_GENERAL_ERROR, so code that reads only the key would miss "42S02". The row and column
    // are left out here and read back as -1, the value for unknown.
    const ErrorException fromSqlState(SQLState("42S02"), DSI_ERROR, L"TableMissing",
                                      std::vector<tavro_wstring>{L"t1"});
    EXPECT_EQ(DIAG_GENERAL_ERROR, fromSqlState.GetStateKey());
    EXPECT_TRUE(fromSqlState.HasCustomState());
    EXPECT_STREQ("42S02", fromSqlState.GetCustomState().c_str());
    EXPECT_TRUE(fromSqlState.HasMessageParams());
    EXPECT_EQ(-1, fromSqlState.GetRowNumber());
    EXPECT_EQ(-1, fromSqlState.GetColumnNumber());

    // The leading true selects the constructor for finished text. Text and native code 10054 are
    // both known from the start, so the getters below work with a null message source, and the
    // component reads 0 because no message has to be looked up. ToString then returns the bare
    // text instead of the "Unformatted ErrorException" form.
    ErrorException preformatted(true, SQLState("08S01"), 10054, L"connection reset");
    EXPECT_EQ(DIAG_GENERAL_ERROR, preformatted.GetStateKey());
    EXPECT_STREQ("08S01", preformatted.GetCustomState().c_str());
    EXPECT_TRUE(preformatted.HasPreformattedMessage());
    EXPECT_EQ(0, preformatted.GetComponentId());
    EXPECT_EQ("connection reset", U8(preformatted.GetMessageKeyOrText()));
    EXPECT_EQ(10054, preformatted.GetNativeErrorCode(nullptr, ""));
    EXPECT_EQ("connection reset", U8(preformatted.ToString()));

    // A diagnostic built from a text and a native code is preformatted too, and the exception
    // takes that over: 77 and the text come back without a message source.
    ErrorException fromDiagnostic(DIAG_COMM_LINK_FAILURE, LocalizableDiagnostic(tavro_wstring(L"server said no"), 77));
    EXPECT_TRUE(fromDiagnostic.HasPreformattedMessage());
    EXPECT_EQ(77, fromDiagnostic.GetNativeErrorCode(nullptr, ""));
    EXPECT_EQ("server said no", U8(fromDiagnostic.GetMessageText(nullptr, "")));
}

TEST(ErrorException, ToStringDescribesAnUnformattedException)
{
    // The whole text is compared, punctuation included, so any change to the format shows up here.
    // A row or column of -1 prints as UNKNOWN, while 0 is an ordinary number: the third case has
    // row 0 and column -1. CustomState appears only in the case that sets one, next to the general
    // DiagState, and a quote inside a value is escaped, so HY"01 is printed as HY\"01.
    const struct
    {
        ErrorException exception;
        const char* expected;
    } cases[] = {
        {ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, L"K"),
         "Unformatted ErrorException: {Message=\"LocalizableDiagnostic(MessageKey=\\\"K\\\" ComponentID=3)\" "
         "ComponentID=3' RowNumber=UNKNOWN ColumnNumber=UNKNOWN DiagState=63}"},
        {ErrorException(SQLState("HY\"01"), ODBC_ERROR, L"K", std::vector<tavro_wstring>{L"a"}, 12, 3),
         "Unformatted ErrorException: {Message=\"LocalizableDiagnostic(MessageKey=\\\"K\\\" ComponentID=1 "
         "Params=[a])\" ComponentID=1' RowNumber=12 ColumnNumber=3 CustomState=\"HY\\\"01\" DiagState=63}"},
        {ErrorException(DIAG_STR_RIGHT_TRUNC_WARNING, DSI_ERROR, L"Trunc", 0, -1),
         "Unformatted ErrorException: {Message=\"LocalizableDiagnostic(MessageKey=\\\"Trunc\\\" ComponentID=2)\" "
         "ComponentID=2' RowNumber=0 ColumnNumber=UNKNOWN DiagState=4}"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.expected, U8(c.exception.ToString()));
    }
}

TEST(ErrorException, RowAndColumnAreStoredOnlyWhenUnknownOrOverwritten)
{
    // The value -1 means unknown. A given number is stored when the current one is -1 or when
    // overwrite is true: 7 survives 5 without overwrite and becomes 5 with it. Overwriting with -1
    // turns a known position back into an unknown one.
    const struct
    {
        int64_t initial;
        int64_t given;
        bool overwrite;
        int64_t expected;
    } cases[] = {
        {-1, 5, false, 5},
        {7, 5, false, 7},
        {7, 5, true, 5},
        {7, -1, true, -1},
        {-1, 9, true, 9},
    };
    for (const auto& c : cases)
    {
        // Row and column start from the same number and get the same calls, so one expected value
        // covers both. The casts are there because the column is handled as a 32-bit number and
        // the row as a 64-bit one.
        ErrorException e(DIAG_GENERAL_ERROR, SUPPORT_ERROR, L"K", c.initial, static_cast<int32_t>(c.initial));
        e.SetRowNumber(c.given, c.overwrite);
        e.SetColumnNumber(static_cast<int32_t>(c.given), c.overwrite);
        EXPECT_EQ(c.expected, e.GetRowNumber()) << c.initial << " " << c.given << " " << c.overwrite;
        EXPECT_EQ(c.expected, e.GetColumnNumber()) << c.initial << " " << c.given << " " << c.overwrite;
    }
}

TEST(ErrorException, MessageIsLoadedOnceAndCached)
{
    FakeMessageSource source;
    // %1% and %2% stand for the first and second message parameter. The last argument is the
    // native error code that is delivered together with the text.
    source.Add(SUPPORT_ERROR, "Outer", "failed because %1% (%2%)", 500);
    source.Add(ODBC_ERROR, "Inner", "inner reason", 1);

    // The first parameter is itself a diagnostic and the second a plain string. Loading the outer
    // message first resolves the nested one to "inner reason", which then fills %1%, while "x"
    // fills %2%.
    ErrorException e(DIAG_GENERAL_ERROR,
                     QEN_LOCALIZABLE_DIAG2(SUPPORT_ERROR, L"Outer", QEN_LOCALIZABLE_DIAG(ODBC_ERROR, L"Inner"), L"x"));
    EXPECT_FALSE(e.HasPreformattedMessage());
    EXPECT_EQ("Outer", U8(e.GetMessageKeyOrText()));

    // Asking for the native code is enough to load the message, since 500 is known only to the
    // source. The text is cached by the same load, which is why HasPreformattedMessage changes
    // from false to true here.
    EXPECT_EQ(500, e.GetNativeErrorCode(&source, "en-US"));
    EXPECT_TRUE(e.HasPreformattedMessage());
    // The locale differs from the first call, yet the cached text comes back: the first load
    // decides the language until LoadMessage is called again.
    EXPECT_EQ("failed because inner reason (x)", U8(e.GetMessageText(&source, "de-DE")));
    // The meaning of this getter depends on the state of the object. Before the load it returned
    // the key "Outer", now it returns the finished text, so it must not be used as a stable key.
    EXPECT_EQ("failed because inner reason (x)", U8(e.GetMessageKeyOrText()));
    EXPECT_EQ("failed because inner reason (x)", U8(e.ToString()));
    EXPECT_EQ(2u, source.Loads().size()); // inner and outer, once

    // An explicit load replaces the cache.
    source.Add(SUPPORT_ERROR, "Outer", "again %1%", 501);
    // The direct call loads again although a text is cached. The original parameters are still
    // there after the first formatting, so the new template "again %1%" gives "again inner
    // reason", and the second parameter simply goes unused.
    e.LoadMessage(&source, "en-US");
    EXPECT_EQ("again inner reason", U8(e.GetMessageText(&source, "en-US")));
    EXPECT_EQ(501, e.GetNativeErrorCode(&source, "en-US"));
}

TEST(ErrorException, NullMessageSourceGivesAFixedTextAndCode)
{
    ErrorException e(DIAG_GENERAL_ERROR, SUPPORT_ERROR, L"K");
    // A null source does not throw. It caches a fixed text with native code -1, which replaces the
    // key in GetMessageKeyOrText.
    e.LoadMessage(nullptr, "en-US");
    EXPECT_EQ("Cannot create a message with a NULL message source", U8(e.GetMessageKeyOrText()));
    EXPECT_EQ(-1, e.GetNativeErrorCode(nullptr, ""));

    // The same outcome through the overload that takes a shared pointer, here an empty one, and
    // through a getter that loads on demand.
    ErrorException viaShared(DIAG_GENERAL_ERROR, SUPPORT_ERROR, L"K");
    EXPECT_EQ("Cannot create a message with a NULL message source",
              U8(viaShared.GetMessageText(SharedPtr<IMessageSource>(), "en-US")));

    // A cached text is kept even when a real source comes later.
    FakeMessageSource source;
    source.Add(SUPPORT_ERROR, "K", "real text", 3);
    EXPECT_EQ("Cannot create a message with a NULL message source", U8(e.GetMessageText(&source, "en-US")));
    // No load was recorded, so the getter returned the cached text without asking the source at
    // all.
    EXPECT_TRUE(source.Loads().empty());
}

TEST(ErrorException, ParameterTextsAndSharedDiagnosticOfCopies)
{
    // Mixes a plain string with a nested diagnostic, to show how both kinds appear among the
    // parameters when nothing has been localized.
    const ErrorException original(
        DIAG_GENERAL_ERROR,
        QEN_LOCALIZABLE_DIAG2(SUPPORT_ERROR, L"K", L"first", QEN_LOCALIZABLE_DIAG(DSI_ERROR, L"Nested")));
    EXPECT_TRUE(original.HasMessageParams());
    const std::vector<std::string> expected{"first", "LocalizableDiagnostic(MessageKey=\"Nested\" ComponentID=2)"};
    EXPECT_EQ(expected, ParameterTexts(original));

    const ErrorException copy = original;
    // Compares addresses, not contents: a copied exception refers to the same diagnostic
    // implementation as its original. Code that changed that implementation in place would
    // therefore affect every copy.
    EXPECT_EQ(original.GetLocalizableDiagnostic().GetImpl().Get(), copy.GetLocalizableDiagnostic().GetImpl().Get());
    EXPECT_EQ(expected, ParameterTexts(copy));
    EXPECT_EQ(U8(original.ToString()), U8(copy.ToString()));
}

TEST(ErrorException, SupportLayerExceptionsTakeTheirErrorRow)
{
    // The error code stands for a whole row of settings: state key, component and message key all
    // come from it. The raise site adds just the parameters.
    const SupportException support(SupportError(QI_ERR_TDW_NUMERIC_STRING),
                                   QEN_LOCALIZABLE_STRING_VEC1(L"12x"));
    EXPECT_EQ(DIAG_INVALID_CHAR_VAL_FOR_CAST, support.GetStateKey());
    EXPECT_EQ(SUPPORT_ERROR, support.GetComponentId());
    EXPECT_EQ("TDWNumericStringError", U8(support.GetMessageKeyOrText()));
    EXPECT_EQ(std::vector<std::string>{"12x"}, ParameterTexts(support));

    // The braces matter. With parentheses this would be parsed as the declaration of a function
    // that takes a SupportError, and no object would be created.
    const BadScaleException badScale{SupportError(QI_ERR_SCALE_LESS_THAN_ZERO)};
    // Binding to the base class shows that handlers for ErrorException also receive this type, and
    // that the message key is reachable through the base.
    const ErrorException& asRoot = badScale;
    EXPECT_EQ("ScaleLessThanZero", U8(asRoot.GetMessageKeyOrText()));

    // Only a message key is given, so the state and the component are the defaults of this type: a
    // general error of the support layer.
    const ProductException product(tavro_wstring(L"StartupFailed"));
    EXPECT_EQ(DIAG_GENERAL_ERROR, product.GetStateKey());
    EXPECT_EQ(SUPPORT_ERROR, product.GetComponentId());

    // Here the component and key come from the diagnostic, while the state key is fixed to the
    // general error by the type.
    const NumberConversionOutOfRangeException range(QEN_LOCALIZABLE_DIAG1(SUPPORT_ERROR, L"NumOutOfRange", L"1e999"));
    EXPECT_EQ(DIAG_GENERAL_ERROR, range.GetStateKey());
    EXPECT_EQ("NumOutOfRange", U8(range.GetMessageKeyOrText()));

    EXPECT_EQ("InvalidArgument", U8(QI_EK_INVALID_ARG));
    EXPECT_EQ("InvalidOperation", U8(QI_EK_INVALID_OPR));
}

TEST(ErrorException, InternalErrorMacrosNameThePlace)
{
    try
    {
        // The macro takes no arguments and fills in the place itself: first the source file's name
        // without directory or extension, then the line number as text.
        TAVROTHROW_INVALID_ARG();
    }
    catch (const InvalidArgumentException& e)
    {
        EXPECT_EQ("InvalidArgument", U8(e.GetMessageKeyOrText()));
        const std::vector<std::string> texts = ParameterTexts(e);
        ASSERT_EQ(2u, texts.size());
        EXPECT_EQ("exceptions_test", texts[0]);
        // Only checks that the line parses to a positive number, so code can move above it without
        // breaking the test. The exact line is checked further down for the macro with explicit
        // names.
        EXPECT_LT(0, std::stoi(texts[1]));
    }

    try
    {
        // The parameter's name comes first and moves the file name and line one place back, which
        // also calls for a message key of its own.
        TAVROTHROW_INVALID_ARG_PARAM(tavro_wstring(L"in_buffer"));
    }
    catch (const InvalidArgumentException& e)
    {
        EXPECT_EQ("InvalidArgumentParam", U8(e.GetMessageKeyOrText()));
        const std::vector<std::string> texts = ParameterTexts(e);
        ASSERT_EQ(3u, texts.size());
        EXPECT_EQ("in_buffer", texts[0]);
        EXPECT_EQ("exceptions_test", texts[1]);
    }

    // The raise must stay exactly three lines below this one. Adding or removing a line in between
    // makes the expected number wrong although the macro still works.
    const int throwLine = __LINE__ + 3;
    try
    {
        // This form takes the function and class names from the caller and adds only the line, so
        // the file name is not among its three parameters.
        TAVROTHROW_INVALID_OPR_AT(tavro_wstring(L"GetNext"), tavro_wstring(L"PSNodeIterator"));
    }
    catch (const InvalidOperationException& e)
    {
        EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetStateKey());
        EXPECT_EQ("InvalidOperation", U8(e.GetMessageKeyOrText()));
        const std::vector<std::string> texts = ParameterTexts(e);
        ASSERT_EQ(3u, texts.size());
        EXPECT_EQ("GetNext", texts[0]);
        EXPECT_EQ("PSNodeIterator", texts[1]);
        EXPECT_EQ(std::to_string(throwLine), texts[2]);
    }

    EXPECT_EQ(7, ParseDigit('7'));
    EXPECT_THROW(ParseDigit('x'), ErrorException);
}

TEST(CurrentException, MessageForEveryKindThrown)
{
    // The source knows "Keyed" and "Diag" but has no entry for the SupportException's key, which
    // is what makes the subclass case behave differently below.
    FakeMessageSource source;
    source.Add(SUPPORT_ERROR, "Keyed", "localized keyed", 9);
    source.Add(DSI_ERROR, "Diag", "localized diag %1%", 9);

    const LocalizableDiagnostic diag(DSI_ERROR, tavro_wstring(L"Diag"), std::vector<tavro_wstring>{L"p"});
    const ErrorException keyed(DIAG_GENERAL_ERROR, SUPPORT_ERROR, L"Keyed");
    // The expected text is taken from the original object. "throw keyed" throws a copy, and the
    // loads done on copies are not expected to show up in this string.
    const std::string keyedToString = U8(keyed.ToString());

    // The two expected texts differ only for kinds that carry a message key: without a source the
    // logging form is returned, with a source the localized text. Plain strings and standard
    // exceptions give the same text both ways, and a type the helper does not know, such as int,
    // ends in a fixed sentence.
    const struct
    {
        const char* kind;
        std::function<void()> thrower;
        std::string withoutSource;
        std::string withSource;
    } cases[] = {
        {"ErrorException", [&] { throw keyed; }, keyedToString, "localized keyed"},
        {"subclass", [] { throw SupportException(SupportError(QI_ERR_ICU)); }, "", ""},
        {"std::exception", [] { throw std::runtime_error("boom"); }, "boom", "boom"},
        {"std::string", [] { throw std::string("narrow"); }, "narrow", "narrow"},
        {"std::wstring", [] { throw std::wstring(L"wide"); }, "wide", "wide"},
        {"tavro_wstring", [] { throw tavro_wstring(L"tavro"); }, "tavro", "tavro"},
        {"LocalizableString", [] { throw LocalizableString(tavro_wstring(L"ls")); }, "ls", "ls"},
        {"LocalizableDiagnostic", [&] { throw diag; }, U8(diag.GetStringForLogging()), "localized diag p"},
        {"const char*", [] { throw "chars"; }, "chars", "chars"},
        {"wchar_t*", [] { throw L"wchars"; }, "wchars", "wchars"},
        {"int", [] { throw 42; }, "Unknown exception.", "Unknown exception."},
    };
    for (const auto& c : cases)
    {
        // The thrower runs once for each call of the helper, because the exception is destroyed
        // when its handler is left and cannot be examined again afterwards.
        const std::string without = U8(WithExceptionInFlight<tavro_wstring>(
            c.thrower, [] { return ErrorException::GetCurrentExceptionMessage(); }));
        const std::string with = U8(WithExceptionInFlight<tavro_wstring>(
            c.thrower, [&] { return ErrorException::GetCurrentExceptionMessage(&source, "en-US"); }));
        // The empty texts in the subclass row are placeholders and must not reach the comparison
        // after this block. Without a source it is enough that the message contains the key. With
        // one, the fake answers "<missing ICUError>" for the key it lacks. Wrapping the literal in
        // std::string compares characters; two char pointers would compare addresses.
        if (std::string("subclass") == c.kind)
        {
            EXPECT_NE(std::string::npos, without.find("ICUError")) << without;
            EXPECT_EQ("<missing ICUError>", with);
            continue;
        }
        EXPECT_EQ(c.withoutSource, without) << c.kind;
        EXPECT_EQ(c.withSource, with) << c.kind;
    }

    // Outside any catch block there is nothing in flight.
    EXPECT_EQ("Unknown exception.", U8(ErrorException::GetCurrentExceptionMessage()));
}

TEST(CurrentException, LocalizableDiagnosticForEveryKind)
{
    const ErrorException keyed(DIAG_GENERAL_ERROR, SUPPORT_ERROR, L"Keyed");
    const LocalizableDiagnostic fromError = WithExceptionInFlight<LocalizableDiagnostic>(
        [&] { throw keyed; }, [] { return ErrorException::GetCurrentExceptionLocalizableDiagnostic(); });
    // The address is the same although a copy was thrown: the helper hands out the exception's own
    // diagnostic and does not build a new one.
    EXPECT_EQ(keyed.GetLocalizableDiagnostic().GetImpl().Get(), fromError.GetImpl().Get());

    // A LocalizableString has text but no key or component, so it becomes the single parameter of
    // a "WrapperMessage" diagnostic of the support component, which is printed as 3.
    const LocalizableDiagnostic wrapped = WithExceptionInFlight<LocalizableDiagnostic>(
        [] { throw LocalizableString(tavro_wstring(L"plain")); },
        [] { return ErrorException::GetCurrentExceptionLocalizableDiagnostic(); });
    EXPECT_EQ("LocalizableDiagnostic(MessageKey=\"WrapperMessage\" ComponentID=3 Params=[plain])",
              U8(wrapped.GetStringForLogging()));

    // The what() text of a standard exception is taken as finished, so no message source is needed
    // later, and the native code is 0 because none is known.
    const LocalizableDiagnostic standard = WithExceptionInFlight<LocalizableDiagnostic>(
        [] { throw std::logic_error("boom"); },
        [] { return ErrorException::GetCurrentExceptionLocalizableDiagnostic(); });
    EXPECT_TRUE(standard.IsPreFormatted());
    EXPECT_EQ("boom", U8(standard.GetMessageKey()));
    EXPECT_EQ(0, standard.GetNativeErrorCode());

    // A double matches none of the known kinds. The result is still a usable diagnostic with the
    // fixed sentence, so callers need no special case for it.
    const LocalizableDiagnostic unknown = WithExceptionInFlight<LocalizableDiagnostic>(
        [] { throw 3.5; }, [] { return ErrorException::GetCurrentExceptionLocalizableDiagnostic(); });
    EXPECT_EQ("Unknown exception.", U8(unknown.GetStringForLogging()));
}

TEST(CurrentException, AsErrorException)
{
    try
    {
        throw std::runtime_error("boom");
    }
    catch (...)
    {
        // The argument is the component to use when the exception in flight has none. A
        // std::runtime_error gets component 1, the general state, its what() text in the place of
        // the key, and an unknown row and column.
        const ErrorException e = ErrorException::GetCurrentExceptionAsErrorException(1);
        EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetStateKey());
        EXPECT_EQ(1, e.GetComponentId());
        EXPECT_EQ("boom", U8(e.GetMessageKeyOrText()));
        EXPECT_FALSE(e.HasMessageParams());
        EXPECT_EQ(-1, e.GetRowNumber());
        EXPECT_EQ(-1, e.GetColumnNumber());
    }

    try
    {
        // The same argument is passed for an exception that already is an ErrorException. State,
        // key and parameters survive the conversion from the subclass to the base, and the 1 has
        // no effect.
        TAVROTHROW(SupportException(SupportError(QI_ERR_NUMERIC_VAL_OUT_OF_RANGE), QEN_LOCALIZABLE_STRING_VEC1(L"v")));
    }
    catch (...)
    {
        const ErrorException e = ErrorException::GetCurrentExceptionAsErrorException(1);
        EXPECT_EQ(DIAG_NUMERIC_VAL_OUT_OF_RANGE, e.GetStateKey());
        EXPECT_EQ(SUPPORT_ERROR, e.GetComponentId()); // the copy keeps its own component
        EXPECT_EQ("NumericValOutOfRange", U8(e.GetMessageKeyOrText()));
        EXPECT_EQ(std::vector<std::string>{"v"}, ParameterTexts(e));
    }
}

TEST(CurrentException, NoFailMessageIsAHeapCopy)
{
    try
    {
        throw std::runtime_error("boom");
    }
    catch (...)
    {
        // Starts as true so that the check for false proves that the function wrote the flag.
        bool failed = true;
        const char* text = tavro_getCurrentExceptionMessageNoFail(&failed);
        EXPECT_FALSE(failed);
        EXPECT_STREQ("boom", text);
        // The caller owns the returned text and has to release it with free, not delete. The cast
        // is needed because free does not accept a pointer to const.
        free(const_cast<char*>(text));
    }
}

TEST(LogCurrentException, LevelsAtOrBelowFatalWriteNothing)
{
    // Both levels are too low for errors to be written. The logger is asked for its level first,
    // so an exception that is swallowed here leaves no record.
    for (LogLevel level : {LOG_OFF, LOG_FATAL})
    {
        FakeLogger logger(level);
        // An ErrorException and other kinds reach the logger through different operations, so both
        // branches need their own check against the level.
        try
        {
            throw ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, L"K");
        }
        catch (...)
        {
            ErrorException::LogCurrentException(logger, "Tavro::Support", "Class", "Function");
        }
        try
        {
            throw std::runtime_error("boom");
        }
        catch (...)
        {
            ErrorException::LogCurrentException(logger, "Tavro::Support", "Class", "Function");
        }
        EXPECT_TRUE(logger.Records().empty()) << "level " << level;
    }
}

TEST(LogCurrentException, ErrorExceptionsAndOtherKindsAreLoggedAsErrors)
{
    // At LOG_ERROR records are written, while the test above shows nothing at LOG_FATAL, so these
    // two tests together fix the limit.
    FakeLogger logger(LOG_ERROR);
    const ErrorException keyed(DIAG_GENERAL_ERROR, SUPPORT_ERROR, L"K");
    try
    {
        throw keyed;
    }
    catch (...)
    {
        ErrorException::LogCurrentException(logger, "Tavro::Support", "BinaryFile", "Close");
    }
    try
    {
        throw std::runtime_error("disk full 100%");
    }
    catch (...)
    {
        ErrorException::LogCurrentException(logger, "Tavro::ODBC", "Connection", "~Connection");
    }

    // An assertion that ends the test, because the indexing below would otherwise read past the
    // end of the records when one is missing.
    ASSERT_EQ(2u, logger.Records().size());
    // An ErrorException is passed on as an object through its own logger operation, whereas the
    // runtime_error is logged as plain text. The names of namespace, class and function arrive
    // unchanged, the tilde of a destructor included.
    EXPECT_EQ("LogErrorException", logger.Records()[0].operation);
    EXPECT_EQ("Tavro::Support|BinaryFile|Close", logger.Records()[0].where);
    EXPECT_EQ(U8(keyed.ToString()), logger.Records()[0].text);
    EXPECT_EQ("LogError", logger.Records()[1].operation);
    EXPECT_EQ("Tavro::ODBC|Connection|~Connection", logger.Records()[1].where);
    EXPECT_EQ("disk full 100%", logger.Records()[1].text); // passed as data, not as a format
}

namespace {

// A clean-up path as written at every site that must not let errors escape.
void CleanUp(ILogger* in_logger, const std::function<void()>& in_work) noexcept
{
    // The macro after the block supplies the catch part, which is why none is written here and why
    // no semicolon follows it. As the function is noexcept, an exception that got past the macro
    // would end the process through std::terminate and not merely fail an EXPECT_NO_THROW.
    try
    {
        in_work();
    }
    EXCEPTION_LOG_SWALLOW_EXCEPTIONS(in_logger, "Tavro::Support", "Tester", "CleanUp")
}

} // namespace

TEST(SwallowExceptions, NothingEscapesAndTheErrorIsLogged)
{
    FakeLogger logger(LOG_TRACE);
    EXPECT_NO_THROW(CleanUp(&logger, [] { throw std::runtime_error("first"); }));
    // The comma-laden raise expression is no problem for the macro here, since the commas are
    // inside parentheses. Its message is not localized, so the log is searched for the key instead
    // of being compared whole.
    EXPECT_NO_THROW(CleanUp(&logger, [] { TAVROTHROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, L"Second")); }));
    ASSERT_EQ(2u, logger.Records().size());
    EXPECT_EQ("first", logger.Records()[0].text);
    EXPECT_EQ("Tavro::Support|Tester|CleanUp", logger.Records()[0].where);
    EXPECT_NE(std::string::npos, logger.Records()[1].text.find("Second"));
}

TEST(SwallowExceptions, FailuresOfTheHandlingAreSwallowedToo)
{
    // Two loggers that fail at different moments: one when it is asked for its level, before
    // anything is written, the other during the write itself. A null logger is the third variant
    // in the loop below.
    FakeLogger throwingLog(LOG_TRACE);
    throwingLog.ThrowOnLog(true);
    FakeLogger throwingLevel(LOG_TRACE);
    throwingLevel.ThrowOnGetLevel(true);

    // The kinds take different ways through the handler: a standard exception, an unknown type, an
    // ErrorException and a thrown diagnostic. Each of them is combined with each of the three
    // loggers.
    const std::function<void()> throwers[] = {
        [] { throw std::runtime_error("x"); },
        [] { throw 42; },
        [] { throw ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, L"K"); },
        [] { throw LocalizableDiagnostic(SUPPORT_ERROR, tavro_wstring(L"K")); },
    };
    for (const auto& thrower : throwers)
    {
        EXPECT_NO_THROW(CleanUp(&throwingLog, thrower));
        EXPECT_NO_THROW(CleanUp(&throwingLevel, thrower));
        EXPECT_NO_THROW(CleanUp(nullptr, thrower));
    }
    EXPECT_TRUE(throwingLog.Records().empty());
}

namespace {

// One row of the cast table. When failedCheck is null the cast has to return expected. Otherwise
// it has to raise, expected is ignored, and value and failedCheck are the two message parameters
// in that order.
struct CastCase
{
    const char* name;
    // The common return type is long long because it holds every result in the table, including
    // those of short and int.
    std::function<long long()> cast;
    long long expected;          // when it passes
    const char* failedCheck;     // null when it passes
    // The source value in decimal, as it was before the cast: 40000 and not the number it would
    // wrap to as a short.
    const char* value;
};

} // namespace

TEST(NumberCast, ChecksInOrderAndRaisesNumberCastError)
{
    // The text tells which check failed, so the order of the checks is visible to users. In the
    // unsigned rows, a value above the unsigned range of the destination's width gets the general
    // text: 70000 exceeds 65535. A value that fits there but not in the signed range gets the
    // maximum text: 4294967295 is above 2147483647.
    const char* const MAX_BOUND = "due to being outside the maximum bound of the new type.";
    const char* const MIN_BOUND = "due to being outside the minimum bound of the new type.";
    const char* const BOUND = "due to being outside the bound of the new type.";

    // The limits are tested from both sides: 32767 and -32768 pass for a short, 40000 and -40000
    // do not. The function name, file and line passed to the cast are arbitrary, as they must not
    // show up in the message.
    const CastCase cases[] = {
        {"int 40000 to short", [] { return tavro_number_cast_throw<short>(40000, "F", "file.cpp", 10); }, 0,
         MAX_BOUND, "40000"},
        {"int -40000 to short", [] { return tavro_number_cast_throw<short>(-40000, "F", "file.cpp", 10); }, 0,
         MIN_BOUND, "-40000"},
        {"int 32767 to short", [] { return tavro_number_cast_throw<short>(32767, "F", "file.cpp", 10); }, 32767, nullptr, nullptr},
        {"int -32768 to short", [] { return tavro_number_cast_throw<short>(-32768, "F", "file.cpp", 10); }, -32768, nullptr, nullptr},
        {"unsigned long 5000000000 to int",
         [] { return tavro_number_cast_throw<int>(5000000000UL, "F", "file.cpp", 10); }, 0, BOUND, "5000000000"},
        {"unsigned long 4294967295 to int",
         [] { return tavro_number_cast_throw<int>(4294967295UL, "F", "file.cpp", 10); }, 0, MAX_BOUND, "4294967295"},
        {"unsigned long 2147483647 to int",
         [] { return tavro_number_cast_throw<int>(2147483647UL, "F", "file.cpp", 10); }, INT_MAX, nullptr, nullptr},
        {"unsigned long long 70000 to short",
         [] { return tavro_number_cast_throw<short>(70000ULL, "F", "file.cpp", 10); }, 0, BOUND, "70000"},
        {"long long -1 to unsigned int",
         [] { return static_cast<long long>(tavro_number_cast_throw<unsigned int>(-1LL, "F", "file.cpp", 10)); }, 0,
         MIN_BOUND, "-1"},
        {"release form raises too",
         [] { return tavro_number_cast_release<int>(5000000000UL, "F", "file.cpp", 10); }, 0, BOUND, "5000000000"},
    };
    for (const CastCase& c : cases)
    {
        if (nullptr == c.failedCheck)
        {
            EXPECT_EQ(c.expected, c.cast()) << c.name;
            continue;
        }
        try
        {
            c.cast();
            // Reached when a cast that should fail returns. An exception of another type is not
            // caught below and ends the whole test, so later rows would not run.
            ADD_FAILURE() << c.name << " passed";
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetStateKey()) << c.name;
            EXPECT_EQ(SUPPORT_ERROR, e.GetComponentId()) << c.name;
            // The brace list in the next check is put in extra parentheses because the
            // preprocessor would otherwise take its comma for one between macro arguments.
            EXPECT_EQ("NumberCastError", U8(e.GetMessageKeyOrText())) << c.name;
            // No type's internal name, function, line or file reaches the message.
            EXPECT_EQ((std::vector<std::string>{c.value, c.failedCheck}), ParameterTexts(e)) << c.name;
        }
    }
}
