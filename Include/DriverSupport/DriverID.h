// The driver-ID file: an AES-256-CBC encrypted XML document next to the
// driver library whose leaf elements are key-value pairs that override the
// product's registered names and tune its behaviour. Read at most once per
// process; keys are case-sensitive.
#pragma once

#include "Support/tavro_wstring.h"

#include <map>
#include <string>

namespace Tavro {
namespace DriverSupport {

// The value of every key the file does not hold.
extern const Support::tavro_wstring DID_VAL_NOT_FOUND;

class DriverID
{
public:
    // Reads, decrypts and parses one file. A file that is missing yields no
    // entries; one that fails to decrypt or to parse yields the entries read
    // before the failure. Nothing is reported to the caller.
    explicit DriverID(const Support::tavro_wstring& in_path);

    DriverID(const DriverID&) = delete;
    DriverID& operator=(const DriverID&) = delete;

    // The value of the key in in_instance, or, when that is null, in the
    // process-wide instance (loaded from in_path on first use);
    // DID_VAL_NOT_FOUND when absent.
    static const Support::tavro_wstring& GetDriverIDValue(const Support::tavro_wstring& in_path,
                                                          const Support::tavro_wstring& in_key,
                                                          const DriverID* in_instance = nullptr);

    // Loads the process-wide instance from in_path on first use and answers
    // whether a file was found and read through.
    static bool HasDIDFile(const Support::tavro_wstring& in_path);

    // Makes the process-wide instance from in_path unless one exists: the
    // first path used names the file for the life of the process.
    static void InitializeGlobalDriverID(const Support::tavro_wstring& in_path);

    // The process-wide instance, null until a first use made it.
    static const DriverID* GetLoadedInstance();

    // The value of a key of this instance, DID_VAL_NOT_FOUND when absent.
    const Support::tavro_wstring& GetValue(const Support::tavro_wstring& in_key) const;

    // Every key of this instance with its value.
    const std::map<Support::tavro_wstring, Support::tavro_wstring>& GetValues() const { return m_values; }

    // Whether the file was found and read through.
    bool IsValidFileFound() const { return m_isValidDIDFileFound; }

    // The decrypted document as read.
    const std::string& GetDocument() const { return m_document; }

private:
    void Decrypt(const Support::tavro_wstring& in_path);
    void Parse();

    static const DriverID& GetInstance(const Support::tavro_wstring& in_path);

    std::string m_document;
    std::map<Support::tavro_wstring, Support::tavro_wstring> m_values;
    bool m_isValidDIDFileFound;
};

} // namespace DriverSupport
} // namespace Tavro
