// Diagnostic states, SQLSTATE values and the support-error table.
#include "Support/DiagState.h"
#include "Support/SQLState.h"
#include "Support/SupportError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

using namespace Tavro::Support;

namespace {

// The ODBC 3.x SQLSTATEs in DiagState order.
const char* const EXPECTED_SQLSTATES[] = {
    "01000", "01001", "01002", "01003", "01004", "01006", "01007", "01S00", "01S01", "01S02", "01S05",
    "01S06", "01S07", "01S08", "01S09", "07001", "07002", "07005", "07006", "07009", "07S01", "08001",
    "08002", "08003", "08004", "08007", "08S01", "21000", "21S01", "21S02", "22001", "22002", "22003",
    "22007", "22008", "22012", "22015", "22018", "22019", "22025", "22026", "23000", "24000", "25000",
    "25S01", "25S02", "25S03", "28000", "34000", "3C000", "3D000", "3F000", "40001", "40002", "40003",
    "42000", "42S01", "42S02", "42S11", "42S12", "42S21", "42S22", "44000", "HY000", "HY001", "HY003",
    "HY004", "HY007", "HY008", "HY009", "HY010", "HY011", "HY012", "HY013", "HY014", "HY015", "HY016",
    "HY017", "HY018", "HY019", "HY020", "HY021", "HY024", "HY090", "HY091", "HY092", "HY095", "HY096",
    "HY097", "HY098", "HY099", "HY100", "HY101", "HY103", "HY104", "HY105", "HY106", "HY107", "HY109",
    "HY110", "HY111", "HYC00", "HYT00", "HYT01", "IM007", "IM008", "IM009"};

std::string StateText(DiagState in_state)
{
    return SQLState(in_state).c_str();
}

} // namespace

TEST(DiagStateTable, EveryStateHasItsSqlStateInAscendingOrder)
{
    ASSERT_EQ(107, DIAG_STATE_COUNT);
    ASSERT_EQ(sizeof(EXPECTED_SQLSTATES) / sizeof(EXPECTED_SQLSTATES[0]), static_cast<size_t>(DIAG_STATE_COUNT));
    EXPECT_EQ(0, FIRST_WARNING);
    EXPECT_EQ(14, LAST_WARNING);
    EXPECT_EQ(15, FIRST_ERROR);
    EXPECT_EQ(106, LAST_ERROR);

    std::string previous;
    for (int32_t state = 0; state < DIAG_STATE_COUNT; ++state)
    {
        const std::string text = StateText(static_cast<DiagState>(state));
        EXPECT_EQ(EXPECTED_SQLSTATES[state], text) << "state " << state;
        EXPECT_EQ(5u, text.size()) << "state " << state;
        EXPECT_LT(previous, text) << "state " << state;
        previous = text;
        // Warnings are exactly the class-01 states.
        EXPECT_EQ(state <= LAST_WARNING, 0 == text.compare(0, 2, "01")) << "state " << state;
    }
}

TEST(DiagStateTable, NamedStatesCarryTheirSqlStates)
{
    const struct
    {
        DiagState state;
        const char* sqlState;
    } cases[] = {
        {DIAG_WRONG_COUNT_FIELD, "07002"},
        {DIAG_PREPD_STMT_NOT_CURSOR_SPEC, "07005"},
        {DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION, "07006"},
        {DIAG_INVALID_DSCPTR_INDEX, "07009"},
        {DIAG_INVALID_DFLT_PARAM, "07S01"},
        {DIAG_STR_RIGHT_TRUNC_ERR, "22001"},
        {DIAG_INVALID_ESC_CHAR, "22019"},
        {DIAG_INVALID_ESC_SQNCE, "22025"},
        {DIAG_INVALID_CURSOR_STATE, "24000"},
        {DIAG_INVALID_CURSOR_NAME, "34000"},
        {DIAG_DUPLICATE_CURSOR_NAME, "3C000"},
        {DIAG_GENERAL_ERROR, "HY000"},
        {DIAG_MEM_ALLOC_ERR, "HY001"},
        {DIAG_INVALID_APP_BUFFER_TYPE, "HY003"},
        {DIAG_INVALID_SQL_DATA_TYPE, "HY004"},
        {DIAG_STMT_NOT_PREPARED, "HY007"},
        {DIAG_OPER_CANCELED, "HY008"},
        {DIAG_INVALID_NULL_PTR, "HY009"},
        {DIAG_FUNC_SQNCE_ERR, "HY010"},
        {DIAG_INVALID_TRANSACTION_OPCODE, "HY012"},
        {DIAG_MEM_MGMT_ERR, "HY013"},
        {DIAG_CANT_MODIFY_ROW_DSCPTR, "HY016"},
        {DIAG_NON_CHAR_NON_BINARY_SENT_IN_PIECES, "HY019"},
        {DIAG_NULL_CONCAT, "HY020"},
        {DIAG_INCONSISTENT_DSCPTR_INFO, "HY021"},
        {DIAG_INVALID_ATTR_VAL, "HY024"},
        {DIAG_INVALID_STR_OR_BUFFER_LENGTH, "HY090"},
        {DIAG_INVALID_DSCPTR_FIELD_IDENT, "HY091"},
        {DIAG_INVALID_ATTR_OPT_IDENT, "HY092"},
        {DIAG_INVALID_PRECISION_OR_SCALE, "HY104"},
        {DIAG_INVALID_PARAM_TYPE, "HY105"},
        {DIAG_INVALID_CURSOR_POS, "HY109"},
        {DIAG_OPTL_FEAT_NOT_IMPLD, "HYC00"},
        {DIAG_INVALID_KEYWORD, "01S09"},
        {DIAG_WRONG_NUM_PARAMS, "07001"},
        {DIAG_TRANSLATION_LIB_LOAD_FAILED, "IM009"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.sqlState, StateText(c.state)) << "state " << static_cast<int>(c.state);
    }
}

TEST(DiagStateTableDeathTest, StatesWithoutSqlStateEndTheProcess)
{
    EXPECT_DEATH(SQLState state(DIAG_INVALID), "Assertion Failed: .*FIRST_WARNING <= in_diagState");
    EXPECT_DEATH(SQLState state(static_cast<DiagState>(107)), "Assertion Failed");
}

TEST(SQLState, FromStringTrimsTruncatesAndPads)
{
    const struct
    {
        const char* input;
        const char* expected;
    } cases[] = {
        {"  hy0 ", "hy000"},     // letter case kept
        {"", "00000"},           // empty pads fully, and counts as set
        {"ABCDEFG", "ABCDE"},
        {"\t\r\nHY001\v\f", "HY001"},
        {"   ", "00000"},
        {"42S0", "42S00"},
        {"HY 01", "HY 01"},      // inner blanks are not trimmed
    };
    for (const auto& c : cases)
    {
        const SQLState state = SQLState::FromString(c.input);
        EXPECT_STREQ(c.expected, state.c_str()) << "input '" << c.input << "'";
        EXPECT_TRUE(state.IsSet()) << "input '" << c.input << "'";
    }
}

TEST(SQLState, TextConstructorStopsAtTheEndOfShortTexts)
{
    const struct
    {
        const char* input;
        const char* expected;
    } cases[] = {
        {"HY000", "HY000"},
        {"HYT01xyz", "HYT01"},
        {"08S", "08S00"},
        {"H", "H0000"},
        {"", "00000"},
    };
    for (const auto& c : cases)
    {
        // An exactly sized heap copy, so that the sanitizer build catches any
        // read past the terminator.
        const size_t size = strlen(c.input) + 1;
        std::unique_ptr<char[]> text(new char[size]);
        memcpy(text.get(), c.input, size);

        const SQLState state(text.get());
        EXPECT_STREQ(c.expected, state.c_str()) << "input '" << c.input << "'";
        EXPECT_TRUE(state.IsSet());
    }
}

TEST(SQLState, ClearedAndDefaultStatesAreNotSet)
{
    SQLState state(DIAG_GENERAL_ERROR);
    EXPECT_TRUE(state.IsSet());
    EXPECT_STREQ("HY000", state.c_str());
    state.Clear();
    EXPECT_FALSE(state.IsSet());
    EXPECT_STREQ("", state.c_str());
    EXPECT_FALSE(SQLState().IsSet());
    EXPECT_EQ(SQLState(), state);

    // Values copy by value.
    const SQLState original("42S02");
    SQLState copy = original;
    EXPECT_EQ(original, copy);
    copy.Clear();
    EXPECT_STREQ("42S02", original.c_str());
}

TEST(SQLStateDeathTest, NullTextEndsTheProcess)
{
    EXPECT_DEATH(SQLState state(static_cast<const char*>(nullptr)), "Assertion Failed: in_sqlState");
}

TEST(SupportError, RowsGiveStateAndKey)
{
    const struct
    {
        SupportErrorType type;
        DiagState state;
        const char* sqlState;
        const char* key;
    } cases[] = {
        {QI_ERR_STR_RIGHT_TRUNC, DIAG_STR_RIGHT_TRUNC_WARNING, "01004", "StrRightTrunc"},
        {QI_ERR_FRACTIONAL_TRUNC, DIAG_FRACTIONAL_TRUNC, "01S07", "FractionalTrunc"},
        {QI_ERR_INVALID_MULTIFIELD_INTERVAL_CONVERSION, DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION, "07006",
         "InvalidMultiFieldIntervalConversion"},
        {QI_ERR_INVALID_SINGLE_FIELD_INTERVAL_VALUE, DIAG_INVALID_DATETIME_FORMAT, "22007",
         "InvalidSingleFieldIntervalValue"},
        {QI_ERR_DATETIME_FIELD_OVERFLOW, DIAG_DATETIME_FIELD_OVERFLOW, "22008", "DatetimeFieldOverflow"},
        {QI_ERR_FRACTIONAL_PRECISION_EXCEEDED, DIAG_INTERVAL_FIELD_OVERFLOW, "22015", "FractionalPrecisionExceeded"},
        {QI_ERR_INVALID_ARG, DIAG_GENERAL_ERROR, "HY000", "InvalidArgument"},
        {QI_ERR_INVALID_ARG_PARAM, DIAG_GENERAL_ERROR, "HY000", "InvalidArgumentParam"},
        {QI_ERR_INVALID_OPR, DIAG_GENERAL_ERROR, "HY000", "InvalidOperation"},
        {QI_ERR_TDW_NUMERIC_STRING, DIAG_INVALID_CHAR_VAL_FOR_CAST, "22018", "TDWNumericStringError"},
        {QI_ERR_PREC_EXCEEDED, DIAG_GENERAL_ERROR, "HY000", "MaxPrecisionExceeded"},
        {QI_ERR_INVALID_PARAM_SQL_TYPE, DIAG_INVALID_SQL_DATA_TYPE, "HY004", "InvalidParamSqlDataType"},
        {QI_ERR_OUT_OF_MEM_TO_SERIALIZE, DIAG_MEM_MGMT_ERR, "HY013", "OutOfMemToSerialize"},
        {QI_ERR_LIBS_LOAD, DIAG_GENERAL_ERROR, "HY000", "LibsLoadErr"},
        {QI_ERR_PARSE_CONN_STR, DIAG_GENERAL_ERROR, "HY000", "InvalidConnStr"},
        {QI_ERR_PROCESS_HANDLE, DIAG_GENERAL_ERROR, "HY000", "ProcessHandleError"},
    };
    for (const auto& c : cases)
    {
        const SupportError error(c.type);
        EXPECT_EQ(c.state, error.GetDiagState()) << c.key;
        EXPECT_EQ(c.sqlState, StateText(error.GetDiagState())) << c.key;
        EXPECT_EQ(c.key, error.GetMsgKey().GetAsUTF8());
        EXPECT_EQ(-1, error.GetRowNumber());
        EXPECT_EQ(-1, error.GetColNumber());
    }
}

TEST(SupportError, EveryTypeHasAReportableStateAndItsOwnKey)
{
    EXPECT_EQ(78, QI_ERR_MAX);
    std::set<std::string> keys;
    for (int32_t type = QI_ERR_MIN; type <= QI_ERR_MAX; ++type)
    {
        const SupportError error(static_cast<SupportErrorType>(type));
        EXPECT_TRUE(IsWarningState(error.GetDiagState()) || IsErrorState(error.GetDiagState())) << type;
        const std::string key = error.GetMsgKey().GetAsUTF8();
        EXPECT_FALSE(key.empty()) << type;
        EXPECT_TRUE(keys.insert(key).second) << "duplicate key " << key;
    }
    EXPECT_EQ(79u, keys.size());
}

TEST(SupportErrorDeathTest, TypesOutsideTheTableEndTheProcess)
{
    EXPECT_DEATH(SupportError error(static_cast<SupportErrorType>(79)), "Assertion Failed: in_errType <= QI_ERR_MAX");
    EXPECT_DEATH(SupportError error(static_cast<SupportErrorType>(-1)), "Assertion Failed: in_errType >= QI_ERR_MIN");
}
