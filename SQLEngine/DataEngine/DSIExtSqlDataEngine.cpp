#include "SQLEngine/DSIExtSqlDataEngine.h"

#include "SQLEngine/DSIExtQueryExecutor.h"

#include "DSI/DSIException.h"
#include "DSI/IQueryExecutor.h"
#include "DSI/IStatement.h"
#include "SQLEngine/AEAetBuilder.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Statement/AEStatements.h"
#include "SQLEngine/AETree/AEGraphVizLog.h"
#include "SQLEngine/AETree/AETreeLog.h"
#include "SQLEngine/DSIExtAggregateFunction.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtMetadataHelper.h"
#include "SQLEngine/DSIExtNativeResultSet.h"
#include "SQLEngine/DSIExtNativeValueExpression.h"
#include "SQLEngine/DSIExtOperationHandlerFactory.h"
#include "SQLEngine/DSIExtPassdownInformation.h"
#include "SQLEngine/DSIExtProcedure.h"
#include "SQLEngine/DSIExtResultSet.h"
#include "SQLEngine/DSIExtScalarFunction.h"
#include "SQLEngine/Parser/PSParseTreeLog.h"
#include "SQLEngine/Parser/PSParser.h"
#include "SQLEngine/SESqlEngineException.h"
#include "SQLEngine/TableSpecification.h"

#include <array>

namespace Tavro {
namespace SQLEngine {

using Support::AttributeData;
using Support::AutoPtr;
using Support::SharedPtr;
using Support::tavro_wstring;

namespace {

// The switches' defaults, stored in this order.
struct PropertyDefault
{
    DSIExtDataEnginePropertyKey m_key;
    const wchar_t* m_switch; // null: the unsigned tree-log mask, 0
};

const PropertyDefault PROPERTY_DEFAULTS[] = {
    {DSIEXT_ENGINE_EMPTY_STRING_IS_NULL, L"N"},
    {DSIEXT_ENGINE_RESULT_CACHING, L"N"},
    {DSIEXT_ENGINE_OPTIMIZE_TREE, L"Y"},
    {DSIEXT_ENGINE_TREE_LOG_MASK, nullptr},
    {DSIEXT_ENGINE_COALESCE_GROUP_BY, L"Y"},
    {DSIEXT_ENGINE_SKIP_PARSER_LIMITS, L"N"},
    {DSIEXT_ENGINE_LOG_PARSE_TREE, L"N"},
    {DSIEXT_ENGINE_LOG_EXECUTION_TREE, L"N"},
    {DSIEXT_ENGINE_USE_INDEXES, L"N"},
    {DSIEXT_ENGINE_INDEX_SELECTION, L"Y"},
    {DSIEXT_ENGINE_PARAM_LENGTH_FROM_LITERAL_LIMITS, L"Y"},
    {DSIEXT_ENGINE_CONTINUE_AFTER_PARAM_SET_ERROR, L"N"},
    {DSIEXT_ENGINE_POWER_DOUBLE_EXPONENT, L"N"},
    {DSIEXT_ENGINE_PUSH_PARAMS_DURING_EXECUTE, L"N"},
};

// "Y" and "N", made once: every statement's engine stores each switch, and
// copies share the text.
const tavro_wstring& SwitchText(bool in_isOn)
{
    static const tavro_wstring on(L"Y");
    static const tavro_wstring off(L"N");
    return in_isOn ? on : off;
}

AutoPtr<AttributeData> MakeDefault(const PropertyDefault& in_entry)
{
    return in_entry.m_switch ? AttributeData::MakeNewWStringAttributeData(SwitchText(L'Y' == in_entry.m_switch[0]))
                             : AttributeData::MakeNewUInt32AttributeData(0);
}

// One past the highest key with a default.
constexpr size_t DEFAULT_KEY_LIMIT = DSIEXT_ENGINE_PUSH_PARAMS_DURING_EXECUTE + 1;

// The defaults made once for the process, by key (null where a key has
// none). Every statement makes an engine and a context: values shared by
// all of them cost nothing per statement. Nothing writes through them.
const std::array<AutoPtr<AttributeData>, DEFAULT_KEY_LIMIT>& SharedDefaults()
{
    static const std::array<AutoPtr<AttributeData>, DEFAULT_KEY_LIMIT> defaults = [] {
        std::array<AutoPtr<AttributeData>, DEFAULT_KEY_LIMIT> made;
        for (const PropertyDefault& entry : PROPERTY_DEFAULTS)
        {
            made[static_cast<size_t>(entry.m_key)] = MakeDefault(entry);
        }
        return made;
    }();
    return defaults;
}

// The heading of a tree dump: the title and a rule of 58 "=".
tavro_wstring DumpHeading(const char* in_title)
{
    return tavro_wstring(std::string(in_title) + std::string(58, '='));
}

[[noreturn]] void ThrowFuncNotSupported()
{
    TAVROTHROW(DSI::DSIException(Support::DIAG_GENERAL_ERROR, tavro_wstring(L"FuncNotSupported")));
}

DSI::IStatement* RequireStatement(DSI::IStatement* in_statement)
{
    if (nullptr == in_statement)
    {
        SETHROW_INVALID_ARG();
    }
    return in_statement;
}

} // namespace

DSIExtSqlDataEngine::DSIExtSqlDataEngine(DSI::IStatement* in_statement, bool in_setDefaults)
    : DSIDataEngine(RequireStatement(in_statement)), m_hasSharedDefaults(in_setDefaults)
{
}

DSIExtSqlDataEngine::~DSIExtSqlDataEngine()
{
    m_properties.DeleteClear();
    m_context.Reset();
}

void DSIExtSqlDataEngine::SetDefaultPropertyValues()
{
    for (const PropertyDefault& entry : PROPERTY_DEFAULTS)
    {
        SetProperty(entry.m_key, MakeDefault(entry).Detach());
    }
}

AttributeData* DSIExtSqlDataEngine::GetSharedDefault(DSIExtDataEnginePropertyKey in_key)
{
    const size_t index = static_cast<size_t>(in_key);
    return (index < DEFAULT_KEY_LIMIT) ? SharedDefaults()[index].Get() : nullptr;
}

AutoPtr<DSI::IQueryExecutor> DSIExtSqlDataEngine::Prepare(const tavro_wstring& in_sqlQuery)
{
    const bool skipLimits = IsSwitchOn(DSIEXT_ENGINE_SKIP_PARSER_LIMITS);
    // The parse tree is freed on every way out, the statement list and the
    // partly built tree with it.
    AutoPtr<PSRootParseNode> parseTree = PSParser::Parse(m_statement->GetParentConnection(), in_sqlQuery, skipLimits);
    AutoPtr<AEStatements> statements(new AEStatements());
    CreateContext();
    // The context outlives each attempt; only this statement's parameters
    // may be read from it.
    m_context->ClearParameters();
    if (IsSwitchOn(DSIEXT_ENGINE_LOG_PARSE_TREE))
    {
        PSParseTreeLog log(tavro_wstring(L"ParseTree.log"));
        log.LogTrace("Tavro::SQLEngine", "DSIExtSqlDataEngine", "Prepare", "%s",
                     DumpHeading("ParseTree ").GetAsUTF8().c_str());
        log.DumpParseTreeToLog(parseTree->GetRootNode());
    }
    AutoPtr<AEStatement> tree = AEAetBuilder::Build(parseTree->GetRootNode(), this);
    // Every parameter's type is inferred now, before anything else touches
    // the tree.
    for (AEParameter* parameter : m_context->GetNonDefaultParameters())
    {
        TAVRO_ASSERT(parameter);
        parameter->GetMetadata();
    }
    const uint32_t treeLogMask = m_context->GetProperty(DSIEXT_ENGINE_TREE_LOG_MASK)->GetUInt32Value();
    if (0 != (treeLogMask & DSIEXT_TREE_LOG_PRE_OPTIMIZE))
    {
        AETreeLog log(tavro_wstring(L"AETree.log"));
        log.LogTrace("Tavro::SQLEngine", "DSIExtSqlDataEngine", "Prepare", "%s",
                     DumpHeading("Pre-Optimize ").GetAsUTF8().c_str());
        log.DumpToLog(tree.Get());
        if (0 != (treeLogMask & DSIEXT_TREE_LOG_GRAPHVIZ))
        {
            AEGraphVizLog(tavro_wstring(L"AETreePreOptimize.dot")).DumpToLog(tree.Get());
        }
    }
    statements->AddStatement(std::move(tree));
    // The executor may take the tree over; it is offered for this call only.
    struct Offer
    {
        Offer(AutoPtr<PSRootParseNode>*& io_slot, AutoPtr<PSRootParseNode>& io_tree) : m_slot(io_slot)
        {
            m_slot = &io_tree;
        }
        ~Offer() { m_slot = nullptr; }
        AutoPtr<PSRootParseNode>*& m_slot;
    } offer(m_preparedParseTree, parseTree);
    return CreateQueryExecutor(std::move(statements));
}

AutoPtr<PSRootParseNode> DSIExtSqlDataEngine::TakePreparedParseTree()
{
    return (nullptr == m_preparedParseTree) ? AutoPtr<PSRootParseNode>() : std::move(*m_preparedParseTree);
}

void DSIExtSqlDataEngine::OnBeginExecution(DSI::IExecutionContext&) {}

void DSIExtSqlDataEngine::OnExecutionComplete() {}

AutoPtr<DSI::ITableTemplate> DSIExtSqlDataEngine::BeginCreateTable(SharedPtr<TableSpecification>)
{
    ThrowFuncNotSupported();
}

void DSIExtSqlDataEngine::CreateTable(SharedPtr<TableSpecification>)
{
    ThrowFuncNotSupported();
}

bool DSIExtSqlDataEngine::DoesTableExist(const tavro_wstring& in_catalog, const tavro_wstring& in_schema,
                                         const tavro_wstring& in_table)
{
    return !OpenTable(in_catalog, in_schema, in_table, TABLE_OPEN_READ_ONLY).IsNull();
}

void DSIExtSqlDataEngine::DropTable(const tavro_wstring&, const tavro_wstring&, const tavro_wstring&,
                                    DSIExtTableDropOption)
{
    ThrowFuncNotSupported();
}

AttributeData* DSIExtSqlDataEngine::GetProperty(DSIExtDataEnginePropertyKey in_key)
{
    const auto found = m_properties.find(in_key);
    if (m_properties.end() != found)
    {
        return found->second;
    }
    AttributeData* shared = m_hasSharedDefaults ? GetSharedDefault(in_key) : nullptr;
    if (nullptr == shared)
    {
        SETHROW(SE_ERR_INVALID_DATAENGINE_PROP, std::to_string(in_key));
    }
    return shared;
}

const DSIExtDataEnginePropertyMap& DSIExtSqlDataEngine::GetPropertyMap()
{
    const std::lock_guard<std::mutex> lock(m_propertyViewLock);
    m_propertyView = m_properties.GetMap();
    if (m_hasSharedDefaults)
    {
        for (const PropertyDefault& entry : PROPERTY_DEFAULTS)
        {
            m_propertyView.emplace(entry.m_key, GetSharedDefault(entry.m_key));
        }
    }
    return m_propertyView;
}

const DSIExtDataEnginePropertyMap& DSIExtSqlDataEngine::GetOwnProperties() const
{
    return m_properties.GetMap();
}

void DSIExtSqlDataEngine::SetProperty(DSIExtDataEnginePropertyKey in_key, AttributeData* in_value)
{
    m_properties.TakeOwnership(in_key, in_value);
}

SharedPtr<DSIExtAggregateFunction> DSIExtSqlDataEngine::OpenAggregateFunction(const tavro_wstring&, SESetQuantifier,
                                                                              uint32_t)
{
    return SharedPtr<DSIExtAggregateFunction>();
}

SharedPtr<DSIExtProcedure> DSIExtSqlDataEngine::OpenProcedure(const tavro_wstring&, const tavro_wstring&,
                                                              const tavro_wstring&)
{
    return SharedPtr<DSIExtProcedure>();
}

SharedPtr<DSIExtScalarFunction> DSIExtSqlDataEngine::OpenScalarFunction(const tavro_wstring&, uint32_t)
{
    return SharedPtr<DSIExtScalarFunction>();
}

AutoPtr<DSIExtOperationHandlerFactory> DSIExtSqlDataEngine::CreateOperationHandlerFactory()
{
    return AutoPtr<DSIExtOperationHandlerFactory>();
}

AutoPtr<DSIExtPassdownInformation> DSIExtSqlDataEngine::CreatePassdownInformation()
{
    return AutoPtr<DSIExtPassdownInformation>(new DSIExtPassdownInformation());
}

AutoPtr<DSIExtMetadataHelper> DSIExtSqlDataEngine::CreateMetadataHelper()
{
    return AutoPtr<DSIExtMetadataHelper>();
}

AutoPtr<DSIExtCustomBehaviorProvider> DSIExtSqlDataEngine::CreateCustomBehaviorProvider()
{
    return AutoPtr<DSIExtCustomBehaviorProvider>(new DSIExtCustomBehaviorProvider());
}

SharedPtr<DSIExtNativeResultSet> DSIExtSqlDataEngine::CreateNativeResultSet(const tavro_wstring&,
                                                                            const std::vector<tavro_wstring>&)
{
    ThrowFuncNotSupported();
}

SharedPtr<DSIExtNativeValueExpression>
DSIExtSqlDataEngine::CreateNativeValueExpression(const tavro_wstring&, const std::vector<tavro_wstring>&)
{
    ThrowFuncNotSupported();
}

AutoPtr<DSI::IQueryExecutor> DSIExtSqlDataEngine::CreateQueryExecutor(AutoPtr<AEStatements> in_statements)
{
    CreateContext();
    AutoPtr<DSIExtQueryExecutor> executor(new DSIExtQueryExecutor(std::move(in_statements), m_context, GetLog()));
    executor->PrepareResults();
    return AutoPtr<DSI::IQueryExecutor>(executor.Detach());
}

void DSIExtSqlDataEngine::CreateContext()
{
    if (m_context.IsNull())
    {
        m_context = SharedPtr<DSIExtDataEngineContext>(new DSIExtDataEngineContext(m_statement, this));
    }
}

DSIExtDataEngineContext* DSIExtSqlDataEngine::GetContext()
{
    if (m_context.IsNull())
    {
        SETHROW_INVALID_OPR("GetContext");
    }
    return m_context.Get();
}

SharedPtr<DSIExtDataEngineContext> DSIExtSqlDataEngine::GetSharedContext()
{
    GetContext();
    return m_context;
}

bool DSIExtSqlDataEngine::IsSwitchOn(DSIExtDataEnginePropertyKey in_key)
{
    const tavro_wstring* value = GetProperty(in_key)->GetWStringValue();
    return value && (SwitchText(true) == *value);
}

} // namespace SQLEngine
} // namespace Tavro
