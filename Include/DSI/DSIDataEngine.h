#pragma once

#include "DSI/CatalogFunctionHelper.h"
#include "DSI/IDataEngine.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace DSI {

class IStatement;

// The catalog side of a statement's data engine. A catalog call runs one
// pipeline: the arguments become filters and restrictions, the driver's
// metadata source (MakeNewMetadataTable) delivers rows, and a filtered result
// with the function's output columns hands out those that pass. Derived
// engines supply the source and may replace single steps.
class DSIDataEngine : public IDataEngine
{
public:
    // The sizes of catalog string columns; a driver derives its own.
    typedef ::Tavro::DSI::CatalogFunctionHelper CatalogFunctionHelper;

    // Reads the client's data-access interface and ODBC version once, here.
    // The statement is not owned and outlives the engine.
    explicit DSIDataEngine(IStatement* in_statement);
    ~DSIDataEngine() override;

    // The result of the catalog function, owned by the caller. A failure is
    // logged and passed on unchanged, after every part made for the call is
    // freed.
    Support::AutoPtr<IResult> MakeNewMetadataResult(DSIMetadataTableID in_tableId,
                                                    const std::vector<Support::Variant>& in_restrictions,
                                                    const Support::tavro_wstring& in_escapeChar,
                                                    const Support::tavro_wstring& in_identifierQuoteChar,
                                                    bool in_isMetadataId) override;
    void SetDirectExecute() override;
    // The driver's source for the catalog function, or null when it has
    // none (the result then has no rows). The base asks the form without
    // filters. The restrictions and filter values are the application's
    // text: a source must quote or escape them before they reach server SQL
    // or a protocol pattern.
    Support::AutoPtr<DSIMetadataSource>
    MakeNewMetadataTable(DSIMetadataTableID in_tableId, DSIMetadataRestrictions& in_restrictions,
                         const std::vector<DSIMetadataFilter*>& in_filters, const Support::tavro_wstring& in_escapeChar,
                         const Support::tavro_wstring& in_identifierQuoteChar, bool in_isMetadataId) override;
    // A driver overrides this form or the one above; the base's ends the
    // process.
    Support::AutoPtr<DSIMetadataSource> MakeNewMetadataTable(DSIMetadataTableID in_tableId,
                                                             DSIMetadataRestrictions& in_restrictions,
                                                             const Support::tavro_wstring& in_escapeChar,
                                                             const Support::tavro_wstring& in_identifierQuoteChar,
                                                             bool in_isMetadataId) override;
    const CatalogFunctionHelper& GetCatalogFunctionHelper() const override;
    // A FilteredMetadataResult over the source (an empty source when there
    // is none). On success the result owns the source, the columns and the
    // filters; on failure the caller still does. An identifier above 17
    // raises "InvalidMetadataTableID".
    Support::AutoPtr<IResult> GetMetadataResultImplementation(DSIMetadataTableID in_tableId,
                                                              DSIMetadataRestrictions& in_restrictions,
                                                              DSIMetadataSource* in_source,
                                                              std::vector<DSIOutputMetadataColumn*>& io_outputColumns,
                                                              std::vector<DSIMetadataFilter*>& io_filters) override;
    // False only for applications that asked for ODBC 2 behaviour.
    bool IsODBCVersion3() override;

    // The statement's logger, possibly null.
    Support::ILogger* GetLog();
    bool IsOLEDB() const;
    // Whether catalog results filter their rows here; asked at every call.
    bool ShouldPerformFiltering();

protected:
    // The data-type arguments of SQLGetTypeInfo in the numbering of the
    // application's ODBC version: date, time and timestamp codes of the other
    // version are translated. An OLE DB client gets all types, since the
    // adapter restricts the rows itself.
    std::vector<Support::Variant> MapTypeValuesIfNecessary(const std::vector<Support::Variant>& in_arguments,
                                                           int32_t in_apiType);
    // The result as the client reads it: for an OLE DB client the catalog
    // results that need it are reshaped into schema rowsets.
    virtual Support::AutoPtr<IResult> AdaptResultForAPI(int32_t in_apiType, DSIMetadataTableID in_tableId,
                                                        const std::vector<Support::Variant>& in_arguments,
                                                        Support::AutoPtr<IResult> in_result);

    IStatement* m_statement;
    bool m_isDirectExecute;

private:
    // The environment's, read at the first catalog call: most statements
    // make none, and neither can change while a connection exists.
    int32_t GetApiType() const;

    mutable std::optional<int32_t> m_apiType;
    std::optional<bool> m_isODBCVersion3;
    CatalogFunctionHelper m_catalogFunctionHelper;
};

} // namespace DSI
} // namespace Tavro
