#pragma once

#include "Support/AutoPtr.h"

namespace Tavro {
namespace DSI {
class IConnection;
} // namespace DSI

namespace Support {

class SqlConverterFactory;
class SqlDataFactory;
class SqlDataTypeUtilities;
class SqlTypeMetadataFactory;
class SqlCDataTypeUtilities;
class SqlCTypeMetadataFactory;

// Creates the default type utilities that start-up installs as process-wide
// singletons. A driver derives from it to create its own kinds, bound to the
// connection associated with the factory.
//
// The creators are defined beside the typed values they create
// (Support/TypedDataWrapper), each returning a new default-constructed object;
// the first of them anchors the class's virtual table there.
class UtilityFactory
{
public:
    UtilityFactory() : m_connection(nullptr) {}
    virtual ~UtilityFactory() = default;

    UtilityFactory(const UtilityFactory&) = delete;
    UtilityFactory& operator=(const UtilityFactory&) = delete;

    virtual AutoPtr<SqlConverterFactory> CreateSqlConverterFactory();
    virtual AutoPtr<SqlDataFactory> CreateSqlDataFactory();
    virtual AutoPtr<SqlDataTypeUtilities> CreateSqlDataTypeUtilities();
    virtual AutoPtr<SqlTypeMetadataFactory> CreateSqlTypeMetadataFactory();
    virtual AutoPtr<SqlCDataTypeUtilities> CreateSqlCDataTypeUtilities();
    virtual AutoPtr<SqlCTypeMetadataFactory> CreateSqlCTypeMetadataFactory();

    // Keeps the connection (not owned) for derived factories.
    void AssociateConnection(DSI::IConnection& in_connection) { m_connection = &in_connection; }

protected:
    // Null until a connection is associated.
    DSI::IConnection* GetAssociatedConnection() const { return m_connection; }

private:
    DSI::IConnection* m_connection;
};

} // namespace Support
} // namespace Tavro
