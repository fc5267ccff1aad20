// The bulk converter factory of a connection: one lookup in a builder table
// per Create.
#pragma once

#include "DSI/ISqlToCBulkConverterFactory.h"
#include "DSI/SqlToCBulkBuilders.h"

namespace Tavro {
namespace DSI {

class IConnection;

class DSISqlToCBulkConverterFactory : public ISqlToCBulkConverterFactory
{
public:
    /// The connection owns the factory and outlives it. The table is the
    /// process-wide one of the rows switched on (SqlToCBulkRows.h) unless a
    /// caller names another, which must outlive the factory.
    explicit DSISqlToCBulkConverterFactory(IConnection& in_connection);
    DSISqlToCBulkConverterFactory(IConnection& in_connection, const SqlToCBulkBuilderTable& in_table);

    IConnection& GetConnection() const { return m_connection; }

    /// TDW_C_DEFAULT is resolved to the SQL type's default C type for the
    /// lookup only: the builder is handed the C metadata unchanged. An empty
    /// cell, or a type outside the table, gives an empty holder. The warning
    /// listener is not used.
    Support::AutoPtr<Support::ISqlToCBulkConverter> Create(const Support::SqlTypeMetadata& in_sqlMetadata,
                                                           const Support::SqlCTypeMetadata& in_cMetadata,
                                                           Support::IWarningListener& in_listener) const override;

private:
    IConnection& m_connection;
    const SqlToCBulkBuilderTable& m_table;
};

} // namespace DSI
} // namespace Tavro
