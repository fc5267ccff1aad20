#pragma once

#include "SQLEngine/AETree/AENode.h"

namespace Tavro {
namespace SQLEngine {

class AERowCountStatement;

// Base of statements: the root of one tree.
class AEStatement : public AENode
{
public:
    bool IsStatement() const override { return true; }
    AEStatement* GetAsStatement() override { return this; }
    const AEStatement* GetAsStatement() const override { return this; }

    // Raises the invalid-operation error unless the statement counts rows.
    virtual AERowCountStatement* GetAsRowCountStatement();
};

// Base of the statements that answer a count of rows (DDL and DML).
class AERowCountStatement : public AEStatement
{
public:
    AERowCountStatement* GetAsRowCountStatement() override { return this; }
};

} // namespace SQLEngine
} // namespace Tavro
