#include "SQLEngine/ETRowComparator.h"

#include "DSI/DSIBinaryCollator.h"
#include "SQLEngine/ETCellComparators.h"

#include <typeinfo>

namespace Tavro {
namespace SQLEngine {

ETRowComparator::PlainKind ETRowComparator::KindOf(const ICellComparator& in_comparator)
{
    // Only the engine's own comparators of these types, never a provider's
    // or a derived one: their order is then exactly the type's less-than.
    const std::type_info& type = typeid(in_comparator);
    if (type == typeid(ETCellComparatorT<long long>))
    {
        return PlainKind::INT64;
    }
    if (type == typeid(ETCellComparatorT<int>))
    {
        return PlainKind::INT32;
    }
    if (type == typeid(ETCellComparatorT<short>))
    {
        return PlainKind::INT16;
    }
    if (type == typeid(ETCellComparatorT<signed char>))
    {
        return PlainKind::INT8;
    }
    if (type == typeid(ETCellComparatorT<unsigned long long>))
    {
        return PlainKind::UINT64;
    }
    if (type == typeid(ETCellComparatorT<unsigned int>))
    {
        return PlainKind::UINT32;
    }
    if (type == typeid(ETCellComparatorT<unsigned short>))
    {
        return PlainKind::UINT16;
    }
    if (type == typeid(ETCellComparatorT<unsigned char>))
    {
        return PlainKind::UINT8;
    }
    if ((type == typeid(ETCharCellComparator)) || (type == typeid(ETTrimCharCellComparator)))
    {
        return IsBinaryCollationOfBytes(static_cast<const ETCharCellComparator&>(in_comparator).GetCollator())
                   ? PlainKind::BINARY_TEXT
                   : PlainKind::GENERIC;
    }
    return PlainKind::GENERIC;
}

bool ETRowComparator::IsBinaryCollationOfBytes(const DSI::ICollator& in_collator)
{
    // The binary collator itself, never a derived one, over UTF-8, whose
    // blank and tab are single bytes: then it is a trim and a memcmp.
    return (typeid(in_collator) == typeid(DSI::DSIBinaryCollator)) &&
           (Support::ENC_UTF_8 == static_cast<const DSI::DSIBinaryCollator&>(in_collator).GetEncoding());
}

void ETRowComparator::PrepareKeyKinds()
{
    m_plainLayout = nullptr;
    m_plainKeyCount = 0;
    if (m_keySet->size() > MAX_PLAIN_KEYS)
    {
        return;
    }
    uint32_t count = 0;
    for (const ETColumnKey& key : *m_keySet)
    {
        TAVRO_ASSERT(key.m_cellComparator);
        PlainKey& plain = m_plainKeys[count++];
        plain.m_column = key.m_column;
        plain.m_comparatorKind = KindOf(*key.m_cellComparator);
        plain.m_kind = PlainKind::GENERIC;
        plain.m_isAscending = key.m_isAscending;
        plain.m_isNullFirst = key.m_isNullFirst;
        plain.m_cellComparator = key.m_cellComparator;
        plain.m_keptBytes = 0;
    }
    m_plainKeyCount = count;
}

ETRowComparator::PlainKind ETRowComparator::PlainKindInLayout(PlainKind in_comparatorKind, bool in_isVarLength,
                                                              uint32_t in_keptBytes)
{
    // Integers sit in fixed cells, binary text in variable ones, whole or
    // with enough kept bytes for a prefix; anything else keeps the
    // comparator.
    if (PlainKind::BINARY_TEXT == in_comparatorKind)
    {
        return (in_isVarLength && ((0 == in_keptBytes) || (sizeof(uint64_t) <= in_keptBytes))) ? PlainKind::BINARY_TEXT
                                                                                               : PlainKind::GENERIC;
    }
    return in_isVarLength ? PlainKind::GENERIC : in_comparatorKind;
}

bool ETRowComparator::BindPlainLayout(const DSI::RowProperties& in_layout)
{
    // Worked out anew on every call: a layout at the address of an earlier
    // one may place the cells differently.
    m_plainLayout = nullptr;
    if ((nullptr == m_keySet) || (m_keySet->size() != m_plainKeyCount) || in_layout.UsesCompression())
    {
        return false;
    }
    for (uint32_t i = 0; i < m_plainKeyCount; ++i)
    {
        PlainKey& plain = m_plainKeys[i];
        // A column outside the layout raises as reading its cell would.
        in_layout.CheckColumn(plain.m_column);
        const DSI::ColumnProperties& column = in_layout.GetColumnProperties(plain.m_column);
        plain.m_offset = column.m_offset;
        plain.m_fixedLength = column.m_width - DSI::RowProperties::FIXED_HEADER;
        plain.m_isVarLength = column.m_isVarLength;
        plain.m_keptBytes = column.m_isVarLength ? KeptBytesOf(plain.m_column) : 0;
        plain.m_kind = PlainKindInLayout(plain.m_comparatorKind, column.m_isVarLength, plain.m_keptBytes);
    }
    m_plainLayout = &in_layout;
    return true;
}

} // namespace SQLEngine
} // namespace Tavro
