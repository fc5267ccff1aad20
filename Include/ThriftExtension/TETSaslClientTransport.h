// The driver's SASL client transport: a SASL client configured from the
// connection's settings (mechanism, user and password, Kerberos service,
// host, realm and delegation), over a library started once per process.
#pragma once

#include "ThriftExtension/TSaslTransport.h"

#include <sasl/sasl.h>

#include <string>
#include <vector>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace ThriftExtension {

class TESettings;

class TETSaslClientTransport : public apache::thrift::transport::TSaslClientTransport
{
public:
    // The settings and the logger (which may be null) outlive the transport.
    // A mechanism other than Kerberos, plain or MapR security is refused.
    TETSaslClientTransport(std::shared_ptr<apache::thrift::transport::TTransport> in_transport,
                           const TESettings& in_settings, const std::string& in_host, Support::ILogger* in_logger);
    ~TETSaslClientTransport() override;

    // A peer's failure status becomes "TEAuthError".
    void open() override;

    static void UseCustomPlugins(bool in_use) { s_useCustomPlugins = in_use; }
    static bool IsUsingSaslSSPI() { return false; }

    // For tests: whether the library is started, and the plug-in directory
    // handed to it (empty: the library's default).
    static bool IsSaslLibraryStarted();
    static std::string GetPluginDirectory();

    // The library's callbacks; public so that tests can call them with the
    // context the transport gives.
    static int LoggingCallback(void* in_context, int in_level, const char* in_message);
    static int AuthNameCallback(void* in_context, int in_id, const char** out_result, unsigned* out_length);
    static int RealmCallback(void* in_context, int in_id, const char** in_available, const char** out_result);
    static int OptionCallback(void* in_context, const char* in_plugin, const char* in_option, const char** out_result,
                              unsigned* out_length);
    static int SecretCallback(sasl_conn_t* in_connection, void* in_context, int in_id, sasl_secret_t** out_secret);

    const std::vector<sasl_callback_t>& GetCallbacks() const { return m_callbacks; }

private:
    void StartSaslLibrary();
    void BuildCallbacks();

    static bool s_useCustomPlugins;

    const TESettings& m_settings;
    Support::ILogger* m_logger;
    std::vector<sasl_callback_t> m_callbacks;
    // The password in the library's secret layout: length, bytes, a zero.
    std::vector<unsigned char> m_secret;
};

} // namespace ThriftExtension
} // namespace Tavro
