// The DSI exception family: states, components, keys, parameters, positions,
// and which handlers see which kind.
#include "DSI/CallbackException.h"
#include "DSI/DSIException.h"
#include "DSI/DSIExceptionUtilities.h"
#include "DSI/InvalidCatalogException.h"
#include "DSI/OperationCanceledException.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Tavro::DSI;
using namespace Tavro::Support;

namespace {

// One row of the table: how to raise an exception and everything the handler should find on it.
struct Expected
{
    const char* name;
    // A function and not a ready exception, so that each one is built and thrown inside the test's
    // own try block with its real type.
    std::function<void()> raise;
    // The five-character state as text, which the test gets by converting the exception's state
    // key.
    const char* sqlState;
    // Tells whose message the key belongs to. Exceptions made from a diagnostic keep the
    // diagnostic's component, even when they are DSIExceptions.
    int32_t component;
    const char* key;
    std::vector<std::string> params;
    // -1 stands for no position given, for rows and columns alike. One case uses 2147483647, the
    // largest 32-bit signed value, to see that it arrives unchanged.
    int64_t row;
    int32_t column;
    // This and the next flag name the two families. They are never both true in the table, and
    // both are false for the catalog and cancel exceptions.
    bool isDSIException;
    bool isCallbackException;
};

// Converts the parameters to UTF-8 strings in their order, so they compare directly with the table
// and print readably when a test fails.
std::vector<std::string> Params(const ErrorException& in_exception)
{
    std::vector<std::string> texts;
    for (const tavro_wstring& text : in_exception.GetMessageParams())
    {
        texts.push_back(text.GetAsUTF8());
    }
    return texts;
}

// A diagnostic from a component other than DSI_ERROR, with one parameter. An exception that put in
// its own component or dropped the parameters would fail its row.
LocalizableDiagnostic OdbcDiagnostic()
{
    return LocalizableDiagnostic(ODBC_ERROR, L"InvalidColumnNumber", std::vector<tavro_wstring>{L"7"});
}

// Builds the table, with the fields of each row in the order they have in Expected. The rows cover
// constructors as well as classes: a diagnostic alone gives HY000, while the same diagnostic with
// an explicit schema-name state gives 3F000 and keeps its component, key and parameter. The last
// two rows raise through the utility functions and not with a throw of their own.
std::vector<Expected> Cases()
{
    return {
        {"keyed DSIException",
         [] { throw DSIException(DIAG_INVALID_CURSOR_STATE, L"CursorKey", 3, 4); },
         "24000",
         DSI_ERROR,
         "CursorKey",
         {},
         3,
         4,
         true,
         false},
        {"keyed DSIException with parameters",
         [] {
             // The braced list becomes the message parameters, and the numbers after it are row 5
             // and column 6.
             throw DSIException(DIAG_NUMERIC_VAL_OUT_OF_RANGE, L"RangeKey", {L"a", L"b"}, 5, 6);
         },
         "22003",
         DSI_ERROR,
         "RangeKey",
         {"a", "b"},
         5,
         6,
         true,
         false},
        {"DSIException from a diagnostic of another component",
         [] { throw DSIException(OdbcDiagnostic(), 8, 9); },
         "HY000",
         ODBC_ERROR,
         "InvalidColumnNumber",
         {"7"},
         8,
         9,
         true,
         false},
        {"DSIException with state and diagnostic",
         [] { throw DSIException(DIAG_INVALID_SCHEMA_NAME, OdbcDiagnostic()); },
         "3F000",
         ODBC_ERROR,
         "InvalidColumnNumber",
         {"7"},
         -1,
         -1,
         true,
         false},
        {"BadColumnException",
         [] { throw BadColumnException(OdbcDiagnostic(), 1, 2); },
         "HY000",
         ODBC_ERROR,
         "InvalidColumnNumber",
         {"7"},
         1,
         2,
         true,
         false},
        {"BadDefaultParamException",
         [] { throw BadDefaultParamException(DIAG_INVALID_DFLT_PARAM, L"DefaultKey"); },
         "07S01",
         DSI_ERROR,
         "DefaultKey",
         {},
         -1,
         -1,
         true,
         false},
        {"CallbackException",
         [] { throw CallbackException(ODBC_ERROR, L"CallbackKey", 2, 3); },
         "HY000",
         ODBC_ERROR,
         "CallbackKey",
         {},
         2,
         3,
         false,
         true},
        {"BadStateException",
         [] { throw BadStateException(ODBC_ERROR, L"StateKey", 4, 5); },
         "HY000",
         ODBC_ERROR,
         "StateKey",
         {},
         4,
         5,
         false,
         true},
        {"NoDataInputParamException",
         [] { throw NoDataInputParamException(ODBC_ERROR, L"NoData"); },
         "HY000",
         ODBC_ERROR,
         "NoData",
         {},
         -1,
         -1,
         false,
         true},
        {"ReadFromOutputParamException",
         [] { throw ReadFromOutputParamException(ODBC_ERROR, L"ReadOut", 2147483647, 11); },
         "HY000",
         ODBC_ERROR,
         "ReadOut",
         {},
         2147483647,
         11,
         false,
         true},
        {"WriteToDefaultParamException",
         [] { throw WriteToDefaultParamException(ODBC_ERROR, L"WriteDefault", 6, 7); },
         "HY000",
         ODBC_ERROR,
         "WriteDefault",
         {},
         6,
         7,
         false,
         true},
        {"WriteToInputParamException",
         [] { throw WriteToInputParamException(ODBC_ERROR, L"WriteInput", 8, 9); },
         "HY000",
         ODBC_ERROR,
         "WriteInput",
         {},
         8,
         9,
         false,
         true},
        {"InvalidCatalogException",
         [] { throw InvalidCatalogException(DSI_ERROR, L"BadCatalog", {L"cat"}); },
         "3D000",
         DSI_ERROR,
         "BadCatalog",
         {"cat"},
         -1,
         -1,
         false,
         false},
        {"OperationCanceledException",
         [] { throw OperationCanceledException(ODBC_ERROR, L"Canceled"); },
         "HY008",
         ODBC_ERROR,
         "Canceled",
         {},
         -1,
         -1,
         false,
         false},
        {"function not supported",
         [] { DSIExceptionUtilities::DSIThrowFunctionNotSupportedException(); },
         "HYC00",
         DSI_ERROR,
         "FuncNotSupported",
         {},
         -1,
         -1,
         true,
         false},
        {"required setting not found",
         [] { DSIExceptionUtilities::DSIThrowRequiredSettingNotFoundException(L"HOST"); },
         "28000",
         DSI_ERROR,
         "DSIReqSettingNotFound",
         {"HOST"},
         -1,
         -1,
         true,
         false},
    };
}

} // namespace

TEST(DSIExceptionTest, EveryKindCarriesItsStateComponentKeyParametersAndPosition)
{
    for (const Expected& expected : Cases())
    {
        // Adds the row's name to every failure inside the loop, since the line numbers are the
        // same for all rows.
        SCOPED_TRACE(expected.name);
        try
        {
            // The throw happens in here. An exception outside the ErrorException family is not
            // caught below and fails the test as unexpected.
            expected.raise();
            // Records the failure without returning, so the remaining rows are still checked.
            ADD_FAILURE() << "nothing raised";
        }
        catch (const ErrorException& e)
        {
            EXPECT_STREQ(expected.sqlState, SQLState(e.GetStateKey()).c_str());
            EXPECT_EQ(expected.component, e.GetComponentId());
            // For an exception made from a key this getter returns the key; for a preformatted one
            // it returns the final text. The check on HasPreformattedMessage below makes sure that
            // it is the key here.
            EXPECT_EQ(expected.key, e.GetMessageKeyOrText().GetAsUTF8());
            EXPECT_EQ(expected.params, Params(e));
            EXPECT_EQ(expected.row, e.GetRowNumber());
            EXPECT_EQ(expected.column, e.GetColumnNumber());
            EXPECT_FALSE(e.HasPreformattedMessage());
            // The handler catches by reference, so the object keeps its real type and the cast can
            // test its family. Catching by value would cut it down to ErrorException and make both
            // casts fail.
            EXPECT_EQ(expected.isDSIException, nullptr != dynamic_cast<const DSIException*>(&e));
            EXPECT_EQ(expected.isCallbackException, nullptr != dynamic_cast<const CallbackException*>(&e));
        }
    }
}

TEST(DSIExceptionTest, HandlersOfDSIExceptionDoNotSeeCatalogOrCancelFailures)
{
    // Puts a DSIException handler inside one for ErrorException and reports which of them took the
    // exception. An InvalidCatalogException passes the inner handler, reaches the outer one and
    // gives false.
    auto caughtAsDSI = [](const std::function<void()>& in_raise) {
        try
        {
            try
            {
                in_raise();
            }
            catch (const DSIException&)
            {
                return true;
            }
        }
        catch (const ErrorException&)
        {
            return false;
        }
        // Reached only when the function returned without throwing, because both handlers return.
        ADD_FAILURE() << "nothing raised";
        return false;
    };
    // Code that handles DSIException alone lets these two through, so it needs a handler of its
    // own for them or one for ErrorException.
    EXPECT_FALSE(caughtAsDSI([] { throw InvalidCatalogException(DSI_ERROR, L"BadCatalog", {}); }));
    EXPECT_FALSE(caughtAsDSI([] { throw OperationCanceledException(DSI_ERROR, L"Canceled"); }));
    // The opposite case: BadColumnException derives from DSIException, so the inner handler takes
    // it.
    EXPECT_TRUE(caughtAsDSI([] { throw BadColumnException(OdbcDiagnostic()); }));
}

TEST(DSIExceptionTest, PreformattedFormCarriesItsFinalTextAndNativeCode)
{
    // The leading true selects the form whose text is already final, with no key to look up. The
    // native code is passed in because there is no message entry to take it from, and 4 and 5 are
    // row and column.
    const DSIException e(true, L"Cannot create XML parser (XML_ParserCreate() returned NULL).", DSI_INVALID_ERRORCODE,
                         4, 5);
    // No state was given, and this form reports the general HY000.
    EXPECT_STREQ("HY000", SQLState(e.GetStateKey()).c_str());
    EXPECT_TRUE(e.HasPreformattedMessage());
    // The same getter that returned keys in the table test returns the whole text here, so callers
    // must ask HasPreformattedMessage before treating the result as a key.
    EXPECT_EQ("Cannot create XML parser (XML_ParserCreate() returned NULL).", e.GetMessageKeyOrText().GetAsUTF8());
    // The method is not const, hence the cast. A null first argument is enough because the code
    // was given to the constructor, and DSI_INVALID_ERRORCODE comes back as -1.
    EXPECT_EQ(-1, const_cast<DSIException&>(e).GetNativeErrorCode(nullptr, "en-US"));
    EXPECT_EQ(4, e.GetRowNumber());
    EXPECT_EQ(5, e.GetColumnNumber());
}
