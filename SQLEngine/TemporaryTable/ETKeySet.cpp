#include "SQLEngine/ETKeySet.h"

#include "DSI/DSIColumnMetadata.h"
#include "DSI/ICollator.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/ETCellComparators.h"
#include "SQLEngine/IBookmarkComparator.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Tavro {
namespace SQLEngine {

namespace {

using ComparatorPtr = Support::AutoPtr<ICellComparator>;
using ComparatorMaker = ComparatorPtr (*)();

template <typename Comparator>
ComparatorPtr Make()
{
    return ComparatorPtr(new Comparator());
}

// Indexed by SEValueKind: the value's own less-than.
#define SE_CELL_COMPARATOR_MAKER(T) &Make<ETCellComparatorT<T>>,
const ComparatorMaker PLAIN_COMPARATOR_MAKERS[] = {SE_FIXED_VALUE_TYPES(SE_CELL_COMPARATOR_MAKER)};
#undef SE_CELL_COMPARATOR_MAKER

// Where the comparators of sort keys and of index keys differ.
enum KeyUse
{
    SORT_KEY,
    INDEX_KEY
};

ComparatorPtr MakeCharacterComparator(const Support::SqlTypeMetadata& in_type, const DSI::ICollation* in_collation,
                                      KeyUse in_use)
{
    if (nullptr == in_collation)
    {
        SETHROW_INVALID_ARG();
    }
    Support::AutoPtr<DSI::ICollator> collator = in_collation->CreateCollator(in_type.GetEncoding());
    if (INDEX_KEY == in_use)
    {
        return ComparatorPtr(new ETTrimCharCellComparator(std::move(collator), in_type.GetEncoding()));
    }
    return ComparatorPtr(new ETCharCellComparator(std::move(collator)));
}

// The comparator of a key of the type: the provider's when it makes one,
// else the engine's.
ComparatorPtr ChooseComparator(Support::SqlTypeMetadata& in_type, const DSI::ICollation* in_collation,
                               DSIExtCustomBehaviorProvider* in_provider, KeyUse in_use)
{
    if ((nullptr != in_provider) && (nullptr != in_provider->GetCellComparatorFactory()))
    {
        ComparatorPtr custom = in_provider->GetCellComparatorFactory()->MakeNewCellComparator(&in_type);
        if (!custom.IsNull())
        {
            return custom;
        }
    }
    SEValueKind kind = SE_VALUE_BINARY;
    if (!FindValueKind(in_type, kind))
    {
        TAVROTHROW(Impl::MakeSqlError(SE_ERR_INVALID_SQL_TYPE, GetSqlTypeName(in_type.GetSqlType()),
                                      Support::Impl::SourceFileName(__FILE__), std::to_string(__LINE__)));
    }
    switch (kind)
    {
    case SE_VALUE_CHARACTER:
        return MakeCharacterComparator(in_type, in_collation, in_use);
    case SE_VALUE_BINARY:
        return Make<ETBinaryCellComparator>();
    case SE_VALUE_DOUBLE:
        return (SORT_KEY == in_use) ? Make<ETFloatCellComparatorT<double>>() : Make<ETCellComparatorT<double>>();
    case SE_VALUE_REAL:
        return (SORT_KEY == in_use) ? Make<ETFloatCellComparatorT<float>>() : Make<ETCellComparatorT<float>>();
    default:
        return PLAIN_COMPARATOR_MAKERS[kind]();
    }
}

// Where NULL cells sort, by ODBC null collation.
struct NullPlacement
{
    unsigned int m_nullCollation;
    bool m_isNullFirstAscending;
    bool m_isNullFirstDescending;
};

const NullPlacement NULL_PLACEMENTS[] = {
    {0, false, true},  // SQL_NC_HIGH
    {1, true, false},  // SQL_NC_LOW
    {2, true, true},   // SQL_NC_START
    {4, false, false}, // SQL_NC_END
};

const NullPlacement& FindNullPlacement(unsigned int in_nullCollation)
{
    for (const NullPlacement& placement : NULL_PLACEMENTS)
    {
        if (placement.m_nullCollation == in_nullCollation)
        {
            return placement;
        }
    }
    SETHROW_INVALID_ARG();
}

} // namespace

ETKeySet::ETKeySet(const std::vector<ETColumnKeyInfo>& in_keys, DSIExtCustomBehaviorProvider* in_provider,
                   unsigned int in_nullCollation)
{
    if (in_keys.empty())
    {
        SETHROW_INVALID_ARG();
    }
    try
    {
        PrepareCellComparators(in_keys, in_provider, in_nullCollation);
    }
    catch (...)
    {
        DeleteOwnedComparators();
        throw;
    }
}

ETKeySet::ETKeySet(const IBookmarkComparator* in_comparator, uint16_t in_column)
{
    if (nullptr == in_comparator)
    {
        SETHROW_INVALID_ARG();
    }
    m_keys.push_back(ETColumnKey{in_column, in_comparator, false, true, true});
}

ETKeySet::~ETKeySet()
{
    DeleteOwnedComparators();
}

void ETKeySet::DeleteOwnedComparators()
{
    for (ETColumnKey& key : m_keys)
    {
        if (key.m_isComparatorOwned)
        {
            delete key.m_cellComparator;
            key.m_cellComparator = nullptr;
        }
    }
    m_keys.clear();
}

void ETKeySet::PrepareCellComparators(const std::vector<ETColumnKeyInfo>& in_keys,
                                      DSIExtCustomBehaviorProvider* in_provider, unsigned int in_nullCollation)
{
    const NullPlacement& placement = FindNullPlacement(in_nullCollation);
    m_keys.reserve(in_keys.size());
    for (const ETColumnKeyInfo& info : in_keys)
    {
        if (nullptr == info.m_metadata)
        {
            SETHROW_INVALID_ARG();
        }
        TAVRO_ASSERT(!info.m_collation.IsNull());
        ComparatorPtr comparator = ChooseComparator(*info.m_metadata, info.m_collation.Get(), in_provider, SORT_KEY);
        m_keys.push_back(
            ETColumnKey{info.m_column, comparator.Get(), true, info.m_isAscending,
                        info.m_isAscending ? placement.m_isNullFirstAscending : placement.m_isNullFirstDescending});
        comparator.Detach();
    }
}

Support::AutoPtr<ICellComparator> ETIndexComparator::CreateCellComparator(Support::SqlTypeMetadata& in_type,
                                                                          const DSI::DSIColumnMetadata& in_column,
                                                                          DSIExtCustomBehaviorProvider* in_provider)
{
    return ChooseComparator(in_type, in_column.m_collation.Get(), in_provider, INDEX_KEY);
}

} // namespace SQLEngine
} // namespace Tavro
