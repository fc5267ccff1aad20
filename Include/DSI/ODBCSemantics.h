#pragma once

namespace Tavro {
namespace DSI {

// The hooks by which a driver adjusts how the ODBC layer behaves. A
// default-constructed object keeps every hook at its default; the hooks are
// added by the ODBC layer as it comes to consult them.
class ODBCSemantics
{
public:
    ODBCSemantics() = default;
    virtual ~ODBCSemantics();

    ODBCSemantics(const ODBCSemantics&) = delete;
    ODBCSemantics& operator=(const ODBCSemantics&) = delete;
};

} // namespace DSI
} // namespace Tavro
