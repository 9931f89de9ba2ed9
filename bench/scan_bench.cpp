// scan_bench [--progress] PATH | ftp://USER:PASSWORD@HOST[:PORT][/PATH]
//
// Runs the walk over PATH (or the FTP account) without a window and prints, on its last line:
//   entries directories files root_total_bytes seconds peak_rss_bytes
// entries excludes the root; files counts every entry that is not a directory.
// With --progress the walk runs in a QApplication (offscreen unless a display is set) with
// the progress dialog shown and pumped, as in the program. Errors go to standard error and
// end it with exit code 1 (2 for a wrong command line). An FTP search also prints how many
// times it logged in, on the line before.
#include "doc/DriveVolraDoc.h"
#include "ftp/FtpUrl.h"
#include "ftp/FtpVolraDoc.h"
#include "platform/FolderPath.h"
#include "platform/UiServices.h"

#include <QApplication>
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
        for (const auto& child : e->m_children) {
            ++c.entries;
            if (child->IsDirectory()) {
                ++c.directories;
                stack.push_back(child.get());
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

int main(int argc, char** argv)
{
    bool progress = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--progress") == 0)
            progress = true;
        else
            path = argv[i];
    }
    if (path == nullptr) {
        std::fprintf(stderr, "usage: scan_bench [--progress] PATH\n");
        return 2;
    }
    std::string root;
    std::string error;
    const bool ftp = CFtpUrl::IsFtpUrl(path);
    std::unique_ptr<CFtpVolraDoc> ftpDoc = ftp ? CFtpVolraDoc::FromUrl(path, error) : nullptr;
    if (ftp ? !ftpDoc : !ResolveFolder(path, root, error)) {
        std::fprintf(stderr, "scan_bench: %s\n", error.c_str());
        return 2;
    }
    SetHeadless(true);  // nobody would close an error box
    std::unique_ptr<QApplication> app;
    if (progress) {
        if (std::getenv("DISPLAY") == nullptr)
            ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = std::make_unique<QApplication>(argc, argv);
    }
    std::unique_ptr<CVolraDoc> doc;
    if (ftp) {
        doc = std::move(ftpDoc);
    } else {
        auto local = std::make_unique<CDriveVolraDoc>();
        local->PresetRoot(root, "Folder " + root);
        doc = std::move(local);
    }
    const auto start = std::chrono::steady_clock::now();
    const BOOL ok = doc->OnNewDocument();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok) {
        if (ftp)
            std::fprintf(stderr, "scan_bench: the FTP search failed\n");  // the address holds a password
        else
            std::fprintf(stderr, "scan_bench: the search of %s failed\n", path);
        return 1;
    }
    if (ftp)
        std::printf("logins %ld\n", static_cast<CFtpVolraDoc&>(*doc).GetLoginCount());
    const Counts c = CountTree(*doc->m_pRoot);
    std::printf("%lld %lld %lld %lld %.3f %lld\n", c.entries, c.directories, c.files,
                static_cast<long long>(doc->m_pRoot->GetSize()), seconds, PeakRssBytes());
    return 0;
}
