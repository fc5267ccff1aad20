// The bulk converter factory of a connection.
#pragma once

#include "DSI/ISqlToCBulkConverterFactory.h"

namespace Tavro {
namespace DSI {

class IConnection;

class DSISqlToCBulkConverterFactory : public ISqlToCBulkConverterFactory
{
public:
    /// The connection owns the factory and outlives it.
    explicit DSISqlToCBulkConverterFactory(IConnection& in_connection) : m_connection(in_connection) {}

    IConnection& GetConnection() const { return m_connection; }

private:
    IConnection& m_connection;
};

} // namespace DSI
} // namespace Tavro
