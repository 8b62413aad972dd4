#pragma once
// The data group of a folder made the only installed group and current, with the catalogue that
// the summary block asks for, for the development tools that draw or show items.

#include <string>

// False, with the reason on the error output, when the folder holds no usable group. scratch is a
// folder for the catalogue's cache file, with a trailing separator.
bool OpenToolGroup(const std::string& folder, const std::string& scratch);
