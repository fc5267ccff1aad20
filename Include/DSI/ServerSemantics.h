#pragma once

namespace Tavro {
namespace DSI {

class IDriver;

// What the server means by its types and values, as the SQL engine asks for
// it; bound to the driver that made it.
class ServerSemantics
{
public:
    explicit ServerSemantics(IDriver& in_driver) : m_driver(in_driver) {}
    virtual ~ServerSemantics();

    ServerSemantics(const ServerSemantics&) = delete;
    ServerSemantics& operator=(const ServerSemantics&) = delete;

    IDriver& GetDriver() const { return m_driver; }

private:
    IDriver& m_driver;
};

} // namespace DSI
} // namespace Tavro
