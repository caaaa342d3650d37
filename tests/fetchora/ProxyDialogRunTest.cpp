// The proxy question of a run as the program's main runs it: the direct
// connection fails, the dialog shows the server, port and user the
// program's own ini file holds, and a user who only types the password (it
// is never shown) and connects reaches the update list through exactly
// that proxy; the ini file stays as it was, byte for byte.
#include "DownloaderFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QMessageBox>
#include <QKeyEvent>
#include <QTimer>

#include "fetchora/forms/Downloader.h"
#include "fetchora/forms/GetProxySettings.h"
#include "platform/Cp1252.h"

namespace ProxyDialogRunTestFile {

struct Held {
  const char* name;
  std::string user;       // the proxy's user, as the ini file holds it (Windows-1252)
  std::string portText;   // the port as the ini file spells it; "%" is the proxy's port
  const char* lineEnd;    // the ini file's line ends
};

void PrintTo(const Held& h, std::ostream* os) { *os << h.name; }

const Held kHeld[] = {
    {"PlainEntry", "alice", "%", "\r\n"},
    // Text of the system: the field shows the letters, the proxy gets the bytes.
    {"UserWithAccentAndPortWithLeadingZero", "J\xFCrgen \x80", "0%", "\r\n"},
    {"LineFeedsAndAnotherSection", "bob", "%", "\n"},
    // Longer than a field takes by typing: shown and kept whole.
    {"UserLongerThanTheFieldTakes", std::string(150, 'u') + "z", "%", "\r\n"},
};

class ProxyDialogRun : public DownloaderFixture, public ::testing::WithParamInterface<Held> {};

TEST_P(ProxyDialogRun, ConnectingWithTheHeldEntryUsesItAndLeavesTheFileAsItWas) {
  const Held& h = GetParam();
  const std::string password = "s3cr3t-proxy";
  TestTunnelProxy tunnel(h.user, password);
  // The update server's name cannot be resolved: only a proxy reaches it.
  WriteVersionIni("https://updates.invalid:" + std::to_string(server->Port()) + "/Downloads/");
  ServeDescription("[a.txt]\r\n");
  std::string port = h.portText;
  port.replace(port.find('%'), 1, std::to_string(tunnel.Port()));
  const std::string e = h.lineEnd;
  const std::string ini = "; the works network" + e + "[Proxy]" + e + "Server=127.0.0.1" + e + "Port=" + port + e +
                          "User=" + h.user + e + "[Window]" + e + "Left=10" + e;
  WriteBytes(app + "Fetchora.INI", ini);

  bool asked = false, closed = false;
  std::string shownServer, shownPort, shownUser, shownPassword;
  std::vector<std::string> boxes;
  const MainRunResult run = RunAsMainRuns(Environment({}), [&](QWidget* w) {
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
      if (box->buttons().isEmpty()) return false;
      boxes.push_back(box->text().toStdString());
      box->buttons().front()->click();
      return true;
    }
    if (w->objectName() == "fGetProxySettings" && !asked) {
      asked = true;
      auto* dialog = static_cast<TfGetProxySettings*>(w);
      shownServer = dialog->ServerEdit->text().toStdString();
      shownPort = dialog->PortEdit->text().toStdString();
      shownUser = platform::Utf8ToCp1252(dialog->UserEdit->text().toStdString());
      shownPassword = dialog->PWEdit->text().toStdString();
      // The password typed key by key; the other fields as offered.
      QTimer::singleShot(0, dialog, [dialog, password] {
        dialog->PWEdit->setFocus();
        for (char c : password) {
          QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
          QApplication::sendEvent(dialog->PWEdit, &key);
        }
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
          if (b->text() == "Connect using proxy") b->click();
      });
      return true;
    }
    auto* window = dynamic_cast<TfDownloader*>(w);
    if (window && asked && !closed && window->Grid->rowCount() > 0 && !QApplication::activeModalWidget()) {
      closed = true;
      QTimer::singleShot(0, window->CloseButton, [b = window->CloseButton] { b->click(); });
      return true;
    }
    return false;
  });

  EXPECT_FALSE(run.timedOut);
  ASSERT_TRUE(asked) << "the proxy dialog never showed";
  EXPECT_EQ(shownServer, "127.0.0.1");
  EXPECT_EQ(shownPort, std::to_string(tunnel.Port()));
  EXPECT_EQ(shownUser, h.user);
  EXPECT_EQ(shownPassword, "");
  // The held entry, the typed password: the proxy let the run through (the
  // list, and the preview of its first row).
  EXPECT_GE(tunnel.Tunnels(), 1);
  EXPECT_EQ(tunnel.Refused(), 0);
  EXPECT_TRUE(Logged("W Update list successfully retrieved."));
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  EXPECT_TRUE(closed);
  EXPECT_TRUE(ReadBytes(app + "Fetchora.INI") == ini) << ReadBytes(app + "Fetchora.INI");
}

INSTANTIATE_TEST_SUITE_P(HeldEntries, ProxyDialogRun, ::testing::ValuesIn(kHeld),
                         [](const ::testing::TestParamInfo<Held>& i) { return std::string(i.param.name); });

}  // namespace ProxyDialogRunTestFile
