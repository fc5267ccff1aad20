#pragma once

#include "SQLEngine/Parser/IParseTreeVisitor.h"
#include "Support/tavro_wstring.h"

namespace Tavro {
namespace SQLEngine {

class DSIExtSql92GeneratorForPivot;

// The SQL-92 generator's visitor: it routes a node, by its class and for an
// inner node by its kind, to the generator operation that writes it, and
// keeps that text until the next visit. A visit that fails leaves the text
// of the previous one.
class DSIExtParseTreeSqlVisitorForPivot : public IParseTreeVisitor
{
public:
    explicit DSIExtParseTreeSqlVisitorForPivot(DSIExtSql92GeneratorForPivot& in_generator);

    DSIExtParseTreeSqlVisitorForPivot(const DSIExtParseTreeSqlVisitorForPivot&) = delete;
    DSIExtParseTreeSqlVisitorForPivot& operator=(const DSIExtParseTreeSqlVisitorForPivot&) = delete;

    // A kind that the generator writes only from inside its own construct
    // (a clause, a select list, a row limit, a statement) raises the
    // invalid-argument error.
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

    // An absent optional part is never written: always raises the
    // invalid-operation error.
    void VisitNullParseNode(PSNullParseNode* in_node) override;

    void VisitFlagParseNode(PSFlagParseNode* in_node) override;
    void VisitIdentifierParseNode(PSIdentifierParseNode* in_node) override;
    void VisitParameterParseNode(PSParameterParseNode* in_node) override;

    // Binary, GUID, date, time, timestamp and interval kinds raise the
    // invalid-argument error: dates and times are written by their keyword
    // nodes, intervals by their own class.
    void VisitLiteralParseNode(PSLiteralParseNode* in_node) override;

    void VisitIntervalLiteralParseNode(PSIntervalLiteralParseNode* in_node) override;
    void VisitIntervalDataTypeParseNode(PSIntervalDataTypeParseNode* in_node) override;
    void VisitScalarOrAggrFnParseNode(PSScalarOrAggrFnParseNode* in_node) override;

    // The text of the node visited last.
    Support::tavro_wstring GetString() const { return m_text; }

private:
    using Writer = Support::tavro_wstring (DSIExtParseTreeSqlVisitorForPivot::*)(PSNonTerminalParseNode*);
    struct Route;

    static const Route* FindRoute(int32_t in_type);

    // A generator operation, reached through its virtual table.
    template <Support::tavro_wstring (DSIExtSql92GeneratorForPivot::*Operation)(PSNonTerminalParseNode*)>
    Support::tavro_wstring Call(PSNonTerminalParseNode* in_node)
    {
        return (m_generator.*Operation)(in_node);
    }

    // A function call, by its name.
    Support::tavro_wstring WriteFunction(PSNonTerminalParseNode* in_node);

    // A SELECT met as a child, in parentheses.
    Support::tavro_wstring WriteSubquery(PSNonTerminalParseNode* in_node);
    Support::tavro_wstring WriteOrderedSubquery(PSNonTerminalParseNode* in_node);

    DSIExtSql92GeneratorForPivot& m_generator;
    Support::tavro_wstring m_text;
};

} // namespace SQLEngine
} // namespace Tavro
