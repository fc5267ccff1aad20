#pragma once

#include "Support/tavro_wstring.h"

namespace Tavro {
namespace Support {

// One descriptive text of an SQL type (type name, literal prefix, ...). Most
// metadata take these from the standard type table, whose strings live as
// long as the program: such a text is referred to instead of copied, so that
// making, copying and freeing the metadata of each literal allocates nothing
// for it. A text set from elsewhere is owned as before.
class SqlTypeText
{
public:
    SqlTypeText() = default;

    const tavro_wstring& Get() const { return m_shared ? *m_shared : m_owned; }

    void Set(const tavro_wstring& in_text)
    {
        m_owned = in_text;
        m_shared = nullptr;
    }

    // in_constant must outlive every metadata that refers to it.
    void Share(const tavro_wstring& in_constant)
    {
        m_owned.Clear();
        m_shared = &in_constant;
    }

private:
    const tavro_wstring* m_shared = nullptr;
    tavro_wstring m_owned;
};

} // namespace Support
} // namespace Tavro
