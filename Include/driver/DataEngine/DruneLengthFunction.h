// The SQL-92 length functions of ODBC (CHAR_LENGTH, CHARACTER_LENGTH,
// OCTET_LENGTH, BIT_LENGTH): functions of the data engine's own, offered to
// the SQL engine so that it types their calls, written in the server's form
// by the generator, and evaluated by the engine where it runs the query
// itself (the system environment table, temporary tables): CHAR_LENGTH
// counts characters (code points, trailing blanks too), OCTET_LENGTH the
// bytes of the text in UTF-8, BIT_LENGTH eight times those.
#pragma once

#include "SQLEngine/DSIExtScalarFunction.h"
#include "Support/AutoPtr.h"

#include <optional>
#include <vector>

namespace Tavro {
namespace Drune {

class DruneLengthFunction : public SQLEngine::DSIExtScalarFunction
{
public:
    // Null unless the name (any case) is one of the four and one argument
    // is given.
    static DruneLengthFunction* Open(const Support::tavro_wstring& in_name, uint32_t in_argumentCount);

    void Execute(std::vector<SQLEngine::DSIExtInputParameterValue>& in_inputs) override;
    bool RetrieveData(Support::SqlData* io_data, int64_t in_offset, int64_t in_maxSize) override;
    void GetName(Support::tavro_wstring& out_name) override;
    std::vector<Support::SqlTypeMetadata*>& GetInputMetadata() override;
    Support::SqlTypeMetadata* GetMetadata() override;
    // The result stays INTEGER whatever the argument's type.
    bool NotifyArgumentMetadata(const std::vector<Support::SqlTypeMetadata*>& in_argumentTypes,
                                bool in_isAtBuild) override;

private:
    explicit DruneLengthFunction(const Support::tavro_wstring& in_name);

    Support::tavro_wstring m_name;
    Support::AutoPtr<Support::SqlTypeMetadata> m_argument;
    std::vector<Support::SqlTypeMetadata*> m_inputs;
    Support::AutoPtr<Support::SqlTypeMetadata> m_result;
    // The last Execute's answer; empty for a NULL argument.
    std::optional<int32_t> m_value;
};

// The server's form of one of the four, with $1 for the argument; null for
// any other name. The server's length counts every character, trailing
// blanks too, as CHAR_LENGTH does.
const char* DruneLengthFunctionForm(const Support::tavro_wstring& in_name);

} // namespace Drune
} // namespace Tavro
