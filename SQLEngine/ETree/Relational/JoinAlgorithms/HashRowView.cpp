#include "SQLEngine/ETree/Relational/JoinAlgorithms/HashRowView.h"

#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <numeric>

namespace Tavro {
namespace SQLEngine {

namespace {

const int16_t HASH_COLUMN_SQL_TYPE = -5;

} // namespace

HashRowView::HashRowView(IRowView* in_rowView, const std::vector<uint16_t>& in_columnMap)
    : m_rowView(in_rowView), m_columnMap(in_columnMap), m_hashColumns(in_columnMap.size())
{
    std::iota(m_hashColumns.begin(), m_hashColumns.end(), static_cast<uint16_t>(0));
}

HashRowView::~HashRowView() = default;

Support::SqlTypeMetadata* HashRowView::GetMetadata()
{
    // Made once even when statements on several application threads start
    // their first hash join together.
    static const Support::AutoPtr<Support::SqlTypeMetadata> s_hashTypeMetadata =
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            HASH_COLUMN_SQL_TYPE, true, Support::TDW_BUFFER_OWNED);
    return s_hashTypeMetadata.Get();
}

const void* HashRowView::GetColumn(uint32_t& out_length, uint16_t in_column)
{
    TAVRO_ASSERT(m_rowView);
    return m_rowView->GetColumn(out_length, m_columnMap[in_column]);
}

DSI::IColumn* HashRowView::GetColumn(uint16_t in_column)
{
    TAVRO_ASSERT(m_rowView);
    return m_rowView->GetColumn(m_columnMap[in_column]);
}

uint64_t HashRowView::ReadInfoColumn()
{
    return m_rowView->ReadInfoColumn();
}

void HashRowView::UpdateInfoColumn(const unsigned char* in_bytes, int32_t in_length)
{
    m_rowView->UpdateInfoColumn(in_bytes, in_length);
}

void HashRowView::UpdateInfoColumn(uint64_t in_value)
{
    m_rowView->UpdateInfoColumn(in_value);
}

void HashRowView::SetIsInfoStale(bool in_isStale)
{
    m_rowView->SetIsInfoStale(in_isStale);
}

bool HashRowView::GetIsInfoStale()
{
    return m_rowView->GetIsInfoStale();
}

} // namespace SQLEngine
} // namespace Tavro
