/*
 * Translates ODBC 3.x SQLSTATEs to their 2.x forms and tells which states ODBC rather than ISO
 * 9075 defines. The string tables are cut into single states once, when GetInstance first runs,
 * and fill a map keyed by 3.x state and an array of flags indexed by DiagState. The static methods
 * then only read that shared instance. Translation and class origin go by the state's text, while
 * subclass origin and the ODBC-specific test go by the DiagState value.
 */
#include "ODBC/StateUtilities.h"

#include "Support/Tavro.h"

#include <string>

namespace Tavro {
namespace ODBC {

using Support::DiagState;
using Support::SQLState;

namespace {

constexpr size_t LEN = SQLState::LENGTH;

// The 3.x to 2.x translation as it is, quirks included (HYT01 gives S1T01,
// 22007 and HY024 give S1000): each group is a run of five-character states.
constexpr char MAPPED_TO_SELF[] = "0100001002010040100601S0001S0101S0201S0301S0401S05"
                                  "0700107006080010800208003080040800708S012100021S01"
                                  "21S02220012200322005220082201222026230002400025000"
                                  "2800034000370003C0004000170100S1002S1094S1108S1T00"
                                  "IM007IM008IM009";
// Class HY becomes S1 with the same last three characters.
constexpr char HY_TO_S1[] = "HY000HY001HY003HY004HY008HY009HY010HY011HY012HY015"
                            "HY090HY091HY092HY093HY095HY096HY097HY098HY099HY100"
                            "HY101HY103HY104HY105HY106HY107HY109HY110HY111HYC00"
                            "HYT00HYT01";
constexpr char MAPPED_TO_S1000[] = "0700207S01220022200722015220192202525S0125S0225S03"
                                   "3D0003F0004000344000HY007HY013HY014HY016HY017HY018"
                                   "HY019HY020HY021HY024";
constexpr char MAPPED_TO_01000[] = "01001010030100701S0601S0701S0801S09";
// Pairs: the 3.x state, then its 2.x state.
constexpr char SINGLE_ENTRIES[] = "070052400007009S10022201822005420003700042S01S0001"
                                  "42S02S000242S11S001142S12S001242S21S002142S22S0022";
// The states ODBC rather than ISO 9075 defines.
constexpr char ODBC_SPECIFIC[] = "01S0001S0101S0201S0601S0707S0108S0121S0121S0225S01"
                                 "25S0225S0342S0142S0242S1142S1242S2142S22HY095HY097"
                                 "HY098HY099HY100HY101HY105HY107HY109HY110HY111HYT00"
                                 "HYT01IM007IM008";

// sizeof includes the closing null character, which is taken off before dividing: seven states of
// five characters take 36 bytes, and (36 - 1) / 5 is 7. For pairs the width is 2 * LEN.
constexpr size_t Count(size_t in_size, size_t in_width)
{
    return (in_size - 1) / in_width;
}

// A dropped or extra character would shift the states after it, so the length must divide evenly
// and give the expected count. Adding a state means changing the count here and, for the tables
// that fill the map, the total in the constructor.
static_assert(0 == (sizeof(MAPPED_TO_SELF) - 1) % LEN && 43 == Count(sizeof(MAPPED_TO_SELF), LEN), "43 states");
static_assert(0 == (sizeof(HY_TO_S1) - 1) % LEN && 32 == Count(sizeof(HY_TO_S1), LEN), "32 states");
static_assert(0 == (sizeof(MAPPED_TO_S1000) - 1) % LEN && 24 == Count(sizeof(MAPPED_TO_S1000), LEN), "24 states");
static_assert(0 == (sizeof(MAPPED_TO_01000) - 1) % LEN && 7 == Count(sizeof(MAPPED_TO_01000), LEN), "7 states");
static_assert(0 == (sizeof(SINGLE_ENTRIES) - 1) % (2 * LEN) && 10 == Count(sizeof(SINGLE_ENTRIES), 2 * LEN),
              "10 pairs");
static_assert(0 == (sizeof(ODBC_SPECIFIC) - 1) % LEN && 33 == Count(sizeof(ODBC_SPECIFIC), LEN), "33 states");

// Functions rather than objects, so that they exist when the first
// diagnostic is posted whatever the order of static construction.
const SQLState& DEFAULT_WARNING_SQLSTATE()
{
    static const SQLState state("01000");
    return state;
}

const SQLState& DEFAULT_ERROR_SQLSTATE()
{
    static const SQLState state("S1000");
    return state;
}

const std::string& ODBC_3_ORIGIN()
{
    static const std::string origin("ODBC 3.0");
    return origin;
}

const std::string& ISO_9075_ORIGIN()
{
    static const std::string origin("ISO 9075");
    return origin;
}

// in_index counts states, not characters: index 2 of MAPPED_TO_SELF starts at character 10 and
// gives 01004. The slice is copied because the table has no null after each state.
SQLState StateAt(const char* in_states, size_t in_index)
{
    return SQLState(std::string(in_states + in_index * LEN, LEN).c_str());
}

bool IsClass(const SQLState& in_state, char in_first, char in_second)
{
    return (in_first == in_state.c_str()[0]) && (in_second == in_state.c_str()[1]);
}

} // namespace

StateUtilities::StateUtilities() : m_isODBCSpecific{}
{
    // A null in_target maps each state to itself.
    const auto addAll = [this](const char* in_states, size_t in_count, const SQLState* in_target) {
        for (size_t i = 0; i < in_count; ++i)
        {
            const SQLState from = StateAt(in_states, i);
            m_odbc3xTo2xStates.emplace(from, (nullptr == in_target) ? from : *in_target);
        }
    };
    addAll(MAPPED_TO_SELF, Count(sizeof(MAPPED_TO_SELF), LEN), nullptr);
    addAll(MAPPED_TO_S1000, Count(sizeof(MAPPED_TO_S1000), LEN), &DEFAULT_ERROR_SQLSTATE());
    addAll(MAPPED_TO_01000, Count(sizeof(MAPPED_TO_01000), LEN), &DEFAULT_WARNING_SQLSTATE());
    for (size_t i = 0; i < Count(sizeof(HY_TO_S1), LEN); ++i)
    {
        const std::string from(HY_TO_S1 + i * LEN, LEN);
        // HY010 becomes S1010, and HYT00 becomes S1T00.
        m_odbc3xTo2xStates.emplace(SQLState(from.c_str()), SQLState(("S1" + from.substr(2)).c_str()));
    }
    for (size_t i = 0; i < Count(sizeof(SINGLE_ENTRIES), 2 * LEN); ++i)
    {
        // Even positions are keys and odd ones values: the first pair maps 07005 to 24000.
        m_odbc3xTo2xStates.emplace(StateAt(SINGLE_ENTRIES, 2 * i), StateAt(SINGLE_ENTRIES, 2 * i + 1));
    }
    // The sum is 43 + 24 + 7 + 32 + 10. emplace keeps the first entry for a key, so a state listed
    // twice would leave the map smaller and fail this check.
    TAVRO_ASSERT(116 == m_odbc3xTo2xStates.size());

    for (size_t i = 0; i < Count(sizeof(ODBC_SPECIFIC), LEN); ++i)
    {
        const SQLState specific = StateAt(ODBC_SPECIFIC, i);
        bool found = false;
        for (int32_t state = 0; state < Support::DIAG_STATE_COUNT && !found; ++state)
        {
            // The flags are indexed by DiagState, so each text is matched against the enumerators
            // in turn. A text with no enumerator fails the assertion below.
            if (SQLState(static_cast<DiagState>(state)) == specific)
            {
                m_isODBCSpecific[static_cast<size_t>(state)] = true;
                found = true;
            }
        }
        TAVRO_ASSERT(found);
    }
}

const StateUtilities& StateUtilities::GetInstance()
{
    // Built on first use: static objects of other files may post diagnostics
    // before this file's statics would have been constructed.
    static const StateUtilities s_instance;
    return s_instance;
}

SQLState StateUtilities::GetODBC3xState(const DiagState& in_diagState)
{
    return SQLState(in_diagState);
}

// A state without an entry falls back by class, 01 to 01000 and the rest to S1000. Convert only
// once: HY010 gives S1010, which is no key, so a second pass would give S1000.
SQLState StateUtilities::ConvertODBC3xTo2xState(const SQLState& in_state)
{
    const StateUtilities& instance = GetInstance();
    const auto found = instance.m_odbc3xTo2xStates.find(in_state);
    if (instance.m_odbc3xTo2xStates.end() != found)
    {
        return found->second;
    }
    return IsClass(in_state, '0', '1') ? DEFAULT_WARNING_SQLSTATE() : DEFAULT_ERROR_SQLSTATE();
}

const std::string& StateUtilities::GetClassOrigin(const SQLState& in_state)
{
    return IsClass(in_state, 'I', 'M') ? ODBC_3_ORIGIN() : ISO_9075_ORIGIN();
}

// The two origins of a state can differ: 01S02 has class origin ISO 9075 but subclass origin ODBC
// 3.0.
const std::string& StateUtilities::GetSubclassOrigin(const DiagState& in_diagState)
{
    return IsStateODBCSpecific(in_diagState) ? ODBC_3_ORIGIN() : ISO_9075_ORIGIN();
}

bool StateUtilities::IsStateODBCSpecific(const DiagState& in_diagState)
{
    // The value becomes an array index, so one outside the enumeration is answered here as not
    // ODBC-specific.
    if ((in_diagState < 0) || (in_diagState >= Support::DIAG_STATE_COUNT))
    {
        return false;
    }
    return GetInstance().m_isODBCSpecific[static_cast<size_t>(in_diagState)];
}

} // namespace ODBC
} // namespace Tavro
