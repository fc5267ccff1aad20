#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tavro {
namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace DSI {

// The basic kind of one field of a stored value.
enum FieldType : uint32_t
{
    FIELD_INT8 = 0,
    FIELD_UINT8 = 1, // also flags
    FIELD_INT16 = 2,
    FIELD_UINT16 = 3,
    FIELD_INT32 = 4,
    FIELD_UINT32 = 5,
    FIELD_INT64 = 6,
    FIELD_UINT64 = 7,
    FIELD_DOUBLE = 8,
    FIELD_FLOAT = 9,
    FIELD_FIXED_BYTES = 10,
    // A run of bytes of varying length; only as the field with the highest
    // offset.
    FIELD_VAR_BYTES = 11
};

// One field: its kind, its byte offset in the value and its byte size.
struct Field
{
    FieldType m_type;
    uint32_t m_offset;
    uint32_t m_size;
};

// Checks a stored value: (context, value, length in bytes).
typedef void (*TypeValidator)(void* in_context, const void* in_value, uint32_t in_length);

// The in-memory layout of the value of one SQL type: its fields (in the order
// given), its size (0 for values of varying size) and an optional check of a
// stored value. Every standard SQL type has one, built once.
//
// Construction failures are std::runtime_error, not ErrorException.
class TypeDescriptor
{
public:
    // One field, which must fit a non-zero type size.
    TypeDescriptor(const Field& in_field, size_t in_typeSize, TypeValidator in_validator = nullptr,
                   void* in_context = nullptr);

    // Fields that do not overlap, at least one, only the last (by offset) of
    // varying size, all within a non-zero type size.
    TypeDescriptor(const std::vector<Field>& in_fields, size_t in_typeSize, TypeValidator in_validator = nullptr,
                   void* in_context = nullptr);

    // A copy of the descriptor of a standard type: raises for metadata of a
    // user data type or a data type version other than 1, and for a TDWType
    // outside the SQL types. Character and binary types get one field of
    // varying bytes as long as the declared length in bytes; a length whose
    // byte count does not fit 32 bits raises.
    static TypeDescriptor GetDescriptorForStandardType(const Support::SqlTypeMetadata& in_metadata);

    const std::vector<Field>& GetFields() const { return m_fields; }
    size_t GetTypeSize() const { return m_typeSize; }
    TypeValidator GetValidator() const { return m_validator; }
    void* GetValidatorContext() const { return m_context; }

private:
    std::vector<Field> m_fields;
    size_t m_typeSize;
    TypeValidator m_validator;
    void* m_context;
};

} // namespace DSI
} // namespace Tavro
