#include "CommandLineInfo.h"

#include "doc/FileVolraDoc.h"
#include "ftp/FtpUrl.h"
#include "remote/SshAddress.h"
#include "sys/FolderPath.h"

#include <algorithm>

namespace {
bool Has(const std::vector<std::string>& args, std::initializer_list<const char*> names)
{
    return std::any_of(args.begin() + (args.empty() ? 0 : 1), args.end(),
                       [&](const std::string& a) { return std::find(names.begin(), names.end(), a) != names.end(); });
}
}  // namespace

const char* UsageText()
{
    return "Usage: volra [--exclude PATTERN]... [--exclude-caches] [--cross-file-systems]\n"
           "             [FOLDER | SEARCH | ftp://USER[:PASSWORD]@HOST[:PORT][/PATH]\n"
           "              | ssh://[USER@]HOST[:PORT]/PATH]\n"
           "       volra --snapshot FOLDER|SEARCH [--mode MODE] [--tree] [--size-on-disk] [--colour BY]\n"
           "                    [--size WxH] --output FILE\n"
           "       volra --save FOLDER|SEARCH FILE\n"
           "       volra --compare OLD NEW [--top N] [--bytes]\n"
           "       volra --types FOLDER|SEARCH\n"
           "       volra --help | --version\n"
           "\n"
           "Shows where the space on a disk went. Without FOLDER a new search is offered at once.\n"
           "\n"
           "  FOLDER              search this folder\n"
           "  SEARCH              open a search saved in ncdu's export format (by \"ncdu -o\" or\n"
           "                      \"volra --save\"), plain or gzip-compressed\n"
           "  ftp://...           search this FTP account from PATH (default: where the server puts\n"
           "                      USER); the password is asked for when not given; %-escapes\n"
           "                      such as %20 stand for the characters they encode. --snapshot\n"
           "                      and --save take the same address in place of FOLDER\n"
           "  ssh://...           search PATH on HOST through ssh: HOST runs the search (with\n"
           "                      volra, ncdu or GNU find, the first it has) and only the result\n"
           "                      travels; %-escapes stand for the bytes they encode. Passwords\n"
           "                      and host keys are asked for in a window (never headless).\n"
           "                      VOLRA_SSH_COMMAND replaces \"ssh\" (a program and its options),\n"
           "                      VOLRA_SSH_READER=volra|ncdu|find picks the remote reader.\n"
           "                      --snapshot, --save, --compare and --types take it as FOLDER\n"
           "  --save FOLDER FILE  search FOLDER (or read SEARCH) without a window and write the\n"
           "                      search to FILE in ncdu's export format: gzip-compressed when FILE\n"
           "                      ends in .gz, to standard output for -\n"
           "  --compare OLD NEW   compare two searches of one folder, each a SEARCH or a FOLDER\n"
           "                      searched first without a window: prints the N largest changes\n"
           "                      (default 20; growth and shrinkage, files and directories, a\n"
           "                      directory's being that of everything below it), one a line as\n"
           "                      CHANGE, EARLIER SIZE, SIZE NOW, PATH separated by tabs (\"-\" for a\n"
           "                      size an item did not have), then the line\n"
           "                      \"total OLD_TOTAL NEW_TOTAL CHANGE NEW_COUNT REMOVED_COUNT\". Sizes\n"
           "                      on disk when both searches know them (a folder searched here, a\n"
           "                      saved search with \"dsize\"), else lengths\n"
           "    --top N           how many changes to print\n"
           "    --bytes           sizes in bytes rather than \"1.50G\"\n"
           "  --types FOLDER      search FOLDER (or read SEARCH) without a window and print what\n"
           "                      kinds of files it holds: one line per extension, largest first,\n"
           "                      as CATEGORY, EXTENSION, COUNT, BYTES separated by tabs; the\n"
           "                      extension lower-cased, \"(none)\" for files without one. Sizes as\n"
           "                      for --compare\n"
           "  --snapshot FOLDER   search FOLDER (or read SEARCH) without a window and write the\n"
           "                      view as a picture\n"
           "    --mode MODE       the view to draw: block (the default), list, pie or spider\n"
           "    --tree            the tree panel on the left of the view\n"
           "    --size-on-disk    sizes on disk (each hard-linked file once) in place of lengths\n"
           "    --colour BY       what the blocks' colours tell: depth (the default), type (the\n"
           "                      kind of file) or age (newest to oldest modification)\n"
           "    --size WxH        the picture's size in pixels, 1 to 16384 each (default 1200x800)\n"
           "    --output FILE     where the picture goes: PNG, unless FILE's suffix names another\n"
           "                      format that can be written (jpg, bmp, ...)\n"
           "  --exclude PATTERN   leave out items whose name or path matches PATTERN (a shell\n"
           "                      pattern such as '*.o' or 'build/tmp'; may be repeated). Left out,\n"
           "                      an item is shown counting nothing. A window adds the patterns of\n"
           "                      Preferences > Search; --compare, --types, --save and --snapshot\n"
           "                      keep to the command line's alone\n"
           "  --exclude-caches    leave out folders holding a CACHEDIR.TAG\n"
           "  --cross-file-systems\n"
           "                      go into the file systems mounted below FOLDER, which a search\n"
           "                      otherwise keeps as folders of another file system; never into\n"
           "                      the kernel's own (proc, sysfs, cgroup, devtmpfs, ...) nor into\n"
           "                      network ones (Preferences > Search may allow these for a window)\n"
           "  -h, --help          show this text\n"
           "  --version           show the version\n"
           "\n"
           "--compare, --types, --save and --snapshot never open a window: errors go to standard error, and\n"
           "the exit code is 0 on success.\n";
}

// Takes --exclude PATTERN, --exclude=PATTERN, --exclude-caches and --cross-file-systems out
// of args into rules.
static bool TakeExcludeOptions(std::vector<std::string>& args, CExcludeRules& rules, std::string& strError)
{
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (i > 0 && arg == "--exclude-caches") {
            rules.bExcludeCaches = true;
        } else if (i > 0 && arg == "--cross-file-systems") {
            rules.bCrossFileSystems = true;
        } else if (i > 0 && arg == "--exclude") {
            if (i + 1 == args.size() || args[i + 1].empty()) {
                strError = "--exclude needs a pattern";
                return false;
            }
            rules.patterns.push_back(args[++i]);
        } else if (i > 0 && arg.starts_with("--exclude=")) {
            if (arg.size() == 10) {
                strError = "--exclude needs a pattern";
                return false;
            }
            rules.patterns.push_back(arg.substr(10));
        } else {
            rest.push_back(arg);
        }
    }
    args = std::move(rest);
    return true;
}

CCommandLineInfo ParseCommandLine(const std::vector<std::string>& given)
{
    CCommandLineInfo info;
    std::vector<std::string> args = given;
    if (Has(args, {"-h", "--help"})) {
        info.action = CCommandLineInfo::Action::Help;
        return info;
    }
    if (Has(args, {"--version"})) {
        info.action = CCommandLineInfo::Action::Version;
        return info;
    }
    if (!TakeExcludeOptions(args, info.excludes, info.strError))
        return info;
    if (const auto request = ParseCompareArguments(args, info.strError)) {
        info.action = CCommandLineInfo::Action::Compare;
        info.compare = *request;
        return info;
    }
    if (const auto request = ParseTypesArguments(args, info.strError)) {
        info.action = CCommandLineInfo::Action::Types;
        info.types = *request;
        return info;
    }
    if (const auto request = ParseSaveArguments(args, info.strError)) {
        info.action = CCommandLineInfo::Action::Save;
        info.save = *request;
        return info;
    }
    QString error;
    if (const auto request = ParseSnapshotArguments(args, error)) {
        info.action = CCommandLineInfo::Action::Snapshot;
        info.snapshot = *request;
        info.strError = error.toStdString();
        return info;
    }
    if (args.size() < 2)
        return info;
    info.action = CCommandLineInfo::Action::SearchFolder;
    const auto option =
        std::find_if(args.begin() + 1, args.end(), [](const std::string& a) { return a.size() > 1 && a[0] == '-'; });
    if (option != args.end())
        info.strError = "unknown option \"" + *option + "\" (volra --help lists the options)";
    else if (args.size() > 2)
        info.strError = "\"" + args[2] + "\": volra searches one folder at a time";
    else if (CFtpUrl::IsFtpUrl(args[1])) {
        CFtpUrl url;
        if (url.Parse(args[1], info.strError))
            info.strFolder = args[1];
    } else if (CSshAddress::IsSshUrl(args[1])) {
        CSshAddress address;
        if (address.Parse(args[1], info.strError))
            info.strFolder = args[1];
    } else if (CFileVolraDoc::IsSearchFile(args[1])) {
        info.action = CCommandLineInfo::Action::OpenFile;
        info.strFile = args[1];
    } else {
        ResolveFolder(args[1], info.strFolder, info.strError);
    }
    return info;
}
