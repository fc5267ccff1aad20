// The driver-defined functions of the in-memory engine: a scalar function and
// an aggregate whose name and types the test sets. Told its arguments' types,
// each takes the first argument's type as its new result type when that is
// of another SQL type, and says so; the replaced result types are kept until
// the function goes, so a test can see that a node never freed one.
#pragma once

#include "SQLEngine/DSIExtAggregateFunction.h"
#include "SQLEngine/DSIExtScalarFunction.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace FerrowTest {

// What both kinds keep: the name, the result type and the calls.
class MemoryFunctionTypes
{
public:
    MemoryFunctionTypes(const std::string& in_name, int16_t in_resultType, uint64_t in_resultLength);

    // Follows the first argument's type (see above).
    bool Follow(const std::vector<Tavro::Support::SqlTypeMetadata*>& in_argumentTypes, bool in_isAtBuild);

    std::string m_name;
    Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> m_result;
    Tavro::Support::AutoVector<Tavro::Support::SqlTypeMetadata> m_replaced;
    // The at-build flag of every notification, in order.
    std::vector<bool> m_notifications;
};

class MemoryScalarFunction : public Tavro::SQLEngine::DSIExtScalarFunction
{
public:
    // One expected argument of each type given.
    MemoryScalarFunction(const std::string& in_name, int16_t in_resultType, uint64_t in_resultLength,
                         const std::vector<int16_t>& in_inputTypes);

    void GetName(Tavro::Support::tavro_wstring& out_name) override;
    std::vector<Tavro::Support::SqlTypeMetadata*>& GetInputMetadata() override;
    Tavro::Support::SqlTypeMetadata* GetMetadata() override;
    bool NotifyArgumentMetadata(const std::vector<Tavro::Support::SqlTypeMetadata*>& in_argumentTypes,
                                bool in_isAtBuild) override;

    MemoryFunctionTypes m_types;

private:
    Tavro::Support::AutoVector<Tavro::Support::SqlTypeMetadata> m_inputs;
    std::vector<Tavro::Support::SqlTypeMetadata*> m_inputView;
};

class MemoryAggregateFunction : public Tavro::SQLEngine::DSIExtAggregateFunction
{
public:
    MemoryAggregateFunction(const std::string& in_name, Tavro::SQLEngine::SESetQuantifier in_setQuantifier,
                            int16_t in_resultType, uint64_t in_resultLength);

    void GetName(Tavro::Support::tavro_wstring& out_name) override;
    Tavro::Support::SqlTypeMetadata* GetMetadata() override;
    Tavro::SQLEngine::SESetQuantifier GetSetQuantifier() override;
    bool NotifyArgumentMetadata(const std::vector<Tavro::Support::SqlTypeMetadata*>& in_argumentTypes,
                                bool in_isAtBuild) override;

    MemoryFunctionTypes m_types;
    Tavro::SQLEngine::SESetQuantifier m_setQuantifier;
};

} // namespace FerrowTest
