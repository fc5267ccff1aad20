/*
 * Reads the TLS, SASL and HTTP options of the command line into ServerOptions. ParseSecureArgument
 * handles one option at a time and stores it without looking at the others. FinishSecureOptions
 * then settles what depends on several of them, so it must run after the last argument, and only
 * once: with HTTPS a second run would overwrite the certificate and key with the emptied TLS
 * options. Values that cannot be used end in std::invalid_argument.
 */
#include "SecureCommandLine.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace FerrowTestServer {

namespace {

// Takes a whole decimal number that fits 32 bits; what names the option in the error text.
unsigned ToUnsigned(const std::string& text, const std::string& what)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    // strtoul accepts a leading minus and wraps the value round, so the sign is refused by hand.
    // The end pointer catches trailing text, as in 64k, and errno catches overflow of unsigned
    // long. Where that type has 64 bits, 4294967296 parses well and is stopped by the last test.
    if (text.empty() || text[0] == '-' || *end != '\0' || errno != 0 || value > 0xFFFFFFFFul)
    {
        throw std::invalid_argument(what + " takes a number, not '" + text + "'");
    }
    return static_cast<unsigned>(value);
}

std::string Mechanism(const std::string& name)
{
    if (name != "PLAIN" && name != "GSSAPI")
    {
        throw std::invalid_argument("--sasl takes PLAIN or GSSAPI, not '" + name + "'");
    }
    return name;
}

} // namespace

std::string HttpPath(const std::string& path)
{
    // An empty path becomes the root, a single slash.
    return (!path.empty() && path[0] == '/') ? path : "/" + path;
}

// Returns false, with line untouched, when the option is not one of these, so the caller can try
// it elsewhere. The value function is called once, and only in the branch of an option that takes
// a value; --no-sasl does not call it.
bool ParseSecureArgument(const std::string& argument, const std::function<const std::string&()>& value,
                         CommandLine& line)
{
    ServerOptions& options = line.options;
    if (argument == "--tls-cert")
        options.tls.certificateFile = value();
    else if (argument == "--tls-key")
        options.tls.keyFile = value();
    else if (argument == "--tls-max-version")
        options.tls.maxVersion = value();
    else if (argument == "--sasl")
        options.sasl.mechanism = Mechanism(value());
    else if (argument == "--no-sasl")
        line.noSasl = true;
    else if (argument == "--sasl-user")
    {
        options.sasl.user = value();
        // A user or a password alone is enough to end the default of accepting anyone, which
        // FinishSecureOptions decides from this flag.
        line.plainUserGiven = true;
    }
    else if (argument == "--sasl-password")
    {
        options.sasl.password = value();
        line.plainUserGiven = true;
    }
    else if (argument == "--sasl-service")
        options.sasl.service = value();
    else if (argument == "--sasl-host")
        options.sasl.host = value();
    else if (argument == "--sasl-max-ssf")
        options.sasl.maxSsf = ToUnsigned(value(), argument);
    else if (argument == "--sasl-max-buffer")
        options.sasl.maxBuffer = ToUnsigned(value(), argument);
    else if (argument == "--http" || argument == "--https")
    {
        // Both options write the same two fields, so the last one given decides the transport and
        // the path.
        options.transport = argument == "--http" ? TransportKind::Http : TransportKind::Https;
        options.http.path = HttpPath(value());
    }
    else if (argument == "--http-user")
    {
        // Naming a user is what switches Basic authentication on.
        options.http.auth = HttpAuthKind::Basic;
        options.http.user = value();
    }
    else if (argument == "--http-password")
        options.http.password = value();
    else
        return false;
    return true;
}

void FinishSecureOptions(CommandLine& line)
{
    ServerOptions& options = line.options;
    if (line.noSasl)
    {
        // The contradiction is found here and not while parsing, so it is reported whichever of
        // the two options came first.
        if (options.sasl.Enabled())
        {
            throw std::invalid_argument("--no-sasl and --sasl " + options.sasl.mechanism + " contradict each other");
        }
    }
    else if (options.transport == TransportKind::Binary)
    {
        if (!options.sasl.Enabled())
        {
            options.sasl.mechanism = "PLAIN";
        }
        // With no SASL option on the binary transport the result is PLAIN with any user accepted.
        // Adding --sasl-user makes anyUser false, and so does GSSAPI, where the password check has
        // no part.
        options.sasl.anyUser = options.sasl.mechanism == "PLAIN" && !line.plainUserGiven;
    }
    // HTTPS serves the TLS certificate from its own options: the binary
    // transport's TLS stays off.
    if (options.transport == TransportKind::Https)
    {
        // The copies must come before the reset below, which clears both file names.
        options.http.certificate = options.tls.certificateFile;
        options.http.privateKey = options.tls.keyFile;
        options.tls = TlsOptions();
    }
}

// The literals join into one string without separators, so each line brings its own line end. An
// option added to ParseSecureArgument has to be added here by hand.
std::string SecureUsage()
{
    return "  --tls-cert FILE        serve TLS with this PEM certificate (chain after it)\n"
           "  --tls-key FILE         and this PEM private key\n"
           "  --tls-max-version V    the highest TLS version served: 1.0, 1.1, 1.2 or 1.3\n"
           "  --sasl MECH            SASL framing with PLAIN or GSSAPI (inside TLS when both);\n"
           "                         the binary transport's default is PLAIN taking any user\n"
           "                         and password, as a Spark Thrift Server's\n"
           "  --no-sasl              the plain binary framing, without SASL\n"
           "  --sasl-user NAME       PLAIN: the one user accepted (default: any)\n"
           "  --sasl-password TEXT   PLAIN: and its password (a test password: it shows in ps)\n"
           "  --sasl-service NAME    GSSAPI: the service (default ferrow) of the keytab's\n"
           "  --sasl-host NAME       principal service/host (default localhost); KRB5_KTNAME\n"
           "                         names the keytab\n"
           "  --sasl-max-ssf N       the strongest security layer offered (default 0: none)\n"
           "  --sasl-max-buffer N    the largest wrapped packet taken (default 65536)\n"
           "  --http PATH            serve HTTP, one POST per call, at this path (a leading\n"
           "                         slash is added when missing: cliservice is /cliservice)\n"
           "  --https PATH           serve HTTPS at this path, with --tls-cert and --tls-key\n"
           "  --http-user NAME       HTTP(S): the one user accepted by Basic authentication\n"
           "  --http-password TEXT   HTTP(S): and its password (a test password: it shows in ps)\n";
}

} // namespace FerrowTestServer
