// The generic SQL generator: writes the algebraic tree of one statement back
// as SQL text. It owns the managers of the generation and the tree visitor,
// which hands every node to the handler for its type; a dialect derives from
// it and replaces the operations where its text differs. A handler this
// class does not write routes to DefaultHandle, which refuses the node.
#pragma once

#include "driver/SQLizer/SQLizerHandlerList.h"
#include "driver/SQLizer/SQLizerState.h"

#include "SQLEngine/AETree/AENodeVisitorList.h"
#include "Support/AutoPtr.h"

#include <string>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace SQLEngine {
class DSIExtSqlDataEngine;
} // namespace SQLEngine

namespace Drune {
class DruneSettings;
} // namespace Drune

namespace SQLizer {

class SQLizerAETreeAnalyzer;
class SQLizerAETreeVisitor;
class SQLizerNameManager;
class SQLizerPropertyManager;
class SQLizerQueryScopeManager;
class SQLizerStateManager;

// The quote of identifiers and correlation names in the generic generator.
extern const char DRUNE_SQL_IDENTIFIER_QUOTE_CHAR[];

class SQLizerBase
{
public:
    // The managers are made here; the scope tree is built at each Generate.
    SQLizerBase(SQLEngine::DSIExtSqlDataEngine* in_dataEngine, SQLEngine::AENode* in_root,
                Support::AutoPtr<SQLizerAETreeAnalyzer> in_analyzer, Support::ILogger* in_logger,
                Drune::DruneSettings* in_settings, const std::string& in_currentCatalog);
    SQLizerBase(const SQLizerBase&) = delete;
    SQLizerBase& operator=(const SQLizerBase&) = delete;
    virtual ~SQLizerBase();

    // Re-initializes the names, the scopes and the states, then writes the
    // tree. The output is untouched when an error is raised.
    virtual void Generate(std::string& out_text);

#define SQLIZER_DECLARE_HANDLER(Type, Class, Handler) \
    virtual void Handler(SQLEngine::Class* in_node, std::string& io_out);
    SQLIZER_HANDLER_LIST(SQLIZER_DECLARE_HANDLER)
#undef SQLIZER_DECLARE_HANDLER

    // Writes a whole synthetic sub-query, entering its scope.
    virtual void HandleSyntheticQueryScopeDefinition(SQLEngine::AENode* in_node, std::string& io_out);
    // Refuses a node the generator does not write: the invalid-operation
    // error "SQLizerBase::DefaultHandle".
    virtual void DefaultHandle(SQLEngine::AENode* in_node, std::string& io_out);
    // The text between the quotes; a quote inside is not doubled.
    virtual void QuoteCorrIdentifier(std::string& io_text);
    virtual void QuoteIdentifier(std::string& io_text);

    // What the visitor asks around every node. True when the node is
    // written as its visible correlation name alone, the quoted name set.
    bool GenerateCorrName(SQLEngine::AENode* in_node, std::string& out_text);
    bool IsGeneratingDerivedColumn(SQLEngine::AENode* in_node) const;
    void GenerateDerivedColumnAlias(SQLEngine::AENode* in_node, std::string& io_out);
    bool IsGeneratingTableReference(SQLEngine::AENode* in_node) const;
    void GenerateTableReferenceCorrName(SQLEngine::AENode* in_node, std::string& io_out);

    SQLizerStateManager& GetStateManager() const { return *m_stateManager; }
    SQLizerQueryScopeManager& GetQueryScopeManager() const { return *m_queryScopeManager; }
    SQLizerPropertyManager& GetPropertyManager() const { return *m_propertyManager; }
    SQLizerNameManager& GetNameManager() const { return *m_nameManager; }
    SQLizerAETreeVisitor& GetTreeVisitor() const { return *m_visitor; }
    SQLizerAETreeAnalyzer& GetTreeAnalyzer() const { return *m_analyzer; }

protected:
    SQLEngine::AENode* GetTreeRoot() const { return m_root; }
    const std::string& GetCurrentCatalog() const { return m_currentCatalog; }
    SQLEngine::DSIExtSqlDataEngine* GetDataEngine() const { return m_dataEngine; }
    Support::ILogger* GetLogger() const { return m_logger; }
    Drune::DruneSettings* GetSettings() const { return m_settings; }

private:
    bool IsSelectListState() const;

    // Declared in the order they are made; released in the reverse.
    Support::AutoPtr<SQLizerStateManager> m_stateManager;
    Support::AutoPtr<SQLizerQueryScopeManager> m_queryScopeManager;
    Support::AutoPtr<SQLizerPropertyManager> m_propertyManager;
    Support::AutoPtr<SQLizerNameManager> m_nameManager;
    Support::AutoPtr<SQLizerAETreeAnalyzer> m_analyzer;
    Support::AutoPtr<SQLizerAETreeVisitor> m_visitor;
    std::string m_currentCatalog;
    SQLEngine::AENode* m_root;
    SQLEngine::DSIExtSqlDataEngine* m_dataEngine;
    Support::ILogger* m_logger;
    Drune::DruneSettings* m_settings;
};

} // namespace SQLizer
} // namespace Tavro
