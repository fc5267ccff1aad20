// The metadata filter factory a connection has unless its driver supplies
// its own.
#pragma once

#include "DSI/IMetadataFilterFactory.h"

namespace Tavro {
namespace DSI {

class IConnection;

class DSIDefaultMetadataFilterFactory : public IMetadataFilterFactory
{
public:
    /// The connection owns the factory and outlives it.
    explicit DSIDefaultMetadataFilterFactory(IConnection* in_connection);
    ~DSIDefaultMetadataFilterFactory() override;

    IConnection* GetConnection() const { return m_connection; }

private:
    IConnection* m_connection;
};

} // namespace DSI
} // namespace Tavro
