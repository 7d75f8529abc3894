// Names the wizard derives from paths (file names, file types, action names, the parameter file name) and their bytes.
#pragma once

#include <QString>
#include <QStringList>

// What kind of exported file is being published; decides which pages and rows the wizard offers.
enum WizardFileType : int {
  kFileTypeMesh = 0,         // .msh
  kFileTypeSkinnedMesh = 1,  // .skn: the only type that offers the action list
  kFileTypeScene = 2,        // .scn: skips the mesh/light and camera/sequence pages
  kFileTypeOther = 3,        // any other ending seen at start-up; published like a mesh
};

QString FileNameOf(const QString& path);                 // part after the last "/", else after the last "\"
int FileTypeOf(const QString& path, int typeOtherwise);  // from the lower-cased last four characters
QString ActionNameOf(const QString& path);               // file name with every ".act" removed, any case
QString ParameterFileName(const QString& sourcePath);    // robot.msh -> robot.ini (never holds a control character)
QString StartFileFromArguments(
    const QStringList& arguments);  // first word after the program, less one pair of quotes around it
QStringList ArgumentsFromBytes(int argc, const char* const* argv);  // each word by FromLocalBytes
QString WithoutControlCharacters(const QString& text);              // each control character replaced by "_"
QString PublishedNameOf(
    const QString& path);  // the name a file is copied under and referred to by: FileNameOf, sanitised

// Names and texts as the system holds them, bytes, and as the wizard shows and edits them: the local 8-bit
// encoding (UTF-8) made lossless. Bytes that are valid UTF-8 read as their characters; every other byte b
// reads as the lone code unit U+DC00 + b, which is no character, so LocalBytes(FromLocalBytes(b)) == b for
// any bytes: a file whose name is not UTF-8 is opened, copied and named by the bytes it has.
QString FromLocalBytes(const QByteArray& bytes);
QByteArray LocalBytes(const QString& text);  // a lone code unit outside U+DC80..U+DCFF becomes U+FFFD
