// A procedure node for tests that need one but never run it.
#pragma once

#include "SQLEngine/DSIExtProcedure.h"
#include "SQLEngine/ETree/Relational/ETProcedure.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "Support/AutoPtr.h"

#include <vector>

namespace ResultsTesting {

using Tavro::SQLEngine::DSIExtParameterValue;
using Tavro::SQLEngine::DSIExtProcedure;
using Tavro::SQLEngine::ETProcedure;
using Tavro::SQLEngine::ETValueList;

// A procedure node over a procedure "none" of no arguments whose driver
// gives no results.
class EmptyProcedure : public ETProcedure
{
public:
    EmptyProcedure() : ETProcedure(&Procedure(), NoMetadata(), Tavro::Support::AutoPtr<ETValueList>(new ETValueList()), false) {}

private:
    class NoResults : public DSIExtProcedure
    {
    public:
        NoResults() : DSIExtProcedure(Tavro::Support::tavro_wstring(), Tavro::Support::tavro_wstring(),
                                      Tavro::Support::tavro_wstring("none"))
        {
        }
        void Execute(std::vector<DSIExtParameterValue>*) override {}
        std::vector<Tavro::DSI::IParameterMetadata*>* GetParameters() override { return nullptr; }

    protected:
        Tavro::DSI::IResults* DoGetResults() override { return nullptr; }
    };

    static DSIExtProcedure& Procedure()
    {
        static NoResults s_procedure;
        return s_procedure;
    }
    static const std::vector<Tavro::Support::SqlTypeMetadata*>& NoMetadata()
    {
        static const std::vector<Tavro::Support::SqlTypeMetadata*> s_none;
        return s_none;
    }
};

} // namespace ResultsTesting
