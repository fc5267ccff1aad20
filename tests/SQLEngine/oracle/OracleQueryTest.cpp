#include "OracleQueryTest.h"

#include "ETree/parameter_sources_testing.h"

#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/IParameterSet.h"
#include "DSI/IParameterSetIter.h"
#include "DSI/IParameterSetStatusSet.h"
#include "DSI/IQueryExecutor.h"
#include "DSI/IResult.h"
#include "DSI/IResults.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/tavro_wstring.h"

#include <sqlext.h>

#include <cstring>
#include <memory>
#include <optional>

namespace FerrowTest {

namespace {

using BindingTesting::ScriptedSource;
using Tavro::Support::AutoPtr;

// The one set of parameters the statement runs with.
class OneSet : public Tavro::DSI::IParameterSetIter, public Tavro::DSI::IParameterSet
{
public:
    explicit OneSet(const std::vector<OracleValue>& in_values)
    {
        uint16_t number = 1;
        for (const OracleValue& value : in_values)
        {
            m_sources.push_back(Source(number++, value));
        }
    }

    bool Next() override { return 0 == m_position++; }
    Tavro::DSI::IParameterSet* GetParameterSet() override { return this; }
    uint64_t GetParameterSetIndex() override { return m_position; }
    uint64_t GetParameterSetCount() override { return 1; }
    bool IsEmpty() override { return false; }

    void GetParamSources(std::vector<Tavro::DSI::IParameterSource*>& out_sources) override
    {
        out_sources.clear();
        for (const std::unique_ptr<ScriptedSource>& source : m_sources)
        {
            out_sources.push_back(source.get());
        }
    }
    uint16_t GetTotalNumParams() override { return static_cast<uint16_t>(m_sources.size()); }

private:
    static std::unique_ptr<ScriptedSource> Source(uint16_t in_number, const OracleValue& in_value)
    {
        switch (in_value.m_kind)
        {
        case OracleValue::INTEGER:
        {
            auto source = std::make_unique<ScriptedSource>(in_number, Tavro::DSI::DSI_PARAM_INPUT, SQL_INTEGER);
            source->Value(static_cast<int32_t>(in_value.m_integer));
            return source;
        }
        case OracleValue::REAL:
        {
            auto source = std::make_unique<ScriptedSource>(in_number, Tavro::DSI::DSI_PARAM_INPUT, SQL_DOUBLE);
            source->Value(in_value.m_real);
            return source;
        }
        case OracleValue::TEXT:
            break;
        }
        auto source = std::make_unique<ScriptedSource>(in_number, Tavro::DSI::DSI_PARAM_INPUT, SQL_VARCHAR);
        source->m_bytes.assign(in_value.m_text.begin(), in_value.m_text.end());
        return source;
    }

    std::vector<std::unique_ptr<ScriptedSource>> m_sources;
    uint64_t m_position = 0;
};

class NoOutputs : public Tavro::DSI::IParameterSetIter, public Tavro::DSI::IParameterSet
{
public:
    bool Next() override { return 0 == m_position++; }
    Tavro::DSI::IParameterSet* GetParameterSet() override { return this; }
    uint64_t GetParameterSetIndex() override { return m_position; }
    uint64_t GetParameterSetCount() override { return 1; }
    bool IsEmpty() override { return false; }
    void GetParamSources(std::vector<Tavro::DSI::IParameterSource*>& out_sources) override { out_sources.clear(); }
    uint16_t GetTotalNumParams() override { return 0; }

private:
    uint64_t m_position = 0;
};

class OneStatus : public Tavro::DSI::IParameterSetStatusSet
{
public:
    Tavro::DSI::DSIParamSetStatus GetStatus(uint64_t) override { return m_status; }
    void SetStatus(uint64_t, Tavro::DSI::DSIParamSetStatus in_status) override { m_status = in_status; }
    uint64_t GetStatusSetCount() const override { return 1; }
    bool IsEmpty() override { return false; }

private:
    Tavro::DSI::DSIParamSetStatus m_status = Tavro::DSI::DSI_PARAMSET_UNUSED;
};

// Keeps the first error posted: a failed set reports its error this way
// instead of raising it.
class FirstErrorListener : public QuietWarningListener
{
public:
    void PostError(ErrorException& in_exception) override
    {
        if (!m_error)
        {
            m_error.emplace(in_exception);
        }
    }
    void PostError(Tavro::Support::DiagState in_state, int32_t in_component,
                   const Tavro::Support::tavro_wstring& in_key,
                   const std::vector<Tavro::Support::tavro_wstring>& in_parameters, int64_t, int32_t) override
    {
        ErrorException error(in_state, in_component, in_key, in_parameters);
        PostError(error);
    }
    void PostError(Tavro::Support::DiagState in_state, int32_t in_component,
                   const Tavro::Support::tavro_wstring& in_key, int64_t, int32_t) override
    {
        ErrorException error(in_state, in_component, in_key);
        PostError(error);
    }
    void PostPreformattedError(Tavro::Support::DiagState in_state, int32_t in_code,
                               const Tavro::Support::tavro_wstring& in_text, int64_t, int32_t) override
    {
        ErrorException error(in_state, in_code, in_text);
        PostError(error);
    }
    using QuietWarningListener::PostError;
    using QuietWarningListener::PostPreformattedError;

    std::optional<ErrorException> m_error;
};

// A cell read in its column's own type, as oracle text.
std::string TextOfCell(Tavro::Support::SqlData& in_cell)
{
    if (in_cell.IsNull())
    {
        return "NULL";
    }
    const void* bytes = in_cell.GetBuffer();
    switch (in_cell.GetMetadata()->GetSqlType())
    {
    case SQL_TINYINT:
        return std::to_string(*static_cast<const int8_t*>(bytes));
    case SQL_SMALLINT:
    {
        int16_t value = 0;
        std::memcpy(&value, bytes, sizeof(value));
        return std::to_string(value);
    }
    case SQL_REAL:
    {
        float value = 0;
        std::memcpy(&value, bytes, sizeof(value));
        return OracleTextOfReal(value);
    }
    case SQL_FLOAT:
        return OracleTextOf(SQL_DOUBLE, bytes, in_cell.GetLength());
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
        return Tavro::Support::tavro_wstring(in_cell).GetAsUTF8();
    default:
        return OracleTextOf(in_cell.GetMetadata()->GetSqlType(), bytes, in_cell.GetLength());
    }
}

OracleRows ReadResult(Tavro::DSI::IResult& io_result, Tavro::Support::SqlDataFactory& in_factory)
{
    Tavro::DSI::IColumns* columns = io_result.GetSelectColumns();
    std::vector<AutoPtr<Tavro::Support::SqlData>> cells;
    for (uint16_t column = 0; column < columns->GetColumnCount(); ++column)
    {
        cells.push_back(in_factory.CreateNewSqlData(columns->GetColumn(column)->GetMetadata()));
    }
    io_result.SetCursorType(Tavro::DSI::DSI_FORWARD_ONLY);
    OracleRows rows;
    while (io_result.Move(Tavro::DSI::DSI_DIR_NEXT, 0))
    {
        OracleRow row;
        for (uint16_t column = 0; column < cells.size(); ++column)
        {
            cells[column]->SetNull(false);
            io_result.RetrieveData(column, cells[column].Get(), 0, -1);
            row.push_back(TextOfCell(*cells[column]));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

OracleQueryTest::OracleQueryTest()
{
    Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::SetInstance(
        new Tavro::Support::SqlConverterFactory());
}

OracleQueryTest::~OracleQueryTest()
{
    Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::DeleteInstance();
}

void OracleQueryTest::AddGeneratedTable(const std::string& in_name, const std::vector<RandomColumnSpec>& in_columns,
                                        uint64_t in_rowCount, uint32_t in_seed)
{
    std::shared_ptr<MemoryTypedRows> rows = RandomRowGenerator(in_seed).Generate(in_columns, in_rowCount);
    MemoryTableData table = MakeGeneratedTable(std::wstring(in_name.begin(), in_name.end()), in_columns, rows);
    // Unqualified, so that a query names it as SQLite does.
    table.m_catalog.clear();
    table.m_schema.clear();
    m_catalog->m_tables.push_back(std::move(table));
    m_sqlite.Load(in_name, in_columns, *rows);
}

OracleRows OracleQueryTest::EngineRows(const std::string& in_sql, const std::vector<OracleValue>& in_parameters)
{
    std::unique_ptr<MemoryDataEngine> engine = Engine();
    AutoPtr<Tavro::DSI::IQueryExecutor> executor = engine->Prepare(
        Tavro::Support::tavro_wstring(in_sql.data(), static_cast<int32_t>(in_sql.size()), Tavro::Support::ENC_UTF_8));
    OneSet inputs(in_parameters);
    NoOutputs outputs;
    OneStatus status;
    FirstErrorListener warnings;
    executor->Execute(&warnings, &inputs, &outputs, &status);
    if (warnings.m_error)
    {
        throw *warnings.m_error;
    }
    if (Tavro::DSI::DSI_PARAMSET_ERROR == status.GetStatus(1))
    {
        throw ErrorException(Tavro::Support::DIAG_GENERAL_ERROR, 0, Tavro::Support::tavro_wstring("SetFailed"));
    }
    OracleRows rows;
    Tavro::DSI::IResults* results = executor->GetResults();
    for (bool more = (nullptr != results) && (0 < results->GetResultsCount()); more; more = results->Next())
    {
        Tavro::DSI::IResult* result = results->GetCurrentResult();
        if (Tavro::DSI::RESULT_SET == result->GetResultType())
        {
            const OracleRows read = ReadResult(*result, *m_setup.m_connection.GetSqlDataFactory());
            rows.insert(rows.end(), read.begin(), read.end());
        }
    }
    return rows;
}

std::string OracleQueryTest::DifferenceFromSqlite(const std::string& in_engineSql,
                                                  const std::vector<OracleValue>& in_parameters,
                                                  const std::string& in_sqliteSql, bool in_isOrdered)
{
    OracleRows engine;
    const std::optional<Tavro::Support::ErrorException> raised =
        Raised([&] { engine = EngineRows(in_engineSql, in_parameters); });
    if (raised)
    {
        return "the engine raised " + raised->GetMessageKeyOrText().GetAsUTF8() + " (" + Parameters(*raised) + ")";
    }
    const OracleRows sqlite = m_sqlite.Query(in_sqliteSql.empty() ? in_engineSql : in_sqliteSql, in_parameters);
    return DescribeDifference(engine, sqlite, in_isOrdered);
}

} // namespace FerrowTest
