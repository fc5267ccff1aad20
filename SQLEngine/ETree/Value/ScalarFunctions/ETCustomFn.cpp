/*
 * Runs a scalar function supplied from outside the engine as a node of the tree. The constructor
 * ties each of the function's inputs to an argument node, Open, Close and Reset go on to the
 * arguments, and RetrieveData executes the function and passes on its result.
 */
#include "SQLEngine/ETree/Value/ScalarFunctions/ETCustomFn.h"

#include "Support/Tavro.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETCustomFn::ETCustomFn(Support::SharedPtr<DSIExtScalarFunction> in_scalarFn, Support::AutoPtr<ETValueList> in_arguments)
    : m_scalarFn(std::move(in_scalarFn)), m_arguments(std::move(in_arguments))
{
    TAVRO_ASSERT(!m_scalarFn.IsNull() && !m_arguments.IsNull());
    std::vector<Support::SqlTypeMetadata*>& inputs = m_scalarFn->GetInputMetadata();
    TAVRO_ASSERT(inputs.size() == m_arguments->GetChildCount());
    m_inputValues.reserve(inputs.size());
    for (size_t index = 0; index < inputs.size(); ++index)
    {
        // Metadata and argument are paired by position, so their counts must agree. The input
        // refers to a node of m_arguments, which has to outlive it.
        m_inputValues.emplace_back(inputs[index], m_arguments->GetNode(index), false);
    }
}

ETCustomFn::~ETCustomFn()
{
    // The inputs go from the last to the first, before the arguments they
    // read from.
    while (!m_inputValues.empty())
    {
        m_inputValues.pop_back();
    }
}

size_t ETCustomFn::GetChildCount() const
{
    return m_arguments->GetChildCount();
}

ETNode* ETCustomFn::GetChild(size_t in_index)
{
    return m_arguments->GetChild(in_index);
}

Support::tavro_wstring ETCustomFn::GetLogString() const
{
    Support::tavro_wstring name;
    m_scalarFn->GetName(name);
    Support::tavro_wstring text(L"ETCustomFn: ");
    text += name;
    return text;
}

void ETCustomFn::Close()
{
    m_arguments->Close();
}

bool ETCustomFn::IsOpen()
{
    return m_arguments->IsOpen();
}

void ETCustomFn::Reset()
{
    m_arguments->Reset();
}

void ETCustomFn::Open()
{
    m_arguments->Open();
}

// A row's value must first be requested at offset 0: that request runs the function, and a later
// one at offset 4096, say, continues with the result the function holds.
bool ETCustomFn::RetrieveData(ETDataRequest& io_request)
{
    // Later pieces of the row's value come from the same evaluation.
    if (0 == io_request.GetOffset())
    {
        m_scalarFn->Execute(m_inputValues);
    }
    return m_scalarFn->RetrieveData(io_request.GetSqlData(), io_request.GetOffset(), io_request.GetMaxSize());
}

} // namespace SQLEngine
} // namespace Tavro
