// SQLSTATE translation and origins, and the ODBC layer's exceptions.
#include "ODBC/DataWarningOrError.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/StateUtilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tavro::ODBC;
using namespace Tavro::Support;

namespace {

std::string To2x(const char* in_state)
{
    // The std::string copies the characters before the converted SQLState, which may be a
    // temporary, goes at the end of the statement.
    return StateUtilities::ConvertODBC3xTo2xState(SQLState(in_state)).c_str();
}

// One or two members of each kind of entry, the listed quirks, and the
// defaults for states outside the table.
TEST(StateUtilitiesTest, ThreeXStatesConvertToTwoXByKindOfEntry)
{
    // Each pair is the 3.x state and the 2.x state expected for it. The class rule turns HY092
    // into S1092, but HY019 and HY024 have entries of their own and become S1000, so a class rule
    // alone would not pass.
    const std::vector<std::pair<const char*, const char*>> cases{
        // Kept as they are, 2.x keys included.
        {"01004", "01004"}, {"01S05", "01S05"}, {"08S01", "08S01"}, {"3C000", "3C000"}, {"IM009", "IM009"},
        {"S1002", "S1002"}, {"S1T00", "S1T00"},
        // Class HY becomes S1.
        {"HY000", "S1000"}, {"HY092", "S1092"}, {"HYC00", "S1C00"}, {"HYT00", "S1T00"}, {"HYT01", "S1T01"},
        // To S1000, also where another state would be expected.
        {"07002", "S1000"}, {"22007", "S1000"}, {"HY019", "S1000"}, {"HY024", "S1000"}, {"44000", "S1000"},
        // To 01000.
        {"01001", "01000"}, {"01S06", "01000"}, {"01S09", "01000"},
        // Single entries.
        {"07005", "24000"}, {"07009", "S1002"}, {"22018", "22005"}, {"42000", "37000"}, {"42S02", "S0002"},
        {"42S22", "S0022"},
        // Not in the table: by class.
        {"40002", "S1000"}, {"01S99", "01000"}, {"S0002", "S1000"}, {"HZ000", "S1000"}};
    for (const auto& c : cases)
    {
        // The right side is a std::string, so the two texts are compared and not their addresses.
        // The 3.x state is added to the message because the loop would otherwise not tell which
        // pair failed.
        EXPECT_EQ(c.second, To2x(c.first)) << c.first;
    }
}

TEST(StateUtilitiesTest, EveryDiagnosticStateHasATwoXForm)
{
    // The table and its defaults cover the enumeration without gaps.
    int selfMapped = 0;
    // The loop counts in int32_t and casts back, since an enumeration has no increment. It relies
    // on the diagnostic states being numbered without gaps from FIRST_WARNING to LAST_ERROR.
    for (int32_t state = FIRST_WARNING; state <= LAST_ERROR; ++state)
    {
        const SQLState threeX = StateUtilities::GetODBC3xState(static_cast<DiagState>(state));
        const SQLState twoX = StateUtilities::ConvertODBC3xTo2xState(threeX);
        ASSERT_TRUE(twoX.IsSet());
        selfMapped += (threeX == twoX) ? 1 : 0;
    }
    // The total pins how many states convert to themselves. 01S05 stays 01S05 and adds one, while
    // HYT01 becomes S1T01 and adds nothing. An entry that starts or stops mapping to itself
    // changes the total, even if the pairs tested above still hold.
    EXPECT_EQ(34, selfMapped);
}

// The class origin is asked with an SQLState and the subclass origin with a diagnostic key, and
// the two can differ for one state: 01S00 has the class origin ISO 9075 and the subclass origin
// ODBC 3.0.
TEST(StateUtilitiesTest, ClassAndSubclassOrigins)
{
    EXPECT_EQ("ODBC 3.0", StateUtilities::GetClassOrigin(SQLState("IM007")));
    EXPECT_EQ("ISO 9075", StateUtilities::GetClassOrigin(SQLState("01S00")));
    EXPECT_EQ("ISO 9075", StateUtilities::GetClassOrigin(SQLState("HY000")));

    EXPECT_EQ("ODBC 3.0", StateUtilities::GetSubclassOrigin(DIAG_INVALID_CONN_STR_ATTR)); // 01S00
    EXPECT_EQ("ODBC 3.0", StateUtilities::GetSubclassOrigin(DIAG_CONN_TIMEOUT_EXPIRED));  // HYT01
    EXPECT_EQ("ISO 9075", StateUtilities::GetSubclassOrigin(DIAG_GENERAL_WARNING));       // 01000
    // The spelling of a state does not decide its subclass origin. 01S00 and 01S05 share the class
    // and the S, yet the first answers ODBC 3.0 and this one ISO 9075.
    EXPECT_EQ("ISO 9075", StateUtilities::GetSubclassOrigin(DIAG_CANCEL_TREATED_AS_CLOSE)); // 01S05
    EXPECT_EQ("ISO 9075", StateUtilities::GetSubclassOrigin(DIAG_TRANSLATION_LIB_LOAD_FAILED)); // IM009
}

TEST(StateUtilitiesTest, ThirtyThreeStatesAreODBCSpecific)
{
    int specific = 0;
    for (int32_t state = FIRST_WARNING; state <= LAST_ERROR; ++state)
    {
        specific += StateUtilities::IsStateODBCSpecific(static_cast<DiagState>(state)) ? 1 : 0;
    }
    // The count catches a key added to or dropped from the ODBC-specific ones. The two checks
    // after it expect a plain false, not an exception, for a bare number cast to the enumeration
    // and for DIAG_INVALID.
    EXPECT_EQ(33, specific);
    EXPECT_FALSE(StateUtilities::IsStateODBCSpecific(static_cast<DiagState>(107)));
    EXPECT_FALSE(StateUtilities::IsStateODBCSpecific(DIAG_INVALID));
}

TEST(SQLStateDeathTest, CharactersOfAnUnsetStateOrBeyondTheFifthEndTheProcess)
{
    const SQLState state("HY000");
    EXPECT_EQ('H', state[0]);
    EXPECT_EQ('0', state[4]);
    // The statement runs in a child process, so the test goes on after it ends. The second
    // argument is a regular expression sought in what the child writes to stderr, which is why the
    // parentheses of IsSet() are escaped in the next check.
    EXPECT_DEATH(state[5], "in_index < 5");
    EXPECT_DEATH(SQLState()[0], "IsSet\\(\\)");
}

TEST(ODBCExceptionsTest, InternalFailuresAreGeneralErrorsOfTheODBCComponent)
{
    // Storing the exceptions by value as ErrorException cuts them down to that base. The loop
    // therefore proves that the constructors put state, component and position into the base part,
    // where code catching an ErrorException reads them.
    const std::vector<ErrorException> raised{ODBCInternalException(tavro_wstring(L"AttrTypeNotSupported")),
                                             NoDataException(tavro_wstring(L"AttrValNotFound")),
                                             InvalidCTypeException(tavro_wstring(L"IllegalDescConciseType")),
                                             InvalidSQLTypeException(tavro_wstring(L"IllegalDescConciseType"))};
    for (const ErrorException& e : raised)
    {
        EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetStateKey());
        EXPECT_FALSE(e.HasCustomState());
        EXPECT_EQ(ODBC_ERROR, e.GetComponentId());
        EXPECT_EQ(-1, e.GetRowNumber());
        EXPECT_EQ(-1, e.GetColumnNumber());
    }

    const LocalizableDiagnostic withParameters(ODBC_ERROR, tavro_wstring(L"InvalidAttrIdent"),
                                               std::vector<tavro_wstring>{tavro_wstring(L"150")});
    const ODBCInternalException e(withParameters);
    // ASSERT and not EXPECT, because the next line reads element 0 and must not run on an empty
    // list.
    ASSERT_EQ(1u, e.GetMessageParams().size());
    EXPECT_EQ("150", e.GetMessageParams()[0].GetAsUTF8());
}

TEST(ODBCExceptionsTest, KindsAreCaughtByType)
{
    try
    {
        throw InvalidSQLTypeException(tavro_wstring(L"IllegalDescConciseType"));
    }
    catch (const InvalidTypeException& e)
    {
        EXPECT_EQ("IllegalDescConciseType", e.GetLocalizableDiagnostic().GetMessageKey().GetAsUTF8());
    }
    try
    {
        throw NoDataException(tavro_wstring(L"NoMoreDataToFetch"));
    }
    catch (const InvalidTypeException&)
    {
        FAIL() << "no data is not a type error";
    }
    catch (const ODBCInternalException&)
    {
        SUCCEED();
    }
}

TEST(ODBCExceptionsTest, DataWarningOrErrorCarriesItsStateCellAndKind)
{
    DataWarningOrError error(true, DIAG_INDICATOR_VAR_REQUIRED, tavro_wstring(L"NullIndPtrNotSupplied"), 4, -1);
    EXPECT_TRUE(error.IsError());
    EXPECT_EQ(DIAG_INDICATOR_VAR_REQUIRED, error.GetStateKey());
    EXPECT_EQ(ODBC_ERROR, error.GetComponentId());
    EXPECT_EQ(4, error.GetRowNumber());

    // The fetch fills in the cell only where none is known yet.
    error.SetColumnNumber(3, false);
    // The column starts at -1, takes 3 and keeps it when 9 is offered. The row was already 4 from
    // the constructor, so 8 is refused below.
    error.SetColumnNumber(9, false);
    EXPECT_EQ(3, error.GetColumnNumber());
    error.SetRowNumber(8, false);
    EXPECT_EQ(4, error.GetRowNumber());

    const DataWarningOrError warning(false, DIAG_STR_RIGHT_TRUNC_WARNING, tavro_wstring(L"StrRightTruncWarn"));
    EXPECT_FALSE(warning.IsError());
    EXPECT_EQ(-1, warning.GetRowNumber());
}

} // namespace
