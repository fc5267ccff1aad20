// Holders of character and binary SQL values: the bytes live in a buffer the
// holder either owns and grows (SqlVarLengthOwnedType) or that its caller
// attaches (SqlVarLengthAttachedType).
#pragma once

#include "Support/TypedDataWrapper/SqlData.h"

#include <cstdint>
#include <memory>

namespace Tavro {
namespace Support {

/// The buffer pointer of the variable-length holders: none and length 0 at
/// creation.
class SqlDataTrivalGetBufferBase : public SqlData
{
public:
    void* GetBuffer() override { return m_buffer; }

protected:
    explicit SqlDataTrivalGetBufferBase(SqlTypeMetadata* in_metadata);

    void StoreBuffer(unsigned char* in_buffer) { m_buffer = in_buffer; }

private:
    unsigned char* m_buffer;
};

/// Owns its buffer. The first buffer holds the metadata's length, at most 256
/// bytes. SetLength grows the buffer when it is too small: below 64 KiB by
/// doubling, above it to exactly the length asked for. A grown buffer does not
/// keep the old bytes, so a caller sets the length before it writes the value.
class SqlVarLengthOwnedType : public SqlDataTrivalGetBufferBase
{
public:
    /// The metadata must describe an owned buffer.
    explicit SqlVarLengthOwnedType(SqlTypeMetadata* in_metadata);

    void SetLength(uint32_t in_length) override;

    uint64_t GetCapacity() const { return m_capacity; }

private:
    std::unique_ptr<unsigned char[]> m_storage;
    uint64_t m_capacity;
};

/// Refers to a buffer its caller owns and keeps alive, unchanged in size,
/// while it is attached. The holder never resizes it: SetLength raises
/// "InvalidOperation".
class SqlVarLengthAttachedType : public SqlDataTrivalGetBufferBase
{
public:
    /// The metadata must describe an attached buffer.
    explicit SqlVarLengthAttachedType(SqlTypeMetadata* in_metadata);

    void SetLength(uint32_t in_length) override;
    void AttachBuffer(unsigned char* in_buffer, uint32_t in_length) override;
};

} // namespace Support
} // namespace Tavro
