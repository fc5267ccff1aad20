#include "TestDataEngine.h"

#include "DSI/DSIExceptionUtilities.h"
#include "DSI/DSIMetadataSource.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/IQueryExecutor.h"
#include "DSI/IResult.h"
#include "DSI/IStatement.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "TestDSIDriver.h"

namespace FerrowTest {

using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;

std::map<Tavro::DSI::DSIMetadataTableID, std::vector<TestMetadataRow>> TestCatalogScript::s_rows;
std::vector<TestMetadataCall> TestCatalogScript::s_calls;

void TestCatalogScript::Reset()
{
    s_rows.clear();
    s_calls.clear();
}

namespace {

/// Scripted rows, forward only; closing the cursor starts them over.
class TestMetadataSource : public Tavro::DSI::DSIMetadataSource
{
public:
    TestMetadataSource(const Tavro::DSI::DSIMetadataRestrictions& in_restrictions, std::vector<TestMetadataRow> in_rows)
        : DSIMetadataSource(in_restrictions), m_rows(std::move(in_rows)), m_next(0)
    {
    }

    void CloseCursor() override { m_next = 0; }

    bool GetMetadata(Tavro::DSI::DSIOutputMetadataColumnTag in_tag, Tavro::Support::SqlData* io_data, int64_t in_offset,
                     int64_t in_maxSize) override
    {
        const TestMetadataRow& row = m_rows.at(m_next - 1);
        const auto found = row.find(in_tag);
        if (row.end() == found)
        {
            io_data->SetNull(true);
            return false;
        }
        return Tavro::DSI::DSITypeUtilities::OutputWVarCharStringData(tavro_wstring(found->second), io_data, in_offset,
                                                                      in_maxSize);
    }

    bool Move(Tavro::DSI::DSIDirection, int64_t) override
    {
        if (m_next <= m_rows.size())
        {
            ++m_next;
        }
        return m_next <= m_rows.size();
    }

private:
    std::vector<TestMetadataRow> m_rows;
    // One past the current row: 0 before the first.
    size_t m_next;
};

std::string TextOf(const Tavro::Support::Variant& in_value)
{
    return (Tavro::Support::Variant::TYPE_NULL == in_value.GetValueType()) ? std::string("<null>")
                                                                           : in_value.GetWStringValue().GetAsUTF8();
}

} // namespace

AutoPtr<Tavro::DSI::IResult> TestDataEngine::MakeNewMetadataResult(
    Tavro::DSI::DSIMetadataTableID in_tableId, const std::vector<Tavro::Support::Variant>& in_restrictions,
    const tavro_wstring& in_escapeChar, const tavro_wstring& in_identifierQuoteChar, bool in_isMetadataId)
{
    TestMetadataCall call{
        in_tableId, {}, in_escapeChar.GetAsUTF8(), in_identifierQuoteChar.GetAsUTF8(), in_isMetadataId};
    for (const Tavro::Support::Variant& argument : in_restrictions)
    {
        call.m_arguments.push_back(TextOf(argument));
    }
    TestCatalogScript::s_calls.push_back(call);
    return DSIDataEngine::MakeNewMetadataResult(in_tableId, in_restrictions, in_escapeChar, in_identifierQuoteChar,
                                                in_isMetadataId);
}

AutoPtr<Tavro::DSI::DSIMetadataSource>
TestDataEngine::MakeNewMetadataTable(Tavro::DSI::DSIMetadataTableID in_tableId,
                                     Tavro::DSI::DSIMetadataRestrictions& in_restrictions, const tavro_wstring&,
                                     const tavro_wstring&, bool)
{
    const auto found = TestCatalogScript::s_rows.find(in_tableId);
    if (TestCatalogScript::s_rows.end() == found)
    {
        Tavro::DSI::DSIExceptionUtilities::DSIThrowFunctionNotSupportedException();
    }
    return AutoPtr<Tavro::DSI::DSIMetadataSource>(new TestMetadataSource(in_restrictions, found->second));
}

Tavro::Support::AutoPtr<Tavro::DSI::IQueryExecutor>
TestDataEngine::Prepare(const Tavro::Support::tavro_wstring& in_sqlQuery, bool in_flag)
{
    if (!TestDriverScript::s_prepare)
    {
        Tavro::DSI::DSIExceptionUtilities::DSIThrowFunctionNotSupportedException();
    }
    TestPrepareCall call{*m_statement->GetParentConnection(), in_sqlQuery, in_flag, m_isDirectExecute};
    return TestDriverScript::s_prepare(call);
}

} // namespace FerrowTest
