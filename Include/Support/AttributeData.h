// One typed value of a property map (driver, environment, connection and
// statement properties, ODBC attributes): an integer of a given width and
// signedness, a pointer-sized value, or an owned wide string.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro
{
namespace Support
{
// The kind of an attribute value. 1 is not a valid kind.
enum AttributeType : int32_t
{
    ATTR_POINTER = 0,     // an address or handle, held as unsigned 64-bit
    ATTR_WSTRING = 2,     // an owned tavro_wstring
    ATTR_INT32 = 3,
    ATTR_UINT32 = 4,
    ATTR_INT16 = 5,
    ATTR_UINT16 = 6,
    ATTR_INT_NATIVE = 7,  // signed 64-bit
    ATTR_UINT_NATIVE = 8  // unsigned 64-bit
};

// The type and one 8-byte value slot. Made on the heap by the factories and
// owned by whoever holds the pointer; a wide-string value owns its string.
// Not copyable: Clone makes an independent copy.
//
// Each typed getter accepts only the kinds it can represent exactly and
// raises InvalidOperationException (QI_ERR_INVALID_OPR) otherwise:
//   GetInt32Value      int32, int16 (sign-extended), uint16 (zero-extended)
//   GetUInt32Value     uint32, uint16
//   GetIntNativeValue  int native, int32
//   GetUIntNativeValue uint native, uint32
//   the others         their own kind only
// A value whose kind is not valid ends the process when read, cloned or
// compared ("Invalid attribute type %d"): that is memory corruption, not input.
class AttributeData
{
public:
    static AutoPtr<AttributeData> MakeNewInt16AttributeData(int16_t in_value);
    static AutoPtr<AttributeData> MakeNewUInt16AttributeData(uint16_t in_value);
    static AutoPtr<AttributeData> MakeNewInt32AttributeData(int32_t in_value);
    static AutoPtr<AttributeData> MakeNewUInt32AttributeData(uint32_t in_value);
    static AutoPtr<AttributeData> MakeNewIntNativeAttributeData(int64_t in_value);
    static AutoPtr<AttributeData> MakeNewUIntNativeAttributeData(uint64_t in_value);
    static AutoPtr<AttributeData> MakeNewPointerAttributeData(uint64_t in_value);
    // Takes ownership of the string; a null holder raises InvalidArgument.
    static AutoPtr<AttributeData> MakeNewWStringAttributeData(AutoPtr<tavro_wstring> in_value);
    // The same for a bare heap string, owned from the call on (also when it
    // raises); null raises InvalidArgument.
    static AutoPtr<AttributeData> MakeNewWStringAttributeData(tavro_wstring* in_value);
    // Stores a heap copy of the string.
    static AutoPtr<AttributeData> MakeNewWStringAttributeData(const tavro_wstring& in_value);

    // A 64-bit value of a kind held in the full slot: ATTR_UINT_NATIVE (or
    // ATTR_POINTER). Any other kind ends the process: it is a programming error.
    AttributeData(uint64_t in_value, AttributeType in_type);

    AttributeData(const AttributeData&) = delete;
    AttributeData& operator=(const AttributeData&) = delete;

    ~AttributeData();

    AttributeType GetType() const { return m_type; }

    AutoPtr<AttributeData> Clone() const;

    // Becomes a copy of the other value, kind included: how a data store
    // that refuses a value offers a similar one in its place.
    void Assign(const AttributeData& in_other);

    // Same kind and same value; strings compare with tavro_wstring's ==, so a
    // null string differs from an empty one.
    bool operator==(const AttributeData& in_other) const;
    bool operator!=(const AttributeData& in_other) const { return !(*this == in_other); }

    int16_t GetInt16Value() const;
    uint16_t GetUInt16Value() const;
    int32_t GetInt32Value() const;
    uint32_t GetUInt32Value() const;
    int64_t GetIntNativeValue() const;
    uint64_t GetUIntNativeValue() const;
    // The held string, owned by this object.
    tavro_wstring* GetWStringValue() const;
    uint64_t GetPointerValue() const;

private:
    union Slot
    {
        int16_t m_int16;
        uint16_t m_uint16;
        int32_t m_int32;
        uint32_t m_uint32;
        int64_t m_int64;
        uint64_t m_uint64;
        tavro_wstring* m_wstring;
    };

    explicit AttributeData(AttributeType in_type);

    // Aborts unless the kind is one of the eight valid ones.
    void CheckType() const;

    AttributeType m_type;
    Slot m_value;
};
} // namespace Support
} // namespace Tavro
