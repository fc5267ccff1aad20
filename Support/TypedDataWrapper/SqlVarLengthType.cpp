#include "Support/TypedDataWrapper/SqlVarLengthType.h"

#include "Support/Exceptions/InternalErrors.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Tavro {
namespace Support {
namespace {

// The first buffer of an owned holder is never larger than this, whatever the
// declared length: most values are far shorter than their column.
constexpr uint64_t INITIAL_CAPACITY_LIMIT = 256;

// Up to this length a buffer grows by doubling; beyond it, to the length.
constexpr uint64_t DOUBLING_LIMIT = 65535;

uint64_t GrownCapacity(uint64_t in_capacity, uint64_t in_length)
{
    if (in_length > DOUBLING_LIMIT)
    {
        return in_length;
    }
    uint64_t capacity = (in_capacity == 0) ? 1 : in_capacity;
    while (capacity < in_length)
    {
        capacity *= 2;
    }
    return capacity;
}

} // namespace

SqlDataTrivalGetBufferBase::SqlDataTrivalGetBufferBase(SqlTypeMetadata* in_metadata)
    : SqlData(in_metadata), m_buffer(nullptr)
{
}

SqlVarLengthOwnedType::SqlVarLengthOwnedType(SqlTypeMetadata* in_metadata)
    : SqlDataTrivalGetBufferBase(in_metadata), m_capacity(0)
{
    TAVRO_ASSERT(TDW_BUFFER_OWNED == in_metadata->GetBufferOwnership());
    const uint64_t declared = in_metadata->GetLengthOrIntervalPrecision();
    m_capacity = (declared < INITIAL_CAPACITY_LIMIT) ? declared : INITIAL_CAPACITY_LIMIT;
    m_storage.reset(new unsigned char[m_capacity]);
    StoreBuffer(m_storage.get());
}

void SqlVarLengthOwnedType::SetLength(uint32_t in_length)
{
    if (m_capacity < in_length)
    {
        // Allocate before replacing, so that a failure leaves the old buffer
        // and length in place.
        const uint64_t capacity = GrownCapacity(m_capacity, in_length);
        std::unique_ptr<unsigned char[]> storage(new unsigned char[capacity]);
        m_storage = std::move(storage);
        m_capacity = capacity;
        StoreBuffer(m_storage.get());
    }
    StoreLength(in_length);
}

SqlVarLengthAttachedType::SqlVarLengthAttachedType(SqlTypeMetadata* in_metadata)
    : SqlDataTrivalGetBufferBase(in_metadata)
{
    TAVRO_ASSERT(TDW_BUFFER_ATTACHED == in_metadata->GetBufferOwnership());
}

void SqlVarLengthAttachedType::SetLength(uint32_t)
{
    // A converter must never resize the buffer of the holder's caller.
    TAVROTHROW_INVALID_OPR(L"SetLength");
}

void SqlVarLengthAttachedType::AttachBuffer(unsigned char* in_buffer, uint32_t in_length)
{
    StoreBuffer(in_buffer);
    StoreLength(in_length);
}

} // namespace Support
} // namespace Tavro
