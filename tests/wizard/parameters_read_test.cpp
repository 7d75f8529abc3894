// The player reads the parameter file the wizard writes as the wizard meant it: every control at each end of
// its range, every list item and every check box, through BuildIni and the player's reader, with no note.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

#include <functional>

#include "folder_writer.h"
#include "kiro_wizard.h"
#include "publish.h"
#include "scripted_services.h"
#include "settings/parameter_file.h"

namespace {

// Checks that the text BuildIni makes and the player's reader parses carries the same values the
// wizard collected, entirely in memory. ForEachSetting builds a new wizard, applies one change and
// collects its settings; ReadBack turns these into text and parses it; ExpectSettingsOf compares
// the two records field by field. Colours are compared as one number with red in the high byte, so
// QColor(1, 128, 254) becomes 0x0180FE. The last test goes the other way and holds the player's
// own writer to the bytes of BuildIni.
uint32_t Word(const QColor& colour) {
  return uint32_t(colour.red()) << 16 | uint32_t(colour.green()) << 8 | uint32_t(colour.blue());
}

// Equality is exact after the wizard's value is narrowed to float. A failing check returns from
// this helper only, so the caller goes on to compare the remaining keys while the test is already
// marked as failed.
void ExpectTriple(const float* read, const Triple& written, const char* key) {
  QVERIFY2(read[0] == float(written.x) && read[1] == float(written.y) && read[2] == float(written.z), key);
}

// What each key must read as, from the wizard's own record of its controls.
void ExpectSettingsOf(const PublishSettings& s, const kiro::player::ParameterFile& read) {
  const PlayerSettings& p = read.settings;
  // The message tests for emptiness again because front() on an empty container is undefined and
  // the macro may evaluate its message even when the check passes.
  QVERIFY2(read.notes.empty(), read.notes.empty() ? "" : read.notes.front().c_str());
  QCOMPARE(p.width, s.width);
  QCOMPARE(p.height, s.height);
  // The player holds its switches as int where the wizard has bool; QCOMPARE wants one type on
  // both sides, hence the casts to 0 or 1.
  QCOMPARE(p.fullScreen, int(s.fullScreen));
  QCOMPARE(p.framesPerSecond, s.frameRate);
  QCOMPARE(p.loader, int(s.loader));
  QCOMPARE(p.loaderColor, Word(s.loaderColor));
  QCOMPARE(p.viewportColor, Word(s.viewportColor));
  QCOMPARE(p.depthBuffer, int(s.zBuffer));
  QCOMPARE(p.superSample, int(s.superSample));
  QCOMPARE(p.renderMode, s.renderMode);
  QCOMPARE(p.shadeMode, s.shadeMode);
  QCOMPARE(p.cullMode, s.cullMode);
  ExpectTriple(p.meshAngle, s.meshAngle, "mesh_angle");
  ExpectTriple(p.pivot, s.pivot, "pivot_pos");
  ExpectTriple(p.cameraPosition, s.cameraPosition, "camera_pos");
  QCOMPARE(p.fieldOfView, float(s.fieldOfView));
  ExpectTriple(p.cameraTarget, s.cameraTarget, "target_pos");
  QCOMPARE(p.orbit, int(s.orbit));
  QCOMPARE(p.zoom, int(s.zoom));
  QCOMPARE(p.pan, int(s.pan));
  ExpectTriple(p.lightPosition, s.lightPosition, "light_pos");
  QCOMPARE(p.lightColor, Word(s.lightColor));
  QCOMPARE(p.nearAttenuation, float(s.nearAttenuation));
  QCOMPARE(p.farAttenuation, float(s.farAttenuation));
  // The product is formed in double and then narrowed: 33 tenths give 3.3000000000000003, which
  // becomes the same float as the text 3.3.
  QCOMPARE(p.intensity, float(s.intensityTenths * 0.1));
  QCOMPARE(p.sequence, int(s.sequence));
  QCOMPARE(p.sequenceSpeed, float(s.sequenceSpeed));
  ExpectTriple(p.sequenceAngle, s.sequenceAngle, "sequence_angle");
  QCOMPARE(p.windowColor, Word(s.windowColor));
  QCOMPARE(p.windowMesh, int(s.windowMesh));
  QCOMPARE(p.windowLight, int(s.windowLight));
  QCOMPARE(p.windowCamera, int(s.windowCamera));
  QCOMPARE(p.windowPlayer, int(s.windowPlayer));
  // These two are held to 0 rather than to a field of the wizard's record, so a file from the
  // wizard must leave them off.
  QCOMPARE(p.freeCamera, 0);
  QCOMPARE(p.sceneModes, 0);
  QCOMPARE(QByteArray::fromStdString(read.fileName), LocalBytes(PublishedNameOf(s.sourcePath)));
  // Compared before the loop because a difference returns here; otherwise read.actions could be
  // indexed past its end.
  QCOMPARE(qsizetype(read.actions.size()), s.actions.size());
  for (qsizetype i = 0; i < s.actions.size(); ++i) {
    QCOMPARE(QByteArray::fromStdString(read.actions[size_t(i)].file), LocalBytes(FileNameOf(s.actions[i].path)));
    QCOMPARE(QByteArray::fromStdString(read.actions[size_t(i)].name), LocalBytes(s.actions[i].shownName));
  }
}

// Joins the lines with a break between them and none after the last, then converts to local bytes,
// because the player's reader takes a byte string.
kiro::player::ParameterFile ReadBack(const PublishSettings& settings) {
  return kiro::player::ReadParameterFile(LocalBytes(BuildIni(settings).join(QLatin1Char('\n'))).toStdString());
}

}  // namespace

class ParametersReadTest : public QObject {
  Q_OBJECT

  // Each control of the wizard set in turn by set, the file written and read back after each.
  void ForEachSetting(const QString& file, const std::function<void(CKiroWizard&)>& set) {
    // Declared before the wizard, which holds a pointer to it, so that it is destroyed after the
    // wizard.
    ScriptedServices services;
    CKiroWizard wizard(WizardStartup{QStringList{"kirowizard", file}, QDir::tempPath(), &services});
    set(wizard);
    // One collected record serves both as the source of the text and as the expectation, so the
    // comparison is independent of what the defaults are.
    const PublishSettings settings = wizard.CollectPublishSettings();
    ExpectSettingsOf(settings, ReadBack(settings));
  }

 private slots:
  // The probe wizard only supplies the list of controls, their ranges and their names. Changes are
  // made on a new wizard each time, so one extreme value cannot hide or cause a failure in the
  // next case.
  void EveryControlAtEachEndOfItsRange() {
    ScriptedServices services;
    CKiroWizard probe(WizardStartup{QStringList{"kirowizard", "/m/robot.msh"}, QDir::tempPath(), &services});
    const QList<QSpinBox*> spins = probe.findChildren<QSpinBox*>();
    // Without a lower bound, a search that finds no spin boxes would let the loop below pass
    // without checking anything.
    QVERIFY(spins.size() >= 25);
    for (QSpinBox* spin : spins) {
      for (const bool lowest : {true, false}) {
        const QString name = spin->objectName();
        ForEachSetting("/m/robot.msh", [&](CKiroWizard& wizard) {
          // The probe's pointers belong to another dialog, so the matching control is looked up by
          // object name; the names must therefore be unique among the spin boxes.
          auto* box = wizard.findChild<QSpinBox*>(name);
          box->setValue(lowest ? box->minimum() : box->maximum());
        });
        // The failed state stays set for the rest of the test function, so later controls are
        // named too; the first warning marks the one that broke.
        if (QTest::currentTestFailed()) qWarning("%s at its %s", qPrintable(name), lowest ? "lowest" : "highest");
      }
    }
    for (QComboBox* list : probe.findChildren<QComboBox*>()) {
      for (int item = 0; item < list->count(); ++item) {
        const QString name = list->objectName();
        ForEachSetting("/m/robot.msh",
                       [&](CKiroWizard& wizard) { wizard.findChild<QComboBox*>(name)->setCurrentIndex(item); });
      }
    }
    for (QCheckBox* check : probe.findChildren<QCheckBox*>()) {
      const QString name = check->objectName();
      ForEachSetting("/m/robot.msh", [&](CKiroWizard& wizard) {
        auto* box = wizard.findChild<QCheckBox*>(name);
        // Inverts the startup state, whichever that is, so the test needs no table of defaults.
        box->setChecked(!box->isChecked());
      });
    }
  }

  void ColoursAndNamesAsWritten() {
    // Black and white cover the ends of a channel; 1, 128, 254 differs in each channel, so swapped
    // channels would show.
    for (const QColor& colour : {QColor(0, 0, 0), QColor(255, 255, 255), QColor(1, 128, 254)}) {
      ScriptedServices services;
      // One answer for each of the four colour buttons clicked below.
      services.colorAnswers = {colour, colour, colour, colour};
      CKiroWizard wizard(WizardStartup{QStringList{"kirowizard", "/m/a;b c.skn"}, QDir::tempPath(), &services});
      for (const char* button :
           {"pageOneLoaderColorButton", "viewportColorButton", "lightColorButton", "panelWindowColorButton"}) {
        wizard.findChild<QPushButton*>(QLatin1String(button))->click();
      }
      PublishSettings settings = wizard.CollectPublishSettings();
      // The actions bypass the dialog and need no files on disk. A semicolon separates file from
      // shown name in an action line, so the second action checks that one inside the names does
      // not shift that split.
      settings.actions << PublishedAction{"/x/Walk.act", "Walk"} << PublishedAction{"/y/run;fast.act", "run;fast"}
                       << PublishedAction{"/z/Ünïcode.ACT", "Ünïcode"};
      ExpectSettingsOf(settings, ReadBack(settings));
    }
  }

  // kiroplay --web names the parameter file and the copies as the wizard does, and writes the wizard's file.
  void TheFolderWithoutTheWizardIsTheWizards() {
    // The paths mix both slash styles with a line break, a lone Latin-1 byte, two-byte and
    // four-byte UTF-8, the line separator U+2028, a tab, DEL and a C1 control, since two separate
    // implementations must treat them alike.
    const QList<QByteArray> paths{"/m/robot.msh",
                                  "robot.scene",
                                  "/x/ab",
                                  "C:\\m\\win.scn",
                                  "/a\\b/c.msh",
                                  "/m/two\nlines.msh",
                                  "/m/caf\xe9.msh",
                                  "/m/\xc3\xa9t\xc3\xa9.skn",
                                  "/m/smile\xf0\x9f\x98\x80.ab",
                                  "/m/sep\xe2\x80\xa8.msh",
                                  "/m/tab\tand\x7f.skn",
                                  "/m/c1\xc2\x85.scn"};
    ScriptedServices services;
    // One wizard without a file is enough: CollectPublishSettings returns a new record for each
    // path, and only sourcePath is changed in it.
    CKiroWizard wizard(WizardStartup{QStringList{"kirowizard"}, QDir::tempPath(), &services});
    for (const QByteArray& path : paths) {
      const QString text = FromLocalBytes(path);
      QCOMPARE(QByteArray::fromStdString(kiro::web::PublishedNameOf(path.toStdString())),
               LocalBytes(PublishedNameOf(text)));
      QCOMPARE(QByteArray::fromStdString(kiro::web::ParameterFileNameOf(path.toStdString())),
               LocalBytes(ParameterFileName(text)));
      PublishSettings settings = wizard.CollectPublishSettings();
      settings.sourcePath = text;
      PlayerSettings defaults;
      SetPlayerSettingsDefaults(&defaults);
      const std::string written =
          kiro::player::WriteParameterFile(defaults, kiro::web::PublishedNameOf(path.toStdString()), {});
      // Comparing the whole text also ties the player's defaults to the wizard's, not just the
      // file name line.
      QCOMPARE(QByteArray::fromStdString(written), LocalBytes(BuildIni(settings).join(QLatin1Char('\n'))));
    }
  }
};

QTEST_MAIN(ParametersReadTest)
#include "parameters_read_test.moc"
