// The one entry through which the generator turns a node into text. For
// every node it decides, in a fixed order, whether the node opens a
// synthetic sub-query, is written as its correlation name alone, or is
// written in full by the generator's handler for its type; it keeps the
// current query scope in step with the walk and appends the alias or
// correlation name that follows a derived column or a table reference.
#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"

#include <string>

namespace Tavro {
namespace SQLizer {

class SQLizerBase;
class SQLizerPropertyManager;
class SQLizerQueryScopeManager;

class SQLizerAETreeVisitor : public SQLEngine::AENodeVisitor
{
public:
    SQLizerAETreeVisitor(SQLizerBase* in_generator, SQLizerQueryScopeManager* in_queryScopeManager,
                         SQLizerPropertyManager* in_propertyManager);
    SQLizerAETreeVisitor(const SQLizerAETreeVisitor&) = delete;
    SQLizerAETreeVisitor& operator=(const SQLizerAETreeVisitor&) = delete;

    // The text of the node visited last; the next visit replaces it.
    const std::string& GetQueryString() const { return m_queryString; }
    // Hands the text over instead of copying it, so that a parent takes its
    // child's text at the cost of a move; the query string is left empty.
    std::string TakeQueryString()
    {
        std::string text;
        text.swap(m_queryString);
        return text;
    }

    // Every Visit operation of the base ends here; the node's type, not the
    // operation called, decides its handler. A type without one (BETWEEN,
    // PIVOT, MERGE, native expressions ...) raises the invalid-operation
    // error "DefaultVisit", "AETree/AENodeVisitor". After a failed visit the
    // query string keeps the text of the last node completed.
    void DefaultVisit(SQLEngine::AENode* in_node) override;

private:
    void HandleInFull(SQLEngine::AENode* in_node, std::string& io_out);

    std::string m_queryString;
    SQLizerBase* m_generator;
    SQLizerQueryScopeManager* m_queryScopeManager;
    SQLizerPropertyManager* m_propertyManager;
};

} // namespace SQLizer
} // namespace Tavro
