#pragma once

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/IMemoryContext.h"
#include "SQLEngine/DSIExtDataEnginePropertyKey.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"
#include "Support/tavro_wstring.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

namespace Tavro {
namespace DSI {
class IStatement;
class StatementMemoryContext;
} // namespace DSI
namespace Support {
class IWarningListener;
class SqlCDataPool;
class SqlConverterFactory;
class SqlDataTypeUtilities;
} // namespace Support

namespace SQLEngine {

class AEParameter;
class DSIExtCustomBehaviorProvider;
class DSIExtSqlDataEngine;

// What every stage of the engine reads while one statement of a data engine
// is prepared and executed: the engine's switches frozen when the context was
// made, a cache of connection properties, the statement's dynamic parameters,
// the custom behaviour provider, the statement's memory context and the
// driver's type names. Shared by the data engine and its executors.
class DSIExtDataEngineContext : public DSI::IMemoryContext
{
public:
    // A null statement raises SEInvalidArgumentException.
    DSIExtDataEngineContext(DSI::IStatement* in_statement, DSIExtSqlDataEngine* in_dataEngine);
    ~DSIExtDataEngineContext() override;

    DSIExtDataEngineContext(const DSIExtDataEngineContext&) = delete;
    DSIExtDataEngineContext& operator=(const DSIExtDataEngineContext&) = delete;

    // The cached copy, or the connection's value (copied into the cache on
    // this first read; null when the connection has none).
    Support::AttributeData* GetProperty(DSI::DSIConnPropertyKey in_key);
    // The value frozen when the context was made; a key without one raises
    // SE_ERR_INVALID_DATAENGINE_PROP.
    Support::AttributeData* GetProperty(DSIExtDataEnginePropertyKey in_key);

    // The client's data-access interface (environment property).
    int32_t GetDataAccessApi();
    Support::SqlCDataPool* GetSqlCDataPool();
    Support::SqlConverterFactory* GetSqlConverterFactory();
    Support::SqlDataTypeUtilities* GetSqlDataTypeUtilities();

    // Called by the tree builder for every dynamic parameter, in order.
    void AddParameter(AEParameter* in_parameter);
    // Whether a marker of this number is listed already.
    bool IsParameterRegistered(uint16_t in_index) const;
    // Forgets the parameters of an earlier statement: they belong to its
    // tree, which may be gone (a refused attempt's, or a former Prepare's).
    void ClearParameters();
    const std::vector<AEParameter*>& GetParameters() const { return m_parameters; }
    const std::vector<AEParameter*>& GetNonDefaultParameters() const { return m_nonDefaultParameters; }
    const std::vector<AEParameter*>& GetDefaultParameters() const { return m_defaultParameters; }

    DSIExtSqlDataEngine* GetDataEngine() const { return m_dataEngine; }
    DSI::IStatement& GetStatement() const { return *m_statement; }
    Support::IWarningListener* GetWarningListener() const { return m_warningListener; }
    virtual DSIExtCustomBehaviorProvider* GetCustomBehaviorProvider();

    bool IsDriverUnicode() const { return m_isDriverUnicode; }
    bool IsEmptyStringNull() const { return m_isEmptyStringNull; }
    // Whether the application asked for ODBC 2 behaviour.
    bool IsODBC2();

    // The statement's memory context: its cancel flag, query id and time-out.
    const std::atomic<bool>& IsCanceled() const override;
    void SetIsCanceled(bool in_isCanceled);
    const void* GetQuerySpecificID() const override;
    uint32_t GetQueryTimeOut() const override;

    // The SQL type of a type name of the driver's type information (letter
    // case ignored), 0 when the driver lists no such name. The names are read
    // once, on the first call.
    int16_t GetSqlTypeForTypeName(const Support::tavro_wstring& in_typeName);

    // A new name of 30 characters from [0-9A-Za-z], for derived tables.
    static Support::tavro_wstring CreateUniqueIdentifier();

private:
    void CacheConnectionProperty(DSI::DSIConnPropertyKey in_key);
    void InitializeCustomBehaviorProvider();
    void CheckIdentifierCases();
    void BuildTypeNameMap();

    Support::AutoValueMap<DSI::DSIConnPropertyKey, Support::AttributeData> m_connectionProperties;
    Support::AutoValueMap<DSIExtDataEnginePropertyKey, Support::AttributeData> m_engineProperties;
    // Whether keys the engine never set read the engine's shared defaults.
    bool m_hasSharedDefaults = false;
    std::map<Support::tavro_wstring, int16_t, Support::tavro_wstring::CaseInsensitiveComparator> m_typeNames;
    bool m_isTypeNameMapBuilt;
    std::vector<AEParameter*> m_parameters;
    std::vector<AEParameter*> m_nonDefaultParameters;
    std::vector<AEParameter*> m_defaultParameters;
    // The markers' numbers beside each list, so that placing a marker never
    // reads one listed before (whose statement may be gone).
    std::vector<uint16_t> m_parameterIndexes;
    std::vector<uint16_t> m_nonDefaultParameterIndexes;
    std::vector<uint16_t> m_defaultParameterIndexes;
    DSIExtSqlDataEngine* m_dataEngine;
    Support::IWarningListener* m_warningListener;
    Support::AutoPtr<DSIExtCustomBehaviorProvider> m_customBehaviorProvider;
    DSI::IStatement* m_statement;
    Support::SharedPtr<DSI::StatementMemoryContext> m_memoryContext;
    bool m_isDriverUnicode;
    bool m_isEmptyStringNull;
};

} // namespace SQLEngine
} // namespace Tavro
