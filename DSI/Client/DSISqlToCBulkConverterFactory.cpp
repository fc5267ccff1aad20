#include "DSI/DSISqlToCBulkConverterFactory.h"

#include "DSI/IConnection.h"
#include "DSI/SqlToCBulkRows.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

namespace Tavro {
namespace DSI {

DSISqlToCBulkConverterFactory::DSISqlToCBulkConverterFactory(IConnection& in_connection)
    : DSISqlToCBulkConverterFactory(in_connection, GetSqlToCBulkBuilderTable())
{
}

DSISqlToCBulkConverterFactory::DSISqlToCBulkConverterFactory(IConnection& in_connection,
                                                             const SqlToCBulkBuilderTable& in_table)
    : m_connection(in_connection), m_table(in_table)
{
}

Support::AutoPtr<Support::ISqlToCBulkConverter> DSISqlToCBulkConverterFactory::Create(
    const Support::SqlTypeMetadata& in_sqlMetadata, const Support::SqlCTypeMetadata& in_cMetadata,
    Support::IWarningListener&) const
{
    const Support::TDWType sqlType = in_sqlMetadata.GetTDWType();
    Support::TDWType cType = in_cMetadata.GetTDWType();
    if (Support::TDW_C_DEFAULT == cType)
    {
        cType = m_connection.GetTypeConversionInfo()->GetCDefaultType(sqlType);
    }
    const bool inTable = 0 <= sqlType && sqlType < Support::TDW_TYPE_COUNT && 0 <= cType &&
                         cType < Support::TDW_TYPE_COUNT;
    const SqlToCBulkBuilderFunc builder = inTable ? m_table[sqlType][cType] : nullptr;
    if (!builder)
    {
        return Support::AutoPtr<Support::ISqlToCBulkConverter>();
    }
    return builder(m_connection, in_sqlMetadata, in_cMetadata);
}

} // namespace DSI
} // namespace Tavro
