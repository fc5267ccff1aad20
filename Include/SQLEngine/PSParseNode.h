#pragma once

#include "Support/AutoPtr.h"
#include "Support/tavro_wstring.h"

#include <cstddef>
#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// What a parse node is: a non-terminal with children, or one of the terminal
// kinds.
enum PSDataType : int32_t
{
    PS_DT_PARENT = 0,
    PS_DT_IDENTIFIER = 1,
    PS_DT_NULL = 2,
    PS_DT_FLAG = 3,
    PS_DT_SCALARORAGGRFN = 4,
    PS_DT_LITERAL = 5,
    PS_DT_PARAMETER = 6,
    PS_DT_INTERVAL_LITERAL = 7,
    PS_DT_INTERVAL_DATATYPE = 8
};

// A node of the parse tree; nodes are owned by the tree. The node classes
// (non-terminals, identifiers, literals, flags ...) come with the parser.
class PSParseNode
{
public:
    virtual ~PSParseNode();

    virtual PSDataType GetDataType() const = 0;
    // The node's text: its SQL for a terminal, its kind for a non-terminal.
    virtual Support::tavro_wstring ToString() const = 0;
    // Children in order; an absent optional part is a PS_DT_NULL child, so
    // positions are fixed. Terminals have none.
    virtual size_t GetChildCount() const = 0;
    virtual PSParseNode* GetChild(size_t in_index) const = 0;
};

// The parsed statement: owns the whole tree.
class PSRootParseNode
{
public:
    explicit PSRootParseNode(Support::AutoPtr<PSParseNode> in_root);
    PSRootParseNode(const PSRootParseNode&) = delete;
    PSRootParseNode& operator=(const PSRootParseNode&) = delete;

    PSParseNode* GetRootNode() const { return m_root.Get(); }

private:
    Support::AutoPtr<PSParseNode> m_root;
};

} // namespace SQLEngine
} // namespace Tavro
