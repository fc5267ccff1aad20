#pragma once

#include "Support/AutoPtr.h"
#include "Support/Variant.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Tavro {
namespace DSI {

// The catalog functions (SQLTables, SQLColumns, ...) and the columns of their
// results; the metadata layer names the values.
enum DSIMetadataTableID : int32_t;
enum DSIOutputMetadataColumnTag : int32_t;

class CatalogFunctionHelper;
class DSIMetadataFilter;
class DSIMetadataSource;
class DSIOutputMetadataColumn;
class IQueryExecutor;
class IResult;

// The restriction values of a catalog function, by output column.
typedef std::map<DSIOutputMetadataColumnTag, Support::tavro_wstring> DSIMetadataRestrictions;

// Prepares the SQL of one statement and answers its catalog functions.
class IDataEngine
{
public:
    virtual ~IDataEngine();

    // The result of a catalog function, owned by the caller.
    virtual Support::AutoPtr<IResult> MakeNewMetadataResult(DSIMetadataTableID in_tableId,
                                                            const std::vector<Support::Variant>& in_restrictions,
                                                            const Support::tavro_wstring& in_escapeChar,
                                                            const Support::tavro_wstring& in_identifierQuoteChar,
                                                            bool in_isMetadataId) = 0;
    // A data engine overrides this form or the next; the default ends the
    // process, since an engine that prepares nothing is a programming error.
    virtual Support::AutoPtr<IQueryExecutor> Prepare(const Support::tavro_wstring& in_sqlQuery);
    // Default: the form above; the flag is ignored.
    virtual Support::AutoPtr<IQueryExecutor> Prepare(const Support::tavro_wstring& in_sqlQuery, bool in_flag);
    // The next preparation is for immediate execution.
    virtual void SetDirectExecute() = 0;
    virtual Support::AutoPtr<DSIMetadataSource>
    MakeNewMetadataTable(DSIMetadataTableID in_tableId, DSIMetadataRestrictions& in_restrictions,
                         const std::vector<DSIMetadataFilter*>& in_filters, const Support::tavro_wstring& in_escapeChar,
                         const Support::tavro_wstring& in_identifierQuoteChar, bool in_isMetadataId) = 0;
    virtual Support::AutoPtr<DSIMetadataSource>
    MakeNewMetadataTable(DSIMetadataTableID in_tableId, DSIMetadataRestrictions& in_restrictions,
                         const Support::tavro_wstring& in_escapeChar,
                         const Support::tavro_wstring& in_identifierQuoteChar, bool in_isMetadataId) = 0;
    virtual const CatalogFunctionHelper& GetCatalogFunctionHelper() const = 0;
    // Takes over the source (also when it fails), the output columns and the
    // filters.
    virtual Support::AutoPtr<IResult> GetMetadataResultImplementation(
        DSIMetadataTableID in_tableId, DSIMetadataRestrictions& in_restrictions, DSIMetadataSource* in_source,
        std::vector<DSIOutputMetadataColumn*>& io_outputColumns, std::vector<DSIMetadataFilter*>& io_filters) = 0;
    virtual bool IsODBCVersion3() = 0;
};

} // namespace DSI
} // namespace Tavro
