// The program's title as its windows show it: "Telvano", written so, in
// the about box, in the main window's caption and for the windows that have
// no caption of their own (the message window of the automatic download
// takes the application's title, as the window system does for any window
// without a caption), whatever the letter case of the program file.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include "comm/MessageNotModal.h"
#include "editors/channel/MsgNotModalForm.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace ProgramTitleTestFile {

using testsupport::SimLink;

TEST(ProgramTitle, TheAboutBoxAndTheMessageWindowSayTelvano) {
  testsupport::ProgramWindowOptions options;
  options.Link = SimLink::None;
  testsupport::ProgramWindow program(options);
  TfMarvekMain& main = program.Main();
  // The program file is "telvano", in lower case.
  ASSERT_EQ(platform::ExecutablePath().substr(platform::ExecutablePath().rfind('/') + 1), "telvano");
  EXPECT_TRUE(main.windowTitle().startsWith("Telvano ")) << main.windowTitle().toStdString();
  EXPECT_EQ(QCoreApplication::applicationName().toStdString(), "Telvano") << "the caption of windows without one";

  QString aboutTitle;
  road::WhenShown about([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                        [&](QWidget* w) {
                          aboutTitle = w->windowTitle();
                          w->close();
                        });
  road::ClickMenuBar(&main, {"&Help", "&About"});
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return about.Done(); }));
  EXPECT_EQ(aboutTitle.toStdString(), "About Telvano");

  ShowAppMessageNotModal(&main, "Downloading", false);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([] { return MsgNotModalWindow() && MsgNotModalWindow()->isVisible(); }));
  EXPECT_EQ(MsgNotModalWindow()->windowTitle().toStdString(), "Telvano");
  EXPECT_EQ(MessageNotModalCaption(), "Telvano");
  EnableMessageNotModalOk();
  road::ClickButton(MsgNotModalWindow()->btnOk);
  EXPECT_TRUE(testsupport::ProcessEventsUntil([] { return !MsgNotModalWindow(); }));
  EXPECT_EQ(program.Unexpected(), "");
}

}  // namespace ProgramTitleTestFile
