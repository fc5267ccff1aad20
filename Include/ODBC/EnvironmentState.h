// The ODBC states of an environment. Each operation either answers or
// raises; the environment's entry frame reports what is raised. An operation
// that moves the environment returns the next state; null keeps the current
// one.
#pragma once

#include "Support/AutoPtr.h"

#include <cstdint>

namespace Tavro {
namespace ODBC {

class Environment;

class EnvironmentState
{
public:
    explicit EnvironmentState(Environment& in_environment) : m_environment(in_environment) {}
    virtual ~EnvironmentState() = default;

    EnvironmentState(const EnvironmentState&) = delete;
    EnvironmentState& operator=(const EnvironmentState&) = delete;

    virtual Support::AutoPtr<EnvironmentState> SQLAllocHandle(int16_t in_handleType, void* in_inputHandle,
                                                              void** out_outputHandle, int16_t& out_returnCode) = 0;

    virtual Support::AutoPtr<EnvironmentState> SQLEndTran(int16_t in_completionType, int16_t& out_returnCode) = 0;

    virtual Support::AutoPtr<EnvironmentState> SQLFreeHandle(int16_t in_handleType, void* in_handle) = 0;

    virtual void SQLSetEnvAttr(int32_t in_attribute, void* in_value, int32_t in_length) = 0;

    /// The same in every state: the attribute store answers.
    void SQLGetEnvAttr(int32_t in_attribute, void* out_value, int32_t in_bufferLength, int32_t* out_stringLength);

protected:
    /// Raises "AllocNonConnInEnv" for anything but a connection handle.
    static void CheckConnectionHandleType(int16_t in_handleType);

    Environment& m_environment;
};

/// E1: no connection. Attributes may be set; there is no transaction to end.
class EnvironmentState1Allocated : public EnvironmentState
{
public:
    explicit EnvironmentState1Allocated(Environment& in_environment) : EnvironmentState(in_environment) {}

    Support::AutoPtr<EnvironmentState> SQLAllocHandle(int16_t in_handleType, void* in_inputHandle,
                                                      void** out_outputHandle, int16_t& out_returnCode) override;

    /// SQL_ERROR without a record, whatever the completion type.
    Support::AutoPtr<EnvironmentState> SQLEndTran(int16_t in_completionType, int16_t& out_returnCode) override;

    /// Raises "InvalidFreeHandleOperationInEnvAllocState": there is no
    /// connection to free.
    Support::AutoPtr<EnvironmentState> SQLFreeHandle(int16_t in_handleType, void* in_handle) override;

    void SQLSetEnvAttr(int32_t in_attribute, void* in_value, int32_t in_length) override;
};

/// E2: at least one connection. Attributes are fixed (HY010 for every one).
class EnvironmentState2Connection : public EnvironmentState
{
public:
    explicit EnvironmentState2Connection(Environment& in_environment) : EnvironmentState(in_environment) {}

    Support::AutoPtr<EnvironmentState> SQLAllocHandle(int16_t in_handleType, void* in_inputHandle,
                                                      void** out_outputHandle, int16_t& out_returnCode) override;

    /// HY012 "InvalidTransType" for a completion other than commit and
    /// rollback.
    Support::AutoPtr<EnvironmentState> SQLEndTran(int16_t in_completionType, int16_t& out_returnCode) override;

    Support::AutoPtr<EnvironmentState> SQLFreeHandle(int16_t in_handleType, void* in_handle) override;

    /// HY010 "FuncSeqErr" for every attribute.
    void SQLSetEnvAttr(int32_t in_attribute, void* in_value, int32_t in_length) override;
};

} // namespace ODBC
} // namespace Tavro
