#include "SQLEngine/SESqlError.h"

#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

using namespace Support;

const SESqlError::ErrorRecord SESqlError::s_errorTable[SE_ERR_COUNT] = {
#define SE_SQL_ERROR_RECORD(type, state, key) {type, state, key},
    SE_SQL_ERROR_LIST(SE_SQL_ERROR_RECORD)
#undef SE_SQL_ERROR_RECORD
};

namespace {

constexpr bool IsTableInStepWithTheEnumeration()
{
    // Expanded from the same list as the table: every record must name its
    // own position.
    constexpr int32_t types[] = {
#define SE_SQL_ERROR_TYPE(type, state, key) type,
        SE_SQL_ERROR_LIST(SE_SQL_ERROR_TYPE)
#undef SE_SQL_ERROR_TYPE
    };
    for (int32_t i = 0; i < SE_ERR_COUNT; ++i)
    {
        if (types[i] != i)
        {
            return false;
        }
    }
    return sizeof(types) / sizeof(types[0]) == static_cast<size_t>(SE_ERR_COUNT);
}

static_assert(IsTableInStepWithTheEnumeration(), "record i of the engine's error table must describe kind i");
static_assert(158 == SE_ERR_MAX, "the engine's catalogue has 159 errors");

} // namespace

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
