#include "AppFixture.h"
#include "RunProgram.h"
#include "app/AppCommands.h"
#include "app/ChooseSearchTypeDlg.h"
#include "app/HistoryKeeper.h"
#include "app/Snapshot.h"
#include "doc/Resource.h"
#include "ftp/FtpAccountsDlg.h"
#include "ftp/FtpVolraDoc.h"
#include "support/DocHarness.h"
#include "support/FtpTestServer.h"

#include <QImage>
#include <QMdiArea>
#include <QPushButton>

// An FTP search window works as a local one does, without the file commands; a failed
// login leaves no window and uses no number.
TEST(FtpSearchWindow, OpensFromAnAddressWithoutFileCommandsOrFromTheFtpButtonsAccount)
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
    ASSERT_TRUE(f.app.GetHistoryKeeper()->WaitForWrites(std::chrono::seconds(10)));
    EXPECT_TRUE(CHistoryStore(CHistoryStore::DefaultFolder(), {}).Roots().empty()) << "an FTP search is not kept";
    EXPECT_EQ(doc->GetTitle(), "(volra on 127.0.0.1) /sub (1.00k)");
    doc->SetSelected(Child(doc->GetRoot(), "a.txt"));
    EXPECT_FALSE(f.Enabled(ID_OPEN_RUN));
    EXPECT_FALSE(f.Enabled(ID_DELETE));
    EXPECT_TRUE(f.Enabled(ID_REFRESH));
    f.Command(ID_MODE_LIST);
    EXPECT_TRUE(f.Checked(ID_MODE_LIST));
    EXPECT_EQ(doc->GetViews().size(), 2u) << "the tree panel and the list";

    // "FTP Account" in "Choose search type" asks for the account; cancelling that ends the
    // search without a word.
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
    EXPECT_EQ(tpl->OpenDocumentFile(), nullptr);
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
    FtpTestServer server(t.Root());
    const std::string port = std::to_string(server.Port());
    const std::string at = "volra@127.0.0.1:" + port;
    const std::string shot = t.Path("shot.png");
    const std::vector<std::pair<std::vector<std::string>, ProgramRun>> cases = {
        {{"ftp://volra:x@127.0.0.1:70000"},
         {2, "", "volra: the port in \"ftp://volra:x@127.0.0.1:70000\" is not a number from 0 to 65535\n"}},
        {{"--snapshot", "ftp://volra:wrong@127.0.0.1:" + port, "--output", shot},
         {1, "",
          "volra: The FTP server answered with an error:\r\n530 Authentication failed.\n"
          "volra: the search of ftp://"
              + at + " failed\n"}},
        {{"--snapshot", "ftp://" + at, "--output", shot},
         {1, "",
          "volra: No password was given for volra on 127.0.0.1 (write it as ftp://USER:PASSWORD@HOST).\n"
          "volra: the search of ftp://"
              + at + " failed\n"}},
        {{"--snapshot", server.Url(), "--size", "320x200", "--output", shot}, {0, "", ""}},
    };
    for (const auto& [args, expected] : cases)
        EXPECT_EQ(RunProgram(t, args), expected) << args.front() << " ... " << args.back();
    const QImage image = QImage::fromData(QByteArray::fromStdString(ReadFile(shot)));
    ASSERT_EQ(image.size(), QSize(320, 200));
    EXPECT_NE(image.pixel(5, 100), image.pixel(300, 100)) << "blocks, not an empty picture";
}
