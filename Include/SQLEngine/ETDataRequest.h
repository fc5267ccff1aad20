#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// The carrier of one value between the engine's producers and consumers: the
// value holder, the byte offset of the full value to deliver from, the
// largest piece the consumer takes (RETRIEVE_ALL_DATA for the rest), and
// whether the value stands for DEFAULT. A request that made its holder owns
// it (and, when it copied the metadata, that copy); one over a caller's holder
// has no metadata. Kept for a node's life and refilled row after row.
class ETDataRequest
{
public:
    static constexpr int64_t RETRIEVE_ALL_DATA = -1;

    // Over the caller's holder, which must not be null and stays the
    // caller's.
    ETDataRequest(Support::SqlData* in_sqlData, int64_t in_offset, int64_t in_maxSize);
    // A holder of its own for the metadata, which is copied when asked
    // (otherwise it must outlive the request). Offset and maximum size 0: the
    // owner sets the size before reading character or binary values. A null
    // metadata raises the invalid-argument error.
    ETDataRequest(Support::SqlTypeMetadata* in_metadata, bool in_copyMetadata);
    // Metadata and holder of its own for an ODBC SQL type.
    ETDataRequest(int16_t in_sqlType, bool in_isUnsigned);
    // An owning source gives a fresh empty holder of the same type (the value
    // is not copied, and the copy is not DEFAULT); a non-owning one a second
    // view of the same holder.
    ETDataRequest(const ETDataRequest& in_other);
    ETDataRequest& operator=(const ETDataRequest& in_other);
    ~ETDataRequest();

    // The request made anew by the matching constructor; the previous holder
    // and metadata go. On failure the request stays as it was.
    void CreateSqlData(Support::SqlTypeMetadata* in_metadata, bool in_copyMetadata);
    void CreateSqlData(int16_t in_sqlType, bool in_isUnsigned);

    // The value from the offset, at most the maximum size (text in the
    // holder's encoding, cut on a code unit); true when more remains. A
    // string without buffer, or a null pointer, makes the value NULL.
    bool SatisfyWith(const Support::tavro_wstring& in_string);
    bool SatisfyWith(const void* in_bytes, uint32_t in_length);

    Support::SqlData* GetSqlData() const { return m_sqlData; }
    // Null for a request over a caller's holder.
    Support::SqlTypeMetadata* GetMetadata() const { return m_metadata; }
    int64_t GetOffset() const { return m_offset; }
    void SetOffset(int64_t in_offset) { m_offset = in_offset; }
    int64_t GetMaxSize() const { return m_maxSize; }
    void SetMaxSize(int64_t in_maxSize) { m_maxSize = in_maxSize; }
    bool IsDefault() const { return m_isDefault; }
    void SetIsDefault(bool in_isDefault) { m_isDefault = in_isDefault; }
    bool OwnsSqlData() const { return !m_ownedSqlData.IsNull(); }
    bool OwnsMetadata() const { return !m_ownedMetadata.IsNull(); }

    void Swap(ETDataRequest& io_other) noexcept;

private:
    // Makes the holder (and the metadata copy) of a request that has none.
    void Initialize(Support::SqlTypeMetadata* in_metadata, bool in_copyMetadata);

    // Declared before the holder, so that the holder is deleted first.
    Support::AutoPtr<Support::SqlTypeMetadata> m_ownedMetadata;
    Support::AutoPtr<Support::SqlData> m_ownedSqlData;
    Support::SqlTypeMetadata* m_metadata;
    Support::SqlData* m_sqlData;
    int64_t m_offset;
    int64_t m_maxSize;
    bool m_isDefault;
};

} // namespace SQLEngine
} // namespace Tavro
