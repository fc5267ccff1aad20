#pragma once

#include "DSI/DSIMetadataTableID.h"
#include "DSI/DSIOutputMetadataColumnTag.h"

#include <cstdint>

namespace Tavro {
namespace DSI {

class IConnection;

// The sizes of the string columns of catalog results. The data engine holds
// one for its statement's connection (as DSIDataEngine::CatalogFunctionHelper);
// a driver derives its own to change sizes.
class CatalogFunctionHelper
{
public:
    // The connection is not owned and must outlive the helper.
    explicit CatalogFunctionHelper(IConnection& in_connection) : m_connection(in_connection) {}
    virtual ~CatalogFunctionHelper();

    // The size comes from the tag alone: the connection's maximum name
    // length (1024 when it knows none), a fixed size, or 0 for columns
    // without one. A tag that names no column raises "InvalidColumnTag".
    virtual uint16_t GetColumnSize(DSIOutputMetadataColumnTag in_tag, DSIMetadataTableID in_tableId) const;

protected:
    IConnection& m_connection;
};

} // namespace DSI
} // namespace Tavro
