#pragma once

#include <string>

// A byte string: file names and file contents, any byte included.
using AnsiString = std::string;
