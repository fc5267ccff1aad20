// The materializer tests' fixture: conditions and FROM lists built from SQL
// text by the tree builder over the in-memory engine, and an executor
// context over its data-engine context.
#pragma once

#include "../AEBuilder/condition_testing.h"
#include "RecordingMaterializer.h"

#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExtQueryExecutor.h"

#include <memory>
#include <string>

namespace MaterializerTesting {

class MaterializerTest : public ConditionTesting::ConditionTest
{
protected:
    MaterializerTest()
        // Nothing here asks the executor for anything: any non-null one.
        : m_context(std::make_unique<DSIExtExecutorContext>(
              m_engine->GetSharedContext(), reinterpret_cast<DSIExtQueryExecutor*>(m_engine.get())))
    {
    }

    std::unique_ptr<DSIExtExecutorContext> m_context;
};

// Every node of the subtree of that type, in pre-order.
inline std::vector<AENode*> NodesOfType(AENode* in_root, AENodeType in_type)
{
    std::vector<AENode*> nodes;
    for (AETreeWalker walker(in_root); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (in_type == node->GetNodeType())
        {
            nodes.push_back(node);
        }
    }
    return nodes;
}

// The message key of what the call raises, or "" when it returns.
inline std::string RaisedKey(const std::function<void()>& in_call)
{
    const std::optional<Tavro::Support::ErrorException> raised = FerrowTest::Raised(in_call);
    return raised ? raised->GetMessageKeyOrText().GetAsUTF8() : std::string();
}

// The key and the parameters, joined by "|" (the line, last, left out).
inline std::string RaisedWithParameters(const std::function<void()>& in_call)
{
    const std::optional<Tavro::Support::ErrorException> raised = FerrowTest::Raised(in_call);
    if (!raised)
    {
        return std::string();
    }
    std::string text = raised->GetMessageKeyOrText().GetAsUTF8();
    const std::vector<Tavro::Support::tavro_wstring>& parameters = raised->GetMessageParams();
    for (size_t index = 0; index < parameters.size(); ++index)
    {
        const std::string parameter = parameters[index].GetAsUTF8();
        const bool isLine = (index + 1 == parameters.size()) && (1 < parameters.size()) &&
                            (std::string::npos == parameter.find_first_not_of("0123456789"));
        if (!isLine)
        {
            text += "|" + parameter;
        }
    }
    return text;
}

} // namespace MaterializerTesting
