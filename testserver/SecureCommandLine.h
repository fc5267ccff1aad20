// The command-line options of ferrow-hs2-server for its TLS, SASL and HTTP.
#pragma once

#include <TestServer/ServerOptions.h>

#include <functional>
#include <string>

namespace FerrowTestServer {

// Takes the argument into the options when it is one of these; value()
// reads the argument's value. std::invalid_argument for a bad value.
bool ParseSecureArgument(const std::string& argument, const std::function<const std::string&()>& value,
                         ServerOptions& options);
// What the secure arguments settle only together, once all are read.
void FinishSecureOptions(ServerOptions& options);
std::string SecureUsage();

} // namespace FerrowTestServer
