// Translation of whole forms: each component that carries a tag (the
// widget property "Tag") gets its caption, hint and list items from the
// language file, by its kind.
#include "frame/widgets/GradBtn.h"
#include "frame/widgets/WidgetServices.h"
#include "frame/Translator.h"
#include "platform/Cp1252.h"
#include "settings/TextHelpers.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVariant>
#include <QToolButton>

#include <functional>
#include <vector>

namespace {

// A missing property converts to 0, so 0 stands for "no tag" and Entry leaves such a component
// alone.
int TagOf(const QObject* o) { return o->property("Tag").toInt(); }

// Splits at each "|" and keeps empty pieces: "A||B" gives "A", "" and "B". An empty caption gives
// one empty part, so parts[0] always exists.
std::vector<std::string> Parts(const std::string& caption) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    std::size_t bar = caption.find('|', from);
    parts.push_back(caption.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
    if (bar == std::string::npos) return parts;
    from = bar + 1;
  }
}

// Strips blanks only, not tabs; a text of nothing but blanks comes back empty.
std::string Trimmed(const std::string& s) {
  auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The texts a translation sets on a component, by its kind in the order
// Translate tells the kinds apart: each as one slot that `slot` receives
// with a getter and a setter of its value.
using TextGetter = std::function<QVariant()>;
using TextSetter = std::function<void(const QVariant&)>;
// KeepOwnTexts saves the values by position and ShowOwnTexts writes them back by position, so the
// order of the slots must be the same on each call. A text that Translate sets needs a slot here
// too, and the kinds must be tested in the same order, or the old language's text would remain.
void TextSlots(QObject* o, QWidget* form, const std::function<void(TextGetter, TextSetter)>& slot) {
  auto tip = [&slot](QWidget* w) {
    slot([w] { return QVariant(w->toolTip()); }, [w](const QVariant& v) { w->setToolTip(v.toString()); });
  };
  if (auto* a = qobject_cast<QAction*>(o)) {
    slot([a] { return QVariant(a->text()); }, [a](const QVariant& v) { a->setText(v.toString()); });
    slot([a] { return QVariant(a->statusTip()); }, [a](const QVariant& v) { a->setStatusTip(v.toString()); });
    slot([a] { return QVariant(a->toolTip()); }, [a](const QVariant& v) { a->setToolTip(v.toString()); });
    return;
  }
  auto* w = qobject_cast<QWidget*>(o);
  if (!w) return;
  if (w == form) {
    slot([w] { return QVariant(w->windowTitle()); }, [w](const QVariant& v) { w->setWindowTitle(v.toString()); });
  } else if (auto* g = dynamic_cast<TGradBtn*>(w)) {
    // The caption is kept as raw bytes because SetCaption expects 8-bit text; a QString on the way
    // would read those bytes as UTF-8 and spoil characters such as umlauts.
    slot([g] { return QVariant(QByteArray::fromStdString(g->Caption())); },
         [g](const QVariant& v) { g->SetCaption(v.toByteArray().toStdString()); });
    tip(w);
  } else if (auto* group = qobject_cast<QGroupBox*>(w); group && group->property("RadioGroup").toBool()) {
    slot([group] { return QVariant(group->title()); }, [group](const QVariant& v) { group->setTitle(v.toString()); });
    for (QObject* c : group->children())
      if (auto* r = qobject_cast<QRadioButton*>(c))
        slot([r] { return QVariant(r->text()); }, [r](const QVariant& v) { r->setText(v.toString()); });
    tip(w);
  } else if (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w) || qobject_cast<QRadioButton*>(w) ||
             qobject_cast<QCheckBox*>(w)) {
    auto* b = static_cast<QAbstractButton*>(w);
    slot([b] { return QVariant(b->text()); }, [b](const QVariant& v) { b->setText(v.toString()); });
    tip(w);
  } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
    slot([g] { return QVariant(g->title()); }, [g](const QVariant& v) { g->setTitle(v.toString()); });
    tip(w);
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    slot([l] { return QVariant(l->text()); }, [l](const QVariant& v) { l->setText(v.toString()); });
    tip(w);
  } else if (auto* table = qobject_cast<QTableWidget*>(w)) {
    slot(
        [table] {
          // All headings travel in one slot. A column without a header item adds an empty string,
          // so the later headings keep their column numbers.
          QStringList headings;
          for (int i = 0; i < table->columnCount(); ++i)
            headings << (table->horizontalHeaderItem(i) ? table->horizontalHeaderItem(i)->text() : QString());
          return QVariant(headings);
        },
        [table](const QVariant& v) { table->setHorizontalHeaderLabels(v.toStringList()); });
  } else if (auto* status = qobject_cast<QStatusBar*>(w)) {
    for (QObject* c : status->children())
      if (auto* panel = qobject_cast<QLabel*>(c))
        slot([panel] { return QVariant(panel->text()); }, [panel](const QVariant& v) { panel->setText(v.toString()); });
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    slot(
        [combo] {
          QStringList items;
          for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
          return QVariant(items);
        },
        [combo](const QVariant& v) {
          // clear() loses the selection, so the index is taken first and set again after the
          // refill. Slots connected to currentIndexChanged can hear the steps in between.
          const int index = combo->currentIndex();
          combo->clear();
          combo->addItems(v.toStringList());
          combo->setCurrentIndex(index);
        });
    tip(w);
  } else if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr)) {
    // A tab page sits in the tab widget's inner stack, so the QTabWidget is the page's
    // grandparent. This test comes after the other kinds: a page that is itself a group box or
    // label is treated as that.
    slot([tabs, w] { return QVariant(tabs->tabText(tabs->indexOf(w))); },
         [tabs, w](const QVariant& v) {
           if (const int i = tabs->indexOf(w); i >= 0) tabs->setTabText(i, v.toString());
         });
    tip(w);
  } else {
    tip(w);
  }
}

// What a component showed before its first translation is kept on it, so
// that a language whose file has no entry for it shows the program's own
// texts again instead of those of the language before.
const char* const kOwnTexts = "OwnTexts";

void KeepOwnTexts(QObject* o, QWidget* form) {
  // Only the first call stores anything. Later the component may already show a translation, which
  // must not replace the program's texts.
  if (o->property(kOwnTexts).isValid()) return;
  QVariantList texts;
  TextSlots(o, form, [&texts](const TextGetter& get, const TextSetter&) { texts << get(); });
  o->setProperty(kOwnTexts, texts);
}

void ShowOwnTexts(QObject* o, QWidget* form) {
  const QVariant kept = o->property(kOwnTexts);
  // Nothing kept means that no entry was ever applied here, so there is nothing to put back.
  if (!kept.isValid()) return;
  const QVariantList texts = kept.toList();
  qsizetype i = 0;
  TextSlots(o, form, [&](const TextGetter&, const TextSetter& set) {
    // The bound matters when a group or status bar has gained children since the texts were kept;
    // the extra ones keep what they show.
    if (i < texts.size()) set(texts[i++]);
  });
}

// Translates one form in one pass: Run walks the object tree, Entry looks up each tag in the
// form's section, and Translate or TranslateAction writes the texts.
class FormTranslator {
 public:
  FormTranslator(const TTranslator& t, QWidget* form) : t_(t), form_(form) {
    // The section is the class name without its leading T: "TMainForm" looks in "MainForm". A
    // "FormClass" property overrides the class name, which helps when a form is a plain QDialog
    // and its meta-object could not tell it from others.
    std::string name = form->metaObject()->className();
    const std::string objectClass = form->property("FormClass").toString().toStdString();
    if (!objectClass.empty()) name = objectClass;
    if (!name.empty() && (name[0] == 'T' || name[0] == 't')) name.erase(0, 1);
    section_ = name;
  }

  // The form goes straight to Translate, since Walk would turn back at it as a window of its own.
  // It comes last, after its children.
  void Run() {
    for (QObject* child : form_->children()) Walk(child);
    Translate(form_);
  }

 private:
  // Every item of a menu belongs to the form, those of its sub-menus too.
  void TranslateItems(const QList<QAction*>& actions, int depth = 0) {
    // Stops the recursion should a menu lead back to itself; levels 0 to 16 are translated.
    if (depth > 16) return;
    for (QAction* a : actions) {
      TranslateAction(a);
      if (QMenu* sub = a->menu()) TranslateItems(sub->actions(), depth + 1);
    }
  }

  // A window owned by the form (a dialog made with the form as parent) is
  // a form of its own, translated with its own section.
  static bool IsOwnForm(const QObject* o) {
    const auto* w = qobject_cast<const QWidget*>(o);
    if (!w || !w->isWindow()) return false;
    // isWindow() is also true for menus, which are popups. The type test lets those through to
    // Walk and holds back only real windows, dialogs and sheets.
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet;
  }

  void Walk(QObject* o) {
    if (IsOwnForm(o)) return;
    // A menu bar's items are reached through its actions, not its children, so the sub-menus found
    // on the way have their actions translated but not the QMenu widgets themselves.
    if (auto* bar = qobject_cast<QMenuBar*>(o)) {
      TranslateItems(bar->actions());
    } else if (auto* menu = qobject_cast<QMenu*>(o)) {
      TranslateItems(menu->actions());
      Translate(menu);
    } else {
      // Children go before their parent, so the parts of a radio group's or status bar's caption
      // are written last and win over entries the buttons or panels have by their own tags. An
      // action may be met both here and in a menu; the second pass sets the same texts again.
      for (QObject* child : o->children()) Walk(child);
      if (auto* a = qobject_cast<QAction*>(o)) TranslateAction(a);
      else if (auto* w = qobject_cast<QWidget*>(o)) Translate(w);
    }
  }

  // The entry of the component's tag; without one the component shows
  // its own texts.
  bool Entry(QObject* o, TTranslationEntry& e) {
    const int tag = TagOf(o);
    if (tag == 0) return false;
    std::string entry;
    if (!t_.FormEntry(section_, tag, entry)) {
      ShowOwnTexts(o, form_);
      return false;
    }
    // Must run before the caller writes a new text, which is why it happens here and not in
    // Translate.
    KeepOwnTexts(o, form_);
    e = SplitTranslationEntry(entry, tag);
    return true;
  }

  void TranslateAction(QAction* a) {
    TTranslationEntry e;
    if (!Entry(a, e)) return;
    a->setText(WidgetText(e.Caption));
    a->setStatusTip(WidgetText(e.Hint));
    a->setToolTip(WidgetText(e.Hint));
  }

  // The order of the tests decides the kind: the form itself first, and a group box marked
  // "RadioGroup" before the plain group box, which would otherwise catch it.
  void Translate(QWidget* w) {
    TTranslationEntry e;
    if (!Entry(w, e)) return;
    const QString caption = WidgetText(e.Caption);
    const QString hint = WidgetText(e.Hint);
    const auto parts = Parts(e.Caption);
    if (w == form_) {
      w->setWindowTitle(caption);
    } else if (auto* g = dynamic_cast<TGradBtn*>(w)) {
      // Gets the entry's own bytes, not WidgetText, because SetCaption does the conversion.
      g->SetCaption(e.Caption);
      g->setToolTip(hint);
    } else if (auto* group = qobject_cast<QGroupBox*>(w); group && group->property("RadioGroup").toBool()) {
      group->setTitle(WidgetText(parts[0]));
      std::vector<QRadioButton*> items;
      for (QObject* c : group->children()) {
        if (auto* r = qobject_cast<QRadioButton*>(c)) items.push_back(r);
      }
      // Without "|" the whole caption is also the one item.
      const std::size_t first = parts.size() > 1 ? 1 : 0;
      // "Size|Small|Large" titles the group "Size" and names its first two buttons "Small" and
      // "Large". Surplus parts are dropped, and surplus buttons keep their text.
      for (std::size_t i = first, k = 0; i < parts.size() && k < items.size(); ++i, ++k)
        items[k]->setText(WidgetText(parts[i]));
      group->setToolTip(hint);
    } else if (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w) || qobject_cast<QRadioButton*>(w) ||
               qobject_cast<QCheckBox*>(w)) {
      static_cast<QAbstractButton*>(w)->setText(caption);
      w->setToolTip(hint);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      const std::string t = Trimmed(e.Caption);
      // One blank is put on each side of the title, whatever the entry had; an empty caption gives
      // no title instead of two blanks.
      g->setTitle(t.empty() ? QString() : WidgetText(" " + t + " "));
      g->setToolTip(hint);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
      l->setText(caption);
      l->setToolTip(hint);
    } else if (auto* table = qobject_cast<QTableWidget*>(w)) {
      QStringList headings;
      for (const auto& p : parts) headings << WidgetText(p);
      table->setHorizontalHeaderLabels(headings);
    } else if (auto* status = qobject_cast<QStatusBar*>(w)) {
      // Counts labels only, so other children of the status bar use up no part. Panels beyond the
      // last part stay as they are.
      std::size_t n = 0;
      for (QObject* c : status->children()) {
        if (auto* panel = qobject_cast<QLabel*>(c); panel && n < parts.size()) panel->setText(WidgetText(parts[n++]));
      }
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      const int index = combo->currentIndex();
      // A caption starting with "~" leaves the list alone and sets just the hint, for a box whose
      // items are not to come from the language file.
      if (e.Caption.empty() || e.Caption[0] != '~') {
        combo->clear();
        for (const auto& p : parts) combo->addItem(WidgetText(p));
      }
      combo->setToolTip(hint);
      combo->setCurrentIndex(index);
    } else if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr)) {
      const int i = tabs->indexOf(w);
      if (i >= 0) tabs->setTabText(i, caption);
      w->setToolTip(hint);
    } else {
      w->setToolTip(hint);
    }
  }

  // Held by reference: the translator must outlive this object, which TranslateForm ensures by
  // using it as a temporary.
  const TTranslator& t_;
  QWidget* form_;
  std::string section_;
};

}  // namespace

void TTranslator::TranslateForm(QWidget* aForm) {
  if (!aForm || !HasLanguageFile()) return;
  FormTranslator(*this, aForm).Run();
}
