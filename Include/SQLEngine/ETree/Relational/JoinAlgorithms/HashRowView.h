#pragma once

#include "SQLEngine/ETree/Relational/JoinAlgorithms/IRowView.h"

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
class HashRowView : public IRowView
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

    // Without a wrapped view, internal assertions.
    const void* GetColumn(uint32_t& out_length, uint16_t in_column) override;
    DSI::IColumn* GetColumn(uint16_t in_column) override;
    uint64_t ReadInfoColumn() override;
    void UpdateInfoColumn(const unsigned char* in_bytes, int32_t in_length) override;
    void UpdateInfoColumn(uint64_t in_value) override;
    void SetIsInfoStale(bool in_isStale) override;
    bool GetIsInfoStale() override;

    uint64_t GetHashValue() { return m_rowView->ReadInfoColumn(); }
    void SetHashValue(uint64_t in_value) { m_rowView->UpdateInfoColumn(in_value); }

private:
    IRowView* m_rowView;
    const std::vector<uint16_t>& m_columnMap;
    std::vector<uint16_t> m_hashColumns;
};

} // namespace SQLEngine
} // namespace Tavro
