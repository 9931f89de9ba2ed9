// scan_bench [--progress] [--one-thread] [--repeat N] PATH | ftp://USER:PASSWORD@HOST[:PORT][/PATH]
//            | ssh://[USER@]HOST[:PORT]/PATH
//
// Runs the walk over PATH (or the FTP account) without a window and prints, on its last line:
//   entries directories files root_total_bytes seconds peak_rss_bytes close_seconds root_disk_bytes
// (root_total_bytes in lengths, root_disk_bytes on disk, hard-linked files once).
// entries excludes the root; files counts every entry that is not a directory;
// close_seconds is how long freeing one document of the tree takes (closing its window).
// With --progress the walk runs in a QApplication (offscreen unless a display is set) with
// the progress dialog shown and pumped, as in the program. With --one-thread a local walk
// reads its listings one item at a time on its own thread instead of ahead of it. With
// --repeat N a local tree is searched N times into N documents kept open together (the
// counts, seconds and memory are the sums). Errors go to standard error and end it with
// exit code 1 (2 for a wrong command line). An FTP search also prints how many times it
// logged in, on the line before. An SSH search runs the remote reader VOLRA_SSH_READER
// names (volra, ncdu or find; the first the server has without it).
#include "doc/DriveVolraDoc.h"
#include "framework/UiServices.h"
#include "ftp/FtpUrl.h"
#include "ftp/FtpVolraDoc.h"
#include "remote/SshVolraDoc.h"
#include "sys/FolderPath.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/resource.h>

namespace {
struct Counts {
    long long entries = 0;
    long long directories = 0;
    long long files = 0;
};

Counts CountTree(const CEntry& root)
{
    Counts c;
    std::vector<const CEntry*> stack{&root};
    while (!stack.empty()) {
        const CEntry* e = stack.back();
        stack.pop_back();
        for (const auto& child : e->GetChildren()) {
            ++c.entries;
            if (child->IsDirectory()) {
                ++c.directories;
                stack.push_back(child);
            } else {
                ++c.files;
            }
        }
    }
    return c;
}

long long PeakRssBytes()
{
    rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    return static_cast<long long>(ru.ru_maxrss) * 1024;
}
}  // namespace

struct Options {
    bool progress = false;
    bool oneThread = false;
    int repeat = 1;
    const char* path = nullptr;
};

bool ParseArguments(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--progress") == 0)
            o.progress = true;
        else if (std::strcmp(argv[i], "--one-thread") == 0)
            o.oneThread = true;
        else if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc)
            o.repeat = std::max(1, std::atoi(argv[++i]));
        else
            o.path = argv[i];
    }
    return o.path != nullptr;
}

std::unique_ptr<CVolraDoc> MakeDocument(const Options& o, const std::string& root,
                                        std::unique_ptr<CVolraDoc>& remoteDoc)
{
    if (remoteDoc)
        return std::move(remoteDoc);
    auto local = std::make_unique<CDriveVolraDoc>();
    local->PresetRoot(root, "Folder " + root);
    local->SetReadAhead(!o.oneThread);
    return local;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int main(int argc, char** argv)
{
    Options o;
    if (!ParseArguments(argc, argv, o)) {
        std::fprintf(stderr, "usage: scan_bench [--progress] [--one-thread] [--repeat N] PATH\n");
        return 2;
    }
    std::string root;
    std::string error;
    const bool ftp = CFtpUrl::IsFtpUrl(o.path);
    const bool ssh = CSshAddress::IsSshUrl(o.path);
    std::unique_ptr<CVolraDoc> remoteDoc;
    if (ftp)
        remoteDoc = CFtpVolraDoc::FromUrl(o.path, error);
    else if (ssh)
        remoteDoc = CSshVolraDoc::FromUrl(o.path, error);
    if (ftp || ssh ? !remoteDoc : !ResolveFolder(o.path, root, error)) {
        std::fprintf(stderr, "scan_bench: %s\n", error.c_str());
        return 2;
    }
    SetHeadless(true);  // nobody would close an error box
    std::unique_ptr<QApplication> app;
    if (o.progress) {
        if (std::getenv("DISPLAY") == nullptr)
            ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = std::make_unique<QApplication>(argc, argv);
    }
    std::vector<std::unique_ptr<CVolraDoc>> docs;
    Counts c;
    long long total = 0;
    long long disk = 0;
    double seconds = 0;
    for (int i = 0; i < (ftp || ssh ? 1 : o.repeat); ++i) {
        docs.push_back(MakeDocument(o, root, remoteDoc));
        const auto start = std::chrono::steady_clock::now();
        const BOOL ok = docs.back()->OnNewDocument();
        seconds += SecondsSince(start);
        if (!ok) {
            if (ftp)
                std::fprintf(stderr, "scan_bench: the FTP search failed\n");  // the address holds a password
            else
                std::fprintf(stderr, "scan_bench: the search of %s failed\n", o.path);
            return 1;
        }
        const Counts one = CountTree(*docs.back()->GetRoot());
        c.entries += one.entries;
        c.directories += one.directories;
        c.files += one.files;
        total += docs.back()->GetRoot()->GetLength();
        disk += docs.back()->GetRoot()->GetDiskSize();
    }
    if (ftp)
        std::printf("logins %ld\n", static_cast<CFtpVolraDoc&>(*docs.front()).GetLoginCount());
    const long long rss = PeakRssBytes();
    const auto closing = std::chrono::steady_clock::now();
    docs.front().reset();
    const double closeSeconds = SecondsSince(closing);
    std::printf("%lld %lld %lld %lld %.3f %lld %.4f %lld\n", c.entries, c.directories, c.files, total, seconds, rss,
                closeSeconds, disk);
    return 0;
}
