// Reading a catalog result of the engine as rows of text keyed by column
// name, and a memory catalog served by the engine's own sources.
#pragma once

#include "engine_testing.h"

#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "Support/TypeConverter.h"

#include <map>
#include <string>
#include <vector>

namespace FerrowTest {

// One row: the text of each column by its name, "NULL" for a NULL cell.
typedef std::map<std::string, std::string> CatalogRow;

// Turns catalog results into text that a test can compare in one line. Call makes a fresh engine,
// requests the metadata and passes the result to ReadRows, which goes through it once and keys
// each cell by column name; Column then joins one column over the rows. SourceText bypasses the
// engine and reads a single cell from a source the caller has already moved to a row. The
// constructor sets the catalog's flag first, so it is in force for each engine Call makes.
class EngineCatalogTest : public EngineTest
{
protected:
    EngineCatalogTest() { m_catalog->m_isServedByEngine = true; }

    std::vector<CatalogRow> ReadRows(Tavro::DSI::IResult& io_result)
    {
        Tavro::DSI::IColumns* columns = io_result.GetSelectColumns();
        std::vector<std::string> names;
        // One cell per column, built from that column's metadata and reused for every row. The
        // vector owns the cells and frees them on return.
        Tavro::Support::AutoVector<Tavro::Support::SqlData> cells;
        for (uint16_t column = 0; column < columns->GetColumnCount(); ++column)
        {
            Tavro::Support::tavro_wstring name;
            columns->GetColumn(column)->GetName(name);
            names.push_back(name.GetAsUTF8());
            cells.TakeOwnership(m_setup.m_connection.GetSqlDataFactory()
                                    ->CreateNewSqlData(columns->GetColumn(column)->GetMetadata())
                                    .Detach());
        }
        std::vector<CatalogRow> rows;
        // The cursor starts before the first row, so it must move before any data is retrieved; an
        // empty result gives an empty list.
        while (io_result.Move(Tavro::DSI::DSI_DIR_NEXT, 0))
        {
            CatalogRow row;
            for (uint16_t column = 0; column < names.size(); ++column)
            {
                io_result.RetrieveData(column, cells[column], 0, -1);
                std::string text("NULL");
                // A NULL cell has no value to convert, so the preset text stays.
                if (!cells[column]->IsNull())
                {
                    Tavro::Support::TypeConverter::ConvertToUTF8String(
                        *m_setup.m_connection.GetSqlDataTypeUtilities(), cells[column], text);
                }
                row[names[column]] = text;
            }
            rows.push_back(row);
        }
        return rows;
    }

    std::vector<CatalogRow> Call(Tavro::DSI::DSIMetadataTableID in_tableId,
                                 const std::vector<Tavro::Support::Variant>& in_arguments)
    {
        // The engine is kept in a member so that it lives while the result is read and can be
        // examined afterwards. The next Call replaces it.
        m_engine = Engine();
        Tavro::Support::AutoPtr<Tavro::DSI::IResult> result = m_engine->MakeNewMetadataResult(
            in_tableId, in_arguments, Tavro::Support::tavro_wstring(L"\\"), Tavro::Support::tavro_wstring(L"\""),
            false);
        return ReadRows(*result);
    }

    // The text of one column of the source's current row.
    std::string SourceText(Tavro::DSI::DSIMetadataSource& io_source, Tavro::DSI::DSIOutputMetadataColumnTag in_tag)
    {
        // The cell is always a wide string, whatever the column, so the text can be taken from it
        // directly.
        Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> type =
            m_setup.m_connection.GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(SQL_WVARCHAR);
        Tavro::Support::AutoPtr<Tavro::Support::SqlData> cell =
            m_setup.m_connection.GetSqlDataFactory()->CreateNewSqlData(type.Get());
        io_source.GetMetadata(in_tag, cell.Get(), 0, -1);
        return cell->IsNull() ? "NULL" : Tavro::Support::tavro_wstring(*cell).GetAsUTF8();
    }

    // One column over the rows, joined by "|".
    static std::string Column(const std::vector<CatalogRow>& in_rows, const std::string& in_name)
    {
        std::string joined;
        for (const CatalogRow& row : in_rows)
        {
            // Values "a" and "b" give "a|b". A column name the row lacks makes at() throw, so a
            // misspelt name cannot pass as empty text.
            joined += (joined.empty() ? "" : "|") + row.at(in_name);
        }
        return joined;
    }

    std::unique_ptr<MemoryDataEngine> m_engine;
};

} // namespace FerrowTest
