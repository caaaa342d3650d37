/*
 * Connects Qt's drag and drop to DropFiles. One event filter sits on the main window and on the
 * viewport of the logger tree; it accepts drags that carry local files and, on the drop, finds the
 * tree node under the pointer. It then fills the hooks with calls into the main window's commands
 * and hands over names, node and hooks.
 */
#include "app/FileDrop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTreeWidget>
#include <QUrl>

#include "app/DroppedFiles.h"
#include "app/MainCommands.h"
#include "app/MarvekMain.h"
#include "settings/SettingsServices.h"

namespace {

std::vector<std::string> LocalFiles(const QMimeData* Data) {
  std::vector<std::string> names;
  if (!Data || !Data->hasUrls()) return names;
  for (const QUrl& url : Data->urls())
    if (url.isLocalFile()) names.push_back(url.toLocalFile().toStdString());
  return names;
}

class TFileDropFilter : public QObject {
 public:
  // The main window becomes the QObject parent and deletes the filter, so main_ stays valid for as
  // long as events arrive.
  explicit TFileDropFilter(TfMarvekMain& Main) : QObject(&Main), main_(Main) {}

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    switch (Event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // Qt derives the enter and move events from QDropEvent, so this one cast serves both.
        // Returning false leaves a drag without local files to the widget's own handling.
        auto* e = static_cast<QDropEvent*>(Event);
        if (LocalFiles(e->mimeData()).empty()) return false;
        e->acceptProposedAction();
        return true;
      }
      case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(Event);
        const std::vector<std::string> names = LocalFiles(e->mimeData());
        if (names.empty()) return false;
        e->acceptProposedAction();
        TTreeNode* node = nullptr;
        QTreeWidget* tree = main_.LoggerTree();
        // The position is relative to the watched widget, so only a drop on the viewport can be
        // looked up with itemAt. A drop elsewhere on the window keeps node null, and DropTable
        // then ignores a table file.
        if (tree && Watched == tree->viewport())
          if (QTreeWidgetItem* item = tree->itemAt(e->position().toPoint()))
            node = reinterpret_cast<TTreeNode*>(item->data(0, Qt::UserRole).value<quintptr>());
        TfMarvekMain* m = &main_;
        TDropHooks hooks;
        hooks.OpenSettingFile = [m](const std::string& f) { return m->Commands().Files.OpenSettingFile(f, false); };
        hooks.DecompressFolder = [m](const std::string& f) {
          if (m->Commands().Targets.DecompressFolder) m->Commands().Targets.DecompressFolder(f);
        };
        hooks.DecompressFile = [m](const std::string& f) {
          if (m->Commands().Targets.DecompressFile) m->Commands().Targets.DecompressFile(f);
        };
        hooks.PostChanged = [](std::int64_t arg) { SettingsServices().PostMainWindowMessage(kMsgEvent, 1000, arg); };
        DropFiles(main_.Start(), names, node, hooks);
        return true;
      }
      default:
        return false;
    }
  }

 private:
  TfMarvekMain& main_;
};

}  // namespace

void InstallFileDrop(TfMarvekMain& Main) {
  auto* filter = new TFileDropFilter(Main);
  Main.setAcceptDrops(true);
  Main.installEventFilter(filter);
  if (QTreeWidget* tree = Main.LoggerTree()) {
    // An item view receives its drag and drop events on the viewport, hence the filter there and
    // not on the tree widget.
    tree->viewport()->setAcceptDrops(true);
    tree->viewport()->installEventFilter(filter);
  }
}
