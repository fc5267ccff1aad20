#pragma once

#include "SQLEngine/DSIExtKeyBuffer.h"
#include "SQLEngine/DSIExtKeySegment.h"
#include "Support/AutoPtr.h"
#include "Support/tavro_wstring.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tavro {
namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

// The kinds of condition on the key column after a seek's equality values.
enum DSIExtColumnConditionType : int32_t
{
    DSIEXT_COND_NOT_NULL = 1,
    DSIEXT_COND_RANGE = 2,
    DSIEXT_COND_IN_SET = 4,
    DSIEXT_COND_PREFIX = 8,
    // Refused by every condition.
    DSIEXT_COND_INVALID = 64
};

enum DSIExtRangeEndpointType : int32_t
{
    DSIEXT_ENDPOINT_INCLUSIVE = 0,
    DSIEXT_ENDPOINT_EXCLUSIVE = 1,
    // No bound on that side.
    DSIEXT_ENDPOINT_OPEN = 2
};

class DSIExtColumnInSetCondition;
class DSIExtColumnPrefixCondition;
class DSIExtColumnRangeCondition;

// A condition on one key column that is more than an equality.
class DSIExtColumnCondition
{
public:
    virtual ~DSIExtColumnCondition() = default;

    DSIExtColumnConditionType GetConditionType() const { return m_conditionType; }

    // The condition as its kind; the invalid-operation error for another kind.
    virtual const DSIExtColumnInSetCondition& GetAsColumnInSet() const;
    virtual DSIExtColumnInSetCondition& GetAsColumnInSet();
    virtual const DSIExtColumnPrefixCondition& GetAsColumnPrefix() const;
    virtual DSIExtColumnPrefixCondition& GetAsColumnPrefix();
    virtual const DSIExtColumnRangeCondition& GetAsColumnRange() const;
    virtual DSIExtColumnRangeCondition& GetAsColumnRange();

    virtual Support::AutoPtr<DSIExtColumnCondition> Clone() const = 0;

protected:
    // The refused type raises the invalid-argument error.
    explicit DSIExtColumnCondition(DSIExtColumnConditionType in_type);
    DSIExtColumnCondition(const DSIExtColumnCondition&) = default;
    DSIExtColumnCondition& operator=(const DSIExtColumnCondition&) = delete;

private:
    const DSIExtColumnConditionType m_conditionType;
};

// A condition without data (the key column is not NULL).
class DSIExtSimpleColumnCondition : public DSIExtColumnCondition
{
public:
    explicit DSIExtSimpleColumnCondition(DSIExtColumnConditionType in_type);

    Support::AutoPtr<DSIExtColumnCondition> Clone() const override;
};

// The key column equals one of a list of values.
class DSIExtColumnInSetCondition : public DSIExtColumnCondition
{
public:
    explicit DSIExtColumnInSetCondition(const Support::SqlTypeMetadata& in_type);

    const DSIExtColumnInSetCondition& GetAsColumnInSet() const override { return *this; }
    DSIExtColumnInSetCondition& GetAsColumnInSet() override { return *this; }

    // Replaces the values; none, or a NULL among them, raises the
    // invalid-argument error. With in_copy false variable-length values
    // refer to the caller's bytes.
    void SetKeyData(const std::vector<DSIExtKeySegment>& in_values, bool in_copy);

    const std::vector<DSIExtKeySegment>& GetKeySegments() const { return m_segments; }

    // Owns copies of all values.
    Support::AutoPtr<DSIExtColumnCondition> Clone() const override;

private:
    // Fixed-length values copied side by side, each at its type's alignment.
    void SetFixedKeyData(const std::vector<DSIExtKeySegment>& in_values);

    const Support::SqlTypeMetadata* m_type;
    Support::AutoVector<DSIExtKeyBuffer> m_buffers;
    std::vector<DSIExtKeySegment> m_segments;
    // A type of fixed-length values keeps them all in one block instead of
    // a buffer each (0: the type has none).
    uint32_t m_fixedSize;
    uint32_t m_fixedStride;
    std::vector<std::max_align_t> m_fixedValues;
};

// The key column, a character column, starts with the prefix.
class DSIExtColumnPrefixCondition : public DSIExtColumnCondition
{
public:
    // An empty prefix raises the invalid-argument error.
    explicit DSIExtColumnPrefixCondition(const Support::tavro_wstring& in_prefix);

    const DSIExtColumnPrefixCondition& GetAsColumnPrefix() const override { return *this; }
    DSIExtColumnPrefixCondition& GetAsColumnPrefix() override { return *this; }

    const Support::tavro_wstring& GetPrefix() const { return m_prefix; }

    Support::AutoPtr<DSIExtColumnCondition> Clone() const override;

private:
    const Support::tavro_wstring m_prefix;
};

// The key column lies between two bounds, either of which may be open. An
// endpoint that is bounded at construction has a value buffer; an open one
// has none until it is made bounded and given a value.
class DSIExtColumnRangeCondition : public DSIExtColumnCondition
{
public:
    // Both ends open raises the invalid-argument error.
    DSIExtColumnRangeCondition(const Support::SqlTypeMetadata& in_type, DSIExtRangeEndpointType in_minimumType,
                               DSIExtRangeEndpointType in_maximumType);
    // Each bounded endpoint gets a clone of the source's buffer.
    DSIExtColumnRangeCondition(const DSIExtColumnRangeCondition& in_other);

    const DSIExtColumnRangeCondition& GetAsColumnRange() const override { return *this; }
    DSIExtColumnRangeCondition& GetAsColumnRange() override { return *this; }

    // On an open endpoint the invalid-operation error. A bounded endpoint
    // without a buffer (it was open at construction) gets one now.
    void SetMinimumSegment(const DSIExtKeySegment& in_value, bool in_copy);
    void SetMaximumSegment(const DSIExtKeySegment& in_value, bool in_copy);

    // Opening one end while the other is open raises the invalid-argument
    // error. Buffers are neither made nor dropped here.
    void SetMinimumType(DSIExtRangeEndpointType in_type);
    void SetMaximumType(DSIExtRangeEndpointType in_type);

    DSIExtRangeEndpointType GetMinimumType() const { return m_minimumType; }
    DSIExtRangeEndpointType GetMaximumType() const { return m_maximumType; }
    // The endpoint's value; null data for an open endpoint or an unset value.
    DSIExtKeySegment GetMinimumSegment() const { return SegmentOf(m_minimumValue); }
    DSIExtKeySegment GetMaximumSegment() const { return SegmentOf(m_maximumValue); }

    Support::AutoPtr<DSIExtColumnCondition> Clone() const override;

private:
    static DSIExtKeySegment SegmentOf(const Support::AutoPtr<DSIExtKeyBuffer>& in_buffer);
    void SetEndpoint(DSIExtRangeEndpointType in_type, Support::AutoPtr<DSIExtKeyBuffer>& io_buffer,
                     const DSIExtKeySegment& in_value, bool in_copy, const char* in_function);
    Support::AutoPtr<DSIExtKeyBuffer> CloneEndpoint(DSIExtRangeEndpointType in_type,
                                                    const Support::AutoPtr<DSIExtKeyBuffer>& in_buffer) const;

    const Support::SqlTypeMetadata* m_type;
    DSIExtRangeEndpointType m_minimumType;
    DSIExtRangeEndpointType m_maximumType;
    Support::AutoPtr<DSIExtKeyBuffer> m_minimumValue;
    Support::AutoPtr<DSIExtKeyBuffer> m_maximumValue;
};

namespace Impl {

// Makes io_buffer fit to take a value of the type: creates it when there is
// none, or replaces an attached one when the value must be copied. An owning
// buffer is kept also when in_copy is false.
void PrepareKeyBuffer(Support::AutoPtr<DSIExtKeyBuffer>& io_buffer, const Support::SqlTypeMetadata& in_type,
                      bool in_copy);
// The same for the buffer in a slot of the list.
DSIExtKeyBuffer& PrepareKeyBuffer(Support::AutoVector<DSIExtKeyBuffer>& io_buffers, size_t in_position,
                                  const Support::SqlTypeMetadata& in_type, bool in_copy);

} // namespace Impl

} // namespace SQLEngine
} // namespace Tavro
