#pragma once
// The dashboard window's caption for its current file.
#include <string>

// "Zorq Software Dashboard", and with a file "  -  " and its name without
// folder and extension. Under a program whose path (in upper case) holds
// "KIRROW" the title is the trimmed part of the current caption before its
// first "-" instead of the fixed one.
std::string BoardCaption(const std::string& currentCaption, const std::string& fileName,
                         const std::string& programPath);
