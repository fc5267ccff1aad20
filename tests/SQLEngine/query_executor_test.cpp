// The engine's query executor: pushed pieces joined per parameter, the
// classic mode's parameter cache and its cancel, the requests of data during
// the execution, the parameters it describes, and the results it hands out.
#include "executor_testing.h"

#include "DSI/IParameterManager.h"
#include "SQLEngine/DSIExtQueryExecutor.h"
#include "SQLEngine/Materializer/ETTavroMaterializer.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <memory>
#include <string>
#include <vector>

using namespace ExecutorTesting;
using Tavro::SQLEngine::AEParameter;
using Tavro::SQLEngine::DSIEXT_ENGINE_PUSH_PARAMS_DURING_EXECUTE;
using Tavro::SQLEngine::DSIExtQueryExecutor;
using Tavro::SQLEngine::PushedParamData;
using Tavro::Support::AutoArrayPtr;
using FerrowTest::Raised;

namespace {

// Copies the bytes into a buffer of the piece's own, so the string may be a temporary. The length
// is the string's size, so null bytes inside it count: the two bytes 0 and 1 give length 2.
PushedParamData Piece(int16_t in_sqlType, const std::string& in_bytes)
{
    PushedParamData piece;
    piece.m_sqlType = in_sqlType;
    piece.m_length = static_cast<uint32_t>(in_bytes.size());
    piece.m_data = AutoArrayPtr<unsigned char>(in_bytes.size());
    // copy writes no terminator, so a buffer of exactly size() bytes is enough.
    in_bytes.copy(reinterpret_cast<char*>(piece.m_data.Get()), in_bytes.size());
    return piece;
}

// A piece that claims a length but brings no bytes.
PushedParamData Hollow(int16_t in_sqlType, uint32_t in_length)
{
    PushedParamData piece;
    piece.m_sqlType = in_sqlType;
    // The length stands alone, which lets a test claim 4294967295 bytes without allocating them.
    piece.m_length = in_length;
    return piece;
}

// The iterators and statuses are members rather than locals because Execute can return while the
// execution still waits for data. Later calls then go on using them through the raw pointers they
// were given.
class QueryExecutorTest : public ExecutorTest
{
protected:
    // Sets whose sources are those given, for both iterators.
    void Sets(uint64_t in_count, const std::vector<IParameterSource*>& in_sources)
    {
        // Replaces the objects of the previous call, so call it only when no execution is still
        // waiting on them.
        m_inputs = std::make_unique<SetIter>(in_count);
        m_outputs = std::make_unique<SetIter>(in_count);
        m_statuses = std::make_unique<StatusSet>(in_count);
        // Only pointers are copied: the test keeps the sources alive until the execution is over.
        m_inputs->m_set.m_sources = in_sources;
    }
    void Execute(DSIExtQueryExecutor& io_executor)
    {
        io_executor.Execute(&m_warnings, m_inputs.get(), m_outputs.get(), m_statuses.get());
    }
    // One call adds one piece. The source is overwritten each time, yet earlier pieces survive:
    // pushing "ab", "cd" and "e" through one source ends as "abcde".
    static void Push(DSIExtQueryExecutor& io_executor, uint64_t in_set, ScriptedSource& io_source,
                     const std::string& in_bytes)
    {
        io_source.m_bytes.assign(in_bytes.begin(), in_bytes.end());
        io_executor.PushParamData(in_set, &io_source);
    }
    // Gives "set,parameter", or "none" when no more data is wanted. This is a step of the
    // execution, not a plain query: by the time it answers, a set whose data is complete has run,
    // so the order of calls to it matters.
    static std::string Requested(DSIExtQueryExecutor& io_executor)
    {
        uint64_t set = 0;
        uint16_t parameter = 0;
        if (!io_executor.GetNextPushedParamRequested(set, parameter))
        {
            return "none";
        }
        return std::to_string(set) + "," + std::to_string(parameter);
    }
    // Gives "key:state" of the error raised. A call that raises nothing gives "passed", so an
    // unexpected success shows up as a readable mismatch.
    static std::string CanceledKey(const std::function<void()>& in_call)
    {
        const auto raised = Raised(in_call);
        if (!raised)
        {
            return "passed";
        }
        return raised->GetMessageKeyOrText().GetAsUTF8() + ":" + std::to_string(raised->GetStateKey());
    }

    std::unique_ptr<SetIter> m_inputs;
    std::unique_ptr<SetIter> m_outputs;
    std::unique_ptr<StatusSet> m_statuses;
};

// The pieces with bytes are added before the hollow ones. The outcome is either
// "type:length:bytes" of the joined piece or the message key of the refusal.
struct JoinCase
{
    const char* m_name;
    std::vector<std::pair<int16_t, std::string>> m_pieces;
    std::vector<uint32_t> m_hollowLengths;
    std::string m_outcome;
};

} // namespace

TEST(PushedPiecesTest, ThePiecesOfAParameterJoinIntoOneOrAreRefused)
{
    // The lengths add up: "ab", "cd" and "e" of type 12 give 2 + 2 + 1, hence "12:5:abcde". The
    // binary texts carry explicit sizes because a null byte would end a plain literal: "-3:3:" is
    // 5 characters and 3 bytes follow, so 8. The hollow lengths 4294967295 and 1 sum to one more
    // than the largest 32-bit length.
    const JoinCase cases[] = {
        {"three texts", {{SQL_VARCHAR, "ab"}, {SQL_VARCHAR, "cd"}, {SQL_VARCHAR, "e"}}, {}, "12:5:abcde"},
        {"binary", {{SQL_VARBINARY, std::string("\0\1", 2)}, {SQL_VARBINARY, "\2"}}, {}, std::string("-3:3:\0\1\2", 8)},
        {"one integer piece stays", {{SQL_INTEGER, "1234"}}, {}, "4:4:1234"},
        {"two integer pieces", {{SQL_INTEGER, "1234"}, {SQL_INTEGER, "5678"}}, {}, "CantPushFixedLengthDataInParts"},
        {"mixed types", {{SQL_VARCHAR, "ab"}, {SQL_WVARCHAR, "cd"}}, {}, "InvalidPushedParamConversion"},
        {"beyond 32 bits", {}, {4294967295u, 1}, "PushedParamDataTooLarge"},
        {"no pieces", {}, {}, "InvalidPushedParamConversion"},
    };
    Tavro::Support::SqlDataTypeUtilities types;
    for (const JoinCase& entry : cases)
    {
        SCOPED_TRACE(entry.m_name);
        PushedParamDataMap pushed;
        // Indexing creates the entry, so the case without pieces still passes an empty list for
        // parameter 2. The reference is read again after the call, which relies on the pieces
        // being joined in place.
        std::vector<PushedParamData>& pieces = pushed[2];
        for (const auto& piece : entry.m_pieces)
        {
            pieces.push_back(Piece(piece.first, piece.second));
        }
        for (const uint32_t length : entry.m_hollowLengths)
        {
            pieces.push_back(Hollow(SQL_VARCHAR, length));
        }
        const auto raised = Raised([&] { DSIExtQueryExecutor::FinalizePushedParams(pushed, types); });
        if (raised)
        {
            // A refusal is compared by its key alone; the state of the pieces after it is not
            // checked.
            EXPECT_EQ(entry.m_outcome, raised->GetMessageKeyOrText().GetAsUTF8());
            continue;
        }
        // Stops before pieces[0] is read should the list be empty.
        ASSERT_EQ(1u, pieces.size());
        // PushedText writes "2=abcde" for parameter 2, so dropping two characters leaves just the
        // bytes.
        const std::string outcome = std::to_string(pieces[0].m_sqlType) + ":" + std::to_string(pieces[0].m_length) +
                                    ":" + PushedText(&pushed).substr(2);
        EXPECT_EQ(entry.m_outcome, outcome);
    }
}

// Parameters are joined independently of each other: 2 + 0 + 1 bytes make length 3 for parameter
// 1, while the single integer piece of parameter 3 passes through unchanged.
TEST(PushedPiecesTest, PiecesWithoutBytesAddNothing)
{
    Tavro::Support::SqlDataTypeUtilities types;
    PushedParamDataMap pushed;
    pushed[1].push_back(Piece(SQL_VARCHAR, "ab"));
    pushed[1].push_back(Hollow(SQL_VARCHAR, 0));
    pushed[1].push_back(Piece(SQL_VARCHAR, "c"));
    pushed[3].push_back(Piece(SQL_INTEGER, "7"));
    DSIExtQueryExecutor::FinalizePushedParams(pushed, types);
    EXPECT_EQ("1=abc;3=7", PushedText(&pushed));
    EXPECT_EQ(3u, pushed[1][0].m_length);
}

// Follows the classic order: push all pieces of all sets, finalize, then execute. The cache must
// live until the execution has read it, and is empty with no reference left afterwards.
TEST_F(QueryExecutorTest, ClassicModeJoinsTheCachedPiecesOfEverySetAndDropsThemAfterTheExecution)
{
    auto executor = MakeExecutor();
    // Without the switch for pushing during the execution the mode is 0; with it, 1.
    EXPECT_EQ(0, executor->GetPushedParamMode());
    auto text = Source(1, true);
    // Made with false, this parameter takes no pushed data, so the journal lists values for
    // parameter 1 only.
    auto number = Source(2, false);
    for (const char* piece : {"ab", "cd", "e"})
    {
        Push(*executor, 1, *text, piece);
    }
    Push(*executor, 2, *text, "z");
    // Comes after the last piece and before Execute. The cache then counts 2 sets, not the 4
    // pieces pushed.
    executor->FinalizePushedParamData();
    EXPECT_EQ(2u, executor->GetParameterCache().GetCachedSetCount());

    Sets(2, {text.get(), number.get()});
    Execute(*executor);
    EXPECT_EQ("begin|execute 2|exec 1 1=abcde|exec 2 1=z|results|complete", m_journal.Text());
    EXPECT_EQ("SS", m_statuses->Letters());
    EXPECT_EQ(0u, executor->GetParameterCache().GetCachedSetCount());
    EXPECT_EQ(0u, executor->GetParameterCache().GetReferenceCount());
    EXPECT_FALSE(executor->HasExecutionContext());

    // The results are lent, then handed over once.
    EXPECT_NE(nullptr, executor->GetResults());
    DSIExtQueryExecutor::Result kind;
    EXPECT_FALSE(executor->GetResults(kind).IsNull());
    EXPECT_EQ(DSIExtQueryExecutor::RESULT_FROM_PARAMETER_STATUSES, kind);
    // The call with a kind moved the results out, so both forms now raise instead of returning
    // null.
    EXPECT_TRUE(Raised([&] { executor->GetResults(kind); }));
    EXPECT_TRUE(Raised([&] { executor->GetResults(); }));
}

// The cancel is sticky: pushing, finalizing and executing each refuse until ClearCancel.
TEST_F(QueryExecutorTest, AClassicCancelRefusesPushedDataUntilClearCancel)
{
    auto executor = MakeExecutor();
    auto text = Source(1, true);
    Push(*executor, 1, *text, "ab");
    executor->CancelExecute();
    // No execution held the cache: it is cleared at once.
    EXPECT_EQ(0u, executor->GetParameterCache().GetCachedSetCount());
    const std::string canceled = "OperationCanceled:" + std::to_string(Tavro::Support::DIAG_OPER_CANCELED);
    EXPECT_EQ(canceled, CanceledKey([&] { Push(*executor, 1, *text, "cd"); }));
    EXPECT_EQ(canceled, CanceledKey([&] { executor->FinalizePushedParamData(); }));
    Sets(1, {text.get()});
    EXPECT_EQ(canceled, CanceledKey([&] { Execute(*executor); }));
    // The refused Execute wrote not even "begin", so it stopped before the execution was started.
    EXPECT_EQ("", m_journal.Text());

    executor->ClearCancel();
    // The "ab" pushed before the cancel is gone, so the set runs with "cd" and not "abcd".
    Push(*executor, 1, *text, "cd");
    executor->FinalizePushedParamData();
    Execute(*executor);
    EXPECT_EQ("begin|execute 1|exec 1 1=cd|results|complete", m_journal.Text());
}

TEST_F(QueryExecutorTest, ACancelDuringAClassicExecutionClearsTheCacheOnlyWhenTheExecutionLetsGo)
{
    auto executor = MakeExecutor();
    auto text = Source(1, true);
    Push(*executor, 1, *text, "ab");
    Push(*executor, 2, *text, "cd");
    executor->FinalizePushedParamData();
    std::string seen;
    // The hook runs inside the set, so the cancel arrives while the execution is still using the
    // cache. It captures by reference, and the executor and the text outlive the Execute call.
    executor->GetFactory()->m_duringSet = [&](uint64_t in_set, const PushedParamDataMap* in_pushed) {
        if (1 == in_set)
        {
            executor->CancelExecute();
            // Read straight after the cancel: both sets are still cached, since clearing here
            // would free the data the running set is reading.
            seen = std::to_string(executor->GetParameterCache().GetCachedSetCount()) + " " + PushedText(in_pushed);
        }
    };
    Sets(2, {text.get()});
    Execute(*executor);
    // The set that ran kept its data; the next one was refused as canceled.
    EXPECT_EQ("2 1=ab", seen);
    EXPECT_EQ("begin|execute 2|exec 1 1=ab|results|complete", m_journal.Text());
    // One letter per set: S for the set that had already started, E for the one the cancel
    // refused.
    EXPECT_EQ("SE", m_statuses->Letters());
    EXPECT_EQ("2:OperationCanceled:68", m_warnings.Text());
    // Execute has returned and released its hold, and only now is the postponed clearing visible.
    EXPECT_EQ(0u, executor->GetParameterCache().GetCachedSetCount());
    executor->ClearCancel();
}

// Parameters are asked for by falling number within a set, and sets by rising number. Parameter 2
// takes no pushed data and is passed over, so each set asks for 3, then 1.
TEST_F(QueryExecutorTest, DuringTheExecutionTheParametersOfASetAreRequestedFromTheBack)
{
    // Set before the executor is made, whose mode is then 1.
    SetSwitch(DSIEXT_ENGINE_PUSH_PARAMS_DURING_EXECUTE, "Y");
    auto executor = MakeExecutor();
    EXPECT_EQ(1, executor->GetPushedParamMode());
    auto first = Source(1, true);
    auto second = Source(2, false);
    auto third = Source(3, true);
    Sets(2, {first.get(), second.get(), third.get()});
    // Returns with no set run: the context stays to carry the waiting execution, and results are
    // refused until it ends.
    Execute(*executor);
    EXPECT_TRUE(executor->HasExecutionContext());
    EXPECT_TRUE(Raised([&] { executor->GetResults(); }));

    EXPECT_EQ("1,3", Requested(*executor));
    Push(*executor, 1, *third, "x");
    EXPECT_EQ("1,1", Requested(*executor));
    Push(*executor, 1, *first, "ab");
    // A parameter takes further pieces until the next request, and they join: "ab" and "c" reach
    // the set as "abc".
    Push(*executor, 1, *first, "c");
    // The set is complete: it runs, and the next set asks for its data.
    EXPECT_EQ("2,3", Requested(*executor));
    EXPECT_EQ("begin|execute 2|exec 1 1=abc;3=x", m_journal.Text());
    Push(*executor, 2, *third, "y");
    EXPECT_EQ("2,1", Requested(*executor));
    Push(*executor, 2, *first, "d");
    EXPECT_EQ("none", Requested(*executor));
    EXPECT_EQ("begin|execute 2|exec 1 1=abc;3=x|exec 2 1=d;3=y|results|complete", m_journal.Text());
    EXPECT_EQ("SS", m_statuses->Letters());
    // Asking again after the end is allowed and gives the same answer.
    EXPECT_EQ("none", Requested(*executor));
    DSIExtQueryExecutor::Result kind;
    EXPECT_FALSE(executor->GetResults(kind).IsNull());
}

// The walk stops at a set to wait for data and later resumes there. A failure must still move it
// past that set, or set 1 would ask for its data and run a second time.
TEST_F(QueryExecutorTest, AFailedSetThatWaitedForItsDataIsNotRunAgainWhenTheWalkGoesOn)
{
    SetSwitch(DSIEXT_ENGINE_PUSH_PARAMS_DURING_EXECUTE, "Y");
    SetSwitch(Tavro::SQLEngine::DSIEXT_ENGINE_CONTINUE_AFTER_PARAM_SET_ERROR, "Y");
    auto executor = MakeExecutor();
    // Makes set 1 fail; set 2 is not listed and succeeds.
    executor->GetFactory()->m_script = {{1, SetOutcome::FAIL}};
    auto first = Source(1, true);
    Sets(2, {first.get()});
    Execute(*executor);
    EXPECT_EQ("1,1", Requested(*executor));
    Push(*executor, 1, *first, "ab");
    // Set 1 fails once; the walk moves on to set 2 instead of repeating it.
    EXPECT_EQ("2,1", Requested(*executor));
    Push(*executor, 2, *first, "cd");
    EXPECT_EQ("none", Requested(*executor));
    EXPECT_EQ("begin|execute 2|exec 1 1=ab|exec 2 1=cd|results|complete", m_journal.Text());
    EXPECT_EQ("ES", m_statuses->Letters());
    EXPECT_EQ("1:SetFailed:63", m_warnings.Text());
}

// Unlike in classic mode, the cancel neither drops data nor refuses a push. It takes effect at the
// next set boundary, on the thread that executes.
TEST_F(QueryExecutorTest, AStreamingCancelOnlyMarksTheStatementAndTheExecutingThreadGoesOn)
{
    SetSwitch(DSIEXT_ENGINE_PUSH_PARAMS_DURING_EXECUTE, "Y");
    auto executor = MakeExecutor();
    auto first = Source(1, true);
    Sets(2, {first.get()});
    Execute(*executor);
    EXPECT_EQ("1,1", Requested(*executor));
    executor->CancelExecute();
    // The waiting execution and its data stay for the executing thread.
    EXPECT_TRUE(executor->HasExecutionContext());
    EXPECT_TRUE(executor->GetExecutorContext()->IsCanceled().load());
    Push(*executor, 1, *first, "ab");
    // Set 1 still runs with its data. Set 2 is refused before it asks for any, so the answer is
    // "none" and not "2,1".
    EXPECT_EQ("none", Requested(*executor));
    EXPECT_EQ("begin|execute 2|exec 1 1=ab|results|complete", m_journal.Text());
    EXPECT_EQ("SE", m_statuses->Letters());
    EXPECT_EQ("2:OperationCanceled:68", m_warnings.Text());

    // The next execution starts clear.
    m_journal.Clear();
    Sets(1, {first.get()});
    // No ClearCancel came before this: Execute itself resets the mark left by the earlier cancel.
    Execute(*executor);
    EXPECT_FALSE(executor->GetExecutorContext()->IsCanceled().load());
    EXPECT_EQ("1,1", Requested(*executor));
    // An abandoned exchange is released by the thread that executes.
    executor->CancelExecute();
    // Here ClearCancel also ends the waiting execution. The journal shows "complete" without
    // "exec" or "results", so no set ran but the execution was still closed.
    executor->ClearCancel();
    EXPECT_FALSE(executor->HasExecutionContext());
    EXPECT_EQ("begin|execute 1|complete", m_journal.Text());
}

namespace {

// Registers every parameter and keeps what the executor said of it.
class RecordingManager : public Tavro::DSI::IParameterManager
{
public:
    // The setters only append to the text and do not call the base class. The text therefore also
    // fixes their order: type, kind, then nullable, which comes last and so adds no semicolon.
    class Described : public ScriptedSource
    {
    public:
        explicit Described(uint16_t in_number) : ScriptedSource(in_number, Tavro::DSI::DSI_PARAM_INPUT, SQL_CHAR) {}
        void SetSQLType(int16_t in_type) override { m_text += "type " + std::to_string(in_type) + ";"; }
        void SetParameterType(Tavro::DSI::DSIParameterType in_kind) override
        {
            m_text += "kind " + std::to_string(in_kind) + ";";
        }
        void SetNullable(Tavro::DSI::DSINullable in_nullable) override
        {
            m_text += "nullable " + std::to_string(in_nullable);
        }
        std::string m_text;
    };

    // The manager keeps ownership and lends the pointer. Each source is allocated separately, so
    // the pointer stays valid when the vector grows.
    IParameterSource* RegisterParameter(uint16_t in_number) override
    {
        m_sources.push_back(std::make_unique<Described>(in_number));
        return m_sources.back().get();
    }
    std::string Text() const
    {
        std::string text;
        for (const auto& source : m_sources)
        {
            text += (text.empty() ? "" : "|") + std::to_string(source->m_number) + ":" + source->m_text;
        }
        return text;
    }

    std::vector<std::unique_ptr<Described>> m_sources;
};

} // namespace

// Default parameters are neither registered nor counted, and the others keep their numbers: with 2
// skipped, 1 and 3 are described and the count is 2, not 3.
TEST_F(QueryExecutorTest, TheNonDefaultParametersAreDescribedAndCounted)
{
    auto executor = MakeExecutor();
    RecordingManager none;
    executor->PopulateParameters(&none);
    EXPECT_EQ("", none.Text());
    EXPECT_EQ(0, executor->GetNumParams());

    auto context = SharedContext();
    AEParameter text(1, false, context.Get());
    text.SetMetadata(BindingTesting::TypeOf(SQL_VARCHAR));
    // Gets no metadata, unlike the other two: it is a default parameter, so its type is not asked
    // for.
    AEParameter skipped(2, true, context.Get());
    AEParameter number(3, false, context.Get());
    number.SetMetadata(BindingTesting::TypeOf(SQL_INTEGER));
    for (AEParameter* parameter : {&text, &skipped, &number})
    {
        context->AddParameter(parameter);
    }
    // A second executor, made once the context holds its parameters.
    auto described = MakeExecutor();
    RecordingManager manager;
    described->PopulateParameters(&manager);
    EXPECT_EQ("1:type 12;kind 1;nullable 1|3:type 4;kind 1;nullable 1", manager.Text());
    EXPECT_EQ(2, described->GetNumParams());
}

// 65536 is one more than 16 bits can hold and would wrap to 0, so the count has to be checked in a
// wider type before it is narrowed.
TEST_F(QueryExecutorTest, MoreParametersThanSixteenBitsCountAreRefused)
{
    auto context = SharedContext();
    std::vector<std::unique_ptr<AEParameter>> parameters;
    // The builder numbers markers with 16 bits too; the count is what matters.
    for (uint32_t count = 0; count < 65536; ++count)
    {
        // The numbers run from 1 to 65534 and then repeat 1 and 2, so none wraps to 0. The
        // duplicates do no harm because the entries are counted, not the numbers.
        parameters.push_back(std::make_unique<AEParameter>(static_cast<uint16_t>(1 + count % 65534), false,
                                                           context.Get()));
        context->AddParameter(parameters.back().get());
    }
    ScriptedQueryExecutor executor(context, m_journal);
    const auto raised = Raised([&] { executor.PrepareResults(); });
    ASSERT_TRUE(raised);
    EXPECT_EQ("InvalidNumberParameters", raised->GetMessageKeyOrText().GetAsUTF8());
    EXPECT_EQ("65536", FerrowTest::Parameters(*raised));
    // Asking for the count raises as well, rather than returning a wrapped number.
    EXPECT_TRUE(Raised([&] { executor.GetNumParams(); }));
}

TEST_F(QueryExecutorTest, TheMaterializerIsTheEnginesOwnOverTheExecutorsContext)
{
    auto executor = MakeExecutor();
    AutoPtr<Tavro::SQLEngine::ETMaterializer> materializer = executor->CreateMaterializer();
    // The cast gives null for another type, so this checks the concrete class behind the
    // interface.
    EXPECT_NE(nullptr, dynamic_cast<Tavro::SQLEngine::ETTavroMaterializer*>(materializer.Get()));
}
