// A value node for the execution-tree tests: it delivers a script of cells,
// one per retrieval (the last one again once the script is used up), counts
// how it is called and records its destruction.
#pragma once

#include "SQLEngine/ETree/ETValueExpr.h"
#include "TestCell.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ETreeTesting {

class ProbeValue : public Tavro::SQLEngine::ETValueExpr
{
public:
    explicit ProbeValue(std::vector<TestCell> in_script, std::string in_name = "ProbeValue",
                        std::vector<std::string>* io_destroyed = nullptr);
    ~ProbeValue() override;

    ET_DECLARE_NODE_OPERATIONS();
    size_t GetChildCount() const override { return 0; }
    Tavro::SQLEngine::ETNode* GetChild(size_t in_index) override;
    void Close() override;
    bool IsOpen() override;
    void Open() override;
    bool RetrieveData(Tavro::SQLEngine::ETDataRequest& io_request) override;

    // A literal unless told otherwise.
    Tavro::SQLEngine::ETNodeType m_nodeType = Tavro::SQLEngine::ET_NT_VX_LITERAL;
    size_t m_retrieveCalls = 0;
    // The offset and maximum size of every retrieval, in order, when asked.
    bool m_recordRequests = false;
    std::vector<std::pair<int64_t, int64_t>> m_requests;
    size_t m_isOpenCalls = 0;
    // "Open", "Close" in the order they came, prefixed by the name.
    std::vector<std::string>* m_calls = nullptr;

private:
    std::vector<TestCell> m_script;
    std::string m_name;
    std::vector<std::string>* m_destroyed;
    bool m_isOpen = false;
};

} // namespace ETreeTesting
