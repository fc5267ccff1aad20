#include "SQLEngine/DSIExtColumnCondition.h"

#include "SQLEngine/SESqlEngineException.h"

#include <cstring>

namespace Tavro {
namespace SQLEngine {

namespace Impl {

namespace {

// A copy of a size known at compile time for the common widths, so that it
// is a move of a register rather than a call.
void CopyFixedValue(unsigned char* out_slot, const void* in_value, uint32_t in_size)
{
    switch (in_size)
    {
    case 1:
        std::memcpy(out_slot, in_value, 1);
        break;
    case 2:
        std::memcpy(out_slot, in_value, 2);
        break;
    case 4:
        std::memcpy(out_slot, in_value, 4);
        break;
    case 8:
        std::memcpy(out_slot, in_value, 8);
        break;
    default:
        std::memcpy(out_slot, in_value, in_size);
        break;
    }
}

bool NeedsNewBuffer(const DSIExtKeyBuffer* in_buffer, bool in_copy)
{
    return (nullptr == in_buffer) || (in_copy && !in_buffer->IsOwning());
}

} // namespace

void PrepareKeyBuffer(Support::AutoPtr<DSIExtKeyBuffer>& io_buffer, const Support::SqlTypeMetadata& in_type,
                      bool in_copy)
{
    if (NeedsNewBuffer(io_buffer.Get(), in_copy))
    {
        io_buffer = DSIExtKeyBuffer::CreateBuffer(in_type, in_copy);
    }
}

DSIExtKeyBuffer& PrepareKeyBuffer(Support::AutoVector<DSIExtKeyBuffer>& io_buffers, size_t in_position,
                                  const Support::SqlTypeMetadata& in_type, bool in_copy)
{
    if (NeedsNewBuffer(io_buffers[in_position], in_copy))
    {
        io_buffers.Reset(in_position, DSIExtKeyBuffer::CreateBuffer(in_type, in_copy).Detach());
    }
    return *io_buffers[in_position];
}

} // namespace Impl

// Base --------------------------------------------------------------------------------------------------

DSIExtColumnCondition::DSIExtColumnCondition(DSIExtColumnConditionType in_type) : m_conditionType(in_type)
{
    if (DSIEXT_COND_INVALID == in_type)
    {
        SETHROW_INVALID_ARG();
    }
}

const DSIExtColumnInSetCondition& DSIExtColumnCondition::GetAsColumnInSet() const
{
    SETHROW_INVALID_OPR("GetAsColumnInSet");
}

DSIExtColumnInSetCondition& DSIExtColumnCondition::GetAsColumnInSet()
{
    SETHROW_INVALID_OPR("GetAsColumnInSet");
}

const DSIExtColumnPrefixCondition& DSIExtColumnCondition::GetAsColumnPrefix() const
{
    SETHROW_INVALID_OPR("GetAsColumnPrefix");
}

DSIExtColumnPrefixCondition& DSIExtColumnCondition::GetAsColumnPrefix()
{
    SETHROW_INVALID_OPR("GetAsColumnPrefix");
}

const DSIExtColumnRangeCondition& DSIExtColumnCondition::GetAsColumnRange() const
{
    SETHROW_INVALID_OPR("GetAsColumnRange");
}

DSIExtColumnRangeCondition& DSIExtColumnCondition::GetAsColumnRange()
{
    SETHROW_INVALID_OPR("GetAsColumnRange");
}

// Simple ------------------------------------------------------------------------------------------------

DSIExtSimpleColumnCondition::DSIExtSimpleColumnCondition(DSIExtColumnConditionType in_type)
    : DSIExtColumnCondition(in_type)
{
}

Support::AutoPtr<DSIExtColumnCondition> DSIExtSimpleColumnCondition::Clone() const
{
    return Support::AutoPtr<DSIExtColumnCondition>(new DSIExtSimpleColumnCondition(GetConditionType()));
}

// In set ------------------------------------------------------------------------------------------------

DSIExtColumnInSetCondition::DSIExtColumnInSetCondition(const Support::SqlTypeMetadata& in_type)
    : DSIExtColumnCondition(DSIEXT_COND_IN_SET), m_type(&in_type), m_fixedSize(0), m_fixedStride(0)
{
    uint32_t alignment = 1;
    if (DSIExtKeyBuffer::GetFixedLayout(in_type, m_fixedSize, alignment))
    {
        m_fixedStride = ((m_fixedSize + alignment - 1) / alignment) * alignment;
    }
}

void DSIExtColumnInSetCondition::SetKeyData(const std::vector<DSIExtKeySegment>& in_values, bool in_copy)
{
    if (in_values.empty())
    {
        SETHROW_INVALID_ARG();
    }
    if (0 != m_fixedSize)
    {
        return SetFixedKeyData(in_values);
    }
    if (in_values.size() < m_buffers.size())
    {
        m_buffers.DeleteResize(in_values.size(), nullptr);
    }
    while (m_buffers.size() < in_values.size())
    {
        m_buffers.DeleteResize(m_buffers.size() + 1, nullptr);
    }
    m_segments.clear();
    for (size_t position = 0; position < in_values.size(); ++position)
    {
        const DSIExtKeySegment& value = in_values[position];
        if (value.IsNull())
        {
            SETHROW_INVALID_ARG();
        }
        DSIExtKeyBuffer& buffer = Impl::PrepareKeyBuffer(m_buffers, position, *m_type, in_copy);
        buffer.SetValue(value);
        m_segments.push_back(buffer.GetSegment());
    }
}

void DSIExtColumnInSetCondition::SetFixedKeyData(const std::vector<DSIExtKeySegment>& in_values)
{
    // Refused as a buffer of the type refuses, before anything is replaced.
    for (const DSIExtKeySegment& value : in_values)
    {
        if (value.IsNull())
        {
            SETHROW_INVALID_ARG();
        }
        if (value.m_length < m_fixedSize)
        {
            Impl::ThrowShortKeySegment();
        }
    }
    const size_t bytes = in_values.size() * m_fixedStride;
    m_fixedValues.resize((bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
    unsigned char* slot = reinterpret_cast<unsigned char*>(m_fixedValues.data());
    m_segments.clear();
    m_segments.reserve(in_values.size());
    for (const DSIExtKeySegment& value : in_values)
    {
        Impl::CopyFixedValue(slot, value.m_data, m_fixedSize);
        m_segments.emplace_back(slot, m_fixedSize);
        slot += m_fixedStride;
    }
}

Support::AutoPtr<DSIExtColumnCondition> DSIExtColumnInSetCondition::Clone() const
{
    Support::AutoPtr<DSIExtColumnInSetCondition> clone(new DSIExtColumnInSetCondition(*m_type));
    if (!m_segments.empty())
    {
        clone->SetKeyData(m_segments, true);
    }
    return Support::AutoPtr<DSIExtColumnCondition>(clone.Detach());
}

// Prefix ------------------------------------------------------------------------------------------------

DSIExtColumnPrefixCondition::DSIExtColumnPrefixCondition(const Support::tavro_wstring& in_prefix)
    : DSIExtColumnCondition(DSIEXT_COND_PREFIX), m_prefix(in_prefix)
{
    if (m_prefix.IsEmpty())
    {
        SETHROW_INVALID_ARG();
    }
}

Support::AutoPtr<DSIExtColumnCondition> DSIExtColumnPrefixCondition::Clone() const
{
    return Support::AutoPtr<DSIExtColumnCondition>(new DSIExtColumnPrefixCondition(m_prefix));
}

// Range -------------------------------------------------------------------------------------------------

DSIExtColumnRangeCondition::DSIExtColumnRangeCondition(const Support::SqlTypeMetadata& in_type,
                                                       DSIExtRangeEndpointType in_minimumType,
                                                       DSIExtRangeEndpointType in_maximumType)
    : DSIExtColumnCondition(DSIEXT_COND_RANGE),
      m_type(&in_type),
      m_minimumType(in_minimumType),
      m_maximumType(in_maximumType)
{
    if ((DSIEXT_ENDPOINT_OPEN == in_minimumType) && (DSIEXT_ENDPOINT_OPEN == in_maximumType))
    {
        SETHROW_INVALID_ARG();
    }
    if (DSIEXT_ENDPOINT_OPEN != in_minimumType)
    {
        m_minimumValue = DSIExtKeyBuffer::CreateBuffer(in_type, false);
    }
    if (DSIEXT_ENDPOINT_OPEN != in_maximumType)
    {
        m_maximumValue = DSIExtKeyBuffer::CreateBuffer(in_type, false);
    }
}

DSIExtColumnRangeCondition::DSIExtColumnRangeCondition(const DSIExtColumnRangeCondition& in_other)
    : DSIExtColumnCondition(in_other),
      m_type(in_other.m_type),
      m_minimumType(in_other.m_minimumType),
      m_maximumType(in_other.m_maximumType),
      m_minimumValue(CloneEndpoint(in_other.m_minimumType, in_other.m_minimumValue)),
      m_maximumValue(CloneEndpoint(in_other.m_maximumType, in_other.m_maximumValue))
{
}

Support::AutoPtr<DSIExtKeyBuffer>
DSIExtColumnRangeCondition::CloneEndpoint(DSIExtRangeEndpointType in_type,
                                          const Support::AutoPtr<DSIExtKeyBuffer>& in_buffer) const
{
    if ((DSIEXT_ENDPOINT_OPEN == in_type) || in_buffer.IsNull())
    {
        return Support::AutoPtr<DSIExtKeyBuffer>();
    }
    return in_buffer->Clone();
}

DSIExtKeySegment DSIExtColumnRangeCondition::SegmentOf(const Support::AutoPtr<DSIExtKeyBuffer>& in_buffer)
{
    return in_buffer.IsNull() ? DSIExtKeySegment() : in_buffer->GetSegment();
}

void DSIExtColumnRangeCondition::SetEndpoint(DSIExtRangeEndpointType in_type,
                                             Support::AutoPtr<DSIExtKeyBuffer>& io_buffer,
                                             const DSIExtKeySegment& in_value, bool in_copy, const char* in_function)
{
    if (DSIEXT_ENDPOINT_OPEN == in_type)
    {
        SETHROW_INVALID_OPR(in_function);
    }
    Impl::PrepareKeyBuffer(io_buffer, *m_type, in_copy);
    io_buffer->SetValue(in_value);
}

void DSIExtColumnRangeCondition::SetMinimumSegment(const DSIExtKeySegment& in_value, bool in_copy)
{
    SetEndpoint(m_minimumType, m_minimumValue, in_value, in_copy, "SetMinimumSegment");
}

void DSIExtColumnRangeCondition::SetMaximumSegment(const DSIExtKeySegment& in_value, bool in_copy)
{
    SetEndpoint(m_maximumType, m_maximumValue, in_value, in_copy, "SetMaximumSegment");
}

void DSIExtColumnRangeCondition::SetMinimumType(DSIExtRangeEndpointType in_type)
{
    if ((DSIEXT_ENDPOINT_OPEN == in_type) && (DSIEXT_ENDPOINT_OPEN == m_maximumType))
    {
        SETHROW_INVALID_ARG();
    }
    m_minimumType = in_type;
}

void DSIExtColumnRangeCondition::SetMaximumType(DSIExtRangeEndpointType in_type)
{
    if ((DSIEXT_ENDPOINT_OPEN == in_type) && (DSIEXT_ENDPOINT_OPEN == m_minimumType))
    {
        SETHROW_INVALID_ARG();
    }
    m_maximumType = in_type;
}

Support::AutoPtr<DSIExtColumnCondition> DSIExtColumnRangeCondition::Clone() const
{
    return Support::AutoPtr<DSIExtColumnCondition>(new DSIExtColumnRangeCondition(*this));
}

} // namespace SQLEngine
} // namespace Tavro
