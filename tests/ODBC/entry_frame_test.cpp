// What every export shares before and around its work: the library-state
// gate with its messages on standard error, the exit handler that marks the
// library destroyed, the floating-point guard, the entrance and exit lines
// and the reporting of a failure as the handle's one record.
#include "ODBC/DiagManager.h"
#include "ODBC/Driver.h"
#include "ODBC/EntryReporting.h"
#include "ODBC/FPExceptionDisabler.h"
#include "ODBC/LibraryState.h"
#include "ODBC/ProfileLogger.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Tools/trace.h"

#include "fp_environment_testing.h"
#include "odbc_fixture.h"
#include "task_testing.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cfenv>
#include <csignal>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fpu_control.h>
#include <xmmintrin.h>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using FerrowTest::CallerEnvironment;
using FerrowTest::CountingMessageSource;
using FerrowTest::DiagnosedObject;
using FerrowTest::W;
using FerrowTest::WideBuffer;
using LibraryState::GateKind;

namespace {


// Stands in for the library's own handle lookup: EntryReportingTest enters its object here, and a
// test clears the map to make the handle unknown in the middle of a call.
std::map<void*, DiagnosedObject*> s_reportedObjects;

} // namespace

namespace Tavro {
namespace ODBC {

// Lets the EntryReporting templates work on DiagnosedObject. The specialization has to be declared
// before the first use that would instantiate ObjectHandles for this type, so it stands ahead of
// the tests.
template <>
struct ObjectHandles<DiagnosedObject>
{
    static DiagnosedObject* Map(void* in_handle)
    {
        // Uses find and not operator[], which would insert an entry for an unknown handle. Such a
        // handle gives null.
        auto found = s_reportedObjects.find(in_handle);
        return (s_reportedObjects.end() == found) ? nullptr : found->second;
    }

    static constexpr const char* INVALID_HANDLE_TEXT = "Invalid statement handle.";
};

} // namespace ODBC
} // namespace Tavro

namespace {

// What an export returns from the gate, and what it wrote to standard error.
struct GateOutcome
{
    bool m_passed;
    SQLRETURN m_result;
    std::string m_stderr;
    // What the call added to the trace file, when the trace is on.
    std::string m_traced;
};

// The trace file named in "HK7FZ" (level:path), read whole; "" without one.
std::string TraceText()
{
    // Only the part after the first colon is used as the path. A setting without a colon counts as
    // no trace, and a file that cannot be opened also reads as "".
    const char* setting = std::getenv("HK7FZ");
    const char* colon = (nullptr == setting) ? nullptr : std::strchr(setting, ':');
    if (nullptr == colon)
    {
        return std::string();
    }
    std::ostringstream text;
    text << std::ifstream(colon + 1).rdbuf();
    return text.str();
}

GateOutcome RunGate(GateKind in_kind, const char* in_function)
{
    // The result starts at 99 so that a gate which lets the call pass can be seen to leave it
    // alone; the rows that pass expect 99 back.
    GateOutcome outcome{false, 99, "", ""};
    const std::string tracedBefore = TraceText();
    testing::internal::CaptureStderr();
    outcome.m_passed = LibraryState::PassGate(in_kind, in_function, "CInterface/CInterface.cpp", 321, outcome.m_result);
    outcome.m_stderr = testing::internal::GetCapturedStderr();
    // The trace is compared by length: what lies beyond the old size is what the call added. This
    // needs a file that only grows, since substr throws when the start is past the end.
    outcome.m_traced = TraceText().substr(tracedBefore.size());
    return outcome;
}

class LibraryGateTest : public ::testing::Test
{
protected:
    // The state and the relaxed flag belong to the library and not to the fixture, so they would
    // otherwise outlive the test that set them.
    void TearDown() override
    {
        LibraryState::Set(LibraryState::NOT_INITIALIZED);
        LibraryState::SetRelaxedCleanup(false);
    }
};

TEST_F(LibraryGateTest, EachStateAndKindOfCallGetsItsLineAndCode)
{
    // Run again with the trace named in "HK7FZ": it must then be on.
    ASSERT_TRUE((nullptr == std::getenv("HK7FZ")) || tavro_trace_on());
    // Nothing goes to standard error, which is the application's: the line
    // goes to the trace, when it is on (the program runs again with it on).
    const std::string notYet = "SQLExecute:321\tDriver not yet initialized! CInterface.cpp\n";
    const std::string destroyed = "SQLExecute:321\tDriver already destroyed! CInterface.cpp\n";
    struct Case
    {
        LibraryState::State m_state;
        bool m_relaxed;
        GateKind m_kind;
        bool m_passes;
        SQLRETURN m_result;
        // An empty text means that no line with "Driver " after a tab may appear in the trace, not
        // that the trace must be empty.
        std::string m_traced;
    };
    // The order of the rows matters. The first ones need a library that has not been READY yet: an
    // ordinary call then gets SQL_ERROR. After the READY rows the same state, flag and kind give
    // SQL_INVALID_HANDLE, as the last rows expect, so a new row must go into the right part.
    const std::vector<Case> cases = {
        {LibraryState::NOT_INITIALIZED, false, GateKind::ORDINARY, false, SQL_ERROR, notYet},
        {LibraryState::NOT_INITIALIZED, false, GateKind::CLEANUP, false, SQL_ERROR, notYet},
        {LibraryState::NOT_INITIALIZED, true, GateKind::CLEANUP, false, SQL_SUCCESS, ""},
        {LibraryState::NOT_INITIALIZED, true, GateKind::ORDINARY, false, SQL_ERROR, notYet},
        {LibraryState::NOT_INITIALIZED, false, GateKind::ALLOCATE_ENVIRONMENT, true, 99, ""},
        {LibraryState::READY, false, GateKind::ORDINARY, true, 99, ""},
        {LibraryState::READY, true, GateKind::CLEANUP, true, 99, ""},
        {LibraryState::DESTROYED, false, GateKind::ORDINARY, false, SQL_ERROR, destroyed},
        {LibraryState::DESTROYED, true, GateKind::ORDINARY, false, SQL_ERROR, destroyed},
        {LibraryState::DESTROYED, false, GateKind::CLEANUP, false, SQL_ERROR, destroyed},
        {LibraryState::DESTROYED, true, GateKind::CLEANUP, false, SQL_SUCCESS, ""},
        {LibraryState::DESTROYED, false, GateKind::ALLOCATE_ENVIRONMENT, false, SQL_ERROR, destroyed},
        {LibraryState::DESTROYED, true, GateKind::ALLOCATE_ENVIRONMENT, false, SQL_ERROR, destroyed},
        // Not initialised again after it was ready: a handle went with the
        // last environment.
        {LibraryState::NOT_INITIALIZED, false, GateKind::ORDINARY, false, SQL_INVALID_HANDLE, notYet},
        {LibraryState::NOT_INITIALIZED, false, GateKind::CLEANUP, false, SQL_INVALID_HANDLE, notYet},
        {LibraryState::NOT_INITIALIZED, true, GateKind::CLEANUP, false, SQL_SUCCESS, ""},
        {LibraryState::NOT_INITIALIZED, false, GateKind::ALLOCATE_ENVIRONMENT, true, 99, ""},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        LibraryState::Set(c.m_state);
        LibraryState::SetRelaxedCleanup(c.m_relaxed);
        // A refusal must not reach the driver's log either, so the number of records is taken
        // before the call and compared after it.
        const size_t logged = FerrowTest::ODBCTestEnvironment::Log().Records().size();

        const GateOutcome outcome = RunGate(c.m_kind, "SQLExecute");

        EXPECT_EQ(c.m_passes, outcome.m_passed) << "case " << i;
        EXPECT_EQ(c.m_result, outcome.m_result) << "case " << i;
        EXPECT_EQ("", outcome.m_stderr) << "case " << i;
        if (tavro_trace_on())
        {
            // Lines buffered before the call may come with it.
            const bool isTraced = c.m_traced.empty()
                                      ? (std::string::npos == outcome.m_traced.find("\tDriver "))
                                      : (std::string::npos != outcome.m_traced.find(c.m_traced));
            EXPECT_TRUE(isTraced) << "case " << i << ": " << outcome.m_traced;
        }
        EXPECT_EQ(logged, FerrowTest::ODBCTestEnvironment::Log().Records().size()) << "case " << i;
    }
}

// The gate inside an export: the refusal is returned before anything else.
SQLRETURN GatedExport(int* io_reached)
{
    // The macro returns from the enclosing function by itself when the gate refuses, so the
    // counter below moves only for a call that got through. It must be used directly in the
    // export, as the trace line names the file where it is expanded.
    FERROW_LIBRARY_GATE(GateKind::ORDINARY, "SQLRowCount");
    ++*io_reached;
    return SQL_SUCCESS;
}

TEST_F(LibraryGateTest, ARefusedExportReturnsBeforeItsWorkAndNamesItsOwnFileAndLine)
{
    ASSERT_TRUE((nullptr == std::getenv("HK7FZ")) || tavro_trace_on());
    int reached = 0;
    const std::string tracedBefore = TraceText();
    testing::internal::CaptureStderr();
    EXPECT_EQ(SQL_ERROR, GatedExport(&reached));
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_EQ(0, reached);
    if (tavro_trace_on())
    {
        const std::string line = TraceText().substr(tracedBefore.size());
        EXPECT_NE(std::string::npos, line.find("SQLRowCount:")) << line;
        EXPECT_NE(std::string::npos, line.find("entry_frame_test.cpp")) << line;
    }

    LibraryState::Set(LibraryState::READY);
    EXPECT_EQ(SQL_SUCCESS, GatedExport(&reached));
    EXPECT_EQ(1, reached);
}

// Exit handlers run in reverse order of registration: a handler registered
// before the library's sees the state the library's left.
void PrintGateAtExit()
{
    // Starts as SQL_SUCCESS so that the "refused -1" the death test looks for can only come from
    // the gate having written SQL_ERROR.
    SQLRETURN result = SQL_SUCCESS;
    if (LibraryState::PassGate(GateKind::ORDINARY, "SQLExecute", "unit", 1, result))
    {
        std::fprintf(stderr, "library still ready\n");
        return;
    }
    const bool isDestroyed = (LibraryState::DESTROYED == LibraryState::Get());
    std::fprintf(stderr, "refused %d, %s\n", result, isDestroyed ? "destroyed" : "?");
}

TEST(LibraryExitDeathTest, TheExitHandlerMarksTheLibraryDestroyed)
{
    // The statement runs in a child process, so neither the exit nor the state it leaves touches
    // the other tests. The printing handler is registered first and so runs last: the library's
    // handler has set DESTROYED by then, and the pattern, anchored at both ends, allows no other
    // output.
    EXPECT_EXIT(
        {
            std::atexit(&PrintGateAtExit);
            LibraryState::Set(LibraryState::READY);
            LibraryState::RegisterMarkDriverDestroyedOnce();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^refused -1, destroyed\n$");
}

TEST(LibraryExitDeathTest, TheExitHandlerIsRegisteredOncePerLoad)
{
    // A second registration would run before the printing handler.
    EXPECT_EXIT(
        {
            LibraryState::RegisterMarkDriverDestroyedOnce();
            std::atexit(&PrintGateAtExit);
            LibraryState::Set(LibraryState::READY);
            LibraryState::RegisterMarkDriverDestroyedOnce();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "library still ready");
}

double Divide(double in_numerator, double in_denominator)
{
    // Volatile keeps the division at run time. A compiler that worked out 1.0 / 0.0 in advance
    // would raise no flag and spring no trap, and the test would show nothing.
    volatile double denominator = in_denominator;
    return in_numerator / denominator;
}

TEST(FPExceptionDisablerTest, TrapsAreOffDuringTheCallAndTheCallersStateComesBack)
{
    // Flags are cleared before the traps go on, because on the x87 unit a flag still pending from
    // earlier work can fire as soon as its trap is enabled.
    std::feclearexcept(FE_ALL_EXCEPT);
    // feenableexcept returns the traps that were on before, so the 0 also confirms that the test
    // starts with none.
    ASSERT_EQ(0, feenableexcept(FE_DIVBYZERO | FE_INVALID));
    std::feraiseexcept(FE_INEXACT);
    std::fesetround(FE_UPWARD);

    double quotient = 0.0;
    {
        FPExceptionDisabler guard;
        // With the caller's division trap still on, this would end the program with SIGFPE. Under
        // the guard it gives infinity and sets the flag.
        quotient = Divide(1.0, 0.0);
        EXPECT_EQ(0, fegetexcept());
        EXPECT_NE(0, std::fetestexcept(FE_DIVBYZERO));
    }

    // The state is copied into locals and the normal environment put back before anything is
    // checked, so that the test framework does not run with traps on and rounding upward.
    const int enabled = fegetexcept();
    const int divisionRaised = std::fetestexcept(FE_DIVBYZERO);
    const int inexactKept = std::fetestexcept(FE_INEXACT);
    const int rounding = std::fegetround();
    fedisableexcept(FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetround(FE_TONEAREST);

    EXPECT_TRUE(std::isinf(quotient));
    EXPECT_EQ(FE_DIVBYZERO | FE_INVALID, enabled);
    // The flag raised under the guard must not leak out, while the inexact flag, which the caller
    // had raised before, must still be there.
    EXPECT_EQ(0, divisionRaised);
    EXPECT_NE(0, inexactKept);
    EXPECT_EQ(FE_UPWARD, rounding);
}

// MXCSR's flush-to-zero and denormals-are-zero bits.
constexpr unsigned int FLUSH_AND_DENORMALS_TO_ZERO = 0x8040u;

// What a call may do to the environment: a different rounding, flags of its
// own, a trap turned on, flush-to-zero and denormals-are-zero, single
// precision on the x87 unit.
void ChangeEverything()
{
    std::fesetround(FE_DOWNWARD);
    std::feraiseexcept(FE_OVERFLOW);
    feenableexcept(FE_UNDERFLOW);
    _mm_setcsr(_mm_getcsr() | FLUSH_AND_DENORMALS_TO_ZERO);
    fpu_control_t control = 0;
    _FPU_GETCW(control);
    // Clearing both precision bits selects single precision: a control word of 0x037f becomes
    // 0x007f.
    control = static_cast<fpu_control_t>(control & ~_FPU_EXTENDED);
    _FPU_SETCW(control);
}

// A change of one unit alone: the guard looks at each unit its own way on
// the way out.
void ChangeTheSseUnitOnly()
{
    constexpr unsigned int OVERFLOW_FLAG = 0x0008u;
    constexpr unsigned int ROUND_DOWN = 0x2000u;
    // MXCSR is written directly because fesetround would change the x87 control word too, and this
    // case is about a change that the x87 unit does not show.
    _mm_setcsr(_mm_getcsr() | FLUSH_AND_DENORMALS_TO_ZERO | OVERFLOW_FLAG | ROUND_DOWN);
}

void ChangeTheX87UnitOnly()
{
    fpu_control_t control = 0;
    _FPU_GETCW(control);
    control = static_cast<fpu_control_t>(control & ~_FPU_EXTENDED);
    _FPU_SETCW(control);
    // A division by zero on the x87 unit raises its flag and not MXCSR's.
    volatile long double zero = 0.0L;
    // On x86-64 Linux long double is computed by the x87 unit, and the volatile operands keep the
    // division from being folded away or dropped.
    volatile long double quotient = 1.0L / zero;
    static_cast<void>(quotient);
}

enum Change
{
    NOTHING,
    EVERYTHING,
    SSE_ONLY,
    X87_ONLY
};

// Call this only with traps off, as inside the guard: X87_ONLY really divides by zero and would
// raise SIGFPE under a caller that traps it.
void Make(Change in_change)
{
    switch (in_change)
    {
    case NOTHING:
        break;
    case EVERYTHING:
        ChangeEverything();
        break;
    case SSE_ONLY:
        ChangeTheSseUnitOnly();
        break;
    case X87_ONLY:
        ChangeTheX87UnitOnly();
        break;
    }
}

TEST(FPExceptionDisablerTest, TheCallersEnvironmentComesBackWhateverTheCallChanged)
{
    struct Case
    {
        const char* m_name;
        // The caller's traps: none (the usual case) or some.
        int m_callerTraps;
        Change m_change;
    };
    const Case cases[] = {
        {"traps off, call changes nothing", 0, NOTHING},
        {"traps off, call changes everything", 0, EVERYTHING},
        {"traps off, call changes the SSE unit only", 0, SSE_ONLY},
        {"traps off, call changes the x87 unit only", 0, X87_ONLY},
        {"traps on, call changes nothing", FE_DIVBYZERO | FE_INVALID, NOTHING},
        {"traps on, call changes everything", FE_DIVBYZERO | FE_INVALID, EVERYTHING},
        {"traps on, call changes the SSE unit only", FE_DIVBYZERO | FE_INVALID, SSE_ONLY},
        {"traps on, call changes the x87 unit only", FE_DIVBYZERO | FE_INVALID, X87_ONLY},
    };
    // Taken before the first row, as the known state that each row returns to.
    const CallerEnvironment plain = CallerEnvironment::Read();
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.m_name);
        std::feclearexcept(FE_ALL_EXCEPT);
        feenableexcept(test.m_callerTraps);
        std::feraiseexcept(FE_INEXACT);
        std::fesetround(FE_UPWARD);
        // Read after the traps, the flag and the rounding are set, so it is exactly what the guard
        // finds and has to bring back.
        const CallerEnvironment caller = CallerEnvironment::Read();

        CallerEnvironment during{};
        {
            FPExceptionDisabler guard;
            Make(test.m_change);
            // Read while the guard still lives; a line later its destructor has already undone the
            // change.
            during = CallerEnvironment::Read();
        }
        const CallerEnvironment after = CallerEnvironment::Read();
        fedisableexcept(FE_ALL_EXCEPT);
        std::feclearexcept(FE_ALL_EXCEPT);
        std::fesetround(FE_TONEAREST);
        // The fe functions above do not reset flush-to-zero, denormals-are-zero or the x87
        // precision. Both registers are written back whole so that a guard that failed to restore
        // them cannot spoil the next row.
        _mm_setcsr(plain.m_sseControlAndStatus);
        _FPU_SETCW(plain.m_x87Control);

        // The change took hold while the call ran.
        const bool sseChanged = (EVERYTHING == test.m_change) || (SSE_ONLY == test.m_change);
        const bool x87Changed = (EVERYTHING == test.m_change) || (X87_ONLY == test.m_change);
        // Compared with the full mask, so both bits have to be on to count as changed. The
        // expectation works both ways: a row that leaves the SSE unit alone must not show them.
        EXPECT_EQ(sseChanged,
                  FLUSH_AND_DENORMALS_TO_ZERO == (during.m_sseControlAndStatus & FLUSH_AND_DENORMALS_TO_ZERO));
        EXPECT_EQ(x87Changed, 0 == (during.m_x87Control & _FPU_EXTENDED));
        if (EVERYTHING == test.m_change)
        {
            EXPECT_EQ(FE_DOWNWARD, during.m_rounding);
        }
        if (X87_ONLY == test.m_change)
        {
            // Shows that the x87 division did raise its flag; without this the later check that
            // only FE_INEXACT is left would prove little for this row.
            EXPECT_NE(0, during.m_flags & FE_DIVBYZERO);
        }
        EXPECT_TRUE(after == caller);
        // The comparison above covers the environment as one; the single fields follow so that a
        // failure tells which unit or setting differs.
        EXPECT_EQ(caller.m_x87Control, after.m_x87Control);
        EXPECT_EQ(caller.m_sseControlAndStatus, after.m_sseControlAndStatus);
        EXPECT_EQ(FE_INEXACT, after.m_flags);
        EXPECT_EQ(test.m_callerTraps, after.m_traps);
        EXPECT_EQ(FE_UPWARD, after.m_rounding);
    }
}

// The driver for as long as it lives, as an application's first environment
// makes it: the entry layer's lines go to the driver's log.
class DriverHold
{
public:
    DriverHold() { Driver::GetDriver(); }
    // The AutoPtr that TakeDriver returns is not kept, so the driver is deleted at the end of this
    // statement. Copying is ruled out below because a second destructor would take the driver
    // again.
    ~DriverHold() { Driver::TakeDriver(); }

    DriverHold(const DriverHold&) = delete;
    DriverHold& operator=(const DriverHold&) = delete;
};

size_t CountLines(size_t in_from, const std::string& in_operation, const std::string& in_where,
                  const std::string& in_text)
{
    const auto& records = FerrowTest::ODBCTestEnvironment::Log().Records();
    size_t count = 0;
    for (size_t i = in_from; i < records.size(); ++i)
    {
        // The match counts as 0 or 1. An empty in_text accepts any text, and in_where has the form
        // "namespace|class|function", with the namespace empty for "|CInterface|SQLRowCount".
        count += (records[i].operation == in_operation && records[i].where == in_where &&
                  (in_text.empty() || records[i].text == in_text));
    }
    return count;
}

TEST(ProfileLoggerTest, TheCallIsBracketedByItsEntranceAndExitLinesAtTraceLevel)
{
    DriverHold driver;
    FerrowTest::FakeLogger& log = FerrowTest::ODBCTestEnvironment::Log();
    const size_t from = log.Records().size();
    {
        ProfileLogger profile("SQLRowCount");
        EXPECT_EQ(&log, profile.GetLog());
        EXPECT_EQ(1u, CountLines(from, "LogFunctionEntrance", "|CInterface|SQLRowCount", ""));
        // No exit line yet: it is written by the destructor, so the same count becomes 1 once the
        // block has ended.
        EXPECT_EQ(0u, CountLines(from, "LogTrace", "|CInterface|SQLRowCount", "----- exit -----"));
    }
    EXPECT_EQ(1u, CountLines(from, "LogTrace", "|CInterface|SQLRowCount", "----- exit -----"));

    // One level below trace both lines must be missing. The log is shared by the tests of the
    // program, so the level is set back to LOG_TRACE before the check.
    log.SetLogLevel(LOG_DEBUG);
    const size_t quiet = log.Records().size();
    {
        ProfileLogger profile("SQLRowCount");
    }
    log.SetLogLevel(LOG_TRACE);
    EXPECT_EQ(quiet, log.Records().size());
}

TEST(ProfileLoggerTest, ALogThatThrowsNeverReachesTheCaller)
{
    DriverHold driver;
    FerrowTest::FakeLogger& log = FerrowTest::ODBCTestEnvironment::Log();
    log.ThrowOnGetLevel(true);
    // The object is created and destroyed inside the braces, so both the entrance and the exit
    // meet the throwing log. An exception leaving the destructor would end the program instead of
    // reaching the macro.
    EXPECT_NO_THROW({ ProfileLogger profile("SQLRowCount"); });
    // Switched off before the DriverHold goes, and because other tests use the same log.
    log.ThrowOnGetLevel(false);
}

class EntryReportingTest : public ::testing::Test
{
protected:
    void SetUp() override { s_reportedObjects[Handle()] = &m_object; }
    void TearDown() override { s_reportedObjects.clear(); }

    // Just a key for the map that is not null; the tests never read through it.
    void* Handle() { return reinterpret_cast<void*>(static_cast<uintptr_t>(17)); }

    // Reports what the work throws, after a warning posted earlier in the call.
    template <class TThrow>
    SQLRETURN ReportThrown(TThrow in_throw, TaskReporting::OutOfMemoryReport in_outOfMemory)
    {
        // The warning makes the outcome visible: it is gone when a failure has been reported on
        // the object, and still there when the handle could not be mapped.
        m_object.GetDiagManager().PostWarning(DIAG_GENERAL_WARNING, ODBC_ERROR, W("GenWarn"), -1, -1);
        try
        {
            in_throw();
        }
        catch (...)
        {
            // Has to be called inside the catch block, since the exception is not passed along but
            // picked up as the one being handled.
            return EntryReporting::ReportCurrentException<DiagnosedObject>(Handle(), "SQLRowCount", in_outOfMemory);
        }
        return SQL_SUCCESS;
    }

    // Reporting writes to the driver's log.
    DriverHold m_driver;
    DiagnosedObject m_object;
};

TEST_F(EntryReportingTest, AFailureBecomesTheHandlesOnlyRecord)
{
    using OOM = TaskReporting::OutOfMemoryReport;
    struct Case
    {
        std::function<void()> m_throw;
        OOM m_outOfMemory;
        std::string m_record;
    };
    // The last two rows throw the same std::bad_alloc; the argument alone decides between HY001
    // and the general HY000 that carries the exception's what() text.
    const std::vector<Case> cases = {
        {[] { throw ErrorException(DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, ODBC_ERROR, W("BadSyntax")); },
         OOM::GENERAL_ERROR, "42000 [en-US] BadSyntax"},
        {[] { throw std::runtime_error("x"); }, OOM::GENERAL_ERROR, "HY000 [en-US] GenErr1: x"},
        {[] { throw std::bad_alloc(); }, OOM::MEM_ALLOC_ERR, "HY001 [en-US] MemAllocErr"},
        {[] { throw std::bad_alloc(); }, OOM::GENERAL_ERROR, "HY000 [en-US] GenErr1: std::bad_alloc"},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const size_t from = FerrowTest::ODBCTestEnvironment::Log().Records().size();

        EXPECT_EQ(SQL_ERROR, ReportThrown(cases[i].m_throw, cases[i].m_outOfMemory)) << "case " << i;

        // The object is the same for all rows, so a count of 1 also shows that the record of the
        // row before has been replaced, along with the new warning.
        ASSERT_EQ(1, m_object.RecordCount()) << "case " << i;
        EXPECT_EQ(cases[i].m_record, m_object.Record(1)) << "case " << i;
        EXPECT_EQ(1u, CountLines(from, "LogErrorException", "|CInterface|SQLRowCount", "")) << "case " << i;
    }
}

TEST_F(EntryReportingTest, AHandleThatNoLongerMapsKeepsOnlyTheLogLine)
{
    const size_t from = FerrowTest::ODBCTestEnvironment::Log().Records().size();
    // Cleared before the call, so the warning is still posted straight on the object, but the
    // reporting finds nothing under the handle. The caller gets SQL_ERROR all the same.
    s_reportedObjects.clear();
    EXPECT_EQ(SQL_ERROR, ReportThrown([] { throw std::runtime_error("x"); },
                                      TaskReporting::OutOfMemoryReport::GENERAL_ERROR));
    EXPECT_EQ(1u, CountLines(from, "LogErrorException", "|CInterface|SQLRowCount", ""));
    EXPECT_EQ(1, m_object.RecordCount());
    EXPECT_EQ("01000 [en-US] GenWarn", m_object.Record(1));
}

TEST_F(EntryReportingTest, AnUnknownHandleIsOneLogLineAndNoRecord)
{
    const size_t from = FerrowTest::ODBCTestEnvironment::Log().Records().size();
    EXPECT_EQ(SQL_INVALID_HANDLE,
              EntryReporting::RefuseInvalidHandle<DiagnosedObject>(&FerrowTest::ODBCTestEnvironment::Log(),
                                                                  "SQLRowCount"));
    // The text comes from INVALID_HANDLE_TEXT of the specialization above. The call is given no
    // handle, only the log and the function's name, so it has no object to put a record on.
    EXPECT_EQ(1u, CountLines(from, "LogError", "|CInterface|SQLRowCount", "Invalid statement handle."));
    EXPECT_EQ(0, m_object.RecordCount());
}

} // namespace
