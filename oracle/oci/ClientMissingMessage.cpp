#include "oracle/oci/ClientMissingMessage.h"

#include <string_view>

namespace quillmark::oci {

namespace {

// The texts are Windows-1251 like every message of the core; the byte
// strings below spell them.

// «Клиент Oracle не найден или слишком старый: нужна библиотека Oracle Call
// Interface версии 11.2 или новее (Oracle Instant Client или полный клиент Oracle).»
constexpr std::string_view kHeading =
    "\xCA\xEB\xE8\xE5\xED\xF2 Oracle \xED\xE5 \xED\xE0\xE9\xE4\xE5\xED \xE8\xEB\xE8 \xF1\xEB\xE8"
    "\xF8\xEA\xEE\xEC \xF1\xF2\xE0\xF0\xFB\xE9: \xED\xF3\xE6\xED\xE0 \xE1\xE8\xE1\xEB\xE8\xEE\xF2"
    "\xE5\xEA\xE0 Oracle Call Interface \xE2\xE5\xF0\xF1\xE8\xE8 11.2 \xE8\xEB\xE8 \xED\xEE\xE2"
    "\xE5\xE5 (Oracle Instant Client \xE8\xEB\xE8 \xEF\xEE\xEB\xED\xFB\xE9 \xEA\xEB\xE8\xE5\xED"
    "\xF2 Oracle).";
// «Искали файл, заданный в QUILLMARK_OCI_LIBRARY: »
constexpr std::string_view kSearchedFile =
    "\xC8\xF1\xEA\xE0\xEB\xE8 \xF4\xE0\xE9\xEB, \xE7\xE0\xE4\xE0\xED\xED\xFB\xE9 \xE2 "
    "QUILLMARK_OCI_LIBRARY: ";
// «Искали библиотеки »
constexpr std::string_view kSearchedNames =
    "\xC8\xF1\xEA\xE0\xEB\xE8 \xE1\xE8\xE1\xEB\xE8\xEE\xF2\xE5\xEA\xE8 ";
// « в каталогах »
constexpr std::string_view kInDirectories = " \xE2 \xEA\xE0\xF2\xE0\xEB\xEE\xE3\xE0\xF5 ";
// «, в кэше загрузчика и в системных каталогах, затем в »
constexpr std::string_view kLoaderDirectories =
    ", \xE2 \xEA\xFD\xF8\xE5 \xE7\xE0\xE3\xF0\xF3\xE7\xF7\xE8\xEA\xE0 \xE8 \xE2 \xF1\xE8\xF1\xF2"
    "\xE5\xEC\xED\xFB\xF5 \xEA\xE0\xF2\xE0\xEB\xEE\xE3\xE0\xF5, \xE7\xE0\xF2\xE5\xEC \xE2 ";
// «не задан»
constexpr std::string_view kNotSet = "\xED\xE5 \xE7\xE0\xE4\xE0\xED";
// «Причина: »
constexpr std::string_view kReason = "\xCF\xF0\xE8\xF7\xE8\xED\xE0: ";
// «ни одна из этих библиотек не найдена»
constexpr std::string_view kNoneFound =
    "\xED\xE8 \xEE\xE4\xED\xE0 \xE8\xE7 \xFD\xF2\xE8\xF5 \xE1\xE8\xE1\xEB\xE8\xEE\xF2\xE5\xEA "
    "\xED\xE5 \xED\xE0\xE9\xE4\xE5\xED\xE0";
// «: версия клиента »
constexpr std::string_view kVersionIs = ": \xE2\xE5\xF0\xF1\xE8\xFF \xEA\xEB\xE8\xE5\xED\xF2\xE0 ";
// «, нужна 11.2 или новее»
constexpr std::string_view kVersionNeeded =
    ", \xED\xF3\xE6\xED\xE0 11.2 \xE8\xEB\xE8 \xED\xEE\xE2\xE5\xE5";
// «: нет функции »
constexpr std::string_view kNoFunction = ": \xED\xE5\xF2 \xF4\xF3\xED\xEA\xF6\xE8\xE8 ";
// « (клиент слишком старый)»
constexpr std::string_view kTooOld =
    " (\xEA\xEB\xE8\xE5\xED\xF2 \xF1\xEB\xE8\xF8\xEA\xEE\xEC \xF1\xF2\xE0\xF0\xFB\xE9)";
// «Как установить: скачайте Oracle Instant Client (пакет Basic или Basic
// Light) с https://www.oracle.com/database/technologies/instant-client/downloads.html,
// распакуйте его в любой каталог и добавьте этот каталог в »
constexpr std::string_view kHowTo =
    "\xCA\xE0\xEA \xF3\xF1\xF2\xE0\xED\xEE\xE2\xE8\xF2\xFC: \xF1\xEA\xE0\xF7\xE0\xE9\xF2\xE5 "
    "Oracle Instant Client (\xEF\xE0\xEA\xE5\xF2 Basic \xE8\xEB\xE8 Basic Light) \xF1 "
    "https://www.oracle.com/database/technologies/instant-client/downloads.html, "
    "\xF0\xE0\xF1\xEF\xE0\xEA\xF3\xE9\xF2\xE5 \xE5\xE3\xEE \xE2 \xEB\xFE\xE1\xEE\xE9 "
    "\xEA\xE0\xF2\xE0\xEB\xEE\xE3 \xE8 \xE4\xEE\xE1\xE0\xE2\xFC\xF2\xE5 \xFD\xF2\xEE\xF2 "
    "\xEA\xE0\xF2\xE0\xEB\xEE\xE3 \xE2 ";
// « (или впишите его в файл в /etc/ld.so.conf.d/ и выполните ldconfig);
// клиенту нужна также библиотека libaio (пакет libaio1)»
constexpr std::string_view kLdConfig =
    " (\xE8\xEB\xE8 \xE2\xEF\xE8\xF8\xE8\xF2\xE5 \xE5\xE3\xEE \xE2 \xF4\xE0\xE9\xEB \xE2 "
    "/etc/ld.so.conf.d/ \xE8 \xE2\xFB\xEF\xEE\xEB\xED\xE8\xF2\xE5 ldconfig); "
    "\xEA\xEB\xE8\xE5\xED\xF2\xF3 \xED\xF3\xE6\xED\xE0 \xF2\xE0\xEA\xE6\xE5 "
    "\xE1\xE8\xE1\xEB\xE8\xEE\xF2\xE5\xEA\xE0 libaio (\xEF\xE0\xEA\xE5\xF2 libaio1)";
// «. Путь к библиотеке можно задать и явно в переменной QUILLMARK_OCI_LIBRARY.»
constexpr std::string_view kExplicitPath =
    ". \xCF\xF3\xF2\xFC \xEA \xE1\xE8\xE1\xEB\xE8\xEE\xF2\xE5\xEA\xE5 \xEC\xEE\xE6\xED\xEE "
    "\xE7\xE0\xE4\xE0\xF2\xFC \xE8 \xFF\xE2\xED\xEE \xE2 \xEF\xE5\xF0\xE5\xEC\xE5\xED\xED\xEE"
    "\xE9 QUILLMARK_OCI_LIBRARY.";

std::string ValueOrNotSet(const std::optional<std::string>& value) {
    return value && !value->empty() ? *value : std::string(kNotSet);
}

std::string FailureText(const TLoadFailure& failure) {
    switch (failure.Kind) {
        case TLoadFailure::TooOldVersion:
            return failure.Library + std::string(kVersionIs) + failure.Detail +
                   std::string(kVersionNeeded);
        case TLoadFailure::MissingFunction:
            return failure.Library + std::string(kNoFunction) + failure.Detail +
                   std::string(kTooOld);
        case TLoadFailure::NotFound:
        case TLoadFailure::LoadFailed:
            break;
    }
    return failure.Detail;
}

}  // namespace

std::string ClientMissingMessage(const TClientSearch& search,
                                 const std::vector<TLoadFailure>& failures) {
    std::string message(kHeading);
    message += '\n';
    if (!search.OverridePath.empty()) {
        message += kSearchedFile;
        message += search.OverridePath;
    } else {
        message += kSearchedNames;
        for (std::size_t i = 0; i < search.Names.size(); ++i) {
            message += i > 0 ? ", " : "";
            message += search.Names[i];
        }
        message += kInDirectories;
        message += search.PathVariable + " (" + ValueOrNotSet(search.PathValue) + ")";
        message += kLoaderDirectories;
        message += "$ORACLE_HOME/" + search.HomeLibraryFolder + " (ORACLE_HOME " +
                   ValueOrNotSet(search.OracleHome) + ")";
    }
    message += ".\n";
    // A candidate that exists but failed says more than the names that are
    // absent; those are listed only when nothing else failed.
    std::vector<std::string> reasons;
    for (const TLoadFailure& failure : failures) {
        if (failure.Kind != TLoadFailure::NotFound || !search.OverridePath.empty()) {
            std::string text = FailureText(failure);
            bool seen = false;
            for (const std::string& reason : reasons) {
                seen = seen || reason == text;
            }
            if (!seen) {
                reasons.push_back(std::move(text));
            }
        }
    }
    message += kReason;
    if (reasons.empty()) {
        message += kNoneFound;
    }
    for (std::size_t i = 0; i < reasons.size(); ++i) {
        message += i > 0 ? "; " : "";
        message += reasons[i];
    }
    message += ".\n";
    message += kHowTo;
    message += search.PathVariable;
    if (search.PathVariable == "LD_LIBRARY_PATH") {
        message += kLdConfig;
    }
    message += kExplicitPath;
    return message;
}

}  // namespace quillmark::oci
