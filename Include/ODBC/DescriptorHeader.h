// The header fields every descriptor kind shares: allocation type, record
// count, and the array, offset and bind-type fields of row and parameter
// arrays. Plain data with the field-number access of SQLGetDescField and
// SQLSetDescField; the owning descriptor locks.
#pragma once

#include <cstdint>

namespace Tavro {
namespace ODBC {

class DescriptorHeader
{
public:
    DescriptorHeader();

    /// Array size and bind type are read as 64-bit numbers at in_value, the
    /// count as a 16-bit one (negative: 07009); pointer fields store in_value
    /// itself. The allocation type cannot be set; any other field is an
    /// internal error.
    void SetField(int16_t in_field, void* in_value);

    /// The 64-bit fields and pointers as 8 bytes, count and allocation type
    /// as 2; out_value and out_length are written only when given.
    void GetField(int16_t in_field, void* out_value, int32_t* out_length) const;

    int16_t GetAllocType() const { return m_allocType; }
    void SetAllocType(int16_t in_type) { m_allocType = in_type; }
    void* GetArrayStatusPtr() const { return m_arrayStatusPtr; }
    void SetArrayStatusPtr(void* in_pointer) { m_arrayStatusPtr = in_pointer; }
    int16_t GetCount() const { return m_count; }
    void SetCount(int16_t in_count) { m_count = in_count; }
    uint64_t GetArraySize() const { return m_arraySize; }
    void SetArraySize(uint64_t in_size) { m_arraySize = in_size; }
    void* GetBindOffsetPtr() const { return m_bindOffsetPtr; }
    void SetBindOffsetPtr(void* in_pointer) { m_bindOffsetPtr = in_pointer; }
    uint64_t GetBindType() const { return m_bindType; }
    void SetBindType(uint64_t in_type) { m_bindType = in_type; }
    void* GetRowsProcessedPtr() const { return m_rowsProcessedPtr; }
    void SetRowsProcessedPtr(void* in_pointer) { m_rowsProcessedPtr = in_pointer; }

private:
    int16_t m_allocType;
    void* m_arrayStatusPtr;
    int16_t m_count;
    uint64_t m_arraySize;
    void* m_bindOffsetPtr;
    uint64_t m_bindType;
    void* m_rowsProcessedPtr;
};

} // namespace ODBC
} // namespace Tavro
