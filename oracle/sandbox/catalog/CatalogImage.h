// New sandbox database files as SQLite database bytes, made when the program
// is built (MakeCatalogImage.cpp): the catalog from NewCatalogSql and an
// empty schema file. Writing them costs far less than running the statements
// (SQLite parses each dictionary view twice when it creates it) and needs no
// journal: the images are in WAL mode already.
#pragma once

#include <filesystem>
#include <string_view>

namespace quillmark::sandbox {

// The bytes of a new catalog (creation times empty: see StampNewCatalog).
std::string_view NewCatalogImage();
// The bytes of a new schema file (its one table qm_schema).
std::string_view NewSchemaImage();

// Makes File from Image at once: it shows complete or not at all, also to
// another thread making the same file. False (and nothing left behind) when
// File exists already or cannot be written.
bool WriteImageFile(const std::filesystem::path& file, std::string_view image);

}  // namespace quillmark::sandbox
