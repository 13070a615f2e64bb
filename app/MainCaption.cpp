#include "app/MainCaption.h"

#include "app/AppText.h"

namespace quillmark {

std::string MainFormCaption(const std::string& fileName) {
    std::string caption(kApplicationName);
    caption += " - ";
    if (fileName.empty()) {
        return caption + "Untitled.sql ";
    }
    const std::size_t slash = fileName.find_last_of("/\\");
    return caption + (slash == std::string::npos ? fileName : fileName.substr(slash + 1));
}

std::string ApplicationTitle(const std::string& caption, const std::string& user,
                             const std::string& database) {
    return caption + " - " + UpperCase1251(user) + "@" + UpperCase1251(database);
}

}  // namespace quillmark
