// The test driver's data engine: what a prepared text becomes is up to the
// test (TestDriverScript::s_prepare); catalog functions are the base's.
#pragma once

#include "DSI/DSIDataEngine.h"

namespace FerrowTest {

class TestDataEngine : public Tavro::DSI::DSIDataEngine
{
public:
    explicit TestDataEngine(Tavro::DSI::IStatement* in_statement) : DSIDataEngine(in_statement) {}

    /// The script's executor; none scripted raises "not supported". The
    /// flag asks the executor to describe its own parameters.
    Tavro::Support::AutoPtr<Tavro::DSI::IQueryExecutor> Prepare(const Tavro::Support::tavro_wstring& in_sqlQuery,
                                                                bool in_flag) override;
    using DSIDataEngine::Prepare;

    /// Whether SetDirectExecute came before the preparation.
    bool IsDirectExecute() const { return m_isDirectExecute; }
};

} // namespace FerrowTest
