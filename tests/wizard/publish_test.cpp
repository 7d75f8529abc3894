// Publishing: the parameter file and index.html against golden text, the copies, and the destinations
// and file names that must not damage the exported file.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>

#include <functional>
#include <iterator>
#include <vector>

#include "file_names.h"
#include "kiro_wizard.h"
#include "publish.h"
#include "scripted_services.h"
#include "support/staged_files.h"

namespace {

// Runs the wizard against real files in a temporary folder and checks what lands in the
// destination, what is reported and which page is opened. init makes new source, app and out
// folders for each case, and ScriptedServices takes the place of the dialogs and the browser:
// answers are queued before the click that needs them, and errors and opened pages are read
// afterwards. PublishThroughDialog is the common path through the pages, while other tests call
// BuildIni, WriteLines or CopyPublishedFile directly. ReadAll gives "<missing>" for a file that
// cannot be opened, so an absent file is not mistaken for an empty one.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Opening for writing truncates, so earlier content is gone even when the new data is shorter. The
// result is true only if the file opened and took every byte.
bool WriteAll(const QString& path, const QByteArray& data) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// A golden file as the wizard writes it: without the line break after the last line.
QByteArray Golden(const char* name) {
  QByteArray text = ReadAll(QStringLiteral(KIRO_TEST_DATA_DIR "/") + QLatin1String(name));
  // Exactly one break is removed. With it left in, Lines would count an extra empty entry, 69
  // instead of 68 for defaults.ini.
  if (text.endsWith('\n')) text.chop(1);
  return text;
}

// The golden page holds placeholders for the built-in viewer values, filled in here from the same
// source the wizard uses. A wrong built-in value therefore passes this comparison;
// BuiltInViewerSettingsAreWellFormed checks the values themselves.
QByteArray GoldenHtml() {
  const ViewerSettings viewer = BuiltInViewerSettings();
  QByteArray text = Golden("defaults.html");
  text.replace("@CLASS_ID@", viewer.classId.toUtf8());
  text.replace("@INSTALLER_URL@", viewer.installerUrl.toUtf8());
  text.replace("@MIME_TYPE@", viewer.mimeType.toUtf8());
  text.replace("@PLUGIN_PAGE_URL@", viewer.pluginPageUrl.toUtf8());
  return text;
}

// Text with n line breaks gives n + 1 entries, and empty text gives one empty entry, which matters
// for the fixed counts and indexes in the tests.
QStringList Lines(const QByteArray& text) {
  return QString::fromLocal8Bit(text).split(QLatin1Char('\n'));
}

// Files by the bytes of their paths, whatever the toolkit would make of them.
QByteArray ReadRaw(const QByteArray& path) {
  // The system call takes the path's bytes unchanged; a QFile would need a QString, which may not
  // carry bytes that are not UTF-8.
  const int fd = ::open(path.constData(), O_RDONLY);
  if (fd < 0) return QByteArray("<missing>");
  QByteArray data;
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) data.append(buffer, got);
  ::close(fd);
  return data;
}

// Lists hidden entries too, so a leftover temporary file would show. A folder that cannot be
// opened gives an empty list.
QList<QByteArray> RawEntries(const QByteArray& folder) {
  QList<QByteArray> names;
  if (DIR* dir = ::opendir(folder.constData())) {
    while (const dirent* entry = ::readdir(dir)) {
      const QByteArray name(entry->d_name);
      if (name != "." && name != "..") names << name;
    }
    ::closedir(dir);
  }
  // readdir promises no order, so the names are sorted by byte value; an expected list must be
  // sorted the same way.
  std::sort(names.begin(), names.end());
  return names;
}

bool WriteRaw(const QByteArray& path, const QByteArray& data) {
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  const bool written = ::write(fd, data.constData(), size_t(data.size())) == data.size();
  // close is called before written is looked at, so the descriptor is released even after a short
  // write, and an error reported on closing counts as a failure.
  return ::close(fd) == 0 && written;
}

// The length is given because the data contains a zero byte: 20 bytes before it, the zero itself
// and 11 after it make 32. Built from the literal alone, the array would end after 20 bytes and
// the test would lose its binary case.
const QByteArray kMesh("exported mesh bytes\n\0with a zero", 32);
const QByteArray kScript("viewer script");

// The page's files beside the wizard, each with a content of its own.
const QStringList kPageFiles{"play.html", "play.css", "play.js", "kiroplayer.js"};
QByteArray PageFileContent(const QString& name) {
  return "page file " + name.toUtf8();
}

// What a folder holds once one file with no action is published: the wizard's four and the page's six.
QStringList PublishedEntries(const QStringList& wizards) {
  // The single play_file_1.js belongs to the exported file. A test that adds an action passes that
  // action's play_file_2.js in with the wizard's names.
  QStringList entries = wizards + kPageFiles + QStringList{"play_data.js", "play_file_1.js"};
  entries.sort(Qt::CaseInsensitive);  // as QDir lists them
  return entries;
}

// A file script's content: the index-th file's bytes in base64, as the page's script reads them.
QByteArray FileScript(int index, const QByteArray& bytes) {
  // Base64 lets zero bytes and quotes pass through a script string. For index 2 and "walk" the
  // line is kiroPublishedFile(2, "d2Fsaw=="); with a line break at its end.
  return "kiroPublishedFile(" + QByteArray::number(index) + ", \"" + bytes.toBase64() + "\");\n";
}

}  // namespace

// Qt Test calls init and cleanup around each test function and each of its data rows, so the
// folders below are new every time and no test may rely on what another left behind.
class PublishTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> m_root;
  QString m_source;  // folder of the exported files
  QString m_app;     // folder of the wizard, with meshviewer.qvd
  QString m_out;     // an empty destination folder

  // The path is returned even when writing fails; the warning then explains the content check that
  // fails later.
  QString SourceFile(const QString& name, const QByteArray& data = kMesh) {
    const QString path = m_source + QLatin1Char('/') + name;
    if (!WriteAll(path, data)) qWarning("cannot write %s", qPrintable(path));
    return path;
  }

  // Starts the wizard on a file, lets adjust set controls, walks to the last page, picks the destination
  // through the directory dialog and presses "&Finish".
  // With fromFileDialog the wizard starts alone and the file is chosen on page 1 instead.
  // With closes false, "&Finish" must report a problem and leave the wizard open on its last page.
  void PublishThroughDialog(const QString& file, const QString& destination, ScriptedServices& services,
                            const std::function<void(CKiroWizard&)>& adjust = {}, bool fromFileDialog = false,
                            bool closes = true) {
    // The checks in this helper return only from the helper when they fail; the calling test then
    // continues with its own checks.
    QStringList arguments{"kirowizard"};
    if (fromFileDialog) {
      // The answers are used in order. The exported file must come before any action files the
      // test has queued, and the destination is appended further down, after adjust has used up
      // those actions.
      services.fileAnswers.prepend(file);
    } else {
      // The path is passed in double quotes, which the wizard has to strip before it can find the
      // file.
      arguments << "\"" + file + "\"";
    }
    CKiroWizard wizard(WizardStartup{arguments, m_app, &services});
    wizard.show();
    // Controls are found by name, so adjust can set those of a page that has not been reached yet.
    if (adjust) adjust(wizard);
    auto* next = wizard.findChild<QPushButton*>(QStringLiteral("nextButton"));
    // The limit of five presses keeps a wizard that refuses to advance from looping for ever; the
    // check after it then reports the page it stopped on.
    for (int i = 0; i < 5 && wizard.CurrentPage() != 4; ++i) next->click();
    QCOMPARE(wizard.CurrentPage(), 4);
    // Queued last, directly before the click that asks for it; any earlier, an action's file
    // dialog could receive the folder instead.
    services.fileAnswers.append(destination);
    wizard.findChild<QPushButton*>(QStringLiteral("lastDestinationButton"))->click();
    QVERIFY(next->isEnabled());
    next->click();
    // A failed publication must keep the dialog usable: still visible, on page 4 with the button
    // enabled, one message shown and no page opened.
    if (!closes) {
      QVERIFY(wizard.isVisible());
      QCOMPARE(wizard.CurrentPage(), 4);
      QVERIFY(next->isEnabled());
      QCOMPARE(services.errors.size(), 1);
      QVERIFY(services.openedPages.isEmpty());
      return;
    }
    QVERIFY(!wizard.isVisible());
    QCOMPARE(wizard.result(), 0);
    QVERIFY(services.errors.isEmpty());
  }

  // Every file the parameter file and the page refer to lies in the destination folder.
  void ExpectReferencesPresent(const QString& folder, const QString& iniName) {
    const QStringList page = Lines(ReadAll(folder + "/index.html"));
    // This check also guards page[9] below: a shorter page returns here instead of being indexed
    // out of range.
    QCOMPARE(page.size(), 15);
    // The name is escaped as HTML first, because the page carries it inside a quoted attribute.
    QVERIFY(page[9].contains("value=\"" + iniName.toHtmlEscaped() + "\""));
    QVERIFY(QFileInfo(folder + "/meshviewer.qvd").isFile());
    for (const QString& name : kPageFiles + QStringList{"play_data.js", "play_file_1.js"}) {
      QVERIFY2(QFileInfo(folder + "/" + name).isFile(), qPrintable(name));
    }
    QVERIFY(ReadAll(folder + "/play_data.js").contains("\"parameterFile\": \"" + iniName.toUtf8() + "\""));
    const QStringList ini = Lines(ReadAll(folder + "/" + iniName));
    // A parameter file without actions has 68 lines and each action adds one, so this is a
    // minimum.
    QCOMPARE(ini.size() >= 68, true);
    for (const QString& line : ini) {
      QString name;
      // "filename=" is nine characters long, so the rest of the line is the name.
      if (line.startsWith("filename=")) name = line.mid(9);
      // For action01=tab_bed.act;tab_bed the part after the first equals sign is
      // tab_bed.act;tab_bed, and its first piece before the semicolon is tab_bed.act. The heading
      // "# action parameters" begins with a hash and is not matched. A file name containing a
      // semicolon would be cut short here.
      if (line.startsWith("action")) name = line.section('=', 1).section(';', 0, 0);
      if (!name.isEmpty()) QVERIFY2(QFileInfo(folder + "/" + name).isFile(), qPrintable(line));
    }
  }

 private slots:
  // Everything a complete publication needs is put in place, so a test for a missing piece removes
  // just that piece.
  void init() {
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    const QDir root(m_root->path());
    QVERIFY(root.mkdir("source") && root.mkdir("app") && root.mkdir("out"));
    m_source = root.filePath("source");
    m_app = root.filePath("app");
    m_out = root.filePath("out");
    QVERIFY(WriteAll(m_app + "/meshviewer.qvd", kScript));
    for (const QString& name : kPageFiles) QVERIFY(WriteAll(m_app + "/" + name, PageFileContent(name)));
  }
  // Destroying the QTemporaryDir deletes the folder with all that the test made in it.
  void cleanup() { m_root.reset(); }

  void DefaultsMatchTheGoldenFiles() {
    const QString source = SourceFile("robot.msh");
    ScriptedServices services;
    PublishThroughDialog(source, m_out, services);
    const QByteArray ini = ReadAll(m_out + "/robot.ini");
    QCOMPARE(ini, Golden("defaults.ini"));
    QCOMPARE(Lines(ini).size(), 68);
    QCOMPARE(ReadAll(m_out + "/index.html"), GoldenHtml());
    QCOMPARE(ReadAll(m_out + "/robot.msh"), kMesh);
    QCOMPARE(ReadAll(m_out + "/meshviewer.qvd"), kScript);
    // The exported file is read again after publishing, since the wizard must leave it untouched.
    QCOMPARE(ReadAll(source), kMesh);
    for (const QString& name : kPageFiles) QCOMPARE(ReadAll(m_out + "/" + name), PageFileContent(name));
    QCOMPARE(ReadAll(m_out + "/play_file_1.js"), FileScript(1, kMesh));
    const QByteArray data = ReadAll(m_out + "/play_data.js");
    // The parameters are embedded as base64 of the same bytes as robot.ini, without a final line
    // break.
    QVERIFY(data.contains("\"parameters\": \"" + Golden("defaults.ini").toBase64() + "\""));
    // The "bytes" field is the base64 of the file's name, not of its content: robot.msh gives
    // cm9ib3QubXNo. The size 32 is the length of kMesh.
    QVERIFY(data.contains(
        "{\"name\": \"robot.msh\", \"bytes\": \"cm9ib3QubXNo\", \"script\": \"play_file_1.js\", \"size\": 32}"));
    // No temporary file left behind.
    QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden),
             PublishedEntries({"index.html", "meshviewer.qvd", "robot.ini", "robot.msh"}));
    // The page that plays, where the Part's page would embed a plug-in no browser runs.
    QCOMPARE(services.openedPages, QList<QUrl>{QUrl::fromLocalFile(m_out + "/play.html")});
  }

  void BuiltInViewerSettingsAreWellFormed() {
    const ViewerSettings viewer = BuiltInViewerSettings();
    // Upper-case hexadecimal in groups of 8, 4, 4, 4 and 12, with no braces; GoldenHtml inserts
    // the value just as it stands.
    QVERIFY(QRegularExpression("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$").match(viewer.classId).hasMatch());
    QVERIFY(viewer.installerUrl.endsWith("dls/AutoInstall.exe"));
    QVERIFY(!viewer.mimeType.isEmpty() && !viewer.pluginPageUrl.isEmpty());
  }

  void ViewHtmlUncheckedOpensNothing() {
    const QString source = SourceFile("robot.msh");
    ScriptedServices services;
    // The trailing slash on the destination is deliberate: the files must still land directly in
    // m_out.
    PublishThroughDialog(source, m_out + "/", services, [](CKiroWizard& wizard) {
      wizard.findChild<QCheckBox*>(QStringLiteral("viewHtml"))->setChecked(false);
    });
    QVERIFY(services.openedPages.isEmpty());
    QCOMPARE(ReadAll(m_out + "/robot.ini"), Golden("defaults.ini"));
  }

  void EmptyDestinationWritesNothingButOpensThePage() {
    ScriptedServices services;
    CKiroWizard wizard(WizardStartup{QStringList{"kirowizard", SourceFile("robot.msh")}, m_app, &services});
    wizard.show();
    auto* next = wizard.findChild<QPushButton*>(QStringLiteral("nextButton"));
    // Three presses lead from the first page to page 4 for this mesh, as the next check confirms.
    for (int i = 0; i < 3; ++i) next->click();
    QCOMPARE(wizard.CurrentPage(), 4);
    services.fileAnswers = QStringList{m_out};
    // The folder is chosen first and the field cleared afterwards, so "&Finish" is pressed with an
    // empty destination after a valid choice.
    wizard.findChild<QPushButton*>(QStringLiteral("lastDestinationButton"))->click();
    wizard.findChild<QLineEdit*>(QStringLiteral("lastDestination"))->clear();
    next->click();
    QVERIFY(!wizard.isVisible());
    QVERIFY(QDir(m_out).isEmpty());
    // With an empty folder name only "/play.html" is left of the page's path, and that is what the
    // wizard asks the browser to open.
    QCOMPARE(services.openedPages, QList<QUrl>{QUrl::fromLocalFile("/play.html")});
  }

  // Each row spells the source folder differently, so comparing path text would miss that the
  // copy's target is the exported file itself. Writing in place would then truncate the file while
  // it is being read.
  void SourceSurvivesPublishingOntoItself_data() {
    QTest::addColumn<QString>("destination");  // {source}, {out} and {link} stand for the folders
    QTest::newRow("its own folder") << "{source}";
    QTest::newRow("its own folder with a trailing slash") << "{source}/";
    QTest::newRow("through ..") << "{out}/../source";
    QTest::newRow("through ./") << "{source}/./";
    QTest::newRow("through a symlinked folder") << "{link}";
    QTest::newRow("through a symlinked folder and ..") << "{link}/../source/";
  }
  void SourceSurvivesPublishingOntoItself() {
    QFETCH(QString, destination);
    const QString link = m_root->path() + "/link";
    QVERIFY(QFile::link(m_source, link));
    // The rows hold placeholders because the data function runs before init has made this row's
    // folders.
    destination.replace("{source}", m_source).replace("{out}", m_out).replace("{link}", link);
    const QString source = SourceFile("robot.msh");
    ScriptedServices services;
    PublishThroughDialog(source, destination, services);
    QCOMPARE(ReadAll(source), kMesh);
    QCOMPARE(ReadAll(m_source + "/robot.ini"), Golden("defaults.ini"));
    QCOMPARE(ReadAll(m_source + "/meshviewer.qvd"), kScript);
  }

  // The destination path differs from the source here, but both lead to the same content.
  // Resolving paths reveals the symbolic link; a hard link has a resolved path of its own, so the
  // content survives only if the destination entry is replaced rather than written into.
  void SourceSurvivesADestinationFileLinkedToIt_data() {
    QTest::addColumn<bool>("symbolic");
    QTest::newRow("symbolic link") << true;
    QTest::newRow("hard link") << false;
  }
  void SourceSurvivesADestinationFileLinkedToIt() {
    QFETCH(bool, symbolic);
    const QString source = SourceFile("robot.msh");
    const QString target = m_out + "/robot.msh";
    if (symbolic) {
      QVERIFY(QFile::link(source, target));
    } else {
      // QFile::link makes symbolic links on Unix, so the hard link needs the system call.
      QCOMPARE(::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()), 0);
    }
    ScriptedServices services;
    PublishThroughDialog(source, m_out, services);
    QCOMPARE(ReadAll(source), kMesh);
    QCOMPARE(ReadAll(target), kMesh);
  }

  void AwkwardFileNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("iniInPage");  // the parameter file name as index.html must carry it
    QTest::newRow("spaces") << "my robot.msh"
                            << "my robot.ini";
    QTest::newRow("ampersand") << "a&b.msh"
                               << "a&amp;b.ini";
    QTest::newRow("double quotes") << "say \"hi\".msh"
                                   << "say &quot;hi&quot;.ini";
    QTest::newRow("angle brackets") << "<b>.msh"
                                    << "&lt;b&gt;.ini";
    QTest::newRow("non-ASCII letters") << QStringLiteral("Émile ünd Ørsted.msh")
                                       << QStringLiteral("Émile ünd Ørsted.ini");
  }
  void AwkwardFileNames() {
    QFETCH(QString, name);
    QFETCH(QString, iniInPage);
    const QString source = SourceFile(name);
    // Chosen in the file dialog or given on the command line in the exporter's quotes: the same publication.
    for (const bool fromFileDialog : {true, false}) {
      // The destination is emptied between the two rounds; otherwise the files of the first would
      // satisfy the checks of the second.
      QVERIFY(QDir(m_out).removeRecursively() && QDir().mkpath(m_out));
      ScriptedServices services;
      PublishThroughDialog(source, m_out, services, {}, fromFileDialog);
      // Removes the four characters of ".msh", so every row's name has to end in it.
      const QString ini = name.chopped(4) + ".ini";
      const QStringList iniLines = Lines(ReadAll(m_out + "/" + ini));
      QCOMPARE(iniLines.size(), 68);
      QVERIFY(iniLines.contains("filename=" + name));
      const QStringList page = Lines(ReadAll(m_out + "/index.html"));
      QCOMPARE(page.size(), 15);
      // The tenth line holds the parameter for the object element and the one after it the
      // attributes of the embedded plug-in. Both need the escaped name, while the parameter file
      // carries the name as it is.
      QCOMPARE(page[9], "<param name=\"param\" value=\"" + iniInPage + "\">");
      QVERIFY(page[10].contains(" param=\"" + iniInPage + "\" width=320 height=240 "));
      QCOMPARE(ReadAll(m_out + "/" + name), kMesh);
    }
  }

  // A name that is not UTF-8 is found, copied and referred to by its bytes: the copy's name, the
  // parameter file's name and its filename key, and the page's reference to it are those bytes.
  void NamesThatAreNotUtf8ArePublishedByTheirBytes_data() {
    // The columns are byte arrays so that the names reach the test without any decoding.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("iniInPage");
    // 0xE9 followed by a dot is not valid UTF-8, although it is a letter in Latin-1.
    QTest::newRow("Latin-1 letter") << QByteArray("caf\xE9.msh") << QByteArray("caf\xE9.ini");
    QTest::newRow("with a quote") << QByteArray("robot\xE9\"1.msh") << QByteArray("robot\xE9&quot;1.ini");
    // A valid two-byte letter is followed by 0xFF, which never occurs in UTF-8, and by the first
    // two bytes of an unfinished three-byte sequence.
    QTest::newRow("broken among good UTF-8")
        << QByteArray("\xC3\xA9\xFF\xE2\x82.skn") << QByteArray("\xC3\xA9\xFF\xE2\x82.ini");
  }
  void NamesThatAreNotUtf8ArePublishedByTheirBytes() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, iniInPage);
    const QByteArray source = QFile::encodeName(m_source) + '/' + name;
    QVERIFY(WriteRaw(source, kMesh));
    ScriptedServices services;
    const char* argv[] = {"kirowizard", nullptr, nullptr};
    const QByteArray quoted = '"' + source + '"';
    // argv[1] points into quoted, which therefore has to live until the arguments have been
    // converted.
    argv[1] = quoted.constData();
    // PublishThroughDialog takes the file as a QString, so this test walks the pages itself and
    // passes the raw bytes through ArgumentsFromBytes; the count 2 covers the program name and the
    // file.
    CKiroWizard wizard(WizardStartup{ArgumentsFromBytes(2, argv), m_app, &services});
    wizard.show();
    auto* next = wizard.findChild<QPushButton*>(QStringLiteral("nextButton"));
    for (int i = 0; i < 5 && wizard.CurrentPage() != 4; ++i) next->click();
    QCOMPARE(wizard.CurrentPage(), 4);
    services.fileAnswers = QStringList{m_out};
    wizard.findChild<QPushButton*>(QStringLiteral("lastDestinationButton"))->click();
    next->click();
    // Comparing the whole list shows the message itself when the test fails.
    QCOMPARE(services.errors, QStringList{});
    QVERIFY(!wizard.isVisible());
    const QByteArray out = QFile::encodeName(m_out) + '/';
    const QByteArray ini = name.chopped(4) + ".ini";
    QCOMPARE(ReadRaw(out + name), kMesh);
    QCOMPARE(ReadRaw(source), kMesh);
    QVERIFY(ReadRaw(out + ini).split('\n').contains("filename=" + name));
    const QList<QByteArray> page = ReadRaw(out + "index.html").split('\n');
    QCOMPARE(page.size(), 15);
    QCOMPARE(page[9], "<param name=\"param\" value=\"" + iniInPage + "\">");
    // The toolkit's own listing leaves out names it cannot decode; the system's shows each entry's bytes.
    QList<QByteArray> expected{name, ini, "index.html", "meshviewer.qvd", "play_data.js", "play_file_1.js"};
    for (const QString& file : kPageFiles) expected << file.toUtf8();
    // Plain byte order, to match RawEntries; the case-insensitive order of PublishedEntries would
    // not do here.
    std::sort(expected.begin(), expected.end());
    QCOMPARE(RawEntries(out), expected);
  }

  // Without a browser the wizard still closes after publishing, but first says that the page could not
  // be opened and where it lies.
  void NoBrowserSaysWhereThePageIs_data() {
    QTest::addColumn<bool>("publish");
    QTest::newRow("published") << true;
    QTest::newRow("nothing published") << false;
  }
  void NoBrowserSaysWhereThePageIs() {
    QFETCH(bool, publish);
    ScriptedServices services;
    // The page is still recorded as requested, but the services report that no browser opened it.
    services.browserOpens = false;
    CKiroWizard wizard(WizardStartup{QStringList{"kirowizard", SourceFile("robot.msh")}, m_app, &services});
    wizard.show();
    auto* next = wizard.findChild<QPushButton*>(QStringLiteral("nextButton"));
    for (int i = 0; i < 3; ++i) next->click();
    services.fileAnswers = QStringList{m_out};
    wizard.findChild<QPushButton*>(QStringLiteral("lastDestinationButton"))->click();
    // Clearing the field after the choice leaves the wizard with nothing to publish, which calls
    // for the other message.
    if (!publish) wizard.findChild<QLineEdit*>(QStringLiteral("lastDestination"))->clear();
    next->click();
    QVERIFY(!wizard.isVisible());
    const QString page = publish ? m_out + "/play.html" : QStringLiteral("/play.html");
    QCOMPARE(services.openedPages, QList<QUrl>{QUrl::fromLocalFile(page)});
    const QString expected = publish ? "The page was published but could not be opened in a browser. It is at:\n" + page
                                     : "The page " + page + " could not be opened in a browser.";
    QCOMPARE(services.errors, QStringList{expected});
    // In the row that publishes nothing ReadAll gives "<missing>", so the comparison is false and
    // equals publish.
    QCOMPARE(ReadAll(m_out + "/index.html") == GoldenHtml(), publish);
  }

  void LineBreakInANameAddsNoLine() {
    const QString source = SourceFile("two\nlines.msh");
    const QString action = SourceFile("tab\tbed.act", "action");
    ScriptedServices services;
    // This answer is for the click on actionAdd; the helper appends the destination behind it.
    services.fileAnswers = QStringList{action};
    PublishThroughDialog(source, m_out, services, [](CKiroWizard& wizard) {
      wizard.findChild<QPushButton*>(QStringLiteral("actionAdd"))->click();
    });
    const QStringList iniLines = Lines(ReadAll(m_out + "/two_lines.ini"));
    // The 68 lines of a plain file and one action. An unreplaced break in the source name would
    // have added another line and shifted the fixed indexes below.
    QCOMPARE(iniLines.size(), 69);
    QCOMPARE(iniLines[23], QStringLiteral("filename=two_lines.msh"));
    // Indexes 31 and 32 hold the heading of the action section, so the first action is at 33. The
    // tab has become an underscore in both the file name and the shown name.
    QCOMPARE(iniLines[33], QStringLiteral("action01=tab_bed.act;tab_bed"));
    const QStringList page = Lines(ReadAll(m_out + "/index.html"));
    QCOMPARE(page.size(), 15);
    QCOMPARE(page[9], QStringLiteral("<param name=\"param\" value=\"two_lines.ini\">"));
    QCOMPARE(ReadAll(source), kMesh);
    // The copies carry the names the parameter file gives them, not the originals' names.
    QCOMPARE(ReadAll(m_out + "/two_lines.msh"), kMesh);
    QCOMPARE(ReadAll(m_out + "/tab_bed.act"), QByteArray("action"));
    QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden),
             PublishedEntries(
                 {"index.html", "meshviewer.qvd", "play_file_2.js", "tab_bed.act", "two_lines.ini", "two_lines.msh"}));
    // The exported file has script 1, so the first action gets script 2.
    QCOMPARE(ReadAll(m_out + "/play_file_2.js"), FileScript(2, "action"));
    ExpectReferencesPresent(m_out, "two_lines.ini");
  }

  void MissingViewerScriptSkipsOnlyTheScript() {
    QVERIFY(QFile::remove(m_app + "/meshviewer.qvd"));
    const QString source = SourceFile("robot.msh");
    ScriptedServices services;
    // The capture starts before publishing, so the message written during "&Finish" is in it.
    CapturedStandardError errors;
    PublishThroughDialog(source, m_out, services, {}, false, false);
    QCOMPARE(ReadAll(m_out + "/robot.ini"), Golden("defaults.ini"));
    QCOMPARE(ReadAll(m_out + "/index.html"), GoldenHtml());
    QCOMPARE(ReadAll(m_out + "/robot.msh"), kMesh);
    QVERIFY(!QFile::exists(m_out + "/meshviewer.qvd"));
    const QStringList messages = errors.Text().split('\n', Qt::SkipEmptyParts);
    QCOMPARE(messages.size(), 1);
    // Only the beginning is compared, because the message goes on after the path.
    QVERIFY(messages[0].startsWith("kirowizard: cannot copy " + m_app + "/meshviewer.qvd"));
    QCOMPARE(services.errors[0], "Publishing did not complete:\n\n" + m_app + "/meshviewer.qvd does not exist.");
  }

  // A wizard whose folder lacks the player (a build without WebAssembly) still publishes the Part's folder and
  // the rest of the page, and says what is missing.
  void MissingPlayerSkipsOnlyThePlayer() {
    // The viewer script stays in place, so the one problem reported must be the player's.
    QVERIFY(QFile::remove(m_app + "/kiroplayer.js"));
    const QString source = SourceFile("robot.msh");
    ScriptedServices services;
    CapturedStandardError errors;
    PublishThroughDialog(source, m_out, services, {}, false, false);
    QCOMPARE(ReadAll(m_out + "/robot.ini"), Golden("defaults.ini"));
    QCOMPARE(ReadAll(m_out + "/index.html"), GoldenHtml());
    QCOMPARE(ReadAll(m_out + "/play.html"), PageFileContent("play.html"));
    // The exported file's own script is still written, although the player that would read it is
    // absent.
    QCOMPARE(ReadAll(m_out + "/play_file_1.js"), FileScript(1, kMesh));
    QVERIFY(!QFile::exists(m_out + "/kiroplayer.js"));
    QCOMPARE(services.errors[0], "Publishing did not complete:\n\n" + m_app + "/kiroplayer.js does not exist.");
  }

  void MissingDestinationWritesNothingAndStays_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");
    QTest::newRow("absent") << "absent"
                            << "The destination folder {d}/ does not exist.";
    QTest::newRow("a regular file") << "file"
                                    << "The destination {d}/ is not a folder.";
    QTest::newRow("a dangling link") << "dangling"
                                     << "The destination folder {d}/ does not exist.";
  }
  void MissingDestinationWritesNothingAndStays() {
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    const QString source = SourceFile("robot.msh");
    // Every row uses this path; the row decides whether nothing, a file or a dangling link stands
    // there.
    const QString destination = m_root->path() + "/absent";
    if (kind == "file") QVERIFY(WriteAll(destination, "a file"));
    if (kind == "dangling") QVERIFY(QFile::link(m_root->path() + "/nowhere", destination));
    ScriptedServices services;
    CapturedStandardError errors;
    PublishThroughDialog(source, destination, services, {}, false, false);
    QCOMPARE(services.errors[0], "Nothing was published:\n\n" + problem.replace("{d}", destination));
    // QFileInfo::exists follows links, so it is false for the dangling link as well as for the
    // absent folder; only the regular file exists.
    QCOMPARE(QFileInfo::exists(destination), kind == "file");
    // Creating the folder through the dangling link would have made its target appear.
    QVERIFY(!QFileInfo::exists(m_root->path() + "/nowhere"));
    // QDir::System is needed for the listing to include the dangling link. The three folders from
    // init, plus the file or link, make four.
    QCOMPARE(
        QDir(m_root->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(),
        kind == "absent" ? 3 : 4);  // app, out, source and what was made in the destination's place
    QCOMPARE(ReadAll(source), kMesh);
  }

  // A name the page needs for one file must never be taken by another: the parameter file replaced by the
  // exported file, or the page by a copy, would leave a page that refers to the wrong content.
  void NameClashesPublishNothing_data() {
    QTest::addColumn<QString>("name");        // the exported file
    QTest::addColumn<QString>("action");      // an action file chosen on page 3, or empty
    QTest::addColumn<bool>("intoItsFolder");  // published into the folder that holds it
    // The parameter file takes the source's base name with .ini, so scene.ini would need to be
    // both the exported file and its parameters.
    QTest::newRow("ends in .ini, into its own folder") << "scene.ini"
                                                       << "" << true;
    QTest::newRow("ends in .ini, elsewhere") << "scene.ini"
                                             << "" << false;
    QTest::newRow("named index.html") << "index.html"
                                      << "" << false;
    QTest::newRow("named meshviewer.qvd") << "meshviewer.qvd"
                                          << "" << false;
    // The two files have the same name but different content and lie in different folders; in one
    // destination the action would replace the exported file.
    QTest::newRow("an action of the exported file's name") << "robot.act"
                                                           << "robot.act" << false;
    QTest::newRow("named play.html") << "play.html"
                                     << "" << false;
    QTest::newRow("named as the player") << "kiroplayer.js"
                                         << "" << false;
    QTest::newRow("an action named as the data script") << "robot.msh"
                                                        << "play_data.js" << false;
    // Two files need only scripts 1 and 2, yet number 7 is refused as well: the whole name pattern
    // is reserved, not just the numbers in use.
    QTest::newRow("an action named as a file script") << "robot.msh"
                                                      << "play_file_7.js" << false;
  }
  void NameClashesPublishNothing() {
    QFETCH(QString, name);
    QFETCH(QString, action);
    QFETCH(bool, intoItsFolder);
    const QString source = SourceFile(name);
    const QString destination = intoItsFolder ? m_source : m_out;
    ScriptedServices services;
    if (!action.isEmpty()) {
      // A folder of its own lets the action have the same name as the exported file.
      QVERIFY(QDir(m_root->path()).mkdir("a"));
      const QString actionPath = m_root->path() + "/a/" + action;
      QVERIFY(WriteAll(actionPath, "action"));
      services.fileAnswers = QStringList{actionPath};
    }
    CapturedStandardError errors;
    PublishThroughDialog(
        source, destination, services,
        [&](CKiroWizard& wizard) {
          if (!action.isEmpty()) wizard.findChild<QPushButton*>(QStringLiteral("actionAdd"))->click();
        },
        false, false);
    QVERIFY(services.errors[0].startsWith("Nothing was published:\n\n"));
    QVERIFY(services.errors[0].contains(" cannot be published as "));
    QCOMPARE(ReadAll(source), kMesh);
    // The clash has to be found before the first write: the destination holds the exported file
    // alone, or nothing at all.
    QCOMPARE(QDir(destination).entryList(QDir::Files | QDir::Hidden),
             intoItsFolder ? QStringList{name} : QStringList{});
  }

  // A symbolic link at a destination path is replaced itself: whatever it points to is never written.
  void DestinationLinksAreReplacedNotFollowed_data() {
    // Each name the wizard writes is tried with a link to an existing file and with a link to a
    // missing one. Following the first would overwrite the victim; following the second would
    // create it.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("dangling");
    for (const char* entry : {"index.html", "robot.ini", "robot.msh", "meshviewer.qvd", "Walk.act", "play.html",
                              "kiroplayer.js", "play_data.js", "play_file_2.js"}) {
      // A C string streamed into a test row is stored as a QString, so it fits the column.
      QTest::newRow(entry) << entry << false;
      QTest::newRow(qPrintable(QStringLiteral("%1, dangling").arg(entry))) << entry << true;
    }
  }
  void DestinationLinksAreReplacedNotFollowed() {
    QFETCH(QString, entry);
    QFETCH(bool, dangling);
    const QString victim = m_root->path() + "/victim";
    if (!dangling) QVERIFY(WriteAll(victim, "precious"));
    // The link is in place before publishing, under exactly the name that is about to be written.
    QVERIFY(QFile::link(victim, m_out + "/" + entry));
    const QString source = SourceFile("robot.msh");
    const QString action = SourceFile("Walk.act", "walk");
    ScriptedServices services;
    services.fileAnswers = QStringList{action};
    PublishThroughDialog(source, m_out, services, [](CKiroWizard& wizard) {
      wizard.findChild<QPushButton*>(QStringLiteral("actionAdd"))->click();
    });
    if (dangling) {
      QVERIFY(!QFileInfo::exists(victim));
    } else {
      QCOMPARE(ReadAll(victim), QByteArray("precious"));
    }
    const QFileInfo replaced(m_out + "/" + entry);
    // isFile alone would also be true for a link to a regular file, so the link is ruled out
    // first.
    QVERIFY(!replaced.isSymLink());
    QVERIFY(replaced.isFile());
    QCOMPARE(ReadAll(m_out + "/robot.msh"), kMesh);
    QCOMPARE(ReadAll(m_out + "/Walk.act"), QByteArray("walk"));
    QCOMPARE(ReadAll(m_out + "/meshviewer.qvd"), kScript);
    QCOMPARE(ReadAll(m_out + "/index.html"), GoldenHtml());
    // QDir::System makes a dangling link visible in the listing, so one left behind would fail the
    // comparison.
    QCOMPARE(
        QDir(m_out).entryList(QDir::Files | QDir::Hidden | QDir::System),
        PublishedEntries({"index.html", "meshviewer.qvd", "play_file_2.js", "robot.ini", "robot.msh", "Walk.act"}));
    QCOMPARE(ReadAll(m_out + "/play_file_2.js"), FileScript(2, "walk"));
    // A new file is as readable as any other the user makes, not private to the wizard.
    QVERIFY(replaced.permissions().testFlag(QFileDevice::ReadOther) ==
            QFileInfo(source).permissions().testFlag(QFileDevice::ReadOther));
  }

  // Only regular files are published: a FIFO would block Finish for good, a device never ends.
  void NonRegularSourcesAreRefused_data() {
    // The rows marked missing create nothing at all, which separates "does not exist" from "is not
    // a regular file".
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("asAction");  // the odd file is an action; the exported file is a plain mesh
    QTest::addColumn<QString>("problem");
    const QString notRegular = "{p} is not a regular file: only regular files are published.";
    QTest::newRow("FIFO") << "fifo" << false << notRegular;
    QTest::newRow("FIFO as an action") << "fifo" << true << notRegular;
    QTest::newRow("/dev/zero") << "zero" << false << notRegular;
    QTest::newRow("folder") << "folder" << false << notRegular;
    QTest::newRow("missing") << "missing" << false << "{p} does not exist.";
    QTest::newRow("missing action") << "missing" << true << "{p} does not exist.";
  }
  void NonRegularSourcesAreRefused() {
    QFETCH(QString, kind);
    QFETCH(bool, asAction);
    QFETCH(QString, problem);
    QString odd = m_source + (asAction ? "/odd.act" : "/odd.msh");
    if (kind == "fifo") QCOMPARE(::mkfifo(QFile::encodeName(odd).constData(), 0600), 0);
    // The device lies outside the source folder, so the path itself is replaced and the expected
    // message follows it.
    if (kind == "zero") odd = "/dev/zero";
    if (kind == "folder") QVERIFY(QDir(m_source).mkdir("odd.msh"));
    // When the odd file is the action, the exported file is a valid mesh, so the refusal can come
    // only from the action.
    const QString source = asAction ? SourceFile("robot.msh") : odd;
    ScriptedServices services;
    if (asAction) services.fileAnswers = QStringList{odd};
    CapturedStandardError errors;
    PublishThroughDialog(
        source, m_out, services,
        [&](CKiroWizard& wizard) {
          if (asAction) wizard.findChild<QPushButton*>(QStringLiteral("actionAdd"))->click();
        },
        false, false);
    QCOMPARE(services.errors[0], "Nothing was published:\n\n" + problem.replace("{p}", odd));
    // One bad source stops the whole publication, even when the exported file itself is fine.
    QVERIFY(QDir(m_out).isEmpty());
    // Copied on its own, as if it had become one after the check, it is refused as quickly.
    QVERIFY(!CopyPublishedFile(odd, m_out + "/copy"));
    QVERIFY(QDir(m_out).isEmpty());
  }

  // A name with control characters or bytes that are no UTF-8 is shown escaped, as every tool prints names:
  // in the dialog's message and on standard error alike, never as raw control characters.
  void NamesInMessagesAreEscaped() {
    // The file is never created, which is the simplest way to have its name appear in a message.
    const QString odd = m_source + FromLocalBytes(QByteArray("/odd\x1b[2J\ncaf\xe9.msh"));
    const QString shown = m_source + QStringLiteral("/odd\\u001b[2J\\u000acaf\\xe9.msh");
    ScriptedServices services;
    CapturedStandardError errors;
    PublishThroughDialog(odd, m_out, services, {}, false, false);
    QCOMPARE(services.errors[0], "Nothing was published:\n\n" + shown + " does not exist.");
    // The comparison is exact: one line with the program's name in front, so a raw line break in
    // the file name would show as a second line.
    QCOMPARE(errors.Text(), "kirowizard: " + shown + " does not exist.\n");
    QVERIFY(QDir(m_out).isEmpty());
  }

  void FailedCopyStaysOnTheLastPageUntilMended() {
    const QString source = SourceFile("robot.msh");
    QVERIFY(QDir(m_out).mkdir("robot.msh"));  // a folder in the way of the copy
    ScriptedServices services;
    QStringList arguments{"kirowizard", source};
    CKiroWizard wizard(WizardStartup{arguments, m_app, &services});
    wizard.show();
    auto* next = wizard.findChild<QPushButton*>(QStringLiteral("nextButton"));
    for (int i = 0; i < 3; ++i) next->click();
    services.fileAnswers = QStringList{m_out};
    wizard.findChild<QPushButton*>(QStringLiteral("lastDestinationButton"))->click();
    // A value other than the default, so the second attempt can show that the settings outlived
    // the failed one.
    wizard.findChild<QSpinBox*>(QStringLiteral("pageOneFrameRate"))->setValue(25);
    CapturedStandardError errors;
    next->click();
    QVERIFY(wizard.isVisible());
    QCOMPARE(wizard.CurrentPage(), 4);
    QVERIFY(services.openedPages.isEmpty());
    QCOMPARE(services.errors.size(), 1);
    QVERIFY(services.errors[0].startsWith("Publishing did not complete:\n\n" + source + " could not be copied to " +
                                          m_out + "/robot.msh: "));
    QCOMPARE(services.errors[0].count('\n'), 2);  // the heading, an empty line and one problem
    // The obstacle is still a folder, and the listing below leaves it out because it asks for
    // files only.
    QVERIFY(QFileInfo(m_out + "/robot.msh").isDir());
    // No temporary file left behind.
    QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden),
             PublishedEntries({"index.html", "meshviewer.qvd", "robot.ini"}));
    // Mended, "&Finish" again publishes with the settings kept.
    QVERIFY(QDir(m_out).rmdir("robot.msh"));
    next->click();
    QVERIFY(!wizard.isVisible());
    // Still one: that is the message of the first attempt, and the second added none.
    QCOMPARE(services.errors.size(), 1);
    QCOMPARE(ReadAll(m_out + "/robot.msh"), kMesh);
    QVERIFY(Lines(ReadAll(m_out + "/robot.ini")).contains("fps=25"));
    QCOMPARE(services.openedPages.size(), 1);
    ExpectReferencesPresent(m_out, "robot.ini");
  }

  // A big file goes through a small buffer: the copy's peak memory does not grow with the file.
  void BigFilesAreCopiedInChunks() {
    // 96 MiB, six times the growth allowed below, so holding the whole file in memory cannot pass.
    const qint64 size = qint64(96) << 20;
    const QString source = m_source + "/big.msh";
    {
      QFile big(source);
      QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(size));  // sparse: cheap to make
      // The last four bytes are the only written data, so finding them in the copy proves that the
      // end of the file was reached. The enclosing block closes the file before it is copied.
      QVERIFY(big.seek(size - 4) && big.write("tail") == 4);
    }
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // On Linux, writing 5 to clear_refs resets the peak resident size to the current one. Without
    // that, a higher peak from an earlier test would hide any growth here.
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) QSKIP("the peak memory cannot be reset here");
    clear.close();
    const auto peakKiB = []() {
      QFile status(QStringLiteral("/proc/self/status"));
      if (!status.open(QIODevice::ReadOnly)) return qint64(-1);
      for (const QByteArray& line : status.readAll().split('\n')) {
        // The line reads like "VmHWM:  51200 kB". Cutting six characters and trimming leaves
        // "51200 kB", whose first piece is the number in KiB.
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
      }
      return qint64(-1);
    };
    const qint64 before = peakKiB();
    // Catches the -1 returned when the status cannot be read; a difference taken from it would
    // mean nothing.
    QVERIFY(before > 0);
    QVERIFY(CopyPublishedFile(source, m_out + "/big.msh"));
    const qint64 growth = peakKiB() - before;
    // The limit is 16 MiB in KiB, which leaves room for buffers and allocator noise.
    QVERIFY2(growth < 16 * 1024, qPrintable(QStringLiteral("peak grew by %1 KiB").arg(growth)));
    QFile copy(m_out + "/big.msh");
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.size(), size);
    QVERIFY(copy.seek(size - 4));
    QCOMPARE(copy.read(4), QByteArray("tail"));
  }

  void FailedWriteKeepsTheOldFile() {
    const QString page = m_out + "/index.html";
    const QString copy = m_out + "/robot.msh";
    QVERIFY(WriteAll(page, "old page"));
    QVERIFY(WriteAll(copy, "old copy"));
    const QString source = SourceFile("robot.msh", QByteArray(4096, 'm'));
    QVERIFY(QDir(m_out).mkdir("robot.ini"));  // a folder in the way cannot be replaced by a file
    CapturedStandardError errors;
    // This failure happens before the size limit is set and accounts for the first of the three
    // messages counted at the end.
    QVERIFY(!WriteLines(m_out + "/robot.ini", {"a", "b"}));
    QVERIFY(QFileInfo(m_out + "/robot.ini").isDir());
    // A file size limit makes every write past 16 bytes fail, as a full disk would, even for root.
    struct rlimit old {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    // The default action of SIGXFSZ ends the process. Ignored, it lets the write fail with an
    // error that the code under test can report.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered; the hard limit stays, so the old value can be put back
    // without privileges.
    small.rlim_cur = 16;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The results are stored and checked later, because a failing check would return at once and
    // leave the limit and the signal setting in force for the following tests.
    const bool pageWritten = WriteLines(page, {QString(100, 'p')});
    const bool copied = CopyPublishedFile(source, copy);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!pageWritten);
    QVERIFY(!copied);
    QCOMPARE(ReadAll(page), QByteArray("old page"));
    QCOMPARE(ReadAll(copy), QByteArray("old copy"));
    // The page and the copy; the folder robot.ini is not counted among files.
    QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden).size(), 2);  // no temporary file left behind
    const QStringList messages = errors.Text().split('\n', Qt::SkipEmptyParts);
    QCOMPARE(messages.size(), 3);
    QVERIFY(messages[1].startsWith("kirowizard: cannot write " + page + ": "));
    QVERIFY(messages[2].startsWith("kirowizard: cannot copy " + source + " to " + copy + ": "));
  }

  // A wizard ended by a signal from outside (kill, Ctrl-C, a closed terminal) while it copies a large file
  // into the folder: the part it was writing is gone, the earlier copy is as it was, and the process ends by
  // the signal, as a shell expects.
  void ASignalDuringACopyLeavesTheFolderAsItWas() {
    const QString copy = m_out + "/robot.msh";
    const QString source = m_source + "/robot.msh";
    // Sparse: read back as zeros at once, while its copy writes every byte.
    QVERIFY(WriteAll(source, "MSH"));
    // Extends the three bytes to 256 MiB, so that the copy takes long enough to be caught in
    // progress.
    QCOMPARE(::truncate(QFile::encodeName(source).constData(), off_t(256) << 20), 0);
    const QByteArray folder = QFile::encodeName(m_out);
    // Tells whether a file still being written is in the destination. The prefix ".kirowizard-" is
    // 12 characters long; a folder that cannot be opened counts as holding none.
    const auto staged = [&]() {
      DIR* listing = ::opendir(folder.constData());
      bool found = false;
      while (const dirent* entry = listing ? ::readdir(listing) : nullptr) {
        found = found || std::strncmp(entry->d_name, ".kirowizard-", 12) == 0;
      }
      if (listing) ::closedir(listing);
      return found;
    };
    // Every signal whose default action ends a process: all but those that stop it, continue it or are
    // ignored, and SIGKILL, which cannot be caught; the real-time ones too.
    std::vector<int> endingSignals;
    const int notEnding[] = {SIGKILL, SIGSTOP, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGCHLD, SIGURG, SIGWINCH};
    // Of the 31 standard signals, the nine listed above are left out and 22 remain.
    for (int signal = 1; signal < 32; ++signal)
      if (std::find(std::begin(notEnding), std::end(notEnding), signal) == std::end(notEnding))
        endingSignals.push_back(signal);
    // SIGRTMIN is read while running, because the C library keeps the first real-time signals for
    // itself.
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) endingSignals.push_back(signal);
    for (const int signal : endingSignals) {
      bool checked = false;
      // A machine busy enough to hold the signal back until the copy is in place makes an attempt say nothing.
      for (int attempt = 0; attempt < 3 && !checked; ++attempt) {
        // Written anew for each attempt, since an attempt that finished its copy has replaced it.
        QVERIFY(WriteAll(copy, "old copy"));
        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
          const struct rlimit noCore = {0, 0};  // the cores of SIGQUIT, SIGSEGV and the others are not wanted
          ::setrlimit(RLIMIT_CORE, &noCore);
          // Installed in the child only, so the test process keeps its own signal handling. The
          // child leaves through _exit, which runs no destructors; a normal exit could run cleanup
          // that belongs to the parent.
          kiro::support::RemoveStagedFilesWhenInterrupted();
          ::_exit(CopyPublishedFile(source, copy) ? 0 : 1);
        }
        int status = 0;
        // The loop below polls without sleeping: waitpid with WNOHANG gives 0 while the child
        // runs, and the loop stops once the temporary file appears or the child has ended. In the
        // latter case the child is already reaped and seen stays false, so no signal is sent to a
        // process that is gone.
        bool seen = false;
        while (!seen && ::waitpid(pid, &status, WNOHANG) == 0) seen = staged();
        if (seen) {
          ::kill(pid, signal);
          // Waits until the child has really ended; checking the folder earlier would race with
          // its cleanup.
          QCOMPARE(::waitpid(pid, &status, 0), pid);
        }
        if (!seen || ReadAll(copy) != "old copy") continue;  // the copy was done when the signal came
        checked = true;
        // WIFSIGNALED is false for a process that exits by itself, so a handler that cleans up and
        // calls exit would fail here, whatever code it returned.
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == signal, qPrintable(QString::number(status)));
        QVERIFY(!staged());
        QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden), QStringList{"robot.msh"});
      }
      QVERIFY2(checked, qPrintable(QStringLiteral("signal %1 came after the copy in every attempt").arg(signal)));
    }
  }

  void ReplacedFilesLoseTheirOldContent() {
    // The old files are longer than the new ones, so overwriting without truncating would leave a
    // tail of x or y behind.
    QVERIFY(WriteAll(m_out + "/index.html", QByteArray(5000, 'x')));
    QVERIFY(WriteAll(m_out + "/robot.msh", QByteArray(5000, 'y')));
    const QString source = SourceFile("robot.msh");
    ScriptedServices services;
    PublishThroughDialog(source, m_out, services);
    QCOMPARE(ReadAll(m_out + "/index.html"), GoldenHtml());
    QCOMPARE(ReadAll(m_out + "/robot.msh"), kMesh);
  }

  void IntensityIsWrittenInUnits_data() {
    QTest::addColumn<int>("tenths");
    QTest::addColumn<QString>("text");
    // Whole units appear without a decimal point: 10 tenths give "1" and 15 give "1.5".
    QTest::newRow("0") << 0 << "0";
    QTest::newRow("1") << 1 << "0.1";
    QTest::newRow("10") << 10 << "1";
    QTest::newRow("15") << 15 << "1.5";
    // 33 times 0.1 in double is 3.3000000000000003, so this row catches text made with too many
    // digits.
    QTest::newRow("33") << 33 << "3.3";
    QTest::newRow("100") << 100 << "10";
  }
  void IntensityIsWrittenInUnits() {
    QFETCH(int, tenths);
    QFETCH(QString, text);
    QCOMPARE(IntensityText(tenths), text);
    ScriptedServices services;
    // The path need not exist, because only the settings are collected and nothing is copied.
    CKiroWizard wizard(WizardStartup{QStringList{"kirowizard", "/m/robot.msh"}, m_app, &services});
    wizard.findChild<QSpinBox*>(QStringLiteral("lightIntensity"))->setValue(tenths);
    // contains on a string list matches whole entries, so intensity=1 is not satisfied by
    // intensity=10 or intensity=1.5.
    QVERIFY(BuildIni(wizard.CollectPublishSettings()).contains("intensity=" + text));
  }

  // Each value has to differ from the control's default, or no line would change. Where several
  // controls share a line, the row also fixes the others' defaults: width 640 gives
  // resolution=640,240.
  void EveryKeyReadsItsOwnControl_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QVariant>("value");  // int for spin boxes and lists, bool for check boxes, QColor for "..."
    QTest::addColumn<QString>("line");
    const QColor colour(1, 2, 3);
    QTest::newRow("width") << "pageOneWidth" << QVariant(640) << "resolution=640,240";
    QTest::newRow("height") << "pageOneHeight" << QVariant(480) << "resolution=320,480";
    QTest::newRow("full screen") << "pageOneFullScreen" << QVariant(true) << "fullscreen=1";
    QTest::newRow("frame rate") << "pageOneFrameRate" << QVariant(25) << "fps=25";
    QTest::newRow("loader") << "pageOneLoader" << QVariant(true) << "loader=1";
    QTest::newRow("loader colour") << "pageOneLoaderColorButton" << QVariant(colour) << "loader_col=1,2,3";
    QTest::newRow("viewport colour") << "viewportColorButton" << QVariant(colour) << "viewport_col=1,2,3";
    QTest::newRow("z-buffer") << "pageOneZBuffer" << QVariant(true) << "zbuffer=1";
    QTest::newRow("super sample") << "pageOneSuperSample" << QVariant(true) << "supersample=1";
    QTest::newRow("render mode") << "meshRenderMode" << QVariant(1) << "rendermode=1";
    QTest::newRow("shade mode") << "meshShadeMode" << QVariant(0) << "shademode=0";
    QTest::newRow("cull mode") << "meshCullMode" << QVariant(2) << "cullmode=2";
    QTest::newRow("mesh angle X") << "meshAngleX" << QVariant(5) << "mesh_angle=5,0,0";
    QTest::newRow("mesh angle Y") << "meshAngleY" << QVariant(6) << "mesh_angle=0,6,0";
    QTest::newRow("mesh angle Z") << "meshAngleZ" << QVariant(360) << "mesh_angle=0,0,360";
    QTest::newRow("pivot Y") << "meshPivotY" << QVariant(7) << "pivot_pos=0,7,0";
    QTest::newRow("camera X") << "cameraPositionX" << QVariant(-3) << "camera_pos=-3,0,-200";
    QTest::newRow("fov") << "cameraFov" << QVariant(45) << "fov=45";
    QTest::newRow("target Z") << "cameraTargetZ" << QVariant(9) << "target_pos=0,0,9";
    QTest::newRow("orbit") << "cameraOrbit" << QVariant(true) << "interaction_orbit=1";
    QTest::newRow("zoom") << "cameraZoom" << QVariant(true) << "interaction_zoom=1";
    QTest::newRow("pan") << "cameraPan" << QVariant(true) << "interaction_pan=1";
    QTest::newRow("light Y") << "lightPositionY" << QVariant(-7) << "light_pos=250,-7,-500";
    QTest::newRow("light colour") << "lightColorButton" << QVariant(colour) << "light_col=1,2,3";
    QTest::newRow("near") << "lightNear" << QVariant(-20) << "near=-20";
    QTest::newRow("far") << "lightFar" << QVariant(10000) << "far=10000";
    QTest::newRow("sequence") << "sequenceActivated" << QVariant(false) << "sequence=0";
    QTest::newRow("speed") << "sequenceSpeed" << QVariant(50) << "sequence_speed=50";
    QTest::newRow("sequence Y") << "sequenceAngleY" << QVariant(10000) << "sequence_angle=720,10000,360";
    QTest::newRow("window colour") << "panelWindowColorButton" << QVariant(colour) << "window_col=1,2,3";
    QTest::newRow("mesh panel") << "panelMesh" << QVariant(true) << "window_mesh=1";
    QTest::newRow("light panel") << "panelLight" << QVariant(true) << "window_light=1";
    QTest::newRow("camera panel") << "panelCamera" << QVariant(true) << "window_camera=1";
    QTest::newRow("player panel") << "panelPlayer" << QVariant(true) << "window_player=1";
  }
  void EveryKeyReadsItsOwnControl() {
    QFETCH(QString, control);
    QFETCH(QVariant, value);
    QFETCH(QString, line);
    ScriptedServices services;
    CKiroWizard wizard(WizardStartup{QStringList{"kirowizard", "/m/robot.msh"}, m_app, &services});
    QWidget* widget = wizard.findChild<QWidget*>(control);
    // Stops a misspelt control name here, before the casts below would quietly skip every branch.
    QVERIFY(widget != nullptr);
    if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
      spin->setValue(value.toInt());
      // setValue clamps to the control's range; this check shows that the row's value was accepted
      // as given.
      QCOMPARE(spin->value(), value.toInt());
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
      check->setChecked(value.toBool());
    } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
      list->setCurrentIndex(value.toInt());
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
      // The answer has to be queued before the click, which asks for the colour at once.
      services.colorAnswers = {value.value<QColor>()};
      button->click();
    }
    const QStringList lines = BuildIni(wizard.CollectPublishSettings());
    const QStringList golden = Lines(Golden("defaults.ini"));
    QCOMPARE(lines.size(), golden.size());
    QStringList changed;
    for (int i = 0; i < lines.size(); ++i) {
      if (lines[i] != golden[i]) changed << lines[i];
    }
    // Exactly one line may differ from the defaults. A control that fed a second key would add an
    // entry, and one that fed the wrong key would give a different line.
    QCOMPARE(changed, QStringList{line});
  }

  void ActionsAreListedAndCopiedWhateverTheType() {
    QVERIFY(QDir(m_root->path()).mkpath("a") && QDir(m_root->path()).mkpath("b"));
    const QString first = m_root->path() + "/a/Walk.act";
    // The same name as the first action but from another folder: both are listed, but they share
    // one copy in the destination.
    const QString second = m_root->path() + "/b/Walk.act";
    const QString third = m_root->path() + "/a/run.action.act";
    QVERIFY(WriteAll(first, "first walk") && WriteAll(second, "second walk") && WriteAll(third, "run"));
    const QString source = SourceFile("robot.msh");  // a mesh: the action group stays hidden
    ScriptedServices services;
    services.fileAnswers = QStringList{first, second, third};
    PublishThroughDialog(source, m_out, services, [](CKiroWizard& wizard) {
      auto* add = wizard.findChild<QPushButton*>(QStringLiteral("actionAdd"));
      // Each click takes the next of the three answers, so the actions are listed in that order.
      for (int i = 0; i < 3; ++i) add->click();
    });
    const QStringList lines = Lines(ReadAll(m_out + "/robot.ini"));
    QCOMPARE(lines.size(), 71);
    // The shown name drops ".act" wherever it occurs, not just at the end: run.action.act loses it
    // twice and becomes runion.
    QCOMPARE(lines.mid(31, 5), (QStringList{"# action parameters", "#----------------------", "action01=Walk.act;Walk",
                                            "action02=Walk.act;Walk", "action03=run.action.act;runion"}));
    // The later action of the same name wins.
    QCOMPARE(ReadAll(m_out + "/Walk.act"), QByteArray("second walk"));
    QCOMPARE(ReadAll(m_out + "/run.action.act"), QByteArray("run"));
    // The page carries each name once, with the bytes its copy got.
    QCOMPARE(ReadAll(m_out + "/play_file_2.js"), FileScript(2, "second walk"));
    // Script numbers count distinct names rather than actions: the third action gets number 3
    // because both Walk.act entries share number 2.
    QCOMPARE(ReadAll(m_out + "/play_file_3.js"), FileScript(3, "run"));
    QVERIFY(!QFile::exists(m_out + "/play_file_4.js"));
  }

  void ActionKeysWidenPastNinetyNine() {
    ScriptedServices services;
    CKiroWizard wizard(WizardStartup{QStringList{"kirowizard", "/m/robot.skn"}, m_app, &services});
    PublishSettings settings = wizard.CollectPublishSettings();
    // The paths use backslashes, and only the last component may reach the file, so C:\m\a1.act is
    // written as a1.act.
    for (int i = 1; i <= 100; ++i)
      settings.actions.append(PublishedAction{QStringLiteral("C:\\m\\a%1.act").arg(i), "x"});
    const QStringList lines = BuildIni(settings);
    // The 68 lines of a file without actions and one for each of the 100 added here.
    QCOMPARE(lines.size(), 168);
    QCOMPARE(lines[33], QStringLiteral("action01=a1.act;x"));
    QCOMPARE(lines[33 + 8], QStringLiteral("action09=a9.act;x"));
    // Numbers are padded to two digits, so the hundredth key simply grows to three and is not cut
    // or wrapped.
    QCOMPARE(lines[33 + 99], QStringLiteral("action100=a100.act;x"));
  }

  void SameFileIsDecidedByTheResolvedPath() {
    const QString source = SourceFile("robot.msh");
    // The two texts differ but resolve to one file, so this must count as the same.
    QVERIFY(IsSameFile(source, m_out + "/../source/robot.msh"));
    QVERIFY(!IsSameFile(source, m_source + "/Robot.msh"));  // Linux names are case-sensitive
    QVERIFY(!IsSameFile(source, m_out + "/robot.msh"));
    // With both files present, the copy must replace the one whose name differs only in case;
    // taking them for the same file would leave "another" in place.
    SourceFile("Robot.msh", "another");
    QVERIFY(CopyPublishedFile(source, m_source + "/Robot.msh"));
    QCOMPARE(ReadAll(m_source + "/Robot.msh"), kMesh);
  }
};

// Supplies main with the QApplication that the dialogs need before they can be built, and runs the
// slots above.
QTEST_MAIN(PublishTest)
#include "publish_test.moc"
