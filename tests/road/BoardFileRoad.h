#pragma once
// A software dashboard as a user opens a board file: the file written to
// the "SoftDash" folder of the user data folder, a new board opened from
// the main window's menu and the file loaded through its File menu by its
// name, then saved back; and what two versions of a board file differ in.
#include <gtest/gtest.h>

#include <QWidget>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>

#include "frame/Translator.h"
#include "live/forms/InstrumentBoard.h"
#include "tests/road/ProgramDialogs.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace road {

inline std::string FileText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lines of `text` that `other` lacks (for the message of a failure).
inline std::string LinesLost(const std::string& text, const std::string& other) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
    if (other.find(line) == std::string::npos) out += "\n  " + line;
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return out;
}

// What a board saved before and after some steps hold.
struct BoardKept {
  std::string Before;
  std::string After;
};

// `text` as the board file `name` of the board folder, loaded into a new
// board of the logger `loggerNode` (with `count` instruments), saved,
// `steps` done on the board, saved again; the board closed.
inline BoardKept OnLoadedBoard(testsupport::ProgramWindow& program, const std::string& loggerNode,
                               const std::string& name, const std::string& text, std::size_t count,
                               const std::function<void(TfInstrumentBoard&)>& steps) {
  BoardKept kept;
  EXPECT_TRUE(Translator);
  if (!Translator) return kept;
  const std::string folder = Translator->UserDataPath() + "SoftDash";
  std::filesystem::create_directories(folder);
  const std::string file = folder + "/" + name;
  std::ofstream(file, std::ios::binary) << text;
  ClickItem(program.Main().LoggerTree(), program.Item(loggerNode));
  Settle();
  program.Ui().ExpectShownPrompt(program.ProgramUi(), platform::PromptKind::OpenFile);
  WhenShown board(Named("fInstrumentBoard"), [&](QWidget* w) {
    auto* b = static_cast<TfInstrumentBoard*>(w);
    SeenDialog loaded;
    {
      WhenShown dialog(AFileDialog(), TypeFileName(loaded, QString::fromStdString(name)));
      ClickMenuBar(w, {"&File", "&Load"});
      EXPECT_TRUE(dialog.Done());
    }
    Settle();
    if (b->Instruments().size() != count) {
      ADD_FAILURE() << "the board holds " << b->Instruments().size() << " instruments";
      w->close();
      return;
    }
    ClickMenuBar(w, {"&File", "&Save"});
    kept.Before = FileText(file);
    steps(*b);
    ClickMenuBar(w, {"&File", "&Save"});
    kept.After = FileText(file);
    w->close();
  });
  ClickMenuBar(&program.Main(), {"&View", "Software-Dashboard", "Create &New"});
  EXPECT_TRUE(board.Wait(15000));
  return kept;
}

// The board as loaded holds each of `lines` (the numbers as the file gave
// them), and the steps left it the same, byte for byte.
inline void ExpectBoardKept(const BoardKept& kept, std::initializer_list<const char*> lines) {
  for (const char* line : lines)
    EXPECT_NE(kept.Before.find(line), std::string::npos) << line << " not in\n" << kept.Before;
  EXPECT_TRUE(kept.After == kept.Before) << "OK on the untouched dialogs changed the board file; lines lost:"
                                         << LinesLost(kept.Before, kept.After)
                                         << "\nlines new:" << LinesLost(kept.After, kept.Before);
}

}  // namespace road
