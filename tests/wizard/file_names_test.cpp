// Names derived from paths: file names, file types, action names, parameter file names, the command line.
#include <QtTest>

#include "file_names.h"

class FileNamesTest : public QObject {
  Q_OBJECT

 private slots:
  void FileNameOfPath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("slashes") << "/home/me/models/robot.msh" << "robot.msh";
    QTest::newRow("backslashes") << "C:\\models\\robot.msh" << "robot.msh";
    QTest::newRow("slash wins over backslash") << "/home/me/a\\b.msh" << "a\\b.msh";
    QTest::newRow("mixed, slash last") << "C:\\models/robot.msh" << "robot.msh";
    QTest::newRow("no folder") << "robot.msh" << "robot.msh";
    QTest::newRow("trailing slash") << "/home/me/" << "";
    QTest::newRow("empty") << "" << "";
  }
  void FileNameOfPath() {
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(FileNameOf(path), name);
  }

  void FileTypeFromEnding_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("type");
    QTest::newRow("mesh") << "/m/robot.msh" << 0;
    QTest::newRow("skinned mesh") << "/m/robot.skn" << 1;
    QTest::newRow("upper-case skinned mesh") << "/m/ROBOT.SKN" << 1;
    QTest::newRow("scene") << "/m/world.scn" << 2;
    QTest::newRow("mixed case scene") << "/m/world.ScN" << 2;
    QTest::newRow("other ending keeps the given type") << "/m/robot.act" << 7;
    QTest::newRow("ending without the dot") << "/m/robotmsh" << 7;
    QTest::newRow("shorter than four") << "msh" << 7;
  }
  void FileTypeFromEnding() {
    QFETCH(QString, path);
    QFETCH(int, type);
    QCOMPARE(FileTypeOf(path, 7), type);
  }

  void ActionNames_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("upper-case ending") << "/motions/Walk.ACT" << "Walk";
    QTest::newRow("windows path") << "C:\\motions\\Walk.act" << "Walk";
    QTest::newRow("every occurrence") << "/m/run.action.act" << "runion";
    QTest::newRow("no ending") << "/m/jump" << "jump";
  }
  void ActionNames() {
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(ActionNameOf(path), name);
  }

  void ParameterFileNames_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("ini");
    QTest::newRow("mesh") << "/m/robot.msh" << "robot.ini";
    QTest::newRow("last four dropped whatever they are") << "/m/robot.scene" << "robot.s.ini";
    QTest::newRow("two characters stay whole") << "/m/ab" << "ab.ini";
    QTest::newRow("windows path") << "C:\\m\\robot.msh" << "robot.ini";
    QTest::newRow("line break cannot reach the name") << "/m/two\nlines.msh" << "two_lines.ini";
  }
  void ParameterFileNames() {
    QFETCH(QString, source);
    QFETCH(QString, ini);
    QCOMPARE(ParameterFileName(source), ini);
  }

  void StartFile_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("startFile");
    QTest::newRow("no argument") << QStringList{"kirowizard"} << "";
    QTest::newRow("plain") << QStringList{"kirowizard", "/m/robot.msh"} << "/m/robot.msh";
    QTest::newRow("quotes removed") << QStringList{"kirowizard", "\"/m/my robot.msh\""} << "/m/my robot.msh";
    QTest::newRow("inner quote removed") << QStringList{"kirowizard", "/m/a\"b.msh"} << "/m/ab.msh";
    QTest::newRow("further words ignored") << QStringList{"kirowizard", "/m/a.msh", "/m/b.scn"} << "/m/a.msh";
    QTest::newRow("nothing at all") << QStringList{} << "";
  }
  void StartFile() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, startFile);
    QCOMPARE(StartFileFromArguments(arguments), startFile);
  }

  void ControlCharactersReplaced() {
    QCOMPARE(WithoutControlCharacters(QStringLiteral("a\nb\rc\td\x7f" "e")), QStringLiteral("a_b_c_d_e"));
    QCOMPARE(WithoutControlCharacters(QString::fromUtf16(u"x\u2028y\u2029z\u0085w")), QStringLiteral("x_y_z_w"));
    const QString plain = QStringLiteral("Émile & \"co\".msh");
    QCOMPARE(WithoutControlCharacters(plain), plain);
  }
};

QTEST_APPLESS_MAIN(FileNamesTest)
#include "file_names_test.moc"
