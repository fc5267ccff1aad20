#pragma once

#include "SQLEngine/Parser/PSNodeIterator.h"
#include "SQLEngine/Parser/PSNonTerminalType.h"
#include "SQLEngine/Parser/PSTypes.h"
#include "Support/AutoPtr.h"
#include "Support/tavro_wstring.h"

#include <cstddef>

namespace Tavro {
namespace SQLEngine {

class IParseTreeVisitor;
class PSNonTerminalParseNode;

// A node of a parse tree. Nodes never own their children: the parse-tree
// builder's registry, then the PSRootParseNode, owns every node of a parse,
// so a node may have several parents and may move between them freely.
//
// The defaults below serve every class that does not override them: a
// terminal node has no children, and asking a node for what its class does
// not carry raises the invalid-operation error naming the operation.
class PSParseNode
{
public:
    virtual ~PSParseNode();

    PSParseNode& operator=(const PSParseNode&) = delete;

    virtual PSDataType GetDataType() const = 0;

    // Calls the visitor's operation for the node's own class.
    virtual void AcceptVisitor(IParseTreeVisitor& in_visitor) = 0;

    // Both return this node, so that calls chain.
    virtual PSParseNode* AddChild(PSParseNode* in_child);
    virtual PSParseNode* AddChildren(PSParseNode* in_source);

    virtual size_t GetChildCount() const;
    virtual PSParseNode* GetChild(size_t in_index);
    virtual void SetChild(size_t in_index, PSParseNode* in_child);

    // Removes the child from the list (not from the registry that owns it).
    virtual PSParseNode* TakeChild(size_t in_index);

    virtual PSFlagValue GetFlagValue() const;
    virtual PSIntervalDataType GetIntervalDataType() const;
    virtual PSLiteralType GetLiteralType() const;

    // The node's line in the parse-tree log; empty by default.
    virtual Support::tavro_wstring GetLogString() const;

    virtual PSNonTerminalType GetNonTerminalType() const;

    // The node's text: by default the text it was made with.
    virtual const Support::tavro_wstring& ToString() const;
    virtual void SetString(const Support::tavro_wstring& in_string);

    virtual PSNonTerminalParseNode* GetAsNonTerminalParseNode();

    // A copy of the node and, for a non-terminal, of its whole subtree. The
    // copy is registered nowhere: the caller owns it and every node below it.
    virtual Support::AutoPtr<PSParseNode> Clone() const = 0;

    virtual bool IsQuoted() const;

    // An iterator over the node's children.
    PSNodeIterator GetChildren();

protected:
    PSParseNode();
    PSParseNode(const PSParseNode& in_other);

    Support::tavro_wstring m_string;
};

} // namespace SQLEngine
} // namespace Tavro
