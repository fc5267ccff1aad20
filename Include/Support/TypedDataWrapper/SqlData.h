// One value of an SQL type: a cell read from a result, a parameter value
// after conversion, an operand or result of the SQL engine. It refers to the
// SQL type metadata that describes it, carries a null flag, the value's length
// in bytes and the length recorded by the last conversion into it, and
// exposes the value's bytes through GetBuffer. The holders for each type and
// the factory that picks them derive from this class; converters read and
// write values only through this interface. Used by one thread at a time.
#pragma once

#include <cstdint>

namespace Tavro {
namespace Support {

class SqlTypeMetadata;

class SqlData
{
public:
    virtual ~SqlData();

    SqlData(const SqlData&) = delete;
    SqlData& operator=(const SqlData&) = delete;

    /// The value's bytes.
    virtual void* GetBuffer() = 0;
    /// Fixed-size holders ignore it.
    virtual void SetLength(uint32_t in_length);
    /// Only holders over an attached buffer take one: this raises
    /// "InvalidOperation".
    virtual void AttachBuffer(unsigned char* in_buffer, uint32_t in_length);

    /// The value's type; it must outlive the holder.
    SqlTypeMetadata* GetMetadata() const { return m_metadata; }
    /// The value's length in bytes.
    uint32_t GetLength() const { return m_length; }
    /// The length recorded by the last conversion into the holder.
    uint64_t GetConvertedLength() const { return m_convertedLength; }
    void SetConvertedLength(uint64_t in_length) { m_convertedLength = in_length; }
    /// Whether the value is SQL NULL.
    bool IsNull() const { return m_isNull; }
    void SetNull(bool in_isNull) { m_isNull = in_isNull; }

protected:
    /// Length 0, converted length 0, not null.
    explicit SqlData(SqlTypeMetadata* in_metadata);

    /// For derived holders that own the length of their value.
    void StoreLength(uint32_t in_length) { m_length = in_length; }

private:
    SqlTypeMetadata* m_metadata;
    uint32_t m_length;
    uint64_t m_convertedLength;
    bool m_isNull;
};

} // namespace Support
} // namespace Tavro
