#include "AppFixture.h"
#include "app/AppCommands.h"
#include "app/ChooseSearchTypeDlg.h"
#include "app/Snapshot.h"
#include "doc/Resource.h"
#include "ftp/FtpAccountsDlg.h"
#include "ftp/FtpVolraDoc.h"
#include "support/DocHarness.h"
#include "support/FtpTestServer.h"

#include <QImage>
#include <QMdiArea>
#include <QPushButton>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {
std::string Read(const std::string& path)
{
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}
}  // namespace

// An FTP search window works as a local one does, without the file commands; a failed
// login leaves no window and uses no number.
TEST(FtpSearchWindow, OpensFromAnAddressWithoutFileCommands)
{
    AppFixture f;
    FtpTestServer server(f.tree.Root());
    CVolraDocTemplate* tpl = f.app.GetDocTemplate();
    {
        ErrorBoxes boxes;
        EXPECT_EQ(tpl->OpenDocumentFile("ftp://volra:wrong@127.0.0.1:" + std::to_string(server.Port())), nullptr);
        EXPECT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(tpl->GetUntitledCount(), 0);
        EXPECT_TRUE(f.Frame().GetMdiArea()->subWindowList().isEmpty());
    }
    CVolraDoc* doc = tpl->OpenDocumentFile(server.Url() + "/sub");
    ASSERT_NE(dynamic_cast<CFtpVolraDoc*>(doc), nullptr);
    EXPECT_EQ(doc->GetTitle(), "(volra on 127.0.0.1) /sub (1.00k)");
    doc->m_pSelected = Child(doc->m_pRoot.get(), "a.txt");
    EXPECT_FALSE(f.Enabled(ID_OPEN_RUN));
    EXPECT_FALSE(f.Enabled(ID_DELETE));
    EXPECT_TRUE(f.Enabled(ID_REFRESH));
    f.Command(ID_MODE_LIST);
    EXPECT_TRUE(f.Checked(ID_MODE_LIST));
    EXPECT_EQ(doc->GetViews().size(), 2u) << "the tree panel and the list";
}

// "FTP Account" in "Choose search type" asks for the account; cancelling that ends the
// search without a word.
TEST(FtpSearchWindow, TheFtpButtonAsksForAnAccount)
{
    AppFixture f;
    ErrorBoxes boxes;
    bool asked = false;
    WhenModal<CChooseSearchTypeDlg>([&asked](CChooseSearchTypeDlg& dlg) {
        EXPECT_TRUE(dlg.GetFtpButton()->isEnabled());
        WhenModal<CFtpAccountsDlg>([&asked](CFtpAccountsDlg& accounts) {
            asked = true;
            accounts.reject();
        });
        dlg.GetFtpButton()->click();
    });
    EXPECT_EQ(f.app.GetDocTemplate()->OpenDocumentFile(), nullptr);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(boxes.shown.empty());
}

// The command line takes an FTP account wherever it takes a folder; with nobody at the
// screen a failure is a line on standard error and a non-zero exit, never a box.
TEST(FtpCommandLine, AddressesFailuresAndSnapshots)
{
    TempTree t;
    t.File("a", 3000);
    t.File("b", 1000);
    t.Dir("run");
    t.Chmod("run", 0700);
    FtpTestServer server(t.Root());
    const std::string port = std::to_string(server.Port());
    const std::string at = "volra@127.0.0.1:" + port;
    const std::string shot = t.Path("shot.png");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"ftp://volra:x@127.0.0.1:70000"}, 2, "volra: the port in \"ftp://volra:x@127.0.0.1:70000\" is not a number from 0 to 65535\n"},
        {{"--snapshot", "ftp://volra:wrong@127.0.0.1:" + port, "--output", shot}, 1,
         "volra: The FTP server answered with an error:\r\n530 Authentication failed.\n"
         "volra: the search of ftp://" + at + " failed\n"},
        {{"--snapshot", "ftp://" + at, "--output", shot}, 1,
         "volra: No password was given for volra on 127.0.0.1 (write it as ftp://USER:PASSWORD@HOST).\n"
         "volra: the search of ftp://" + at + " failed\n"},
        {{"--snapshot", server.Url(), "--size", "320x200", "--output", shot}, 0, ""},
    };
    for (const Case& c : cases) {
        std::string command = "XDG_RUNTIME_DIR=" + t.Path("run") + " '" VOLRA_PROGRAM "'";
        for (const std::string& a : c.args)
            command += " '" + a + "'";
        const int status = std::system((command + " </dev/null >/dev/null 2>" + t.Path("err")).c_str());
        SCOPED_TRACE(command);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.exitCode);
        EXPECT_EQ(Read(t.Path("err")), c.err);
    }
    const QImage image = QImage::fromData(QByteArray::fromStdString(Read(shot)));
    ASSERT_EQ(image.size(), QSize(320, 200));
    EXPECT_NE(image.pixel(5, 100), image.pixel(300, 100)) << "blocks, not an empty picture";
}
