// A statement without children for tests that need a tree root before the
// statement classes are built: it answers the log string it is given.
#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"

namespace AETreeTesting {

class LeafStatement : public Tavro::SQLEngine::AETerminalExprT<Tavro::SQLEngine::AEStatement>
{
public:
    explicit LeafStatement(const Tavro::Support::tavro_wstring& in_logString) : m_logString(in_logString) {}
    LeafStatement(const LeafStatement&) = default;

    void AcceptVisitor(Tavro::SQLEngine::AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    Tavro::Support::AutoPtr<Tavro::SQLEngine::AENode> Clone() const override
    {
        return Tavro::Support::AutoPtr<Tavro::SQLEngine::AENode>(new LeafStatement(*this));
    }
    Tavro::SQLEngine::AENodeType GetNodeType() const override { return Tavro::SQLEngine::AE_NT_STMT_QUERY; }
    Tavro::Support::tavro_wstring GetLogString() const override { return m_logString; }
    const Tavro::DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override
    {
        return Tavro::DSI::ExecutedSQLInfo::SELECT_CURSOR;
    }

private:
    Tavro::Support::tavro_wstring m_logString;
};

} // namespace AETreeTesting
