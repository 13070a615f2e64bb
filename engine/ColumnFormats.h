// COLUMN settings: what a column of later queries defines and how it prints.
#pragma once

#include <map>
#include <string>

namespace quillmark {

struct TColumnFormat {
    // Substitution variables defined from the column's value in the last row
    // of each later query (NEW_VALUE) and, here alike, OLD_VALUE.
    std::string NewValue;
    std::string OldValue;
    // The heading printed instead of the column name; empty keeps the name.
    std::string Heading;
    // FORMAT An: the column's width; 0 keeps the measured width.
    int Width = 0;
    bool NoPrint = false;
};

// By upper-case column name.
using TColumnFormats = std::map<std::string, TColumnFormat>;

}  // namespace quillmark
