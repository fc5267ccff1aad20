// Parse trees. Targets: building and freeing a tree of 1,000 nodes of mixed
// classes through the constructors and AddChild within 2x of the same shape
// built from a plain struct holding a std::string and a vector of children
// (each node of both owned by a registry, as the parser's builder owns
// them); InitializeMaps once the maps exist within 3x of one atomic load.

#include "SQLEngine/Parser/PSFlagParseNode.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParameterParseNode.h"
#include "SQLEngine/Parser/PSRootParseNode.h"

#include <benchmark/benchmark.h>

#include "bench_reference.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::AutoVector;
using Tavro::Support::tavro_wstring;

namespace {

// A root, 19 lists under it and 196 sums spread over the lists, each sum with
// an identifier, a literal, a parameter and a flag: 1,000 nodes.
const size_t LISTS = 19;
const size_t SUMS = 196;

template <class T, class... Args>
T* Register(AutoVector<PSParseNode>& io_nodes, Args&&... in_args)
{
    AutoPtr<T> node(new T(std::forward<Args>(in_args)...));
    T* made = node.Get();
    io_nodes.TakeOwnership(node.Detach());
    return made;
}

void BM_ParseTreeBuildAndFree(benchmark::State& state)
{
    PSNonTerminalParseNode::InitializeMaps();
    const tavro_wstring column(L"col1");
    const tavro_wstring number(L"1.5");
    for (auto _ : state)
    {
        AutoVector<PSParseNode> nodes;
        PSNonTerminalParseNode* root = Register<PSNonTerminalParseNode>(nodes, PS_NT_SELECT_STATEMENT);
        std::vector<PSNonTerminalParseNode*> lists;
        for (size_t i = 0; i < LISTS; ++i)
        {
            lists.push_back(Register<PSNonTerminalParseNode>(nodes, PS_NT_SELECT_LIST));
            root->AddChild(lists.back());
        }
        for (size_t i = 0; i < SUMS; ++i)
        {
            PSNonTerminalParseNode* sum = Register<PSNonTerminalParseNode>(nodes, PS_NT_BINARY_PLUS_SIGN);
            sum->AddChild(Register<PSIdentifierParseNode>(nodes, column, false))
                ->AddChild(Register<PSLiteralParseNode>(nodes, number, PS_LT_DECIMAL))
                ->AddChild(Register<PSParameterParseNode>(nodes, static_cast<uint16_t>(i), false))
                ->AddChild(Register<PSFlagParseNode>(nodes, PS_NT_SET_QUANTIFIER_OPT, PS_FLAG_ALL));
            lists[i % LISTS]->AddChild(sum);
        }
        PSRootParseNode tree(*root, nodes);
        benchmark::DoNotOptimize(tree.GetRootNode());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

struct PlainNode
{
    explicit PlainNode(std::string in_text) : m_text(std::move(in_text)) {}

    std::string m_text;
    std::vector<PlainNode*> m_children;
};

PlainNode* RegisterPlain(std::vector<std::unique_ptr<PlainNode>>& io_nodes, const std::string& in_text)
{
    io_nodes.push_back(std::make_unique<PlainNode>(in_text));
    return io_nodes.back().get();
}

void BM_PlainTreeBuildAndFree(benchmark::State& state)
{
    const std::string statement("PS_NT_SELECT_STATEMENT");
    const std::string list("PS_NT_SELECT_LIST");
    const std::string plus("PS_NT_BINARY_PLUS_SIGN");
    const std::string column("col1");
    const std::string number("1.5");
    const std::string parameter("?");
    const std::string all("ALL");
    for (auto _ : state)
    {
        std::vector<std::unique_ptr<PlainNode>> nodes;
        PlainNode* root = RegisterPlain(nodes, statement);
        std::vector<PlainNode*> lists;
        for (size_t i = 0; i < LISTS; ++i)
        {
            lists.push_back(RegisterPlain(nodes, list));
            root->m_children.push_back(lists.back());
        }
        for (size_t i = 0; i < SUMS; ++i)
        {
            PlainNode* sum = RegisterPlain(nodes, plus);
            for (const std::string* text : {&column, &number, &parameter, &all})
            {
                sum->m_children.push_back(RegisterPlain(nodes, *text));
            }
            lists[i % LISTS]->m_children.push_back(sum);
        }
        benchmark::DoNotOptimize(root);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_InitializeMapsOnceBuilt(benchmark::State& state)
{
    PSNonTerminalParseNode::InitializeMaps();
    for (auto _ : state)
    {
        PSNonTerminalParseNode::InitializeMaps();
        benchmark::ClobberMemory();
    }
}

std::atomic<const void*> s_published{&s_published};

void BM_OneAtomicLoad(benchmark::State& state)
{
    for (auto _ : state)
    {
        const void* published = s_published.load(std::memory_order_acquire);
        benchmark::DoNotOptimize(published);
        benchmark::ClobberMemory();
    }
}

const bool s_registered = [] {
    FerrowBench::RegisterWithReference("ParseTreeBuildAndFree/1000", BM_ParseTreeBuildAndFree, "plain struct tree",
                                       BM_PlainTreeBuildAndFree);
    FerrowBench::RegisterWithReference("InitializeMapsOnceBuilt", BM_InitializeMapsOnceBuilt, "one atomic load",
                                       BM_OneAtomicLoad);
    return true;
}();

} // namespace
