// Turns one bound input parameter value, as the application left it in its
// C buffer, into the parameter's SQL value: it tells NULL, default and
// data-at-execution values apart, measures the source, sizes the target for
// character and binary SQL types, and converts through one C-to-SQL
// converter per parameter, cached for the whole execution. Warnings and
// errors carry the data-store parameter set as their row and the parameter
// number as their column.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/ICToSqlConverter.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace Support {
class IWarningListener;
class SqlCData;
class SqlCTypeMetadata;
class SqlConverterFactory;
class SqlData;
class SqlTypeMetadata;
class TypeConversionInfo;
} // namespace Support

namespace ODBC {

class DataParamSource;
class ImplParamDescriptor;
class Statement;

class ParamValueConverter
{
public:
    /// Over the statement's diagnostics and its connection's converter
    /// factory and type-conversion info. Text for a marker the statement's
    /// IPD was described with as text of any length is sent whole, whatever
    /// column size the application bound.
    explicit ParamValueConverter(Statement& in_statement);

    /// Takes the other's converters over; the other keeps none.
    ParamValueConverter(ParamValueConverter& io_other);

    ParamValueConverter(Support::IWarningListener* in_listener, Support::SqlConverterFactory* in_factory,
                        Support::TypeConversionInfo* in_typeConversionInfo);

    ~ParamValueConverter();

    ParamValueConverter& operator=(const ParamValueConverter&) = delete;

    /// Converts the value at in_cData (positioned on its row by its offset)
    /// into the source's SQL value. True when the value is settled
    /// (converted, NULL or default); false when it is sent at execution.
    bool ConvertInputParamValue(const int64_t* in_octetLength, const int64_t* in_indicator,
                                Support::SqlCData& io_cData, int64_t in_parameterSet, uint16_t in_parameter,
                                DataParamSource& io_source);

    /// The same into a bare SQL value, for callers without a source (values
    /// sent at execution); a default value returns true and converts nothing.
    bool ConvertInputParamValue(const int64_t* in_octetLength, const int64_t* in_indicator,
                                Support::SqlCData& io_cData, int64_t in_parameterSet, uint16_t in_parameter,
                                Support::SqlData& io_target, bool* out_isDefault);

    /// The byte length of a character or binary value, or SQL_NTS; HY090 for
    /// a negative length or a null pointer with a length other than 0.
    static int64_t GetLengthOfSourceData(const void* in_data, const int64_t* in_octetLength, int64_t in_parameterSet,
                                         uint16_t in_parameter);

    /// HY009 "InvalidNullPointerInputParamConv" for the set and parameter.
    [[noreturn]] static void ThrowInvalidUseOfNullPointerException(int64_t in_parameterSet, uint16_t in_parameter);

    /// The parameter's cached converter, made on first use for these types.
    Support::ICToSqlConverter& GetConverter(uint16_t in_parameter, Support::SqlCData& in_cData,
                                            Support::SqlData& in_sqlData);

    /// Deletes every cached converter and what was learnt of the markers;
    /// the slots stay.
    void Reset();

    Support::IWarningListener* GetListener() const { return m_listener; }
    Support::TypeConversionInfo* GetTypeConversionInfo() const { return m_typeConversionInfo; }

private:
    void SizeTarget(Support::SqlCData& io_cData, Support::SqlData& io_target, const void* in_data,
                    const int64_t* in_octetLength, int64_t in_parameterSet, uint16_t in_parameter);

    /// Sizes a value bound with a null value pointer: the empty text or bytes
    /// for a length of 0. HY009 without a length and an indicator pointer;
    /// HY090 for any length other than 0 (none is SQL_NTS); HY009 for a value
    /// of a fixed size, which has no empty form.
    void SizeValueWithoutBuffer(const int64_t* in_octetLength, const int64_t* in_indicator, Support::SqlCData& io_cData,
                                Support::SqlData& io_target, int64_t in_parameterSet, uint16_t in_parameter);

    /// Converts the sized value (or NULL), reporting what the conversion
    /// warns of or refuses for the set and parameter.
    void Convert(Support::SqlCData& io_cData, Support::SqlData& io_target, int64_t in_parameterSet,
                 uint16_t in_parameter);

    /// Whether character text for the parameter goes whole into a character
    /// SQL type: its marker was described as text of any length. Learnt once
    /// per parameter.
    bool TakesTextWhole(uint16_t in_parameter, const Support::SqlCTypeMetadata& in_cType,
                        const Support::SqlTypeMetadata& in_sqlType);

    Support::AutoVector<Support::ICToSqlConverter> m_converters;
    // By parameter number less one: -1 not learnt yet, else 0 or 1.
    std::vector<signed char> m_takesTextWhole;
    const ImplParamDescriptor* m_describer;
    Support::IWarningListener* m_listener;
    Support::SqlConverterFactory* m_factory;
    Support::TypeConversionInfo* m_typeConversionInfo;
};

} // namespace ODBC
} // namespace Tavro
