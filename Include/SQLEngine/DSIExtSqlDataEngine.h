#pragma once

#include "DSI/DSIDataEngine.h"
#include "DSI/ITableTemplate.h"
#include "SQLEngine/DSIExtDataEnginePropertyKey.h"
#include "SQLEngine/SESortKeys.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace Tavro {
namespace DSI {
class IExecutionContext;
} // namespace DSI

namespace SQLEngine {

class AEStatements;
class DSIExtAggregateFunction;
class DSIExtCustomBehaviorProvider;
class DSIExtDataEngineContext;
class DSIExtMetadataHelper;
class DSIExtNativeResultSet;
class DSIExtNativeValueExpression;
class DSIExtOperationHandlerFactory;
class DSIExtPassdownInformation;
class DSIExtProcedure;
class DSIExtResultSet;
class DSIExtScalarFunction;
class PSRootParseNode;
class TableSpecification;

// How a table is opened.
enum DSIExtTableOpenType : int32_t
{
    TABLE_OPEN_READ_ONLY = 0,
    TABLE_OPEN_READ_WRITE = 1
};

// The option of DROP TABLE.
enum DSIExtTableDropOption : int32_t
{
    TABLE_DROP_RESTRICT = 0,
    TABLE_DROP_CASCADE = 1,
    TABLE_DROP_UNSPECIFIED = 2
};

// ALL or DISTINCT of an aggregate.
enum SESetQuantifier : int32_t
{
    SE_SET_QUANTIFIER_ALL = 0,
    SE_SET_QUANTIFIER_DISTINCT = 1
};

// The engine's switches, by key; the values are owned by the map's holder.
typedef std::map<DSIExtDataEnginePropertyKey, Support::AttributeData*> DSIExtDataEnginePropertyMap;

// The data engine a driver derives from to have the SQL engine run its
// statements. It holds the engine's switches, makes the statement's context
// on first need, and offers hooks whose defaults decline (return nothing) or
// refuse with "FuncNotSupported". A driver must supply OpenTable and the
// unfiltered MakeNewMetadataTable.
class DSIExtSqlDataEngine : public DSI::DSIDataEngine
{
public:
    // A null statement raises SEInvalidArgumentException. With
    // in_setDefaults a switch never set reads its default, one value shared
    // by every engine of the process (see GetSharedDefault). A subclass that
    // overrides SetProperty and wants to see the defaults pass through it
    // passes false and calls SetDefaultPropertyValues from its own
    // constructor.
    DSIExtSqlDataEngine(DSI::IStatement* in_statement, bool in_setDefaults = true);
    ~DSIExtSqlDataEngine() override;

    DSIExtSqlDataEngine(const DSIExtSqlDataEngine&) = delete;
    DSIExtSqlDataEngine& operator=(const DSIExtSqlDataEngine&) = delete;

    // Parses the text, builds its algebraic tree and hands it to
    // CreateQueryExecutor. Keys 6 and 7 are read from the engine's own map
    // here, at every call.
    Support::AutoPtr<DSI::IQueryExecutor> Prepare(const Support::tavro_wstring& in_sqlQuery) override;
    using DSI::DSIDataEngine::Prepare;

    using DSI::DSIDataEngine::MakeNewMetadataTable;
    Support::AutoPtr<DSI::DSIMetadataSource> MakeNewMetadataTable(DSI::DSIMetadataTableID in_tableId,
                                                                  DSI::DSIMetadataRestrictions& in_restrictions,
                                                                  const Support::tavro_wstring& in_escapeChar,
                                                                  const Support::tavro_wstring& in_identifierQuoteChar,
                                                                  bool in_isMetadataId) override = 0;

    // Makes the context first (the catalog sources read it). The driver's
    // source, or without one the engine's default for the catalog function,
    // becomes a filtered result, served in the order ODBC prescribes for the
    // function when it has one.
    Support::AutoPtr<DSI::IResult>
    GetMetadataResultImplementation(DSI::DSIMetadataTableID in_tableId, DSI::DSIMetadataRestrictions& in_restrictions,
                                    DSI::DSIMetadataSource* in_source,
                                    std::vector<DSI::DSIOutputMetadataColumn*>& io_outputColumns,
                                    std::vector<DSI::DSIMetadataFilter*>& io_filters) override;
    // The engine's source of a catalog function for a driver that gives
    // none: over the metadata helper and OpenTable, or empty. The functions
    // the connection does not support raise "FuncNotSupported".
    virtual Support::AutoPtr<DSI::DSIMetadataSource>
    CreateDefaultMetadataImplementation(DSI::DSIMetadataTableID in_tableId,
                                        DSI::DSIMetadataRestrictions& in_restrictions);
    // Appends the sort keys of the catalog function's result (ODBC or OLE DB
    // order); an identifier above 17 raises "InvalidMetadataTableID".
    void BuildMetadataSortSpecs(DSI::DSIMetadataTableID in_tableId, const DSI::DSIMetadataRestrictions& in_restrictions,
                                bool in_isOLEDB, std::vector<SESortSpec>& out_sortSpecs);
    // A new helper from CreateMetadataHelper; "FuncNotSupported" (HYC00)
    // when the driver gives none.
    Support::AutoPtr<DSIExtMetadataHelper> GetMetadataHelper();

    // Around the execution of all parameter sets; nothing by default.
    virtual void OnBeginExecution(DSI::IExecutionContext& in_context);
    virtual void OnExecutionComplete();

    // DDL: "FuncNotSupported" by default. BeginCreateTable gives the
    // template that CREATE TABLE AS SELECT fills, or none when the table
    // cannot be created.
    virtual Support::AutoPtr<DSI::ITableTemplate>
    BeginCreateTable(Support::SharedPtr<TableSpecification> in_specification);
    virtual void CreateTable(Support::SharedPtr<TableSpecification> in_specification);
    // Whether OpenTable finds the table (opened read-only and released).
    virtual bool DoesTableExist(const Support::tavro_wstring& in_catalog, const Support::tavro_wstring& in_schema,
                                const Support::tavro_wstring& in_table);
    virtual void DropTable(const Support::tavro_wstring& in_catalog, const Support::tavro_wstring& in_schema,
                           const Support::tavro_wstring& in_table, DSIExtTableDropOption in_option);

    // The stored value, still owned by the map, else the shared default; a
    // key without either raises SE_ERR_INVALID_DATAENGINE_PROP naming the
    // key. Shared defaults are read, never written through.
    virtual Support::AttributeData* GetProperty(DSIExtDataEnginePropertyKey in_key);
    // Every key with a value, the shared defaults included; valid until the
    // next call.
    virtual const DSIExtDataEnginePropertyMap& GetPropertyMap();
    // The values stored through SetProperty only.
    const DSIExtDataEnginePropertyMap& GetOwnProperties() const;
    // Whether keys never set read the shared defaults.
    bool HasSharedDefaults() const { return m_hasSharedDefaults; }
    // The process-wide default of the key, null when it has none.
    static Support::AttributeData* GetSharedDefault(DSIExtDataEnginePropertyKey in_key);
    // Takes the value over, replacing (and deleting) the one before.
    virtual void SetProperty(DSIExtDataEnginePropertyKey in_key, Support::AttributeData* in_value);

    // Driver-defined functions and procedures: none by default, so the
    // engine knows only its own.
    virtual Support::SharedPtr<DSIExtAggregateFunction> OpenAggregateFunction(const Support::tavro_wstring& in_name,
                                                                              SESetQuantifier in_setQuantifier,
                                                                              uint32_t in_argumentCount);
    virtual Support::SharedPtr<DSIExtProcedure> OpenProcedure(const Support::tavro_wstring& in_catalog,
                                                              const Support::tavro_wstring& in_schema,
                                                              const Support::tavro_wstring& in_procedure);
    virtual Support::SharedPtr<DSIExtScalarFunction> OpenScalarFunction(const Support::tavro_wstring& in_name,
                                                                        uint32_t in_argumentCount);
    // The driver's table, or empty when there is no such table.
    virtual Support::SharedPtr<DSIExtResultSet> OpenTable(const Support::tavro_wstring& in_catalog,
                                                          const Support::tavro_wstring& in_schema,
                                                          const Support::tavro_wstring& in_table,
                                                          DSIExtTableOpenType in_openType) = 0;

    // None: the optimizer passes no operation down.
    virtual Support::AutoPtr<DSIExtOperationHandlerFactory> CreateOperationHandlerFactory();
    // One that lets every filter down onto its table.
    virtual Support::AutoPtr<DSIExtPassdownInformation> CreatePassdownInformation();
    // None: the default catalog sources that walk the driver's objects fail.
    virtual Support::AutoPtr<DSIExtMetadataHelper> CreateMetadataHelper();
    // The engine's own behaviours.
    virtual Support::AutoPtr<DSIExtCustomBehaviorProvider> CreateCustomBehaviorProvider();
    // Native text inside a statement: "FuncNotSupported" by default.
    virtual Support::SharedPtr<DSIExtNativeResultSet>
    CreateNativeResultSet(const Support::tavro_wstring& in_text,
                          const std::vector<Support::tavro_wstring>& in_arguments);
    virtual Support::SharedPtr<DSIExtNativeValueExpression>
    CreateNativeValueExpression(const Support::tavro_wstring& in_text,
                                const std::vector<Support::tavro_wstring>& in_arguments);
    // The executor of the prepared statements: by default the engine's own,
    // with its result factory prepared.
    virtual Support::AutoPtr<DSI::IQueryExecutor> CreateQueryExecutor(Support::AutoPtr<AEStatements> in_statements);

    // Makes the statement's context unless there is one.
    void CreateContext();
    // The context; SEInvalidOperationException before CreateContext.
    DSIExtDataEngineContext* GetContext();
    // The same context, shared with the executors made from this engine.
    Support::SharedPtr<DSIExtDataEngineContext> GetSharedContext();

    bool IsDirectExecute() const { return m_isDirectExecute; }
    DSI::IStatement* GetStatement() const { return m_statement; }

protected:
    // The switches' defaults in key order (0, 2 to 12, 17, 18), each through
    // the virtual SetProperty.
    void SetDefaultPropertyValues();

    // While Prepare's CreateQueryExecutor runs: the parse tree of the
    // statement, handed over once, so that an executor that needs it does
    // not parse the text again. Null at any other time and once taken.
    Support::AutoPtr<PSRootParseNode> TakePreparedParseTree();

private:
    // Whether the engine's own value of the switch is "Y" exactly.
    bool IsSwitchOn(DSIExtDataEnginePropertyKey in_key);

    Support::AutoValueMap<DSIExtDataEnginePropertyKey, Support::AttributeData> m_properties;
    const bool m_hasSharedDefaults;
    std::mutex m_propertyViewLock;
    DSIExtDataEnginePropertyMap m_propertyView;
    Support::SharedPtr<DSIExtDataEngineContext> m_context;
    // Prepare's own holder of the parse tree, while it runs.
    Support::AutoPtr<PSRootParseNode>* m_preparedParseTree = nullptr;
};

} // namespace SQLEngine
} // namespace Tavro
