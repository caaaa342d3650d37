// The help pages the logger page's windows open, each through the help
// forwarder and the suite's help library (the stand-in in the program
// folder shows the topic it was asked for).
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextBrowser>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "editors/logger/ReSearch.h"
#include "editors/logger/ReSearchForm.h"
#include "frame/LanguageNames.h"

namespace HelpContextsTestFile {

// The topic the help library shows; empty when it showed none.
std::string ShownTopic() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* viewer = qobject_cast<QTextBrowser*>(w); viewer && viewer->windowTitle() == "Help")
      return viewer->toPlainText().toStdString();
  return {};
}

void ClearShownTopic() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* viewer = qobject_cast<QTextBrowser*>(w); viewer && viewer->windowTitle() == "Help") viewer->clear();
}

void Press(QWidget* w, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

// Each window's help action against the page the help library was asked
// for; the number of actions that opened another page (or none).
int WrongHelpPages() {
  CurrentLanguageIndex = 1;
  TReSearch boxes;
  auto search = std::make_unique<TFReSearch>(boxes);
  const struct Row {
    const char* window;
    const char* action;
    std::function<void()> act;
    int helpContext;
  } rows[] = {
      {"Nothing found", "Help [F1] button", [&] { search->BtnHelp->click(); }, 202100},
      {"Nothing found", "Enter", [&] { Press(search.get(), Qt::Key_Enter); }, 202100},
      {"Nothing found", "F1", [&] { Press(search.get(), Qt::Key_F1); }, 202100},
  };
  int wrong = 0;
  for (const Row& r : rows) {
    ClearShownTopic();
    r.act();
    const std::string want = "Help topic " + std::to_string(r.helpContext) + " (language 1)";
    if (ShownTopic() != want) {
      std::fprintf(stderr, "%s, %s: '%s' instead of '%s'\n", r.window, r.action, ShownTopic().c_str(), want.c_str());
      ++wrong;
    }
  }
  // Help is no answer: the dialog stays open.
  if (search->result() != 0 || search->Outcome != TReSearch::TResult::Cancel) ++wrong;
  std::fflush(stderr);
  return wrong;
}

// Runs in a fresh process: the help library, once loaded, stays for the
// process and keeps its window.
TEST(HelpContexts, EachWindowOpensItsHelpPage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(WrongHelpPages() == 0 ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace HelpContextsTestFile
