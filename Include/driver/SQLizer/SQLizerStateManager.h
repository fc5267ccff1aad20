// The stack of generation states: the clause being written is on top, and
// the decisions whether a node is written in full, by its correlation name
// or followed by an alias read it.
#pragma once

#include "driver/SQLizer/SQLizerState.h"

#include <vector>

namespace Tavro {
namespace SQLizer {

class SQLizerStateManager
{
public:
    SQLizerStateManager() = default;
    SQLizerStateManager(const SQLizerStateManager&) = delete;
    SQLizerStateManager& operator=(const SQLizerStateManager&) = delete;

    // Empties the stack and pushes SQLIZER_STATE_SCOPE_START, the bottom
    // entry of every generation.
    void Initialize();
    void EnterState(SQLizerState in_state);
    // An extra leave on an empty stack does nothing: a query scope without a
    // projection leaves two entries, and the pairing is not exact there.
    void LeaveCurrentState();
    // SQLIZER_STATE_SCOPE_START on an empty stack, as at the start of a scope.
    SQLizerState GetCurrentState() const;

private:
    std::vector<SQLizerState> m_states;
};

} // namespace SQLizer
} // namespace Tavro
