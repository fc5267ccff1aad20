#include "SQLEngine/ETree/Relational/JoinAlgorithms/HashRowView.h"

#include "Support/SingletonWrapperT.h"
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

} // namespace SQLEngine
} // namespace Tavro
