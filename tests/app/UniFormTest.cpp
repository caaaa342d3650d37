/*
 * Checks how a TfUniForm window keeps its place in the registry, takes its texts from the language
 * files and runs as a modal window. The constructor of a form reads its stored geometry and the
 * destructor writes it, so the geometry tests put each form in a scope of its own and look at the
 * registry in between. The translation tests set the global Translator up before their form exists
 * and take it down after the form has gone. The modal tests queue their handlers with zero timers
 * before ShowModal, because the call does not return until the window's run is over.
 */
#include "frame/widgets/UniForm.h"
#include "frame/FormGeometry.h"
#include "frame/MessageBoxes.h"
#include "frame/Translator.h"
#include "frame/widgets/GradBtn.h"
#include "platform/ProgramFile.h"
#include "platform/RegistryStore.h"

#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <string>
#include <utility>
#include <vector>
#include <gtest/gtest.h>
#include "tests/app/ProcessState.h"

namespace UniFormTestFile {


// Where a form named fGeoTest keeps its geometry while no template is set; a template name would
// replace the _NoTemplate part.
const std::string kKey = "Software\\Zorq Brevik\\Programm\\Telvano\\_NoTemplate\\fGeoTest";

platform::RegistryStore Reg() { return platform::RegistryStore::CurrentUser(); }

// The area to which the relative values refer; expected numbers are computed from it, so the tests
// do not depend on the screen size.
QRect WorkArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }


TEST(FormGeometry, KeysAndRelativeCoordinates) {
  EXPECT_EQ(UniFormKey("Telvano", "", false, "fMain"), "Software\\Zorq Brevik\\Programm\\Telvano\\_NoTemplate\\fMain");
  EXPECT_EQ(UniFormKey("Telvano", "Race", false, "fMain"), "Software\\Zorq Brevik\\Programm\\Telvano\\_T_Race\\fMain");
  // With the third argument true the template is ignored and the form shares one place across
  // templates.
  EXPECT_EQ(UniFormKey("Telvano", "Race", true, "fMain"), "Software\\Zorq Brevik\\Programm\\Telvano\\_NoTemplate\\fMain");
  // Relative values are fractions of the work area on a fixed scale: 400 of 800 is one half and
  // gives 409600, so the full width is 819200. On a screen 1600 wide the same number leads back to
  // 800.
  EXPECT_EQ(ToRelative(400, 0, 800, kReferenceWidth), 409600);
  EXPECT_EQ(FromRelative(409600, 0, 1600, kReferenceWidth), 800) << "keeps the proportional place";
  EXPECT_EQ(ToRelative(50, 0, 0, kReferenceWidth), 0) << "no division by a zero work area";
  std::vector<TScreenRect> monitors = {{0, 0, 800, 600}};
  // The rectangles give left, top, right and bottom. One that starts at 5000 lies wholly beyond
  // the 800 wide monitor; one that ends at 24 still shows a strip of 24 pixels, which is enough.
  // Vertically, a top edge at 597 of 600 leaves 3 pixels and counts as not visible.
  EXPECT_FALSE(HorizontallyVisible({5000, 10, 5300, 200}, monitors));
  EXPECT_TRUE(HorizontallyVisible({-280, 10, 24, 200}, monitors));
  EXPECT_FALSE(VerticallyVisible({10, 597, 300, 700}, monitors));
}

TEST(UniForm, GeometryRoundTripAndMaximisedRestore) {
  testsupport::TempHome home;
  {
    TfUniForm f("TfGeoTest", "fGeoTest");
    f.setGeometry(40, 50, 300, 200);
    f.show();
  }  // destroyed: geometry saved
  EXPECT_EQ(Reg().ReadInteger(kKey, "frmVersion"), 2);
  EXPECT_EQ(Reg().ReadInteger(kKey, "frmWidth"), 300);
  EXPECT_EQ(Reg().ReadInteger(kKey, "frmVisible"), 1);
  {
    TfUniForm f("TfGeoTest", "fGeoTest");
    // Checked before show(): the constructor has already restored the bounds.
    EXPECT_EQ(f.width(), 300);
    EXPECT_EQ(f.height(), 200);
    EXPECT_EQ(f.geometry().x(), 40);
    f.show();
    f.showMaximized();
    // Lets the change of window state arrive before the destructor saves it.
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(Reg().ReadInteger(kKey, "frmWindowState"), 2);
  EXPECT_EQ(Reg().ReadInteger(kKey, "frmWidth"), 300) << "the normal bounds are stored, not the maximised ones";
  TfUniForm f("TfGeoTest", "fGeoTest");
  f.show();
  // The maximised state may arrive only with later events, so the test waits for it instead of
  // checking right after show().
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return f.isMaximized(); }));
  // While the window is maximised, the Orig members hold the normal bounds, which the next save
  // needs.
  EXPECT_EQ(f.OrigWidth, 300);
  EXPECT_EQ(f.OrigLeft, 40);
}

TEST(UniForm, OffScreenPositionIsClampedAndVersionOneIsUpgraded) {
  testsupport::TempHome home;
  auto reg = Reg();
  // No frmVersion is written, so the form takes these for values of the first version, which are
  // plain pixels without relative ones.
  reg.WriteInteger(kKey, "frmLeft", 5000);  // a monitor that no longer exists
  reg.WriteInteger(kKey, "frmTop", 20);
  reg.WriteInteger(kKey, "frmWidth", 250);
  reg.WriteInteger(kKey, "frmHeight", 150);
  TfUniForm f("TfGeoTest", "fGeoTest");
  // Only the left edge is out of reach and moves to 0; top and size stay as stored.
  EXPECT_EQ(f.geometry().x(), 0);
  EXPECT_EQ(f.geometry().y(), 20);
  EXPECT_EQ(f.width(), 250);
  // Rewritten at once in the current form.
  EXPECT_EQ(reg.ReadInteger(kKey, "frmVersion"), 2);
  // The form is still alive here, so this value comes from the constructor and not from the save
  // on destruction.
  EXPECT_EQ(reg.ReadInteger(kKey, "frmWidthRel"), ToRelative(250, 0, WorkArea().width(), kReferenceWidth));
}

TEST(UniForm, RelativeValuesWinAndTemplatesKeepTheirOwnKeys) {
  apptest::ProcessStateGuard restore;
  testsupport::TempHome home;
  auto reg = Reg();
  const QRect area = WorkArea();
  reg.WriteInteger(kKey, "frmVersion", 2);
  // Contradicts the relative value on purpose: a form placed at 1 would show that the pixels had
  // won.
  reg.WriteInteger(kKey, "frmLeft", 1);
  reg.WriteInteger(kKey, "frmLeftRel", 409600);  // half the width
  reg.WriteInteger(kKey, "frmTop", 0);
  // On the scale of 819200 for the full width, 204800 is a quarter. There is no frmWidth beside
  // it, so the width can come from nowhere else.
  reg.WriteInteger(kKey, "frmWidthRel", 204800);  // a quarter
  reg.WriteInteger(kKey, "frmHeight", 100);
  {
    TfUniForm f("TfGeoTest", "fGeoTest");
    EXPECT_EQ(f.geometry().x(), area.width() / 2);
    EXPECT_EQ(f.width(), area.width() / 4);
  }
  // The template name is global and becomes part of the key, so the next form finds nothing stored
  // and falls back to its default geometry.
  Geometries[0].geoName = "Race";
  {
    TfUniForm f("TfGeoTest", "fGeoTest");
    EXPECT_TRUE(f.UseDefaultGeometry) << "no geometry under the template yet";
    EXPECT_NE(f.GetUserKey().find("\\_T_Race\\fGeoTest"), std::string::npos);
  }
  // Cleared only after the form is gone, so its destructor still ran under the template; the check
  // below depends on that.
  Geometries[0].geoName.clear();
  // Never placed under the template: no place is kept there.
  EXPECT_FALSE(reg.ValueExists("Software\\Zorq Brevik\\Programm\\Telvano\\_T_Race\\fGeoTest", "frmWidth"));
}

// The translator over a program folder of the test's own that holds these
// language files (file name, text); EndTranslator takes it away again.
void StartTranslator(const testsupport::TempHome& home, const std::vector<std::pair<std::string, std::string>>& files) {
  // The program path and the files are in place before the translator is created. The global
  // pointer is overwritten, so no other translator may exist at this point, and each call needs
  // its EndTranslator.
  platform::SetExecutablePathForTesting(home.Path("prog/telvano"));
  testsupport::WriteFile(home.Path("prog/Mivo.ini"), "");
  for (const auto& [name, text] : files) testsupport::WriteFile(home.Path("prog/LANDIR/" + name), text);
  Translator = new TTranslator("Telvano");
}

// Called once the test's form has been destroyed, so that no form outlives the translator that set
// its texts.
void EndTranslator() {
  delete Translator;
  Translator = nullptr;
  platform::SetExecutablePathForTesting("");
}

TEST(UniForm, TranslateFormByTags) {
  apptest::ProcessStateGuard restore;
  testsupport::TempHome home;
  // An entry reads number=caption*hint, and the number is matched with the Tag property of a
  // component. In a caption, | separates several texts. Number 1 stands in both sections to show
  // that the form's own section goes before [Common].
  StartTranslator(home, {{"TelvanoENG.LAN", "[Common]\r\n1=Common*Tip\r\n"
                                            "[fTranslated]\r\n1=&Start*Starts it\r\n2=Mode|Serial|TCP*Pick\r\n"
                                            "3=~keep*List hint\r\n4=Window title\r\n5=*\r\n6=Options\r\n"}});
  {
    TfUniForm form("TfTranslated", "fTranslated");
    // The form carries a tag as well; its caption becomes the window title.
    form.setProperty("Tag", 4);
    auto* central = new QWidget(&form);
    form.setCentralWidget(central);
    auto* button = new QPushButton("designed", central);
    button->setProperty("Tag", 1);
    auto* untagged = new QLabel("keep me", central);
    auto* group = new QGroupBox(central);
    group->setProperty("Tag", 2);
    // Turns the group box into a radio group: the first part of "Mode|Serial|TCP" is the title,
    // the others go to the radio buttons in the order of their creation.
    group->setProperty("RadioGroup", true);
    auto* r1 = new QRadioButton(group);
    auto* r2 = new QRadioButton(group);
    auto* combo = new QComboBox(central);
    combo->addItems({"a", "b"});
    combo->setCurrentIndex(1);
    combo->setProperty("Tag", 3);
    auto* empty = new QLabel("x", central);
    empty->setProperty("Tag", 5);
    auto* box = new QGroupBox("x", central);
    box->setProperty("Tag", 6);
    Translator->TranslateForm(&form);
    EXPECT_EQ(form.windowTitle(), "Window title");
    EXPECT_EQ(button->text(), "&Start");
    // The tag number is appended to the hint, here 1.
    EXPECT_EQ(button->toolTip(), "Starts it 1");
    EXPECT_EQ(untagged->text(), "keep me");
    EXPECT_EQ(group->title(), "Mode");
    EXPECT_EQ(r1->text(), "Serial");
    EXPECT_EQ(r2->text(), "TCP");
    EXPECT_EQ(combo->count(), 2) << "a caption beginning with ~ keeps the items";
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(combo->toolTip(), "List hint 3");
    EXPECT_EQ(empty->text(), " ") << "an empty caption is one blank";
    // A plain group box gets a blank on each side of its title, whereas the radio group above does
    // not.
    EXPECT_EQ(box->title(), " Options ");
  }
  EndTranslator();
}

// A language whose file has no entry for a component shows the program's
// own texts of it again, of every kind a translation sets; switching back
// translates it again.
TEST(UniForm, ALanguageWithoutEntriesShowsTheProgramsOwnTexts) {
  apptest::ProcessStateGuard restore;
  testsupport::TempHome home;
  // Each number from 1 to 12 belongs to one kind of component. The German file does have a section
  // for the form, but its single entry 99 fits no tag, so every component lacks a translation
  // there.
  StartTranslator(home, {{"TelvanoENG.LAN", "[fOwnTexts]\r\n1=Title\r\n2=B*Bh\r\n3=R|r1|r2*Rh\r\n4=~c*Ch\r\n"
                                            "5=L*Lh\r\n6=G*Gh\r\n7=h1|h2\r\n8=Tab*Th\r\n9=s1|s2\r\n"
                                            "10=Grad*Gbh\r\n11=Act*Ah\r\n12=x|y*Xh\r\n"},
                         {"TelvanoDEU.LAN", "[fOwnTexts]\r\n99=unused\r\n"}});
  {
    TfUniForm form("TfOwnTexts", "fOwnTexts");
    form.setWindowTitle("own title");
    form.setProperty("Tag", 1);
    auto* central = new QWidget(&form);
    form.setCentralWidget(central);
    // Sets the tag and returns the pointer with its own type, so a component can be created and
    // tagged in one expression.
    auto tagged = [](auto* w, int tag) {
      w->setProperty("Tag", tag);
      return w;
    };
    auto* button = tagged(new QPushButton("own button", central), 2);
    button->setToolTip("own tip");
    auto* radios = tagged(new QGroupBox("own radios", central), 3);
    radios->setProperty("RadioGroup", true);
    auto* r1 = new QRadioButton("own r1", radios);
    auto* r2 = new QRadioButton("own r2", radios);
    auto* keptList = tagged(new QComboBox(central), 4);
    keptList->addItems({"k1", "k2"});
    auto* label = tagged(new QLabel("own label", central), 5);
    auto* box = tagged(new QGroupBox("own box", central), 6);
    auto* table = tagged(new QTableWidget(1, 2, central), 7);
    table->setHorizontalHeaderLabels({"own h1", "own h2"});
    auto* tabs = new QTabWidget(central);
    // The tag sits on the page, although the text it leads to is shown by the tab widget.
    auto* page = tagged(new QWidget, 8);
    tabs->addTab(page, "own tab");
    auto* status = tagged(new QStatusBar(central), 9);
    auto* s1 = new QLabel("own s1", status);
    auto* s2 = new QLabel("own s2", status);
    auto* grad = tagged(new TGradBtn(central), 10);
    grad->SetCaption("own &grad");
    auto* action = tagged(new QAction("own action", &form), 11);
    auto* list = tagged(new QComboBox(central), 12);
    list->addItems({"own 1", "own 2", "own 3"});
    list->setCurrentIndex(1);
    // Collects the visible texts in a fixed order, to which the english list below must keep. An
    // action is read through its status tip, since its hint goes there and not to the tool tip.
    auto shown = [&] {
      std::vector<std::string> t;
      for (const QString& q :
           {form.windowTitle(), button->text(), button->toolTip(), radios->title(), r1->text(), r2->text(),
            keptList->itemText(0), keptList->toolTip(), label->text(), label->toolTip(), box->title(),
            box->toolTip(), table->horizontalHeaderItem(0)->text(), table->horizontalHeaderItem(1)->text(),
            tabs->tabText(0), page->toolTip(), s1->text(), s2->text(), QString::fromStdString(grad->Caption()),
            grad->toolTip(), action->text(), action->statusTip(), list->itemText(0), list->toolTip()})
        t.push_back(q.toStdString());
      // Adds the length and the selection of the list: the translation cuts three items to two,
      // and going back must restore the third without losing the selected index 1.
      t.push_back(std::to_string(list->count()) + " items, at " + std::to_string(list->currentIndex()));
      return t;
    };
    // Taken before the first translation, as this is the state the German pass has to bring back.
    const std::vector<std::string> own = shown();
    const std::vector<std::string> english = {
        "Title", "B", "Bh 2", "R", "r1", "r2", "k1", "Ch 4", "L", "Lh 5", " G ", "Gh 6", "h1", "h2", "Tab",
        "Th 8", "s1", "s2", "Grad", "Gbh 10", "Act", "Ah 11", "x", "Xh 12", "2 items, at 1"};
    Translator->TranslateForm(&form);
    EXPECT_EQ(shown(), english);
    ASSERT_TRUE(Translator->SetNewLanguage("Deutsch"));
    Translator->TranslateForm(&form);
    EXPECT_EQ(shown(), own);
    // The second change to English shows that restoring the own texts has not cut the components
    // off from later translations.
    ASSERT_TRUE(Translator->SetNewLanguage("Englisch"));
    Translator->TranslateForm(&form);
    EXPECT_EQ(shown(), english);
  }
  EndTranslator();
}

TEST(UniForm, AGeometrySaveRewritesTheRegistryOnce) {
  testsupport::TempHome home;
  TfUniForm f("TfGeoTest", "fGeoTest");
  f.setGeometry(40, 50, 300, 200);
  // The counter runs on for the whole process, so only the difference tells about this save. The
  // eleven values checked below must cost a single rewrite together.
  const auto before = platform::RegistryStore::RewriteCount();
  f.SaveGeometry();
  EXPECT_EQ(platform::RegistryStore::RewriteCount() - before, 1u);
  // Every value of the geometry is there all the same.
  for (const char* name : {"frmLeft", "frmTop", "frmWidth", "frmHeight", "frmLeftRel", "frmTopRel", "frmWidthRel",
                           "frmHeightRel", "frmWindowState", "frmTimeStamp", "frmVersion"})
    EXPECT_TRUE(Reg().ValueExists(kKey, name)) << name;
  EXPECT_EQ(Reg().ReadInteger(kKey, "frmWidth"), 300);
  EXPECT_EQ(Reg().ReadInteger(kKey, "frmWindowState"), 0);
}

// A modal run ends with what the window's handler set before closing it;
// closing without a result (the close box) is a cancel.
TEST(UniFormModal, AWindowClosedInItsLoopReturnsItsResult) {
  testsupport::TempHome home;
  struct Row {
    const char* what;
    int set;  // -1: closed without setting a result
    int expected;
  };
  const Row rows[] = {
      {"OK", mrOk, mrOk},
      {"close box", -1, mrCancel},
      {"Cancel", mrCancel, mrCancel},
      {"Abort", mrAbort, mrAbort},
      {"Yes", mrYes, mrYes},
  };
  // One window serves all rows, so a result left by the run before would show: the close box row
  // follows OK and must still give mrCancel.
  TfUniForm f("TfModalTest", "fModalTest");
  for (const Row& r : rows) {
    bool modalWhileOpen = false, visibleWhileOpen = false;
    // Queued before ShowModal and run by its loop, so the two flags record the window as it is
    // during the run.
    QTimer::singleShot(0, &f, [&] {
      modalWhileOpen = f.windowModality() == Qt::ApplicationModal;
      visibleWhileOpen = f.isVisible();
      if (r.set >= 0) f.ModalResult = r.set;
      f.close();
    });
    EXPECT_EQ(f.ShowModal(), r.expected) << r.what;
    EXPECT_EQ(f.ModalResult, r.expected) << r.what;
    EXPECT_TRUE(modalWhileOpen) << r.what;
    EXPECT_TRUE(visibleWhileOpen) << r.what;
    EXPECT_FALSE(f.isVisible()) << r.what << ": hidden after its run";
  }
}

TEST(UniFormModal, AWindowDeletedByAHandlerInItsLoopEndsTheRunAsCancelled) {
  testsupport::TempHome home;
  QPointer<TfUniForm> f = new TfUniForm("TfModalTest", "fModalTest");
  // The timer hangs on qApp and not on the window, because its handler deletes the window.
  QTimer::singleShot(0, qApp, [&] {
    f->ModalResult = mrOk;  // set, but the window goes before its loop ends
    delete f.data();
  });
  // Fires only when the run hangs on without its window.
  bool hung = false;
  // Without it a run that never ends would block the whole test program. After 20 seconds it
  // leaves the event loop, and hung turns the case into a plain failure.
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    hung = true;
    QCoreApplication::exit();
  });
  watchdog.start(20000);
  // The window is gone when the call returns, and mrOk was lost with it, so the result cannot be
  // read from the object; a vanished window counts as cancelled.
  EXPECT_EQ(f->ShowModal(), mrCancel);
  EXPECT_TRUE(f.isNull());
  EXPECT_FALSE(hung) << "the run went on after its window was deleted";
}

// A handler of one modal window runs another: ending the inner run leaves
// the outer one running; the outer window may even go while the inner loop runs.
TEST(UniFormModal, ANestedRunEndsOnlyItsOwnLoop) {
  testsupport::TempHome home;
  for (const bool outerDeleted : {false, true}) {
    QPointer<TfUniForm> outer = new TfUniForm("TfModalOuter", "fModalOuter");
    TfUniForm inner("TfModalInner", "fModalInner");
    int innerResult = -1;
    bool outerStillOpen = false;
    // Runs in the outer loop, queues the handler that closes the inner window and then enters the
    // inner loop, where that handler fires. The lines after inner.ShowModal() run only when the
    // inner loop has ended.
    QTimer::singleShot(0, qApp, [&] {
      QTimer::singleShot(0, qApp, [&] {
        // Deletes the outer window while its own ShowModal is still waiting further up the stack.
        if (outerDeleted) delete outer.data();
        inner.ModalResult = mrOk;
        inner.close();
      });
      innerResult = inner.ShowModal();
      // The pointer is tested first, as it is null when the outer window was deleted.
      outerStillOpen = outer && outer->isVisible();
      // Ends the outer run only from a later handler: had the inner run
      // ended the outer loop too, the outer run would already be over.
      if (outer) QTimer::singleShot(0, outer, [&] {
        outer->ModalResult = mrRetry;
        outer->close();
      });
    });
    const int outerResult = outer->ShowModal();
    EXPECT_EQ(innerResult, mrOk) << outerDeleted;
    EXPECT_EQ(outerStillOpen, !outerDeleted);
    // A surviving outer window returns the mrRetry set by the last handler; a deleted one has no
    // handler left to set it and ends as cancelled.
    EXPECT_EQ(outerResult, outerDeleted ? mrCancel : mrRetry);
    EXPECT_EQ(outer.isNull(), outerDeleted);
    // Frees the window of the first pass; after the second the pointer is null and this does
    // nothing.
    delete outer.data();
  }
}

}  // namespace UniFormTestFile
