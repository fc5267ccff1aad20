/*
 * Runs the connection calls that carry text, each in a wide and an ANSI form chosen at compile
 * time. Both forms end in the same method of the connection: the wide one passes the stored
 * parameters straight on, while the ANSI one goes through a helper that converts the text and
 * calls back with wide buffers. Text that comes back takes the same way in reverse, within the
 * same call.
 */
#include "ODBC/ConnectionTextTasks.h"

#include "ODBC/AnsiCalls.h"
#include "ODBC/Connection.h"

namespace Tavro {
namespace ODBC {

// The user name and the authentication text are converted along with the server name, and the
// connection is called from inside the helper. The converted buffers are thus used only while the
// helper is still running.
template <bool TWide>
SQLRETURN SQLConnectTask<TWide>::DoSynchronously(Connection& io_connection, const TaskParameters& in_parameters)
{
    const TaskParameters& p = in_parameters;
    if constexpr (TWide)
    {
        return io_connection.SQLConnectW(p.m_serverName, p.m_serverNameLength, p.m_userName, p.m_userNameLength,
                                         p.m_authentication, p.m_authenticationLength);
    }
    return AnsiCalls::Connect(p.m_serverName, p.m_serverNameLength, p.m_userName, p.m_userNameLength,
                              p.m_authentication, p.m_authenticationLength,
                              [&](void* in_server, int16_t in_serverLength, void* in_user, int16_t in_userLength,
                                  void* in_authentication, int16_t in_authenticationLength) {
                                  return io_connection.SQLConnectW(in_server, in_serverLength, in_user, in_userLength,
                                                                   in_authentication, in_authenticationLength);
                              });
}

template <bool TWide>
SQLRETURN SQLDriverConnectTask<TWide>::DoSynchronously(Connection& io_connection, const TaskParameters& in_parameters)
{
    const TaskParameters& p = in_parameters;
    // Written once for both forms. The window handle and the completion mode are taken from the
    // parameters here, since conversion does not concern them and the helper need not know of
    // them.
    const auto wide = [&](void* in_text, int16_t in_length, void* out_text, int16_t in_bufferLength,
                          int16_t* out_length) {
        return io_connection.SQLDriverConnectW(p.m_windowHandle, in_text, in_length, out_text, in_bufferLength,
                                               out_length, p.m_driverCompletion);
    };
    if constexpr (TWide)
    {
        return wide(p.m_inConnectionString, p.m_stringLength1, p.m_outConnectionString, p.m_bufferLength,
                    p.m_stringLength2);
    }
    // Unlike Connect, this helper also returns text to the application, and it is given the
    // connection's diagnostics for that work.
    return AnsiCalls::DriverConnect(io_connection.GetDiagManager(), p.m_inConnectionString, p.m_stringLength1,
                                    p.m_outConnectionString, p.m_bufferLength, p.m_stringLength2, wide);
}

template <bool TWide>
SQLRETURN SQLBrowseConnectTask<TWide>::DoSynchronously(Connection& io_connection, const TaskParameters& in_parameters)
{
    const TaskParameters& p = in_parameters;
    // Has the same signature as the lambda of SQLDriverConnect, but adds no further parameters to
    // the call.
    const auto wide = [&](void* in_text, int16_t in_length, void* out_text, int16_t in_bufferLength,
                          int16_t* out_length) {
        return io_connection.SQLBrowseConnectW(in_text, in_length, out_text, in_bufferLength, out_length);
    };
    if constexpr (TWide)
    {
        return wide(p.m_inConnectionString, p.m_stringLength1, p.m_outConnectionString, p.m_bufferLength,
                    p.m_stringLength2);
    }
    return AnsiCalls::BrowseConnect(io_connection.GetDiagManager(), p.m_inConnectionString, p.m_stringLength1,
                                    p.m_outConnectionString, p.m_bufferLength, p.m_stringLength2, wide);
}

// An attribute's value may be text or a number, and the ANSI form must know which before it
// touches the value.
template <bool TWide>
SQLRETURN SQLSetConnectAttrTask<TWide>::DoSynchronously(Connection& io_connection, const TaskParameters& in_parameters)
{
    const TaskParameters& p = in_parameters;
    // The length is 32 bits wide here, while the connection strings above are counted in 16 bits.
    const auto wide = [&](void* in_value, int32_t in_length) {
        return io_connection.SQLSetConnectAttr(p.m_attribute, in_value, in_length);
    };
    if constexpr (TWide)
    {
        return wide(p.m_value, p.m_stringLength);
    }
    // The type is asked for first and handed to the helper with the value. Without it, an integer
    // stored in the pointer could be taken for the address of a text.
    return AnsiCalls::SetAttribute(AnsiCalls::GetConnectionAttributeType(io_connection, p.m_attribute), p.m_value,
                                   p.m_stringLength, wide);
}

// Both forms of each task are instantiated here because their bodies are not visible to the files
// that use them.
template struct SQLConnectTask<true>;
template struct SQLConnectTask<false>;
template struct SQLDriverConnectTask<true>;
template struct SQLDriverConnectTask<false>;
template struct SQLBrowseConnectTask<true>;
template struct SQLBrowseConnectTask<false>;
template struct SQLSetConnectAttrTask<true>;
template struct SQLSetConnectAttrTask<false>;

} // namespace ODBC
} // namespace Tavro
