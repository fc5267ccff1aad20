// The one place where converters are obtained: SQL value to application C
// buffer (results), C buffer to SQL value (parameters) and SQL value to SQL
// value (casts and comparisons of the SQL engine). Three tables of builders,
// indexed [source TDWType][target TDWType], are filled once by the converter
// families at construction and never change, so one factory is shared by the
// statements of a connection, or by the whole process, without locks.
//
// SQL_C_DEFAULT on the C side is replaced by the SQL type's default C type. A
// driver supplies its own converters through the "Custom" hooks, which are
// asked first; the base hooks decline.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/ICToSqlConverter.h"
#include "Support/TypedDataWrapper/ISqlToCConverter.h"
#include "Support/TypedDataWrapper/ISqlToSqlConverter.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <cstdint>
#include <memory>

namespace Tavro {
namespace Support {

class IWarningListener;
class SqlCData;
class SqlCTypeMetadata;
class SqlData;
class SqlTypeMetadata;
class TypeConversionInfo;
class TypeMetadata;

/// A builder makes the converter of one pair from the two types' metadata.
typedef AutoPtr<ISqlToCConverter> (*SqlToCConverterBuilder)(const SqlTypeMetadata& in_source,
                                                            const SqlCTypeMetadata& in_target);
typedef AutoPtr<ICToSqlConverter> (*CToSqlConverterBuilder)(const SqlCTypeMetadata& in_source,
                                                            const SqlTypeMetadata& in_target);
typedef AutoPtr<ISqlToSqlConverter> (*SqlToSqlConverterBuilder)(const SqlTypeMetadata& in_source,
                                                                const SqlTypeMetadata& in_target);

/// Builder tables, [source TDWType][target TDWType]; an empty entry means the
/// pair has no converter.
typedef SqlToCConverterBuilder SqlToCConverterTable[TDW_TYPE_COUNT][TDW_TYPE_COUNT];
typedef CToSqlConverterBuilder CToSqlConverterTable[TDW_TYPE_COUNT][TDW_TYPE_COUNT];
typedef SqlToSqlConverterBuilder SqlToSqlConverterTable[TDW_TYPE_COUNT][TDW_TYPE_COUNT];

/// The converter families register their builders here: each stores a
/// builder in the entry of every pair it supports and leaves the others
/// empty. The tables are empty on entry.
void InitializeSqlToCConverterTable(SqlToCConverterTable& io_table);
void InitializeCToSqlConverterTable(CToSqlConverterTable& io_table);
void InitializeSqlToSqlConverterTable(SqlToSqlConverterTable& io_table);

class SqlConverterFactory
{
public:
    /// Empties the tables, then lets the converter families fill the SQL-to-C,
    /// SQL-to-SQL and C-to-SQL tables, in this order.
    SqlConverterFactory();
    virtual ~SqlConverterFactory();

    SqlConverterFactory(const SqlConverterFactory&) = delete;
    SqlConverterFactory& operator=(const SqlConverterFactory&) = delete;

    /// The converter of the two holders' types, owned by the caller. The
    /// listener must be given; only the custom hooks receive it. A pair
    /// without a converter raises "DataConvAlgorithmNotSupported" naming both
    /// types as the holders describe them.
    AutoPtr<ISqlToCConverter> CreateNewSqlToCConverter(const SqlData& in_source, const SqlCData& in_target,
                                                       IWarningListener* in_warningListener);
    AutoPtr<ICToSqlConverter> CreateNewCToSqlConverter(const SqlCData& in_source, const SqlData& in_target,
                                                       IWarningListener* in_warningListener);
    AutoPtr<ISqlToSqlConverter> CreateNewSqlToSqlConverter(const SqlData& in_source, const SqlData& in_target,
                                                           IWarningListener* in_warningListener);

    /// Raises "DataConvAlgorithmNotSupported" with the names of both types,
    /// given by the associated type-conversion info or the process-wide one.
    [[noreturn]] void ThrowUnsupportedConversionException(const TypeMetadata& in_source,
                                                          const TypeMetadata& in_target) const;

    /// The type-conversion info whose names the errors use; not owned.
    void AssociateTypeConversionInfo(TypeConversionInfo& in_info);

    /// Whether the tables hold a builder for the pair; both types below 81.
    bool HasSqlToCBuilder(TDWType in_source, TDWType in_target) const;
    bool HasCToSqlBuilder(TDWType in_source, TDWType in_target) const;
    bool HasSqlToSqlBuilder(TDWType in_source, TDWType in_target) const;

    /// Whether a driver-defined C type converts; the base declines.
    virtual bool CanConvertCustomCTypeToSql(int16_t in_cType, TDWType in_sqlType);
    virtual bool CanConvertSqlToCustomCType(TDWType in_sqlType, int16_t in_cType);

    /// A driver's own converter for the pair, asked before the tables; the
    /// base declines with an empty holder.
    virtual AutoPtr<ISqlToCConverter> CreateNewCustomSqlToCConverter(const SqlData& in_source,
                                                                     const SqlCData& in_target,
                                                                     IWarningListener* in_warningListener);
    virtual AutoPtr<ICToSqlConverter> CreateNewCustomCToSqlConverter(const SqlCData& in_source,
                                                                     const SqlData& in_target,
                                                                     IWarningListener* in_warningListener);
    virtual AutoPtr<ISqlToSqlConverter> CreateNewCustomSqlToSqlConverter(const SqlData& in_source,
                                                                         const SqlData& in_target,
                                                                         IWarningListener* in_warningListener);

protected:
    /// The functions that fill the three tables.
    struct TableInitializers
    {
        void (*sqlToC)(SqlToCConverterTable&);
        void (*sqlToSql)(SqlToSqlConverterTable&);
        void (*cToSql)(CToSqlConverterTable&);
    };

    /// A factory whose tables other functions fill, in the same order.
    explicit SqlConverterFactory(const TableInitializers& in_initializers);

private:
    struct Tables;

    // The standard tables are filled once per process and shared by every
    // factory (a driver and each connection make one); other initializers
    // fill tables of the factory's own.
    std::unique_ptr<Tables> m_ownTables;
    const Tables* m_tables;
    TypeConversionInfo* m_typeConversionInfo;
};

} // namespace Support
} // namespace Tavro
