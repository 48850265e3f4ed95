#include "commandline.h"

#include "commands.h"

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
    std::fprintf(out, "Usage: ashvault [OPTION]\n"
                      "       ashvault COMMAND [ARGUMENT...]\n"
                      "Keeps a safety copy of everything moved to the Trash, in the background, with a tray icon.\n"
                      "\n"
                      "  -h, --help       show this help and exit\n"
                      "  -v, --version    show the version and exit\n"
                      "      --headless   run the backups without tray icon or windows (no display needed)\n"
                      "      --background start without opening the window, as at login\n"
                      "\n"
                      "Commands (no display needed):\n"
                      "  list [--json] [PATTERN...]    one line per backup: deletion date, size, original\n"
                      "                                path (the backup's name when it has none)\n"
                      "  restore PATTERN... [--to DIR] [--keep-both]\n"
                      "                                put the matching backups back where they were, or into DIR;\n"
                      "                                nothing is ever replaced: with --keep-both an item in the\n"
                      "                                way stays and the backup comes beside it, \"NAME (restored)\"\n"
                      "  put-back PATTERN...           put the matching backups back into the Trash\n"
                      "  emptied [--json]              the latest emptyings of the Trash: number, time, items,\n"
                      "                                size, which Trash\n"
                      "  put-back --emptied [N]        undo the latest (or the Nth latest) emptying: its items go\n"
                      "                                back into the Trash they left; nothing is added twice\n"
                      "  restore --emptied [N] [--to DIR] [--keep-both]\n"
                      "                                restore the items of that emptying to where they were\n"
                      "  status                        on or off, the checks, the number and size of the backups\n"
                      "\n"
                      "A PATTERN is a shell wildcard pattern (*, ?, [...]; * also matches /) compared with\n"
                      "each backup's original name, its original path and its backup name. With --json,\n"
                      "names and paths whose text is not their exact bytes also come as base64 bytes\n"
                      "(\"originalPathBytes\").\n"
                      "Restore and put-back exit with status 1 when nothing matched or anything was not done.\n"
                      "While Ashvault runs, the commands are carried out by it.\n"
                      "\n"
                      "Started a second time, Ashvault brings the running instance's window up.\n"
                      "Backups: $XDG_DATA_HOME/Ashvault/; settings and records: "
                      "$XDG_CONFIG_HOME/" ASHVAULT_BUNDLE_IDENTIFIER ".plist.\n"
                      "See ashvault(1).\n");
}

} // namespace

Invocation readCommandLine(int argc, char **argv)
{
    const auto leave = [](int status) { return Invocation{Invocation::Kind::Exit, status, {}}; };
    // A command takes every argument after it as its own.
    if (argc > 1 && isCommand(argv[1])) {
        Invocation invocation{Invocation::Kind::Command, 0, {}};
        for (int i = 1; i < argc; ++i) {
            const std::string_view argument = argv[i];
            if (argument == "--")
                break;
            if (argument == "-h" || argument == "--help") {
                printUsage(stdout);
                return leave(0);
            }
        }
        for (int i = 1; i < argc; ++i)
            invocation.command.append(QByteArray(argv[i]));
        return invocation;
    }
    Invocation invocation;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-h" || argument == "--help") {
            printUsage(stdout);
            return leave(0);
        }
        if (argument == "-v" || argument == "--version") {
            std::printf("Ashvault %s (%s)\n", ASHVAULT_VERSION, ASHVAULT_BUILD_NUMBER);
            return leave(0);
        }
        if (argument == "--headless") {
            invocation.kind = Invocation::Kind::Headless;
            continue;
        }
        if (argument == "--background") // read by the application itself
            continue;
        std::string_view name = argument;
        if (name.starts_with("--"))
            name.remove_prefix(2);
        else if (name.starts_with("-"))
            name.remove_prefix(1);
        else {
            std::fprintf(stderr, "ashvault: unknown command '%s'\nTry 'ashvault --help' for more information.\n",
                         argv[i]);
            return leave(2);
        }
        // "-style=fusion" as well as "-style fusion".
        const std::size_t equals = name.find('=');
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
                    return leave(2);
                }
                ++i;
            }
            break;
        }
        if (!known) {
            std::fprintf(stderr, "ashvault: unknown option '%s'\nTry 'ashvault --help' for more information.\n",
                         argv[i]);
            return leave(2);
        }
    }
    return invocation;
}
