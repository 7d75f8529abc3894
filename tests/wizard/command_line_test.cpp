// The wizard's command line: its one argument, the exported file, beside --help and --version and the
// conventions of the system's programs; and the program itself answering them without a display, and saying that it
// needs one to open its window.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "file_names.h"
#include "toolkit_start.h"
#include "wizard_command_line.h"

namespace {

std::vector<std::string> Words(const QStringList& words) {
  std::vector<std::string> argv{"kirowizard"};
  for (const QString& word : words) argv.push_back(LocalBytes(word).toStdString());
  return argv;
}

struct ProgramRun {
  int status = -1;
  QByteArray output;  // standard output and error together
};

// The real program, with no display at all: what needs none must not ask for one. environment is set for it
// beside ("DISPLAY=:77"); folder, when given, is its working folder.
ProgramRun RunWithoutDisplay(const QString& arguments, const QString& environment = QString(),
                             const QString& folder = QString()) {
  const QString command =
      QStringLiteral("cd '%4' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM %3 '%1/kirowizard' %2 2>&1")
          .arg(QStringLiteral(KIRO_WIZARD_DIR), arguments, environment,
               folder.isEmpty() ? QStringLiteral(".") : folder);
  ProgramRun run;
  FILE* pipe = popen(command.toLocal8Bit().constData(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, qsizetype(n));
  const int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

}  // namespace

class CommandLineTest : public QObject {
  Q_OBJECT

 private slots:
  // With the toolkit's options taken out: what the wizard opens, or the answer it gives instead.
  void WordsAfterTheToolkitsOptions_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("startFile");  // the start file the dialog is given
    QTest::addColumn<QString>("message");
    const int open = WizardCommandLine::kOpen, help = WizardCommandLine::kHelp;
    const int version = WizardCommandLine::kVersion, refused = WizardCommandLine::kRefused;
    QTest::newRow("nothing: the welcome page") << QStringList{} << open << ""
                                               << "";
    QTest::newRow("a file") << QStringList{"/m/robot.msh"} << open << "/m/robot.msh"
                            << "";
    QTest::newRow("the exporter's quoted path") << QStringList{"\"/m/a b.scn\""} << open << "/m/a b.scn"
                                                << "";
    QTest::newRow("words after the file are ignored") << QStringList{"/m/a.msh", "/m/b.msh"} << open << "/m/a.msh"
                                                      << "";
    QTest::newRow("--help") << QStringList{"--help"} << help << ""
                            << "";
    QTest::newRow("-h after a file") << QStringList{"/m/a.msh", "-h"} << help << ""
                                     << "";
    QTest::newRow("--version") << QStringList{"--version"} << version << ""
                               << "";
    QTest::newRow("help wins over version") << QStringList{"--version", "--help"} << help << ""
                                            << "";
    QTest::newRow("a file named --help after --") << QStringList{"--", "--help"} << open << "--help"
                                                  << "";
    QTest::newRow("a file named -x after --") << QStringList{"--", "-x"} << open << "-x"
                                              << "";
    QTest::newRow("a file named -x written ./-x") << QStringList{"./-x"} << open << "./-x"
                                                  << "";
    QTest::newRow("a file named -") << QStringList{"-"} << open << "-"
                                    << "";
    QTest::newRow("an unknown option") << QStringList{"-x"} << refused << ""
                                       << "unknown option '-x' (for a file named -x, write ./-x or -- -x)";
    QTest::newRow("an unknown long option") << QStringList{"--frob", "/m/a.msh"} << refused << ""
                                            << "unknown option '--frob' (for a file named --frob, write ./--frob or "
                                               "-- --frob)";
    QTest::newRow("a control character, escaped")
        << QStringList{QString::fromUtf8("-\x1b[31mRED")} << refused << ""
        << "unknown option '-\\u001b' in '-\\u001b[31mRED' (for a file named -\\u001b[31mRED, write "
           "./-\\u001b[31mRED or -- -\\u001b[31mRED)";
    QTest::newRow("--help takes no value") << QStringList{"--help=1"} << refused << ""
                                           << "option --help takes no value";
  }
  void WordsAfterTheToolkitsOptions() {
    QFETCH(QStringList, words);
    QFETCH(int, action);
    QFETCH(QString, startFile);
    QFETCH(QString, message);
    const WizardCommandLine line = ReadWizardCommandLine(Words(words), false);
    QCOMPARE(int(line.action), action);
    QCOMPARE(QString::fromStdString(line.message), message);
    if (action == WizardCommandLine::kOpen) QCOMPARE(StartFileFromArguments(line.arguments), startFile);
  }

  // Before the toolkit has taken out its options they are taken out by their names, since the toolkit's own
  // options (-platform offscreen) are no mistake; a word that is neither the toolkit's nor the wizard's is
  // refused already, as it is once the toolkit has started.
  void WordsBeforeTheToolkitsOptions_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("startFile");
    QTest::addColumn<QString>("message");
    const int open = WizardCommandLine::kOpen, help = WizardCommandLine::kHelp;
    const int version = WizardCommandLine::kVersion, refused = WizardCommandLine::kRefused;
    QTest::newRow("the toolkit's options") << QStringList{"-platform", "offscreen", "/m/a.msh"} << open << "/m/a.msh"
                                           << "";
    QTest::newRow("the toolkit's options with two dashes, a value after =, and one without a value")
        << QStringList{"--platform", "offscreen", "-style=fusion", "-reverse", "-qwindowtitle", "A b", "/m/a.msh"}
        << open << "/m/a.msh"
        << "";
    QTest::newRow("a toolkit option's value that reads as an option is its value")
        << QStringList{"-stylesheet", "--frob", "/m/a.msh"} << open << "/m/a.msh"
        << "";
    QTest::newRow("an unknown option is refused at once")
        << QStringList{"-x"} << refused << ""
        << "unknown option '-x' (for a file named -x, write ./-x or -- -x)";
    QTest::newRow("an unknown long option among the toolkit's")
        << QStringList{"-platform", "offscreen", "--frobnicate", "/m/a.msh"} << refused << ""
        << "unknown option '--frobnicate' (for a file named --frobnicate, write ./--frobnicate or -- "
           "--frobnicate)";
    QTest::newRow("a word of any length is named once, cut")
        << QStringList{"--" + QString(100000, 'w')} << refused << ""
        << "unknown option '--" + QString(62, 'w') +
               "...' (100002 bytes) (for a file of that name, write ./ or -- before it)";
    QTest::newRow("--help among them") << QStringList{"-platform", "offscreen", "--help"} << help << ""
                                       << "";
    QTest::newRow("--version") << QStringList{"--version"} << version << ""
                               << "";
    QTest::newRow("--help after -- is a file") << QStringList{"--", "--help"} << open << "--help"
                                               << "";
    QTest::newRow("a toolkit option after -- is a file") << QStringList{"--", "-reverse"} << open << "-reverse"
                                                         << "";
    QTest::newRow("-V is --version") << QStringList{"-V"} << version << ""
                                     << "";
    // The toolkit would drop the option without a word, and open on its default platform.
    for (const char* option : {"-platform", "-style", "-display", "--platform", "-qwindowtitle"})
      QTest::newRow(qPrintable(QStringLiteral("%1 without its value").arg(QLatin1String(option))))
          << QStringList{"/m/a.msh", option} << refused << ""
          << QStringLiteral("option %1 needs a value").arg(QLatin1String(option));
    QTest::newRow("a value after = for an option that takes none")
        << QStringList{"-reverse=1", "/m/a.msh"} << refused << ""
        << "option -reverse takes no value";
    QTest::newRow("the toolkit's options with their values after =")
        << QStringList{"-platform=offscreen", "--display=:1", "-qwindowtitle=", "/m/a.msh"} << open << "/m/a.msh"
        << "";
  }
  void WordsBeforeTheToolkitsOptions() {
    QFETCH(QStringList, words);
    QFETCH(int, action);
    QFETCH(QString, startFile);
    QFETCH(QString, message);
    const WizardCommandLine line = ReadWizardCommandLine(Words(words), true);
    QCOMPARE(int(line.action), action);
    QCOMPARE(QString::fromStdString(line.message), message);
    if (action == WizardCommandLine::kOpen) QCOMPARE(StartFileFromArguments(line.arguments), startFile);
  }

  // The toolkit reads a value after its option as the next word only: a value after "=" is made so, and the
  // words from "--" on are the wizard's.
  void TheToolkitIsGivenItsOptionsAsItReadsThem_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("given");
    QTest::newRow("after =") << QStringList{"-platform=offscreen", "--style=fusion", "-reverse", "/m/a.msh"}
                             << QStringList{"-platform", "offscreen", "--style", "fusion", "-reverse", "/m/a.msh"};
    QTest::newRow("an empty value, and = in a value") << QStringList{"-qwindowtitle=", "-stylesheet=a=b.qss"}
                                                      << QStringList{"-qwindowtitle", "", "-stylesheet", "a=b.qss"};
    QTest::newRow("as the next word") << QStringList{"-platform", "offscreen", "/m/a.msh"}
                                      << QStringList{"-platform", "offscreen", "/m/a.msh"};
    QTest::newRow("after --") << QStringList{"--", "-platform=offscreen"} << QStringList{"--", "-platform=offscreen"};
  }
  void TheToolkitIsGivenItsOptionsAsItReadsThem() {
    QFETCH(QStringList, words);
    QFETCH(QStringList, given);
    const ToolkitWords split = SplitToolkitOptions(Words(words));
    QCOMPARE(QString::fromStdString(split.error), QString());
    QCOMPARE(split.argv, Words(given));
  }

  // Why no window opens, from what the toolkit said and the environment: every message says what is missing and
  // how to give the wizard a display.
  void TheMessageSaysWhyNoWindowOpens_data() {
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QString>("reason");
    const QString fatal;
    QTest::newRow("no display set") << QStringList{"qt.qpa.xcb: could not connect to display "} << ""
                                    << ""
                                    << "no display is set (DISPLAY is empty)";
    QTest::newRow("a display that does not answer")
        << QStringList{"qt.qpa.xcb: could not connect to display :77"} << ":77"
        << ""
        << "the display ':77' (DISPLAY) does not answer";
    QTest::newRow("a platform the toolkit lacks")
        << QStringList{"qt.qpa.plugin: Could not find the Qt platform plugin \"bo\x1bgus\" in \"\""} << ""
        << ""
        << "the toolkit has no platform 'bo\\u001bgus' (named by -platform or QT_QPA_PLATFORM; it has "
           "minimal, offscreen, xcb)";
    QTest::newRow("a Wayland display that does not answer")
        << QStringList{"qt.qpa.wayland: Failed to create wl_display (No such file or directory)"} << ""
        << "wayland-9"
        << "the Wayland display 'wayland-9' (WAYLAND_DISPLAY) does not answer";
    QTest::newRow("words the wizard does not know, with a display set")
        << QStringList{"qt.qpa.egl: no \x1b screen\nat all"} << ":0"
        << ""
        << "the toolkit said: 'qt.qpa.egl: no \\u001b screen'";
  }
  void TheMessageSaysWhyNoWindowOpens() {
    QFETCH(QStringList, warnings);
    QFETCH(QString, display);
    QFETCH(QString, wayland);
    QFETCH(QString, reason);
    ToolkitStartFailure failure;
    for (const QString& warning : warnings) failure.warnings.push_back(warning.toStdString());
    failure.fatal =
        "This application failed to start because no Qt platform plugin could be initialized. Reinstalling the "
        "application may fix this problem.\n\nAvailable platform plugins are: minimal, offscreen, xcb.\n";
    failure.display = display.toStdString();
    failure.waylandDisplay = wayland.toStdString();
    const QString message = QString::fromStdString(ToolkitStartMessage(failure));
    QCOMPARE(message, "the wizard needs a display, and cannot open its window: " + reason +
                          "; set DISPLAY, or run it under xvfb-run (xvfb-run -a kirowizard FILE)");
  }

  // Without a display the wizard says so in one line and ends with status 1, whatever it was asked to open
  // and on whatever platform it was sent to, in place of the toolkit's abort; it writes nothing.
  void TheProgramSaysItNeedsADisplay_data() {
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a file") << "scene.scn"
                            << ""
                            << "no display is set (DISPLAY is empty)";
    QTest::newRow("the file -") << "-"
                                << ""
                                << "no display is set (DISPLAY is empty)";
    QTest::newRow("the welcome page") << ""
                                      << ""
                                      << "no display is set (DISPLAY is empty)";
    QTest::newRow("a display that does not answer") << "scene.scn"
                                                    << "DISPLAY=:77"
                                                    << "the display ':77' (DISPLAY) does not answer";
    QTest::newRow("-platform bogus") << "-platform bogus scene.scn"
                                     << ""
                                     << "the toolkit has no platform 'bogus'";
    QTest::newRow("-platform=bogus") << "-platform=bogus scene.scn"
                                     << ""
                                     << "the toolkit has no platform 'bogus'";
    QTest::newRow("QT_QPA_PLATFORM=bogus") << "scene.scn"
                                           << "QT_QPA_PLATFORM=bogus"
                                           << "the toolkit has no platform 'bogus'";
  }
  void TheProgramSaysItNeedsADisplay() {
    QFETCH(QString, arguments);
    QFETCH(QString, environment);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QFile(folder.filePath("scene.scn")).open(QIODevice::WriteOnly));
    const ProgramRun run = RunWithoutDisplay(arguments, environment, folder.path());
    QCOMPARE(run.status, 1);
    QVERIFY2(
        run.output.startsWith("kirowizard: the wizard needs a display, and cannot open its window: " + reason.toUtf8()),
        run.output.constData());
    QVERIFY2(run.output.endsWith("; set DISPLAY, or run it under xvfb-run (xvfb-run -a kirowizard FILE)\n"),
             run.output.constData());
    QCOMPARE(run.output.count('\n'), 1);
    QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"scene.scn"});
  }

  // A toolkit option without its value is refused with status 2 before anything else, display or none.
  void TheProgramRefusesAToolkitOptionWithoutItsValue() {
    for (const QString& words : {QStringLiteral("scene.scn -platform"), QStringLiteral("-style"),
                                 QStringLiteral("scene.scn -display"), QStringLiteral("-reverse=1 scene.scn")}) {
      for (const QString& environment : {QString(), QStringLiteral("QT_QPA_PLATFORM=offscreen")}) {
        const ProgramRun run = RunWithoutDisplay(words, environment);
        QCOMPARE(run.status, 2);
        QVERIFY2(run.output.startsWith("kirowizard: option -"), run.output.constData());
        QVERIFY2(run.output.count('\n') == 2, run.output.constData());
      }
    }
  }

  // A platform that needs no display opens the wizard without one, named in either form or by the environment:
  // it is still open a few seconds later, having said nothing (where it fails, it fails at once).
  void APlatformThatNeedsNoDisplayOpensTheWizard() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (const QString& words : {QStringLiteral("-platform offscreen"), QStringLiteral("-platform=offscreen"),
                                 QStringLiteral("--platform=offscreen"), QStringLiteral("")}) {
      const QString environment = QStringLiteral("XDG_RUNTIME_DIR=%1 %2 timeout 3")
                                      .arg(QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")),
                                           words.isEmpty() ? "QT_QPA_PLATFORM=offscreen" : "");
      const ProgramRun run = RunWithoutDisplay(words + " scene.msh", environment, folder.path());
      QVERIFY2(run.status == 124, qPrintable(words + ": status " + QString::number(run.status) + ": " + run.output));
      QVERIFY2(!run.output.contains("kirowizard:"), run.output.constData());
    }
  }

  // The program answers --help and --version where there is no display, as its peers answer them anywhere;
  // the help says what the wizard opens by default.
  void TheProgramAnswersWithoutADisplay() {
    const ProgramRun help = RunWithoutDisplay(QStringLiteral("--help"));
    QCOMPARE(help.status, 0);
    QVERIFY2(help.output.startsWith("usage: kirowizard [--] [FILE]\n"), help.output.constData());
    QVERIFY(help.output.contains("-h, --help"));
    QVERIFY(help.output.contains("--version"));
    QVERIFY(help.output.contains("without one (the default) on its welcome page"));
    const ProgramRun version = RunWithoutDisplay(QStringLiteral("-h --version"));
    QCOMPARE(version.status, 0);
    QVERIFY(version.output.startsWith("usage: kirowizard"));
    for (const QString& words : {QStringLiteral("--version"), QStringLiteral("-V")}) {
      const ProgramRun alone = RunWithoutDisplay(words);
      QCOMPARE(alone.status, 0);
      QVERIFY2(alone.output.startsWith("kirowizard ") && alone.output.count('\n') == 1, alone.output.constData());
    }
  }

  // Where there is no display, an unknown option is refused all the same, before the toolkit would abort
  // for want of a display, with the message and status 2.
  void TheProgramRefusesAnUnknownOptionWithoutADisplay() {
    for (const QString& words : {QStringLiteral("--frobnicate"), QStringLiteral("-platform xcb --frobnicate /m/a.msh"),
                                 QStringLiteral("/m/a.msh -q")}) {
      const ProgramRun run = RunWithoutDisplay(words);
      QCOMPARE(run.status, 2);
      QVERIFY2(run.output.startsWith("kirowizard: unknown option '"), run.output.constData());
      QVERIFY2(run.output.count('\n') == 2, run.output.constData());
    }
  }

  // An unknown option is refused once the toolkit has taken its own, with a message and status 2.
  void TheProgramRefusesAnUnknownOption() {
    const QString command =
        QStringLiteral("'%1/kirowizard' -platform offscreen $'-\\e[31mRED' 2>&1").arg(QStringLiteral(KIRO_WIZARD_DIR));
    FILE* pipe = popen(("bash -c " + QByteArray("\"") + command.toLocal8Bit() + "\"").constData(), "r");
    QVERIFY(pipe != nullptr);
    QByteArray output;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, qsizetype(n));
    const int raw = pclose(pipe);
    QVERIFY(WIFEXITED(raw));
    QCOMPARE(WEXITSTATUS(raw), 2);
    QVERIFY2(output.contains("kirowizard: unknown option '-\\u001b' in '-\\u001b[31mRED'"), output.constData());
    QVERIFY2(!output.contains('\x1b'), output.constData());
  }
};

QTEST_APPLESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
