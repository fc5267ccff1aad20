// Holders of fixed-size SQL values: the value lives inside the holder, its
// length is the size of its type and never changes.
#pragma once

#include "Support/TypedDataWrapper/SqlData.h"

#include <cstdint>

namespace Tavro {
namespace Support {

class SqlFixedLengthTypeBase : public SqlData
{
protected:
    /// The length is in_size from the start.
    SqlFixedLengthTypeBase(uint32_t in_size, SqlTypeMetadata* in_metadata);
};

/// One value of type T, set to the type's initial value at construction:
/// zero for the native numbers, 1900-01-01 (00:00:00) for dates and
/// timestamps, the value class's default otherwise. Instantiated for the
/// native numbers and the value classes of the typed data model.
template <class T>
class SqlFixedLengthType : public SqlFixedLengthTypeBase
{
public:
    explicit SqlFixedLengthType(SqlTypeMetadata* in_metadata);

    void* GetBuffer() override { return &m_storage.value; }

    T& GetValue() { return m_storage.value; }

private:
    // The buffer's bytes start zeroed, the padding between a value class's
    // fields included: a value read as SQL_C_BINARY is its stored bytes,
    // never stale memory.
    union Storage
    {
        Storage() : bytes() {}
        ~Storage() { value.~T(); }
        unsigned char bytes[sizeof(T)];
        T value;
    };
    Storage m_storage;
};

} // namespace Support
} // namespace Tavro
