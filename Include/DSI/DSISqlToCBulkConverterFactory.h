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

    /// No bulk conversion family is registered with the base factory yet, so
    /// every pair answers empty and the fetch converts cell by cell; a driver
    /// with bulk converters hands out a factory of its own.
    Support::AutoPtr<Support::ISqlToCBulkConverter> Create(const Support::SqlTypeMetadata& in_sqlMetadata,
                                                           const Support::SqlCTypeMetadata& in_cMetadata,
                                                           Support::IWarningListener& in_listener) const override;

private:
    IConnection& m_connection;
};

} // namespace DSI
} // namespace Tavro
