// The one entry through which the generator turns a node into text. For
// every node it decides, in a fixed order, whether the node opens a
// synthetic sub-query, is written as its correlation name alone, or is
// written in full by the generator's handler for its type; it keeps the
// current query scope in step with the walk and appends the alias or
// correlation name that follows a derived column or a table reference.
#pragma once

#include "SQLEngine/AETree/AENodeType.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "Support/AutoPtr.h"

#include <array>
#include <string>
#include <vector>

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
    const std::string& GetQueryString() const { return *m_queryString; }
    // Hands the text over instead of copying it, so that a parent takes its
    // child's text at the cost of a move; the query string is left empty.
    std::string TakeQueryString()
    {
        std::string text = std::move(*m_queryString);
        m_queryString->clear();
        return text;
    }
    // Appends the text to the output; an empty output trades its room for
    // the text instead, which neither copies the text nor loses the room.
    void AppendQueryStringTo(std::string& io_out)
    {
        if (io_out.empty())
        {
            io_out.swap(*m_queryString);
            m_queryString->clear();
            return;
        }
        io_out += *m_queryString;
    }

    // Every Visit operation of the base ends here; the node's type, not the
    // operation called, decides its handler. A type without one (BETWEEN,
    // PIVOT, MERGE, native expressions ...) raises the invalid-operation
    // error "DefaultVisit", "AETree/AENodeVisitor". After a failed visit the
    // query string keeps the text of the last node completed.
    void DefaultVisit(SQLEngine::AENode* in_node) override;

private:
    // The whole visit of one node, at any depth.
    void Write(SQLEngine::AENode* in_node);
    void HandleInFull(SQLEngine::AENode* in_node, SQLEngine::AENodeType in_type, std::string& io_out);
    // Gives up the outputs of deep levels and of long texts, all but the
    // query string.
    void ReleaseOutputs();
    // The empty output of a node starting at the current depth.
    inline std::string& StartOutput();
    void AddDepth();

    // The outputs of the nodes being written, two a depth of the walk, kept
    // with their room from node to node, so that a node's text is seldom
    // allocated anew. Of the two, a starting
    // node takes the one that is not the query string: the text of the node
    // completed last stays the query string should the node fail.
    std::vector<Support::AutoPtr<std::array<std::string, 2>>> m_outputs;
    size_t m_depth = 0;
    // The query string before the first visit.
    std::string m_noText;
    std::string* m_queryString = &m_noText;
    SQLizerBase* m_generator;
    SQLizerQueryScopeManager* m_queryScopeManager;
    SQLizerPropertyManager* m_propertyManager;
};

} // namespace SQLizer
} // namespace Tavro
