#pragma once

#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "Support/AutoPtr.h"

#include <cstddef>

namespace Tavro {
namespace SQLEngine {

// The statements of one prepared text, owned by the list.
class AEStatements
{
public:
    AEStatements() = default;
    AEStatements(const AEStatements&) = delete;
    AEStatements& operator=(const AEStatements&) = delete;

    void AddStatement(Support::AutoPtr<AEStatement> in_statement);
    size_t GetCount() const { return m_statements.size(); }
    // Still owned by the list; the index must be below GetCount.
    AEStatement* GetStatement(size_t in_index) const;

private:
    Support::AutoVector<AEStatement> m_statements;
};

} // namespace SQLEngine
} // namespace Tavro
