/*
 * Prepares an input parameter's value for reading: a data request that covers the whole value, and
 * the type the value is read as, derived once from the metadata's type. A named parameter adds its
 * name and is never marked as a default.
 */
#include "SQLEngine/DSIExtParameterValue.h"

#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

using Support::TDWType;

DSIExtInputParameterValue::DSIExtInputParameterValue(Support::SqlTypeMetadata* in_metadata,
                                                     ETValueExpr* in_valueExpression, bool in_isDefault)
    : m_valueExpression(in_valueExpression), m_valueType(Support::TDW_SQL_NOTYPE), m_isDefault(in_isDefault)
{
    TAVRO_ASSERT(in_metadata);
    m_dataRequest = std::make_shared<ETDataRequest>(in_metadata, false);
    // The driver reads the whole value at once.
    m_dataRequest->SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
    // Set here and not in the initializer list, where the metadata would be read before the assert
    // above.
    m_valueType = ReadTypeOf(in_metadata->GetTDWType());
}

DSIExtInputParameterValue::~DSIExtInputParameterValue() = default;

// Folds the variable-length and long types onto one type per family: VARCHAR and LONGVARCHAR both
// give CHAR, DECIMAL gives NUMERIC. The character width is kept, so WVARCHAR gives WCHAR.
TDWType DSIExtInputParameterValue::ReadTypeOf(TDWType in_type)
{
    switch (in_type)
    {
    case Support::TDW_SQL_VARCHAR:
    case Support::TDW_SQL_LONGVARCHAR:
        return Support::TDW_SQL_CHAR;
    case Support::TDW_SQL_WVARCHAR:
    case Support::TDW_SQL_WLONGVARCHAR:
        return Support::TDW_SQL_WCHAR;
    case Support::TDW_SQL_VARBINARY:
    case Support::TDW_SQL_LONGVARBINARY:
        return Support::TDW_SQL_BINARY;
    case Support::TDW_SQL_DECIMAL:
        return Support::TDW_SQL_NUMERIC;
    case Support::TDW_SQL_FLOAT:
        return Support::TDW_SQL_DOUBLE;
    default:
        return in_type;
    }
}

DSIExtNamedInputParameterValue::DSIExtNamedInputParameterValue(const Support::tavro_wstring& in_name,
                                                               Support::SqlTypeMetadata* in_metadata,
                                                               ETValueExpr* in_valueExpression)
    : DSIExtInputParameterValue(in_metadata, in_valueExpression, false), m_name(in_name)
{
}

} // namespace SQLEngine
} // namespace Tavro
