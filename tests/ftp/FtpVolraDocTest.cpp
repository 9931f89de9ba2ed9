#include "ftp/FtpVolraDoc.h"
#include "framework/ErrorBox.h"
#include "ftp/FtpUrl.h"
#include "ftp/FtpWorker.h"
#include "support/DocHarness.h"
#include "support/FtpTestServer.h"
#include "support/TempTree.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>
#include <system_error>
#include <thread>
#include <tuple>

namespace {
// A search of the server's root as the program sets it up, and carried out unless told not to.
std::unique_ptr<CFtpVolraDoc> FtpSearch(const FtpTestServer& server, bool bRun = true)
{
    CFtpUrl url;
    std::string error;
    EXPECT_TRUE(url.Parse(server.Url(), error)) << error;
    auto doc = std::make_unique<CFtpVolraDoc>();
    doc->PresetAccount(url);
    doc->SetProgressInterval(std::chrono::milliseconds(0));
    if (bRun && !doc->OnNewDocument())
        doc.reset();
    return doc;
}

// The search of root through a server that behaves so, ended without an error box.
std::unique_ptr<CFtpVolraDoc> SearchServed(const std::string& root, const FtpServerOptions& options)
{
    FtpTestServer server(root, options);
    ErrorBoxes boxes;
    auto doc = FtpSearch(server);
    EXPECT_TRUE(boxes.shown.empty()) << options.behaviour;
    return doc;
}

// Every entry below the root by its path from the root: directory flag, size (totals for
// directories), modification time.
using Shape = std::map<std::string, std::tuple<bool, std::int64_t, std::int64_t>>;
Shape ShapeOf(const CEntry& root)
{
    Shape shape;
    std::vector<std::pair<const CEntry*, std::string>> stack{{&root, ""}};
    while (!stack.empty()) {
        const auto [entry, prefix] = stack.back();
        stack.pop_back();
        for (const auto& child : entry->GetChildren()) {
            const std::string path = prefix + "/" + std::string(child->GetName());
            shape[path] = {child->IsDirectory(), child->GetSize(),
                           child->IsDirectory() ? 0 : child->GetModifiedTime().GetTime()};
            stack.emplace_back(child, path);
        }
    }
    return shape;
}
}  // namespace

// Names with spaces at either end and inside, UTF-8, leading dashes, an empty directory
// and a file over 4 GiB.
TEST(FtpSearch, TreeAndTotalsEqualTheLocalSearchOverMlsdAndList)
{
    TempTree t;
    t.Files({{"a file.txt", 6},
             {" leading space", 2},
             {"-lead.txt", 0},
             {"sub dir/-dash/inner.bin", 1000},
             {"sub dir/\xc3\xbc\xe5\x90\x8d.txt", 3},
             {"big.img", 5000000000LL}});
    t.Dir("empty");
    const auto local = Search(t.Root());
    ASSERT_TRUE(local);
    Shape expected = ShapeOf(*local->GetRoot());
    ASSERT_EQ(expected.size(), 9u);

    for (const char* behaviour : {"normal", "no-mlsd"}) {
        const auto doc = SearchServed(t.Root(), {behaviour, {}, {}});
        ASSERT_TRUE(doc) << behaviour;
        Shape shape = ShapeOf(*doc->GetRoot());
        if (std::string(behaviour) == "no-mlsd") {
            for (auto* s : {&shape, &expected})  // LIST gives minutes or days, not seconds
                for (auto& [path, item] : *s)
                    std::get<2>(item) = 0;
        }
        EXPECT_EQ(shape, expected) << behaviour;
        EXPECT_EQ(doc->GetRoot()->GetSize(), local->GetRoot()->GetSize());
        EXPECT_EQ(FindBadTotal(doc->GetRoot()), nullptr);
        EXPECT_EQ(doc->m_dlgProgress.m_strFiles, local->m_dlgProgress.m_strFiles);
        EXPECT_EQ(doc->m_dlgProgress.m_strDirectories, local->m_dlgProgress.m_strDirectories);
        // "/" is the root: one "/" before each name, never two.
        EXPECT_EQ(Child(Child(doc->GetRoot(), "sub dir"), "-dash")->GetPath(), "/sub dir/-dash");
        EXPECT_EQ(doc->GetTitle(), "(volra on 127.0.0.1) / (4.66G)");
        EXPECT_EQ(doc->GetLoginCount(), 1) << "one login for the whole search";
    }
}

// The server will not enter one directory and will not list another: both stay without
// children, and the search goes on without a word. The directory it will not enter is the
// next one after its parent's listing: nothing of that listing may show up in it. A server
// that follows links lists a link to its own directory as a directory: it is not read, or
// the walk would never end, whether the server tells its identity (MLSD) or not (LIST, with
// "." and ".." besides): it stays empty and marked, as a refused one does. A carriage
// return inside a name is the name's own: "dcr\rx" is no second "dcr", whose contents would
// then be counted twice; no command can carry a CR (libcurl refuses it in a path), so that
// directory stays empty and marked as well.
TEST(FtpSearch, RefusedLoopingAndUnreachableDirectoriesStayEmpty)
{
    TempTree t;
    t.File("open/seen.txt", 11);
    t.File("open/locked/inside.txt", 5);
    t.File("secret/hidden.txt", 7);
    t.Symlink("open/self", ".");
    t.File("sub/cr\rmid", 3);
    t.File("sub/dcr\rx/inner", 5);
    t.File("sub/dcr/other", 1);
    for (const char* behaviour : {"normal", "loop"}) {
        const auto doc = SearchServed(t.Root(), {behaviour, {"open/locked"}, {"secret"}});
        ASSERT_TRUE(doc) << behaviour;
        const CEntry* open = Child(doc->GetRoot(), "open");
        const CEntry* sub = Child(doc->GetRoot(), "sub");
        EXPECT_EQ(ChildNames(open), (std::vector<std::string>{"locked", "seen.txt", "self"})) << behaviour;
        EXPECT_EQ(ChildNames(sub), (std::vector<std::string>{"cr\rmid", "dcr", "dcr\rx"})) << behaviour;
        EXPECT_EQ(ChildNames(Child(sub, "dcr")), std::vector<std::string>{"other"});
        for (const CEntry* refused :
             {Child(open, "locked"), Child(open, "self"), Child(doc->GetRoot(), "secret"), Child(sub, "dcr\rx")}) {
            ASSERT_NE(refused, nullptr);
            EXPECT_TRUE(refused->IsDirectory() && refused->GetChildren().empty() && refused->IsUnreadable())
                << refused->GetPath();
        }
        EXPECT_EQ(doc->GetRoot()->GetSize(), 11 + 3 + 1) << behaviour;
    }
}

// A server that drips a listing, one that answers 421, folders nested deeper than a search
// follows (here 2 levels), and a connection whose thread will not start each end the
// search with their own message.
TEST(FtpSearch, FailuresEndInOneErrorBoxAndNoDocument)
{
    // "URL" stands for the server's address with its account, "PORT" for its port.
    const std::tuple<const char*, std::string, const char*> cases[] = {
        {"normal", "ftp://volra:wrong@127.0.0.1:PORT",
         "The FTP server answered with an error:\r\n530 Authentication failed.\r\n"},
        {"normal", "ftp://volra:x@127.0.0.1:" + std::to_string(RefusingPort()),
         "The connection to the FTP server could not be made.\r\n"},
        {"normal", "ftp://volra:x@no-such-host.invalid", "The server name could not be resolved.\r\n"},
        {"normal", "URL/missing", "The FTP server answered with an error:\r\n550 No such file or directory.\r\n"},
        {"stall", "URL", "The FTP server did not answer in time.\r\n"},
        {"hang-up", "URL", "The connection to the FTP server was broken off.\r\n"},
        {"drip", "URL", "The FTP server did not answer in time.\r\n"},
        {"421", "URL",
         "The FTP server answered with an error:\r\n"
         "421 Too many connections from your address, closing control connection.\r\n"},
        {"normal", "URL",
         "The FTP server's folders nest too deep to be searched: the server may show a folder inside itself.\r\n"},
    };
    TempTree t;
    t.File("sub/x", 1);
    t.File("sub/deeper/x", 1);
    for (auto [behaviour, url, box] : cases) {
        FtpTestServer server(t.Root(), behaviour);
        if (url.starts_with("URL"))
            url.replace(0, 3, server.Url());
        if (url.ends_with("PORT"))
            url.replace(url.size() - 4, 4, std::to_string(server.Port()));
        std::string error;
        const auto doc = CFtpVolraDoc::FromUrl(url, error);
        ASSERT_TRUE(doc) << error;
        doc->SetTimeout(std::chrono::seconds(1));
        doc->SetMaxDepth(2);
        ErrorBoxes boxes;
        EXPECT_FALSE(doc->OnNewDocument()) << url;
        EXPECT_EQ(boxes.shown, std::vector<std::string>{box}) << url;
    }

    FtpTestServer server(t.Root());
    struct NoThreads {
        NoThreads()
        {
            CFtpWorker::SetThreadStarter([](std::function<void()>) -> std::thread {
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            });
        }
        ~NoThreads() { CFtpWorker::SetThreadStarter({}); }
    } noThreads;
    ErrorBoxes boxes;
    EXPECT_FALSE(FtpSearch(server));
    EXPECT_EQ(
        boxes.shown,
        std::vector<std::string>{"The FTP connection could not be started: the system allows no more threads.\r\n"});
}

// The server stops sending a listing: Cancel, or closing the window, ends the search at
// once (long before the server's time is up), with no message, and the document lives
// until the walk has returned.
TEST(FtpSearch, CancelAndCloseEndAStalledListing)
{
    TempTree t;
    t.File("sub/x", 1);
    FtpTestServer server(t.Root(), "stall");
    for (const bool close : {false, true}) {
        CFtpVolraDoc* doc = FtpSearch(server, false).release();
        QPointer<CFtpVolraDoc> alive(doc);
        doc->SetTimeout(std::chrono::minutes(10));
        QTimer::singleShot(300, doc, [doc, close] {
            EXPECT_EQ(doc->m_dlgProgress.m_strCurrentDir, "/sub") << "the directory awaited is shown";
            if (close)
                doc->OnCloseDocument();
            else
                doc->m_dlgProgress.OnCancel();
        });
        ErrorBoxes boxes;
        EXPECT_FALSE(doc->OnNewDocument());
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_TRUE(alive) << "closing during the walk only cancels it";
        delete doc;
    }
}

// Refresh logs in again and re-reads the current directory; when the server is gone by
// then, the error is told and the document stays as it was. A failed login, of a new
// search or of a Refresh, is told once the progress dialog is gone: the box comes alone,
// and the window is usable again under it.
TEST(FtpSearch, RefreshLogsInAgainAndFailedLoginsAreToldAfterTheProgressDialog)
{
    TempTree t;
    t.File("sub/a", 10);
    t.File("other", 1);
    auto server = std::make_unique<FtpTestServer>(t.Root());
    std::vector<std::pair<std::string, bool>> boxes;  // text, with the progress dialog still there
    CVolraDoc* pShowing = nullptr;
    const ErrorBoxes restore;  // the default sink comes back however the test ends
    SetErrorBoxSink(
        [&](const std::string& text) { boxes.emplace_back(text, pShowing->m_dlgProgress.GetWindow() != nullptr); });
    std::string error;
    const auto wrong = CFtpVolraDoc::FromUrl("ftp://volra:wrong@127.0.0.1:" + std::to_string(server->Port()), error);
    ASSERT_TRUE(wrong) << error;
    pShowing = wrong.get();
    EXPECT_FALSE(wrong->OnNewDocument());

    const auto doc = FtpSearch(*server);
    ASSERT_TRUE(doc);
    pShowing = doc.get();
    doc->SetCurrent(Child(doc->GetRoot(), "sub"));
    t.File("sub/b", 100);
    doc->OnRefresh();
    ASSERT_EQ(ChildNames(doc->GetCurrent()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(doc->GetCurrent()->GetPath(), "/sub");
    EXPECT_EQ(doc->GetRoot()->GetSize(), 111);
    EXPECT_EQ(doc->GetLoginCount(), 1);

    server.reset();
    QPointer<CFtpVolraDoc> alive(doc.get());
    doc->OnRefresh();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    using Box = std::pair<std::string, bool>;
    EXPECT_EQ(boxes,
              (std::vector<Box>{{"The FTP server answered with an error:\r\n530 Authentication failed.\r\n", false},
                                {"The connection to the FTP server could not be made.\r\n", false}}));
    ASSERT_TRUE(alive);
    EXPECT_EQ(ChildNames(doc->GetCurrent()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(doc->GetRoot()->GetSize(), 111);
}
