// Parse trees for the parser's tests: a registry that owns the nodes it
// makes, as the parse-tree builder does, and the checks of raised errors.
#pragma once

#include "SQLEngine/Parser/PSFlagParseNode.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSRootParseNode.h"
#include "SQLEngine/Parser/PSTreeWalker.h"
#include "Support/AutoPtr.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace ParseTreeTesting {

using Tavro::SQLEngine::PSParseNode;

class NodeRegistry
{
public:
    template <class T, class... Args>
    T* Make(Args&&... in_args)
    {
        Tavro::Support::AutoPtr<T> node(new T(std::forward<Args>(in_args)...));
        T* made = node.Get();
        m_nodes.TakeOwnership(node.Detach());
        return made;
    }

    Tavro::SQLEngine::PSNonTerminalParseNode* NonTerminal(Tavro::SQLEngine::PSNonTerminalType in_type,
                                                          std::initializer_list<PSParseNode*> in_children = {})
    {
        Tavro::SQLEngine::PSNonTerminalParseNode* node = Make<Tavro::SQLEngine::PSNonTerminalParseNode>(in_type);
        for (PSParseNode* child : in_children)
        {
            node->AddChild(child);
        }
        return node;
    }

    Tavro::SQLEngine::PSIdentifierParseNode* Identifier(const char* in_text, bool in_isQuoted = false)
    {
        return Make<Tavro::SQLEngine::PSIdentifierParseNode>(Tavro::Support::tavro_wstring(in_text), in_isQuoted);
    }

    // Hands every node made so far to a root, as a successful parse does.
    Tavro::Support::AutoPtr<Tavro::SQLEngine::PSRootParseNode> MakeRoot(PSParseNode& in_root)
    {
        return Tavro::Support::AutoPtr<Tavro::SQLEngine::PSRootParseNode>(
            new Tavro::SQLEngine::PSRootParseNode(in_root, m_nodes));
    }

    size_t Count() const { return m_nodes.size(); }

private:
    Tavro::Support::AutoVector<PSParseNode> m_nodes;
};

// Every node below in_root in walk order, in_root first.
inline std::vector<PSParseNode*> WalkedNodes(PSParseNode* in_root)
{
    std::vector<PSParseNode*> nodes;
    for (Tavro::SQLEngine::PSTreeWalker walker(in_root); walker.HasMore();)
    {
        nodes.push_back(walker.GetNext());
    }
    return nodes;
}

// A clone owns its whole copied subtree: frees every node of it.
inline void DeleteClone(Tavro::Support::AutoPtr<PSParseNode> in_clone)
{
    const std::vector<PSParseNode*> nodes = WalkedNodes(in_clone.Get());
    in_clone.Detach();
    Tavro::Support::AutoVector<PSParseNode> owned;
    for (PSParseNode* node : nodes)
    {
        owned.TakeOwnership(node);
    }
}

inline std::vector<std::string> Utf8(const std::vector<Tavro::Support::tavro_wstring>& in_texts)
{
    std::vector<std::string> texts;
    for (const Tavro::Support::tavro_wstring& text : in_texts)
    {
        texts.push_back(text.GetAsUTF8());
    }
    return texts;
}

// The message parameters of the Exception that in_action raises, without
// the line (the last parameter, which only has to be a number); empty with a
// test failure when it raises nothing or something else.
template <class Exception, class Action>
std::vector<std::string> RaisedParameters(Action in_action)
{
    try
    {
        in_action();
    }
    catch (const Exception& e)
    {
        std::vector<std::string> parameters = Utf8(e.GetMessageParams());
        if (parameters.empty() || (std::string::npos != parameters.back().find_first_not_of("0123456789")))
        {
            ADD_FAILURE() << "the last parameter is not a line number";
            return {};
        }
        parameters.pop_back();
        return parameters;
    }
    catch (...)
    {
        ADD_FAILURE() << "another exception was raised";
        return {};
    }
    ADD_FAILURE() << "nothing was raised";
    return {};
}

} // namespace ParseTreeTesting
