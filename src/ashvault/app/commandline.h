#pragma once

#include <optional>

// The options answered before any application object exists, so they work without a
// display: --help and --version print and leave (status 0); an unknown option or word
// names itself on standard error and leaves with status 2. None: start the application.
// Qt's own options (-platform, -style, …) are let through for the application object.
std::optional<int> handleCommandLine(int argc, char **argv);
