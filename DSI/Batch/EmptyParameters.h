// The parameter objects of a statement without parameters: one empty set,
// and one status for it.
#pragma once

#include "DSI/IParameterSet.h"
#include "DSI/IParameterSetIter.h"
#include "DSI/IParameterSetStatusSet.h"

namespace Tavro {
namespace DSI {

class EmptyParameterSet : public IParameterSet
{
public:
    void GetParamSources(std::vector<IParameterSource*>& out_sources) override { out_sources.clear(); }
    uint16_t GetTotalNumParams() override { return 0; }
};

/// Walks exactly one empty set.
class EmptyParamSetIter : public EmptyParameterSet, public IParameterSetIter
{
public:
    EmptyParamSetIter() : m_isStarted(false) {}

    bool Next() override
    {
        const bool isFirst = !m_isStarted;
        m_isStarted = true;
        return isFirst;
    }

    IParameterSet* GetParameterSet() override { return this; }
    uint64_t GetParameterSetIndex() override { return 1; }
    uint64_t GetParameterSetCount() override { return 1; }
    bool IsEmpty() override { return false; }

private:
    bool m_isStarted;
};

/// The status of the one set; only index 1 exists.
class EmptyParamSetStatusSet : public IParameterSetStatusSet
{
public:
    explicit EmptyParamSetStatusSet(DSIParamSetStatus in_status) : m_status(in_status) {}

    DSIParamSetStatus GetStatus(uint64_t in_statusIndex) override;
    void SetStatus(uint64_t in_statusIndex, DSIParamSetStatus in_status) override;
    uint64_t GetStatusSetCount() const override { return 1; }
    bool IsEmpty() override { return false; }

private:
    DSIParamSetStatus m_status;
};

} // namespace DSI
} // namespace Tavro
