#include "driver/SQLizer/SQLizerStateManager.h"

namespace Tavro {
namespace SQLizer {

void SQLizerStateManager::Initialize()
{
    m_states.clear();
    m_states.push_back(SQLIZER_STATE_SCOPE_START);
}

void SQLizerStateManager::EnterState(SQLizerState in_state)
{
    m_states.push_back(in_state);
}

void SQLizerStateManager::LeaveCurrentState()
{
    if (!m_states.empty())
    {
        m_states.pop_back();
    }
}

SQLizerState SQLizerStateManager::GetCurrentState() const
{
    return m_states.empty() ? SQLIZER_STATE_SCOPE_START : m_states.back();
}

} // namespace SQLizer
} // namespace Tavro
