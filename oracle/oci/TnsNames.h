// The database aliases of tnsnames.ora: where the client finds the file and
// which names it defines.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "oracle/oci/OciLibrary.h"

namespace quillmark::oci {

// What one tnsnames.ora text holds at its top level.
struct TTnsNamesContent {
    // The names of the entries, as written («ORCL», «orcl.world»); an entry
    // «a, b = (…)» gives both.
    std::vector<std::string> Aliases;
    // The files named by IFILE = path, in order.
    std::vector<std::string> Includes;
};

// Entries start at parenthesis depth 0 as «name[, name…] =» followed by a
// parenthesised descriptor; «#» starts a comment that runs to the line end.
// Anything else at depth 0 (a value without parentheses, stray text) is
// skipped, and unbalanced parentheses end the reading.
TTnsNamesContent ParseTnsNames(std::string_view text);

// The aliases of a file and of the files it includes (a relative IFILE path
// is taken from the including file's folder). A file that cannot be read, an
// include cycle and includes nested deeper than a few levels are skipped.
std::vector<std::string> ReadTnsNamesFile(const std::filesystem::path& path);

// The folders where the client looks for tnsnames.ora, in its order:
// TNS_ADMIN, ORACLE_BASE_HOME/network/admin, ORACLE_HOME/network/admin,
// network/admin beside an Instant Client library found on the loader's
// path, then /etc.
std::vector<std::filesystem::path> TnsAdminFolders(const TGetEnv& getEnv = ProcessEnvironment);

// The file the client uses: tnsnames.ora in the first of Folders that has one.
std::optional<std::filesystem::path> FindTnsNamesFile(
    const std::vector<std::filesystem::path>& folders);

// The aliases of the client's tnsnames.ora; empty when there is none.
std::vector<std::string> DatabaseAliases(const TGetEnv& getEnv = ProcessEnvironment);

}  // namespace quillmark::oci
