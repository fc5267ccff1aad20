// One application buffer during a conversion: its address and offset, the
// length of the value in it, the length a conversion wrote, the null
// indicator, and the C type metadata, which the holder owns. The buffer
// itself belongs to the application and is never freed here. Used by one
// thread at a time.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"

#include <cstdint>

namespace Tavro {
namespace Support {

class SqlCTypeMetadataFactory;

class SqlCData
{
public:
    /// No buffer yet; metadata with the defaults of in_cType. A failure of
    /// the factory passes to the caller.
    SqlCData(SqlCTypeMetadataFactory& in_factory, int16_t in_cType);
    ~SqlCData();

    SqlCData(const SqlCData&) = delete;
    SqlCData& operator=(const SqlCData&) = delete;

    /// Clears buffer, offset, converted length and null flag (the data
    /// length stays) and gives the metadata the defaults of in_cType,
    /// reusing the metadata object when the C type does not change.
    void SetSqlCType(int16_t in_cType);

    SqlCTypeMetadata* GetMetadata() const { return m_metadata.Get(); }

    void* GetData() const { return m_data; }
    void SetData(void* in_data) { m_data = in_data; }
    /// Forgets the buffer without freeing it.
    void DetachBuffer() { m_data = nullptr; }

    /// The number of bytes of the value in the buffer.
    uint64_t GetDataLength() const { return m_dataLength; }
    void SetDataLength(uint64_t in_length) { m_dataLength = in_length; }

    /// Added to the data pointer to find the bytes.
    uint64_t GetOffset() const { return m_offset; }
    void SetOffset(uint64_t in_offset) { m_offset = in_offset; }

    /// The length a conversion into the buffer reports.
    uint64_t GetConvertedLength() const { return m_convertedLength; }
    void SetConvertedLength(uint64_t in_length) { m_convertedLength = in_length; }

    bool IsNull() const { return m_isNull; }
    void SetNull(bool in_isNull) { m_isNull = in_isNull; }

    /// When false a conversion writes no bytes and only reports the length.
    bool IsBufferPresent() const { return m_isBufferPresent; }
    void SetBufferPresent(bool in_isPresent) { m_isBufferPresent = in_isPresent; }

private:
    AutoPtr<SqlCTypeMetadata> m_metadata;
    void* m_data;
    uint64_t m_dataLength;
    uint64_t m_offset;
    uint64_t m_convertedLength;
    bool m_isNull;
    bool m_isBufferPresent;
    SqlCTypeMetadataFactory& m_factory;
};

} // namespace Support
} // namespace Tavro
