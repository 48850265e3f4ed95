// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commandline.h"

#include "commands.h"

#include <platform/translations.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// What Qt's application object reads from the command line itself; those taking a value
// are followed by it as the next argument.
struct QtOption
{
    // Held without leading dashes: readCommandLine() strips one or two of them, and any "=value",
    // before comparing, so "-style", "--style" and "--style=fusion" all match "style".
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

// The command line is read before the application object exists: the texts it prints
// are looked up in the user's language through one made for the moment.
template <typename Print> void withTranslations(Print print)
{
    // Qt allows one application object at a time, so an existing one is used with whatever
    // translators it already has.
    if (QCoreApplication::instance()) {
        print();
        return;
    }
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives. These must
    // therefore be variables, declared before the object so that they outlive it.
    int argc = 1;
    char name[] = "ashvault";
    char *argv[] = {name, nullptr};
    // Gone again when this function returns, which leaves room for the real application object to
    // be made later.
    const QCoreApplication app(argc, argv);
    installTranslations();
    print();
}

// Writes UTF-8 whatever the locale and adds no newline; callers put it in the text.
void printText(std::FILE *out, const QString &text) { std::fputs(text.toUtf8().constData(), out); }

void printUsage(std::FILE *out)
{
    // All the parts print inside one call, so the temporary application object and its
    // translations are set up once.
    withTranslations([out] {
        printText(out, QCoreApplication::translate(
                           "CommandLine",
                           "Usage: ashvault [OPTION]\n"
                           "       ashvault COMMAND [ARGUMENT...]\n"
                           "Keeps a safety copy of everything moved to the Trash, in the background, with a tray "
                           "icon.\n"));
        printText(out, QCoreApplication::translate(
                           "CommandLine",
                           "\n"
                           "  -h, --help       show this help and exit\n"
                           "  -v, --version    show the version and exit\n"
                           "      --headless   run the backups without tray icon or windows (no display needed)\n"
                           "      --background start without opening the window, as at login\n"));
        printText(out,
                  QCoreApplication::translate(
                      "CommandLine",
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
                      "  status                        on or off, the checks, the number and size of the backups\n"));
        // The two paths are filled in after translation, and the variable names in them are
        // printed literally, not expanded.
        printText(out, QCoreApplication::translate(
                           "CommandLine",
                           "\n"
                           "A PATTERN is a shell wildcard pattern (*, ?, [...]; * also matches /) compared with\n"
                           "each backup's original name, its original path and its backup name. With --json,\n"
                           "names and paths whose text is not their exact bytes also come as base64 bytes\n"
                           "(\"originalPathBytes\").\n"
                           "Restore and put-back exit with status 1 when nothing matched or anything was not done.\n"
                           "While Ashvault runs, the commands are carried out by it.\n"
                           "\n"
                           "Started a second time, Ashvault brings the running instance's window up.\n"
                           "Backups: %1; settings and records: %2.\n"
                           "See ashvault(1).\n")
                           .arg(QStringLiteral("$XDG_DATA_HOME/Ashvault/"),
                                QStringLiteral("$XDG_CONFIG_HOME/" ASHVAULT_BUNDLE_IDENTIFIER ".plist")));
    });
}

// A mistake on the command line: what was wrong (a text naming the argument as %1), then
// where the help is.
int complain(const char *what, const char *argument)
{
    // The lookup by `what` happens at run time, so callers mark their literals with
    // QT_TRANSLATE_NOOP in the same "CommandLine" context; otherwise the text would not be
    // collected for translation.
    withTranslations([what, argument] {
        const QString text = QCoreApplication::translate("CommandLine", what).arg(QString::fromLocal8Bit(argument));
        printText(stderr, QStringLiteral("ashvault: ") + text + u'\n');
        printText(stderr,
                  QCoreApplication::translate("CommandLine", "Try 'ashvault --help' for more information.") + u'\n');
    });
    // The exit status for a command line that could not be understood, distinct from the 1 that
    // restore and put-back give when something was not done.
    return 2;
}

} // namespace

// A null argument prints the text as it is. An empty but non-null one is still substituted for %1,
// so the placeholder never shows.
void printLine(std::FILE *stream, const char *text, const QString &argument)
{
    withTranslations([&] {
        QString line = QCoreApplication::translate("CommandLine", text);
        printText(stream, (argument.isNull() ? line : line.arg(argument)) + u'\n');
    });
}

// Decides from the arguments alone, left to right, and prints help, version or complaint itself;
// the caller then gets Kind::Exit with the status to leave with.
Invocation readCommandLine(int argc, char **argv)
{
    const auto leave = [](int status) { return Invocation{Invocation::Kind::Exit, status, {}}; };
    // A command takes every argument after it as its own.
    if (argc > 1 && isCommand(argv[1])) {
        Invocation invocation{Invocation::Kind::Command, 0, {}};
        // Help is looked for before anything is collected, so "restore x --help" prints the usage
        // and restores nothing.
        for (int i = 1; i < argc; ++i) {
            const std::string_view argument = argv[i];
            // After "--" the rest is plain arguments: "list -- -h" is passed on as a command with
            // the pattern "-h" instead of showing help.
            if (argument == "--")
                break;
            if (argument == "-h" || argument == "--help") {
                printUsage(stdout);
                return leave(0);
            }
        }
        // Starts at 1, so the command's own name is the first element and a "--" is kept. The
        // bytes are copied undecoded, because a file name need not be valid text in any encoding.
        for (int i = 1; i < argc; ++i)
            invocation.command.append(QByteArray(argv[i]));
        return invocation;
    }
    Invocation invocation;
    // The first deciding argument wins: "--headless --version" prints the version, while "--bogus
    // --help" complains about "--bogus".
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
        // Only recorded; the arguments after it are still checked and can still end in Kind::Exit.
        if (argument == "--headless") {
            invocation.kind = Invocation::Kind::Headless;
            continue;
        }
        if (argument == "--background") // read by the application itself
            continue;
        // The double dash is tested first, since "--style" also starts with a single one and would
        // be left as "-style".
        std::string_view name = argument;
        if (name.starts_with("--"))
            name.remove_prefix(2);
        else if (name.starts_with("-"))
            name.remove_prefix(1);
        else {
            // Commands are recognised only as the first argument, so in "--headless list" the word
            // "list" ends up here.
            return leave(complain(QT_TRANSLATE_NOOP("CommandLine", "unknown command '%1'"), argv[i]));
        }
        // "-style=fusion" as well as "-style fusion".
        const std::size_t equals = name.find('=');
        // For "-style=fusion" the sign is at position 5 and the name becomes "style". Only the
        // first sign counts, so a value may contain others.
        const bool hasValue = equals != std::string_view::npos;
        if (hasValue)
            name = name.substr(0, equals);
        bool known = false;
        for (const QtOption &option : kQtOptions) {
            if (option.name != name)
                continue;
            known = true;
            if (option.takesValue && !hasValue) {
                // The option is the last argument, so no value can follow it.
                if (i + 1 >= argc) {
                    return leave(complain(QT_TRANSLATE_NOOP("CommandLine", "option '%1' needs a value"), argv[i]));
                }
                // Steps over the value so that it is not judged as an argument itself: "fusion" in
                // "-style fusion" would otherwise be an unknown command.
                ++i;
            }
            break;
        }
        // A bare "-" or "--" also ends here, its name being empty after the dashes are removed.
        // The message shows the argument as typed, including any "=value".
        if (!known) {
            return leave(complain(QT_TRANSLATE_NOOP("CommandLine", "unknown option '%1'"), argv[i]));
        }
    }
    // Reached only when every argument was accepted, or there were none.
    return invocation;
}
