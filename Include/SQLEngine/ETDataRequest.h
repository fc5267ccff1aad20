#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// The carrier of one value between the engine's producers and consumers:
// the value holder, the byte offset to deliver from and the largest piece
// (-1 for all), and whether the value stands for DEFAULT. So far the two
// forms the procedure parameter values use.
class ETDataRequest
{
public:
    static constexpr int64_t RETRIEVE_ALL_DATA = -1;

    // Over the caller's holder, which must not be null and stays the
    // caller's.
    ETDataRequest(Support::SqlData* in_sqlData, int64_t in_offset, int64_t in_maxSize);
    // A holder of its own made from the metadata (not null; not copied, so
    // it must outlive the request), from offset 0 without a size limit.
    explicit ETDataRequest(Support::SqlTypeMetadata* in_metadata);
    ~ETDataRequest();

    ETDataRequest(const ETDataRequest&) = delete;
    ETDataRequest& operator=(const ETDataRequest&) = delete;

    Support::SqlData* GetSqlData() const { return m_sqlData; }
    int64_t GetOffset() const { return m_offset; }
    void SetOffset(int64_t in_offset) { m_offset = in_offset; }
    int64_t GetMaxSize() const { return m_maxSize; }
    void SetMaxSize(int64_t in_maxSize) { m_maxSize = in_maxSize; }
    bool IsDefault() const { return m_isDefault; }
    void SetIsDefault(bool in_isDefault) { m_isDefault = in_isDefault; }

private:
    Support::AutoPtr<Support::SqlData> m_ownedData;
    Support::SqlData* m_sqlData;
    int64_t m_offset;
    int64_t m_maxSize;
    bool m_isDefault;
};

} // namespace SQLEngine
} // namespace Tavro
