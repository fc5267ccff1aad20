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

bool InTable(TDWType in_type)
{
    return in_type >= 0 && in_type < TDW_TYPE_COUNT;
}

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

// The standard tables, filled once per process: a driver and each of its
// connections make a factory, and registering every cell costs far more
// than copying the filled tables.
struct StandardTables
{
    StandardTables()
    {
        Empty(sqlToC);
        Empty(sqlToSql);
        Empty(cToSql);
        InitializeSqlToCConverterTable(sqlToC);
        InitializeSqlToSqlConverterTable(sqlToSql);
        InitializeCToSqlConverterTable(cToSql);
    }

    SqlToCConverterTable sqlToC;
    SqlToSqlConverterTable sqlToSql;
    CToSqlConverterTable cToSql;
};

const StandardTables& Standard()
{
    static const StandardTables tables;
    return tables;
}

} // namespace

SqlConverterFactory::SqlConverterFactory() : m_typeConversionInfo(nullptr)
{
    const StandardTables& standard = Standard();
    std::memcpy(m_sqlToCTable, standard.sqlToC, sizeof m_sqlToCTable);
    std::memcpy(m_sqlToSqlTable, standard.sqlToSql, sizeof m_sqlToSqlTable);
    std::memcpy(m_cToSqlTable, standard.cToSql, sizeof m_cToSqlTable);
}

SqlConverterFactory::SqlConverterFactory(const TableInitializers& in_initializers) : m_typeConversionInfo(nullptr)
{
    Empty(m_sqlToCTable);
    Empty(m_sqlToSqlTable);
    Empty(m_cToSqlTable);
    in_initializers.sqlToC(m_sqlToCTable);
    in_initializers.sqlToSql(m_sqlToSqlTable);
    in_initializers.cToSql(m_cToSqlTable);
}

SqlConverterFactory::~SqlConverterFactory() = default;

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
    if (TDW_C_DEFAULT == target)
    {
        target = TypeConversionInfo::GetCDefaultType(source);
    }
    TAVRO_ASSERT(InTable(source) && InTable(target));
    const SqlToCConverterBuilder builder = m_sqlToCTable[source][target];
    if (!builder)
    {
        ThrowUnsupportedConversionException(*sourceMeta, *targetMeta);
    }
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
    if (TDW_C_DEFAULT == source)
    {
        source = TypeConversionInfo::GetCDefaultType(target);
    }
    TAVRO_ASSERT(InTable(source) && InTable(target));
    const CToSqlConverterBuilder builder = m_cToSqlTable[source][target];
    if (!builder)
    {
        ThrowUnsupportedConversionException(*sourceMeta, *targetMeta);
    }
    return builder(*sourceMeta, *targetMeta);
}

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
    const SqlToSqlConverterBuilder builder = m_sqlToSqlTable[source][target];
    if (!builder)
    {
        ThrowUnsupportedConversionException(*sourceMeta, *targetMeta);
    }
    return builder(*sourceMeta, *targetMeta);
}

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

void SqlConverterFactory::AssociateTypeConversionInfo(TypeConversionInfo& in_info)
{
    m_typeConversionInfo = &in_info;
}

bool SqlConverterFactory::HasSqlToCBuilder(TDWType in_source, TDWType in_target) const
{
    TAVRO_ASSERT(InTable(in_source) && InTable(in_target));
    return nullptr != m_sqlToCTable[in_source][in_target];
}

bool SqlConverterFactory::HasCToSqlBuilder(TDWType in_source, TDWType in_target) const
{
    TAVRO_ASSERT(InTable(in_source) && InTable(in_target));
    return nullptr != m_cToSqlTable[in_source][in_target];
}

bool SqlConverterFactory::HasSqlToSqlBuilder(TDWType in_source, TDWType in_target) const
{
    TAVRO_ASSERT(InTable(in_source) && InTable(in_target));
    return nullptr != m_sqlToSqlTable[in_source][in_target];
}

bool SqlConverterFactory::CanConvertCustomCTypeToSql(int16_t, TDWType)
{
    return false;
}

bool SqlConverterFactory::CanConvertSqlToCustomCType(TDWType, int16_t)
{
    return false;
}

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
