#pragma once

#include "DSI/TypeDescriptor.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/tavro_wstring.h"

#include <vector>

namespace Tavro {
namespace DSI {

class IConnection;
class IDriver;
class IEnvironment;

// What a server form of the framework asks of a driver: its identity,
// version and configuration, version negotiation and whether to accept a
// connection. Bound to the driver that made it (not owned). The defaults keep
// no state and may be called from any thread.
class ServerSemantics
{
public:
    // Why a connection might be refused; the defaults do not look at it.
    struct ConnRejectionContext
    {
    };

    // What the connecting client supports; the defaults do not look at it.
    struct SupportedFeatures
    {
    };

    explicit ServerSemantics(IDriver& in_driver) : m_driver(in_driver) {}
    virtual ~ServerSemantics();

    ServerSemantics(const ServerSemantics&) = delete;
    ServerSemantics& operator=(const ServerSemantics&) = delete;

    IDriver& GetDriver() const { return m_driver; }

    // Default: the all-zero GUID.
    virtual const Support::TDWGuid& GetDSIIType() const;

    // Default: the driver's version property; empty when the driver has none.
    virtual const Support::tavro_wstring& GetDSIIVersion() const;

    // Default: empty.
    virtual const Support::tavro_wstring& GetDSIIConfig() const;

    // Default: empty.
    virtual const Support::tavro_wstring& GetServerSettingPrefix() const;

    // The offered version the driver chooses. Default: none, the end of the
    // offered versions; the out string is not touched.
    virtual std::vector<Support::tavro_wstring>::const_iterator
    NegotiateDSIIVersionOnConnection(IConnection& in_connection,
                                     const std::vector<Support::tavro_wstring>& in_offeredVersions, bool in_flag,
                                     Support::tavro_wstring& out_version) const;

    // Default: the standard descriptor of the type.
    virtual TypeDescriptor CreateTypeDescriptor(const Support::SqlTypeMetadata& in_metadata) const;

    // Default: true.
    virtual bool ProvideRemoteIPDuringConnect(IConnection& in_connection) const;

    // Default: nothing.
    virtual void SetJDBCVersion(IEnvironment& in_environment, int in_version);

    // The error a refused connection fails with. Default: none, the
    // connection is accepted.
    virtual Support::AutoPtr<Support::ErrorException> ShouldAcceptConnection(ConnRejectionContext in_context,
                                                                             IConnection& in_connection,
                                                                             const SupportedFeatures& in_features);

private:
    IDriver& m_driver;
};

} // namespace DSI
} // namespace Tavro
