// What the loader searched for the Oracle client library and why each
// candidate failed, and the one message that tells the user about it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillmark::oci {

struct TClientSearch {
    // QUILLMARK_OCI_LIBRARY: when set, this file is the only candidate.
    std::string OverridePath;
    // File names tried in order, first through the system loader's own
    // search, then in the Oracle home's library directory.
    std::vector<std::string> Names;
    // The variable the system loader searches ("LD_LIBRARY_PATH") and its value.
    std::string PathVariable;
    std::optional<std::string> PathValue;
    // ORACLE_HOME and the folder below it that holds the library ("lib").
    std::optional<std::string> OracleHome;
    std::string HomeLibraryFolder;
};

// Why one candidate could not be used.
struct TLoadFailure {
    enum TKind { NotFound, LoadFailed, TooOldVersion, MissingFunction };
    std::string Library;  // the name or path that was tried
    TKind Kind = NotFound;
    // The system's text (LoadFailed, NotFound), the client version
    // ("10.2", TooOldVersion) or the missing entry point (MissingFunction).
    std::string Detail;
};

// The message raised when a logon finds no usable client: what is needed,
// where it was searched, why the candidates failed and how to install
// Oracle Instant Client. Windows-1251 text.
std::string ClientMissingMessage(const TClientSearch& search,
                                 const std::vector<TLoadFailure>& failures);

}  // namespace quillmark::oci
