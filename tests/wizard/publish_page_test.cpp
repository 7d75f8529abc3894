// The folder "&Finish" publishes from an exported file with the page's files beside the wizard, played in
// headless Chromium: its play.html, the page the wizard offers to open, reaches data-state="ready".
#include <QtTest>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include "kiro_wizard.h"
#include "scripted_services.h"

class PublishPageTest : public QObject {
  Q_OBJECT

  // The sample's files as kirohost exports them (the web_sample fixture), and the page's status reader.
  static QString Sample(const QString& name) { return qEnvironmentVariable("KIRO_WEB_SAMPLE") + "/" + name; }

  // Publishes the file through the dialog, as a user does, into folder; the page it offers to open.
  static QUrl Publish(const QString& file, const QString& folder) {
    ScriptedServices services;
    CKiroWizard wizard(WizardStartup{QStringList{"kirowizard", file}, KIRO_WIZARD_DIR, &services});
    wizard.show();
    auto* next = wizard.findChild<QPushButton*>(QStringLiteral("nextButton"));
    for (int i = 0; i < 5 && wizard.CurrentPage() != 4; ++i) next->click();
    services.fileAnswers.append(folder);
    wizard.findChild<QPushButton*>(QStringLiteral("lastDestinationButton"))->click();
    next->click();
    if (!services.errors.isEmpty()) qWarning("%s", qPrintable(services.errors.join("\n")));
    return services.openedPages.value(0);
  }

  // page_status.py's line for the page: state, hash, words.
  static QString StatusOf(const QUrl& page) {
    QProcess status;
    status.start("python3", {KIRO_PAGE_STATUS_SCRIPT, "--limit", "60", page.toString(QUrl::FullyEncoded)});
    if (!status.waitForFinished(120000)) return "page_status.py did not end";
    return QString::fromUtf8(status.readAllStandardOutput()).trimmed() +
           QString::fromUtf8(status.readAllStandardError()).trimmed();
  }

 private slots:
  void APublishedFolderPlaysInABrowser_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("mesh") << "Box01.msh";
    QTest::newRow("skinned mesh") << "Character.skn";
    QTest::newRow("scene") << "scene.scn";
  }

  void APublishedFolderPlaysInABrowser() {
    QFETCH(QString, file);
    QVERIFY2(QFileInfo(Sample(file)).isFile(), qPrintable(Sample(file)));
    QVERIFY2(QFileInfo(QString(KIRO_WIZARD_DIR) + "/kiroplayer.js").isFile(),
             "no kiroplayer.js beside the wizard: build the wasm preset before the default one");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QUrl page = Publish(Sample(file), folder.path());
    QCOMPARE(page, QUrl::fromLocalFile(folder.path() + "/play.html"));
    const QString status = StatusOf(page);
    QVERIFY2(status.startsWith("ready "), qPrintable(status));
    // A moment of it, paused, with its frame's hash.
    QUrl moment = page;
    moment.setFragment("t=0.5");
    const QString paused = StatusOf(moment);
    QVERIFY2(QRegularExpression("^ready [0-9a-f]{16} Paused at 0.50 s").match(paused).hasMatch(), qPrintable(paused));
  }
};

QTEST_MAIN(PublishPageTest)
#include "publish_page_test.moc"
