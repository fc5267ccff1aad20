// A connection that declares the parser's limits, and the checks of what a
// parse raises.
#pragma once

#include "DSI/DSIConnPropertyKey.h"
#include "SQLEngine/Parser/PSParserException.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/AttributeData.h"
#include "dsi_test_doubles.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ParserTesting {

using Tavro::DSI::DSIConnPropertyKey;
using Tavro::Support::AttributeData;
using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;

// A connection whose properties the test sets; unset ones are absent.
class LimitConnection : public FerrowTest::BareConnection
{
public:
    // The properties that the connection answers with 32-bit values.
    static bool IsWide(DSIConnPropertyKey in_key)
    {
        using namespace Tavro::DSI;
        return (DSI_CONN_MAX_BINARY_LITERAL_LEN == in_key) || (DSI_CONN_MAX_CHAR_LITERAL_LEN == in_key) ||
               (DSI_CONN_MAX_INDEX_SIZE == in_key) || (DSI_CONN_MAX_ROW_SIZE == in_key) ||
               (DSI_CONN_MAX_STATEMENT_LEN == in_key) || (DSI_CONN_RETURN_ESCAPE_CLAUSE == in_key);
    }

    LimitConnection() { SetLimit(Tavro::DSI::DSI_CONN_MAX_IDENTIFIER_LEN, 128); }

    void SetLimit(DSIConnPropertyKey in_key, uint32_t in_value)
    {
        m_properties[in_key] = IsWide(in_key)
                                   ? AttributeData::MakeNewUInt32AttributeData(in_value)
                                   : AttributeData::MakeNewUInt16AttributeData(static_cast<uint16_t>(in_value));
    }

    void SetText(DSIConnPropertyKey in_key, const char* in_text)
    {
        m_properties[in_key] = AttributeData::MakeNewWStringAttributeData(tavro_wstring(in_text));
    }

    AttributeData* GetProperty(DSIConnPropertyKey in_key) override
    {
        auto found = m_properties.find(in_key);
        return (m_properties.end() == found) ? nullptr : found->second.Get();
    }

private:
    std::map<DSIConnPropertyKey, AutoPtr<AttributeData>> m_properties;
};

// UTF-8 text as the parser's input.
inline tavro_wstring Utf8(const std::string& in_text)
{
    return tavro_wstring(in_text.c_str(), static_cast<int32_t>(in_text.size()), Tavro::Support::ENC_UTF_8);
}

// What an operation raised: the key, the parameters and the state.
struct Raised
{
    bool m_raised = false;
    std::string m_key;
    std::vector<std::string> m_parameters;
    Tavro::Support::DiagState m_state = Tavro::Support::DIAG_GENERAL_ERROR;
};

inline Raised RaisedBy(const std::function<void()>& in_operation)
{
    Raised raised;
    try
    {
        in_operation();
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        raised.m_raised = true;
        raised.m_key = e.GetMessageKeyOrText().GetAsUTF8();
        for (const auto& parameter : e.GetMessageParams())
        {
            raised.m_parameters.push_back(parameter.GetAsUTF8());
        }
        raised.m_state = e.GetStateKey();
    }
    return raised;
}

} // namespace ParserTesting
