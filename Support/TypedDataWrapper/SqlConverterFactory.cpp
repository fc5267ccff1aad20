/*
 * Chooses the converter for a pair of source and target types. Each creation method first asks its
 * custom hook and, if that returns an empty pointer, reads the builder at [source][target] in one
 * of three tables, then calls it with both metadata objects. A null builder means the pair is not
 * supported and ends in an exception naming both types. The tables are shared by factories made
 * with the default constructor, while a factory given its own initializers owns a private set.
 */
#include "Support/TypedDataWrapper/SqlConverterFactory.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <cstring>

namespace Tavro {
namespace Support {
namespace {

// Guards the table indexes: 0 to TDW_TYPE_COUNT - 1 pass, a negative type or TDW_TYPE_COUNT itself
// does not.
bool InTable(TDWType in_type)
{
    return in_type >= 0 && in_type < TDW_TYPE_COUNT;
}

// Sets each entry to null, the mark that the creation and Has methods read as "no builder for this
// pair".
template <class Table>
void Empty(Table& io_table)
{
    for (auto& row : io_table)
    {
        for (auto& entry : row)
        {
            entry = nullptr;
        }
    }
}

} // namespace

// The three builder tables, each indexed [source][target]. The constructor clears them before it
// runs the initializers, so an initializer needs to set only the pairs it supports; without the
// clearing, a heap-allocated set could hold stray pointers that look like builders.
struct SqlConverterFactory::Tables
{
    explicit Tables(const TableInitializers& in_initializers)
    {
        Empty(sqlToC);
        Empty(sqlToSql);
        Empty(cToSql);
        in_initializers.sqlToC(sqlToC);
        in_initializers.sqlToSql(sqlToSql);
        in_initializers.cToSql(cToSql);
    }

    SqlToCConverterTable sqlToC;
    SqlToSqlConverterTable sqlToSql;
    CToSqlConverterTable cToSql;
};

// The function-local static is built once, even when threads race to create the first factory, and
// m_tables merely points to it. m_ownTables stays empty, so destroying such a factory leaves the
// shared tables alone.
SqlConverterFactory::SqlConverterFactory() : m_tables(nullptr), m_typeConversionInfo(nullptr)
{
    // Filled at first use; never changed after.
    static const Tables s_standard(TableInitializers{InitializeSqlToCConverterTable, InitializeSqlToSqlConverterTable,
                                                     InitializeCToSqlConverterTable});
    m_tables = &s_standard;
}

// m_tables is read from m_ownTables, so m_ownTables must be declared before m_tables in the class:
// members are initialized in declaration order, not in the order written here.
SqlConverterFactory::SqlConverterFactory(const TableInitializers& in_initializers)
    : m_ownTables(std::make_unique<Tables>(in_initializers)), m_tables(m_ownTables.get()), m_typeConversionInfo(nullptr)
{
}

// Defaulted here, where Tables is a complete type, because deleting m_ownTables needs its
// definition.
SqlConverterFactory::~SqlConverterFactory() = default;

// A custom converter wins over the table, and it is looked for before any metadata is read. The
// warning listener goes only to the custom hook; the table builders do not get it.
AutoPtr<ISqlToCConverter> SqlConverterFactory::CreateNewSqlToCConverter(const SqlData& in_source,
                                                                        const SqlCData& in_target,
                                                                        IWarningListener* in_warningListener)
{
    TAVRO_ASSERT(in_warningListener);
    AutoPtr<ISqlToCConverter> custom = CreateNewCustomSqlToCConverter(in_source, in_target, in_warningListener);
    if (!custom.IsNull())
    {
        return custom;
    }
    const SqlTypeMetadata* sourceMeta = in_source.GetMetadata();
    const SqlCTypeMetadata* targetMeta = in_target.GetMetadata();
    TAVRO_ASSERT(sourceMeta);
    TAVRO_ASSERT(targetMeta);

    const TDWType source = sourceMeta->GetTDWType();
    TDWType target = targetMeta->GetTDWType();
    // A default C type has no fixed meaning of its own: it is replaced by the C type that matches
    // the SQL source, and this must happen before the table is indexed.
    if (TDW_C_DEFAULT == target)
    {
        target = TypeConversionInfo::GetCDefaultType(source);
    }
    TAVRO_ASSERT(InTable(source) && InTable(target));
    const SqlToCConverterBuilder builder = m_tables->sqlToC[source][target];
    if (!builder)
    {
        ThrowUnsupportedConversionException(*sourceMeta, *targetMeta);
    }
    // The builder gets the metadata as it came in, so for a default target it still sees
    // TDW_C_DEFAULT there, not the resolved type that selected it.
    return builder(*sourceMeta, *targetMeta);
}

AutoPtr<ICToSqlConverter> SqlConverterFactory::CreateNewCToSqlConverter(const SqlCData& in_source,
                                                                        const SqlData& in_target,
                                                                        IWarningListener* in_warningListener)
{
    TAVRO_ASSERT(in_warningListener);
    AutoPtr<ICToSqlConverter> custom = CreateNewCustomCToSqlConverter(in_source, in_target, in_warningListener);
    if (!custom.IsNull())
    {
        return custom;
    }
    const SqlCTypeMetadata* sourceMeta = in_source.GetMetadata();
    const SqlTypeMetadata* targetMeta = in_target.GetMetadata();
    TAVRO_ASSERT(sourceMeta);
    TAVRO_ASSERT(targetMeta);

    TDWType source = sourceMeta->GetTDWType();
    const TDWType target = targetMeta->GetTDWType();
    // Here the C side is the source, so the default is resolved from the SQL target instead.
    if (TDW_C_DEFAULT == source)
    {
        source = TypeConversionInfo::GetCDefaultType(target);
    }
    TAVRO_ASSERT(InTable(source) && InTable(target));
    const CToSqlConverterBuilder builder = m_tables->cToSql[source][target];
    if (!builder)
    {
        ThrowUnsupportedConversionException(*sourceMeta, *targetMeta);
    }
    return builder(*sourceMeta, *targetMeta);
}

// Both sides are SQL types, so there is no default type to resolve before the lookup.
AutoPtr<ISqlToSqlConverter> SqlConverterFactory::CreateNewSqlToSqlConverter(const SqlData& in_source,
                                                                            const SqlData& in_target,
                                                                            IWarningListener* in_warningListener)
{
    TAVRO_ASSERT(in_warningListener);
    AutoPtr<ISqlToSqlConverter> custom = CreateNewCustomSqlToSqlConverter(in_source, in_target, in_warningListener);
    if (!custom.IsNull())
    {
        return custom;
    }
    const SqlTypeMetadata* sourceMeta = in_source.GetMetadata();
    const SqlTypeMetadata* targetMeta = in_target.GetMetadata();
    TAVRO_ASSERT(sourceMeta);
    TAVRO_ASSERT(targetMeta);

    const TDWType source = sourceMeta->GetTDWType();
    const TDWType target = targetMeta->GetTDWType();
    TAVRO_ASSERT(InTable(source) && InTable(target));
    const SqlToSqlConverterBuilder builder = m_tables->sqlToSql[source][target];
    if (!builder)
    {
        ThrowUnsupportedConversionException(*sourceMeta, *targetMeta);
    }
    return builder(*sourceMeta, *targetMeta);
}

// Always throws, which is why callers use the builder right after the call without a further
// check. The message parameters are the source name, then the target name, taken from the
// associated TypeConversionInfo or else from the shared instance.
void SqlConverterFactory::ThrowUnsupportedConversionException(const TypeMetadata& in_source,
                                                              const TypeMetadata& in_target) const
{
    const TypeConversionInfo& info = m_typeConversionInfo ? *m_typeConversionInfo : TypeConversionInfo::s_instance;
    TAVROTHROW(InvalidTypeConversionException(SupportError(QI_ERR_DATA_CONV_ALG_NOT_SUPPORTED),
                                              LocalizableStringVecBuilder(2)
                                                  .AddParameter(info.GetNameStringForTypeMetadata(&in_source))
                                                  .AddParameter(info.GetNameStringForTypeMetadata(&in_target))
                                                  .GetParameters()));
}

// Keeps only the address, so in_info must outlive this factory or be replaced before the next
// unsupported conversion.
void SqlConverterFactory::AssociateTypeConversionInfo(TypeConversionInfo& in_info)
{
    m_typeConversionInfo = &in_info;
}

// Consults the table alone: custom converters do not count, and TDW_C_DEFAULT is not resolved, so
// pass the concrete C type.
bool SqlConverterFactory::HasSqlToCBuilder(TDWType in_source, TDWType in_target) const
{
    TAVRO_ASSERT(InTable(in_source) && InTable(in_target));
    return nullptr != m_tables->sqlToC[in_source][in_target];
}

bool SqlConverterFactory::HasCToSqlBuilder(TDWType in_source, TDWType in_target) const
{
    TAVRO_ASSERT(InTable(in_source) && InTable(in_target));
    return nullptr != m_tables->cToSql[in_source][in_target];
}

bool SqlConverterFactory::HasSqlToSqlBuilder(TDWType in_source, TDWType in_target) const
{
    TAVRO_ASSERT(InTable(in_source) && InTable(in_target));
    return nullptr != m_tables->sqlToSql[in_source][in_target];
}

bool SqlConverterFactory::CanConvertCustomCTypeToSql(int16_t, TDWType)
{
    return false;
}

bool SqlConverterFactory::CanConvertSqlToCustomCType(TDWType, int16_t)
{
    return false;
}

// An empty pointer tells CreateNewSqlToCConverter to go on to its table; a non-empty one would be
// returned as it is.
AutoPtr<ISqlToCConverter> SqlConverterFactory::CreateNewCustomSqlToCConverter(const SqlData&, const SqlCData&,
                                                                              IWarningListener*)
{
    return AutoPtr<ISqlToCConverter>();
}

AutoPtr<ICToSqlConverter> SqlConverterFactory::CreateNewCustomCToSqlConverter(const SqlCData&, const SqlData&,
                                                                              IWarningListener*)
{
    return AutoPtr<ICToSqlConverter>();
}

AutoPtr<ISqlToSqlConverter> SqlConverterFactory::CreateNewCustomSqlToSqlConverter(const SqlData&, const SqlData&,
                                                                                  IWarningListener*)
{
    return AutoPtr<ISqlToSqlConverter>();
}

} // namespace Support
} // namespace Tavro
