// Moving through the wizard's pages with "&Next >" and "< &Back" for every kind of start file.
#include <QtTest>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "kiro_wizard.h"
#include "scripted_services.h"

namespace {

// Drives the wizard as a user would and checks which page, buttons and fields result. A test gives
// a ScriptedServices the answers, if any, for the file dialogs, passes it to CKiroWizard with a
// command line and a folder, clicks buttons found by object name and compares what it sees. The
// page table turns a string of clicks into a list of page states written by StateOf. The services
// are created before the wizard in each test, so they outlive it. The place of a name in this
// array is the page number that CurrentPage returns.
const char* const kPageNames[5] = {"PageWelcome", "PageOne", "PageTwo", "PageThree", "PageLast"};

// Puts the program's name in front, because the start file is taken from the second word of the
// command line. The tables then list only what follows it.
QStringList WithProgram(const QStringList& words) {
  return QStringList{QStringLiteral("kirowizard")} + words;
}

}  // namespace

// StateOf stands outside the private slots because Qt Test would run a slot as a test. Each test
// builds a new wizard, so no page, file type or answer carries over from one row to the next.
class NavigationTest : public QObject {
  Q_OBJECT

  // The page shown and the buttons' state, e.g. "4 back finish(off) nocolour"; page 3 tells whether the
  // action group is shown, the last page whether the viewport colour row is.
  static QString StateOf(CKiroWizard& wizard) {
    const int page = wizard.CurrentPage();
    for (int i = 0; i < 5; ++i) {
      const QWidget* widget = wizard.findChild<QWidget*>(QLatin1String(kPageNames[i]));
      // isVisible() is true only if the parents are shown too, so the wizard must be shown before
      // its state is read. A mismatch returns a text that no row expects, and the failed
      // comparison then names the page.
      if (widget->isVisible() != (i == page))
        return QStringLiteral("page %1 visible=%2").arg(i).arg(widget->isVisible());
    }
    // The step label of the current page lies on top of the other four.
    const QWidget* header = wizard.findChild<QWidget*>(QStringLiteral("header"));
    QString topStep;
    // Qt keeps child widgets in stacking order with the topmost last, and raising one moves it to
    // the end. Each match overwrites the one before, so the name left over is that of the label on
    // top.
    for (const QObject* child : header->children()) {
      if (child->objectName().startsWith(QLatin1String("stepLabel"))) topStep = child->objectName();
    }
    // Labels count from 1 and pages from 0: page 0 needs stepLabel1 on top.
    if (topStep != QStringLiteral("stepLabel%1").arg(page + 1)) return QStringLiteral("top step label ") + topStep;

    const auto* back = wizard.findChild<QPushButton*>(QStringLiteral("backButton"));
    const auto* next = wizard.findChild<QPushButton*>(QStringLiteral("nextButton"));
    QString state = QString::number(page) + (back->isEnabled() ? QStringLiteral(" back") : QStringLiteral(" -"));
    if (next->text() == QStringLiteral("&Finish")) {
      state += QStringLiteral(" finish");
    } else if (next->text() == QStringLiteral("&Next >")) {
      state += QStringLiteral(" next");
    } else {
      state += QStringLiteral(" text=") + next->text();
    }
    if (!next->isEnabled()) state += QStringLiteral("(off)");
    if (page == 3) {
      const bool shown = wizard.findChild<QGroupBox*>(QStringLiteral("actionGroup"))->isVisible();
      state += shown ? QStringLiteral(" actions") : QStringLiteral(" noactions");
    }
    if (page == 4) {
      const bool label = wizard.findChild<QLabel*>(QStringLiteral("viewportColorLabel"))->isVisible();
      const bool swatch = wizard.findChild<QWidget*>(QStringLiteral("viewportColor"))->isVisible();
      const bool button = wizard.findChild<QWidget*>(QStringLiteral("viewportColorButton"))->isVisible();
      // The label, the swatch and the button form one row and must be shown or hidden together. A
      // split row gets a text that no table row expects, so the comparison fails.
      if (label != swatch || label != button) return state + QStringLiteral(" colour row split");
      state += label ? QStringLiteral(" colour") : QStringLiteral(" nocolour");
    }
    return state;
  }

 private slots:
  void PagesFollowTheFileType_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("fileAnswers");  // answers of the page-1 file dialog
    QTest::addColumn<QString>("steps");            // N: "&Next >", B: "< &Back", F: page 1's "..."
    QTest::addColumn<QStringList>("states");       // at start, then after each step

    // The first N leaves page 0. The second finds no file name and no scripted answer, so the
    // wizard stays on page 1, and B returns to page 0.
    QTest::newRow("alone, file dialog cancelled")
        << QStringList{} << QStringList{} << "NNB" << QStringList{"0 - next", "1 back next", "1 back next", "0 - next"};
    // The second N opens the file dialog, and the scene it returns leads from page 1 straight to
    // page 4. After B, the last N needs no further answer because the file name is now filled in.
    QTest::newRow("alone, scene chosen on the way")
        << QStringList{} << QStringList{"/data/world.scn"} << "NNBN"
        << QStringList{"0 - next", "1 back next", "4 back finish(off) nocolour", "1 back next",
                       "4 back finish(off) nocolour"};
    // A start file makes the wizard open on page 1. The fourth N clicks the disabled "&Finish", so
    // the state of page 4 appears twice before the four steps back, the last of which reaches page
    // 0.
    QTest::newRow("mesh") << QStringList{"/data/robot.msh"} << QStringList{} << "NNNNBBBB"
                          << QStringList{"1 back next",
                                         "2 back next",
                                         "3 back next noactions",
                                         "4 back finish(off) colour",
                                         "4 back finish(off) colour",
                                         "3 back next noactions",
                                         "2 back next",
                                         "1 back next",
                                         "0 - next"};
    QTest::newRow("skinned mesh") << QStringList{"/data/robot.skn"} << QStringList{} << "NNNB"
                                  << QStringList{"1 back next", "2 back next", "3 back next actions",
                                                 "4 back finish(off) colour", "3 back next actions"};
    QTest::newRow("upper-case skinned mesh") << QStringList{"/data/ROBOT.SKN"} << QStringList{} << "NN"
                                             << QStringList{"1 back next", "2 back next", "3 back next actions"};
    QTest::newRow("quoted scene") << QStringList{"\"/data/my world.scn\""} << QStringList{} << "NBN"
                                  << QStringList{"1 back next", "4 back finish(off) nocolour", "1 back next",
                                                 "4 back finish(off) nocolour"};
    QTest::newRow("other ending, published like a mesh")
        << QStringList{"/data/robot.txt"} << QStringList{} << "NNN"
        << QStringList{"1 back next", "2 back next", "3 back next noactions", "4 back finish(off) colour"};
    QTest::newRow("mesh chosen again as a scene")
        << QStringList{"/data/robot.msh"} << QStringList{"/data/world.scn"} << "FN"
        << QStringList{"1 back next", "1 back next", "4 back finish(off) nocolour"};
    // The way to page 4 is not fixed by the first file: after N and B the new choice on page 1
    // changes the type, and the next two N go through page 2 to page 3 with its actions.
    QTest::newRow("scene chosen again as a skinned mesh")
        << QStringList{"/data/world.scn"} << QStringList{"/data/robot.skn"} << "NBFNN"
        << QStringList{"1 back next", "4 back finish(off) nocolour", "1 back next", "1 back next",
                       "2 back next", "3 back next actions"};
    // An unknown ending leaves the type as it was. The start file made it a scene, so readme.txt
    // still skips pages 2 and 3; without that start file it would be treated like a mesh.
    QTest::newRow("other ending chosen keeps the type")
        << QStringList{"/data/world.scn"} << QStringList{"/data/readme.txt"} << "FN"
        << QStringList{"1 back next", "1 back next", "4 back finish(off) nocolour"};
    QTest::newRow("further words ignored") << QStringList{"/data/robot.skn", "/data/world.scn"} << QStringList{} << "NN"
                                           << QStringList{"1 back next", "2 back next", "3 back next actions"};
  }
  void PagesFollowTheFileType() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, fileAnswers);
    QFETCH(QString, steps);
    QFETCH(QStringList, states);
    ScriptedServices services;
    services.fileAnswers = fileAnswers;
    // No row picks a destination, so "&Finish" stays disabled and nothing is exported. A folder
    // that need not exist is enough here.
    CKiroWizard wizard(WizardStartup{WithProgram(arguments), QStringLiteral("/nonexistent"), &services});
    wizard.show();
    auto* back = wizard.findChild<QPushButton*>(QStringLiteral("backButton"));
    auto* next = wizard.findChild<QPushButton*>(QStringLiteral("nextButton"));
    auto* file = wizard.findChild<QPushButton*>(QStringLiteral("pageOneFileButton"));
    QStringList seen{StateOf(wizard)};
    for (QChar step : steps) {
      // Any letter other than N and B counts as F, so a mistyped step would open the file dialog.
      QPushButton* button = step == QLatin1Char('N') ? next : step == QLatin1Char('B') ? back : file;
      button->click();  // a disabled button ignores the click, as it ignores the user
      seen << StateOf(wizard);
    }
    // Comparing the whole lists lets the failure message give the index of the first state that
    // differs: index 0 is the start, index n the state after step n.
    QCOMPARE(seen, states);
    QVERIFY(wizard.isVisible());
  }

  void StartFileFillsBothFileFields() {
    ScriptedServices services;
    CKiroWizard wizard(WizardStartup{WithProgram({"\"/data/my world.scn\""}), QString(), &services});
    QCOMPARE(wizard.findChild<QLineEdit*>(QStringLiteral("pageOneFileName"))->text(),
             QStringLiteral("/data/my world.scn"));
    QCOMPARE(wizard.findChild<QLineEdit*>(QStringLiteral("lastFileName"))->text(),
             QStringLiteral("/data/my world.scn"));
    // The file name on the last page is for reading only; it follows the field of page 1.
    // isEnabled() does not depend on visibility, so this holds although the wizard is never shown
    // here.
    QVERIFY(!wizard.findChild<QLineEdit*>(QStringLiteral("lastFileName"))->isEnabled());
    QCOMPARE(wizard.FileType(), 2);
  }

  void EmptyFileNameOpensTheFileDialog() {
    ScriptedServices services;
    // One answer per request, in order: the empty string stands for a cancelled dialog, the second
    // is a chosen file. The click that leaves page 0 uses up neither.
    services.fileAnswers = QStringList{QString(), QStringLiteral("/data/robot.skn")};
    CKiroWizard wizard(WizardStartup{WithProgram({}), QString(), &services});
    auto* next = wizard.findChild<QPushButton*>(QStringLiteral("nextButton"));
    next->click();
    QCOMPARE(wizard.CurrentPage(), 1);
    next->click();  // cancelled: stays
    QCOMPARE(wizard.CurrentPage(), 1);
    QCOMPARE(services.fileRequests.size(), 1);
    // The reference is used only up to the next click, since that click adds a second request to
    // the list and may move its elements.
    const FileRequest& request = services.fileRequests.first();
    QCOMPARE(request.caption, QStringLiteral("Select a 3D file"));
    QCOMPARE(request.filter, QStringLiteral("3D files (*.msh *.skn *.scn)"));
    QCOMPARE(request.startAt, QString());
    QVERIFY(!request.directoryOnly);
    next->click();  // chosen: moves on
    QCOMPARE(wizard.CurrentPage(), 2);
    QCOMPARE(wizard.FileType(), 1);
    // A file chosen in the dialog reaches the last page's field as well, just as a start file
    // does.
    QCOMPARE(wizard.findChild<QLineEdit*>(QStringLiteral("lastFileName"))->text(), QStringLiteral("/data/robot.skn"));
    QCOMPARE(services.fileRequests.size(), 2);
  }

  void FileDialogStartsAtTheFileField() {
    ScriptedServices services;
    CKiroWizard wizard(WizardStartup{WithProgram({"/data/robot.msh"}), QString(), &services});
    wizard.findChild<QPushButton*>(QStringLiteral("pageOneFileButton"))->click();
    QCOMPARE(services.fileRequests.size(), 1);
    QCOMPARE(services.fileRequests.first().startAt, QStringLiteral("/data/robot.msh"));
    // With no scripted answer the dialog counts as cancelled, and the name already in the field
    // must stay.
    QCOMPARE(wizard.findChild<QLineEdit*>(QStringLiteral("pageOneFileName"))->text(),
             QStringLiteral("/data/robot.msh"));
  }

  void FinishFollowsTheDestinationButtonOnly() {
    ScriptedServices services;
    services.fileAnswers = QStringList{QStringLiteral("/tmp/out"), QString()};
    CKiroWizard wizard(WizardStartup{WithProgram({"/data/world.scn"}), QString(), &services});
    wizard.show();
    auto* next = wizard.findChild<QPushButton*>(QStringLiteral("nextButton"));
    auto* destination = wizard.findChild<QLineEdit*>(QStringLiteral("lastDestination"));
    auto* pick = wizard.findChild<QPushButton*>(QStringLiteral("lastDestinationButton"));
    next->click();
    QCOMPARE(wizard.CurrentPage(), 4);
    QVERIFY(!next->isEnabled());
    destination->setText(QStringLiteral("/typed"));  // typing alone changes nothing
    QVERIFY(!next->isEnabled());
    pick->click();
    const FileRequest& request = services.fileRequests.first();
    QCOMPARE(request.caption, QStringLiteral("Select destination directory"));
    // The dialog starts from the text in the field, so typing does have this effect although it
    // leaves "&Finish" disabled.
    QCOMPARE(request.startAt, QStringLiteral("/typed"));
    QVERIFY(request.directoryOnly);
    QCOMPARE(destination->text(), QStringLiteral("/tmp/out"));
    QVERIFY(next->isEnabled());
    destination->clear();  // cleared by hand: still enabled, as on arrival
    QVERIFY(next->isEnabled());
    pick->click();  // cancelled: unchanged
    QVERIFY(next->isEnabled());
    QCOMPARE(destination->text(), QString());
  }

  // Enter in a field acts as the forward button: "&Next >", or "&Finish" once it is enabled; never "&Cancel".
  void EnterMovesForward_data() {
    QTest::addColumn<QString>("field");     // the control that has the keyboard focus on its page
    QTest::addColumn<int>("page");          // where the wizard is when Enter is pressed
    QTest::addColumn<bool>("destination");  // a destination picked, so that "&Finish" is enabled
    QTest::addColumn<int>("pageAfter");     // -1: the dialog has closed
    QTest::newRow("file name on page 1") << "pageOneFileName" << 1 << false << 2;
    QTest::newRow("width spin box on page 1") << "pageOneWidth" << 1 << false << 2;
    QTest::newRow("check box on page 1") << "pageOneLoader" << 1 << false << 2;
    QTest::newRow("drop-down list on page 2") << "meshRenderMode" << 2 << false << 3;
    QTest::newRow("spin box on page 3") << "cameraFov" << 3 << false << 4;
    // The only row where the page stays the same, so the test presses both keys in turn and
    // neither may move or close the wizard.
    QTest::newRow("destination, Finish disabled") << "lastDestination" << 4 << false << 4;
    QTest::newRow("destination, Finish enabled") << "lastDestination" << 4 << true << -1;
  }
  void EnterMovesForward() {
    QFETCH(QString, field);
    QFETCH(int, page);
    QFETCH(bool, destination);
    QFETCH(int, pageAfter);
    // Declared before the wizard, so the folder is removed only after the wizard is gone.
    QTemporaryDir folder;  // holds the exported file, the wizard's viewer script and page and the destination
    QVERIFY(folder.isValid());
    const QDir root(folder.path());
    QVERIFY(root.mkdir("out"));
    // The files are empty; opening one for writing creates it, and it is closed when created goes
    // out of scope at the end of each pass.
    for (const char* file : {"robot.msh", "meshviewer.qvd", "play.html", "play.css", "play.js", "kiroplayer.js"}) {
      QFile created(root.filePath(file));
      QVERIFY(created.open(QIODevice::WriteOnly));
    }
    const QString out = root.filePath("out");
    ScriptedServices services;
    CKiroWizard wizard(WizardStartup{WithProgram({root.filePath("robot.msh")}), folder.path(), &services});
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    auto* next = wizard.findChild<QPushButton*>(QStringLiteral("nextButton"));
    while (wizard.CurrentPage() < page) next->click();
    // The answer is set only after the clicks that lead to page 4. They need none, because the
    // start file has already filled the file name.
    if (destination) {
      services.fileAnswers = QStringList{out};
      wizard.findChild<QPushButton*>(QStringLiteral("lastDestinationButton"))->click();
      wizard.findChild<QCheckBox*>(QStringLiteral("viewHtml"))->setChecked(false);
    }
    QWidget* widget = wizard.findChild<QWidget*>(field);
    QVERIFY(widget != nullptr);
    widget->setFocus();
    // setFocus() gives the keyboard focus only in an active window. Checking it here keeps a row
    // from passing with the focus somewhere else.
    QCOMPARE(QApplication::focusWidget(), widget);
    // Key_Return is the main key and Key_Enter the one on the keypad. Where the first press moves
    // on, a second would reach a control whose page is no longer shown.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
      if (key == Qt::Key_Enter && pageAfter != page) break;  // one press is enough to see it move
      QTest::keyClick(widget, Qt::Key(key));
    }
    if (pageAfter < 0) {
      QVERIFY(!wizard.isVisible());
      // A closed window alone could also mean "&Cancel". The parameter file, named robot.ini after
      // robot.msh, shows that the export ran.
      QVERIFY(QFile::exists(out + "/robot.ini"));
    } else {
      QVERIFY(wizard.isVisible());
      QCOMPARE(wizard.CurrentPage(), pageAfter);
    }
  }

  void CancelClosesWithoutWriting() {
    ScriptedServices services;
    CKiroWizard wizard(WizardStartup{WithProgram({"/data/robot.msh"}), QString(), &services});
    wizard.show();
    wizard.findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    QVERIFY(!wizard.isVisible());
    // 0 is QDialog::Rejected, the result of a cancelled dialog.
    QCOMPARE(wizard.result(), 0);
    QVERIFY(services.openedPages.isEmpty());
  }
};

// Creates the QApplication that widgets need before any of them is built.
QTEST_MAIN(NavigationTest)
#include "navigation_test.moc"
