/*
 * Keeps one status per application row and derives from them the counts an execution reports. The
 * data store numbers sets from 1 without the ignored rows, so ParameterSets turns each number into
 * a row index before the own array is touched. SetStatus looks the change up in TRANSITIONS,
 * adjusts the two counters, then writes the own array and, where mirroring is on, the
 * application's. The counters answer AnySucceeded and AnyFailed, while the highest row set answers
 * GetParamsProcessed. Statuses are read from the own array, not from the application's.
 */
#include "ODBC/ParameterSetStatusSet.h"

#include "DSI/CallbackException.h"
#include "DSI/ODBCSemantics.h"
#include "ODBC/AppDescriptor.h"
#include "ODBC/Driver.h"
#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/ParameterSets.h"
#include "ODBC/Statement.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/Tavro.h"

#include <sqlext.h>

#include <algorithm>

namespace Tavro {
namespace ODBC {

namespace {

// The status-array value of each DSIParamSetStatus, in enumeration order.
constexpr uint16_t STATUS_VALUES[] = {SQL_PARAM_SUCCESS, SQL_PARAM_SUCCESS_WITH_INFO, SQL_PARAM_UNUSED,
                                      SQL_PARAM_DIAG_UNAVAILABLE, SQL_PARAM_ERROR};
constexpr size_t STATUS_COUNT = sizeof(STATUS_VALUES) / sizeof(STATUS_VALUES[0]);

// What reporting a status does to an entry: its new value (KEEP: unchanged)
// and the changes to the unused and successful counters. A set in error
// stays in error, and success with information is never lowered to success.
constexpr int KEEP = -1;
struct Transition
{
    int m_next;
    int8_t m_unused;
    int8_t m_successful;
};

struct TransitionRow
{
    uint16_t m_old;
    Transition m_to[STATUS_COUNT]; // by DSIParamSetStatus
};

// The numbers are those of the SQL_PARAM constants: 0 success, 1 diagnostics unavailable, 5 error,
// 6 success with information, 7 unused. Success, information and unavailable diagnostics all count
// as successful, so moves among them change neither counter. A set going from unused to error
// gives {5, -1, 0}: one fewer unused, none more successful, which is how AnyFailed notices it.
constexpr TransitionRow TRANSITIONS[] = {
    //                          SUCCESS           WITH_INFO         UNUSED            DIAG_UNAVAILABLE   ERROR
    {SQL_PARAM_SUCCESS, {{KEEP, 0, 0}, {6, 0, 0}, {7, +1, -1}, {1, 0, 0}, {5, 0, -1}}},
    {SQL_PARAM_DIAG_UNAVAILABLE, {{0, 0, 0}, {6, 0, 0}, {7, +1, -1}, {KEEP, 0, 0}, {5, 0, -1}}},
    {SQL_PARAM_ERROR, {{KEEP, 0, 0}, {KEEP, 0, 0}, {KEEP, 0, 0}, {KEEP, 0, 0}, {KEEP, 0, 0}}},
    {SQL_PARAM_SUCCESS_WITH_INFO, {{KEEP, 0, 0}, {KEEP, 0, 0}, {7, +1, -1}, {1, 0, 0}, {5, 0, -1}}},
    {SQL_PARAM_UNUSED, {{0, -1, +1}, {6, -1, +1}, {KEEP, 0, 0}, {1, -1, +1}, {5, -1, 0}}},
};

const TransitionRow& RowOf(uint16_t in_old)
{
    for (const TransitionRow& row : TRANSITIONS)
    {
        if (row.m_old == in_old)
        {
            return row;
        }
    }
    // Only this class writes the own array.
    Support::tavro_abort(__func__, __FILE__, __LINE__, "Should never happen.");
}

void Adjust(uint64_t& io_counter, int8_t in_change, const char* in_name)
{
    if (in_change < 0)
    {
        if (0 == io_counter)
        {
            Support::tavro_abort(__func__, __FILE__, __LINE__, "%s", in_name);
        }
        --io_counter;
    }
    else if (in_change > 0)
    {
        ++io_counter;
    }
}

[[noreturn]] void ThrowInvalidStatus()
{
    TAVROTHROW(DSI::CallbackException(Support::ODBC_ERROR, Support::tavro_wstring(L"InvalidExecStatusCode")));
}

uint16_t* ApplicationArrayOf(const ImplParamDescriptor& in_ipd)
{
    return static_cast<uint16_t*>(in_ipd.GetHeader().GetArrayStatusPtr());
}

} // namespace

ParameterSetStatusSet::ParameterSetStatusSet(Statement& in_statement, DSI::IQueryExecutor& in_executor,
                                             const ParameterSets& in_sets)
    : ParameterSetStatusSet(ArrayToMirror(in_statement, in_executor, in_sets), in_sets)
{
    // A driver that keeps the statuses itself has the application's array.
    m_mirrorsToApplication = (nullptr != m_applicationArray) || (nullptr == ApplicationArrayOf(*in_statement.GetIPD()));
}

// Up to one row is held in m_singleStatus, more in m_manyStatuses, and m_ownArray hides the
// difference. It is initialised from m_manyStatuses and so must be declared after it. The array
// covers ignored rows too, but m_numUnusedSets starts at the sets that run: with 5 rows and 2
// ignored there are 5 entries and a count of 3.
ParameterSetStatusSet::ParameterSetStatusSet(uint16_t* in_applicationArray, const ParameterSets& in_sets)
    : m_paramSets(in_sets),
      m_singleStatus(static_cast<uint16_t>(SQL_PARAM_UNUSED)),
      m_manyStatuses((1 < in_sets.GetTotalNumParameterSets()) ? static_cast<size_t>(in_sets.GetTotalNumParameterSets())
                                                              : 0,
                     static_cast<uint16_t>(SQL_PARAM_UNUSED)),
      m_ownArray(m_manyStatuses.empty() ? &m_singleStatus : m_manyStatuses.data()),
      m_ownCount(static_cast<size_t>(in_sets.GetTotalNumParameterSets())),
      m_applicationArray(nullptr),
      m_mirrorsToApplication(true),
      m_highestSetSet(0),
      m_numSuccessfulSets(0),
      m_numUnusedSets(in_sets.GetNumParameterSets())
{
    AdoptApplicationArray(in_applicationArray);
}

// Runs before the object's members exist, as an argument of the delegated constructor, so it may
// not use them. Null means there is nothing to mirror to: either the application gave no array or
// the driver agreed to keep the statuses in it.
uint16_t* ParameterSetStatusSet::ArrayToMirror(Statement& in_statement, DSI::IQueryExecutor& in_executor,
                                               const ParameterSets& in_sets)
{
    uint16_t* application = ApplicationArrayOf(*in_statement.GetIPD());
    if (nullptr == application)
    {
        return nullptr;
    }
    uint16_t* operations = static_cast<uint16_t*>(in_statement.GetAPD()->GetHeader().GetArrayStatusPtr());
    DSI::ODBCSemantics* semantics = Driver::GetDriver()->GetSemantics();
    const bool driverKeepsThem =
        (nullptr != semantics) &&
        semantics->HandleParameterSetStatuses(in_executor, application, operations, in_sets.GetTotalNumParameterSets());
    return driverKeepsThem ? nullptr : application;
}

ParameterSetStatusSet::~ParameterSetStatusSet() = default;

DSI::DSIParamSetStatus ParameterSetStatusSet::GetStatus(uint64_t in_statusIndex)
{
    if ((0 == in_statusIndex) || (in_statusIndex > m_paramSets.GetNumParameterSets()))
    {
        ThrowInvalidStatus();
    }
    const uint16_t value = m_ownArray[static_cast<size_t>(m_paramSets.GetApplicationRowIndex(in_statusIndex))];
    for (size_t status = 0; status < STATUS_COUNT; ++status)
    {
        if (STATUS_VALUES[status] == value)
        {
            return static_cast<DSI::DSIParamSetStatus>(status);
        }
    }
    ThrowInvalidStatus();
}

void ParameterSetStatusSet::SetStatus(uint64_t in_statusIndex, DSI::DSIParamSetStatus in_status)
{
    // Both come from the data store: refused, never trusted as indexes.
    const auto status = static_cast<uint32_t>(in_status);
    // As an unsigned number a negative status is too large as well, so one comparison covers both
    // ends.
    if ((status >= STATUS_COUNT) || (0 == in_statusIndex) || (in_statusIndex > m_paramSets.GetNumParameterSets()))
    {
        ThrowInvalidStatus();
    }
    const uint64_t rowIndex = m_paramSets.GetApplicationRowIndex(in_statusIndex);
    const uint16_t old = m_ownArray[static_cast<size_t>(rowIndex)];
    const Transition& change = RowOf(old).m_to[status];
    if (KEEP == change.m_next)
    {
        return;
    }
    Adjust(m_numUnusedSets, change.m_unused, "m_numUnusedSets");
    Adjust(m_numSuccessfulSets, change.m_successful, "m_numSuccessfulSets");
    TAVRO_ASSERT(m_numUnusedSets + m_numSuccessfulSets <= m_paramSets.GetNumParameterSets());
    const auto next = static_cast<uint16_t>(change.m_next);
    Write(rowIndex, next);
    if (SQL_PARAM_UNUSED == old)
    {
        m_highestSetSet = std::max(m_highestSetSet, rowIndex);
    }
    else if (SQL_PARAM_UNUSED == next)
    {
        LowerHighestSetSet(rowIndex);
    }
}

void ParameterSetStatusSet::Write(uint64_t in_rowIndex, uint16_t in_value)
{
    m_ownArray[static_cast<size_t>(in_rowIndex)] = in_value;
    if (m_mirrorsToApplication && (nullptr != m_applicationArray))
    {
        m_applicationArray[in_rowIndex] = in_value;
    }
}

// Only the withdrawal of the highest row moves the mark, which then falls to the nearest lower row
// still set. With rows 0 and 3 set, withdrawing row 3 passes over rows 2 and 1 and stops at 0.
void ParameterSetStatusSet::LowerHighestSetSet(uint64_t in_rowIndex)
{
    TAVRO_ASSERT(in_rowIndex <= m_highestSetSet);
    if ((in_rowIndex != m_highestSetSet) || (0 == in_rowIndex))
    {
        return;
    }
    uint64_t index = in_rowIndex;
    while (index > 0)
    {
        --index;
        if (SQL_PARAM_UNUSED != m_ownArray[static_cast<size_t>(index)])
        {
            m_highestSetSet = index;
            return;
        }
    }
    m_highestSetSet = 0;
}

uint64_t ParameterSetStatusSet::GetStatusSetCount() const
{
    return m_paramSets.GetNumParameterSets();
}

bool ParameterSetStatusSet::IsEmpty()
{
    return 0 == m_paramSets.GetNumParameterSets();
}

// A count of rows, not of sets. Take rows 0 to 3 executed and row 4 ignored, so lastRow is 3. If
// row 2 is the highest set, the answer is 3; if row 3 is set and in error, it is 4; if row 3 is
// set otherwise, it is 5. With no chunks there is no row to run and the total is returned.
uint64_t ParameterSetStatusSet::GetParamsProcessed() const
{
    const std::vector<ParameterSets::ParamSetChunk>& chunks = m_paramSets.GetChunks();
    if (chunks.empty())
    {
        return m_paramSets.GetTotalNumParameterSets();
    }
    const uint64_t lastRow = chunks.back().StartOffset + chunks.back().Length - 1;
    if (m_highestSetSet != lastRow)
    {
        return m_highestSetSet + 1;
    }
    if (SQL_PARAM_ERROR == m_ownArray[static_cast<size_t>(lastRow)])
    {
        return lastRow + 1;
    }
    // Ignored rows after the last one executed count as processed.
    return m_paramSets.GetTotalNumParameterSets();
}

bool ParameterSetStatusSet::AnySucceeded() const
{
    return 0 != m_numSuccessfulSets;
}

// What is neither successful nor unused is in error. With 5 sets, 3 successful and 1 unused, 4 is
// below 5, so one failed.
bool ParameterSetStatusSet::AnyFailed() const
{
    return m_numSuccessfulSets + m_numUnusedSets < m_paramSets.GetNumParameterSets();
}

void ParameterSetStatusSet::UpdateStatusArrayPtr(ImplParamDescriptor& in_ipd)
{
    UpdateStatusArrayPtr(ApplicationArrayOf(in_ipd));
}

// Nothing happens while the driver keeps the statuses, or when the pointer is the one already in
// use. A null array stops the mirroring until another is given.
void ParameterSetStatusSet::UpdateStatusArrayPtr(uint16_t* in_applicationArray)
{
    if (!m_mirrorsToApplication || (in_applicationArray == m_applicationArray))
    {
        return;
    }
    AdoptApplicationArray(in_applicationArray);
}

// The array needs room for every application row, ignored ones included, since the whole own array
// is copied.
void ParameterSetStatusSet::AdoptApplicationArray(uint16_t* in_applicationArray)
{
    m_applicationArray = in_applicationArray;
    if (nullptr != m_applicationArray)
    {
        std::copy(m_ownArray, m_ownArray + m_ownCount, m_applicationArray);
    }
}

} // namespace ODBC
} // namespace Tavro
