/*
 * Holds what the engine needs to know about a statement: copies of connection and engine
 * properties, the custom behavior provider, the registered parameters and a map of type names. The
 * constructor gathers and checks the settings; later getters answer from the copies or ask the
 * statement's connection and environment. Parameters are added and cleared by the caller, while
 * the type name map is filled on first use. The object keeps plain pointers to the statement and
 * the data engine, so both must outlive it.
 */
#include "SQLEngine/DSIExtDataEngineContext.h"

#include "DSI/DSIMetadataTableID.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/IConnection.h"
#include "DSI/IEnvironment.h"
#include "DSI/IResult.h"
#include "DSI/IStatement.h"
#include "DSI/StatementMemoryContext.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/ISqlToCConverter.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCDataPool.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/DriverRandom.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

#include <sqlext.h>

#include <algorithm>

namespace Tavro {
namespace SQLEngine {

using DSI::DSIConnPropertyKey;
using Support::AttributeData;
using Support::AutoPtr;
using Support::tavro_wstring;

namespace {

constexpr size_t UNIQUE_IDENTIFIER_LENGTH = 30;

// The connection is borrowed from the statement and asserted to exist, so callers use the
// reference without a null test.
DSI::IConnection& ConnectionOf(DSI::IStatement& in_statement)
{
    DSI::IConnection* connection = in_statement.GetParentConnection();
    TAVRO_ASSERT(connection);
    return *connection;
}

// "Y", made once rather than for every statement's context.
const tavro_wstring& YesText()
{
    static const tavro_wstring yes(L"Y");
    return yes;
}

// False for a missing property and for one without a wide string value, so an unset property reads
// as a no.
bool IsExactlyY(const AttributeData* in_value)
{
    const tavro_wstring* text = in_value ? in_value->GetWStringValue() : nullptr;
    return text && (YesText() == *text);
}

// Identifier cases of the DSI (SQL_IC_*).
bool IsSensitiveOrMixed(uint16_t in_case)
{
    return (SQL_IC_SENSITIVE == in_case) || (SQL_IC_MIXED == in_case);
}

// The default covers both a connection without an environment and an environment without the
// property.
int32_t EnvironmentInt32(DSI::IStatement& in_statement, DSI::DSIEnvPropertyKey in_key, int32_t in_default)
{
    DSI::IEnvironment* environment = ConnectionOf(in_statement).GetParentEnvironment();
    const AttributeData* value = environment ? environment->GetProperty(in_key) : nullptr;
    return value ? value->GetInt32Value() : in_default;
}

} // namespace

// The steps depend on one another: the pointers are checked before anything is taken from the
// statement, and the engine properties are in place before one of them is read.
DSIExtDataEngineContext::DSIExtDataEngineContext(DSI::IStatement* in_statement, DSIExtSqlDataEngine* in_dataEngine)
    : m_isTypeNameMapBuilt(false),
      m_dataEngine(in_dataEngine),
      m_warningListener(nullptr),
      m_statement(in_statement),
      m_isDriverUnicode(false),
      m_isEmptyStringNull(false)
{
    if ((nullptr == in_statement) || (nullptr == in_dataEngine))
    {
        SETHROW_INVALID_ARG();
    }
    m_memoryContext = DSI::StatementMemoryContext::Create(in_statement);
    DSI::IConnection& connection = ConnectionOf(*in_statement);

    CacheConnectionProperty(DSI::DSI_CONN_CATALOG_NAME);
    if (IsExactlyY(GetProperty(DSI::DSI_CONN_CATALOG_NAME)))
    {
        CacheConnectionProperty(DSI::DSI_CONN_CURRENT_CATALOG);
        // Caching silently skips a null value, so the count tells whether the connection really
        // gave a current catalog.
        TAVRO_ASSERT(0 != m_connectionProperties.count(DSI::DSI_CONN_CURRENT_CATALOG));
    }
    // The engine's values as they are now; the shared defaults never change.
    for (const auto& entry : in_dataEngine->GetOwnProperties())
    {
        // The map takes over the detached clone and keeps it until the destructor deletes it.
        m_engineProperties.TakeOwnership(entry.first, entry.second->Clone().Detach());
    }
    // Must be set before the first engine property is read below: without it a key absent from
    // m_engineProperties throws and never reaches the shared default.
    m_hasSharedDefaults = in_dataEngine->HasSharedDefaults();
    m_warningListener = in_statement->GetWarningListener();
    const AttributeData* ansiApp = connection.GetProperty(DSI::DSI_CONN_ANSI_APP);
    // A connection that does not state the property counts as Unicode.
    m_isDriverUnicode = !ansiApp || (0 == ansiApp->GetInt32Value());
    const tavro_wstring* emptyIsNull = GetProperty(DSIEXT_ENGINE_EMPTY_STRING_IS_NULL)->GetWStringValue();
    m_isEmptyStringNull = emptyIsNull && emptyIsNull->IsEqual(YesText(), tavro_wstring::CI_BEHAVIOUR_DEFAULT);
    InitializeCustomBehaviorProvider();
    CheckIdentifierCases();
}

DSIExtDataEngineContext::~DSIExtDataEngineContext()
{
    m_connectionProperties.DeleteClear();
    m_engineProperties.DeleteClear();
    m_memoryContext.Reset();
    m_customBehaviorProvider.Attach(nullptr);
}

// Stores a copy, so a later change on the connection is not seen here. A null value stores
// nothing, and the next GetProperty for the key asks the connection again.
void DSIExtDataEngineContext::CacheConnectionProperty(DSIConnPropertyKey in_key)
{
    const AttributeData* value = ConnectionOf(*m_statement).GetProperty(in_key);
    if (value)
    {
        m_connectionProperties.TakeOwnership(in_key, value->Clone().Detach());
    }
}

void DSIExtDataEngineContext::InitializeCustomBehaviorProvider()
{
    m_customBehaviorProvider = m_dataEngine->CreateCustomBehaviorProvider();
    TAVRO_ASSERT(!m_customBehaviorProvider.IsNull());
    m_customBehaviorProvider->InitializeCoercionHandler();
    m_customBehaviorProvider->InitializeCellComparatorFactory();
    m_customBehaviorProvider->InitializeFunctorFactory();
    m_customBehaviorProvider->InitializeColumnFactory(m_dataEngine);
    m_customBehaviorProvider->InitializePivotColumnGenerator();
    m_customBehaviorProvider->InitializeSupportedConversions();
}

// UPPER with UPPER passes, and so does SENSITIVE with MIXED; UPPER with SENSITIVE fails the
// assertion. Both properties have to be present.
void DSIExtDataEngineContext::CheckIdentifierCases()
{
    const AttributeData* identifierCase = GetProperty(DSI::DSI_CONN_IDENTIFIER_CASE);
    const AttributeData* quotedCase = GetProperty(DSI::DSI_CONN_QUOTED_IDENTIFIER_CASE);
    TAVRO_ASSERT(identifierCase && quotedCase);
    const uint16_t plain = identifierCase->GetUInt16Value();
    const uint16_t quoted = quotedCase->GetUInt16Value();
    // The engine folds names one way for both kinds of identifier, or for
    // neither.
    TAVRO_ASSERT(((SQL_IC_UPPER == plain) && (SQL_IC_UPPER == quoted)) ||
                 ((SQL_IC_LOWER == plain) && (SQL_IC_LOWER == quoted)) ||
                 (IsSensitiveOrMixed(plain) && IsSensitiveOrMixed(quoted)));
}

// The first read of an uncached key stores a copy but returns the connection's own object; later
// reads return the copy. The result is null when the connection has no value.
AttributeData* DSIExtDataEngineContext::GetProperty(DSIConnPropertyKey in_key)
{
    const auto cached = m_connectionProperties.find(in_key);
    if (m_connectionProperties.end() != cached)
    {
        return cached->second;
    }
    AttributeData* value = ConnectionOf(*m_statement).GetProperty(in_key);
    if (value)
    {
        m_connectionProperties.TakeOwnership(in_key, value->Clone().Detach());
    }
    return value;
}

// This context's own values win over the shared defaults. A key found in neither throws, so a
// caller may use the result without a null test, as the constructor does.
AttributeData* DSIExtDataEngineContext::GetProperty(DSIExtDataEnginePropertyKey in_key)
{
    const auto found = m_engineProperties.find(in_key);
    if (m_engineProperties.end() != found)
    {
        return found->second;
    }
    AttributeData* shared = m_hasSharedDefaults ? DSIExtSqlDataEngine::GetSharedDefault(in_key) : nullptr;
    if (nullptr == shared)
    {
        SETHROW(SE_ERR_INVALID_DATAENGINE_PROP, std::to_string(in_key));
    }
    return shared;
}

int32_t DSIExtDataEngineContext::GetDataAccessApi()
{
    // ODBC (0) when the environment does not say.
    return EnvironmentInt32(*m_statement, DSI::DSI_ENV_DATA_ACCESS_API, 0);
}

Support::SqlCDataPool* DSIExtDataEngineContext::GetSqlCDataPool()
{
    return ConnectionOf(*m_statement).GetSqlCDataPool();
}

Support::SqlConverterFactory* DSIExtDataEngineContext::GetSqlConverterFactory()
{
    return ConnectionOf(*m_statement).GetSqlConverterFactory();
}

Support::SqlDataTypeUtilities* DSIExtDataEngineContext::GetSqlDataTypeUtilities()
{
    return ConnectionOf(*m_statement).GetSqlDataTypeUtilities();
}

namespace {

// Keeps two vectors in step: io_indexes holds the marker number of the parameter at the same
// position. With numbers 1, 3, 5 a new parameter numbered 3 gets offset 2, giving 1, 3, 3, 5, so
// equal numbers stay in order of arrival.
void InsertByIndex(std::vector<AEParameter*>& io_parameters, std::vector<uint16_t>& io_indexes,
                   AEParameter* in_parameter)
{
    const uint16_t index = in_parameter->GetIndex();
    const auto position = std::upper_bound(io_indexes.begin(), io_indexes.end(), index);
    // Taken before the insert below, which invalidates the iterator.
    const auto offset = position - io_indexes.begin();
    io_indexes.insert(position, index);
    io_parameters.insert(io_parameters.begin() + offset, in_parameter);
}

} // namespace

void DSIExtDataEngineContext::AddParameter(AEParameter* in_parameter)
{
    if (nullptr == in_parameter)
    {
        SETHROW_INVALID_ARG();
    }
    // The builder meets the markers in the order it builds the clauses (a
    // WHERE before its select list), but the sources of a set come in marker
    // order: the lists are kept in the order of the markers' numbers.
    InsertByIndex(m_parameters, m_parameterIndexes, in_parameter);
    // Asked once, at registration: the parameter goes into exactly one of the two lists, and a
    // later change of the answer does not move it.
    if (in_parameter->UseDefaultValue())
    {
        InsertByIndex(m_defaultParameters, m_defaultParameterIndexes, in_parameter);
    }
    else
    {
        InsertByIndex(m_nonDefaultParameters, m_nonDefaultParameterIndexes, in_parameter);
    }
}

// The binary search is valid only because InsertByIndex keeps the numbers sorted.
bool DSIExtDataEngineContext::IsParameterRegistered(uint16_t in_index) const
{
    return std::binary_search(m_parameterIndexes.begin(), m_parameterIndexes.end(), in_index);
}

// All six vectors are emptied together, since each parameter list is paired with a list of
// numbers. The parameters themselves are not deleted.
void DSIExtDataEngineContext::ClearParameters()
{
    m_parameters.clear();
    m_nonDefaultParameters.clear();
    m_defaultParameters.clear();
    m_parameterIndexes.clear();
    m_nonDefaultParameterIndexes.clear();
    m_defaultParameterIndexes.clear();
}

DSIExtCustomBehaviorProvider* DSIExtDataEngineContext::GetCustomBehaviorProvider()
{
    return m_customBehaviorProvider.Get();
}

// An environment that does not state its version counts as ODBC 3, so the answer is then false.
bool DSIExtDataEngineContext::IsODBC2()
{
    return 2 == EnvironmentInt32(*m_statement, DSI::DSI_ENV_ODBC_VERSION, 3);
}

const std::atomic<bool>& DSIExtDataEngineContext::IsCanceled() const
{
    return m_memoryContext->IsCanceled();
}

void DSIExtDataEngineContext::SetIsCanceled(bool in_isCanceled)
{
    m_memoryContext->SetCancelFlag(in_isCanceled);
}

const void* DSIExtDataEngineContext::GetQuerySpecificID() const
{
    return m_memoryContext->GetQuerySpecificID();
}

uint32_t DSIExtDataEngineContext::GetQueryTimeOut() const
{
    return m_memoryContext->GetQueryTimeOut();
}

// A result of 0 means the name is not in the map.
int16_t DSIExtDataEngineContext::GetSqlTypeForTypeName(const tavro_wstring& in_typeName)
{
    if (!m_isTypeNameMapBuilt)
    {
        BuildTypeNameMap();
        // Set after the build, so a build that throws is tried again on the next call.
        m_isTypeNameMapBuilt = true;
    }
    const auto found = m_typeNames.find(in_typeName);
    return (m_typeNames.end() == found) ? 0 : found->second;
}

void DSIExtDataEngineContext::BuildTypeNameMap()
{
    // The base's catalog call: a driver's own override of the catalog entry
    // point must not change what the engine takes for type names.
    AutoPtr<DSI::IResult> types = m_dataEngine->DSI::DSIDataEngine::MakeNewMetadataResult(
        DSI::DSI_TYPE_INFO_METADATA, {Support::Variant(int16_t(0))}, tavro_wstring(L"\\"), tavro_wstring(L"\""), false);
    // In the ODBC type information result, columns 0 and 1 are TYPE_NAME and DATA_TYPE.
    DSI::IColumns* columns = types->GetSelectColumns();
    TAVRO_ASSERT(columns && (columns->GetColumnCount() >= 2));
    Support::SqlTypeMetadata* nameType = columns->GetColumn(0)->GetMetadata();
    TAVRO_ASSERT(nameType->IsAnyCharacterType());
    // Conversion warnings go to the statement's listener, which every
    // statement of the ODBC layer has.
    if (nullptr == m_warningListener)
    {
        SETHROW_INVALID_ARG();
    }
    DSI::IConnection& connection = ConnectionOf(*m_statement);
    AutoPtr<Support::SqlData> name = connection.GetSqlDataFactory()->CreateNewSqlData(nameType);
    AutoPtr<Support::SqlData> dataType =
        connection.GetSqlDataFactory()->CreateNewSqlData(columns->GetColumn(1)->GetMetadata());
    AutoPtr<Support::SqlCData> cType = connection.GetSqlCDataPool()->Get(SQL_C_SSHORT);
    int16_t sqlType = 0;
    // The pooled cell is pointed at the local variable, so each Convert below writes straight into
    // sqlType.
    cType->SetData(&sqlType);
    cType->SetDataLength(sizeof(sqlType));
    AutoPtr<Support::ISqlToCConverter> converter =
        connection.GetSqlConverterFactory()->CreateNewSqlToCConverter(*dataType, *cType, m_warningListener);
    // Rows are counted from 1, and the data type column is passed as 2, its position counted from
    // 1, when a conversion result is checked.
    for (int64_t row = 1; types->Move(DSI::DSI_DIR_NEXT, 0); ++row)
    {
        types->RetrieveData(0, name.Get(), 0, -1);
        types->RetrieveData(1, dataType.Get(), 0, -1);
        TAVRO_ASSERT(!name->IsNull() && !dataType->IsNull());
        AutoPtr<Support::ConversionResult> result = converter->Convert(*dataType, *cType);
        // A null result leaves nothing to check; otherwise ownership of the result passes to the
        // check.
        if (!result.IsNull())
        {
            Support::ConversionUtilities::CheckConversionResult(m_warningListener, result.Detach(), 2, row);
        }
        // The first row of a name wins.
        m_typeNames.emplace(tavro_wstring(*name), sqlType);
    }
    // Detach before releasing: a cell that went back to the pool still bound would point at a
    // stack variable that is gone once this method returns.
    cType->DetachBuffer();
    connection.GetSqlCDataPool()->Release(cType);
}

// Each character is drawn at random, so the name may begin with a digit. No record of earlier
// names is kept, so distinct names rest on chance alone.
tavro_wstring DSIExtDataEngineContext::CreateUniqueIdentifier()
{
    static const char ALPHABET[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string name;
    name.reserve(UNIQUE_IDENTIFIER_LENGTH);
    for (size_t i = 0; i < UNIQUE_IDENTIFIER_LENGTH; ++i)
    {
        // 62 is 10 digits and 52 letters; sizeof(ALPHABET) would give 63, counting the terminating
        // null. The number has to follow any change to the alphabet.
        name.push_back(ALPHABET[Support::DriverRandom::Next() % 62]);
    }
    return tavro_wstring(name);
}

} // namespace SQLEngine
} // namespace Tavro
