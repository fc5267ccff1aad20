// Fixtures of the DML statement and parameter tests: the in-memory engine
// (with a conversion table the tests can refuse pairs of) over three tables,
// opened as AETable nodes, and two procedures; shorthands for columns,
// literals and rows.
#pragma once

#include "boolean_testing.h"

#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Relational/AETableConstructor.h"
#include "SQLEngine/AETree/Statement/AEDmlStatements.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "Support/AttributeData.h"

#include <memory>

namespace AETreeTesting {

class DmlTest : public FerrowTest::EngineTest
{
protected:
    // t: i INTEGER NOT NULL, d DECIMAL, f DOUBLE, v VARCHAR(10), w WVARCHAR(20);
    // one: x INTEGER; cased: c INTEGER, C INTEGER.
    void SetUp() override
    {
        using Tavro::DSI::DSI_NO_NULLS;
        using Tavro::Support::ENC_INVALID;
        m_catalog->m_tables.push_back({L"SPARK", L"default", L"t", {L"i", L"d", L"f", L"v", L"w"}, {},
                                       {{SQL_INTEGER, 0, ENC_INVALID, DSI_NO_NULLS},
                                        {SQL_DECIMAL},
                                        {SQL_DOUBLE},
                                        {SQL_VARCHAR, 10},
                                        {SQL_WVARCHAR, 20}}});
        m_catalog->m_tables.push_back({L"SPARK", L"default", L"one", {L"x"}, {}, {{SQL_INTEGER}}});
        m_catalog->m_tables.push_back(
            {L"SPARK", L"default", L"cased", {L"c", L"C"}, {}, {{SQL_INTEGER}, {SQL_INTEGER}}});
        // plain(a INTEGER, b VARCHAR); returning: a return value, then a VARCHAR.
        using Tavro::DSI::DSI_PARAM_INPUT;
        m_catalog->m_procedures.push_back(
            {L"SPARK",
             L"default",
             L"plain",
             {{L"a", SQL_INTEGER, DSI_PARAM_INPUT}, {L"b", SQL_VARCHAR, DSI_PARAM_INPUT}}});
        m_catalog->m_procedures.push_back(
            {L"SPARK",
             L"default",
             L"returning",
             {{L"result", SQL_DOUBLE, Tavro::DSI::DSI_PARAM_RETURN_VALUE}, {L"a", SQL_VARCHAR, DSI_PARAM_INPUT}}});
        MakeContext(true, 0);
    }

    // A fresh engine and context: the widening switch and the maximum
    // literal lengths are read when a marker is made.
    void MakeContext(bool in_widen, uint32_t in_maxCharLiteral, uint32_t in_maxBinaryLiteral = 0)
    {
        m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_MAX_CHAR_LITERAL_LEN,
                                         Tavro::Support::AttributeData::MakeNewUInt32AttributeData(in_maxCharLiteral));
        m_setup.m_connection.SetProperty(
            Tavro::DSI::DSI_CONN_MAX_BINARY_LITERAL_LEN,
            Tavro::Support::AttributeData::MakeNewUInt32AttributeData(in_maxBinaryLiteral));
        m_engine = std::make_unique<PredicateEngine>(&m_statement, m_catalog);
        if (!in_widen)
        {
            m_engine->SetProperty(
                DSIEXT_ENGINE_PARAM_LENGTH_FROM_LITERAL_LIMITS,
                Tavro::Support::AttributeData::MakeNewWStringAttributeData(tavro_wstring("N")).Detach());
        }
        m_engine->CreateContext();
        m_context = m_engine->GetContext();
    }

    RefusingConversions& Conversions()
    {
        return *static_cast<RefusingConversions*>(m_context->GetCustomBehaviorProvider()->GetSupportedConversions());
    }

    AutoPtr<AETable> Table(const wchar_t* in_name)
    {
        return AutoPtr<AETable>(new AETable(
            m_engine->OpenTable(tavro_wstring(L"SPARK"), tavro_wstring(L"default"), tavro_wstring(in_name),
                                TABLE_OPEN_READ_WRITE)));
    }

    static SharedPtr<AEColumn> ColumnOf(AETable& in_table, uint16_t in_column)
    {
        return SharedPtr<AEColumn>(new AEColumn(&in_table, in_column));
    }

    // The listed columns of an insert, by position in the table.
    static AutoPtr<AEValueList> Listed(AETable& in_table, std::initializer_list<uint16_t> in_columns)
    {
        AutoPtr<AEValueList> list(new AEValueList());
        for (uint16_t column : in_columns)
        {
            list->AddNode(ColumnOf(in_table, column));
        }
        return list;
    }

    static AutoPtr<AERelationalExpr> Row(std::initializer_list<Value> in_values)
    {
        return AutoPtr<AERelationalExpr>(new AETableConstructor(List(in_values)));
    }

    AutoPtr<AEInsert> Insert(AutoPtr<AETable> in_table, AutoPtr<AEValueList> in_columns,
                             AutoPtr<AERelationalExpr> in_source)
    {
        return AutoPtr<AEInsert>(new AEInsert(std::move(in_table), std::move(in_columns), std::move(in_source), m_context));
    }

    SharedPtr<AEParameter> Marker(uint16_t in_index = 1)
    {
        return SharedPtr<AEParameter>(new AEParameter(in_index, false, m_context));
    }

    std::unique_ptr<PredicateEngine> m_engine;
    DSIExtDataEngineContext* m_context = nullptr;
};

inline Value Number(const char* in_text)
{
    return Literal(PS_LT_UNSIGNED_INT, in_text);
}

} // namespace AETreeTesting
