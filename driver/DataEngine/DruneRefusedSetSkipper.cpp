/*
 * Wraps a parameter set iterator so that a set whose move throws an ErrorException is reported and
 * passed over instead of ending the walk. Start moves to the first accepted set ahead of the
 * reader, and the following Next hands out that position without moving. The other accessors
 * forward to the wrapped iterator, so they describe the set it stands on.
 */
#include "driver/DataEngine/DruneRefusedSetSkipper.h"

#include "DSI/IParameterSetStatusSet.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/IWarningListener.h"
#include "Tools/trace.h"

namespace Tavro {
namespace Drune {

DruneRefusedSetSkipper::DruneRefusedSetSkipper(DSI::IParameterSetIter& in_sets,
                                               DSI::IParameterSetStatusSet& in_statuses,
                                               Support::IWarningListener& in_listener)
    : m_sets(in_sets), m_statuses(in_statuses), m_listener(in_listener), m_isStarted(false)
{
}

bool DruneRefusedSetSkipper::Start()
{
    m_isStarted = true;
    return MoveToAccepted();
}

bool DruneRefusedSetSkipper::Next()
{
    // Were this move not held back, the set Start found would be lost: if Start lands on set 3,
    // the first Next stays there and the second goes past it.
    if (m_isStarted)
    {
        m_isStarted = false;
        return true;
    }
    return MoveToAccepted();
}

bool DruneRefusedSetSkipper::MoveToAccepted()
{
    // Ends when the inner Next returns, true or false; an exception of another type leaves the
    // loop and reaches the caller.
    for (;;)
    {
        try
        {
            return m_sets.Next();
        }
        catch (Support::ErrorException& e)
        {
            // The ODBC layer stands on the refused set: its number is the
            // row of the record, and its next move goes past it.
            const uint64_t set = m_sets.GetParameterSetIndex();
            TAVRO_TRACE(2, "Parameter set %llu refused", static_cast<unsigned long long>(set));
            e.SetRowNumber(static_cast<int64_t>(set), false);
            m_listener.PostError(e);
            m_statuses.SetStatus(set, DSI::DSI_PARAMSET_ERROR);
        }
    }
}

DSI::IParameterSet* DruneRefusedSetSkipper::GetParameterSet()
{
    return m_sets.GetParameterSet();
}

uint64_t DruneRefusedSetSkipper::GetParameterSetIndex()
{
    return m_sets.GetParameterSetIndex();
}

uint64_t DruneRefusedSetSkipper::GetParameterSetCount()
{
    return m_sets.GetParameterSetCount();
}

bool DruneRefusedSetSkipper::IsEmpty()
{
    return m_sets.IsEmpty();
}

} // namespace Drune
} // namespace Tavro
