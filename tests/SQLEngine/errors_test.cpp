// The engine's catalogue of errors and its exceptions: the table built from
// the one list, the states its telling rows report, and where each exception
// resolves its message.
#include "SQLEngine/SESqlEngineException.h"

#include "DSI/DSIMessageSource.h"
#include "ODBC/DiagManager.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/SQLState.h"

#include "dsi_message_testing.h"
#include "engine_testing.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <map>
#include <string>

using namespace Tavro::SQLEngine;
using namespace Tavro::Support;
using FerrowTest::Parameters;
using FerrowTest::Raised;

namespace {

// The SQLState object is a temporary, so its characters are copied into the returned string before
// it goes away at the end of the statement.
std::string StateOf(SESqlErrorType in_type)
{
    return SQLState(SESqlError(in_type).GetDiagState()).c_str();
}

} // namespace

// The table is indexed by the kind's number, so a record inserted or removed out of step with the
// enumeration shifts the ones after it. The loop catches that by comparing each index with the
// kind stored in its record, then checks that an SESqlError made from the kind gives back the same
// state and key.
TEST(EngineErrorsTest, EveryRecordDescribesItsOwnKindWithAStateAndAKey)
{
    std::map<std::string, int> keys;
    for (int type = SE_ERR_MIN; type <= SE_ERR_MAX; ++type)
    {
        SCOPED_TRACE(type);
        const SESqlError::ErrorRecord& record = SESqlError::s_errorTable[type];
        EXPECT_EQ(type, record.m_sqlErrType);
        const SESqlError error(static_cast<SESqlErrorType>(type));
        EXPECT_EQ(record.m_diagState, error.GetDiagState());
        EXPECT_TRUE(IsErrorState(error.GetDiagState()));
        EXPECT_EQ(std::string(record.m_msgKey), error.GetMsgKey().GetAsUTF8());
        // An error made from a kind alone has no position, which both numbers express as -1.
        EXPECT_EQ(-1, error.GetRowNumber());
        EXPECT_EQ(-1, error.GetColNumber());
        // A key met for the first time starts at 0 and is raised to 1. A second kind with the same
        // key would raise it to 2 and fail here with the key's name.
        EXPECT_EQ(1, ++keys[record.m_msgKey]) << record.m_msgKey << " names two kinds";
    }
    // With each key used once, 162 keys mean 162 kinds. As the last kind is 161, the first is 0
    // and no number between is left out. Adding a kind means raising both numbers.
    EXPECT_EQ(162u, keys.size());
    EXPECT_EQ(161, SE_ERR_MAX);
}

TEST(EngineErrorsTest, TellingRowsReportTheirStates)
{
    const struct
    {
        SESqlErrorType type;
        const char* state;
        const char* key;
    } rows[] = {
        {SE_ERR_INVALID_NUM_PARAMS, "07002", "InvalidNumberParameters"},
        {SE_ERR_CAST_FORMAT_NOT_SUPPORTED, "42000", "CastFormatNotSupported"},
        {SE_ERR_DIVISION_BY_ZERO, "22012", "DivisionByZero"},
        {SE_ERR_ARITHMETIC_OVERFLOW_IN_COLUMN, "22003", "ArithmeticOverflowInColumn"},
        {SE_ERR_INVALID_SQL_TYPE_SPECIFIED, "42000", "InvalidSqlDataTypeSpecified"},
        {SE_ERR_UNKNOWN_INTERVAL_KEYWORD, "42000", "UnknownIntervalKeyword"},
        {SE_ERR_TABLE_OR_VIEW_NOT_FOUND, "42S02", "TableOrViewNotFound"},
        {SE_ERR_INVALID_DATAENGINE_PROP, "HY000", "InvalidDataEngineProp"},
        {SE_ERR_INVALID_SQL_TYPE, "HY004", "InvalidSqlDataType"},
        {SE_ERR_INVALID_OUTPUT_PARAM, "HY105", "InvalidOutputParameter"},
        {SE_ERR_CATALOG_NOT_SUPPORTED, "HYC00", "CatalogNotSupported"},
        {SE_ERR_OPT_FEAT_NOT_IMPL, "HYC00", "FeatureNotSupported"},
        {SE_ERR_REC_INVALID_COLUMNS, "HYC00", "RECInvalidColumns"},
        {SE_ERR_UPSERT_VALUE_EXPR_REFERENCES_TABLE, "42000", "UPSERTValueExpressionReferencesTable"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.key);
        // The right-hand side is a std::string, so the characters are compared and not the
        // pointers.
        EXPECT_EQ(row.state, StateOf(row.type));
        EXPECT_EQ(row.key, SESqlError(row.type).GetMsgKey().GetAsUTF8());
    }
    // Only the first kind reports 07002, only 143 HY105, and the fourteen
    // kinds from 144 on and the refused set operations HYC00.
    for (int type = SE_ERR_MIN; type <= SE_ERR_MAX; ++type)
    {
        // Each check compares two truth values, so it fails both when the expected kind loses its
        // state and when another kind gains it.
        const std::string state = StateOf(static_cast<SESqlErrorType>(type));
        EXPECT_EQ(SE_ERR_INVALID_NUM_PARAMS == type, "07002" == state) << type;
        EXPECT_EQ(SE_ERR_INVALID_OUTPUT_PARAM == type, "HY105" == state) << type;
        // The range relies on the order of the enumeration: a kind inserted between the two bounds
        // is expected to report HYC00 as well.
        const bool isUnsupported = ((type >= SE_ERR_CATALOG_NOT_SUPPORTED) && (type <= SE_ERR_REC_INVALID_COLUMNS)) ||
                                   (SE_ERR_SET_OPERATION_NOT_SUPPORTED == type);
        EXPECT_EQ(isUnsupported, "HYC00" == state) << type;
    }
}

TEST(EngineErrorsTest, TheErrorExceptionCarriesStateKeyParametersRowAndColumn)
{
    // The numbers after the kind are the row and then the column, so 3, 2 must come back as row 3
    // and column 2.
    const SESqlErrorException located(SESqlError(SE_ERR_NEGATE_MIN_SIGNED_INTEGER_ERROR, 3, 2));
    EXPECT_EQ(3, located.GetRowNumber());
    EXPECT_EQ(2, located.GetColumnNumber());
    EXPECT_EQ(SQL_ENGINE_ERROR, located.GetComponentId());
    EXPECT_EQ(DIAG_NUMERIC_VAL_OUT_OF_RANGE, located.GetStateKey());
    EXPECT_FALSE(located.HasMessageParams());

    // SETHROW is given a kind and a parameter but no position, so the exception reports -1 for
    // both row and column.
    const auto raised = Raised([] { SETHROW(SE_ERR_COLUMN_NOT_FOUND, "price"); });
    ASSERT_TRUE(raised);
    EXPECT_EQ("ColumnNotFound", raised->GetMessageKeyOrText().GetAsUTF8());
    EXPECT_EQ(DIAG_COLUMN_NOT_FOUND, raised->GetStateKey());
    EXPECT_EQ("price", Parameters(*raised));
    EXPECT_EQ(-1, raised->GetRowNumber());
    EXPECT_EQ(-1, raised->GetColumnNumber());
}

// Raised returns a copy of the ErrorException part, which loses the class that was thrown. The
// class is therefore checked separately with RaisesA, while state, component and parameters are
// read from the copy.
TEST(EngineErrorsTest, InternalFaultsNameTheirPlace)
{
    const auto argument = Raised([] { SETHROW_INVALID_ARG(); });
    ASSERT_TRUE(argument);
    EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidArgumentException>([] { SETHROW_INVALID_ARG(); }));
    EXPECT_TRUE(FerrowTest::RaisesA<InvalidOperationException>([] { SETHROW_INVALID_OPR("f"); }));
    EXPECT_TRUE(FerrowTest::RaisesA<SESqlEngineException>([] { SETHROW(SE_ERR_DIVISION_BY_ZERO); }));
    EXPECT_EQ(SQL_ENGINE_ERROR, argument->GetComponentId());
    EXPECT_EQ(DIAG_GENERAL_ERROR, argument->GetStateKey());
    // A find result of 0 means the joined parameters start with this text. The first parameter is
    // this source file's name without its extension, so renaming the file breaks the check; what
    // follows the bar is left open.
    EXPECT_EQ(0u, Parameters(*argument).find("errors_test|"));

    const auto operation = Raised([] { SETHROW_INVALID_OPR("GetContext"); });
    ASSERT_TRUE(operation);
    // An invalid operation belongs to the support component although the engine's macro raises it,
    // and this decides which message file its text comes from.
    EXPECT_EQ(SUPPORT_ERROR, operation->GetComponentId());
    EXPECT_EQ("InvalidOperation", operation->GetMessageKeyOrText().GetAsUTF8());
    // Here the operation's name comes first and the file's name second, unlike the invalid
    // argument above.
    EXPECT_EQ(0u, Parameters(*operation).find("GetContext|errors_test|"));

    const SEInvalidParseTreeException parseTree(SE_EK_INVALID_PT, {});
    EXPECT_EQ(SQL_ENGINE_ERROR, parseTree.GetComponentId());
    EXPECT_EQ(-1, parseTree.GetRowNumber());
    EXPECT_EQ("LogicError", SELogicErrorException(SE_EK_LOGIC_ERROR, {}).GetMessageKeyOrText().GetAsUTF8());
}

// Resolves messages from the files in FERROW_ERROR_MESSAGES_DIR. The members are initialized in
// the order of their declaration: the logger first because the driver's constructor takes it, and
// the message source last, once the driver exists.
class EngineMessagesTest : public ::testing::Test
{
protected:
    EngineMessagesTest() : m_driver(FERROW_ERROR_MESSAGES_DIR, m_log), m_source(new Tavro::DSI::DSIMessageSource(true))
    {
    }

    // The parameter is taken by value, so an SESqlErrorException is cut down to its ErrorException
    // part. Component, key and parameters must therefore all be held by the base for the text to
    // resolve.
    std::string Text(ErrorException in_exception)
    {
        return in_exception.GetMessageText(m_source.Get(), "en-US").GetAsUTF8();
    }

    FerrowTest::CollectingLogger m_log;
    FerrowTest::InstalledDriver m_driver;
    SharedPtr<Tavro::DSI::DSIMessageSource> m_source;
};

TEST_F(EngineMessagesTest, EngineErrorsResolveInTheEnginesFileAndOperationErrorsInTheSupportFile)
{
    EXPECT_EQ("[Tavro][SQLEngine] (4014) Division by zero.",
              Text(SESqlErrorException(SESqlError(SE_ERR_DIVISION_BY_ZERO))));
    const auto argument = Raised([] { SETHROW_INVALID_ARG(); });
    // The assertion ends the test on an empty optional, which the next check would otherwise
    // dereference.
    ASSERT_TRUE(argument);
    // The place of the fault is for the log: the text names no file or line.
    EXPECT_EQ("[Tavro][SQLEngine] (4159) The SQL engine met an internal fault: an invalid argument.", Text(*argument));
    const auto operation = Raised([] { SETHROW_INVALID_OPR("GetContext"); });
    ASSERT_TRUE(operation);
    EXPECT_EQ("[Tavro][Support] (3034) The driver met an internal fault: an operation that is not valid in its state.",
              Text(*operation));
}

// The parameters are the left type, the right type, then the operation.
TEST_F(EngineMessagesTest, AnIncompatibleOperandPairNamesBothTypesThenTheOperation)
{
    const auto incompatible =
        Raised([] { SETHROW(SE_ERR_INCOMP_BINARY_OPERAND_TYPES, "SQL_CHAR", "SQL_INTEGER", "binary minus"); });
    ASSERT_TRUE(incompatible);
    EXPECT_EQ("[Tavro][SQLEngine] (4039) Operands of types SQL_CHAR and SQL_INTEGER cannot be combined by binary minus.",
              Text(*incompatible));
}

// The arithmetic factories pass the two type names, then the operator.
TEST_F(EngineMessagesTest, ARefusedArithmeticPairNamesTheOperatorAndBothTypes)
{
    // The operator is passed third but stands first in the text, so the message places its
    // parameters by position and not in the order of their passing. Swapping arguments at a throw
    // site would change the sentence without any compile error.
    const auto refused = Raised(
        [] { SETHROW(SE_ERR_INVALID_BINARY_ARITH_TYPE, "INTERVAL DAY", "INTERVAL MONTH", "division"); });
    ASSERT_TRUE(refused);
    EXPECT_EQ("[Tavro][SQLEngine] (4062) The operator division cannot take operands of types INTERVAL DAY and "
              "INTERVAL MONTH.",
              Text(*refused));
}

// Follows an error's position from the exception through PostError into the first diagnostic
// record, where an application would read it.
TEST_F(EngineMessagesTest, RowAndColumnReachTheDiagnosticRecord)
{
    Tavro::ODBC::DiagManager diagnostics(*m_source, tavro_wstring(L"server"), tavro_wstring(L"connection"));
    SESqlErrorException error(SESqlError(SE_ERR_RIGHT_DATA_TRUNCATION, 3, 2));
    diagnostics.PostError(error);
    // The row number field is written as an SQLLEN and the column number as an SQLINTEGER, so the
    // two variables need different types. Both start at 0, so 3 and 2 can come only from the
    // record.
    SQLLEN row = 0;
    SQLINTEGER column = 0;
    ASSERT_EQ(SQL_SUCCESS, diagnostics.SQLGetDiagFieldW(1, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr));
    ASSERT_EQ(SQL_SUCCESS, diagnostics.SQLGetDiagFieldW(1, SQL_DIAG_COLUMN_NUMBER, &column, 0, nullptr));
    EXPECT_EQ(3, row);
    EXPECT_EQ(2, column);
    // The test supplies no native code; 4007 has to be found for the error's kind on the way into
    // the record.
    SQLINTEGER native = 0;
    ASSERT_EQ(SQL_SUCCESS, diagnostics.SQLGetDiagFieldW(1, SQL_DIAG_NATIVE, &native, 0, nullptr));
    EXPECT_EQ(4007, native);
}
