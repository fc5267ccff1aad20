/*
 * Gives SQL value holders their starting state, length 0 and not null, plus base behavior:
 * SetLength ignores its argument and AttachBuffer throws.
 */
#include "Support/TypedDataWrapper/SqlData.h"

#include "Support/Exceptions/InternalErrors.h"

namespace Tavro {
namespace Support {

SqlData::SqlData(SqlTypeMetadata* in_metadata)
    : m_metadata(in_metadata), m_length(0), m_convertedLength(0), m_isNull(false)
{
}

SqlData::~SqlData() = default;

void SqlData::SetLength(uint32_t) {}

void SqlData::AttachBuffer(unsigned char*, uint32_t)
{
    TAVROTHROW_INVALID_OPR(L"AttachBuffer");
}

} // namespace Support
} // namespace Tavro
