// A backend client serving canned catalogs, schemas, table lists, columns
// with remarks and functions, recording every catalog call it receives, and
// failing a call kind on request: for the metadata cache and the metadata
// helper.
#pragma once

#include "fetching_client_testing.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "driver/DataEngine/DruneCatalogMetadataCache.h"
#include "driver/DataEngine/DruneTableDescription.h"
#include "driver/Utils/DruneUtils.h"

#include <sql.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace DriverTest
{

// One column as the client serves it. Catalog, schema and table are the lookup key of
// GetTableSchema, while GetColumns hands out the column without looking at them.
struct CannedColumn
{
    std::string catalog;
    std::string schema;
    std::string table;
    std::string name;
    std::string remark; // "" means no remark recorded
};

// Over any client base whose constructor takes the logger first: the
// catalog calls here, the fetch and the rest the base's.
template <class Base>
class CatalogClientT : public Base
{
public:
    using Descriptions = std::vector<Tavro::Drune::DruneTableDescription>;
    // The answer to one GetTables request, one list per out parameter. The bulk load reads only
    // the first list, so temporary tables never reach the tree that way.
    struct TableLists
    {
        Descriptions tables;
        Descriptions localTemporary;
        Descriptions globalTemporary;
    };

    // The driver's type factory must exist (a driver object made).
    template <class... Arguments>
    explicit CatalogClientT(Arguments&&... in_arguments) : Base(std::forward<Arguments>(in_arguments)...)
    {
    }

    // Served in exactly this order, neither sorted nor stripped of duplicates, so any ordering a
    // test sees comes from the code under test.
    std::vector<std::string> catalogs;
    // Looked up by exact name: "SPARK" and "spark" are two separate entries.
    std::map<std::string, std::vector<std::string>> schemas;
    // By catalog and schema as the cache sends them.
    std::map<std::pair<std::string, std::string>, TableLists> tableLists;
    // Both column calls walk this from front to back, so its order is the order of the columns in
    // the result set.
    std::vector<CannedColumn> columns;
    // GetFunctions returns a reference to this vector, so a caller that keeps the reference sees
    // later changes.
    std::vector<std::string> functions;
    // Call names that raise a server error (or, for the bulk calls, answer
    // false) until removed.
    std::set<std::string> failing;
    // One line per call: "Name(arguments)".
    std::vector<std::string> calls;

    // Counts the lines that start with the name and its opening parenthesis. "GetTables" therefore
    // counts "GetTables(cat,cat,db)" but not "GetTableSchema(...)" or "GetBulkTables(...)". Calls
    // that were made to fail count too, as they are recorded first.
    size_t CountCalls(const std::string& in_name) const
    {
        size_t count = 0;
        for (const std::string& call : calls)
        {
            // For "GetTables" this compares the first 10 characters with "GetTables(". A shorter
            // line is compared over the length it has and just turns out unequal.
            count += (0 == call.compare(0, in_name.size() + 1, in_name + "(")) ? 1 : 0;
        }
        return count;
    }

    void GetCatalogs(std::vector<std::string>& out_catalogs) override
    {
        // Recording comes first: a requested failure throws here and leaves the caller's list
        // untouched.
        Record("GetCatalogs", "");
        out_catalogs = catalogs;
    }

    void GetSchemaNames(const std::string& in_catalog, const std::string& in_currentCatalog,
                        std::vector<std::string>& out_schemas) override
    {
        Record("GetSchemaNames", in_catalog + "," + in_currentCatalog);
        // A catalog that was never set up gets an empty entry here and answers with no schemas,
        // not with an error.
        out_schemas = schemas[in_catalog];
    }

    void GetTables(Descriptions& out_tables, Descriptions& out_localTemporary, Descriptions& out_globalTemporary,
                   const std::string& in_catalog, const std::string& in_currentCatalog,
                   const std::string& in_schema) override
    {
        Record("GetTables", in_catalog + "," + in_currentCatalog + "," + in_schema);
        // The current catalog is only recorded; the lookup uses catalog and schema. An unknown
        // pair is inserted with three empty lists, and a later bulk load on the same client then
        // walks that pair as well.
        const TableLists& lists = tableLists[std::make_pair(in_catalog, in_schema)];
        out_tables = lists.tables;
        out_localTemporary = lists.localTemporary;
        out_globalTemporary = lists.globalTemporary;
    }

    // The bulk load writes every canned table straight into the tree, as the
    // server's answer to the patterns would.
    bool GetTables(const Tavro::Support::tavro_wstring& in_catalog, const Tavro::Support::tavro_wstring& in_schema,
                   const Tavro::Support::tavro_wstring& in_table,
                   Tavro::Drune::DruneCatalogMetadataCache& io_cache) override
    {
        // Recorded under its own name, because it shares the C++ name GetTables with the call for
        // a single schema; tests can count and fail the two apart.
        RecordBulk("GetBulkTables", {&in_catalog, &in_schema, &in_table});
        // Failure is a return value here, not an exception, and is decided before anything is
        // written to the tree.
        if (0 != failing.count("GetBulkTables"))
        {
            return false;
        }
        for (auto& lists : tableLists)
        {
            const std::string& catalog = lists.first.first;
            io_cache.m_catalogs.insert(catalog);
            auto& schemasNode = io_cache.m_schemasByCatalog[catalog];
            // Several pairs can share a catalog: {cat, a_b} builds the node, and {cat, db} must
            // add to that same node so that the schemas loaded before stay in it.
            if (schemasNode.IsNull())
            {
                schemasNode.Attach(new Tavro::Drune::DruneSchemasMetadataCache());
            }
            schemasNode->m_schemas.insert(lists.first.second);
            auto& tablesNode = schemasNode->m_tablesBySchema[lists.first.second];
            if (tablesNode.IsNull())
            {
                tablesNode.Attach(new Tavro::Drune::DruneTablesMetadataCache());
            }
            tablesNode->m_tables.insert(lists.second.tables.begin(), lists.second.tables.end());
            // Set for every listed schema, even one whose table list is empty. The catalog and
            // schema levels get no such mark here.
            tablesNode->m_isFetched = true;
        }
        return true;
    }

    void GetTableSchema(Tavro::DSI::DSIResultSetColumns& out_columns, const Tavro::Support::tavro_wstring& in_catalog,
                        const std::string& in_currentCatalog, const Tavro::Support::tavro_wstring& in_schema,
                        const Tavro::Support::tavro_wstring& in_table,
                        Tavro::Drune::DruneColumnRemarkMap* io_remarks) override
    {
        Record("GetTableSchema", in_catalog.GetAsUTF8() + "," + in_currentCatalog + "," + in_schema.GetAsUTF8() +
                                     "," + in_table.GetAsUTF8());
        for (const CannedColumn& column : columns)
        {
            // All three names must be equal byte for byte, so "CAT" does not find the columns of
            // "cat". A table without a match leaves out_columns as it was, without an error.
            if ((column.catalog == in_catalog.GetAsUTF8()) && (column.schema == in_schema.GetAsUTF8()) &&
                (column.table == in_table.GetAsUTF8()))
            {
                Add(column, out_columns, io_remarks);
            }
        }
    }

    // Every canned column, whatever the patterns.
    bool GetColumns(Tavro::DSI::DSIResultSetColumns& out_columns, const Tavro::Support::tavro_wstring& in_catalog,
                    const Tavro::Support::tavro_wstring& in_schema, const Tavro::Support::tavro_wstring& in_table,
                    const Tavro::Support::tavro_wstring& in_column,
                    Tavro::Drune::DruneColumnRemarkMap* io_remarks) override
    {
        // The patterns go into the record and nowhere else. A test checks what was asked for
        // through calls, and has to set up just the columns it wants back.
        RecordBulk("GetColumns", {&in_catalog, &in_schema, &in_table, &in_column});
        if (0 != failing.count("GetColumns"))
        {
            return false;
        }
        for (const CannedColumn& column : columns)
        {
            Add(column, out_columns, io_remarks);
        }
        return true;
    }

    const std::vector<std::string>& GetFunctions() override
    {
        // Even the call that hands out a reference can be made to fail, since Record throws before
        // the return.
        Record("GetFunctions", "");
        return functions;
    }

private:
    // Adds the line before looking at failing, so a refused call still shows in calls: with
    // "GetCatalogs" in failing, "GetCatalogs()" is logged and then the error is thrown.
    void Record(const std::string& in_name, const std::string& in_arguments)
    {
        calls.push_back(in_name + "(" + in_arguments + ")");
        if (0 != failing.count(in_name))
        {
            throw Tavro::Support::ErrorException(Tavro::Support::DIAG_GENERAL_ERROR, 100,
                                                 Tavro::Support::tavro_wstring("ServerRefused"));
        }
    }

    // A null argument shows as "<null>".
    void RecordBulk(const std::string& in_name, std::vector<const Tavro::Support::tavro_wstring*> in_arguments)
    {
        std::string text;
        for (const Tavro::Support::tavro_wstring* argument : in_arguments)
        {
            // The parentheses keep the null test apart from the joining. Three null patterns give
            // "<null>,<null>,<null>".
            text += (text.empty() ? "" : ",") + (argument->IsNull() ? std::string("<null>") : argument->GetAsUTF8());
        }
        // Unlike Record this does not look at failing; the bulk calls test it themselves, because
        // they answer false where the others throw.
        calls.push_back(in_name + "(" + text + ")");
    }

    // Appends one column to the result set and, if it has one, its remark to the map. Every column
    // gets the type SQL_INTEGER, so only the names and remarks tell columns apart.
    void Add(const CannedColumn& in_column, Tavro::DSI::DSIResultSetColumns& out_columns,
             Tavro::Drune::DruneColumnRemarkMap* io_remarks)
    {
        Tavro::Support::AutoPtr<Tavro::DSI::DSIColumnMetadata> metadata(new Tavro::DSI::DSIColumnMetadata());
        metadata->m_catalogName = Tavro::Drune::DruneUtils::FromUTF8(in_column.catalog);
        metadata->m_schemaName = Tavro::Drune::DruneUtils::FromUTF8(in_column.schema);
        metadata->m_tableName = Tavro::Drune::DruneUtils::FromUTF8(in_column.table);
        metadata->m_name = Tavro::Drune::DruneUtils::FromUTF8(in_column.name);
        // Ownership moves along the chain: the metadata goes into the column and the column into
        // out_columns. The metadata pointer must not be used after this statement.
        out_columns.AddColumn(Tavro::Support::AutoPtr<Tavro::DSI::IColumn>(new Tavro::DSI::DSIResultSetColumn(
            Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
                ->CreateNewSqlTypeMetadata(SQL_INTEGER), std::move(metadata))));
        // A column without a remark leaves no entry in the map, not an empty one.
        if (!in_column.remark.empty())
        {
            Tavro::Drune::DruneUtils::AddColumnRemark(in_column.catalog, in_column.schema, in_column.table,
                                                      in_column.name, in_column.remark, io_remarks);
        }
    }
};

// Fetches nothing.
class NoFetchClient : public FetchingClient
{
public:
    using FetchingClient::FetchingClient;

    bool FetchNext(Tavro::Drune::DruneRowSetBuffer&, Tavro::Drune::DruneQueryExecutionContext&) override
    {
        // Reports the end of the data at once and leaves the row buffer untouched.
        return false;
    }
    void ThrowOnFetchFailure(Tavro::Drune::DruneRowSetBuffer&) override {}
};

// The client for tests that only need the catalog calls and never read rows.
typedef CatalogClientT<NoFetchClient> CatalogClient;

} // namespace DriverTest
