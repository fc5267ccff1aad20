#pragma once

// ODBC attribute setters carry small integers and handles in the void* value
// itself; these read them back. Each takes the low bits of the pointer value.

#include <cstdint>

namespace Tavro {
namespace Support {

class VoidPtrConverter
{
public:
    static int32_t GetInt32FromVoidPtr(void* in_value)
    {
        return static_cast<int32_t>(static_cast<uint32_t>(ValueOf(in_value)));
    }

    static uint32_t GetUInt32FromVoidPtr(void* in_value) { return static_cast<uint32_t>(ValueOf(in_value)); }

    static int16_t GetInt16FromVoidPtr(void* in_value)
    {
        return static_cast<int16_t>(static_cast<uint16_t>(ValueOf(in_value)));
    }

    static uint16_t GetUInt16FromVoidPtr(void* in_value) { return static_cast<uint16_t>(ValueOf(in_value)); }

    // The pointer unchanged, as a handle.
    static void* GetHandleFromVoidPtr(void* in_value) { return in_value; }

private:
    static uintptr_t ValueOf(void* in_value) { return reinterpret_cast<uintptr_t>(in_value); }
};

} // namespace Support
} // namespace Tavro
