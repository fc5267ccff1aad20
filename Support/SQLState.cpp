#include "Support/SQLState.h"

#include "Support/NarrowStringUtilities.h"
#include "Support/Tavro.h"

#include <cstring>

namespace Tavro {
namespace Support {

namespace {

// The SQLSTATE of every DiagState, five characters each, indexed by the state.
constexpr char STATE_TABLE[] =
    "0100001001010020100301004010060100701S0001S0101S02"  // 0-9
    "01S0501S0601S0701S0801S090700107002070050700607009"  // 10-19
    "07S01080010800208003080040800708S012100021S0121S02"  // 20-29
    "22001220022200322007220082201222015220182201922025"  // 30-39
    "2202623000240002500025S0125S0225S0328000340003C000"  // 40-49
    "3D0003F0004000140002400034200042S0142S0242S1142S12"  // 50-59
    "42S2142S2244000HY000HY001HY003HY004HY007HY008HY009"  // 60-69
    "HY010HY011HY012HY013HY014HY015HY016HY017HY018HY019"  // 70-79
    "HY020HY021HY024HY090HY091HY092HY095HY096HY097HY098"  // 80-89
    "HY099HY100HY101HY103HY104HY105HY106HY107HY109HY110"  // 90-99
    "HY111HYC00HYT00HYT01IM007IM008IM009"; // 100-106

static_assert(sizeof(STATE_TABLE) == DIAG_STATE_COUNT * SQLState::LENGTH + 1,
              "one five-character SQLSTATE per diagnostic state");

} // namespace

SQLState::SQLState()
{
    Clear();
}

SQLState::SQLState(DiagState in_diagState)
{
    TAVRO_ASSERT(((FIRST_WARNING <= in_diagState) && (LAST_WARNING >= in_diagState)) ||
                 ((FIRST_ERROR <= in_diagState) && (LAST_ERROR >= in_diagState)));
    CopyPadded(STATE_TABLE + in_diagState * LENGTH, LENGTH);
}

SQLState::SQLState(const char* in_sqlState)
{
    TAVRO_ASSERT(in_sqlState);
    // Stop at the terminator: a short state from a server must not make us
    // read past its end.
    CopyPadded(in_sqlState, strnlen(in_sqlState, LENGTH));
}

SQLState SQLState::FromString(std::string in_sqlState)
{
    LTrim(in_sqlState);
    RTrim(in_sqlState);
    SQLState state;
    state.CopyPadded(in_sqlState.data(), in_sqlState.size() < LENGTH ? in_sqlState.size() : LENGTH);
    return state;
}

char SQLState::operator[](size_t in_index) const
{
    TAVRO_ASSERT(IsSet());
    TAVRO_ASSERT(in_index < 5);
    return m_sqlState[in_index];
}

bool SQLState::IsSet() const
{
    for (int i = 0; i < LENGTH; ++i)
    {
        if (m_sqlState[i])
        {
            return true;
        }
    }
    return false;
}

void SQLState::Clear()
{
    memset(m_sqlState, 0, sizeof(m_sqlState));
}

bool SQLState::operator==(const SQLState& in_other) const
{
    return 0 == memcmp(m_sqlState, in_other.m_sqlState, LENGTH);
}

void SQLState::CopyPadded(const char* in_text, size_t in_length)
{
    memset(m_sqlState, '0', LENGTH);
    memcpy(m_sqlState, in_text, in_length);
    m_sqlState[LENGTH] = '\0';
}

} // namespace Support
} // namespace Tavro
