/*
 * Builds a dashboard from a board file and writes one back. Loading parses the text into sections,
 * binding channels by name, then creates, completes, registers and places an instrument per
 * section before it deals with the transmit list, a parse error and the window. Saving goes the
 * other way, from the instruments' geometry and records to sections and text. The instrument array
 * connects the two: it keeps the type number that the widget is saved under.
 */
#include "live/forms/BoardLoading.h"

#include <QThread>
#include <QWidget>

#include "comm/BasicLogger.h"
#include "comm/LoggerDataSource.h"
#include "live/forms/Instruments.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252Case.h"
#include "platform/UiService.h"
#include "settings/Channels.h"

namespace {
// Only the channel's side is converted here, so the caller must pass a name already in upper case.
// With duplicate names the first channel wins.
T_Channel* ChannelByUpperName(TBasicLogger* logger, const std::string& upperName) {
  if (!logger || !logger->Setting.ChannelSetting) return nullptr;
  const T_Channels& channels = *logger->Setting.ChannelSetting;
  for (int i = 0; i < channels.Count(); ++i) {
    T_Channel* ch = channels.GetObject(i);
    if (platform::Cp1252UpperText(ch->Data.Name.Name.view()) == upperName) return ch;
  }
  return nullptr;
}

// The type's extra steps after the factory.
void CompleteFromSection(TAbGraphicControl& g, const TBoardSection& s) {
  // The casts are to references and throw std::bad_cast on a mismatch, so these type numbers must
  // agree with the classes NewInstrument creates.
  switch (s.InstrumentType) {
    case 15:
      CompleteMultiBar(dynamic_cast<TDDMultiHBar&>(g), s.Params);
      break;
    case 16: {
      auto& clock = dynamic_cast<TDDDigitalClock&>(g);
      clock.SetClockMode(TClockMode::cmClock);
      clock.SetEnabled(true);
      break;
    }
    case 17:
    case 19: {
      auto& grid = dynamic_cast<TValueGrid&>(g);
      for (std::size_t j = 0; j < s.ColWidths.size(); ++j) grid.SetColWidth(static_cast<int>(j), s.ColWidths[j]);
      break;
    }
    case 18: {
      auto& lap = dynamic_cast<TDDLapTimeInstrument&>(g);
      lap.Params = s.Params;
      lap.SetEnabled(true);
      break;
    }
    default:
      break;
  }
}
}  // namespace

void LoadBoardFile(QWidget* board, QWidget* panel, const std::string& fileName, TInstrumentArray& instruments,
                   TBasicLogger* logger, const TBoardRect& desktop) {
  std::string text;
  if (!platform::ReadWholeFile(fileName, text)) return;
  const TBoardFileContent content =
      ReadBoardFile(text, fileName, [logger](const std::string& upper) { return ChannelByUpperName(logger, upper); });
  for (const TBoardSection& s : content.Instruments) {
    // A section for which the factory returns null is skipped, and the following ones are still
    // loaded.
    TAbGraphicControl* g = NewInstrument(panel, s.Params, s.InstrumentType);
    if (!g) continue;
    CompleteFromSection(*g, s);
    // Appends without clearing, so instruments already in the array stay in front of the loaded
    // ones.
    instruments.push_back(TInstItem{g, s.InstrumentType});
    if (logger) {
      for (const TInstrumentenParameterOneChannel& e : s.Params.ParamArray) {
        // Entries not bound to a channel ask for nothing; a board without bound channels leaves
        // ActiveReading as it was.
        if (!e.Channel) continue;
        logger->ActiveReading = true;
        logger->AddChannelNrToTransmitList(static_cast<std::uint16_t>(e.Channel->Data.User.ChannelNr));
      }
    }
    g->setGeometry(s.Position.Left, s.Position.Top, s.Position.Width, s.Position.Height);
    g->setVisible(true);
  }
  // A file the board wrote ends with its window; only a file ending in an
  // instrument sends the list from here (the board sends it when it starts).
  if (content.LastSectionIsInstrument && logger && logger->LoggerDataSource()) {
    logger->LoggerDataSource()->SetTransmitList(logger->Setting, logger->TransmitList);
    // Blocks the calling thread for a tenth of a second after the list is sent.
    QThread::msleep(100);
  }
  // Shown after the earlier instruments are in place, and it does not stop the window from being
  // positioned below.
  if (!content.Error.empty()) platform::Ui().ShowMessage(content.Error, platform::MessageKind::Error);
  if (content.Window && board) {
    // A key the section lacks keeps the window's current value.
    const QRect now = board->geometry();
    const TBoardWindowKeys& k = content.WindowKeys;
    // If the section has only Left = 50 and the window is at 10, 20 with 800 x 600, the result is
    // 50, 20, 800 x 600, which is then clamped to the desktop.
    const TBoardRect stored{k.Left.value_or(now.left()), k.Top.value_or(now.top()), k.Width.value_or(now.width()),
                            k.Height.value_or(now.height())};
    const TBoardRect w = ClampBoardWindow(stored, desktop);
    board->setGeometry(w.Left, w.Top, w.Width, w.Height);
  }
}

bool SaveBoardFile(QWidget* board, const std::string& fileName, const TInstrumentArray& instruments,
                   std::string* error) {
  std::vector<TBoardSection> sections;
  for (const TInstItem& item : instruments) {
    if (!item.Instrument) continue;
    TBoardSection s;
    s.InstrumentType = item.InstrumentType;
    const QRect r = item.Instrument->geometry();
    s.Position = TBoardRect{r.left(), r.top(), r.width(), r.height()};
    // For other instruments the section keeps its initial column widths.
    if (auto* grid = dynamic_cast<TValueGrid*>(item.Instrument))
      for (std::size_t j = 0; j < s.ColWidths.size(); ++j) s.ColWidths[j] = grid->ColWidth(static_cast<int>(j));
    // An instrument without a record is still saved with type and position, but with default
    // parameters.
    if (TInstrumentRecord* rec = RecordOf(item.Instrument)) s.Params = rec->Params;
    sections.push_back(std::move(s));
  }
  // Without a board the window is written as 0, 0 with no width or height, which is what an empty
  // QRect reports.
  const QRect w = board ? board->geometry() : QRect();
  const std::string text =
      WriteBoardFile(sections, TBoardRect{w.left(), w.top(), w.width(), w.height()}, [](const T_Channel& ch) {
        return TBoardChannelRef{ch.Data.Name.Name.str(), ch.Data.User.ChannelNr};
      });
  // The text is complete before the file is touched, so building it cannot leave a half-written
  // board.
  return platform::WriteFileAtomic(fileName, text, error);
}
