/*
 * Turns an error kind into its diagnostic state and message key, using the kind as a direct index
 * into s_errorTable. Checks at compile time keep table and enumeration aligned, so Initialize
 * needs no search.
 */
#include "SQLEngine/SESqlError.h"

#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

using namespace Support;

namespace {

constexpr bool IsTableInStepWithTheEnumeration()
{
    for (int32_t i = 0; i < SE_ERR_COUNT; ++i)
    {
        // A record inserted without its enumerator shifts the later ones: record 5 would then
        // carry kind 4, and the build stops.
        if ((SESqlError::s_errorTable[i].m_sqlErrType != i) ||
            (DIAG_INVALID == SESqlError::s_errorTable[i].m_diagState))
        {
            return false;
        }
    }
    return true;
}

static_assert(IsTableInStepWithTheEnumeration(), "record i of the engine's error table must describe kind i");
// Adding or removing an error means changing this number too.
static_assert(162 == SE_ERR_COUNT, "the engine's catalogue has 162 errors");

} // namespace

// Row and column stay -1 when no position is given.
SESqlError::SESqlError(SESqlErrorType in_sqlErrType) : m_diagState(DIAG_INVALID), m_rowNumber(-1), m_columnNumber(-1)
{
    Initialize(in_sqlErrType);
}

SESqlError::SESqlError(SESqlErrorType in_sqlErrType, int64_t in_rowNumber, int32_t in_columnNumber)
    : m_diagState(DIAG_INVALID), m_rowNumber(in_rowNumber), m_columnNumber(in_columnNumber)
{
    Initialize(in_sqlErrType);
}

void SESqlError::Initialize(SESqlErrorType in_sqlErrType)
{
    // The range is checked before the kind serves as an index.
    TAVRO_ASSERT(in_sqlErrType >= SE_ERR_MIN);
    TAVRO_ASSERT(in_sqlErrType <= SE_ERR_MAX);
    const ErrorRecord& rec = s_errorTable[in_sqlErrType];
    TAVRO_ASSERT(rec.m_sqlErrType == in_sqlErrType);
    m_diagState = rec.m_diagState;
    m_msgKey = tavro_wstring(rec.m_msgKey);
    TAVRO_ASSERT(DIAG_INVALID != m_diagState);
}

} // namespace SQLEngine
} // namespace Tavro
