// The dialog's controls: frame, texts and tooltips, actions, colour swatches, presets and pictures.
#include <QtTest>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>

#include "kiro_wizard.h"
#include "scripted_services.h"

namespace {

// The wizard takes its words as a program gets them, its own name first, so what a test adds
// starts at index 1: WithProgram({}) is a start with no file, and WithProgram({"/data/robot.msh"})
// makes a list of two.
QStringList WithProgram(const QStringList& words) {
  return QStringList{QStringLiteral("kirowizard")} + words;
}

// A swatch holds its colour in its palette's Window role, so it can be read without showing or
// painting the wizard. The name must be that of a QFrame in the dialog, because the search result
// is used unchecked.
QColor SwatchColor(const CKiroWizard& wizard, const QString& name) {
  return wizard.findChild<QFrame*>(name)->palette().color(QPalette::Window);
}

// One pixel stands for the whole picture, which holds for the single-colour pictures of these
// tests. A null pixmap gives 0, and since QColor::rgb() sets the alpha to 255, a missing picture
// never equals an expected colour, not even black.
QRgb FirstPixel(const QPixmap& pixmap) {
  return pixmap.isNull() ? 0u : pixmap.toImage().pixel(0, 0);
}

// PNG keeps pixels exactly, so the colour written here is the colour FirstPixel reads back from a
// label; a lossy format could shift it and break the comparisons.
void WriteSolidPicture(const QString& path, QColor color) {
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(color);
  // Here QVERIFY leaves this helper only: a failed save marks the running test as failed, but the
  // test itself goes on to its next line.
  QVERIFY(image.save(path, "PNG"));
}

// Answers every text with brackets around it and remembers the contexts it was asked for.
class BracketTranslator final : public QTranslator {
 public:
  // Filled from translate(), which is const in QTranslator, hence mutable.
  mutable QSet<QString> contexts;
  // The brackets enclose the source text as it was looked up, so "&Cancel" becomes "[&Cancel]",
  // and whatever the wizard adds after the lookup stands outside them. The disambiguation and the
  // plural number play no part.
  QString translate(const char* context, const char* sourceText, const char*, int) const override {
    contexts.insert(QString::fromLatin1(context));
    return QLatin1Char('[') + QString::fromUtf8(sourceText) + QLatin1Char(']');
  }
  // The base class judges this by loaded messages, of which there are none here; the texts are
  // made on demand, so the translator has to declare itself filled.
  bool isEmpty() const override { return false; }
};

}  // namespace

// The tests build a fresh wizard over ScriptedServices, whose prepared answers take the place of
// file and colour dialogs and the browser, and which records what it was asked. Controls are found
// by object name, so renaming one in the wizard means renaming it here. A slot ending in _data
// supplies the rows for the slot it is named after, which runs once per row.
class DialogTest : public QObject {
  Q_OBJECT

 private slots:
  void FrameHasItsFixedSizesAndTexts() {
    ScriptedServices services;
    // The services are declared before the wizard that holds their address, so they are destroyed
    // after it. Keep this order in new tests.
    CKiroWizard wizard(WizardStartup{WithProgram({}), QString(), &services});
    QCOMPARE(wizard.windowTitle(), QStringLiteral("Vendrel Exporter publish wizard"));
    QCOMPARE(wizard.size(), QSize(756, 435));
    QVERIFY(wizard.isModal());
    const Qt::WindowFlags flags = wizard.windowFlags();
    // The minimize and maximize hints are checked as absent as well, since a window can carry them
    // beside the title and the system menu.
    QVERIFY(flags.testFlag(Qt::WindowTitleHint) && flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint) && !flags.testFlag(Qt::WindowMaximizeButtonHint));
    const QStringList texts{"< &Back", "&Next >", "&Cancel"};
    const QStringList names{"backButton", "nextButton", "cancelButton"};
    for (int i = 0; i < 3; ++i) {
      const auto* button = wizard.findChild<QPushButton*>(names[i]);
      QCOMPARE(button->text(), texts[i]);
      QCOMPARE(button->size(), QSize(82, 26));
    }
    // The wizard is not shown here, so nothing has the keyboard yet; focusWidget() names the child
    // that would receive it once the window becomes active.
    QCOMPARE(wizard.focusWidget(), wizard.findChild<QWidget*>(QStringLiteral("nextButton")));
    // The five step labels share one rectangle. With the logo label starting at x = 378, the two
    // halves of 378 make up the window's width of 756.
    for (int i = 1; i <= 5; ++i) {
      QCOMPARE(wizard.findChild<QLabel*>(QStringLiteral("stepLabel%1").arg(i))->geometry(), QRect(0, 0, 378, 100));
    }
    QCOMPARE(wizard.findChild<QLabel*>(QStringLiteral("logoLabel"))->geometry(), QRect(378, 0, 378, 100));
    const auto* welcome = wizard.findChild<QLabel*>(QStringLiteral("welcomeText"));
    QCOMPARE(welcome->geometry(), QRect(35, 50, 720, 360));
    QVERIFY(welcome->wordWrap());
    QCOMPARE(welcome->font().pointSize(), 10);
    // Only the beginning and the end of the text are pinned, with their line breaks; the
    // paragraphs between may change without touching this test.
    QVERIFY(
        welcome->text().startsWith(QStringLiteral("This wizard is designed to help you exporting easily 3D "
                                                  "objects, 3D skins, 3D animations & bones to an HTML page.\n")));
    QVERIFY(
        welcome->text().endsWith(QStringLiteral("\n\nFollow the next steps to export your MSH, SCN, SKN files created "
                                                "with Kiro exporter for 3dsMAX.\n\nEnjoy")));
  }

  // Each rectangle is x, y, width, height, and geometry() counts from the parent widget's corner.
  // A control inside another widget therefore has small numbers that say nothing of its place in
  // the whole dialog.
  void ControlsSitWhereTheRowsSay_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("file name") << "pageOneFileName" << QRect(130, 20, 230, 20);
    QTest::newRow("file button") << "pageOneFileButton" << QRect(370, 20, 20, 20);
    QTest::newRow("height") << "pageOneHeight" << QRect(200, 50, 55, 20);
    QTest::newRow("preset list") << "pageOnePreset" << QRect(260, 50, 130, 20);
    QTest::newRow("loader swatch") << "pageOneLoaderColor" << QRect(310, 120, 50, 20);
    QTest::newRow("loader button") << "pageOneLoaderColorButton" << QRect(370, 120, 20, 20);
    QTest::newRow("full screen") << "pageOneFullScreen" << QRect(130, 210, 20, 20);
    QTest::newRow("mesh group") << "meshGroup" << QRect(20, 20, 350, 210);
    QTest::newRow("light group") << "lightGroup" << QRect(390, 20, 350, 210);
    QTest::newRow("pivot Z") << "meshPivotZ" << QRect(290, 170, 40, 20);
    QTest::newRow("light position X") << "lightPositionX" << QRect(150, 30, 40, 20);
    QTest::newRow("light button") << "lightColorButton" << QRect(190, 60, 20, 20);
    QTest::newRow("intensity") << "lightIntensity" << QRect(130, 170, 60, 20);
    QTest::newRow("camera group") << "cameraGroup" << QRect(20, 10, 350, 130);
    QTest::newRow("interaction group") << "interactionGroup" << QRect(20, 150, 350, 130);
    QTest::newRow("sequence group") << "sequenceGroup" << QRect(390, 10, 350, 130);
    QTest::newRow("action group") << "actionGroup" << QRect(390, 150, 350, 130);
    QTest::newRow("action list") << "actionList" << QRect(20, 30, 210, 80);
    QTest::newRow("add") << "actionAdd" << QRect(240, 30, 90, 20);
    QTest::newRow("remove") << "actionRemove" << QRect(240, 60, 90, 20);
    QTest::newRow("destination") << "lastDestination" << QRect(130, 50, 230, 20);
    QTest::newRow("viewport swatch") << "viewportColor" << QRect(130, 100, 50, 20);
    QTest::newRow("view html") << "viewHtml" << QRect(130, 130, 20, 20);
    QTest::newRow("panels group") << "panelsGroup" << QRect(440, 20, 230, 190);
    QTest::newRow("player") << "panelPlayer" << QRect(130, 150, 20, 20);
  }
  // The wizard is never shown here, so the positions must already be final when its constructor
  // returns.
  void ControlsSitWhereTheRowsSay() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    ScriptedServices services;
    CKiroWizard wizard(WizardStartup{WithProgram({}), QString(), &services});
    // The check for null comes before the use, so a renamed or dropped control fails its own row
    // by name instead of crashing the whole run.
    QWidget* control = wizard.findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->geometry(), geometry);
  }

  // The rows repeat the tooltips letter for letter, line breaks included. They pin the text only:
  // a default changed in the wizard's controls does not fail here, so the number in its tooltip
  // has to be changed along with it.
  void ToolTipsTellTheDefaults_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("file button") << "pageOneFileButton"
                                 << "Select a 3D file";
    QTest::newRow("width") << "pageOneWidth"
                           << "Default: 320";
    QTest::newRow("height") << "pageOneHeight"
                            << "Default: 240";
    QTest::newRow("preset") << "pageOnePreset"
                            << "Default: 320 x 240  (4:3)";
    QTest::newRow("frame rate") << "pageOneFrameRate"
                                << "Default: 40";
    QTest::newRow("loader") << "pageOneLoader"
                            << "Recommanded for big files (>100Kb)\nDefault: OFF";
    QTest::newRow("loader colour") << "pageOneLoaderColorButton"
                                   << "Pick up a color\nDefault: 96,96,96";
    QTest::newRow("z-buffer") << "pageOneZBuffer"
                              << "Default: OFF";
    QTest::newRow("super sample") << "pageOneSuperSample"
                                  << "Automatically desactived when using sequence or action\nDefault: OFF";
    QTest::newRow("full screen") << "pageOneFullScreen"
                                 << "Default: OFF";
    QTest::newRow("render mode") << "meshRenderMode"
                                 << "Default: Texture";
    QTest::newRow("shade mode") << "meshShadeMode"
                                << "Default: Gouraud";
    QTest::newRow("cull mode") << "meshCullMode"
                               << "Default: Front";
    QTest::newRow("mesh angle Y") << "meshAngleY"
                                  << "Default: 0";
    QTest::newRow("pivot X") << "meshPivotX"
                             << "Default: 0";
    QTest::newRow("light X") << "lightPositionX"
                             << "Default: 250";
    QTest::newRow("light Y") << "lightPositionY"
                             << "Default: 125";
    QTest::newRow("light Z") << "lightPositionZ"
                             << "Default: -500";
    QTest::newRow("light colour") << "lightColorButton"
                                  << "Pick up a color\nDefault: 255,255,255";
    QTest::newRow("near") << "lightNear"
                          << "Default: 400";
    QTest::newRow("far") << "lightFar"
                         << "Default: 900";
    QTest::newRow("intensity") << "lightIntensity"
                               << "Default: 10";
    QTest::newRow("camera Z") << "cameraPositionZ"
                              << "Default: -200";
    QTest::newRow("target X") << "cameraTargetX"
                              << "Default: 0";
    QTest::newRow("fov") << "cameraFov"
                         << "Default: 80";
    QTest::newRow("orbit") << "cameraOrbit"
                           << "Default: OFF";
    QTest::newRow("zoom") << "cameraZoom"
                          << "Default: OFF";
    QTest::newRow("pan") << "cameraPan"
                         << "Default: OFF";
    QTest::newRow("sequence") << "sequenceActivated"
                              << "Default: ON";
    QTest::newRow("speed") << "sequenceSpeed"
                           << "Default: 12";
    QTest::newRow("sequence X") << "sequenceAngleX"
                                << "Default: 720";
    QTest::newRow("sequence Z") << "sequenceAngleZ"
                                << "Default: 360";
    QTest::newRow("add") << "actionAdd"
                         << "Select an action file";
    QTest::newRow("remove") << "actionRemove"
                            << "Remove selected action from list";
    QTest::newRow("destination") << "lastDestinationButton"
                                 << "Select the destination directory";
    QTest::newRow("viewport colour") << "viewportColorButton"
                                     << "Pick up a color\nDefault: 128,128,128";
    QTest::newRow("view html") << "viewHtml"
                               << "View the scene when publish finished\nDefault: ON";
    QTest::newRow("window colour") << "panelWindowColorButton"
                                   << "Pick up a color\nDefault: 128,128,128";
    QTest::newRow("mesh panel") << "panelMesh"
                                << "Display the Mesh panel\nDefault: OFF";
    QTest::newRow("light panel") << "panelLight"
                                 << "Display the Light panel\nDefault: OFF";
    QTest::newRow("camera panel") << "panelCamera"
                                  << "Display the Camera panel\nDefault: OFF";
    QTest::newRow("player panel") << "panelPlayer"
                                  << "Display the Player panel\nDefault: OFF";
    // The last two rows expect an empty text: the file name line and the colour swatch carry no
    // tooltip, while the buttons that go with them do.
    QTest::newRow("file name has none") << "pageOneFileName"
                                        << "";
    QTest::newRow("swatch has none") << "viewportColor"
                                     << "";
  }
  void ToolTipsTellTheDefaults() {
    QFETCH(QString, name);
    QFETCH(QString, toolTip);
    ScriptedServices services;
    CKiroWizard wizard(WizardStartup{WithProgram({}), QString(), &services});
    QWidget* control = wizard.findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->toolTip(), toolTip);
  }

  void ToolTipsWakeUpAtOnce() {
    ScriptedServices services;
    CKiroWizard wizard(WizardStartup{WithProgram({}), QString(), &services});
    // The hint is asked of the application's style, after a wizard has been built, so a delay set
    // only on the dialog's own style would not satisfy this. Zero means that the tooltip does not
    // wait.
    QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 0);
  }

  void TextsGoThroughTheWizardsContext() {
    BracketTranslator translator;
    // Installed before the wizard is built: the texts are compared straight after construction, so
    // that is when they must be looked up.
    QCoreApplication::installTranslator(&translator);
    ScriptedServices services;
    {
      CKiroWizard wizard(WizardStartup{WithProgram({}), QString(), &services});
      QCOMPARE(wizard.windowTitle(), QStringLiteral("[Vendrel Exporter publish wizard]"));
      QCOMPARE(wizard.findChild<QPushButton*>(QStringLiteral("cancelButton"))->text(), QStringLiteral("[&Cancel]"));
      QCOMPARE(wizard.findChild<QComboBox*>(QStringLiteral("meshCullMode"))->itemText(1), QStringLiteral("[Back]"));
      // The number is outside the brackets, so only "Default: " is looked up and the value is
      // appended to the translation. One translation then serves all the tooltips composed this
      // way.
      QCOMPARE(wizard.findChild<QWidget*>(QStringLiteral("lightNear"))->toolTip(), QStringLiteral("[Default: ]400"));
      // The preset items are composed from numbers and stay untranslated.
      QCOMPARE(wizard.findChild<QComboBox*>(QStringLiteral("pageOnePreset"))->itemText(0),
               QStringLiteral("80 x 60  (4:3)"));
    }
    {
      // The problems publishing reports are the wizard's texts too.
      PublishSettings settings;
      // Both the destination and the source are wrong, to show that publishing collects its
      // problems and does not stop at the first.
      settings.destination = QStringLiteral("/nonexistent-kiro");
      settings.sourcePath = QStringLiteral("/nonexistent-kiro.msh");
      const PublishOutcome outcome = Publish(settings, BuiltInViewerSettings());
      QVERIFY(!outcome.written);
      // A heading, an empty line, then one line for each problem. The paths stand within the
      // brackets, so each sentence is translated whole with the path set into it. The destination
      // was given without a closing slash and is reported with one.
      QCOMPARE(
          PublishProblemsText(outcome),
          QStringLiteral("[Nothing was published:]\n\n[The destination folder /nonexistent-kiro/ does not exist.]\n"
                         "[/nonexistent-kiro.msh does not exist.]"));
    }
    {
      // So is the word that the page could not be opened.
      services.browserOpens = false;
      CKiroWizard wizard(WizardStartup{WithProgram({"/data/robot.msh"}), QString(), &services});
      wizard.show();
      auto* next = wizard.findChild<QPushButton*>(QStringLiteral("nextButton"));
      // Three clicks lead on through the pages; the click further down is the one that finishes
      // the wizard and tries to open the page.
      for (int i = 0; i < 3; ++i) next->click();
      // The answers may be set after the wizard is built, as they are read only when a button asks
      // for a file or folder.
      services.fileAnswers = QStringList{QStringLiteral("/nonexistent-kiro")};
      wizard.findChild<QPushButton*>(QStringLiteral("lastDestinationButton"))->click();
      // With the destination line emptied, nothing stands before the slash in the path of the
      // page, hence "/play.html" in the expected message.
      wizard.findChild<QLineEdit*>(QStringLiteral("lastDestination"))->clear();
      next->click();
      // The whole list is compared, so this also shows that no other error was reported on the
      // way.
      QCOMPARE(services.errors, QStringList{QStringLiteral("[The page /play.html could not be opened in a browser.]")});
    }
    // The other tests compare untranslated texts, so the translator must not stay installed. When
    // a failed check returns earlier, its destructor takes it out.
    QCoreApplication::removeTranslator(&translator);
    QVERIFY(translator.contexts.contains(QStringLiteral("CKiroWizard")));
    // Qt's own widgets may ask for their contexts; none of ours go elsewhere.
    for (const QString& context : translator.contexts)
      QVERIFY2(context == "CKiroWizard" || context.startsWith('Q'), qPrintable(context));
  }

  // A file name that looks like markup is shown as it is, in one box over the wizard.
  void ErrorMessageShowsNamesAsTheyAre() {
    // These services only serve to build the wizard. The box itself comes from
    // DesktopWizardServices below, called directly, since a scripted error would show no box.
    ScriptedServices scripted;
    CKiroWizard wizard(WizardStartup{WithProgram({}), QString(), &scripted});
    wizard.show();
    const QString text = QStringLiteral("Nothing was published:\n\n/m/<b>bold</b>.msh does not exist.");
    QString shownText;
    QString shownTitle;
    // Starts as AutoText, under which Qt would take the <b> in the file name for markup. The
    // comparison with PlainText can therefore pass only if the box was really read.
    Qt::TextFormat format = Qt::AutoText;
    // ShowError blocks until its box is closed, so the timer is set before the call and fires in
    // the box's own event loop. It copies what the box shows and then accepts it; without accept()
    // the test would wait forever.
    QTimer::singleShot(0, [&] {
      // The wizard is modal and shown too, so the active modal widget could be the wizard itself;
      // the cast gives null for anything but a message box.
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box != nullptr);
      shownText = box->text();
      shownTitle = box->windowTitle();
      format = box->textFormat();
      box->accept();
    });
    DesktopWizardServices desktop;
    desktop.ShowError(&wizard, text);
    QCOMPARE(shownText, text);
    QCOMPARE(shownTitle, QStringLiteral("Vendrel Exporter publish wizard"));
    QCOMPARE(format, Qt::PlainText);
  }

  void ActionsAreNamedAndRemoved() {
    ScriptedServices services;
    // One answer for each click, in order; the null string stands for a cancelled dialog.
    services.fileAnswers = QStringList{"/motions/Walk.ACT", "/other/run.action.act", QString(), "C:\\m\\Jump.act"};
    CKiroWizard wizard(WizardStartup{WithProgram({"/data/robot.skn"}), QString(), &services});
    auto* list = wizard.findChild<QListWidget*>(QStringLiteral("actionList"));
    auto* add = wizard.findChild<QPushButton*>(QStringLiteral("actionAdd"));
    auto* remove = wizard.findChild<QPushButton*>(QStringLiteral("actionRemove"));
    const auto names = [list] {
      QStringList texts;
      for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
      return texts;
    };
    for (int i = 0; i < 4; ++i) add->click();  // the third dialog is cancelled
    // The name is the path without its folders and without ".act" in any case, wherever that
    // occurs: "run.action.act" loses it twice, leaving "run" and "ion", so "runion". In the last
    // path the backslash separates folders just as a slash does.
    QCOMPARE(names(), (QStringList{"Walk", "runion", "Jump"}));
    // The full paths are kept beside the shown names and in the same order; the names alone could
    // not lead back to the files.
    QCOMPARE(wizard.ActionPaths(), (QStringList{"/motions/Walk.ACT", "/other/run.action.act", "C:\\m\\Jump.act"}));
    QCOMPARE(services.fileRequests.size(), 4);
    QCOMPARE(services.fileRequests[0].caption, QStringLiteral("Select an action file"));
    QCOMPARE(services.fileRequests[0].filter, QStringLiteral("Action files (*.act)"));
    QCOMPARE(services.fileRequests[0].startAt, QString());
    QCOMPARE(services.fileRequests[1].startAt, QStringLiteral("/motions/Walk.ACT"));
    // Each dialog starts at the file chosen last. The third was cancelled, and the fourth still
    // starts at the second's answer: a cancelled dialog does not clear the remembered path.
    QCOMPARE(services.fileRequests[3].startAt, QStringLiteral("/other/run.action.act"));

    list->setCurrentRow(-1);
    remove->click();  // no current item: nothing happens
    QCOMPARE(names().size(), 3);
    // Removing from the middle shows that name and path go together: row 1 takes "runion" out of
    // the list and the path at index 1 out of ActionPaths(). Were only one of them removed, later
    // rows would point at the wrong files.
    list->setCurrentRow(1);
    remove->click();
    QCOMPARE(names(), (QStringList{"Walk", "Jump"}));
    QCOMPARE(wizard.ActionPaths(), (QStringList{"/motions/Walk.ACT", "C:\\m\\Jump.act"}));
    list->setCurrentRow(0);
    remove->click();
    QCOMPARE(names(), QStringList{"Jump"});
    QCOMPARE(wizard.ActionPaths(), QStringList{"C:\\m\\Jump.act"});
  }

  void SwatchesKeepOrTakeTheChosenColour_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("swatch");
    // Viewport and panel window start with the same grey, so their initial colour alone cannot
    // tell whether a button is tied to the right swatch; the colours chosen in the test can.
    QTest::addColumn<QColor>("initial");
    QTest::newRow("loader") << "pageOneLoaderColorButton"
                            << "pageOneLoaderColor" << QColor(96, 96, 96);
    QTest::newRow("light") << "lightColorButton"
                           << "lightColor" << QColor(255, 255, 255);
    QTest::newRow("viewport") << "viewportColorButton"
                              << "viewportColor" << QColor(128, 128, 128);
    QTest::newRow("panel window") << "panelWindowColorButton"
                                  << "panelWindowColor" << QColor(128, 128, 128);
  }
  void SwatchesKeepOrTakeTheChosenColour() {
    QFETCH(QString, button);
    QFETCH(QString, swatch);
    QFETCH(QColor, initial);
    ScriptedServices services;
    // A default QColor is invalid, which is how a cancelled colour dialog answers; the valid
    // answers around it show that a choice still works after a cancel.
    services.colorAnswers = {QColor(10, 20, 30), QColor(), QColor(200, 0, 100)};
    CKiroWizard wizard(WizardStartup{WithProgram({}), QString(), &services});
    const QStringList others{"pageOneLoaderColor", "lightColor", "viewportColor", "panelWindowColor"};
    // All four swatches are noted before the first click, so the loop at the end can tell that a
    // button changed its own swatch and none of the others.
    QMap<QString, QColor> before;
    for (const QString& other : others) before[other] = SwatchColor(wizard, other);
    QCOMPARE(SwatchColor(wizard, swatch), initial);
    auto* pick = wizard.findChild<QPushButton*>(button);
    pick->click();
    QCOMPARE(SwatchColor(wizard, swatch), QColor(10, 20, 30));
    pick->click();  // cancelled: the previous colour stays
    QCOMPARE(SwatchColor(wizard, swatch), QColor(10, 20, 30));
    pick->click();
    QCOMPARE(SwatchColor(wizard, swatch), QColor(200, 0, 100));
    // The dialog is opened on the colour the swatch shows at that moment: the initial one, then
    // 10,20,30, and the same again because the cancelled second dialog changed nothing.
    QCOMPARE(services.colorRequests, (QList<QColor>{initial, QColor(10, 20, 30), QColor(10, 20, 30)}));
    for (const QString& other : others) {
      if (other != swatch) QCOMPARE(SwatchColor(wizard, other), before[other]);
    }
    QCOMPARE(wizard.findChild<QFrame*>(swatch)->frameShape(), QFrame::Box);
    QCOMPARE(wizard.findChild<QFrame*>(swatch)->frameShadow(), QFrame::Raised);
  }

  void ColourDialogOffersTheDefaults() {
    // The custom colours belong to the whole process, and wizards built by earlier tests have set
    // them already. Painting every slot red first ensures that the colours found below come from
    // the wizard built here.
    for (int slot = 0; slot < QColorDialog::customCount(); ++slot) QColorDialog::setCustomColor(slot, Qt::red);
    ScriptedServices services;
    CKiroWizard wizard(WizardStartup{WithProgram({}), QString(), &services});
    QCOMPARE(QColorDialog::customCount(), 16);
    QCOMPARE(QColorDialog::customColor(0), QColor(96, 96, 96));
    QCOMPARE(QColorDialog::customColor(1), QColor(128, 128, 128));
    QCOMPARE(QColorDialog::customColor(2), QColor(255, 255, 255));
    // The thirteen slots after the three defaults must be black; red here would mean that the
    // wizard had left a slot untouched.
    for (int slot = 3; slot < 16; ++slot) QCOMPARE(QColorDialog::customColor(slot), QColor(Qt::black));
  }

  void PresetsFillTheSpinBoxes() {
    ScriptedServices services;
    CKiroWizard wizard(WizardStartup{WithProgram({}), QString(), &services});
    auto* preset = wizard.findChild<QComboBox*>(QStringLiteral("pageOnePreset"));
    auto* width = wizard.findChild<QSpinBox*>(QStringLiteral("pageOneWidth"));
    auto* height = wizard.findChild<QSpinBox*>(QStringLiteral("pageOneHeight"));
    QCOMPARE(preset->count(), 13);
    QCOMPARE(preset->currentIndex(), 6);
    QCOMPARE(preset->itemText(1), QStringLiteral("100 x 56  (16:9)"));
    QCOMPARE(preset->itemText(12), QStringLiteral("800 x 600  (4:3)"));
    preset->setCurrentIndex(10);
    // QComboBox sends activated only when a user chooses an item, not when code sets the index, so
    // the test sends it by hand. Index 10 then fills in 512 x 384.
    emit preset->activated(10);
    QCOMPARE(width->value(), 512);
    QCOMPARE(height->value(), 384);
    width->setValue(700);  // the list does not follow the spin boxes
    QCOMPARE(preset->currentIndex(), 10);
    // The list still stands at 10 while the signal carries 0, and the boxes take 80 x 60: the size
    // comes from the signal's index, not from the list's current one.
    emit preset->activated(0);
    QCOMPARE(width->value(), 80);
    QCOMPARE(height->value(), 60);
    // The lower limit keeps a width of 0 from being entered, and the upper limits leave room above
    // the largest size checked in the list, 800 x 600.
    QCOMPARE(width->minimum(), 1);
    QCOMPARE(width->maximum(), 1600);
    QCOMPARE(height->maximum(), 1200);
  }

  void MissingPictureKeepsTheOneReadBefore() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The wizard is given the folder above and looks in its "bitmaps" subfolder, so the pictures
    // must lie there to be found.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("bitmaps")));
    const QString bitmaps = folder.path() + QStringLiteral("/bitmaps/");
    WriteSolidPicture(bitmaps + "logo.png", Qt::red);  // step0 missing: the background is the logo
    WriteSolidPicture(bitmaps + "step1.png", Qt::green);
    QFile broken(bitmaps + "step2.png");  // unreadable: step 2 keeps step 1's picture
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    // QFile buffers what is written; closing it puts the bytes on disk before the wizard tries to
    // read them as a picture.
    broken.close();
    WriteSolidPicture(bitmaps + "step4.png", Qt::blue);  // step3 and step5 missing
    ScriptedServices services;
    // All the files must be in place before this line, because the pictures are read while the
    // wizard is being built.
    CKiroWizard wizard(WizardStartup{WithProgram({}), folder.path(), &services});
    const auto step = [&wizard](int i) { return wizard.findChild<QLabel*>(QStringLiteral("stepLabel%1").arg(i)); };
    QCOMPARE(FirstPixel(wizard.findChild<QLabel*>(QStringLiteral("logoLabel"))->pixmap()), QColor(Qt::red).rgb());
    // The background is a texture in the label's palette, apart from the step's own picture, which
    // is the label's pixmap. With step0 missing it is expected to be the red logo.
    QCOMPARE(FirstPixel(step(1)->palette().brush(QPalette::Window).texture()), QColor(Qt::red).rgb());
    // Without automatic filling, Qt would not paint the palette's background for a child label,
    // and the texture would be set but not seen.
    QVERIFY(step(5)->autoFillBackground());
    // Step 1 is green; step 2 is unreadable and step 3 missing, so both keep green; step 4 brings
    // blue, and step 5, missing, keeps it. A gap is filled from the step before, never from a
    // later one.
    const QColor expected[5] = {Qt::green, Qt::green, Qt::green, Qt::blue, Qt::blue};
    for (int i = 1; i <= 5; ++i) QCOMPARE(FirstPixel(step(i)->pixmap()), expected[i - 1].rgb());
  }

  // The folder exists but has no "bitmaps" in it. With no earlier picture to fall back on, the
  // labels stay without one and the wizard is still built.
  void NoPicturesLeaveTheLabelsEmpty() {
    QTemporaryDir folder;
    ScriptedServices services;
    CKiroWizard wizard(WizardStartup{WithProgram({}), folder.path(), &services});
    QVERIFY(wizard.findChild<QLabel*>(QStringLiteral("logoLabel"))->pixmap().isNull());
    QVERIFY(wizard.findChild<QLabel*>(QStringLiteral("stepLabel3"))->pixmap().isNull());
  }

  void BuildPlacesThePicturesBesideTheProgram() {
    // KIRO_WIZARD_DIR must be defined as a string literal, since it is joined to the slash by the
    // compiler.
    const QString folder = QStringLiteral(KIRO_WIZARD_DIR "/");
    const QStringList pictures{"step0", "step1", "step2", "step3", "step4", "step5", "logo"};
    for (const QString& name : pictures) {
      QImage picture;
      QVERIFY2(picture.load(folder + "bitmaps/" + name + ".png"), qPrintable(name));
      // This is the size of the step and logo labels, so each picture fills its label exactly,
      // with no scaling or cropping.
      QCOMPARE(picture.size(), QSize(378, 100));
    }
    QVERIFY(QFileInfo(folder + "meshviewer.qvd").isFile());
    QVERIFY(QFileInfo(folder + "kirowizard").isExecutable());
    ScriptedServices services;
    CKiroWizard wizard(WizardStartup{WithProgram({}), folder, &services});
    // The pictures are loaded one by one above because this check alone would not notice a missing
    // step5.png: the label would show the picture of an earlier step.
    QVERIFY(!wizard.findChild<QLabel*>(QStringLiteral("stepLabel5"))->pixmap().isNull());
  }
};

// Widgets need a QApplication, which this macro creates before running the tests. The .moc include
// after it is needed because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(DialogTest)
#include "dialog_test.moc"
