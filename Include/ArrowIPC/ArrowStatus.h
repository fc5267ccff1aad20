// The outcome of an Arrow IPC reading step: success, or a code text and a
// message. Callers turn a failure into their own error; the reader itself
// throws nothing over malformed input.
#pragma once

#include <string>
#include <utility>

namespace Tavro {
namespace ArrowIPC {

class ArrowStatus
{
public:
    ArrowStatus() = default;

    static ArrowStatus OK()
    {
        return ArrowStatus();
    }

    // Input that breaks the format: truncated, out of bounds, inconsistent.
    static ArrowStatus Invalid(std::string in_message)
    {
        return ArrowStatus("Invalid", std::move(in_message));
    }

    // Input in the format, but using what this reader does not read.
    static ArrowStatus NotImplemented(std::string in_message)
    {
        return ArrowStatus("NotImplemented", std::move(in_message));
    }

    bool IsOK() const
    {
        return m_code.empty();
    }

    // "" on success, otherwise "Invalid" or "NotImplemented".
    const std::string& GetCode() const
    {
        return m_code;
    }

    const std::string& GetMessage() const
    {
        return m_message;
    }

private:
    ArrowStatus(std::string in_code, std::string in_message) : m_code(std::move(in_code)), m_message(std::move(in_message))
    {
    }

    std::string m_code;
    std::string m_message;
};

} // namespace ArrowIPC
} // namespace Tavro

// Returns the status of an expression when it is a failure.
#define ARROW_IPC_RETURN_IF_FAILED(expression)                                                                         \
    do                                                                                                                 \
    {                                                                                                                  \
        ::Tavro::ArrowIPC::ArrowStatus arrowIpcStatus_ = (expression);                                                 \
        if (!arrowIpcStatus_.IsOK())                                                                                   \
        {                                                                                                              \
            return arrowIpcStatus_;                                                                                    \
        }                                                                                                              \
    } while (false)
