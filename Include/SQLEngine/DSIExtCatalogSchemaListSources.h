// The list forms of SQLTables (all catalogs, all schemas) and the DSI's
// catalog-and-schema list, derived from the tables the metadata helper
// lists: each distinct value once, in the order first met. No table is
// opened, and no filter is taken.
#pragma once

#include "DSI/DSIMetadataSource.h"
#include "SQLEngine/DSIExtMetadataHelper.h"
#include "Support/AutoPtr.h"

#include <map>
#include <set>

namespace Tavro {
namespace SQLEngine {

// What the three list sources share: the helper's walk over tables and the
// answer of their name columns. A derived source says which table is new.
class DSIExtTableWalkListSource : public DSI::DSIMetadataSource
{
public:
    ~DSIExtTableWalkListSource() override;

    void CloseCursor() override;
    bool GetMetadata(DSI::DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data, int64_t in_offset,
                     int64_t in_maxSize) override;
    bool Move(DSI::DSIDirection in_direction, int64_t in_offset) override;

protected:
    // A null helper raises the invalid-argument error. in_answersCatalog and
    // in_answersSchema say which name columns the source gives; the columns
    // in in_nullTags are answered NULL.
    DSIExtTableWalkListSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                              Support::AutoPtr<DSIExtMetadataHelper> in_helper, bool in_answersCatalog,
                              bool in_answersSchema, std::set<DSI::DSIOutputMetadataColumnTag> in_nullTags);

    // Whether the current identifier gives a row not reported before.
    virtual bool IsNewRow() = 0;

    _Identifier m_currentIdentifier;

private:
    Support::AutoPtr<DSIExtMetadataHelper> m_helper;
    const bool m_answersCatalog;
    const bool m_answersSchema;
    const std::set<DSI::DSIOutputMetadataColumnTag> m_nullTags;
};

// Distinct by catalog name.
class DSIExtCatalogsOnlyMetadataSource : public DSIExtTableWalkListSource
{
public:
    DSIExtCatalogsOnlyMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                     Support::AutoPtr<DSIExtMetadataHelper> in_helper);
    ~DSIExtCatalogsOnlyMetadataSource() override;

protected:
    bool IsNewRow() override;

private:
    std::set<Support::tavro_wstring> m_seen;
};

// Distinct by schema name alone, over the tables of the restricted catalog
// (compared without case) when one is given.
class DSIExtSchemasOnlyMetadataSource : public DSIExtTableWalkListSource
{
public:
    DSIExtSchemasOnlyMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                    Support::AutoPtr<DSIExtMetadataHelper> in_helper);
    ~DSIExtSchemasOnlyMetadataSource() override;

protected:
    bool IsNewRow() override;

private:
    std::set<Support::tavro_wstring> m_seen;
    Support::tavro_wstring m_catalogRestriction;
};

// Distinct by the pair of catalog and schema.
class DSIExtCatalogSchemasOnlyMetadataSource : public DSIExtTableWalkListSource
{
public:
    DSIExtCatalogSchemasOnlyMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                           Support::AutoPtr<DSIExtMetadataHelper> in_helper);
    ~DSIExtCatalogSchemasOnlyMetadataSource() override;

protected:
    bool IsNewRow() override;

private:
    std::map<Support::tavro_wstring, std::set<Support::tavro_wstring>> m_seen;
};

} // namespace SQLEngine
} // namespace Tavro
