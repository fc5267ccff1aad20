// The parameter sets of an execution whose application reads a status per
// set (a parameter status array): a set whose values the ODBC layer refuses
// while moving to it (a number out of range, a text cut short, a text that is
// no number ...) is marked in error with its own record, and the walk goes on
// with the next set, so that the other sets still reach the server.
#pragma once

#include "DSI/IParameterSetIter.h"

#include <cstdint>

namespace Tavro {
namespace DSI {
class IParameterSetStatusSet;
} // namespace DSI

namespace Support {
class IWarningListener;
} // namespace Support

namespace Drune {

class DruneRefusedSetSkipper : public DSI::IParameterSetIter
{
public:
    DruneRefusedSetSkipper(DSI::IParameterSetIter& in_sets, DSI::IParameterSetStatusSet& in_statuses,
                           Support::IWarningListener& in_listener);

    // Moves to the first accepted set: false when every set was refused.
    // The next Next() then stays on that set once, so that a caller walking
    // from the start sees it first.
    bool Start();

    // Moves to the next accepted set, passing over refused ones.
    bool Next() override;
    DSI::IParameterSet* GetParameterSet() override;
    uint64_t GetParameterSetIndex() override;
    // All sets, refused ones included: the caller sizes its work by it.
    uint64_t GetParameterSetCount() override;
    bool IsEmpty() override;

private:
    bool MoveToAccepted();

    DSI::IParameterSetIter& m_sets;
    DSI::IParameterSetStatusSet& m_statuses;
    Support::IWarningListener& m_listener;
    bool m_isStarted;
};

} // namespace Drune
} // namespace Tavro
