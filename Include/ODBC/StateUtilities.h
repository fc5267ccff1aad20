// What the ODBC layer knows about SQLSTATEs beyond the diagnostic states: the
// 2.x SQLSTATE an ODBC 2 application is shown for a 3.x one, the class and
// subclass origins of SQLGetDiagField, and which states ODBC (rather than
// ISO 9075) defines. Read-only tables; any thread may ask.
#pragma once

#include "Support/DiagState.h"
#include "Support/SQLState.h"

#include <array>
#include <cstring>
#include <map>
#include <string>

namespace Tavro {
namespace ODBC {

class StateUtilities
{
public:
    /// The SQLSTATE of the diagnostic state (3.x form).
    static Support::SQLState GetODBC3xState(const Support::DiagState& in_diagState);

    /// The 2.x form: the listed translation, else 01000 for class "01" and
    /// S1000 for every other state, 2.x states that are no keys included.
    static Support::SQLState ConvertODBC3xTo2xState(const Support::SQLState& in_state);

    /// "ODBC 3.0" for class "IM", else "ISO 9075".
    static const std::string& GetClassOrigin(const Support::SQLState& in_state);

    /// "ODBC 3.0" for the states ODBC defines, else "ISO 9075".
    static const std::string& GetSubclassOrigin(const Support::DiagState& in_diagState);

    /// False for values outside the enumeration.
    static bool IsStateODBCSpecific(const Support::DiagState& in_diagState);

private:
    struct StateLess
    {
        bool operator()(const Support::SQLState& in_left, const Support::SQLState& in_right) const
        {
            return std::memcmp(in_left.c_str(), in_right.c_str(), Support::SQLState::LENGTH) < 0;
        }
    };

    StateUtilities();

    static const StateUtilities& GetInstance();

    std::map<Support::SQLState, Support::SQLState, StateLess> m_odbc3xTo2xStates;
    std::array<bool, Support::DIAG_STATE_COUNT> m_isODBCSpecific;
};

} // namespace ODBC
} // namespace Tavro
