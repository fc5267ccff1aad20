// Which transport and which client decorator an HTTP connection is built
// with, decided by the server type and the test switches (first match wins).
#pragma once

namespace Tavro {
namespace Drune {

class DruneSettings;

enum class DruneHttpTransportKind
{
    Standard, // DruneTETHttpClient
    Emulation // the HTTP API emulation transport of browser sign-in tests
};

enum class DruneHttpDecoratorKind
{
    OCITokenRefresh,      // DFI servers
    ResponseEmulation,    // error emulation with HTTP answers to emulate
    TestClient,           // HTTP API retry, idle or TLS error emulation tests
    WebBasedAuth          // every other connection
};

struct DruneHttpCxnChoice
{
    DruneHttpTransportKind transport;
    DruneHttpDecoratorKind decorator;
};

DruneHttpCxnChoice ChooseHttpCxn(const DruneSettings& in_settings);

} // namespace Drune
} // namespace Tavro
