/*
 * Answers catalog functions from rows kept as text and turns prepared texts into executors. A
 * catalog call enters at MakeNewMetadataResult, which records it and passes it to the base; the
 * rows then come from MakeNewMetadataTable as a source that walks its own copy of them. In both
 * paths the test's script is asked before the sample data, and a call that neither can answer
 * raises "not supported". The script and the record of calls are static, so every engine in the
 * process shares them until Reset.
 */
#include "TestDataEngine.h"

#include "DSI/DSIExceptionUtilities.h"
#include "DSI/DSIMetadataSource.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/IQueryExecutor.h"
#include "DSI/IResult.h"
#include "DSI/IStatement.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "SampleQueryExecutor.h"
#include "SampleStatements.h"
#include "TestDSIDriver.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>

namespace FerrowTest {

using Tavro::Support::AutoPtr;
using Tavro::Support::tavro_wstring;

std::map<Tavro::DSI::DSIMetadataTableID, std::vector<TestMetadataRow>> TestCatalogScript::s_rows;
std::vector<TestMetadataCall> TestCatalogScript::s_calls;
std::function<void()> TestCatalogScript::s_onCall;

// Rows left behind would answer the next test's catalog calls, even on a sample connection,
// because scripted entries are looked up first.
void TestCatalogScript::Reset()
{
    s_rows.clear();
    s_calls.clear();
    s_onCall = nullptr;
}

namespace {

/// Scripted rows, forward only; closing the cursor starts them over.
class TestMetadataSource : public Tavro::DSI::DSIMetadataSource
{
public:
    // The rows arrive by value and are moved in, so an open source keeps its rows when the script
    // is changed or reset meanwhile.
    TestMetadataSource(const Tavro::DSI::DSIMetadataRestrictions& in_restrictions, std::vector<TestMetadataRow> in_rows)
        : DSIMetadataSource(in_restrictions), m_rows(std::move(in_rows)), m_next(0)
    {
    }

    void CloseCursor() override { m_next = 0; }

    bool GetMetadata(Tavro::DSI::DSIOutputMetadataColumnTag in_tag, Tavro::Support::SqlData* io_data, int64_t in_offset,
                     int64_t in_maxSize) override
    {
        // Needs a Move that returned true. Before the first one m_next - 1 wraps round to a huge
        // index, and at() throws std::out_of_range instead of reading outside the rows.
        const TestMetadataRow& row = m_rows.at(m_next - 1);
        // A missing entry means NULL, while an entry with empty text is a value: fine in a
        // character column, but std::stoll throws on it in a number column.
        const auto found = row.find(in_tag);
        if (row.end() == found)
        {
            io_data->SetNull(true);
            return false;
        }
        // The type of the target column decides, not the row: whatever is neither character nor
        // binary is parsed as an integer.
        if (!io_data->GetMetadata()->IsCharacterOrBinaryType())
        {
            WriteNumber(found->second, *io_data);
            return false;
        }
        return Tavro::DSI::DSITypeUtilities::OutputWVarCharStringData(tavro_wstring(found->second), io_data, in_offset,
                                                                      in_maxSize);
    }

    // Direction and count are ignored; each call goes one row forward. With two rows m_next
    // becomes 1, 2, 3 and the answers are true, true, false. The guard stops it there, so later
    // calls stay false until CloseCursor.
    bool Move(Tavro::DSI::DSIDirection, int64_t) override
    {
        if (m_next <= m_rows.size())
        {
            ++m_next;
        }
        return m_next <= m_rows.size();
    }

private:
    // The text of an integer column's value, in the column's width.
    static void WriteNumber(const std::string& in_text, Tavro::Support::SqlData& io_data)
    {
        // Throws std::invalid_argument when the text does not start with a number, so a mistake in
        // a scripted row surfaces at the read.
        const int64_t number = std::stoll(in_text);
        switch (io_data.GetMetadata()->GetSqlType())
        {
        case SQL_SMALLINT:
            WriteAs<int16_t>(number, io_data);
            break;
        case SQL_INTEGER:
            WriteAs<int32_t>(number, io_data);
            break;
        // Other types are written as eight bytes, so their buffer must have that much room.
        default:
            WriteAs<int64_t>(number, io_data);
            break;
        }
    }

    template <class T>
    static void WriteAs(int64_t in_number, Tavro::Support::SqlData& io_data)
    {
        // Narrows without a range check: 70000 for an SQL_SMALLINT column arrives as 4464.
        const T value = static_cast<T>(in_number);
        std::memcpy(io_data.GetBuffer(), &value, sizeof(value));
    }

    std::vector<TestMetadataRow> m_rows;
    // One past the current row: 0 before the first.
    size_t m_next;
};

std::string TextOf(const Tavro::Support::Variant& in_value)
{
    // Null is tested before the text is read, and its marker keeps a null argument distinct from
    // an empty one in the record.
    return (Tavro::Support::Variant::TYPE_NULL == in_value.GetValueType()) ? std::string("<null>")
                                                                           : in_value.GetWStringValue().GetAsUTF8();
}

// The sample tables in the order catalog results list them: by name (all
// are in one schema).
std::vector<const SampleTable*> SampleTablesByName()
{
    std::vector<const SampleTable*> tables;
    for (const SampleTable& table : SampleTables())
    {
        // Points into the container that SampleTables returns, which therefore has to outlive this
        // list.
        tables.push_back(&table);
    }
    std::sort(tables.begin(), tables.end(), [](const SampleTable* in_left, const SampleTable* in_right) {
        // Compares by character code, so upper case sorts before lower case.
        return std::string(in_left->m_name) < std::string(in_right->m_name);
    });
    return tables;
}

// The sample tables as SQLTables lists them.
std::vector<TestMetadataRow> SampleTableRows()
{
    std::vector<TestMetadataRow> rows;
    for (const SampleTable* table : SampleTablesByName())
    {
        rows.push_back({{Tavro::DSI::DSI_SCHEMA_NAME_COLUMN_TAG, SAMPLE_SCHEMA},
                        {Tavro::DSI::DSI_TABLE_NAME_COLUMN_TAG, table->m_name},
                        {Tavro::DSI::DSI_TABLE_TYPE_COLUMN_TAG, "TABLE"}});
    }
    return rows;
}

// Their columns as SQLColumns lists them.
std::vector<TestMetadataRow> SampleColumnRows()
{
    std::vector<TestMetadataRow> rows;
    for (const SampleTable* table : SampleTablesByName())
    {
        // Restarts for each table and is incremented before use, so the first column has ordinal
        // position 1.
        int position = 0;
        for (const SampleColumn& column : table->m_columns)
        {
            const std::string type = std::to_string(column.m_sqlType);
            rows.push_back({{Tavro::DSI::DSI_SCHEMA_NAME_COLUMN_TAG, SAMPLE_SCHEMA},
                            {Tavro::DSI::DSI_TABLE_NAME_COLUMN_TAG, table->m_name},
                            {Tavro::DSI::DSI_COLUMN_NAME_COLUMN_TAG, column.m_name},
                            {Tavro::DSI::DSI_DATA_TYPE_COLUMN_TAG, type},
                            {Tavro::DSI::DSI_TYPE_NAME_COLUMN_TAG, column.m_typeName},
                            {Tavro::DSI::DSI_COLUMN_SIZE_COLUMN_TAG, std::to_string(column.m_size)},
                            {Tavro::DSI::DSI_NULLABLE_COLUMN_TAG, column.m_isNullable ? "1" : "0"},
                            {Tavro::DSI::DSI_SQL_DATA_TYPE_COLUMN_TAG, type},
                            {Tavro::DSI::DSI_ORDINAL_POSITION_COLUMN_TAG, std::to_string(++position)},
                            {Tavro::DSI::DSI_IS_NULLABLE_COLUMN_TAG, column.m_isNullable ? "YES" : "NO"}});
        }
    }
    return rows;
}

} // namespace

TestConnection* TestDataEngine::SampleConnection() const
{
    // The script can have connections of another class made, for which the cast gives null; such a
    // connection counts as having no sample data.
    TestConnection* connection = dynamic_cast<TestConnection*>(m_statement->GetParentConnection());
    return ((nullptr != connection) && connection->HasSampleData()) ? connection : nullptr;
}

AutoPtr<Tavro::DSI::IResult> TestDataEngine::MakeNewMetadataResult(
    Tavro::DSI::DSIMetadataTableID in_tableId, const std::vector<Tavro::Support::Variant>& in_restrictions,
    const tavro_wstring& in_escapeChar, const tavro_wstring& in_identifierQuoteChar, bool in_isMetadataId)
{
    // Runs before the call is recorded: while a test holds the call here, s_calls does not show it
    // yet, and a hook that throws leaves no record.
    if (TestCatalogScript::s_onCall)
    {
        TestCatalogScript::s_onCall();
    }
    TestMetadataCall call{
        in_tableId, {}, in_escapeChar.GetAsUTF8(), in_identifierQuoteChar.GetAsUTF8(), in_isMetadataId};
    for (const Tavro::Support::Variant& argument : in_restrictions)
    {
        call.m_arguments.push_back(TextOf(argument));
    }
    // Recorded before the base runs, so a function that turns out to be unsupported is still
    // listed.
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
    // An entry with an empty vector is found too and gives a result without rows, unlike a
    // function without an entry.
    if (TestCatalogScript::s_rows.end() != found)
    {
        return AutoPtr<Tavro::DSI::DSIMetadataSource>(new TestMetadataSource(in_restrictions, found->second));
    }
    if ((nullptr != SampleConnection()) &&
        ((Tavro::DSI::DSI_TABLE_METADATA == in_tableId) || (Tavro::DSI::DSI_COLUMNS_METADATA == in_tableId)))
    {
        return AutoPtr<Tavro::DSI::DSIMetadataSource>(new TestMetadataSource(
            in_restrictions, (Tavro::DSI::DSI_TABLE_METADATA == in_tableId) ? SampleTableRows() : SampleColumnRows()));
    }
    Tavro::DSI::DSIExceptionUtilities::DSIThrowFunctionNotSupportedException();
}

Tavro::Support::AutoPtr<Tavro::DSI::IQueryExecutor>
TestDataEngine::Prepare(const Tavro::Support::tavro_wstring& in_sqlQuery, bool in_flag)
{
    TestConnection* sample = SampleConnection();
    // A scripted s_prepare takes precedence even on a sample connection. The sample text is parsed
    // here, so a parse error belongs to the preparation and not to the execution.
    if (!TestDriverScript::s_prepare && (nullptr != sample))
    {
        return AutoPtr<Tavro::DSI::IQueryExecutor>(new SampleQueryExecutor(
            *sample, sample->GetSampleSink(), ParseSampleStatements(in_sqlQuery.GetAsUTF8())));
    }
    if (!TestDriverScript::s_prepare)
    {
        Tavro::DSI::DSIExceptionUtilities::DSIThrowFunctionNotSupportedException();
    }
    // The call holds references to the connection and the text, so s_prepare must copy what its
    // executor needs later.
    TestPrepareCall call{*m_statement->GetParentConnection(), in_sqlQuery, in_flag, m_isDirectExecute};
    return TestDriverScript::s_prepare(call);
}

} // namespace FerrowTest
