/*
 * Plays back scripted cells as an expression operand, so that a test controls what a node reads
 * and sees how it was called. RetrieveData picks the cell and leaves the writing to Deliver. Open
 * and Close only flip a flag and log; retrieval does not check that flag.
 */
#include "ProbeValue.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/SESqlEngineException.h"

#include <algorithm>
#include <utility>

namespace ETreeTesting {

using namespace Tavro::SQLEngine;

ProbeValue::ProbeValue(std::vector<TestCell> in_script, std::string in_name, std::vector<std::string>* io_destroyed)
    : m_script(std::move(in_script)), m_name(std::move(in_name)), m_destroyed(io_destroyed)
{
}

ProbeValue::~ProbeValue()
{
    // The list belongs to the test and must outlive the node.
    if (m_destroyed)
    {
        m_destroyed->push_back(m_name);
    }
}

void ProbeValue::AcceptVisitor(ETNodeVisitor* in_visitor)
{
    in_visitor->DefaultVisit(this);
}

ETNodeType ProbeValue::GetNodeType() const
{
    return m_nodeType;
}

Tavro::Support::tavro_wstring ProbeValue::GetLogString() const
{
    return Tavro::Support::tavro_wstring(m_name);
}

ETNode* ProbeValue::GetChild(size_t)
{
    SETHROW_INVALID_ARG();
}

void ProbeValue::Close()
{
    m_isOpen = false;
    if (m_calls)
    {
        m_calls->push_back(m_name + " Close");
    }
}

bool ProbeValue::IsOpen()
{
    ++m_isOpenCalls;
    return m_isOpen;
}

void ProbeValue::Open()
{
    m_isOpen = true;
    if (m_calls)
    {
        m_calls->push_back(m_name + " Open");
    }
}

bool ProbeValue::RetrieveData(ETDataRequest& io_request)
{
    // With two cells, calls 0, 1, 2 read cells 0, 1, 1. For an empty script the subtraction wraps,
    // the index stays 0 and at() throws.
    const size_t index = std::min(m_retrieveCalls, m_script.size() - 1);
    ++m_retrieveCalls;
    if (m_recordRequests)
    {
        m_requests.emplace_back(io_request.GetOffset(), io_request.GetMaxSize());
    }
    return Deliver(m_script.at(index), io_request);
}

} // namespace ETreeTesting
