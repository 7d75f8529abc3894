// The README tells a builder that the viewer script is a placeholder and names every viewer setting.
#include <QtTest>

#include <QFile>
#include <QRegularExpression>

namespace {

QString ReadText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

const QString kSourceDir = QStringLiteral(KIRO_TEST_DATA_DIR "/../../..");

}  // namespace

class BuildSettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void ReadmeNamesEveryViewerSetting() {
    const QString readme = ReadText(kSourceDir + "/README.md");
    const QString cmake = ReadText(kSourceDir + "/wizard/CMakeLists.txt");
    QVERIFY(!readme.isEmpty() && !cmake.isEmpty());
    QVERIFY(readme.contains(QStringLiteral("`meshviewer.qvd`, is a placeholder")));
    // Each cache setting the wizard's build offers, as a builder would look it up.
    QStringList settings;
    const QRegularExpression setting(QStringLiteral(R"(set\((KIRO_[A-Z_]+) [^\n]*CACHE)"));
    for (auto match = setting.globalMatch(cmake); match.hasNext();) settings << match.next().captured(1);
    for (const char* name : {"KIRO_VIEWER_SCRIPT", "KIRO_VIEWER_CLASS_ID", "KIRO_VIEWER_MIME_TYPE",
                             "KIRO_VIEWER_INSTALLER_URL", "KIRO_VIEWER_PLUGIN_PAGE_URL"}) {
      QVERIFY2(settings.contains(QLatin1String(name)), name);
    }
    for (const QString& name : settings) {
      if (name.startsWith("KIRO_VIEWER_") || name == "KIRO_MAKER_URL") {
        QVERIFY2(readme.contains('`' + name + '`'), qPrintable(name));
      }
    }
  }
};

QTEST_MAIN(BuildSettingsTest)
#include "build_settings_test.moc"
