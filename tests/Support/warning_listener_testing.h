// A warning listener that records every call made on it, as text fields
// that tests compare, for the tests of conversion outcomes and of the
// listeners that report them.
#pragma once

#include "Support/IWarningListener.h"
#include "Support/SQLState.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace FerrowTest {

using Tavro::Support::DiagState;
using Tavro::Support::ErrorException;
using Tavro::Support::SQLState;
using Tavro::Support::tavro_wstring;

// One call on the listener, as text fields that tests compare.
struct Posted
{
    // Names the family of the call, such as "warning" or "preformatted-error". It doesn't tell
    // which overload was used: a post by DiagState and one by SQLState give equal records when
    // their state texts are equal.
    std::string m_kind;
    std::string m_state;
    // The component id for keyed posts and the message code for preformatted ones, so read it
    // together with m_kind. The exception overloads record 0.
    int32_t m_componentOrCode;
    // The message key for keyed posts and the finished text for preformatted ones, both as UTF-8.
    std::string m_keyOrText;
    // Empty when the overload takes no parameters and also when the caller passed an empty list;
    // the record can't tell the two apart.
    std::vector<std::string> m_parameters;
    int64_t m_row;
    int32_t m_column;
};

// The characters are copied into the returned std::string before the temporary SQLState is
// destroyed, so the result doesn't depend on its buffer.
inline std::string StateText(DiagState in_state)
{
    return SQLState(in_state).c_str();
}

// Keeps order and count, so the text at index n is the parameter at index n.
inline std::vector<std::string> Texts(const std::vector<tavro_wstring>& in_parameters)
{
    std::vector<std::string> texts;
    for (const tavro_wstring& parameter : in_parameters)
    {
        texts.push_back(parameter.GetAsUTF8());
    }
    return texts;
}

class RecordingWarningListener : public Tavro::Support::IWarningListener
{
public:
    // Calls in order of arrival. It only grows: a test that reuses a listener has to clear it or
    // count from its old size. A further post may reallocate the vector, so don't hold a reference
    // to an element across posts. Nothing here locks it.
    std::vector<Posted> m_calls;

    // Fixed, because SetLocale drops its argument: a test that sets another locale still reads
    // "en-US" back.
    std::string GetLocale() override { return "en-US"; }
    void SetLocale(const std::string&) override {}

    void PostError(DiagState in_state, int32_t in_componentId, const tavro_wstring& in_key,
                   const std::vector<tavro_wstring>& in_parameters, int64_t in_row, int32_t in_column) override
    {
        Record("error", StateText(in_state), in_componentId, in_key, Texts(in_parameters), in_row, in_column);
    }
    void PostError(DiagState in_state, int32_t in_componentId, const tavro_wstring& in_key, int64_t in_row,
                   int32_t in_column) override
    {
        Record("error", StateText(in_state), in_componentId, in_key, {}, in_row, in_column);
    }
    void PostError(const SQLState& in_state, int32_t in_componentId, const tavro_wstring& in_key,
                   const std::vector<tavro_wstring>& in_parameters, int64_t in_row, int32_t in_column) override
    {
        Record("error", in_state.c_str(), in_componentId, in_key, Texts(in_parameters), in_row, in_column);
    }
    void PostError(const SQLState& in_state, int32_t in_componentId, const tavro_wstring& in_key, int64_t in_row,
                   int32_t in_column) override
    {
        Record("error", in_state.c_str(), in_componentId, in_key, {}, in_row, in_column);
    }
    // The exception isn't read. The record shows that this overload was called and when, with an
    // empty state and key and zeros for the numbers.
    void PostError(ErrorException&) override { Record("error-exception", "", 0, tavro_wstring(), {}, 0, 0); }
    void PostPreformattedError(DiagState in_state, int32_t in_code, const tavro_wstring& in_text, int64_t in_row,
                               int32_t in_column) override
    {
        Record("preformatted-error", StateText(in_state), in_code, in_text, {}, in_row, in_column);
    }
    void PostPreformattedError(const SQLState& in_state, int32_t in_code, const tavro_wstring& in_text, int64_t in_row,
                               int32_t in_column) override
    {
        Record("preformatted-error", in_state.c_str(), in_code, in_text, {}, in_row, in_column);
    }
    void PostPreformattedWarning(DiagState in_state, int32_t in_code, const tavro_wstring& in_text, int64_t in_row,
                                 int32_t in_column) override
    {
        Record("preformatted-warning", StateText(in_state), in_code, in_text, {}, in_row, in_column);
    }
    void PostPreformattedWarning(const SQLState& in_state, int32_t in_code, const tavro_wstring& in_text,
                                 int64_t in_row, int32_t in_column) override
    {
        Record("preformatted-warning", in_state.c_str(), in_code, in_text, {}, in_row, in_column);
    }
    void PostWarning(DiagState in_state, int32_t in_componentId, const tavro_wstring& in_key, int64_t in_row,
                     int32_t in_column) override
    {
        Record("warning", StateText(in_state), in_componentId, in_key, {}, in_row, in_column);
    }
    void PostWarning(const SQLState& in_state, int32_t in_componentId, const tavro_wstring& in_key, int64_t in_row,
                     int32_t in_column) override
    {
        Record("warning", in_state.c_str(), in_componentId, in_key, {}, in_row, in_column);
    }
    void PostWarning(DiagState in_state, int32_t in_componentId, const tavro_wstring& in_key,
                     const std::vector<tavro_wstring>& in_parameters, int64_t in_row, int32_t in_column) override
    {
        Record("warning", StateText(in_state), in_componentId, in_key, Texts(in_parameters), in_row, in_column);
    }
    void PostWarning(const SQLState& in_state, int32_t in_componentId, const tavro_wstring& in_key,
                     const std::vector<tavro_wstring>& in_parameters, int64_t in_row, int32_t in_column) override
    {
        Record("warning", in_state.c_str(), in_componentId, in_key, Texts(in_parameters), in_row, in_column);
    }
    // Drops the state as well as the exception, so the record can't show which state was passed
    // in.
    void PostWarning(ErrorException&, DiagState) override
    {
        Record("warning-exception", "", 0, tavro_wstring(), {}, 0, 0);
    }
    void PostWarning(ErrorException&, const SQLState&) override
    {
        Record("warning-exception", "", 0, tavro_wstring(), {}, 0, 0);
    }

private:
    // The one place where m_calls grows, and every overload ends here. The braced list fills
    // Posted by position, so a change to the order of its fields must be made here too. The
    // parameters arrive by value and are moved into the record, which spares a second copy of the
    // list.
    void Record(const char* in_kind, const std::string& in_state, int32_t in_component, const tavro_wstring& in_key,
                std::vector<std::string> in_parameters, int64_t in_row, int32_t in_column)
    {
        m_calls.push_back(
            {in_kind, in_state, in_component, in_key.GetAsUTF8(), std::move(in_parameters), in_row, in_column});
    }
};

} // namespace FerrowTest
