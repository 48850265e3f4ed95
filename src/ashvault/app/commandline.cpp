/*
 * Walks the arguments before Qt sees them: answers help and version, refuses what it does not
 * know, and returns no status when the start may go on. Arguments are only read, so Qt's options
 * are still in argv for the application object. The first argument that decides ends the walk: "-h
 * bogus" prints the help and returns 0, while "bogus -h" returns 2.
 */
#include "commandline.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// What Qt's application object reads from the command line itself; those taking a value
// are followed by it as the next argument.
struct QtOption
{
    std::string_view name;
    bool takesValue;
};
// Names stand without their dashes, which are cut off before the comparison.
constexpr QtOption kQtOptions[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"display", true},         {"geometry", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},
    {"qwindowtitle", true},    {"session", true},
    {"style", true},           {"stylesheet", true},
    {"reverse", false},        {"widgetcount", false},
    {"nograb", false},         {"dograb", false},
    {"sync", false},
};

void printUsage(std::FILE *out)
{
    std::fprintf(
        out, "Usage: ashvault [OPTION]\n"
             "Keeps a safety copy of everything moved to the Trash, in the background, with a tray icon.\n"
             "\n"
             "  -h, --help     show this help and leave\n"
             "  -v, --version  show the version and leave\n"
             "\n"
             "Started a second time, Ashvault brings the running instance's window up.\n"
             "Backups: $XDG_DATA_HOME/Ashvault/; settings and records: "
             "$XDG_CONFIG_HOME/" ASHVAULT_BUNDLE_IDENTIFIER ".plist.\n"
             "See ashvault(1).\n");
}

} // namespace

std::optional<int> handleCommandLine(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-h" || argument == "--help") {
            printUsage(stdout);
            return 0;
        }
        if (argument == "-v" || argument == "--version") {
            std::printf("Ashvault %s (%s)\n", ASHVAULT_VERSION, ASHVAULT_BUILD_NUMBER);
            return 0;
        }
        // "-style" and "--style" both come out as "style". A lone "-" leaves an empty name, which
        // matches no entry and is refused as an unknown option.
        std::string_view name = argument;
        if (name.starts_with("--"))
            name.remove_prefix(2);
        else if (name.starts_with("-"))
            name.remove_prefix(1);
        else {
            std::fprintf(stderr,
                         "ashvault: unknown command '%s'\nTry 'ashvault --help' for more information.\n",
                         argv[i]);
            return 2;
        }
        // "-style=fusion" as well as "-style fusion".
        const std::size_t equals = name.find('=');
        // Noted before the name is cut: "-style=fusion" carries its value, so the next argument
        // must not be skipped.
        const bool hasValue = equals != std::string_view::npos;
        if (hasValue)
            name = name.substr(0, equals);
        bool known = false;
        for (const QtOption &option : kQtOptions) {
            if (option.name != name)
                continue;
            known = true;
            if (option.takesValue && !hasValue) {
                if (i + 1 >= argc) {
                    std::fprintf(stderr, "ashvault: option '%s' needs a value\n", argv[i]);
                    return 2;
                }
                // Steps over the value, which would otherwise be taken for an unknown word: at
                // "-style fusion", i moves to "fusion" and the loop goes on after it. The value is
                // not examined, even if it starts with a dash.
                ++i;
            }
            break;
        }
        if (!known) {
            std::fprintf(stderr,
                         "ashvault: unknown option '%s'\nTry 'ashvault --help' for more information.\n",
                         argv[i]);
            return 2;
        }
    }
    return std::nullopt;
}
