#pragma once

#include "SQLEngine/ETree/Relational/JoinAlgorithms/IRowView.h"
#include "Support/Tavro.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

// The key columns of a stored or live row as columns 0 to n - 1, so that one
// hasher serves the rows of both inputs of a join. The row's extra value is
// its hash value.
class HashRowView final : public IRowView
{
public:
    // Key i is column in_columnMap[i] of the wrapped view; the map must
    // outlive the view. The wrapped view may be null until SetRowView.
    HashRowView(IRowView* in_rowView, const std::vector<uint16_t>& in_columnMap);
    ~HashRowView() override;

    // The type of the 8-byte hash column every row a hash join stores ends
    // with: unsigned BIGINT, one object for the process, made on first use.
    static Support::SqlTypeMetadata* GetMetadata();

    void SetRowView(IRowView* in_rowView) { m_rowView = in_rowView; }
    IRowView* GetWrapped() const { return m_rowView; }
    // 0, 1, ..., n - 1.
    const std::vector<uint16_t>& GetHashColumns() const { return m_hashColumns; }

    // Without a wrapped view, internal assertions. Defined here and the
    // class final, so that a hasher reaching a row through its view makes
    // one call less per key.
    const void* GetColumn(uint32_t& out_length, uint16_t in_column) override
    {
        TAVRO_ASSERT(m_rowView);
        return m_rowView->GetColumn(out_length, m_columnMap[in_column]);
    }
    DSI::IColumn* GetColumn(uint16_t in_column) override
    {
        TAVRO_ASSERT(m_rowView);
        return m_rowView->GetColumn(m_columnMap[in_column]);
    }
    uint64_t ReadInfoColumn() override { return m_rowView->ReadInfoColumn(); }
    void UpdateInfoColumn(const unsigned char* in_bytes, int32_t in_length) override
    {
        m_rowView->UpdateInfoColumn(in_bytes, in_length);
    }
    void UpdateInfoColumn(uint64_t in_value) override { m_rowView->UpdateInfoColumn(in_value); }
    void SetIsInfoStale(bool in_isStale) override { m_rowView->SetIsInfoStale(in_isStale); }
    bool GetIsInfoStale() override { return m_rowView->GetIsInfoStale(); }

    uint64_t GetHashValue() { return m_rowView->ReadInfoColumn(); }
    void SetHashValue(uint64_t in_value) { m_rowView->UpdateInfoColumn(in_value); }

private:
    IRowView* m_rowView;
    const std::vector<uint16_t>& m_columnMap;
    std::vector<uint16_t> m_hashColumns;
};

} // namespace SQLEngine
} // namespace Tavro
