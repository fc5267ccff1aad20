// The command-line options of ferrow-hs2-server for its TLS, SASL and HTTP.
#pragma once

#include <TestServer/ServerOptions.h>

#include <functional>
#include <string>

namespace FerrowTestServer {

// Takes the argument into the command line when it is one of these; value()
// reads the argument's value. std::invalid_argument for a bad value.
bool ParseSecureArgument(const std::string& argument, const std::function<const std::string&()>& value,
                         CommandLine& line);
// What the secure arguments settle only together, once all are read. As a
// Spark Thrift Server does by default, the binary transport frames with SASL
// PLAIN and takes any user and password, unless --no-sasl, another mechanism
// or a PLAIN user says otherwise.
void FinishSecureOptions(CommandLine& line);
// "/cliservice" for "cliservice": the path of a request always starts with a
// slash, so a path given without one would match nothing.
std::string HttpPath(const std::string& path);
std::string SecureUsage();

} // namespace FerrowTestServer
