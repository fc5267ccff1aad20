// Schemas and record batches as the Arrow IPC reader hands them out: a batch's
// arrays are views over the bytes of the message body they were decoded from,
// which must outlive them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Tavro {
namespace ArrowIPC {

// The only types read; any other refuses the schema.
enum class ArrowType
{
    BOOLEAN,
    INT8,
    INT16,
    INT32,
    INT64,
    FLOAT32,
    FLOAT64,
    UTF8,
    BINARY,
    DATE32,      // days since 1970-01-01
    TIME64_MICRO // microseconds
};

// "bool", "int8", ... as in messages and logs.
const char* ArrowTypeName(ArrowType in_type);

// Bytes per value of a fixed-width type; 0 for boolean (bits), utf8 and binary.
size_t ArrowFixedWidth(ArrowType in_type);

// utf8 and binary: an offsets buffer and a data buffer.
inline bool ArrowIsVariableWidth(ArrowType in_type)
{
    return ArrowType::UTF8 == in_type || ArrowType::BINARY == in_type;
}

struct ArrowField
{
    std::string m_name;
    ArrowType m_type = ArrowType::INT32;
    bool m_nullable = true;
};

struct ArrowSchema
{
    std::vector<ArrowField> m_fields;
};

// One array of a batch. Values are read through memcpy: message bodies need
// not be aligned in memory.
struct ArrowArray
{
    ArrowType m_type = ArrowType::INT32;
    int64_t m_length = 0;
    int64_t m_nullCount = 0;
    // The validity bitmap (bit set: a value), null when there are no nulls.
    const uint8_t* m_validity = nullptr;
    // Fixed-width values, the bits of a boolean array, or the int32 offsets of
    // a utf8 or binary array (m_length + 1 of them when m_length > 0).
    const uint8_t* m_values = nullptr;
    // The data of a utf8 or binary array.
    const uint8_t* m_data = nullptr;
    int64_t m_dataLength = 0;

    bool IsValid(int64_t in_index) const
    {
        return nullptr == m_validity || 0 != (m_validity[in_index >> 3] & (1u << (in_index & 7)));
    }

    bool BitAt(int64_t in_index) const
    {
        return 0 != (m_values[in_index >> 3] & (1u << (in_index & 7)));
    }

    template <typename T>
    T ValueAt(int64_t in_index) const
    {
        T value;
        std::memcpy(&value, m_values + static_cast<size_t>(in_index) * sizeof(T), sizeof(T));
        return value;
    }

    int32_t OffsetAt(int64_t in_index) const
    {
        return ValueAt<int32_t>(in_index);
    }
};

struct ArrowRecordBatch
{
    int64_t m_length = 0;
    std::vector<ArrowArray> m_columns;
};

} // namespace ArrowIPC
} // namespace Tavro
