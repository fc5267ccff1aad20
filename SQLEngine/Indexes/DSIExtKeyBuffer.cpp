/*
 * Supplies the buffers that hold one key value of an index column, chosen by the column's SQL
 * type. Fixed-size types get a buffer typed on their C++ value, found through tables indexed by
 * value kind. Other types get a variable-length buffer, which either owns a copy of the bytes or
 * merely points at the caller's. A null data pointer stands for NULL, so an empty value must still
 * have an address.
 */
#include "SQLEngine/DSIExtKeyBuffer.h"

#include "SQLEngine/SESqlEngineException.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <cstring>

namespace Tavro {
namespace SQLEngine {

namespace Impl {

void ThrowShortKeySegment()
{
    SETHROW_INVALID_ARG();
}

} // namespace Impl

// Instantiates the fixed-length buffer for each listed type here, so that other source files can
// link to it.
#define DSIEXT_DEFINE_FIXED_KEY(T) template class DSIExtFixedLengthKeyBuffer<T>;
SE_FIXED_VALUE_TYPES(DSIEXT_DEFINE_FIXED_KEY)
#undef DSIEXT_DEFINE_FIXED_KEY

namespace {

using BufferMaker = Support::AutoPtr<DSIExtKeyBuffer> (*)();

template <typename T>
Support::AutoPtr<DSIExtKeyBuffer> MakeFixedBuffer()
{
    return Support::AutoPtr<DSIExtKeyBuffer>(new DSIExtFixedLengthKeyBuffer<T>());
}

// Indexed by SEValueKind.
#define DSIEXT_FIXED_KEY_MAKER(T) &MakeFixedBuffer<T>,
// All three tables expand the same type list, so one kind picks matching entries in each. The list
// must keep the order of SEValueKind, or a key would get a buffer of the wrong type.
const BufferMaker FIXED_BUFFER_MAKERS[] = {SE_FIXED_VALUE_TYPES(DSIEXT_FIXED_KEY_MAKER)};
#undef DSIEXT_FIXED_KEY_MAKER

// Indexed by SEValueKind, as the makers.
#define DSIEXT_FIXED_KEY_SIZE(T) static_cast<uint32_t>(sizeof(T)),
const uint32_t FIXED_KEY_SIZES[] = {SE_FIXED_VALUE_TYPES(DSIEXT_FIXED_KEY_SIZE)};
#undef DSIEXT_FIXED_KEY_SIZE
#define DSIEXT_FIXED_KEY_ALIGNMENT(T) static_cast<uint32_t>(alignof(T)),
const uint32_t FIXED_KEY_ALIGNMENTS[] = {SE_FIXED_VALUE_TYPES(DSIEXT_FIXED_KEY_ALIGNMENT)};
#undef DSIEXT_FIXED_KEY_ALIGNMENT

Support::AutoPtr<DSIExtKeyBuffer> MakeVariableBuffer(bool in_owning)
{
    if (in_owning)
    {
        return Support::AutoPtr<DSIExtKeyBuffer>(new DSIExtVarLengthKeyBuffer());
    }
    return Support::AutoPtr<DSIExtKeyBuffer>(new DSIExtAttachedKeyBuffer());
}

} // namespace

Support::AutoPtr<DSIExtKeyBuffer> DSIExtKeyBuffer::CreateBuffer(const Support::SqlTypeMetadata& in_type, bool in_owning)
{
    // A user data type skips the kind lookup and is kept as plain bytes, whatever its SQL type.
    if (0 != in_type.GetUserDataType())
    {
        return MakeVariableBuffer(in_owning);
    }
    SEValueKind kind = SE_VALUE_CHARACTER;
    if (!FindValueKind(in_type, kind))
    {
        TAVROTHROW(Support::SupportException(
            Support::SupportError(Support::QI_ERR_INVALID_SQL_TYPE),
            std::vector<Support::LocalizableString>{
                Support::LocalizableString(GetSqlTypeName(in_type.GetSqlType())),
                Support::LocalizableString(Support::NumberConverter::ConvertInt16ToWString(in_type.GetSqlType()))}));
    }
    // Kinds from SE_VALUE_FIXED_COUNT up have no entry in the maker table, so this test also keeps
    // the lookup below in bounds.
    if (kind >= SE_VALUE_FIXED_COUNT)
    {
        return MakeVariableBuffer(in_owning);
    }
    // in_owning has no effect on fixed-length keys.
    return FIXED_BUFFER_MAKERS[kind]();
}

// Returns true for just those types that CreateBuffer gives a fixed-length buffer, so the two
// tests must stay in step. On false the outputs are left untouched.
bool DSIExtKeyBuffer::GetFixedLayout(const Support::SqlTypeMetadata& in_type, uint32_t& out_size,
                                     uint32_t& out_alignment)
{
    SEValueKind kind = SE_VALUE_CHARACTER;
    if ((0 != in_type.GetUserDataType()) || !FindValueKind(in_type, kind) || (kind >= SE_VALUE_FIXED_COUNT))
    {
        return false;
    }
    out_size = FIXED_KEY_SIZES[kind];
    out_alignment = FIXED_KEY_ALIGNMENTS[kind];
    return true;
}

// Attached --------------------------------------------------------------------------------------------

Support::AutoPtr<DSIExtKeyBuffer> DSIExtAttachedKeyBuffer::Clone() const
{
    // The clone owns a copy of the bytes and so does not depend on the memory this buffer points
    // at.
    return Support::AutoPtr<DSIExtKeyBuffer>(new DSIExtVarLengthKeyBuffer(m_data, m_length));
}

void DSIExtAttachedKeyBuffer::SetValue(const DSIExtKeySegment& in_segment)
{
    // Only the address is kept, so the caller's bytes must stay in place while this buffer is in
    // use.
    m_data = in_segment.m_data;
    m_length = in_segment.IsNull() ? 0 : in_segment.m_length;
}

// Variable length -------------------------------------------------------------------------------------

DSIExtVarLengthKeyBuffer::DSIExtVarLengthKeyBuffer() : DSIExtKeyBuffer(true), m_capacity(0) {}

DSIExtVarLengthKeyBuffer::DSIExtVarLengthKeyBuffer(const void* in_bytes, uint32_t in_length)
    : DSIExtKeyBuffer(true), m_capacity(0)
{
    SetValue(DSIExtKeySegment(in_bytes, in_length));
}

Support::AutoPtr<DSIExtKeyBuffer> DSIExtVarLengthKeyBuffer::Clone() const
{
    return Support::AutoPtr<DSIExtKeyBuffer>(new DSIExtVarLengthKeyBuffer(m_data, m_length));
}

void DSIExtVarLengthKeyBuffer::SetValue(const DSIExtKeySegment& in_segment)
{
    if (in_segment.IsNull())
    {
        // The storage and its capacity are kept, so a later value can reuse them.
        m_data = nullptr;
        m_length = 0;
        return;
    }
    // Storage grows but never shrinks: after a 10-byte value, a 4-byte one reuses it and a 12-byte
    // one allocates again.
    if (m_storage.IsNull() || (m_capacity < in_segment.m_length))
    {
        // At least one byte, so that an empty value is not taken for NULL.
        m_storage = Support::AutoArrayPtr<unsigned char>((0 == in_segment.m_length) ? 1 : in_segment.m_length);
        m_capacity = in_segment.m_length;
    }
    if (0 < in_segment.m_length)
    {
        std::memcpy(m_storage.Get(), in_segment.m_data, in_segment.m_length);
    }
    m_data = m_storage.Get();
    m_length = in_segment.m_length;
}

} // namespace SQLEngine
} // namespace Tavro
