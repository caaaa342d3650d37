// The downloader's window offscreen: grid rows, colours and marks, the
// tick box by mouse and Space key, an empty list, the column widths, and a
// picture of the window for review.
#include "DownloaderFixture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <filesystem>

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTimer>
#include <QLineEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "../support/TestSupport.h"
#include "fetchora/forms/Downloader.h"
#include "fetchora/forms/GetProxySettings.h"
#include "frame/Translator.h"
#include "platform/ProgramFile.h"

namespace WindowTestFile {


class FetchoraWindow : public DownloaderFixture {
 protected:
  testsupport::TempHome home;
};

void Click(QTableWidget* grid, int row, int column) {
  const QRect cell = grid->visualItemRect(grid->item(row, column));
  const QPointF at = cell.center();
  QMouseEvent press(QEvent::MouseButtonPress, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(grid->viewport(), &press);
}

void Space(QTableWidget* grid) {
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
  QApplication::sendEvent(grid, &key);
}

TEST_F(FetchoraWindow, RowsColoursTickBoxesAndPreview) {
  WriteBytes(app + "current.txt", "; Version=1.0\r\nsame\r\n");
  WriteBytes(app + "older.txt", "; Version=1.0\r\nold\r\n");
  ServeDescription(
      "[current.txt]\r\nVersion=1.0\r\nComment=up to date\r\n"
      "[older.txt]\r\nVersion=1.1\r\nDate=02.03.2017\r\nComment=newer\r\n"
      "[missing.txt]\r\nComment=missing\r\n"
      "[absent.txt]\r\nExistingOnly=1\r\nComment=only where installed\r\n"
      "[extra.txt]\r\nOptional=1\r\nComment=optional\r\n");
  Serve("older.txt", {200, "; Version=1.1\r\nnew\r\n"});
  Serve("current.txt", {200, "; Version=1.0\r\nsame\r\n"});
  auto d = Make({});
  ASSERT_TRUE(d->Start());
  TfDownloader w(*d);
  w.PrepareShow();
  w.show();
  d->Connect();
  QTableWidget* grid = w.Grid;
  ASSERT_EQ(grid->rowCount(), 5);
  struct Row {
    const char* tick;
    QColor colour;
    const char* installed;
    const char* offered;
    bool mark;
  };
  const Row rows[] = {
      {"0", QColor(0x00, 0xFF, 0x00), "1.0 - ", " - n/a", true},
      {"1", QColor(0xD5, 0xD5, 0xD5), "1.0 - ", "1.1 - 02.03.2017", false},
      {"1", QColor(0xD5, 0xD5, 0xD5), "N/A - 01.01.1900", " - n/a", false},
      {"0", QColor(0xFF, 0x00, 0x00), "N/A - 01.01.1900", " - n/a", false},
      {"1", QColor(0x00, 0xFF, 0x00), "N/A - 01.01.1900", " - n/a", false},
  };
  for (int r = 0; r < 5; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(grid->item(r, 0)->text().toStdString(), rows[r].tick);
    EXPECT_EQ(grid->item(r, 0)->background().color(), rows[r].colour);
    EXPECT_NE(grid->item(r, 3)->text().toStdString().find(rows[r].installed), std::string::npos);
    EXPECT_NE(grid->item(r, 4)->text().toStdString().find(rows[r].offered), std::string::npos);
    EXPECT_EQ(grid->item(r, 3)->background().color(), QColor(0xD5, 0xD5, 0xD5));
    EXPECT_EQ(!grid->item(r, 3)->icon().isNull(), rows[r].mark);
  }
  EXPECT_EQ(w.SelectionPanel->text().toStdString(), "3 files selected to update");
  EXPECT_TRUE(w.UpdateButton->isEnabled());

  // The tick box by mouse and by the Space key on the current row.
  Click(grid, 0, 0);
  EXPECT_EQ(grid->item(0, 0)->text().toStdString(), "1");
  grid->setCurrentCell(0, 1);
  Space(grid);
  EXPECT_EQ(grid->item(0, 0)->text().toStdString(), "0");
  Click(grid, 3, 0);  // never selectable
  EXPECT_EQ(grid->item(3, 0)->text().toStdString(), "0");
  Click(grid, 0, 1);  // other columns leave the tick alone
  EXPECT_EQ(grid->item(0, 0)->text().toStdString(), "0");

  // The previews of a text file.
  grid->setCurrentCell(1, 1);
  EXPECT_EQ(w.MemoPreviewCurrent->toPlainText().toStdString(), "; Version=1.0\nold\n");
  EXPECT_EQ(w.MemoPreviewInternet->toPlainText().toStdString(), "; Version=1.1\nnew\n");

  // Columns 0, 3 and 4 keep their widths at the minimum size.
  w.resize(w.minimumSize());
  QApplication::processEvents();
  w.LayoutColumns();
  EXPECT_EQ(grid->columnWidth(0), 30);
  EXPECT_EQ(grid->columnWidth(3), 130);
  EXPECT_EQ(grid->columnWidth(4), 130);
  const int d4 = (grid->viewport()->width() - 298) / 4;
  EXPECT_EQ(grid->columnWidth(1), d4);

  w.resize(1000, 640);
  QApplication::processEvents();
  const QString picture = QString::fromStdString(std::string(TELVANO_BIN_DIR) + "/../fetchora-window.png");
  EXPECT_TRUE(w.grab().save(picture));
  w.hide();
  d->CloseQuery();
}

// "Update" is the window's default button: Enter in the grid presses it
// once it is enabled, and does nothing while it is not.
TEST_F(FetchoraWindow, EnterPressesTheUpdateButton) {
  WriteBytes(app + "older.txt", "; Version=1.0\r\nold\r\n");
  ServeDescription("[older.txt]\r\nVersion=1.1\r\nComment=newer\r\n");
  Serve("older.txt", {200, "; Version=1.1\r\nnew\r\n"});
  auto d = Make({});
  ASSERT_TRUE(d->Start());
  TfDownloader w(*d);
  w.PrepareShow();
  w.show();
  // What the button's click does is the update's own tests; here only
  // whether Enter reaches it.
  QObject::disconnect(w.UpdateButton, &QPushButton::clicked, nullptr, nullptr);
  int clicks = 0;
  QObject::connect(w.UpdateButton, &QPushButton::clicked, [&] { ++clicks; });
  const auto enter = [&] {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(w.Grid, &key);
  };
  enter();
  EXPECT_EQ(clicks, 0) << "pressed while disabled";
  d->Connect();
  ASSERT_TRUE(w.UpdateButton->isEnabled());
  w.Grid->setFocus();
  enter();
  EXPECT_EQ(clicks, 1);
  w.hide();
  d->CloseQuery();
}

// After connecting the first file is the current row and its previews show
// (the grid's first row is the first file); Space ticks it without a click.
TEST_F(FetchoraWindow, FirstFileIsCurrentAndPreviewedAfterConnecting) {
  struct Row {
    const char* name;
    std::string description;
  } rows[] = {
      {"two files", "[first.txt]\r\nVersion=1.1\r\nOptional=1\r\n[second.txt]\r\nVersion=1.1\r\n"},
      {"one file", "[first.txt]\r\nVersion=1.1\r\nOptional=1\r\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    server = std::make_unique<TestHttpsServer>(certificate);
    WriteVersionIni(server->Base() + "Downloads/");
    WriteBytes(app + "first.txt", "; Version=1.0\r\nfirst here\r\n");
    WriteBytes(app + "second.txt", "; Version=1.0\r\nsecond here\r\n");
    ServeDescription(r.description);
    Serve("first.txt", {200, "; Version=1.1\r\nfirst offered\r\n"});
    Serve("second.txt", {200, "; Version=1.1\r\nsecond offered\r\n"});
    auto d = Make({});
    ASSERT_TRUE(d->Start());
    TfDownloader w(*d);
    w.PrepareShow();
    w.show();
    d->Connect();
    EXPECT_EQ(w.Grid->currentRow(), 0);
    EXPECT_EQ(w.PreviewFileName->text().toStdString(), "first.txt");
    EXPECT_EQ(w.MemoPreviewCurrent->toPlainText().toStdString(), "; Version=1.0\nfirst here\n");
    EXPECT_EQ(w.MemoPreviewInternet->toPlainText().toStdString(), "; Version=1.1\nfirst offered\n");
    EXPECT_EQ(Count("second.txt"), 0);  // nothing fetched for a row not shown
    // Space on the current row: the first file (optional) is unticked.
    EXPECT_EQ(w.Grid->item(0, 0)->text().toStdString(), "1");
    Space(w.Grid);
    EXPECT_EQ(w.Grid->item(0, 0)->text().toStdString(), "0");
    w.hide();
    d->CloseQuery();
  }
}

// The proxy dialog is made with the window as its owner (as the program
// makes it) and the window is translated afterwards: each keeps the texts
// of its own section of the language file.
TEST_F(FetchoraWindow, ProxyDialogKeepsTheTextsOfItsOwnSection) {
  const std::string bin = TELVANO_BIN_DIR;
  std::filesystem::create_directories(app + "LANDIR");
  std::filesystem::copy_file(bin + "/LANDIR/DownloaderENG.LAN", app + "LANDIR/DownloaderENG.LAN");
  WriteBytes(app + "Mivo.ini", "[ALL]\r\nSPRACHE=Englisch\r\n");
  TTranslator* const previous = Translator;
  const std::string previousMivo = MivoIniFileName;
  platform::SetExecutablePathForTesting(app + "Fetchora");
  Translator = new TTranslator("Downloader");
  ASSERT_TRUE(Translator->HasLanguageFile());
  {
    auto d = Make({});
    ASSERT_TRUE(d->Start());
    TfDownloader w(*d);
    TfGetProxySettings proxyDialog(&w);
    Translator->TranslateForm(&w);
    const auto labels = proxyDialog.findChildren<QLabel*>();
    std::vector<std::string> texts;
    for (const QLabel* l : labels) texts.push_back(l->text().toStdString());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "It was not possible to connect to the update server directely!"),
              texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Current version"), texts.end());
    const auto group = proxyDialog.findChild<QGroupBox*>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title().trimmed().toStdString(), "Proxy settings");
    std::vector<std::string> buttons;
    for (const QPushButton* b : proxyDialog.findChildren<QPushButton*>()) buttons.push_back(b->text().toStdString());
    EXPECT_EQ(buttons, (std::vector<std::string>{"Connect using proxy", "Cancel"}));
    EXPECT_EQ(proxyDialog.windowTitle().toStdString(), "Direct connect failed - Enter Proxy Settings");
    // The window's own texts.
    EXPECT_EQ(w.ConnectButton->text().toStdString(), "Connect");
    EXPECT_EQ(w.PreviewCurrentBox->title().trimmed().toStdString(), "Current version");
  }
  delete Translator;
  Translator = previous;
  MivoIniFileName = previousMivo;
  platform::SetExecutablePathForTesting("");
}

TEST_F(FetchoraWindow, EmptyListShowsOneRowThatClicksLeaveAlone) {
  ServeDescription("");
  ui->ExpectMessage("No updates available!");
  auto d = Make({});
  ASSERT_TRUE(d->Start());
  TfDownloader w(*d);
  w.show();
  d->Connect();
  ASSERT_EQ(w.Grid->rowCount(), 1);
  Click(w.Grid, 0, 0);
  w.Grid->setCurrentCell(0, 1);
  Space(w.Grid);
  EXPECT_EQ(w.Grid->item(0, 0)->text().toStdString(), "");
  EXPECT_EQ(d->DownloadCount(), 0);
  EXPECT_FALSE(w.UpdateButton->isEnabled());
  w.hide();
}

TEST_F(FetchoraWindow, ProxyDialogReturnsItsFieldsAndTrimsThePassword) {
  TfGetProxySettings dialog;
  EXPECT_EQ(dialog.PWEdit->echoMode(), QLineEdit::Password);
  EXPECT_EQ(dialog.ServerEdit->maxLength(), 128);
  EXPECT_EQ(dialog.PortEdit->maxLength(), 11);
  QTimer::singleShot(0, &dialog, [&] {
    dialog.ServerEdit->setText("proxy.example");
    dialog.PortEdit->setText("3128");
    dialog.PWEdit->setText("  pw  ");
    dialog.accept();
  });
  std::string server = "old", user = "bob", password = "x";
  std::int32_t port = 8080;
  EXPECT_TRUE(dialog.Ask(server, port, user, password));
  EXPECT_EQ(server, "proxy.example");
  EXPECT_EQ(port, 3128);
  EXPECT_EQ(user, "bob");
  EXPECT_EQ(password, "pw");
  EXPECT_TRUE(dialog.PWEdit->text().isEmpty());
}

// The port takes only what its Integer holds: the port used is the one the
// field shows.
TEST_F(FetchoraWindow, ProxyPortTakesOnlyWhatItsIntegerHolds) {
  TfGetProxySettings dialog;
  QTimer::singleShot(0, &dialog, [&] {
    dialog.PortEdit->selectAll();
    for (char c : std::string("2147483648")) {
      QKeyEvent key(QEvent::KeyPress, Qt::Key_0 + (c - '0'), Qt::NoModifier, QString(QChar(c)));
      QApplication::sendEvent(dialog.PortEdit, &key);
    }
    EXPECT_EQ(dialog.PortEdit->text().toStdString(), "214748364");
    dialog.accept();
  });
  std::string server, user, password;
  std::int32_t port = 8080;
  EXPECT_TRUE(dialog.Ask(server, port, user, password));
  EXPECT_EQ(port, 214748364);
}

// The proxy dialog stands centred on the screen, frame included, wherever
// the window it belongs to is.
TEST_F(FetchoraWindow, ProxyDialogIsCentredOnTheScreen) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget owner;
  owner.setGeometry(area.left() + 20, area.top() + 40, 200, 150);
  owner.show();
  QApplication::processEvents();
  TfGetProxySettings dialog(&owner);
  QPoint centre;
  QTimer::singleShot(0, &dialog, [&] {
    centre = dialog.frameGeometry().center();
    dialog.reject();
  });
  std::string server, user, password;
  std::int32_t port = 0;
  EXPECT_FALSE(dialog.Ask(server, port, user, password));
  EXPECT_LE(std::abs(centre.x() - area.center().x()), 1) << centre.x() << " " << area.center().x();
  EXPECT_LE(std::abs(centre.y() - area.center().y()), 1) << centre.y() << " " << area.center().y();
}


}  // namespace WindowTestFile
