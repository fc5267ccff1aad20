#pragma once

#include "SQLEngine/Parser/PSLexer.h"
#include "SQLEngine/Parser/PSNonTerminalType.h"
#include "SQLEngine/Parser/PSParserException.h"
#include "SQLEngine/Parser/PSTypes.h"
#include "Support/AutoPtr.h"
#include "Support/tavro_wstring.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tavro {
namespace DSI {
class IConnection;
} // namespace DSI

namespace SQLEngine {

class PSLimitChecker;
class PSParseNode;
class PSRootParseNode;

// What the grammar's actions and the lexer talk to: it creates and keeps
// every node, hands out scratch text, numbers the parameter markers and
// turns a recorded syntax error into an exception once the grammar stops.
// Every node factory returns null when memory runs out, which the grammar
// treats as memory exhaustion.
class PSAbstractParseTreeBuilder
{
public:
    // Raises the limit checker's error for a statement that is too long.
    PSAbstractParseTreeBuilder(DSI::IConnection& in_connection, PSLimitChecker& in_checker,
                               const Support::tavro_wstring& in_text);
    virtual ~PSAbstractParseTreeBuilder();

    PSAbstractParseTreeBuilder(const PSAbstractParseTreeBuilder&) = delete;
    PSAbstractParseTreeBuilder& operator=(const PSAbstractParseTreeBuilder&) = delete;

    // Takes the node out of the builder's ownership; empty when not held.
    virtual Support::AutoPtr<PSParseNode> Remove(PSParseNode& in_node) = 0;
    virtual void Add(PSParseNode* in_node) = 0;
    virtual bool IsNested() const = 0;
    // At least the number of nodes made for the whole statement so far.
    virtual size_t GetNodesMadeBound() const = 0;

    PSParseNode* BuildNonTerminalNode(PSNonTerminalType in_kind);
    PSParseNode* BuildIdentifierNode(const char* in_text, bool in_isQuoted);
    // Raises SE_ERR_INVALID_NUM_PARAMS at the marker that would take the
    // default parameter's index.
    PSParseNode* BuildParameterNode();
    PSParseNode* BuildDefaultParameterNode();
    PSParseNode* BuildLiteralNode(const char* in_text, PSLiteralType in_kind);
    PSParseNode* BuildScalarOrAggrFnNode(const char* in_name);
    PSParseNode* BuildFlagNode(PSNonTerminalType in_kind, PSFlagValue in_flag);
    PSParseNode* BuildNullNode();
    PSParseNode* BuildNonTerminalNodeAndAdd(PSNonTerminalType in_kind, PSParseNode* in_child);
    PSParseNode* BuildNonTerminalNodeAndAdd(PSNonTerminalType in_kind, PSParseNode* in_first, PSParseNode* in_second);
    PSParseNode* BuildIntervalDataTypeNode(PSIntervalDataType in_type, PSParseNode* in_leading,
                                           PSParseNode* in_fractional);
    PSParseNode* BuildIntervalLiteralNode(PSLiteralType in_kind, PSParseNode* in_sign, PSParseNode* in_value,
                                          PSParseNode* in_leading, PSParseNode* in_fractional);
    PSParseNode* BuildReturnEscapeNode(PSParseNode* in_columnNames, PSParseNode* in_query);

    // AND and OR lists are lists, not nesting: a term joins the chain of
    // the same connective it follows as one more child (AND and OR are
    // associative, so a parenthesised chain may take it too). Once the
    // statement is parsed, BalanceBooleanChains makes every chain of more
    // than two terms a tree of two-operand nodes over the same terms in the
    // same order, without recursion per term: nested to the left up to
    // LONGEST_UNBALANCED_CHAIN terms, as the grammar nests them, balanced
    // beyond, whatever the chain's length; false when memory runs out.
    static constexpr size_t LONGEST_UNBALANCED_CHAIN = 64;
    PSParseNode* ExtendBooleanChain(PSNonTerminalType in_kind, PSParseNode* in_chain, PSParseNode* in_term);
    bool BalanceBooleanChains(PSParseNode* io_root);

    // The number of levels of the tree below and including the node, leaves
    // included, counted without recursion.
    static size_t GetTreeHeight(PSParseNode* in_root);
    // Whether a tree of this statement may be deeper than in_height: no
    // path holds more nodes than were ever made, and a missing child at its
    // end is one level more. Most statements are far too small to need the
    // walk.
    bool MayBeDeeperThan(size_t in_height) const { return GetNodesMadeBound() >= in_height; }

    void AdaptDataTypeNodeForCastConvertParams(PSParseNode* in_target, PSParseNode* in_dataType);

    // A zero-filled buffer the builder owns until the grammar has finished;
    // null when memory runs out.
    char* AllocateUTF8Buffer(size_t in_size);

    // Records a syntax error: the key's text from the engine's messages (the
    // key itself when there is none) and the position.
    void SetErrorMessageAndPosition(const Support::tavro_wstring& in_key, int32_t in_position);

    DSI::IConnection& GetConnection() const { return m_connection; }
    PSLexer& GetLexer() { return *m_lexer; }
    PSLimitChecker& GetLimitChecker() { return m_checker; }
    void SetRoot(PSParseNode* in_root) { m_root = in_root; }
    const PSErrorInfo& GetErrorInfo() const { return m_errorInfo; }
    const std::string& GetText() const { return m_text; }

    // The statement with the error marker at the byte before the position
    // (the start for positions 0 and 1), kept inside the text and off the
    // inner bytes of a UTF-8 character. Of a statement longer than 200
    // bytes, at most 200 around the marker (150 before it), the cut ends
    // shown by "...".
    static std::string MarkStatement(const std::string& in_text, int32_t in_position);

    // The length of a node's text as the lexer counts columns: UTF-8 bytes.
    static int32_t GetColumnWidth(const PSParseNode& in_node);

protected:
    // Runs lexer and grammar; raises what the grammar recorded.
    void Parse();

    PSParseNode* GetRoot() const { return m_root; }

private:
    template <typename Node, typename... Args>
    PSParseNode* Register(Args&&... in_args);
    uint32_t ReadPrecision(PSParseNode* in_precision) const;
    // Both interval precisions, 9 each when not given; raises when out of range.
    void ReadPrecisions(PSParseNode* in_leading, PSParseNode* in_fractional, uint32_t& out_leading,
                        uint32_t& out_fractional) const;
    void RaiseRecordedError();
    PSParseNode* ParseNested(const Support::tavro_wstring& in_text);
    // The chain's terms as a balanced tree; null when memory runs out.
    PSParseNode* BalancedChain(PSParseNode* in_chain);
    void FreeBuffers();

    PSParseNode* m_root;
    DSI::IConnection& m_connection;
    std::unique_ptr<PSLexer> m_lexer;
    PSLimitChecker& m_checker;
    std::string m_text;
    uint16_t m_parameterCounter;
    PSErrorInfo m_errorInfo;
    std::vector<std::unique_ptr<char[]>> m_buffers;
    char* m_arenaBlock; // the block pieces are cut from, null before the first
    size_t m_arenaUsed;
    size_t m_arenaSize; // the bytes of the block pieces are cut from
    // Whether a chain took a third term: only then is there one to balance.
    bool m_hasLongChain = false;
};

// The builder of a whole statement, whose registry owns every node.
class PSParseTreeBuilder : public PSAbstractParseTreeBuilder
{
public:
    PSParseTreeBuilder(DSI::IConnection& in_connection, PSLimitChecker& in_checker,
                       const Support::tavro_wstring& in_text);
    ~PSParseTreeBuilder() override;

    Support::AutoPtr<PSParseNode> Remove(PSParseNode& in_node) override;
    void Add(PSParseNode* in_node) override;
    bool IsNested() const override { return false; }
    size_t GetNodesMadeBound() const override { return m_registry.size(); }

    // The parsed tree, owned by the caller; null when no root was set.
    Support::AutoPtr<PSRootParseNode> BuildParseTree();

    size_t GetRegisteredCount() const;

private:
    Support::AutoVector<PSParseNode> m_registry;
};

// The builder of the statement nested in a return escape: its nodes belong
// to the enclosing builder.
class PSParseSubTreeBuilder : public PSAbstractParseTreeBuilder
{
public:
    PSParseSubTreeBuilder(PSAbstractParseTreeBuilder& in_enclosing, PSLimitChecker& in_checker,
                          const Support::tavro_wstring& in_text);
    ~PSParseSubTreeBuilder() override;

    Support::AutoPtr<PSParseNode> Remove(PSParseNode& in_node) override;
    void Add(PSParseNode* in_node) override;
    bool IsNested() const override { return true; }
    // Its nodes are the enclosing builder's.
    size_t GetNodesMadeBound() const override { return m_enclosing.GetNodesMadeBound(); }

    PSParseNode* BuildParseTree();

private:
    PSAbstractParseTreeBuilder& m_enclosing;
};

} // namespace SQLEngine
} // namespace Tavro
