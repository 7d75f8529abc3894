// Names derived from paths: file names, file types, action names, parameter file names, the command line.
#include <QtTest>

#include "file_names.h"

// Checks the functions from file_names.h that turn paths, command-line words and raw bytes into
// the texts the wizard works with. Most checks are tables: Qt Test runs a slot ending in _data
// first, then calls the slot of the same name without that ending once per row, and QFETCH reads
// the row's columns by name and type. The other slots check one property with input of their own.
// The byte tests go in both directions, because a name that is read and later written has to come
// out as the same bytes.
class FileNamesTest : public QObject {
  Q_OBJECT

 private slots:
  void FileNameOfPath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("slashes") << "/home/me/models/robot.msh"
                             << "robot.msh";
    QTest::newRow("backslashes") << "C:\\models\\robot.msh"
                                 << "robot.msh";
    // A backslash is an ordinary character in a Unix file name, so it separates folders only when
    // the path has no slash: /home/me/a\b.msh gives a\b.msh, not b.msh.
    QTest::newRow("slash wins over backslash") << "/home/me/a\\b.msh"
                                               << "a\\b.msh";
    QTest::newRow("mixed, slash last") << "C:\\models/robot.msh"
                                       << "robot.msh";
    QTest::newRow("no folder") << "robot.msh"
                               << "robot.msh";
    QTest::newRow("trailing slash") << "/home/me/"
                                    << "";
    QTest::newRow("empty") << ""
                           << "";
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
    // The type passed in comes back when no ending matches. It is 7 here, unlike the types 0, 1
    // and 2, so a fallback cannot be mistaken for a match.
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
    QTest::newRow("upper-case ending") << "/motions/Walk.ACT"
                                       << "Walk";
    QTest::newRow("windows path") << "C:\\motions\\Walk.act"
                                  << "Walk";
    // Each .act is taken out, not just the last one: run.action.act loses it after run and at the
    // end, which leaves run and ion, joined as runion.
    QTest::newRow("every occurrence") << "/m/run.action.act"
                                      << "runion";
    QTest::newRow("no ending") << "/m/jump"
                               << "jump";
  }
  void ActionNames() {
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(ActionNameOf(path), name);
  }

  void ParameterFileNames_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("ini");
    QTest::newRow("mesh") << "/m/robot.msh"
                          << "robot.ini";
    // The ending is cut by length, not looked up: robot.scene loses its last four characters,
    // cene, and .ini is added to robot.s.
    QTest::newRow("last four dropped whatever they are") << "/m/robot.scene"
                                                         << "robot.s.ini";
    QTest::newRow("two characters stay whole") << "/m/ab"
                                               << "ab.ini";
    QTest::newRow("windows path") << "C:\\m\\robot.msh"
                                  << "robot.ini";
    QTest::newRow("line break cannot reach the name") << "/m/two\nlines.msh"
                                                      << "two_lines.ini";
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
    // A quote is a character of a name like any other; only the pair around the whole word is taken off.
    QTest::newRow("inner quote kept") << QStringList{"kirowizard", "/m/a\"b.msh"} << "/m/a\"b.msh";
    QTest::newRow("inner quote kept in quotes") << QStringList{"kirowizard", "\"/m/a\"b.msh\""} << "/m/a\"b.msh";
    QTest::newRow("one pair of two removed") << QStringList{"kirowizard", "\"\"/m/a.msh\"\""} << "\"/m/a.msh\"";
    QTest::newRow("opening quote alone kept") << QStringList{"kirowizard", "\"/m/a.msh"} << "\"/m/a.msh";
    QTest::newRow("closing quote alone kept") << QStringList{"kirowizard", "/m/a.msh\""} << "/m/a.msh\"";
    // This single character is both the first and the last of the word, so taking off a pair needs
    // a length of at least two.
    QTest::newRow("a lone quote") << QStringList{"kirowizard", "\""} << "\"";
    QTest::newRow("empty quotes") << QStringList{"kirowizard", "\"\""} << "";
    QTest::newRow("further words ignored") << QStringList{"kirowizard", "/m/a.msh", "/m/b.scn"} << "/m/a.msh";
    QTest::newRow("nothing at all") << QStringList{} << "";
  }
  void StartFile() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, startFile);
    QCOMPARE(StartFileFromArguments(arguments), startFile);
  }

  // Names are read and written by their bytes: valid UTF-8 as its characters, as the toolkit reads it,
  // and every other byte as a code unit of its own, so that writing the name gives the same bytes back.
  void LocalBytesReadAsCharactersOrEscapes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // Builds the expected text unit by unit, since an escape is a lone low surrogate, which valid
    // UTF-8 cannot express. A byte b outside valid UTF-8 becomes the unit 0xDC00 + b, so E9
    // becomes 0xDCE9.
    const auto escaped = [](std::initializer_list<char16_t> units) {
      QString text;
      for (char16_t unit : units) text += QChar(unit);
      return text;
    };
    QTest::newRow("ASCII") << QByteArray("robot.msh") << "robot.msh";
    QTest::newRow("two, three and four bytes") << QByteArray("\xC3\x89\xE2\x82\xAC\xF0\x9F\x99\x82")
                                               << QString::fromUtf8("\xC3\x89\xE2\x82\xAC\xF0\x9F\x99\x82");
    QTest::newRow("Latin-1 letter") << QByteArray("caf\xE9.msh") << "caf" + escaped({0xDCE9}) + ".msh";
    QTest::newRow("lone continuation") << QByteArray("\x80") << escaped({0xDC80});
    QTest::newRow("cut short at the end") << QByteArray("a\xE2\x82") << "a" + escaped({0xDCE2, 0xDC82});
    // Decoded loosely, C0 AF would give 2F, a slash. As two escapes it cannot bring a folder
    // separator into the name.
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << escaped({0xDCC0, 0xDCAF});
    QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\xAF") << escaped({0xDCE0, 0xDC80, 0xDCAF});
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << escaped({0xDCED, 0xDCA0, 0xDC80});
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << escaped({0xDCF4, 0xDC90, 0xDC80, 0xDC80});
    QTest::newRow("lead byte F5") << QByteArray("\xF5\x80") << escaped({0xDCF5, 0xDC80});
    // C3 needs a continuation byte from 80 to BF. The bracket is 28, so only C3 is escaped and the
    // bracket is read as itself.
    QTest::newRow("lead before ASCII") << QByteArray("\xC3(") << escaped({0xDCC3}) + "(";
    QTest::newRow("byte FF") << QByteArray("\xFF") << escaped({0xDCFF});
  }
  void LocalBytesReadAsCharactersOrEscapes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(FromLocalBytes(bytes), text);
    QCOMPARE(LocalBytes(text), bytes);
    // Qt's decoder puts U+FFFD in place of bad bytes, so its own round trip returns the same bytes
    // only for valid input. In those rows both readers must agree.
    if (QString::fromUtf8(bytes).toUtf8() == bytes) QCOMPARE(FromLocalBytes(bytes), QString::fromUtf8(bytes));
  }

  void AnyBytesSurviveTheRoundTrip() {
    // Short strings drawn from bytes that start, continue and break UTF-8 sequences, against an
    // identity: writing what was read gives the bytes back.
    const char pool[] = {'a',    '"',    '\x7F', '\x80', '\xBF', '\xC2', '\xDF', '\xE0',
                         '\xED', '\xEF', '\xF0', '\xF4', '\xF5', '\xFF', '\xA0', '\x9F'};
    quint32 state = 12345;
    for (int round = 0; round < 20000; ++round) {
      QByteArray bytes;
      const int length = int(state % 9);
      for (int i = 0; i < length; ++i) {
        state = state * 1103515245u + 12345u;
        // The upper half of the state is used because the low bits of such a generator repeat
        // after short cycles. The pool has no terminating zero, so its size is exactly its 16
        // entries.
        bytes += pool[(state >> 16) % sizeof pool];
      }
      // Moves the state on even when the length was 0 and the inner loop did not run. Otherwise a
      // state divisible by 9 would give empty strings for all remaining rounds.
      state = state * 1103515245u + 12345u;
      QCOMPARE(LocalBytes(FromLocalBytes(bytes)), bytes);
    }
  }

  void TextOfWellFormedCharactersIsWrittenAsUtf8() {
    // The literal is split after B6 because the b that follows would be read as another hex digit
    // of the escape.
    const QString text = QString::fromUtf8(
        "r\xC3\xB6"
        "bot \xF0\x9F\x99\x82 \\\"x\".msh");
    QCOMPARE(LocalBytes(text), text.toUtf8());
    // A lone code unit that no byte stands for is written as the replacement character.
    QCOMPARE(LocalBytes(QString(QChar(char16_t(0xD800)))), QByteArray("\xEF\xBF\xBD"));
    // 0xDC7F lies just below 0xDC80, the escape of the lowest byte outside ASCII. ASCII bytes
    // stand for themselves and have no escape.
    QCOMPARE(LocalBytes(QString(QChar(char16_t(0xDC7F)))), QByteArray("\xEF\xBF\xBD"));
  }

  void ArgumentWordsAreReadByTheirBytes() {
    const char* argv[] = {"kirowizard", "\"/m/caf\xE9 \"1\".msh\"", nullptr};
    const QStringList words = ArgumentsFromBytes(2, argv);
    QCOMPARE(words.size(), 2);
    QCOMPARE(LocalBytes(StartFileFromArguments(words)), QByteArray("/m/caf\xE9 \"1\".msh"));
  }

  void ControlCharactersReplaced() {
    QCOMPARE(WithoutControlCharacters(QStringLiteral("a\nb\rc\td\x7f"
                                                     "e")),
             QStringLiteral("a_b_c_d_e"));
    // These three are line breaks outside ASCII, so looking only for codes below 32 and for 127
    // would miss them.
    QCOMPARE(WithoutControlCharacters(QString::fromUtf16(u"x\u2028y\u2029z\u0085w")), QStringLiteral("x_y_z_w"));
    const QString plain = QStringLiteral("Émile & \"co\".msh");
    QCOMPARE(WithoutControlCharacters(plain), plain);
  }
};

// No application object is created; functions on strings and bytes do not need one.
QTEST_APPLESS_MAIN(FileNamesTest)
#include "file_names_test.moc"
