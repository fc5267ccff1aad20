// The task classes of the connection functions that take text: connecting in
// its three forms and setting a connection attribute. None of them ever runs
// on the shared pool, so each is only its arguments and the synchronous call.
// Each is a template on the wide flag: true for the export whose name ends in
// W, which hands its arguments to the connection unchanged; false for the
// 8-bit one, which converts its text through AnsiCalls and reaches the same
// wide method.
#pragma once

#include "ODBC/AsyncConfig.h"

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <type_traits>

namespace Tavro {
namespace ODBC {

class Connection;

/// Text as the export of the wide flag receives it.
template <bool TWide>
using ExportChar = std::conditional_t<TWide, SQLWCHAR, SQLCHAR>;

/// What every task class that never runs on the shared pool shares: the
/// object it names and its numbers.
template <class THandleObject, uint16_t TFunctionId, int TSlot>
struct SynchronousTask
{
    using HandleObject = THandleObject;
    static constexpr uint16_t FUNCTION_ID = TFunctionId;
    static constexpr int ASYNC_SLOT = TSlot;
};

template <uint16_t TFunctionId, int TSlot>
using SynchronousConnectionTask = SynchronousTask<Connection, TFunctionId, TSlot>;

template <bool TWide>
struct SQLConnectTask : SynchronousConnectionTask<SQL_API_SQLCONNECT, AsyncConfig::SLOT_CONNECT>
{
    struct TaskParameters
    {
        ExportChar<TWide>* m_serverName;
        int16_t m_serverNameLength;
        ExportChar<TWide>* m_userName;
        int16_t m_userNameLength;
        ExportChar<TWide>* m_authentication;
        int16_t m_authenticationLength;
    };

    static SQLRETURN DoSynchronously(Connection& io_connection, const TaskParameters& in_parameters);
};

template <bool TWide>
struct SQLDriverConnectTask : SynchronousConnectionTask<SQL_API_SQLDRIVERCONNECT, AsyncConfig::SLOT_DRIVER_CONNECT>
{
    struct TaskParameters
    {
        SQLHWND m_windowHandle;
        ExportChar<TWide>* m_inConnectionString;
        int16_t m_stringLength1;
        ExportChar<TWide>* m_outConnectionString;
        int16_t m_bufferLength;
        int16_t* m_stringLength2;
        uint16_t m_driverCompletion;
    };

    static SQLRETURN DoSynchronously(Connection& io_connection, const TaskParameters& in_parameters);
};

template <bool TWide>
struct SQLBrowseConnectTask : SynchronousConnectionTask<SQL_API_SQLBROWSECONNECT, AsyncConfig::SLOT_BROWSE_CONNECT>
{
    struct TaskParameters
    {
        ExportChar<TWide>* m_inConnectionString;
        int16_t m_stringLength1;
        ExportChar<TWide>* m_outConnectionString;
        int16_t m_bufferLength;
        int16_t* m_stringLength2;
    };

    static SQLRETURN DoSynchronously(Connection& io_connection, const TaskParameters& in_parameters);
};

/// The 8-bit form converts only values of attributes of the wide-string
/// kind; it refuses (HY092) an attribute neither known nor custom.
template <bool TWide>
struct SQLSetConnectAttrTask
    : SynchronousConnectionTask<SQL_API_SQLSETCONNECTATTR, AsyncConfig::SLOT_SET_CONNECT_ATTR>
{
    struct TaskParameters
    {
        int32_t m_attribute;
        void* m_value;
        int32_t m_stringLength;
    };

    static SQLRETURN DoSynchronously(Connection& io_connection, const TaskParameters& in_parameters);
};

extern template struct SQLConnectTask<true>;
extern template struct SQLConnectTask<false>;
extern template struct SQLDriverConnectTask<true>;
extern template struct SQLDriverConnectTask<false>;
extern template struct SQLBrowseConnectTask<true>;
extern template struct SQLBrowseConnectTask<false>;
extern template struct SQLSetConnectAttrTask<true>;
extern template struct SQLSetConnectAttrTask<false>;

} // namespace ODBC
} // namespace Tavro
