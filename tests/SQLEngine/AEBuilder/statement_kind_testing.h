// The table-level forms a statement builder hands to their own builders
// (procedure calls, native queries, VALUES rows, PIVOT and UNPIVOT), built
// from parsed statements over an engine whose connection names neither
// catalogs nor schemas unless a test says otherwise.
#pragma once

#include "condition_testing.h"

#include <sqlext.h>

#include <functional>
#include <string>

namespace StatementKindTesting {

using namespace ConditionTesting;
using FerrowTest::MemoryProcedureData;

// The tables of the search-condition tests, v (i INTEGER, d DOUBLE, s
// WVARCHAR(20)), sales (region, quarter WVARCHAR(20); amount, units, a
// INTEGER), quarters (id, q1, q2, q3, q4 INTEGER), and procedures whose one result
// is the rows of u: p2 (two INTEGER inputs a and b with defaults), rv (a
// return value, then inputs a and b with defaults), only_rv (a return value
// only), none (no parameters), nodefault (one input without default) and
// s.sp in the catalog SPARK (one input with default).
inline std::shared_ptr<FerrowTest::MemoryCatalog> StatementKindCatalog()
{
    auto catalog = ConditionCatalog();
    catalog->m_tables.push_back(
        {L"", L"", L"v", {L"i", L"d", L"s"}, {}, {{SQL_INTEGER}, {SQL_DOUBLE}, {SQL_WVARCHAR, 20}}});
    const FerrowTest::MemoryColumnType integer{SQL_INTEGER};
    const FerrowTest::MemoryColumnType text{SQL_WVARCHAR, 20};
    catalog->m_tables.push_back({L"",
                                 L"",
                                 L"sales",
                                 {L"region", L"quarter", L"amount", L"units", L"a"},
                                 {},
                                 {text, text, integer, integer, integer}});
    catalog->m_tables.push_back({L"",
                                 L"",
                                 L"quarters",
                                 {L"id", L"q1", L"q2", L"q3", L"q4"},
                                 {},
                                 {integer, integer, integer, integer, integer}});
    size_t u = 0;
    while (L"u" != catalog->m_tables.at(u).m_name)
    {
        ++u;
    }
    const MemoryProcedureData::Parameter a{L"a", SQL_INTEGER, Tavro::DSI::DSI_PARAM_INPUT, true};
    const MemoryProcedureData::Parameter b{L"b", SQL_INTEGER, Tavro::DSI::DSI_PARAM_INPUT, true};
    const MemoryProcedureData::Parameter result{L"r", SQL_INTEGER, Tavro::DSI::DSI_PARAM_RETURN_VALUE, false};
    const MemoryProcedureData::Parameter plain{L"c", SQL_INTEGER, Tavro::DSI::DSI_PARAM_INPUT, false};
    catalog->m_procedures = {
        {L"", L"", L"p2", {a, b}, {u}}, {L"", L"", L"rv", {result, a, b}, {u}}, {L"", L"", L"only_rv", {result}, {u}},
        {L"", L"", L"none", {}, {u}},   {L"", L"", L"nodefault", {plain}, {u}}, {L"SPARK", L"s", L"sp", {a}, {u}},
    };
    return catalog;
}

class StatementKindTest : public ConditionTest
{
protected:
    StatementKindTest()
    {
        m_catalog = StatementKindCatalog();
        Names(false, false, L".", L"");
    }

    // What the connection says of catalogs and schemas; the engine and its
    // scope are made anew, so that the context reads it.
    void Names(bool in_catalogs, bool in_schemas, const std::wstring& in_separator, const std::wstring& in_current)
    {
        FerrowTest::MemoryDataEngine::SetNameSupport(m_setup.m_connection, in_catalogs, in_schemas, in_separator,
                                                     in_current);
        Reengine();
    }

    // The identifier cases (SQL_IC_*) of unquoted and quoted names.
    void Cases(uint16_t in_unquoted, uint16_t in_quoted)
    {
        m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_IDENTIFIER_CASE,
                                         Tavro::Support::AttributeData::MakeNewUInt16AttributeData(in_unquoted));
        m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_QUOTED_IDENTIFIER_CASE,
                                         Tavro::Support::AttributeData::MakeNewUInt16AttributeData(in_quoted));
        Reengine();
    }

    void Reengine()
    {
        m_relations.clear();
        m_scope = SharedPtr<AEQueryScope>();
        m_engine = Engine();
        m_engine->CreateContext();
        m_scope = AEQueryScope::CreateQueryScope(*m_engine);
    }

    // The key of the raised error, or "" when the call returns.
    static std::string Key(const std::function<void()>& in_call)
    {
        const auto raised = FerrowTest::Raised(in_call);
        return raised ? raised->GetMessageKeyOrText().GetAsUTF8() : std::string();
    }
};

} // namespace StatementKindTesting
