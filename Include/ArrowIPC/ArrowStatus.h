// The outcome of an Arrow IPC reading step: success, or a code text and a
// message. Callers turn a failure into their own error; the reader itself
// throws nothing over malformed input.
#pragma once

#include <memory>
#include <string>
#include <utility>

namespace Tavro {
namespace ArrowIPC {

class ArrowStatus
{
public:
    ArrowStatus() = default;

    ArrowStatus(ArrowStatus&&) noexcept = default;
    ArrowStatus& operator=(ArrowStatus&&) noexcept = default;

    ArrowStatus(const ArrowStatus& in_other)
        : m_failure(nullptr == in_other.m_failure ? nullptr : std::make_unique<Failure>(*in_other.m_failure))
    {
    }

    ArrowStatus& operator=(const ArrowStatus& in_other)
    {
        if (this != &in_other)
        {
            m_failure = nullptr == in_other.m_failure ? nullptr : std::make_unique<Failure>(*in_other.m_failure);
        }
        return *this;
    }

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
        return nullptr == m_failure;
    }

    // "" on success, otherwise "Invalid" or "NotImplemented".
    const std::string& GetCode() const
    {
        return nullptr == m_failure ? NoText() : m_failure->m_code;
    }

    const std::string& GetMessage() const
    {
        return nullptr == m_failure ? NoText() : m_failure->m_message;
    }

private:
    struct Failure
    {
        std::string m_code;
        std::string m_message;
    };

    ArrowStatus(std::string in_code, std::string in_message)
        : m_failure(std::make_unique<Failure>(Failure{std::move(in_code), std::move(in_message)}))
    {
    }

    static const std::string& NoText()
    {
        static const std::string s_empty;
        return s_empty;
    }

    // Every step of a read makes a status, nearly always a success: it holds
    // nothing, and only a failure owns its texts.
    std::unique_ptr<Failure> m_failure;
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
